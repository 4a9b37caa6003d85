#pragma once
#include "ui/Clock.h"

namespace ondrelle::fakes {

/// A clock that moves only when told to.
class FakeClock final : public Clock {
public:
    explicit FakeClock(std::uint64_t start = 1'000'000'000)
        : now_(start) {}
    [[nodiscard]] std::uint64_t nowNanos() const override { return now_; }
    void advanceNanos(std::uint64_t ns) { now_ += ns; }
    void advanceSeconds(double s) { now_ += static_cast<std::uint64_t>(s * 1e9); }
    void set(std::uint64_t ns) { now_ = ns; }

private:
    std::uint64_t now_;
};

} // namespace ondrelle::fakes
