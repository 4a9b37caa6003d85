#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>

namespace ondrelle {

class Clock;

/// Deferred work and timers on the main thread's event loop.
class EventLoop {
public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t;

    virtual ~EventLoop() = default;
    /// Runs `task` on the next turn of the loop.
    virtual void post(Task task) = 0;
    /// Calls `task` every `seconds` until cancelled. Ids are never 0.
    virtual TimerId repeatingTimer(double seconds, Task task) = 0;
    virtual void cancelTimer(TimerId id) = 0;
};

/// An event loop of our own for the command-line tool and the tests: posted tasks wait until a
/// turn is taken, timers fire when their time on the given clock has come.
class QueueEventLoop final : public EventLoop {
public:
    explicit QueueEventLoop(const Clock& clock);

    void post(Task task) override;
    TimerId repeatingTimer(double seconds, Task task) override;
    void cancelTimer(TimerId id) override;

    /// Runs the tasks posted so far (not those they post) and the timers that are due.
    /// Returns how many tasks and timer calls ran.
    std::size_t turn();
    /// Turns until nothing is posted any more (bounded, against tasks that repost forever).
    std::size_t drain(std::size_t maxTurns = 1000);
    /// Turns, sleeping between turns on the real time, until `done` answers true or `timeoutSeconds`
    /// pass on the clock. Returns whether `done` was reached.
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds);

    [[nodiscard]] std::size_t pendingTasks() const { return tasks_.size(); }
    [[nodiscard]] std::size_t timerCount() const { return timers_.size(); }

private:
    struct Timer {
        std::uint64_t intervalNs;
        std::uint64_t nextNs;
        Task task;
    };
    const Clock& clock_;
    std::deque<Task> tasks_;
    std::map<TimerId, Timer> timers_;
    TimerId nextId_ = 1;
};

} // namespace ondrelle
