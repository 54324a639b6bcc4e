#include "reader/PageRenderer.h"

#include "reader/BookmarkGlyphOverlay.h"
#include "reader/PagePainter.h"
#include "reader/ReaderSession.h"
#include "settings/SettingsStore.h"

#include <QImage>
#include <QPainter>

PageRenderer::PageRenderer(const ReaderSession &session, QObject *parent) : QObject(parent), m_session(session)
{
    m_overlays.push_back(std::make_unique<BookmarkGlyphOverlay>());
}

PageRenderer::~PageRenderer() = default;

PageLayout PageRenderer::layout() const
{
    return PageLayout(m_session.pages(), m_look);
}

void PageRenderer::addOverlay(std::unique_ptr<PageOverlay> overlay)
{
    m_overlays.push_back(std::move(overlay));
}

void PageRenderer::render(QImage &image, int page) const
{
    // The page is drawn as shown: in the script chosen, its lines converted as it comes into view.
    m_session.shownText().showPage(page);
    const PageModel &pages = m_session.pages();
    // The glyph is an overlay: the page itself is drawn as a picture export draws it, with the shadow.
    const QString chapter = m_look.headerChapterTitle() && m_headerTitle ? m_headerTitle(page) : QString();
    PageSheet sheet;
    if (!chapter.isEmpty()) {
        sheet = m_look.sheet();
        sheet.BookName = chapter;
    }
    paintPage(image, pageDrawInput(pages, page), chapter.isEmpty() ? m_look.sheet() : sheet, m_look.font(),
              m_look.showMarks(), m_look.smooth(), false, true);
    if (image.isNull())
        return;
    const PageLayout where = layout();
    QPainter painter(&image);
    for (const std::unique_ptr<PageOverlay> &overlay : m_overlays)
        overlay->paint(painter, page, where);
}

void PageRenderer::follow(SettingsStore &settings)
{
    m_settings = &settings;
    m_look.load(settings.options());
    // Before anything follows the settings: the look was made from them and stays as it is.
    correctSettings(false);
    connect(&settings, &SettingsStore::changed, this, &PageRenderer::settingsChanged);
}

PageLook::Change PageRenderer::correctSettings(bool toLook)
{
    const Options asked = m_settings->options();
    Options shown = asked;
    m_look.correct(shown);
    if (shown == asked)
        return PageLook::Change::None;
    m_settings->amend(shown);
    return toLook ? m_look.apply(asked, shown) : PageLook::Change::None;
}

void PageRenderer::settingsChanged(const Options &before)
{
    const PageLook::Change change = std::max(m_look.apply(before, m_settings->options()), correctSettings(true));
    if (change == PageLook::Change::Relayout)
        emit relayoutNeeded();
    else if (change == PageLook::Change::Repaint)
        emit repaintNeeded();
}

void PageRenderer::reloadPicture()
{
    m_look.reloadPicture();
    if (m_settings)
        correctSettings(true);
    emit repaintNeeded();
}
