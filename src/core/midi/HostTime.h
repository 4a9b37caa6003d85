#pragma once
#include <cstdint>

namespace ondrelle {

class Clock;

/// Host time is a clock's nanoseconds (the context's: a steady clock; a fake one in tests). MIDI
/// timestamps are host times; 0 means "at once".
[[nodiscard]] std::uint64_t ODGetCurrentHostTime(const Clock& clock);
/// Host time to nanoseconds (the ratio is 1 here, so the value comes back unchanged).
[[nodiscard]] std::uint64_t ODConvertHostTimeToNanos(std::uint64_t hostTime);
/// Nanoseconds to host time.
[[nodiscard]] std::uint64_t ODConvertNanosToHostTime(std::uint64_t nanos);

/// The timebase of the host clock as numerator over denominator (nanoseconds per tick).
struct HostTimebase {
    std::uint32_t numer = 1;
    std::uint32_t denom = 1;
};
[[nodiscard]] std::uint64_t hostTimeToNanos(std::uint64_t hostTime, HostTimebase tb);
[[nodiscard]] std::uint64_t nanosToHostTime(std::uint64_t nanos, HostTimebase tb);

} // namespace ondrelle
