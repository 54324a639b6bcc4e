#pragma once

#include "reader/PageLayout.h"
#include "reader/PageLook.h"
#include "reader/PageOverlay.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QImage;
class ReaderSession;
class SettingsStore;
struct Options;

// Draws the open book's pages as the page view shows them: the page (from the session's pages, in
// the look) and over it each overlay in the order they were added, the bookmark glyph first. It
// owns the look and follows the settings itself; what a change asks of the pages is signalled.
class PageRenderer final : public QObject
{
    Q_OBJECT
public:
    explicit PageRenderer(const ReaderSession &session, QObject *parent = nullptr);
    ~PageRenderer() override;

    PageLook &look()
    {
        return m_look;
    }
    const PageLook &look() const
    {
        return m_look;
    }
    // Where the lines of the open book's pages lie in the present look.
    PageLayout layout() const;

    // Drawn over every page after those added before.
    void addOverlay(std::unique_ptr<PageOverlay> overlay);

    // Draws page (0-based) into image, which the caller has filled with the view colour.
    void render(QImage &image, int page) const;
    // What a page's header names when the look asks for the chapter (empty: the book, as always).
    void setHeaderTitle(std::function<QString(int page)> title)
    {
        m_headerTitle = std::move(title);
    }

    // Takes the look from the store's settings now and follows each change of them. A setting the
    // look cannot have as asked (a background picture that cannot be loaded) is corrected in the
    // store, within the change.
    void follow(SettingsStore &settings);
    // Reads the background picture again (it may have changed on disk); one that cannot be loaded
    // is switched off in the settings too.
    void reloadPicture();

signals:
    // The look changed: the pages need drawing again, or laying out again first.
    void repaintNeeded();
    void relayoutNeeded();

private:
    void settingsChanged(const Options &before);
    // Amends the store where the look differs from what it asks; toLook has the look take the
    // amended settings too.
    PageLook::Change correctSettings(bool toLook);

    const ReaderSession &m_session;
    PageLook m_look;
    SettingsStore *m_settings = nullptr;
    std::vector<std::unique_ptr<PageOverlay>> m_overlays;
    std::function<QString(int)> m_headerTitle;
};
