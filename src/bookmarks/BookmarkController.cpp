#include "bookmarks/BookmarkController.h"

#include "bookmarks/ConfirmMarkDialog.h"
#include "bookmarks/MarkRecord.h"
#include "platform/MessageBoxes.h"
#include "platform/StepTrace.h"
#include "reader/BookmarkList.h"
#include "reader/ReaderSession.h"
#include "records/BookRecords.h"
#include "settings/SettingsStore.h"
#include "text/PageModel.h"
#include "text/PagePositions.h"

namespace {
const QString kNoBookOpen = QStringLiteral("请先打开一个文件");

// Records are ASCII (digits, "/", "|", "^"); Latin-1 keeps any other byte of a foreign record
// as it was, so the comparison with the record about to be written stays byte-exact.
QByteArray recordBytes(const QString &text)
{
    return text.toLatin1();
}
} // namespace

BookmarkController::BookmarkController(ReaderSession &session, const SettingsStore &settings,
                                       const BookRecords &records, BookmarkList &marks, QWidget *parent)
    : QObject(parent), m_session(session), m_settings(settings), m_records(records), m_marks(marks), m_parent(parent)
{
    connect(&session, &ReaderSession::bookClosing, this, &BookmarkController::closeBook);
    connect(&session, &ReaderSession::bookOpened, this, &BookmarkController::restoreMarks);
    connect(&session, &ReaderSession::bookWhole, this, &BookmarkController::restoreWhole);
    connect(&session, &ReaderSession::pagesAboutToRewrap, this, &BookmarkController::holdPlaces);
    connect(&session, &ReaderSession::pagesRewrapped, this, &BookmarkController::placeMarksAgain);
}

QList<PageStart> BookmarkController::markPlaces() const
{
    const PageModel &pages = m_session.pages();
    QList<PageStart> places;
    for (int row = 0; row < m_marks.count(); ++row) {
        const LinePosition start = pages.pageStart(m_marks.pageAt(row));
        places.append(m_marks.placeAt(row).value_or(PageStart{start.Offset, start.SourceLine}));
    }
    return places;
}

void BookmarkController::holdPlaces()
{
    m_heldPlaces = markPlaces();
}

void BookmarkController::placeMarksAgain()
{
    // Each mark goes to the page that now holds its place, and keeps that place for the record.
    const PageModel &pages = m_session.pages();
    QList<int> marked;
    for (const PageStart &place : std::as_const(m_heldPlaces))
        marked.append(std::max(0, pages.pageAt(LinePosition{place.offset, place.sourceLine})));
    m_marks.reset(marked, m_heldPlaces);
    m_heldPlaces.clear();
}

void BookmarkController::saveMarks()
{
    const QString identity = m_session.digest();
    // A book not all laid out would store a record of the pages it has so far.
    if (identity.isEmpty() || !m_session.isWhole())
        return;
    StepTrace::step(QStringLiteral("SaveBookMark ") + identity);
    const PageModel &pages = m_session.pages();
    QVector<bool> marked(pages.pageCount());
    QHash<int, PageStart> places;
    for (int row = 0; row < m_marks.count(); ++row) {
        const int page = m_marks.pageAt(row);
        if (page >= marked.size())
            continue;
        marked[page] = true;
        if (const std::optional<PageStart> place = m_marks.placeAt(row))
            places.insert(page, *place);
    }
    const QByteArray record =
        MarkRecord::buildRecord(PagePositions::starts(pages), marked, m_session.currentPage(), places);
    // Beside the digest of the book's file, where its page being read is laid out: the next open
    // shows it at once. A cache: a Data folder that cannot be written was said at start.
    if (const std::optional<LeftPlace> place = m_session.leftPlace())
        m_records.rememberPlace(m_session.fileKey(), identity, *place);

    const BookmarkStore::SaveResult result =
        m_records.saveMarkRecord(identity, record, recordBytes(m_session.loadedMark()));
    if (!result.failed()) {
        // What the file now holds: a second save of the same state writes nothing.
        m_session.setLoadedMark(QString::fromLatin1(record));
        return;
    }
    // Every later open and the close would fail the same way: one message is enough.
    if (m_writeFailureReported)
        return;
    m_writeFailureReported = true;
    MessageBoxes::notice(m_parent, result.message);
}

