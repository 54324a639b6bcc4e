/*
 * Lets widget tests run without a person at the screen: message boxes are recorded and answered at
 * once, menus are read out as lists, and wheel events are made by hand.
 */
#include "GuiTestSupport.h"

#include "platform/FontSupport.h"

#include <QAction>
#include <QMenu>
#include <QWheelEvent>

MessageBoxRecorder::MessageBoxRecorder()
{
    // The handler holds this, so the destructor must take it out again. Queued answers go first,
    // in order.
    MessageBoxes::setHandler([this](const MessageBoxes::Request &request) {
        requests.append(request);
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        return request.buttons == MessageBoxes::Buttons::Ok ? MessageBoxes::Answer::Ok : MessageBoxes::Answer::Yes;
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    MessageBoxes::setHandler({});
}

void MessageBoxRecorder::queueAnswer(MessageBoxes::Answer answer)
{
    m_answers.append(answer);
}

void prepareGuiTestApplication()
{
    FontSupport::registerSongSubstitutes();
}

QStringList menuCaptions(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        out << a->text();
    return out;
}

QList<int> menuTags(const QMenu *menu)
{
    QList<int> out;
    for (const QAction *a : menu->actions())
        out << a->data().toInt();
    return out;
}

QWheelEvent wheelMessage(const QPoint &pos, const QPoint &pixel, const QPoint &angle)
{
    // pos serves as both the local and the global position.
    return QWheelEvent(pos, pos, pixel, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
}
