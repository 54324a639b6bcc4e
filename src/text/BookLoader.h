#pragma once

#include "text/BookEncoding.h"
#include "text/FarPages.h"
#include "text/PageModel.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class BookBytes;
class DecodedText;
class DisplayLines;
class LineSplitter;

// What a book's open is asked to do.
struct BookLoadRequest
{
    QString path;
    PageGeometry geometry;
    // Decoded in this encoding instead of the one kept for the book.
    std::optional<BookEncoding> encoding;
    // The book open now: a file of its size and digest is the same book, which is not read again
    // unless sameBookAgain (the open book decoded anew, in another encoding).
    qint64 openBookSize = -1;
    QString openDigest;
    bool sameBookAgain = false;
    // The encoding kept for a book's identity; called on the loader's thread.
    std::function<BookEncoding(QByteArrayView identity)> keptEncoding;
    // The name of the script kept for a book's identity (empty for none); called on the loader's thread.
    std::function<QByteArray(QByteArrayView identity)> keptScript;
    // The digest last made of the file with a FileKey (empty for none); called on the loader's thread.
    std::function<QString(QByteArrayView fileKey)> knownDigest;
    // Where the book of the file with a FileKey was left, kept with that digest; called on the
    // loader's thread.
    std::function<std::optional<LeftPlace>(QByteArrayView fileKey)> leftPlace;
    // Where converted books are kept as files (ConvertedCopies); none when empty.
    QString copiesFolder;
    // A code page 936 book is handed out as it is split (layoutGrew), so its first pages can be
    // shown before the rest is read.
    bool growWhileSplitting = false;
    // Test seam: called on the loader's thread after each hand-out of a book being split.
    std::function<void()> afterHandOut;
};

// What an open gave. The pages are the book's whole layout, ready to be taken over by the session.
struct LoadedBook
{
    enum class Outcome {
        Opened,
        AlreadyOpen, // the file is the open book: nothing to change
        Unreadable,
        TooLarge,
        Cancelled,
        // The digest made of a book handed over before it was made (handedOver()): pages empty.
        Verified,
    };
    Outcome outcome = Outcome::Cancelled;
    PageModel pages;
    QString digest;
    qint64 size = -1;
    BookEncoding encoding = BookEncoding::Auto;
    int encodingCode = 0;
    QByteArray scriptName; // the script kept for the book, as keptScript gave it
    QByteArray fileKey;    // the file's FileKey when the open began (empty when the system could not tell)
    // The digest is the one known for fileKey, handed over before the digest was made: the loader's
    // finished() gives the digest made (Verified), which tells whether the file is the book it was.
    bool digestPending = false;
    // The book was handed out as it was split (takeGrowingBook, takeGrowth): the result of the
    // open has no pages, only what the open settled (the digest made, the script kept).
    bool grown = false;
    // The text of a book handed out as it is split, which its lines point into.
    std::shared_ptr<const BookBytes> grownText;
    // The pages at the place a book of a known file was left, laid out from it before the split
    // reaches them (a book handed out as it is split).
    std::unique_ptr<FarPages> farPages;
};

// One open of a book, run on a thread of its own: reads the file, recognises and decodes it while its
// digest is made on a second core, decodes it again in the kept encoding, and lays the pages out.
// Its signals come on the thread the loader lives in, never after it is gone; a cancelled load
// still runs its current step to the end, but says nothing more than finished().
class BookLoader final : public QObject
{
    Q_OBJECT
public:
    explicit BookLoader(BookLoadRequest request, QObject *parent = nullptr);
    // Cancels and waits for the thread.
    ~BookLoader() override;
    BookLoader(const BookLoader &) = delete;
    BookLoader &operator=(const BookLoader &) = delete;

    const BookLoadRequest &request() const
    {
        return m_request;
    }
    void start();
    void cancel();
    bool isCancelled() const
    {
        return m_cancelled.load();
    }
    // Waits for the thread and delivers finished() at once, not through the event loop (for the
    // companion, benchmarks and tests). Nothing when finished() was delivered already.
    void waitForFinished();
    // The result, once finished() came; taken once.
    LoadedBook takeResult();
    // The book handed over, once handedOver() came; taken once.
    LoadedBook takeHandedOver();
    // The book being handed out as it is split, once layoutGrew() first came (no pages; the digest
    // known for its file, if any, pending): taken once.
    LoadedBook takeGrowingBook();
    // What the book being split gained since the last call.
    LayoutGrowth takeGrowth();

signals:
    // Bytes of the book read by the recognition so far, of its size.
    void progress(qint64 done, qint64 total);
    // The first pages, laid out from the book's first lines while the rest is still being decoded.
    void firstPagesReady(std::shared_ptr<const PageModel> firstPages);
    // A book whose file was known laid out before its digest was made: it is handed over with the
    // digest known for the file (takeHandedOver) while the digest is made, and finished() follows
    // with it (Verified).
    void handedOver();
    // More of a code page 936 book was split (growWhileSplitting); it comes before finished().
    void layoutGrew();
    void finished();

private:
    void run();
    LoadedBook load();
    int decodeNewBook(std::shared_ptr<BookBytes> &file, DecodedText &text, DisplayLines &displayLines,
                      std::optional<PageModel> &ahead, QString &digest, const QByteArray &fileKey, bool &handed);
    // The converted text's copy, kept as a file and mapped instead of the text's own memory.
    void keepCopy(const QByteArray &fileKey, std::optional<BookEncoding> encoding, int code, const QString &digest,
                  DecodedText &text);
    // The text of a copy kept before of the file whose digest is digest (the copy's when empty);
    // false when there is none.
    bool findCopy(const QByteArray &fileKey, std::optional<BookEncoding> encoding, DecodedText &text, int &code,
                  QString &digest);
    void deliverFinished();
    void deliverHandOver();
    void deliverGrowth();
    // Hands out what the split gained: at once the first time and the last, else a few times a second.
    bool handOutGrowth(LineSplitter &splitter, DisplayLines *lines, bool last,
                       const std::shared_ptr<const BookBytes> &text, const QByteArray &fileKey,
                       const QString &knownDigest);
    // Hands the pages over with the digest known for the file, when nothing else is to be done to them.
    bool handOver(std::optional<PageModel> &ahead, const QString &knownDigest, int code, qint64 size,
                  const QByteArray &fileKey);
    void post(std::function<void()> call);

    BookLoadRequest m_request;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_resultMutex;
    LoadedBook m_result;     // guarded by m_resultMutex until finished()
    LoadedBook m_handedOver; // guarded by m_resultMutex until handedOver()
    bool m_started = false;
    bool m_finishedDelivered = false;
    bool m_hasHandedOver = false; // guarded by m_resultMutex
    bool m_handOverDelivered = false;
    LoadedBook m_growingBook;    // guarded by m_resultMutex
    LayoutGrowth m_growth;       // guarded by m_resultMutex, what is not yet taken
    bool m_growthPosted = false; // guarded by m_resultMutex
    bool m_growing = false;      // the loader's thread: the book is being handed out
    LayoutGrowth m_unsent;       // the loader's thread: gained since last handed out
    std::int64_t m_sentAtMs = 0; // the loader's thread
    qint64 m_progressStep = 0;
    std::thread m_thread;
};
