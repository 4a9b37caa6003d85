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
    static constexpr std::size_t kDefaultMinBytes = 1024 * 1024;
    /// Four threads read a large tune as fast as more do: most of its time goes to a few note
    /// tracks and to the merge, and every further thread adds work of its own.
    static constexpr unsigned kDefaultThreads = 4;

    unsigned threads = 0; ///< at most this many threads, the calling one included; 0: `kDefaultThreads`,
                          ///< or one per core when there are fewer
    std::size_t minBytes = kDefaultMinBytes; ///< 0: every file is read with `threads`
};

/// Sets the threads every later reading may use (process-wide; tests and measurements use it).
void setReadingThreads(ReadingThreads threads);
[[nodiscard]] ReadingThreads readingThreads();
/// The threads for reading a file of `bytes` bytes: one below `minBytes`, else the limit.
[[nodiscard]] unsigned readingThreadsFor(std::size_t bytes);

/// Calls `f(0)` ... `f(n - 1)`, `f(0)` on the calling thread and each other on a thread of its
/// own, and returns when all have returned; no thread outlives the call. An exception of any
/// call is thrown again here once all have ended (the lowest part's, when several throw). When
/// a thread cannot be started, the calling thread makes the calls of the parts not started.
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
    std::size_t started = 1;
    {
        std::vector<std::jthread> threads;
        try {
            threads.reserve(n - 1);
            for (; started < n; ++started)
                threads.emplace_back(call, started);
        } catch (...) {
            // No more threads: the parts not started run here.
        }
        call(0);
        for (std::size_t i = started; i < n; ++i)
            call(i);
    } // the threads are joined here
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

} // namespace ondrelle::smf
