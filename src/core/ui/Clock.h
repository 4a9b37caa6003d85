#pragma once
#include <cstdint>

namespace ondrelle {

/// Host time in nanoseconds from a steady clock (the MIDI timestamps' time base).
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual std::uint64_t nowNanos() const = 0;
};

class SteadyClock final : public Clock {
public:
    [[nodiscard]] std::uint64_t nowNanos() const override;
};

} // namespace ondrelle
