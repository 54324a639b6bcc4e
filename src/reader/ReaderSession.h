#pragma once

#include "text/BookEncoding.h"
#include "text/PageModel.h"

#include <QObject>
#include <QString>
#include <optional>

class DecodedText;
class DisplayLines;

// The open book and the reading of it: its path, identity digest, pages, encoding, the page being
// read and the bookmark record it was opened with. Runs the open of a book and tells its observers
// (the page view and list, the status bar, the bookmarks, the histories, the chapters) what changed;
// none of them reads the book's state back from another view.
class ReaderSession final : public QObject
{
    Q_OBJECT
public:
    enum class OpenResult {
        Opened,      // a new book, or the same one again in another encoding
        AlreadyOpen, // the file is the open book: nothing changed
        Busy,        // an open is in progress (a second one from the messages it lets run)
        Unreadable,  // the file cannot be read or decoded
        TooLarge,    // the book does not fit the memory the system has left
    };

    explicit ReaderSession(QObject *parent = nullptr);

    // The geometry pages are cut for at the next open.
    void setPageGeometry(const PageGeometry &geometry)
    {
        m_geometry = geometry;
    }

    // Makes the book at path the open book. noLocate opens at the first page instead of the page
    // last read. A failure leaves the open book as it was (openFailed tells the reason).
    OpenResult open(const QString &path, bool noLocate = false);
    // Opens the open book again from its file, at the first page (false when none is open or the
    // open fails); with encoding, decoded in it instead of the one kept for the book.
    bool reopen(std::optional<BookEncoding> encoding = std::nullopt);

    bool isOpen() const
    {
        return !m_digest.isEmpty();
    }
    bool isOpening() const
    {
        return m_opening;
    }
    QString path() const
    {
        return m_path;
    }
    QString digest() const
    {
        return m_digest;
    }
    PageModel &pages()
    {
        return m_pages;
    }
    const PageModel &pages() const
    {
        return m_pages;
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
    // The new book's pages, laid out while its digest is still being made (which page opens is
    // not known yet): the views may draw ahead what they can (the fonts' glyphs of its first page).
    void pagesLaidOutAhead(const PageModel *pages);
    // The new book's first pages, laid out from its first lines while the rest of it is still being
    // decoded behind its digest: the views may draw ahead from them as from pagesLaidOutAhead.
    void firstPagesLaidOut(const PageModel *firstPages);

private:
    // Lays the decoded text out into ahead and says so; false when memory runs out (the text is
    // then lost with it).
    bool layOutAhead(std::optional<PageModel> &ahead, DecodedText &text, DisplayLines &displayLines);
    // Decodes a book that is not the open one while its digest is made; gives the encoding code.
    int decodeNewBook(const QString &path, std::shared_ptr<BookBytes> &file, DecodedText &text,
                      DisplayLines &displayLines, std::optional<PageModel> &ahead, QString &digest);
    void layOutFirstPages(const DecodedText &firstLines);

    PageModel m_pages;
    PageGeometry m_geometry;
    QString m_path;
    QString m_digest;
    QString m_loadedMark;
    qint64 m_totalChars = 0;
    qint64 m_bookSize = -1; // bytes of the open book's file, to skip the digest-first path
    int m_currentPage = 0;
    BookEncoding m_encoding = BookEncoding::Auto;
    int m_encodingCode = 0;
    std::optional<BookEncoding> m_reopenAs;
    bool m_opening = false;
    bool m_reopening = false;
    int m_pageToShow = -1;
};
