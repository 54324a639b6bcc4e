#include "reader/ReaderSession.h"

#include "platform/AppPaths.h"
#include "text/BookLoader.h"

#include <utility>

namespace {
constexpr int kLinesAheadPerTurn = 8;
} // namespace

// A book laid out and waiting to take its place.
struct ReaderSession::Incoming
{
    LoadedBook book;
    QString path;
    PageGeometry geometry;
    bool noLocate = false;
};

ReaderSession::ReaderSession(QObject *parent) : QObject(parent)
{
    m_pages.setMarks(&m_bookmarks);
}

ReaderSession::~ReaderSession()
{
    // Nobody is told: the observers are going too. The loader, a child, waits for its thread.
    if (m_loader)
        m_loader->cancel();
    if (m_verifier)
        m_verifier->cancel();
    ++m_stepGeneration;
}

QString ReaderSession::openingPath() const
{
    return m_loader ? m_loader->request().path : QString();
}

void ReaderSession::open(const QString &path, bool noLocate)
{
    startLoad(path, noLocate, std::nullopt, false);
}

bool ReaderSession::reopen(std::optional<BookEncoding> encoding)
{
    if (!isOpen())
        return false;
    startLoad(m_path, true, encoding, true);
    return true;
}

void ReaderSession::startLoad(const QString &path, bool noLocate, std::optional<BookEncoding> encoding,
                              bool sameBookAgain)
{
    settleShow(false);
    BookLoader *previous = m_loader;
    BookLoadRequest request;
    request.path = path;
    request.geometry = m_geometry;
    request.encoding = encoding;
    request.openBookSize = m_bookSize;
    request.openDigest = m_digest;
    request.sameBookAgain = sameBookAgain;
    // A copy: the records hold only their folder, and read safely on the loader's thread.
    request.keptEncoding = [records = m_records](QByteArrayView identity) {
        return records.encodingChoice(QString::fromLatin1(identity));
    };
    request.keptScript = [records = m_records](QByteArrayView identity) {
        return records.scriptChoice(QString::fromLatin1(identity));
    };
    request.knownDigest = [records = m_records](QByteArrayView fileKey) { return records.knownDigest(fileKey); };
    request.copiesFolder = AppPaths::convertedCopiesFolder();
    dropVerifier();
    m_loader = new BookLoader(std::move(request), this);
    m_noLocate = noLocate;
    BookLoader *loader = m_loader;
    connect(loader, &BookLoader::progress, this, &ReaderSession::openProgress);
    connect(loader, &BookLoader::firstPagesReady, this,
            [this](const std::shared_ptr<const PageModel> &firstPages) { drawFirstPagesAhead(firstPages); });
    connect(loader, &BookLoader::handedOver, this, [this, loader] { takeHandedOver(loader); });
    connect(loader, &BookLoader::finished, this, [this, loader] { loadFinished(loader); });
    // The open it replaces ends while this one already runs, so its observers know another follows.
    if (previous)
        retire(previous);
    emit openStarted(path);
    loader->start();
}

void ReaderSession::cancelOpen()
{
    settleShow(false);
    if (!m_loader)
        return;
    BookLoader *loader = m_loader;
    m_loader = nullptr;
    retire(loader);
}

void ReaderSession::retire(BookLoader *loader)
{
    // Its thread ends its step on its own; it goes once it has.
    loader->cancel();
    disconnect(loader, nullptr, this, nullptr);
    connect(loader, &BookLoader::finished, loader, &QObject::deleteLater);
    finish(OpenResult::Cancelled);
}

ReaderSession::OpenResult ReaderSession::waitForOpen()
{
    // A book handed over is waited for to its digest, which may open it again as another.
    while (m_loader || m_verifier) {
        if (m_loader)
            m_loader->waitForFinished();
        else
            m_verifier->waitForFinished();
    }
    settleShow(true);
    return m_lastResult;
}

void ReaderSession::dropVerifier()
{
    if (!m_verifier)
        return;
    BookLoader *verifier = std::exchange(m_verifier, nullptr);
    verifier->cancel();
    disconnect(verifier, nullptr, this, nullptr);
    connect(verifier, &BookLoader::finished, verifier, &QObject::deleteLater);
}

