#pragma once
#include "midi/smf/Threads.h"

namespace ondrelle::test {

/// Reads every file, however small, with up to `threads` threads while it lives.
class ReadingThreadsForTest {
public:
    explicit ReadingThreadsForTest(unsigned threads)
        : saved_(smf::readingThreads()) {
        smf::setReadingThreads({threads, 0});
    }
    ~ReadingThreadsForTest() { smf::setReadingThreads(saved_); }
    ReadingThreadsForTest(const ReadingThreadsForTest&) = delete;
    ReadingThreadsForTest& operator=(const ReadingThreadsForTest&) = delete;

private:
    smf::ReadingThreads saved_;
};

/// The thread counts the reading tests go through: one thread, and several.
inline constexpr unsigned kReadingThreadCounts[] = {1, 2, 3, 4};

} // namespace ondrelle::test
