// The host-to-service clock offset that the JACK and ALSA backends schedule with.
#include "midi/ClockOffset.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ondrelle;

namespace {

/// Clock reads scripted in order.
struct Script {
    std::vector<std::int64_t> values;
    std::size_t next = 0;
    std::int64_t operator()() { return values.at(next++); }
};

TEST(ClockOffset, MeasureKeepsTheTightestBracketAndItsMidpoint) {
    // Three readings: a preempted one (width 900), a tight one (width 10), a wide one (width 50).
    Script host{{1'000, 1'900, 5'000, 5'010, 9'000, 9'050}};
    Script service{{101'400, 105'105, 109'000}};
    const ClockOffset::Sample s = ClockOffset::measure([&] { return host(); }, [&] { return service(); }, 3);
    EXPECT_EQ(s.width, 10);
    EXPECT_EQ(s.offset, 105'105 - 5'005);
    EXPECT_EQ(host.next, 6u);
    EXPECT_EQ(service.next, 3u);

    // A host clock that went backwards gives no usable reading.
    Script back{{2'000, 1'000}};
    Script one{{7}};
    EXPECT_GT(ClockOffset::measure([&] { return back(); }, [&] { return one(); }, 1).width,
              ClockOffset::kMaxWidthNanos);
}

TEST(ClockOffset, RefinesRarelyInBoundedStepsAndIgnoresPreemptedReadings) {
    ClockOffset o;
    EXPECT_TRUE(o.refineDue(0));
    ASSERT_TRUE(o.refine({1'000'000, 500}, 10));
    EXPECT_EQ(o.nanos(), 1'000'000);
    EXPECT_FALSE(o.refineDue(10 + ClockOffset::kRefineIntervalNanos - 1));
    EXPECT_TRUE(o.refineDue(10 + ClockOffset::kRefineIntervalNanos));

    struct Case {
        std::int64_t reading, width, expected;
        bool applied;
    };
    const Case cases[] = {
        {1'000'100, 500, 1'000'100, true},                              // small drift: taken
        {5'000'000, 500, 1'000'100 + ClockOffset::kMaxStepNanos, true}, // a jump: one step
        {5'000'000, ClockOffset::kMaxWidthNanos + 1, 1'250'100, false}, // preempted: ignored
        {0, 500, 1'250'100 - ClockOffset::kMaxStepNanos, true},         // downwards alike
    };
    std::uint64_t now = 10;
    for (const Case& c : cases) {
        now += ClockOffset::kRefineIntervalNanos;
        EXPECT_EQ(o.refine({c.reading, c.width}, now), c.applied) << c.reading;
        EXPECT_EQ(o.nanos(), c.expected) << c.reading;
    }
}

TEST(ClockOffset, AnUntrustedFirstReadingIsReplacedWholeByTheNextGoodOne) {
    ClockOffset o;
    EXPECT_FALSE(o.refine({7'000'000, ClockOffset::kMaxWidthNanos * 10}, 0));
    o.start({7'000'000, ClockOffset::kMaxWidthNanos * 10}, 0); // the best a loaded start had
    EXPECT_EQ(o.nanos(), 7'000'000);
    EXPECT_TRUE(o.refineDue(1)); // asked again at once, not after the interval
    ASSERT_TRUE(o.refine({2'000'000, 300}, 1));
    EXPECT_EQ(o.nanos(), 2'000'000);
    EXPECT_FALSE(o.refineDue(2));
}

} // namespace
