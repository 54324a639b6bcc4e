#include "text/BookLoader.h"

#include "platform/BookBytes.h"
#include "platform/FileKey.h"
#include "platform/NativePath.h"
#include "text/BookDecoder.h"
#include "text/ConcurrentDigest.h"
#include "text/ConvertedCopies.h"
#include "text/DisplayLines.h"
#include "text/FileDigest.h"
#include "text/InPlaceDecoding.h"
#include "text/LineSplitter.h"
#include "text/TextDecoder.h"

#include <QMetaObject>
#include <chrono>
#include <new>

namespace {
// Progress is told about a hundred times over a book, not at every block the decoder asks for.
constexpr int kProgressSteps = 100;
// A book split while it is shown is handed out this often: its page count fills in a few times a
// second, and each hand-out costs the window a turn of its event loop.
constexpr std::chrono::milliseconds kGrowthInterval{200};

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A copy's encoding part: the encoding chosen, or the recognition's.
QByteArray copyEncoding(std::optional<BookEncoding> encoding)
{
    return BookEncodings::name(encoding.value_or(BookEncoding::Auto));
}
} // namespace

void BookLoader::keepCopy(const QByteArray &fileKey, std::optional<BookEncoding> encoding, int code,
                          const QString &digest, DecodedText &text)
{
    // Failing, the text stays in memory as it is: nothing is lost but the saving.
    if (!m_request.copiesFolder.isEmpty() && !m_cancelled)
        ConvertedCopies(m_request.copiesFolder).keep(fileKey, copyEncoding(encoding), code, digest, text);
}

bool BookLoader::findCopy(const QByteArray &fileKey, std::optional<BookEncoding> encoding, DecodedText &text, int &code,
                          QString &digest)
{
    QString made;
    if (m_request.copiesFolder.isEmpty() ||
        !ConvertedCopies(m_request.copiesFolder).find(fileKey, copyEncoding(encoding), text, code, made))
        return false;
    // A copy of another file under the same key (changed without a new size or time) is not the text.
    if (!digest.isEmpty() && made.compare(digest, Qt::CaseInsensitive) != 0) {
        text.clear();
        return false;
    }
    digest = made;
    return true;
}

BookLoader::BookLoader(BookLoadRequest request, QObject *parent) : QObject(parent), m_request(std::move(request)) {}

BookLoader::~BookLoader()
{
    cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void BookLoader::start()
{
    if (m_started)
        return;
    m_started = true;
    m_thread = std::thread([this] { run(); });
}

void BookLoader::cancel()
{
    m_cancelled = true;
}

void BookLoader::post(std::function<void()> call)
{
    // The loader is the context: a call posted to a loader that is gone is dropped with it.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void BookLoader::run()
{
    LoadedBook loaded = load();
    if (m_cancelled)
        loaded = LoadedBook();
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        m_result = std::move(loaded);
    }
    post([this] { deliverFinished(); });
}

void BookLoader::waitForFinished()
{
    if (m_thread.joinable())
        m_thread.join();
    deliverFinished();
}

void BookLoader::deliverFinished()
{
    if (m_finishedDelivered || !m_started)
        return;
    if (m_thread.joinable())
        m_thread.join(); // the thread has posted its last call: this is at once
    deliverGrowth();     // waited for, their calls are still to come
    deliverHandOver();
    m_finishedDelivered = true;
    emit finished();
}

void BookLoader::deliverGrowth()
{
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        if (!m_growthPosted)
            return;
        m_growthPosted = false;
    }
    if (!m_finishedDelivered && !m_cancelled)
        emit layoutGrew();
}

LoadedBook BookLoader::takeGrowingBook()
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    return std::exchange(m_growingBook, LoadedBook());
}

LayoutGrowth BookLoader::takeGrowth()
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    return std::exchange(m_growth, LayoutGrowth());
}

