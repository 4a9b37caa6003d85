#pragma once
#include <cstdint>
#include <vector>

namespace ondrelle::smf {

/// How a file counts time: ticks per quarter note, or SMPTE frames per second and ticks per frame.
struct TimeDivision {
    bool smpte = false;
    std::uint16_t ticksPerQuarter = 480; ///< metrical files
    int framesPerSecond = 0;             ///< 24, 25, 29 (drop frame, 29.97) or 30
    int ticksPerFrame = 0;

    /// From the header's 16-bit division field; nothing valid when it is 0 or names an unknown rate.
    [[nodiscard]] static bool fromHeader(std::uint16_t field, TimeDivision& out);
};

/// Tempo changes in tick order, and the conversions between ticks, beats and time.
///
/// Metrical files: a beat is a quarter note; the tempo (microseconds per quarter) starts at
/// 500000 (120 per minute) and changes at each tempo event. SMPTE files count real time, so
/// tempo events do not move their notes; a beat there is half a second (a fixed 120 per minute)
/// so that beat-based callers still get consistent seconds.
class TempoMap {
public:
    static constexpr std::uint32_t kDefaultTempo = 500000;

    TempoMap() = default;
    explicit TempoMap(TimeDivision division)
        : division_(division) {}

    /// Adds a tempo change. Changes may come in any order (several tracks); `finish` sorts them.
    void addTempo(std::uint64_t tick, std::uint32_t microsPerQuarter);
    /// Sorts the changes (a later change at the same tick wins) and prepares the segments.
    void finish();

    [[nodiscard]] const TimeDivision& division() const { return division_; }

    struct Change {
        std::uint64_t tick;
        std::uint32_t microsPerQuarter;
    };
    [[nodiscard]] const std::vector<Change>& changes() const { return changes_; }

    /// Exact time of a tick, truncated to whole nanoseconds (saturates at the largest value).
    [[nodiscard]] std::uint64_t nanosAtTick(std::uint64_t tick) const;
    /// Whether every tick lasts a nanosecond or more, so that later ticks have later times.
    [[nodiscard]] bool ticksLastANanosecond() const;
    [[nodiscard]] double secondsAtTick(std::uint64_t tick) const;
    [[nodiscard]] double beatsAtTick(std::uint64_t tick) const;
    /// Time of a beat position through the tempo map.
    [[nodiscard]] double secondsAtBeats(double beats) const;

    /// `nanosAtTick` for ticks that mostly grow, as the notes of a track do: it keeps the tempo
    /// segment of the last tick and looks further only when a tick leaves it.
    class Cursor {
    public:
        explicit Cursor(const TempoMap& map)
            : map_(map) {}
        [[nodiscard]] std::uint64_t nanosAtTick(std::uint64_t tick) {
            // Inside the segment, where the time fits: the division by the ticks per quarter
            // as a multiplication by its rounded-up inverse, exact for products below 2^52.
            if (tick >= from_ && tick - from_ < limit_) [[likely]] {
                const std::uint64_t product = (tick - from_) * perQuarter_;
                __extension__ typedef unsigned __int128 Wide;
                return nanos_ + static_cast<std::uint64_t>((Wide(product) * magic_) >> shift_);
            }
            return enter(tick);
        }

    private:
        std::uint64_t enter(std::uint64_t tick);

        const TempoMap& map_;
        std::size_t segment_ = 0;
        // The segment's ticks [from_, from_ + limit_) whose times take the quick way.
        std::uint64_t from_ = 0;
        std::uint64_t limit_ = 0;
        std::uint64_t nanos_ = 0;
        std::uint64_t perQuarter_ = 0; // nanoseconds per quarter
        // For products n below 2^52 and d ticks per quarter, n / d is n * magic_ >> shift_, with
        // shift_ = 52 + ceil(log2 d) and magic_ = ceil(2^shift_ / d), below 2^53.
        std::uint64_t magic_ = 0;
        unsigned shift_ = 0;
    };

private:
    struct Segment {
        std::uint64_t tick;
        std::uint64_t nanos; ///< time at `tick`
        std::uint32_t microsPerQuarter;
    };
    [[nodiscard]] const Segment& segmentFor(std::uint64_t tick) const;
    [[nodiscard]] std::uint64_t nanosIn(const Segment& s, std::uint64_t tick) const;

    TimeDivision division_;
    std::vector<Change> changes_;
    std::vector<Segment> segments_{{0, 0, kDefaultTempo}};
};

} // namespace ondrelle::smf
