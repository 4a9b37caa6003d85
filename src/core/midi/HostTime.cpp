/*
 * Converts between host time and nanoseconds through a numerator/denominator timebase. The OD
 * functions use the fixed 1:1 timebase, so their values pass through unchanged.
 */
#include "midi/HostTime.h"

#include "ui/Clock.h"

namespace ondrelle {
namespace {
// The context clock ticks in nanoseconds.
constexpr HostTimebase kHostTimebase{1, 1};
} // namespace

std::uint64_t hostTimeToNanos(std::uint64_t hostTime, HostTimebase tb) {
    // Equal terms skip the floating-point path, since a double cannot hold integers above 2^53
    // exactly.
    if (tb.numer == tb.denom) return hostTime;
    const double ratio = static_cast<double>(tb.numer) / static_cast<double>(tb.denom);
    return static_cast<std::uint64_t>(static_cast<double>(hostTime) * ratio);
}

std::uint64_t nanosToHostTime(std::uint64_t nanos, HostTimebase tb) {
    if (tb.numer == tb.denom) return nanos;
    // The inverse divides by the same ratio: at 2/1, 500 ticks are 1000 ns and 1000 ns are 500
    // ticks. Fractions are cut off.
    const double ratio = static_cast<double>(tb.numer) / static_cast<double>(tb.denom);
    return static_cast<std::uint64_t>(static_cast<double>(nanos) / ratio);
}

std::uint64_t ODGetCurrentHostTime(const Clock& clock) {
    return clock.nowNanos();
}
std::uint64_t ODConvertHostTimeToNanos(std::uint64_t hostTime) {
    return hostTimeToNanos(hostTime, kHostTimebase);
}
std::uint64_t ODConvertNanosToHostTime(std::uint64_t nanos) {
    return nanosToHostTime(nanos, kHostTimebase);
}

} // namespace ondrelle
