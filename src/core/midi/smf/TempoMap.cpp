/*
 * Turns the tempo events of a MIDI file into a piecewise-linear map from ticks to nanoseconds and
 * answers time queries from it. Changes are first collected, then `finish` sorts them and builds
 * segments, each storing the time at which it starts; until then, added changes have no effect on
 * conversions. A query finds the segment holding its tick and adds the time since that segment's
 * start. SMPTE divisions bypass the segments, because their ticks have a fixed length. Integer
 * conversions truncate to nanoseconds and saturate rather than wrap.
 */
#include "midi/smf/TempoMap.h"

#include <algorithm>
#include <limits>

namespace ondrelle::smf {

namespace {
__extension__ typedef unsigned __int128 u128;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturate(u128 v) {
    return v > kMax ? kMax : static_cast<std::uint64_t>(v);
}

// Compares against the room left above `a`, since `a + b` itself could wrap before being tested.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return b > kMax - a ? kMax : a + b;
}
} // namespace

// Builds the result in a local, so `out` keeps its old value when the field is refused. For
// example, 0xE728 has the high byte 0xE7, which is -25, and the low byte 40: 25 frames of 40
// ticks, or one millisecond per tick.
bool TimeDivision::fromHeader(std::uint16_t field, TimeDivision& out) {
    TimeDivision d;
    if (field & 0x8000) {
        // The high byte is the negative frame rate in two's complement.
        const int fps = -static_cast<int>(static_cast<std::int8_t>(field >> 8));
        const int tpf = field & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || tpf == 0) return false;
        d.smpte = true;
        d.framesPerSecond = fps;
        d.ticksPerFrame = tpf;
        // Zero here means SMPTE must be tested before anything divides by the ticks per quarter.
        d.ticksPerQuarter = 0;
    } else {
        if (field == 0) return false;
        d.ticksPerQuarter = field;
    }
    out = d;
    return true;
}

void TempoMap::addTempo(std::uint64_t tick, std::uint32_t microsPerQuarter) {
    changes_.push_back({tick, microsPerQuarter});
}

void TempoMap::finish() {
    // Stability keeps changes at the same tick in the order they were added, which lets the last
    // one win below.
    std::stable_sort(changes_.begin(), changes_.end(),
                     [](const Change& a, const Change& b) { return a.tick < b.tick; });
    // Starting over from one default segment at tick 0 makes repeated calls harmless and
    // guarantees that `segmentFor` finds a segment.
    segments_.assign(1, Segment{0, 0, kDefaultTempo});
    if (division_.smpte) return;
    for (const Change& c : changes_) {
        // A tempo of 0 would stop time; such an event is ignored.
        if (c.microsPerQuarter == 0) continue;
        Segment& last = segments_.back();
        if (c.tick == last.tick) {
            last.microsPerQuarter = c.microsPerQuarter;
            continue;
        }
        // The new tick lies past every segment so far, so this uses the tempo in force before the
        // change. At 480 ticks per quarter and the default tempo, a change at tick 960 gets
        // 1,000,000,000 ns.
        const std::uint64_t at = nanosAtTick(c.tick);
        segments_.push_back({c.tick, at, c.microsPerQuarter});
    }
}

const TempoMap::Segment& TempoMap::segmentFor(std::uint64_t tick) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                               [](std::uint64_t t, const Segment& s) { return t < s.tick; });
    return *(it - 1); // the first segment starts at tick 0
}

std::uint64_t TempoMap::nanosAtTick(std::uint64_t tick) const {
    if (division_.smpte) {
        // 29 stands for 29.97 frames per second (drop frame): 30000/1001.
        const u128 num = static_cast<u128>(tick) * 1'000'000'000u;
        if (division_.framesPerSecond == 29)
            return saturate(num * 1001u / (30000u * static_cast<unsigned>(division_.ticksPerFrame)));
        return saturate(num / (static_cast<unsigned>(division_.framesPerSecond) *
                               static_cast<unsigned>(division_.ticksPerFrame)));
    }
    return nanosIn(segmentFor(tick), tick);
}

std::uint64_t TempoMap::nanosIn(const Segment& s, std::uint64_t tick) const {
    // Most products fit in 64 bits, whose division is much cheaper than a 128-bit one.
    std::uint64_t product = 0;
    if (!__builtin_mul_overflow(tick - s.tick, std::uint64_t(s.microsPerQuarter) * 1000u, &product))
        return saturatingAdd(s.nanos, product / division_.ticksPerQuarter);
    // The same quotient in 128 bits, where the product of a 64-bit tick count, a 32-bit tempo and
    // 1000 always fits.
    const u128 delta =
        static_cast<u128>(tick - s.tick) * s.microsPerQuarter * 1000u / division_.ticksPerQuarter;
    return saturatingAdd(s.nanos, saturate(delta));
}

