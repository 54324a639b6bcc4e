#pragma once

#include "text/DisplayLines.h"

#include <QObject>
#include <QPoint>

class PageRenderer;
class PageView;
class QAction;
class QMenu;
class QTreeWidget;
class SettingsStore;
class SpeechEngine;
class SpeechReader;
struct Options;

// The window's side of reading aloud: 朗读 (F5: start at the line at the top of the view, pause,
// resume), 停止朗读 (Shift+F5), 从这里朗读 on the page view's menu (at the line clicked); the
// spoken sentence kept in sight and redrawn; the engine following the settings; the next book taken
// from the file list as auto-scroll takes it. Without a voice or an audio device the commands are
// disabled and say why in their tool tip.
class SpeechController final : public QObject
{
    Q_OBJECT
public:
    struct Commands
    {
        QAction *speak = nullptr;     // M_Speak
        QAction *stop = nullptr;      // M_StopSpeaking
        QAction *speakHere = nullptr; // PM_SpeakHere, on the pages' menu
    };

    SpeechController(SpeechReader &reader, SpeechEngine &engine, const SettingsStore &settings,
                     const PageRenderer &renderer, PageView *view, QTreeWidget *fileList, Commands commands,
                     QObject *parent);

    // The place of the display line at a point of the view's viewport (the nearest line of the
    // page there, or of the next page below a gap).
    LinePosition placeAt(QPoint viewportPoint) const;
    // 从这里朗读 at a point of the viewport (what the page view's menu was opened on).
    void speakFrom(QPoint viewportPoint);

private:
    void applySettings(const Options &options);
    void toggle();
    void showState();
    void followSentence();

    SpeechReader &m_reader;
    SpeechEngine &m_engine;
    const SettingsStore &m_settings;
    const PageRenderer &m_renderer;
    PageView *m_view;
    QTreeWidget *m_fileList;
    Commands m_commands;
    QPoint m_menuPoint;
};
