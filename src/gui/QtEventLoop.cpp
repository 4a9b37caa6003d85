/*
 * Runs posted tasks and repeating timers on Qt's event loop, with map ids standing for the timers
 * so that cancelling an unknown or already cancelled id does nothing.
 */
#include "QtEventLoop.h"

#include <cmath>

namespace ondrelle::gui {

QtEventLoop::QtEventLoop() = default;

QtEventLoop::~QtEventLoop() {
    for (auto& [id, timer] : timers_)
        if (timer) timer->stop();
}

void QtEventLoop::post(Task task) {
    QTimer::singleShot(0, &owner_, std::move(task));
}

EventLoop::TimerId QtEventLoop::repeatingTimer(double seconds, Task task) {
    auto* timer = new QTimer(&owner_);
    // 2.5 seconds become 2500 ms. Zero, negative and non-finite values become 0, and long ones
    // stop at the largest int, as converting a bigger double would be undefined.
    const double ms = std::isfinite(seconds) && seconds > 0 ? seconds * 1000.0 : 0.0;
    timer->setInterval(static_cast<int>(std::min(ms, 2147483647.0)));
    QObject::connect(timer, &QTimer::timeout, timer, std::move(task));
    timer->start();
    const TimerId id = nextId_++;
    timers_[id] = timer;
    return id;
}

void QtEventLoop::cancelTimer(TimerId id) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    if (QTimer* timer = it->second) {
        timer->stop();
        // The timer may be cancelled from its own call: delete it once that call has returned.
        timer->deleteLater();
    }
    timers_.erase(it);
}

} // namespace ondrelle::gui
