#pragma once

#include <QString>

#include <functional>

// Names the steps of start-up and closing as they run, for tests that check their order.
namespace StepTrace {
void step(const QString &name);
void setObserver(std::function<void(const QString &)> observer);
} // namespace StepTrace