bool BookLoader::handOutGrowth(LineSplitter &splitter, DisplayLines *lines, bool last,
                               const std::shared_ptr<const BookBytes> &text, const QByteArray &fileKey,
                               const QString &knownDigest)
{
    if (m_cancelled)
        return false;
    // The split goes on into the same tables until it is time to hand them out.
    const std::int64_t now = nowMs();
    if (m_growing && !last && now - m_sentAtMs < kGrowthInterval.count())
        return true;
    m_sentAtMs = now;
    LayoutGrowth gained;
    gained.bounds = splitter.takeBoundsSoFar();
    gained.endBound = splitter.endBound();
    gained.pageStarts = lines->takePositions();
    gained.lineCount = lines->lineCount();
    gained.totalChars = lines->totalChars();
    gained.last = last;
    // A book of a known file shows the page it was left at from the first: it is laid out from its
    // place in the file, ahead of the split.
    std::unique_ptr<FarPages> far;
    if (!m_growing && !last && !knownDigest.isEmpty() && m_request.leftPlace) {
        try {
            if (const std::optional<LeftPlace> place = m_request.leftPlace(fileKey))
                far = FarLayout::layOut(text, *place, m_request.geometry);
        } catch (const std::bad_alloc &) {
            // The page shows once the split reaches it.
        }
    }
    bool toPost = false;
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        if (!m_growing) {
            LoadedBook &book = m_growingBook;
            book.outcome = LoadedBook::Outcome::Opened;
            book.size = text->size();
            book.encodingCode = EncodingAnsi;
            book.fileKey = fileKey;
            book.digest = knownDigest;
            book.digestPending = !book.digest.isEmpty();
            if (book.digestPending && m_request.keptScript)
                book.scriptName = m_request.keptScript(book.digest.toLatin1());
            book.grown = true;
            book.grownText = text;
            book.farPages = std::move(far);
        }
        if (m_growthPosted) {
            m_growth.append(std::move(gained));
        } else {
            m_growth = std::move(gained);
            m_growthPosted = toPost = true;
        }
    }
    m_growing = true;
    if (toPost)
        post([this] { deliverGrowth(); });
    if (m_request.afterHandOut)
        m_request.afterHandOut();
    return !m_cancelled;
}

void BookLoader::deliverHandOver()
{
    if (m_handOverDelivered || m_finishedDelivered || m_cancelled)
        return;
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        if (!m_hasHandedOver)
            return;
    }
    m_handOverDelivered = true;
    emit handedOver();
}

LoadedBook BookLoader::takeHandedOver()
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    LoadedBook taken = std::move(m_handedOver);
    m_handedOver = LoadedBook();
    return taken;
}

bool BookLoader::handOver(std::optional<PageModel> &ahead, const QString &knownDigest, int code, qint64 size,
                          const QByteArray &fileKey)
{
    // Only a book shown as it was recognised: one with an encoding kept for it is decoded again.
    if (knownDigest.isEmpty() || m_cancelled || m_request.encoding ||
        (m_request.keptEncoding && m_request.keptEncoding(knownDigest.toLatin1()) != BookEncoding::Auto))
        return false;
    LoadedBook book;
    book.outcome = LoadedBook::Outcome::Opened;
    book.pages = std::move(*ahead);
    ahead.reset();
    book.digest = knownDigest;
    book.size = size;
    book.encodingCode = code;
    if (m_request.keptScript)
        book.scriptName = m_request.keptScript(knownDigest.toLatin1());
    book.fileKey = fileKey;
    book.digestPending = true;
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        m_handedOver = std::move(book);
        m_hasHandedOver = true;
    }
    post([this] { deliverHandOver(); });
    return true;
}

LoadedBook BookLoader::takeResult()
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    LoadedBook taken = std::move(m_result);
    m_result = LoadedBook();
    return taken;
}

