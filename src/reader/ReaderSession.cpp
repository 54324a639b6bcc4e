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
    // Where a book split while shown is shown first, once asked (PlaceToShow).
    std::optional<std::optional<LinePosition>> place;
    // The page drawn ahead: the first, or the page the book was left at.
    int pageAhead = 0;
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
    request.leftPlace = [records = m_records](QByteArrayView fileKey) { return records.leftPlace(fileKey); };
    request.copiesFolder = AppPaths::convertedCopiesFolder();
    request.growWhileSplitting = true;
    request.afterHandOut = m_afterHandOut;
    dropVerifier();
    m_loader = new BookLoader(std::move(request), this);
    m_noLocate = noLocate;
    BookLoader *loader = m_loader;
    connect(loader, &BookLoader::progress, this, &ReaderSession::openProgress);
    connect(loader, &BookLoader::firstPagesReady, this,
            [this](const std::shared_ptr<const PageModel> &firstPages) { drawFirstPagesAhead(firstPages); });
    connect(loader, &BookLoader::handedOver, this, [this, loader] { takeHandedOver(loader); });
    connect(loader, &BookLoader::layoutGrew, this, [this, loader] { growLayout(loader); });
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
    if (m_growth == Growth::Incoming)
        dropGrowingIncoming();
    else if (m_growth == Growth::InPlace)
        cutShort(true);
    finish(OpenResult::Cancelled);
}

void ReaderSession::growLayout(BookLoader *loader)
{
    if (loader != m_loader)
        return;
    if (m_growth == Growth::None) {
        LoadedBook book = loader->takeGrowingBook();
        const std::shared_ptr<const BookBytes> text = book.grownText;
        m_incoming = std::make_unique<Incoming>(
            Incoming{std::move(book), loader->request().path, loader->request().geometry, m_noLocate, {}});
        m_incoming->book.pages.startGrowing(text, loader->request().geometry);
        m_growth = Growth::Incoming;
    }
    LayoutGrowth gained = loader->takeGrowth();
    if (m_growth == Growth::InPlace) {
        appendPages(std::move(gained));
        return;
    }
    m_incoming->book.pages.grow(std::move(gained), m_geometry);
    if (m_step == ShowStep::None && readyToShow()) {
        m_step = ShowStep::DrawAhead;
        m_aheadLine = 0;
        scheduleStep();
    }
}

bool ReaderSession::readyToShow()
{
    LoadedBook &book = m_incoming->book;
    if (book.pages.pageCount() == 0 && !book.farPages)
        return !book.pages.isGrowing();
    // A book of a known digest waits for the page it is to be shown at: page 1 first would flash.
    if (!book.pages.isGrowing() || book.digest.isEmpty() || !m_placeToShow)
        return true;
    if (!m_incoming->place)
        m_incoming->place = m_placeToShow(book.digest, m_incoming->noLocate);
    if (!*m_incoming->place)
        return book.pages.pageCount() > 0;
    const LinePosition place = **m_incoming->place;
    if (book.pages.knows(place))
        return true;
    // The page it was left at, laid out from its place in the file, shows before the split reaches it.
    if (!book.farPages || book.farPages->start != place)
        return false;
    const int page = book.farPages->firstPage;
    if (!book.pages.setFarPages(std::move(book.farPages), m_geometry))
        return false;
    m_incoming->pageAhead = page;
    return true;
}

void ReaderSession::appendPages(LayoutGrowth gained)
{
    if (!m_pages.keepsPagesAhead(gained)) {
        // The pages shown ahead of the split are not the book's (its file changed unseen): the views
        // take the pages laid out, and the page left at is asked for once the book is whole.
        emit pagesAboutToRewrap();
        m_pages.dropPagesAhead();
        m_pages.grow(std::move(gained), m_geometry);
        m_shown.pagesReplaced(m_shown.script());
        m_totalChars = m_pages.totalChars();
        m_pagesAheadLost = true;
        emit pagesRewrapped();
        return;
    }
    const int laidOut = m_pages.laidOutPages();
    const int before = m_pages.grow(std::move(gained), m_geometry);
    if (m_shown.script() != ShownText::Script::AsDecoded) {
        for (int i = before; i < m_pages.pageCount(); ++i)
            m_pages.setScriptMark(i, int(m_shown.script()));
    }
    m_totalChars = m_pages.totalChars();
    if (const int filled = std::min(m_pages.laidOutPages(), before); filled > laidOut)
        emit pagesFilled(laidOut, filled);
    if (m_pages.pageCount() > before)
        emit pagesAppended(before, m_pages.pageCount());
}

void ReaderSession::cutShort(bool settleViews)
{
    // What was split stays to be read, but is not the book: its records are left as they were.
    settleShow(true);
    m_growth = Growth::None;
    m_cutShort = true;
    const int before = m_pages.pageCount();
    // Pages shown ahead of the split go with it: the views take the pages laid out.
    const bool ahead = m_pages.hasPagesAhead();
    if (ahead)
        emit pagesAboutToRewrap();
    m_pages.stopGrowing(m_geometry);
    if (ahead) {
        m_shown.pagesReplaced(m_shown.script());
        emit pagesRewrapped();
    } else if (m_pages.pageCount() > before) {
        emit pagesAppended(before, m_pages.pageCount());
    }
    if (settleViews)
        emit bookShown();
}

