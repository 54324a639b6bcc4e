/*
 * Connects the reading commands, the settings and the page view to the reader and the engine. A
 * command turns a viewport point into a text position with placeAt() and passes it to the reader.
 * The reader's signals come back to showState(), which updates the commands, and to
 * followSentence(), which scrolls and redraws. Settings are applied at construction and again at
 * each change.
 */
#include "speech/SpeechController.h"

#include "reader/AutoScroller.h"
#include "reader/PageLayout.h"
#include "reader/PageRenderer.h"
#include "reader/PageView.h"
#include "settings/SettingsStore.h"
#include "speech/SpeechEngine.h"
#include "speech/SpeechReader.h"
#include "text/PageModel.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>

SpeechController::SpeechController(SpeechReader &reader, SpeechEngine &engine, const SettingsStore &settings,
                                   const PageRenderer &renderer, PageView *view, QTreeWidget *fileList,
                                   Commands commands, QObject *parent)
    : QObject(parent), m_reader(reader), m_engine(engine), m_settings(settings), m_renderer(renderer), m_view(view),
      m_fileList(fileList), m_commands(commands)
{
    applySettings(settings.options());
    connect(&settings, &SettingsStore::changed, this, [this] { applySettings(m_settings.options()); });
    m_reader.setNextBook([this](const QString &openPath) {
        return m_settings.options().AutoOpenNext ? AutoScroller::selectRowAfter(m_fileList, openPath) : QString();
    });
    connect(m_commands.speak, &QAction::triggered, this, &SpeechController::toggle);
    connect(m_commands.stop, &QAction::triggered, &m_reader, &SpeechReader::stop);
    connect(m_commands.speakHere, &QAction::triggered, this, [this] { speakFrom(m_menuPoint); });
    // The pages' menu is shown by the navigation, which owns its other commands; the point is kept
    // for 从这里朗读.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) { m_menuPoint = pos; });
    connect(&m_reader, &SpeechReader::stateChanged, this, &SpeechController::showState);
    connect(&m_reader, &SpeechReader::sentenceChanged, this, &SpeechController::followSentence);
    showState();
}

void SpeechController::applySettings(const Options &o)
{
    m_engine.setVoice(o.SpeechVoice);
    m_engine.setRate(o.SpeechRate);
    m_engine.setPitch(o.SpeechPitch);
    m_engine.setVolume(o.SpeechVolume);
    m_reader.setSleepTimer(o.SleepTimer);
    // A new voice can change whether the engine is available, so the commands are refreshed.
    showState();
}

LinePosition SpeechController::placeAt(QPoint viewportPoint) const
{
    const PageModel &pages = m_renderer.layout().pages();
    if (pages.pageCount() == 0)
        return {};
    // Pages are stacked at a fixed pitch, with one gap above the first. With pages 800 high and a
    // gap of 10, y = 1625 gives page 1625 / 810 = 2 and inPage = 5, while y = 805 lies in the gap
    // after page 0 and moves on to page 1.
    const int pitch = m_view->pageSize().height() + PageView::kGap;
    const int y = viewportPoint.y() + m_view->verticalPosition() - PageView::kGap;
    int page = std::clamp(pitch > 0 ? y / pitch : 0, 0, pages.pageCount() - 1);
    int inPage = y - page * pitch;
    // In the gap under a page: the next page's first line.
    if (inPage >= pages.height(page) && page + 1 < pages.pageCount()) {
        ++page;
        inPage = 0;
    }
    const int advance = std::max(1, m_renderer.layout().lineAdvance());
    const int line = std::clamp((inPage - pages.topMargin(page)) / advance, 0, std::max(0, pages.lineCount(page) - 1));
    return pages.linePos(page, line);
}

void SpeechController::toggle()
{
    // The place counts only when the reader is stopped; pausing and resuming ignore it.
    m_reader.toggle(placeAt(QPoint(0, 0)));
}

void SpeechController::speakFrom(QPoint viewportPoint)
{
    // Stopping first makes startAt() count the sleep timer afresh, and leaves nothing being read
    // when no sentence follows the point.
    m_reader.stop();
    m_reader.startAt(placeAt(viewportPoint));
}

void SpeechController::showState()
{
    const QString reason = m_engine.unavailableReason();
    const SpeechReader::State state = m_reader.state();
    m_commands.speak->setText(state == SpeechReader::State::Speaking ? QStringLiteral("暂停朗读(&R)")
                              : state == SpeechReader::State::Paused ? QStringLiteral("继续朗读(&R)")
                                                                     : QStringLiteral("朗读(&R)"));
    for (QAction *a : {m_commands.speak, m_commands.stop, m_commands.speakHere}) {
        a->setEnabled(reason.isEmpty());
        a->setToolTip(reason.isEmpty() ? a->text().remove(QStringLiteral("(&R)")) : reason);
    }
    // Must follow the loop, which set this command along with the others.
    m_commands.stop->setEnabled(reason.isEmpty() && state != SpeechReader::State::Stopped);
}

void SpeechController::followSentence()
{
    const std::optional<SpokenSentence> &s = m_reader.current();
    if (s) {
        const int page = m_reader.sentences().pageOf(*s);
        const QList<QRect> rects = m_renderer.layout().spanRects(page, s->sourceLine, s->from, s->to);
        // The sentence's lines in the view; when they are not all in sight, the first of them goes
        // to the upper third of the view.
        const int pageTop = m_view->surfaceRect(page).top();
        const int height = m_view->viewport()->height();
        // With the view at 1000, pageTop 200, a first line at 500 and a height of 600, the view
        // moves to 1000 + 200 + 500 - 200 = 1500, which puts the line at y = 200.
        if (!rects.isEmpty() && (pageTop + rects.first().top() < 0 || pageTop + rects.last().bottom() >= height))
            m_view->setVerticalPosition(m_view->verticalPosition() + pageTop + rects.first().top() - height / 3);
    }
    // The mark moved, perhaps over a page's end: the pages in view are drawn again.
    m_view->redrawAll();
}
