/*
 * Exercises the context's shared instances, the event loop and the notification center. The loop
 * is driven by explicit turns and a clock the test advances, so the order of tasks and timers can
 * be checked without waiting.
 */
#include "TestEnvironment.h"
#include "ui/Context.h"

#include <gtest/gtest.h>

using namespace ondrelle;

namespace {
// Global so that it outlives the context whose teardown it records.
std::vector<std::string> gOrder;
struct First {
    explicit First(Context&) {}
    ~First() { gOrder.push_back("first"); }
};
struct Second {
    // Requesting First here completes it before Second, so reverse destruction keeps this
    // reference valid throughout Second's lifetime.
    explicit Second(Context& c)
        : first(c.instance<First>()) {}
    ~Second() { gOrder.push_back("second"); }
    First& first;
};
} // namespace

TEST(ContextTest, InstancesAreMadeOnceAndDestroyedInReverseOrder) {
    gOrder.clear();
    {
        fakes::TestContext t;
        Second& s = t.context().instance<Second>();
        EXPECT_EQ(&s, &Context::current().instance<Second>());
        EXPECT_EQ(&s.first, t.context().find<First>());
    }
    EXPECT_EQ(gOrder, (std::vector<std::string>{"second", "first"}));
    EXPECT_FALSE(Context::hasCurrent());
}

TEST(EventLoopTest, PostedTasksRunOnTheNextTurnAndTimersOnTheClock) {
    fakes::TestContext t;
    std::vector<int> ran;
    t.loop().post([&] {
        ran.push_back(1);
        // Posted from inside a running task, so it waits for the following turn.
        t.loop().post([&] { ran.push_back(2); });
    });
    EXPECT_TRUE(ran.empty());
    t.loop().turn();
    EXPECT_EQ(ran, (std::vector<int>{1}));
    t.loop().turn();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    int fired = 0;
    auto id = t.loop().repeatingTimer(0.5, [&] { ++fired; });
    t.loop().turn();
    EXPECT_EQ(fired, 0);
    t.clock().advanceSeconds(0.5);
    t.loop().turn();
    EXPECT_EQ(fired, 1);
    t.loop().cancelTimer(id);
    t.clock().advanceSeconds(5);
    t.loop().turn();
    EXPECT_EQ(fired, 1);
}

TEST(NotificationCenterTest, DeliversInOrderFiltersByObjectAndEndsWithTheSubscription) {
    NotificationCenter nc;
    std::vector<std::string> got;
    int me = 0, other = 0;
    // The subscription lasts as long as the returned handle; resetting it below silences this
    // observer for payload 3.
    auto a = nc.addObserver(
        "X", [&](const Notification& n) { got.push_back("a" + std::to_string(n.payload.toInt())); });
    // Bound to &me, so the post from &other with payload 1 does not reach it.
    auto b = nc.addObserver(
        "X", [&](const Notification&) { got.push_back("b"); }, &me);
    nc.post("X", &other, Value(1));
    nc.post("X", &me, Value(2));
    a.reset();
    nc.post("X", &me, Value(3));
    EXPECT_EQ(got, (std::vector<std::string>{"a1", "a2", "b", "b"}));
}
