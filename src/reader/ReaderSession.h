#pragma once

#include "reader/BookmarkList.h"
#include "reader/ShownText.h"
#include "records/BookRecords.h"
#include "text/BookEncoding.h"
#include "text/LeftPlace.h"
#include "text/PageModel.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class BookLoader;
struct LoadedBook;

// The open book and the reading of it: its path, identity digest, pages, encoding, the page being
// read and the bookmark record it was opened with. Runs the open of a book on a loader's thread
// (idle, opening, open; a new open cancels the one running) and tells its observers (the page
// view and list, the status bar, the bookmarks, the histories, the chapters) what changed; none
// of them reads the book's state back from another view. The open book stays open, shown and
// usable, until the new one is ready to take its place.
class ReaderSession final : public QObject
{
    Q_OBJECT
public:
    enum class OpenResult {
        Opened,      // a new book, or the same one again in another encoding
        AlreadyOpen, // the file is the open book: nothing changed
        Unreadable,  // the file cannot be read or decoded
        TooLarge,    // the book does not fit the memory the system has left
        Cancelled,   // another open, or the reader, stopped it
    };

    explicit ReaderSession(QObject *parent = nullptr);
    ~ReaderSession() override;

    // The geometry pages are cut for at the next open.
    void setPageGeometry(const PageGeometry &geometry)
    {
        m_geometry = geometry;
    }
    const PageGeometry &pageGeometry() const
    {
        return m_geometry;
    }
    // Takes geometry for the next open and gives the open book's pages its size: they keep their
    // lines (pagesResized) unless its wrap rules differ, when the lines are cut again and dealt
    // into new pages (pagesAboutToRewrap, pagesRewrapped).
    void relayout(const PageGeometry &geometry);
    // Where what is kept per book is found (AppPath's Data folder unless set).
    void setRecords(const BookRecords &records)
    {
        m_records = records;
    }
    const BookRecords &records() const
    {
        return m_records;
    }

    // Starts making the book at path the open book, cancelling an open that runs. noLocate opens at
    // the first page instead of the page last read. A failure leaves the open book as it was
    // (openFailed tells the reason); openFinished ends every open.
    void open(const QString &path, bool noLocate = false);
    // Starts opening the open book again from its file, at the first page (false when none is
    // open); with encoding, decoded in it instead of the one kept for the book.
    bool reopen(std::optional<BookEncoding> encoding = std::nullopt);
    // Stops the open that runs (Esc): the open book stays.
    void cancelOpen();
    // Waits for the open that runs and gives its signals at once, not through the event loop (the
    // companion, benchmarks and tests); gives how it ended (that of the last open when none runs).
    OpenResult waitForOpen();

    bool isOpen() const
    {
        return !m_digest.isEmpty();
    }
    // The open book is all laid out and its digest made: not still being split while shown, nor
    // cut short by an open stopped while it was. Only a whole book's records are kept.
    bool isWhole() const
    {
        return m_growth != Growth::InPlace && !m_cutShort && !m_pages.isGrowing();
    }
    // Where a book of a digest is to be shown first (its stored reading place; nothing for its first
    // page), asked before a book shown while it is split takes its place: it waits for that place.
    using PlaceToShow = std::function<std::optional<LinePosition>(const QString &digest, bool noLocate)>;
    void setPlaceToShow(PlaceToShow placeToShow)
    {
        m_placeToShow = std::move(placeToShow);
    }
    bool isOpening() const
    {
        return m_loader != nullptr || m_step != ShowStep::None;
    }
    // What the system says of the open book's file when it was opened (FileKey).
    QByteArray fileKey() const
    {
        return m_fileKey;
    }
    // Where the open book is left: its page being read, for the file's next open to show at once.
    // Nothing unless the book is whole, its text is its file's own bytes and a page after the
    // first is being read.
    std::optional<LeftPlace> leftPlace() const;
    // The book being opened (empty while none is).
    QString openingPath() const;
    QString path() const
    {
        return m_path;
    }
    QString digest() const
    {
        return m_digest;
    }
    // The pages are read only: they change through the session (an open, relayout) and its shown
    // text (the script).
    const PageModel &pages() const
    {
        return m_pages;
    }
    // The text the pages show, in the script chosen for the open book. Asking for a page's lines
    // as shown converts them (a cache), so the views that only read the session read them too.
    ShownText &shownText()
    {
        return m_shown;
    }
    const ShownText &shownText() const
    {
        return m_shown;
    }
    // Shows the open book in script from now on and keeps it with the book (Data/Script.dat), so
    // the book opens in it again. Empty when kept, else the message for the user (the script is
    // shown all the same).
    QString showScript(ShownText::Script script);
    // Test seam: called on the loader's thread after each hand-out of a book split while shown.
    void setAfterHandOutForTests(std::function<void()> call)
    {
        m_afterHandOut = std::move(call);
    }
    // Test seam: the pages to lay out or mark by hand, without an open.
    PageModel &pagesForTests()
    {
        return m_pages;
    }
    // The open book's bookmarks: the pages read them through the page model.
    BookmarkList &bookmarks()
    {
        return m_bookmarks;
    }
    const BookmarkList &bookmarks() const
    {
        return m_bookmarks;
    }
    qint64 totalChars() const
    {
        return m_totalChars;
    }
    // The encoding the book was decoded in, and the code the decoder gave.
    BookEncoding encoding() const
    {
        return m_encoding;
    }
    int encodingCode() const
    {
        return m_encodingCode;
    }

    // The page being read, 1-based; 0 while no page has been current.
    int currentPage() const
    {
        return m_currentPage;
    }
    void setCurrentPage(int page);

