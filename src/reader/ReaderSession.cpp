#include "reader/ReaderSession.h"

#include "platform/BookBytes.h"
#include "platform/PendingMessages.h"
#include "records/EncodingChoiceStore.h"
#include "text/BookDecoder.h"
#include "text/ConcurrentDigest.h"
#include "text/DisplayLines.h"
#include "text/FileDigest.h"
#include "text/InPlaceDecoding.h"
#include "text/TextDecoder.h"

#include <QScopedValueRollback>
#include <new>

ReaderSession::ReaderSession(QObject *parent) : QObject(parent) {}

bool ReaderSession::layOutAhead(std::optional<PageModel> &ahead, DecodedText &text, DisplayLines &displayLines)
{
    try {
        ahead.emplace();
        ahead->paginate(std::move(text), m_geometry, &displayLines);
    } catch (const std::bad_alloc &) {
        ahead.reset();
        return false;
    }
    emit pagesLaidOutAhead(&*ahead);
    return true;
}

void ReaderSession::layOutFirstPages(const DecodedText &firstLines)
{
    try {
        PageModel firstPages;
        firstPages.paginate(firstLines, m_geometry);
        emit firstPagesLaidOut(&firstPages);
    } catch (const std::bad_alloc &) {
        // Only a head start is lost.
    }
}

int ReaderSession::decodeNewBook(const QString &path, std::shared_ptr<BookBytes> &file, DecodedText &text,
                                 DisplayLines &displayLines, std::optional<PageModel> &ahead, QString &digest)
{
    // A file of another size cannot be the open book: the digest runs on a second core while the
    // book decodes, converted where it lies behind the digest's reading.
    std::optional<int> code;
    {
        ConcurrentDigest pending(file->view());
        code = decodeBookInPlace(
            file, text, &displayLines, [&pending](qsizetype wanted) { return pending.waitFor(wanted); },
            [this](const DecodedText &firstLines) { layOutFirstPages(firstLines); });
        // Most books decode sooner than their digest is made: the pages are laid out meanwhile.
        if (code && *code >= 0 && !pending.isReady() && !layOutAhead(ahead, text, displayLines))
            code = EncodingTooLarge; // the book stays as it was and is told so
        digest = pending.result();
    }
    if (code) {
        file->releaseSpare(); // the digest has read the whole of it
        return *code;
    }
    // The book proved not to be UTF-8 once too much of it was converted to put back: it is read
    // again, and its digest made of what is decoded.
    text.clear();
    displayLines.release();
    digest.clear();
    file.reset();
    switch (BookBytes::open(path, file)) {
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

ReaderSession::OpenResult ReaderSession::open(const QString &path, bool noLocate)
{
    // A second open started from the messages an open lets run is refused: it would rebuild the
    // pages under the first one.
    if (m_opening)
        return OpenResult::Busy;
    QScopedValueRollback<bool> opening(m_opening, true);

    // An unreadable file gives no digest; it is not taken for the open book, but reported like any
    // file that cannot be decoded. The digest and the decoder both read the bytes held in memory.
    std::shared_ptr<BookBytes> file;
    const BookBytes::Status status = BookBytes::open(path, file);
    const qint64 size = file ? file->size() : -1;
    QString digest;
    DecodedText text;
    DisplayLines displayLines;
    std::optional<PageModel> ahead; // the pages, when they were laid out before the digest was made
    int code = status == BookBytes::Status::TooLarge ? EncodingTooLarge : EncodingUnreadable;
    if (file && isOpen() && size == m_bookSize) {
        digest = bytesDigest(file->view());
        if (!digest.isEmpty() && digest == m_digest && !m_reopening)
            return OpenResult::AlreadyOpen;
        code = decodeBook(file, text, &displayLines);
    } else if (file) {
        code = decodeNewBook(path, file, text, displayLines, ahead, digest);
    }
    file.reset();

    // The encoding being chosen, or the one kept for the book, decodes it again.
    const BookEncoding choice =
        m_reopenAs ? *m_reopenAs : EncodingChoiceStore(EncodingChoiceStore::defaultPath()).choice(digest.toLatin1());
    if (code >= 0 && choice != BookEncoding::Auto) {
        // The lines wrapped during the recognising decode belong to the text it gave.
        displayLines.release();
        ahead.reset();
        code = loadTextFileAs(path, choice, text);
    }
    letPendingMessagesRun();
    if (code < 0) {
        const OpenResult result = code == EncodingTooLarge ? OpenResult::TooLarge : OpenResult::Unreadable;
        emit openFailed(path, result);
        return result;
    }

    if (m_pages.pageCount() > 0)
        emit bookClosing();
    letPendingMessagesRun();
    // The old identity must not stay over the new pages if a later step fails: the next save would
    // file this book's pages under the previous book.
    m_digest.clear();
    m_path.clear();
    m_loadedMark.clear();
    m_currentPage = 0;
    m_pageToShow = -1;
    try {
        if (ahead)
            m_pages = std::move(*ahead);
        else
            m_pages.paginate(std::move(text), m_geometry, &displayLines);
    } catch (const std::bad_alloc &) {
        m_pages = PageModel();
        m_totalChars = 0;
        m_bookSize = -1;
        emit bookOpened(true);
        emit bookShown();
        emit openFailed(path, OpenResult::TooLarge);
        return OpenResult::TooLarge;
    }
    m_totalChars = m_pages.totalChars();
    m_encoding = choice;
    m_encodingCode = code;
    m_path = path;
    m_digest = digest;
    m_bookSize = size;
    letPendingMessagesRun();
    emit bookOpened(noLocate);
    if (m_pageToShow >= 0 && m_pageToShow < m_pages.pageCount())
        emit pageRequested(m_pageToShow);
    m_pageToShow = -1;
    emit bookShown();
    return OpenResult::Opened;
}

bool ReaderSession::reopen(std::optional<BookEncoding> encoding)
{
    if (!isOpen())
        return false;
    QScopedValueRollback<bool> reopening(m_reopening, true);
    QScopedValueRollback<std::optional<BookEncoding>> as(m_reopenAs, encoding);
    const QString path = m_path; // the open clears m_path before it sets it again
    return open(path, true) == OpenResult::Opened;
}

void ReaderSession::setCurrentPage(int page)
{
    if (page == m_currentPage)
        return;
    const int previous = m_currentPage;
    m_currentPage = page;
    emit currentPageChanged(previous, page);
}

void ReaderSession::requestPage(int index)
{
    if (m_opening) {
        m_pageToShow = index;
        return;
    }
    if (index >= 0 && index < m_pages.pageCount())
        emit pageRequested(index);
}

void ReaderSession::notifyPageChanged(int index)
{
    emit pageChanged(index);
}