int BookLoader::decodeNewBook(std::shared_ptr<BookBytes> &file, DecodedText &text, DisplayLines &displayLines,
                              std::optional<PageModel> &ahead, QString &digest, const QByteArray &fileKey, bool &handed)
{
    // A file of another size cannot be the open book: the digest runs on a second core while the
    // book decodes, converted where it lies behind the digest's reading.
    std::optional<int> code;
    const qint64 size = file->size();
    m_progressStep = std::max<qint64>(1, size / kProgressSteps);
    qint64 told = 0;
    {
        ConcurrentDigest pending(file->view());
        const ReadProgress read = [this, &pending, &told, size](qsizetype wanted) {
            const qsizetype done = pending.waitFor(wanted);
            if (done - told >= m_progressStep && !m_cancelled) {
                told = done;
                post([this, done, size] {
                    if (!m_finishedDelivered && !m_cancelled)
                        emit progress(done, size);
                });
            }
            return done;
        };
        const WhileWaiting firstLines = [this](const DecodedText &lines) {
            if (m_cancelled)
                return;
            try {
                auto firstPages = std::make_shared<PageModel>();
                firstPages->paginate(lines, m_request.geometry);
                post([this, firstPages] {
                    if (!m_finishedDelivered && !m_cancelled)
                        emit firstPagesReady(firstPages);
                });
            } catch (const std::bad_alloc &) {
                // Only a head start is lost.
            }
        };
        // A code page 936 book is handed out as it is split, unless it is to be decoded again after
        // its digest in the encoding kept for it.
        const QString known = !fileKey.isEmpty() && m_request.knownDigest ? m_request.knownDigest(fileKey) : QString();
        const bool grow = m_request.growWhileSplitting && !m_request.encoding &&
                          (known.isEmpty() || !m_request.keptEncoding ||
                           m_request.keptEncoding(known.toLatin1()) == BookEncoding::Auto);
        SplitProgress growing;
        if (grow) {
            growing = [this, &file, &fileKey, known](LineSplitter &splitter, DisplayLines *lines, bool last) {
                return handOutGrowth(splitter, lines, last, file, fileKey, known);
            };
        }
        code = decodeBookInPlace(file, text, &displayLines, read, firstLines, kLongestLine, growing);
        // Most books decode sooner than their digest is made: the pages are laid out meanwhile. A
        // converted book waits for the digest instead, which its copy is kept with.
        const bool copied = code && *code > EncodingAnsi && !m_request.copiesFolder.isEmpty();
        if (code && *code >= 0 && !copied && !m_growing && !pending.isReady() && !m_cancelled) {
            try {
                ahead.emplace();
                ahead->paginate(std::move(text), m_request.geometry, &displayLines);
            } catch (const std::bad_alloc &) {
                ahead.reset();
                code = EncodingTooLarge; // the open book stays as it was and is told so
            }
            // A file opened before need not wait for its digest: its records are found by the
            // digest last made of it, and the digest made now tells whether it is still that book.
            if (ahead && !fileKey.isEmpty() && m_request.knownDigest && !pending.isReady())
                handed = handOver(ahead, m_request.knownDigest(fileKey), *code, size, fileKey);
        }
        digest = pending.result();
    }
    if (code) {
        file->releaseSpare(); // the digest has read the whole of it
        return *code;
    }
    // The book proved not to be UTF-8 once too much of it was converted to put back, or could not
    // be converted where it lies: it is read again, and its digest made of what is decoded.
    text.clear();
    displayLines.release();
    digest.clear();
    file.reset();
    switch (BookBytes::open(m_request.path, file)) {
    case BookBytes::Status::Ok:
        digest = bytesDigest(file->view());
        return decodeBook(file, text, &displayLines);
    case BookBytes::Status::TooLarge:
        return EncodingTooLarge;
    case BookBytes::Status::Unreadable:
        break;
    }
    return EncodingUnreadable;
}

