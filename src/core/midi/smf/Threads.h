#pragma once
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace ondrelle::smf {

/// How many threads reading a large file may use. The track chunks of a file are read side by
/// side, and their notes merged into records in parts side by side; what comes out is the same
/// whatever the number of threads.
struct ReadingThreads {
    /// Files below this many bytes are read by the calling thread alone: starting threads costs
    /// more than they save there.
    static constexpr std::size_t kDefaultMinBytes = 256 * 1024;

    unsigned threads = 0; ///< at most this many threads, the calling one included; 0: one per core
    std::size_t minBytes = kDefaultMinBytes;
};

/// Sets the threads every later reading may use (process-wide; tests and measurements use it).
void setReadingThreads(ReadingThreads threads);
[[nodiscard]] ReadingThreads readingThreads();
/// The threads for reading a file of `bytes` bytes: 1 below the size, else the limit (at least 1).
[[nodiscard]] unsigned readingThreadsFor(std::size_t bytes);

namespace detail {

/// Moves the calling thread, which works on part `part` of something the thread that started
/// it began on `firstCore`, to a core of its own (the part's core after that one), then lets it
/// run anywhere again. Threads started together are otherwise often put on one core and stay
/// there for the few milliseconds they live.
void spreadOut(std::size_t part, int firstCore);
/// The core the calling thread runs on, or -1.
[[nodiscard]] int currentCore();

/// Runs part `i` and, on threads of their own, the parts below it in a binary tree (2i + 1 and
/// 2i + 2, and theirs), so that starting n threads takes about log2(n) thread starts, not n.
/// Joins the threads it started before it returns. A part whose thread cannot be started runs
/// here, with the parts below it.
template <class Call> void runTree(std::size_t i, std::size_t n, const Call& call, int firstCore) {
    std::jthread children[2];
    bool started[2] = {false, false};
    for (std::size_t c = 0; c < 2; ++c) {
        const std::size_t child = 2 * i + 1 + c;
        if (child >= n) break;
        try {
            children[c] = std::jthread([child, n, &call, firstCore] {
                spreadOut(child, firstCore);
                runTree(child, n, call, firstCore);
            });
            started[c] = true;
        } catch (...) {
            // No thread: the part runs below.
        }
    }
    call(i);
    for (std::size_t c = 0; c < 2; ++c)
        if (!started[c] && 2 * i + 1 + c < n) runTree(2 * i + 1 + c, n, call, firstCore);
} // the children are joined here

} // namespace detail

/// Calls `f(0)` ... `f(n - 1)`, `f(0)` on the calling thread and each other on a thread of its
/// own, and returns when all have returned; no thread outlives the call. An exception of any
/// call is thrown again here once all have ended (the lowest part's, when several throw). When
/// a thread cannot be started, a thread already running makes the calls it would have made.
template <class F> void runParts(std::size_t n, F&& f) {
    if (n <= 1) {
        if (n == 1) f(std::size_t(0));
        return;
    }
    std::vector<std::exception_ptr> errors(n);
    const auto call = [&](std::size_t i) {
        try {
            f(i);
        } catch (...) {
            errors[i] = std::current_exception();
        }
    };
    detail::runTree(0, n, call, detail::currentCore());
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

} // namespace ondrelle::smf