// Slow path of the cursor: returns the exact time and sets up the quick range for the ticks that
// follow. For SMPTE `limit_` stays 0, so each call comes here. The cursor keeps values derived
// from the segments, so it must not be used across a later `finish`.
std::uint64_t TempoMap::Cursor::enter(std::uint64_t tick) {
    const auto& segs = map_.segments_;
    if (map_.division_.smpte) return map_.nanosAtTick(tick);
    const auto inside = [&](std::size_t i) {
        return segs[i].tick <= tick && (i + 1 == segs.size() || tick < segs[i + 1].tick);
    };
    if (!inside(segment_)) {
        // Growing ticks usually move into the next segment, so that one is tried before the binary
        // search.
        if (segment_ + 1 < segs.size() && inside(segment_ + 1))
            ++segment_;
        else
            segment_ = static_cast<std::size_t>(&map_.segmentFor(tick) - segs.data());
    }
    const Segment& s = segs[segment_];
    // From a whole number of quarters into the segment, times add up exactly: the quick way
    // starts at the last one. Quotients below 2^52 come exactly out of a double, and times
    // below 2^63 cannot saturate.
    const std::uint64_t ticksPerQuarter = map_.division_.ticksPerQuarter;
    perQuarter_ = std::uint64_t(s.microsPerQuarter) * 1000u;
    unsigned log2Up = 0;
    while ((std::uint64_t(1) << log2Up) < ticksPerQuarter)
        ++log2Up;
    shift_ = 52 + log2Up;
    // Needs 128 bits because `shift_` can exceed 63. For 480 ticks per quarter, `log2Up` is 9 (512
    // is the first power of two not below 480) and `shift_` is 61.
    magic_ = static_cast<std::uint64_t>(((u128(1) << shift_) + ticksPerQuarter - 1) / ticksPerQuarter);
    const std::uint64_t quarters = (tick - s.tick) / ticksPerQuarter;
    std::uint64_t offset = 0;
    // An empty range sends later ticks back here if the checks below fail.
    limit_ = 0;
    if (!__builtin_mul_overflow(quarters, perQuarter_, &offset) && offset < (std::uint64_t(1) << 62) &&
        s.nanos < (std::uint64_t(1) << 62)) {
        from_ = s.tick + quarters * ticksPerQuarter;
        nanos_ = s.nanos + offset;
        // Keeps every product in the quick path below 2^52; at the default tempo that allows
        // 9,007,199 ticks from `from_`.
        limit_ = (std::uint64_t(1) << 52) / perQuarter_;
        if (segment_ + 1 < segs.size()) limit_ = std::min(limit_, segs[segment_ + 1].tick - from_);
    }
    return map_.nanosIn(s, tick);
}

bool TempoMap::ticksLastANanosecond() const {
    // SMPTE ticks last at least 1/(30 x 255) of a second.
    if (division_.smpte) return true;
    return std::all_of(segments_.begin(), segments_.end(), [&](const Segment& s) {
        return std::uint64_t(s.microsPerQuarter) * 1000u >= division_.ticksPerQuarter;
    });
}

double TempoMap::secondsAtTick(std::uint64_t tick) const {
    return static_cast<double>(nanosAtTick(tick)) / 1e9;
}

double TempoMap::beatsAtTick(std::uint64_t tick) const {
    if (division_.smpte) return secondsAtTick(tick) * 2.0;
    return static_cast<double>(tick) / division_.ticksPerQuarter;
}

double TempoMap::secondsAtBeats(double beats) const {
    // Written as a negation so that NaN also gives 0.
    if (!(beats > 0)) return 0;
    if (division_.smpte) return beats / 2.0;
    const double tick = beats * division_.ticksPerQuarter;
    // Find the segment by tick position, then add the remainder at its tempo.
    const Segment* seg = &segments_.front();
    for (const Segment& s : segments_) {
        if (static_cast<double>(s.tick) > tick) break;
        seg = &s;
    }
    // Quarters since the segment began. If tempo 250000 starts at tick 960 (one second in, 480
    // ticks per quarter), beat 3 is tick 1440, so `rest` is 1 and the result is 1.25 seconds.
    const double rest = (tick - static_cast<double>(seg->tick)) / division_.ticksPerQuarter;
    return static_cast<double>(seg->nanos) / 1e9 + rest * seg->microsPerQuarter / 1e6;
}

} // namespace ondrelle::smf