void BookmarkController::closeBook()
{
    saveMarks();
    // The next book's pages must not show these marks while it is laid out.
    m_marks.clear();
}

void BookmarkController::restoreMarks(bool noLocate)
{
    const QByteArray record = m_records.markRecord(m_session.digest());
    m_session.setLoadedMark(QString::fromLatin1(record));

    const PageModel &pages = m_session.pages();
    const bool locate = !noLocate && m_settings.options().AutoLocation;
    const MarkRecord::Restore plan =
        MarkRecord::planRestore(record, PagePositions::starts(pages), pages.lastSourceLine(), locate);
    // Tokens resolve to pages of this book; a page named twice by a hand-edited record counts once.
    // A book still being split has its page to show laid out (the session waits for it), not
    // every mark.
    if (m_session.isWhole())
        m_marks.reset(plan.markedPages, plan.markedPlaces);
    if (plan.pageToShow >= 0)
        m_session.requestPage(plan.pageToShow);
}

std::optional<PageStart> BookmarkController::placeToShow(const QString &digest, bool noLocate) const
{
    if (noLocate || !m_settings.options().AutoLocation)
        return std::nullopt;
    const MarkRecord::Parts parts = MarkRecord::splitRecord(m_records.markRecord(digest));
    if (!parts.hasReadingPosition)
        return std::nullopt;
    return MarkRecord::parsePosition(parts.readingPosition);
}

void BookmarkController::restoreWhole(bool locate)
{
    const QByteArray record = m_records.markRecord(m_session.digest());
    m_session.setLoadedMark(QString::fromLatin1(record));
    const PageModel &pages = m_session.pages();
    const bool autoLocate = locate && m_settings.options().AutoLocation;
    MarkRecord::Restore plan =
        MarkRecord::planRestore(record, PagePositions::starts(pages), pages.lastSourceLine(), autoLocate);
    // Marks set while the book was split stay, after the stored ones.
    for (int row = 0; row < m_marks.count(); ++row) {
        const int page = m_marks.pageAt(row);
        if (plan.markedPages.contains(page))
            continue;
        const LinePosition start = pages.pageStart(page);
        plan.markedPages.append(page);
        plan.markedPlaces.append(m_marks.placeAt(row).value_or(PageStart{start.Offset, start.SourceLine}));
    }
    m_marks.reset(plan.markedPages, plan.markedPlaces);
    if (autoLocate && plan.pageToShow > 0)
        m_session.requestPage(plan.pageToShow);
}

void BookmarkController::toggleMark()
{
    const PageModel &pages = m_session.pages();
    if (pages.pageCount() == 0) {
        MessageBoxes::notice(m_parent, kNoBookOpen);
        return;
    }
    const int n = m_session.currentPage();
    if (n <= 0 || pages.pageCount() < n)
        return;
    const int page = n - 1;

    if (m_marks.contains(page)) {
        if (MessageBoxes::ask(m_parent, QStringLiteral("确实要取消该页的书签吗？"))) {
            m_marks.remove(page);
            m_session.notifyPageChanged(page);
        }
    } else if (confirmSetMark(page)) {
        m_marks.add(page);
        m_session.notifyPageChanged(page);
    }
}

bool BookmarkController::confirmSetMark(int page) const
{
    const QString book = m_session.digest();
    if (!ConfirmMarkDialog::run(m_parent))
        return false;
    // The dialog's loop lets queued work run (a drop opens a book): the answer holds only for
    // the page it was asked about.
    return m_session.digest() == book && page < m_session.pages().pageCount() && !m_marks.contains(page);
}

void BookmarkController::deleteAllMarks()
{
    if (m_session.pages().pageCount() == 0) {
        MessageBoxes::notice(m_parent, kNoBookOpen);
        return;
    }
    if (!MessageBoxes::ask(m_parent, QStringLiteral("确实要删除所有的书签吗？")))
        return;
    const QList<int> marked = m_marks.pages();
    m_marks.clear();
    for (const int page : marked)
        m_session.notifyPageChanged(page);
}

void BookmarkController::goToMark(int page)
{
    if (page < 0 || page >= m_session.pages().pageCount())
        return;
    m_session.requestPage(page);
}