void ReaderSession::takeHandedOver(BookLoader *loader)
{
    if (loader != m_loader)
        return;
    LoadedBook book = loader->takeHandedOver();
    m_loader = nullptr;
    m_verifier = loader;
    disconnect(loader, &BookLoader::progress, this, nullptr);
    disconnect(loader, &BookLoader::firstPagesReady, this, nullptr);
    showIncoming(std::move(book), loader->request().path, loader->request().geometry);
}

void ReaderSession::verified(BookLoader *loader)
{
    const LoadedBook made = loader->takeResult();
    m_verifier = nullptr;
    loader->deleteLater();
    // The book handed over is in place and shown first, whatever the digest says.
    settleShow(true);
    if (made.outcome != LoadedBook::Outcome::Verified || made.digest.isEmpty() || made.digest == m_digest)
        return;
    // The file changed without a new size or time: it opens again as the book it is now, found by
    // its new digest.
    m_records.rememberDigest(made.fileKey, made.digest);
    startLoad(m_path, false, std::nullopt, true);
}

void ReaderSession::showIncoming(LoadedBook loaded, const QString &path, const PageGeometry &geometry)
{
    m_incoming = std::make_unique<Incoming>(Incoming{std::move(loaded), path, geometry, m_noLocate});
    m_step = ShowStep::DrawAhead;
    m_aheadLine = 0;
    scheduleStep();
}

void ReaderSession::loadFinished(BookLoader *loader)
{
    if (loader == m_verifier) {
        verified(loader);
        return;
    }
    if (loader != m_loader)
        return;
    LoadedBook loaded = loader->takeResult();
    const QString path = loader->request().path;
    const PageGeometry geometry = loader->request().geometry;
    m_loader = nullptr;
    loader->deleteLater();
    switch (loaded.outcome) {
    case LoadedBook::Outcome::Opened:
        showIncoming(std::move(loaded), path, geometry);
        return;
    case LoadedBook::Outcome::AlreadyOpen:
        finish(OpenResult::AlreadyOpen);
        return;
    case LoadedBook::Outcome::Cancelled:
    case LoadedBook::Outcome::Verified: // only a verifier gives it
        finish(OpenResult::Cancelled);
        return;
    case LoadedBook::Outcome::Unreadable:
    case LoadedBook::Outcome::TooLarge:
        break;
    }
    const OpenResult result =
        loaded.outcome == LoadedBook::Outcome::TooLarge ? OpenResult::TooLarge : OpenResult::Unreadable;
    emit openFailed(path, result);
    finish(result);
}

void ReaderSession::drawFirstPagesAhead(std::shared_ptr<const PageModel> firstPages, int fromLine)
{
    // While the rest of the book loads, its first page's glyphs load a few lines a turn; the pages
    // are shared, so a turn that comes after the book took its place draws from them still.
    if (fromLine < PageModel::LinesPerPage) {
        emit firstPageLinesAhead(firstPages.get(), fromLine, fromLine + kLinesAheadPerTurn);
        QMetaObject::invokeMethod(
            this, [this, firstPages, next = fromLine + kLinesAheadPerTurn] { drawFirstPagesAhead(firstPages, next); },
            Qt::QueuedConnection);
        return;
    }
    emit firstPagesLaidOut(firstPages.get());
}

void ReaderSession::scheduleStep()
{
    // Each step in a turn of its own: the window paints and answers between them.
    QMetaObject::invokeMethod(
        this,
        [this, generation = ++m_stepGeneration] {
            if (generation == m_stepGeneration)
                nextStep();
        },
        Qt::QueuedConnection);
}

