/*
 * Handles what is pending; withheld input stays queued for later.
 */
#include "platform/PendingMessages.h"

#include <QCoreApplication>

void letPendingMessagesRun()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