    // The bookmark record as Data/Mark.dat holds it for the open book.
    QString loadedMark() const
    {
        return m_loadedMark;
    }
    void setLoadedMark(const QString &record)
    {
        m_loadedMark = record;
    }

    // Asks the views to bring page index (0-based) into view; during an open, once it is done.
    void requestPage(int index);
    // Tells the views a page's bookmark flag or lines changed.
    void notifyPageChanged(int index);

signals:
    // An open began; bytes of it read so far of its size (about a hundred times over a book).
    void openStarted(const QString &path);
    void openProgress(qint64 done, qint64 total);
    // The open is over, however it ended; the last signal of every open.
    void openFinished(ReaderSession::OpenResult result);
    // The open book is about to be replaced: the last moment its bookmarks can be kept.
    void bookClosing();
    // A new book's pages, path and digest are in place (observers restore marks, rows, surfaces).
    void bookOpened(bool noLocate);
    // The open is over and the page to show (if any) was asked for: the views settle on it.
    void bookShown();
    void openFailed(const QString &path, ReaderSession::OpenResult result);
    void currentPageChanged(int previous, int current);
    void pageChanged(int index);
    void pageRequested(int index);
    // Lines [fromLine, toLine) of the page the new book shows first (its first, or the page it was
    // left at), before it takes its place: the views may draw them ahead (load their glyphs), a few
    // each turn of the event loop.
    void firstPageLinesAhead(const PageModel *pages, int page, int fromLine, int toLine);
    // The pages took a new size (relayout): the same lines on the same pages.
    void pagesResized();
    // The book's lines are about to be cut again (relayout to other wrap rules): the last moment
    // the pages are those the observers know.
    void pagesAboutToRewrap();
    // The lines were cut again: other pages, as many as pageCount(), over the same text.
    void pagesRewrapped();
    // Pages [from, to) were added to a book shown while it is still being split.
    void pagesAppended(int from, int to);
    // Pages [from, to), shown with no lines until now, were laid out: a book shown at the page it was
    // left at before the split reached it.
    void pagesFilled(int from, int to);
    // The book shown while it was split is whole and its digest made (bookShown follows): its
    // records can be read now; locate tells that its page to show was not yet asked for.
    void bookWhole(bool locate);
    // The new book's first pages, laid out from its first lines while the rest of it is still being
    // decoded behind its digest, or its page shown first: the views may draw ahead what they can
    // (the fonts' glyphs).
    void firstPagesLaidOut(const PageModel *firstPages, int page);

private:
    void startLoad(const QString &path, bool noLocate, std::optional<BookEncoding> encoding, bool sameBookAgain);
    void loadFinished(BookLoader *loader);
    void retire(BookLoader *loader);
    // A book handed over before its digest was made takes its place as any other; the loader stays
    // (the verifier) until the digest tells whether the file is still the book it was taken for.
    void takeHandedOver(BookLoader *loader);
    void verified(BookLoader *loader);
    // A code page 936 book handed out as it is split: it takes its place once the page to show
    // is laid out, then grows.
    void growLayout(BookLoader *loader);
    bool readyToShow();
    void appendPages(LayoutGrowth gained);
    // The open of a book in place while it was split ended with it whole.
    void completeGrowing(const LoadedBook &loaded);
    // The open of a book in place while it was split stopped: it stays, cut short; settleViews
    // tells the views it is shown (unless another book takes its place next).
    void cutShort(bool settleViews);
    void dropGrowingIncoming();
    void dropVerifier();
    void showIncoming(LoadedBook loaded, const QString &path, const PageGeometry &geometry);
    // The new book takes its place over a few turns of the event loop: the first page drawn ahead,
    // the book in place (bookOpened), the page asked for, the book shown.
    enum class ShowStep { None, DrawAhead, Take, Request, Show };
    struct Incoming;
    void drawFirstPagesAhead(std::shared_ptr<const PageModel> firstPages, int fromLine = 0);
    void scheduleStep();
    void nextStep();
    void takeBook();
    // Ends the steps of a book being shown before anything else happens: one not yet in place is
    // dropped (unless keepIncoming), one in place is shown to the end.
    void settleShow(bool keepIncoming);
    void finish(OpenResult result);

    BookmarkList m_bookmarks;
    PageModel m_pages;
    ShownText m_shown{m_pages};
    PageGeometry m_geometry;
    BookRecords m_records;
    QString m_path;
    QString m_digest;
    QString m_loadedMark;
    qint64 m_totalChars = 0;
    qint64 m_bookSize = -1; // bytes of the open book's file, to skip the digest-first path
    int m_currentPage = 0;
    BookEncoding m_encoding = BookEncoding::Auto;
    int m_encodingCode = 0;
    BookLoader *m_loader = nullptr;   // the open that runs, a child of the session
    BookLoader *m_verifier = nullptr; // the digest of a book handed over, still being made
    bool m_noLocate = false;
    bool m_swapping = false; // the new book is in place and its page not yet asked for
    ShowStep m_step = ShowStep::None;
    std::unique_ptr<Incoming> m_incoming;
    int m_stepGeneration = 0;
    int m_aheadLine = 0;
    int m_pageToShow = -1;
    OpenResult m_lastResult = OpenResult::Cancelled;
    // Where a book handed out as it is split stands: being laid out before it takes its place, or in
    // place and still growing.
    enum class Growth { None, Incoming, InPlace };
    Growth m_growth = Growth::None;
    bool m_cutShort = false;
    bool m_textIsFile = false;     // the book's lines point into its file's own bytes
    bool m_pagesAheadLost = false; // the pages shown ahead of the split proved wrong
    QByteArray m_fileKey;          // the open book's, for the digest made once a book split while shown is whole
    PlaceToShow m_placeToShow;
    std::function<void()> m_afterHandOut;
};
