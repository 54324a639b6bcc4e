#pragma once

#include "TestFiles.h"
#include "platform/MessageBoxes.h"

#include <QList>

// Records every message box while alive and answers them from a queue (Yes when it runs dry).
class MessageBoxRecorder
{
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    void queueAnswer(MessageBoxes::Answer answer);
    QList<MessageBoxes::Request> requests;

private:
    QList<MessageBoxes::Answer> m_answers;
};

class QMenu;
class QWheelEvent;
class QPoint;

// The captions and the tags (data) of a menu's entries, in order.
QStringList menuCaptions(const QMenu *menu);
QList<int> menuTags(const QMenu *menu);

// Calls the Qt application set-up every widget test needs (fonts, offscreen screen size).
void prepareGuiTestApplication();

// A wheel message at pos (the viewport's coordinates): pixel for a touchpad, angle in eighths of a degree.
QWheelEvent wheelMessage(const QPoint &pos, const QPoint &pixel, const QPoint &angle);
