/*
 * Keeps one process-wide observer and calls it with each step's name; while none is set, a step
 * does nothing.
 */
#include "platform/StepTrace.h"

namespace StepTrace {
namespace {
std::function<void(const QString &)> &observer()
{
    static std::function<void(const QString &)> o;
    return o;
}
} // namespace

void step(const QString &name)
{
    if (observer())
        observer()(name);
}

void setObserver(std::function<void(const QString &)> o)
{
    observer() = std::move(o);
}
} // namespace StepTrace