LoadedBook BookLoader::load()
{
    LoadedBook loaded;
    loaded.fileKey = FileKey::of(m_request.path);
    // An unreadable file gives no digest; it is not taken for the open book, but reported like any
    // file that cannot be decoded. The digest and the decoder both read the bytes held in memory.
    DecodedText text;
    DisplayLines displayLines(m_request.geometry.wrap, PageModel::LinesPerPage);
    std::optional<PageModel> ahead; // the pages, when they were laid out before the digest was made
    std::shared_ptr<BookBytes> file;
    int code = EncodingUnreadable;
    int copyCode = 0;
    // A book converted before is read from its copy, and its file only for the digest; a copy made
    // of other bytes (the file changed under the same key) is not used.
    QString copyDigest;
    bool fromCopy = findCopy(loaded.fileKey, m_request.encoding, text, copyCode, copyDigest);
    if (fromCopy) {
        loaded.size = NativePath::fileSize(m_request.path);
        loaded.digest = fileDigest(m_request.path);
        if (!loaded.digest.isEmpty() && loaded.digest == m_request.openDigest && !m_request.sameBookAgain) {
            loaded.outcome = LoadedBook::Outcome::AlreadyOpen;
            return loaded;
        }
        fromCopy = !loaded.digest.isEmpty() && loaded.digest.compare(copyDigest, Qt::CaseInsensitive) == 0;
        if (fromCopy)
            code = copyCode;
        else
            text.clear();
    }
    if (!fromCopy) {
        const BookBytes::Status status = BookBytes::open(m_request.path, file);
        loaded.size = file ? file->size() : -1;
        if (status == BookBytes::Status::TooLarge)
            code = EncodingTooLarge;
        if (file && !m_request.openDigest.isEmpty() && loaded.size == m_request.openBookSize) {
            loaded.digest = bytesDigest(file->view());
            if (!loaded.digest.isEmpty() && loaded.digest == m_request.openDigest && !m_request.sameBookAgain) {
                loaded.outcome = LoadedBook::Outcome::AlreadyOpen;
                return loaded;
            }
            code = decodeBook(file, text, &displayLines);
        } else if (file) {
            bool handed = false;
            code = decodeNewBook(file, text, displayLines, ahead, loaded.digest, loaded.fileKey, handed);
            if (handed) {
                loaded.outcome = LoadedBook::Outcome::Verified;
                return loaded;
            }
        }
        // A converted text not yet laid out goes to its copy, kept with the digest just made.
        if (code > EncodingAnsi && !ahead && !loaded.digest.isEmpty())
            keepCopy(loaded.fileKey, std::nullopt, code, loaded.digest, text);
    }
    file.reset();
    if (m_cancelled)
        return LoadedBook();

    // The encoding being chosen, or the one kept for the book, decodes it again.
    const BookEncoding choice = m_request.encoding       ? *m_request.encoding
                                : m_request.keptEncoding ? m_request.keptEncoding(loaded.digest.toLatin1())
                                                         : BookEncoding::Auto;
    if (code >= 0 && choice != BookEncoding::Auto && !(fromCopy && m_request.encoding)) {
        // The lines wrapped during the recognising decode belong to the text it gave.
        displayLines.release();
        ahead.reset();
        QString chosenDigest = loaded.digest;
        if (!findCopy(loaded.fileKey, choice, text, code, chosenDigest)) {
            code = loadTextFileAs(m_request.path, choice, text);
            if (code >= 0)
                keepCopy(loaded.fileKey, choice, code, loaded.digest, text);
        }
    }
    if (code < 0) {
        loaded.outcome = code == EncodingTooLarge ? LoadedBook::Outcome::TooLarge : LoadedBook::Outcome::Unreadable;
        return loaded;
    }
    if (m_cancelled)
        return LoadedBook();
    // A book handed out as it was split, and not decoded again, has its pages already.
    const bool grown = m_growing && choice == BookEncoding::Auto;
    try {
        if (ahead)
            loaded.pages = std::move(*ahead);
        else if (!grown)
            loaded.pages.paginate(std::move(text), m_request.geometry, &displayLines);
    } catch (const std::bad_alloc &) {
        // Laid out before the open book is touched: it stays as it was.
        loaded.pages = PageModel();
        loaded.outcome = LoadedBook::Outcome::TooLarge;
        return loaded;
    }
    if (m_request.keptScript)
        loaded.scriptName = m_request.keptScript(loaded.digest.toLatin1());
    loaded.encoding = choice;
    loaded.encodingCode = code;
    loaded.grown = grown;
    loaded.outcome = LoadedBook::Outcome::Opened;
    return loaded;
}