void ReaderSession::nextStep()
{
    switch (m_step) {
    case ShowStep::None:
        return;
    case ShowStep::DrawAhead:
        // The views load what the first page needs (the fonts' glyphs) before the book takes its
        // place, a few lines a turn: a page of glyphs never drawn before takes longer than a frame.
        if (m_aheadLine < PageModel::LinesPerPage) {
            emit firstPageLinesAhead(&m_incoming->book.pages, m_aheadLine, m_aheadLine + kLinesAheadPerTurn);
            m_aheadLine += kLinesAheadPerTurn;
            break;
        }
        m_step = ShowStep::Take;
        emit firstPagesLaidOut(&m_incoming->book.pages);
        break;
    case ShowStep::Take:
        m_step = ShowStep::Request;
        takeBook();
        // A stored page is asked for in the same turn: a paint between them would show page 1 first.
        if (m_pageToShow < 0)
            break;
        [[fallthrough]];
    case ShowStep::Request:
        m_step = ShowStep::Show;
        if (m_pageToShow >= 0 && m_pageToShow < m_pages.pageCount())
            emit pageRequested(m_pageToShow);
        m_pageToShow = -1;
        m_swapping = false;
        break;
    case ShowStep::Show:
        m_step = ShowStep::None;
        emit bookShown();
        finish(OpenResult::Opened);
        return;
    }
    scheduleStep();
}

void ReaderSession::settleShow(bool keepIncoming)
{
    // A book not yet in place is dropped unless kept; one in place is shown to the end at once.
    if (m_step == ShowStep::None)
        return;
    if (!keepIncoming && (m_step == ShowStep::DrawAhead || m_step == ShowStep::Take)) {
        m_step = ShowStep::None;
        m_incoming.reset();
        dropVerifier();
        ++m_stepGeneration;
        finish(OpenResult::Cancelled);
        return;
    }
    ++m_stepGeneration;
    while (m_step != ShowStep::None)
        nextStep();
    ++m_stepGeneration;
}

void ReaderSession::takeBook()
{
    const std::unique_ptr<Incoming> incoming = std::move(m_incoming);
    LoadedBook &loaded = incoming->book;
    const PageGeometry &geometry = incoming->geometry;
    m_swapping = true;
    if (m_pages.pageCount() > 0)
        emit bookClosing();
    m_loadedMark.clear();
    m_currentPage = 0;
    m_pageToShow = -1;
    m_pages = std::move(loaded.pages);
    // The font, spacing or width may have changed while the book was laid out: it takes them now.
    if (geometry.wrap != m_geometry.wrap)
        m_pages.rewrap(m_geometry);
    else if (geometry.textWidth != m_geometry.textWidth || geometry.textHeight != m_geometry.textHeight ||
             geometry.lineSpacing != m_geometry.lineSpacing)
        m_pages.setGeometry(m_geometry);
    // The script the book was last shown in marks its pages before any of them is drawn.
    m_shown.pagesReplaced(ShownText::fromName(loaded.scriptName));
    m_totalChars = m_pages.totalChars();
    m_encoding = loaded.encoding;
    m_encodingCode = loaded.encodingCode;
    m_path = incoming->path;
    m_digest = loaded.digest;
    m_bookSize = loaded.size;
    // The digest made is kept for the file, so its next open finds its records before making it.
    // A cache: a Data folder that cannot be written was said at start.
    if (!loaded.digestPending && !loaded.fileKey.isEmpty())
        m_records.rememberDigest(loaded.fileKey, loaded.digest);
    emit bookOpened(incoming->noLocate);
}

QString ReaderSession::showScript(ShownText::Script script)
{
    m_shown.setScript(script);
    return isOpen() ? m_records.rememberScript(m_digest, ShownText::name(script)) : QString();
}

void ReaderSession::relayout(const PageGeometry &geometry)
{
    m_geometry = geometry;
    if (m_pages.pageCount() == 0)
        return;
    if (geometry.wrap == m_pages.wrapRules()) {
        m_pages.setGeometry(geometry);
        emit pagesResized();
        return;
    }
    emit pagesAboutToRewrap();
    m_pages.rewrap(geometry);
    // The script shown marks the new pages as it marked the old ones.
    m_shown.pagesReplaced(m_shown.script());
    emit pagesRewrapped();
}

void ReaderSession::finish(OpenResult result)
{
    m_lastResult = result;
    emit openFinished(result);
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
    // Asked for while the new book's observers settle on it: given once they all have.
    if (m_swapping) {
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
