#include "reader/ReaderSession.h"

#include "text/BookLoader.h"

#include <QScopedValueRollback>

ReaderSession::ReaderSession(QObject *parent) : QObject(parent)
{
    m_pages.setMarks(&m_bookmarks);
}

ReaderSession::~ReaderSession()
{
    // Nobody is told: the observers are going too. The loader, a child, waits for its thread.
    if (m_loader)
        m_loader->cancel();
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
    m_loader = new BookLoader(std::move(request), this);
    m_noLocate = noLocate;
    BookLoader *loader = m_loader;
    connect(loader, &BookLoader::progress, this, &ReaderSession::openProgress);
    connect(loader, &BookLoader::firstPagesReady, this,
            [this](const std::shared_ptr<const PageModel> &firstPages) { emit firstPagesLaidOut(firstPages.get()); });
    connect(loader, &BookLoader::finished, this, [this, loader] { loadFinished(loader); });
    // The open it replaces ends while this one already runs, so its observers know another follows.
    if (previous)
        retire(previous);
    emit openStarted(path);
    loader->start();
}

void ReaderSession::cancelOpen()
{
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
    if (m_loader)
        m_loader->waitForFinished();
    return m_lastResult;
}

void ReaderSession::loadFinished(BookLoader *loader)
{
    if (loader != m_loader)
        return;
    LoadedBook loaded = loader->takeResult();
    const QString path = loader->request().path;
    const PageGeometry geometry = loader->request().geometry;
    m_loader = nullptr;
    loader->deleteLater();
    switch (loaded.outcome) {
    case LoadedBook::Outcome::Opened:
        takeBook(loaded, path, geometry, m_noLocate);
        finish(OpenResult::Opened);
        return;
    case LoadedBook::Outcome::AlreadyOpen:
        finish(OpenResult::AlreadyOpen);
        return;
    case LoadedBook::Outcome::Cancelled:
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

void ReaderSession::takeBook(LoadedBook &loaded, const QString &path, const PageGeometry &geometry, bool noLocate)
{
    QScopedValueRollback<bool> swapping(m_swapping, true);
    if (m_pages.pageCount() > 0)
        emit bookClosing();
    m_loadedMark.clear();
    m_currentPage = 0;
    m_pageToShow = -1;
    m_pages = std::move(loaded.pages);
    // The font or spacing may have changed while the book was laid out: it takes the page size now.
    if (geometry.textWidth != m_geometry.textWidth || geometry.textHeight != m_geometry.textHeight ||
        geometry.lineSpacing != m_geometry.lineSpacing)
        m_pages.setGeometry(m_geometry);
    m_shown.pagesReplaced();
    m_totalChars = m_pages.totalChars();
    m_encoding = loaded.encoding;
    m_encodingCode = loaded.encodingCode;
    m_path = path;
    m_digest = loaded.digest;
    m_bookSize = loaded.size;
    emit bookOpened(noLocate);
    if (m_pageToShow >= 0 && m_pageToShow < m_pages.pageCount())
        emit pageRequested(m_pageToShow);
    m_pageToShow = -1;
    m_swapping = false;
    swapping.commit();
    emit bookShown();
}

void ReaderSession::relayout(const PageGeometry &geometry)
{
    m_geometry = geometry;
    if (m_pages.pageCount() == 0)
        return;
    m_pages.setGeometry(geometry);
    emit pagesResized();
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
