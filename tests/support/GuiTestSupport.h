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

// Calls the Qt application set-up every widget test needs (fonts, offscreen screen size).
void prepareGuiTestApplication();