void ReaderSession::dropGrowingIncoming()
{
    m_incoming.reset();
    m_step = ShowStep::None;
    ++m_stepGeneration;
    m_growth = Growth::None;
}

void ReaderSession::completeGrowing(const LoadedBook &loaded)
{
    settleShow(true);
    m_growth = Growth::None;
    const bool known = !m_digest.isEmpty();
    if (known && !loaded.digest.isEmpty() && loaded.digest != m_digest) {
        // The file changed without a new size or time: it opens again as the book it is now, found
        // by its new digest; what is shown is not the book the records of the old one speak of.
        m_records.rememberDigest(m_fileKey, loaded.digest);
        m_cutShort = true;
        emit bookShown();
        finish(OpenResult::Opened);
        startLoad(m_path, false, std::nullopt, true);
        return;
    }
    m_digest = loaded.digest;
    m_encoding = loaded.encoding;
    m_encodingCode = loaded.encodingCode;
    m_totalChars = m_pages.totalChars();
    if (!m_digest.isEmpty() && !m_fileKey.isEmpty())
        m_records.rememberDigest(m_fileKey, m_digest);
    // A book new to its file is known now: the script kept for it, the rules of the lines changed
    // while it was split.
    if (!known)
        m_shown.pagesReplaced(ShownText::fromName(loaded.scriptName));
    if (m_geometry.wrap != m_pages.wrapRules())
        relayout(m_geometry);
    emit bookWhole((!known || m_pagesAheadLost) && !m_noLocate);
    emit bookShown();
    finish(OpenResult::Opened);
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
    m_incoming = std::make_unique<Incoming>(Incoming{std::move(loaded), path, geometry, m_noLocate, {}});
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
    if (loaded.outcome == LoadedBook::Outcome::Opened && loaded.grown) {
        if (m_growth == Growth::InPlace) {
            completeGrowing(loaded);
            return;
        }
        if (m_growth == Growth::Incoming) {
            // Whole before it took its place: it does so as any book, with the digest made.
            LoadedBook &book = m_incoming->book;
            book.digest = loaded.digest;
            book.digestPending = false;
            book.scriptName = loaded.scriptName;
            book.encoding = loaded.encoding;
            book.encodingCode = loaded.encodingCode;
            m_growth = Growth::None;
            if (m_step == ShowStep::None) {
                m_step = ShowStep::DrawAhead;
                m_aheadLine = 0;
                scheduleStep();
            }
            return;
        }
    }
    // Anything else ends a book split while shown: one not yet in place is dropped, one in place
    // stays cut short (it is replaced by the book decoded again, or stays after a failure).
    if (m_growth == Growth::Incoming)
        dropGrowingIncoming();
    else if (m_growth == Growth::InPlace)
        cutShort(loaded.outcome != LoadedBook::Outcome::Opened);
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
        emit firstPageLinesAhead(firstPages.get(), 0, fromLine, fromLine + kLinesAheadPerTurn);
        QMetaObject::invokeMethod(
            this, [this, firstPages, next = fromLine + kLinesAheadPerTurn] { drawFirstPagesAhead(firstPages, next); },
            Qt::QueuedConnection);
        return;
    }
    emit firstPagesLaidOut(firstPages.get(), 0);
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
            emit firstPageLinesAhead(&m_incoming->book.pages, m_incoming->pageAhead, m_aheadLine,
                                     m_aheadLine + kLinesAheadPerTurn);
            m_aheadLine += kLinesAheadPerTurn;
            break;
        }
        m_step = ShowStep::Take;
        emit firstPagesLaidOut(&m_incoming->book.pages, m_incoming->pageAhead);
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
        // A book still being split is shown once it is whole.
        if (m_growth == Growth::InPlace)
            return;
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
        // A book split while shown ends with its loader, which is retired next.
        if (m_growth == Growth::Incoming)
            m_growth = Growth::None;
        else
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
    m_cutShort = false;
    m_pagesAheadLost = false;
    m_textIsFile = loaded.grown;
    m_fileKey = loaded.fileKey;
    if (m_growth == Growth::Incoming)
        m_growth = Growth::InPlace;
    // The font, spacing or width may have changed while the book was laid out: it takes them now
    // (a book still being split keeps its rules until it is whole).
    if (geometry.wrap != m_geometry.wrap && m_growth != Growth::InPlace)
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
    if (!loaded.digestPending && !loaded.fileKey.isEmpty() && !loaded.digest.isEmpty())
        m_records.rememberDigest(loaded.fileKey, loaded.digest);
    emit bookOpened(incoming->noLocate);
}

std::optional<LeftPlace> ReaderSession::leftPlace() const
{
    if (!m_textIsFile || !isWhole() || m_fileKey.isEmpty() || m_currentPage < 2 || m_currentPage > m_pages.pageCount())
        return std::nullopt;
    const int page = m_currentPage - 1;
    const LinePosition start = m_pages.pageStart(page);
    return LeftPlace{page, start, m_pages.text().lineStart(start.SourceLine), m_pages.pageCount(), m_pages.wrapRules()};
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
    // A book still being split is cut again once it is whole.
    if (m_growth == Growth::InPlace)
        return;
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
