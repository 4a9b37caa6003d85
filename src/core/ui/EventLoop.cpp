/*
 * Provides the steady clock and a loop that advances only when its caller takes a turn. Each turn
 * runs the queued tasks first, then the timers due on the given clock. Both drain and runUntil are
 * built on turn.
 */
#include "ui/EventLoop.h"

#include "ui/Clock.h"

#include <chrono>
#include <thread>
#include <vector>

namespace ondrelle {

std::uint64_t SteadyClock::nowNanos() const {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

QueueEventLoop::QueueEventLoop(const Clock& clock)
    : clock_(clock) {}

void QueueEventLoop::post(Task task) {
    tasks_.push_back(std::move(task));
}

EventLoop::TimerId QueueEventLoop::repeatingTimer(double seconds, Task task) {
    const auto interval = static_cast<std::uint64_t>(seconds > 0 ? seconds * 1e9 : 1);
    const TimerId id = nextId_++;
    // The first call comes one full interval from now: 0.5 seconds gives 500000000 ns.
    timers_.emplace(id, Timer{interval, clock_.nowNanos() + interval, std::move(task)});
    return id;
}

void QueueEventLoop::cancelTimer(TimerId id) {
    timers_.erase(id);
}

std::size_t QueueEventLoop::turn() {
    std::size_t ran = 0;
    std::deque<Task> now;
    // Taking the queue away first leaves tasks posted during this turn for the next one.
    now.swap(tasks_);
    for (auto& t : now) {
        t();
        ++ran;
    }
    const std::uint64_t t = clock_.nowNanos();
    // Ids are gathered before any call because a task may add or cancel timers, which would upset
    // the iteration.
    std::vector<TimerId> due;
    for (auto& [id, timer] : timers_)
        if (timer.nextNs <= t) due.push_back(id);
    for (TimerId id : due) {
        auto it = timers_.find(id);
        if (it == timers_.end()) continue; // cancelled by an earlier timer
        // Missed periods collapse into one call: with interval 100, next 100 and time 350, next
        // becomes 400.
        while (it->second.nextNs <= t)
            it->second.nextNs += it->second.intervalNs;
        Task task = it->second.task; // the task may cancel its own timer
        task();
        ++ran;
    }
    return ran;
}

std::size_t QueueEventLoop::drain(std::size_t maxTurns) {
    std::size_t ran = 0;
    // Waiting timers alone do not keep this going.
    for (std::size_t i = 0; i < maxTurns && !tasks_.empty(); ++i)
        ran += turn();
    return ran;
}

bool QueueEventLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    const std::uint64_t end = clock_.nowNanos() + static_cast<std::uint64_t>(timeoutSeconds * 1e9);
    while (!done()) {
        if (clock_.nowNanos() >= end) return false;
        if (turn() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace ondrelle
