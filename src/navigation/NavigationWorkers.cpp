/*
 * Starts jobs on one pool made at first use, each behind its optional gate.
 */
#include "navigation/NavigationWorkers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace NavigationWorkers {

QThreadPool *pool()
{
    // The QPointer turns null once the application has deleted the pool, so a later call makes a
    // new one.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(2);
    }
    return pool;
}

void run(const std::function<void()> &gate, std::function<void()> work)
{
    pool()->start([gate, work = std::move(work)] {
        if (gate)
            gate();
        work();
    });
}

} // namespace NavigationWorkers
