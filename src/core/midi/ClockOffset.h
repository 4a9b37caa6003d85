#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

namespace ondrelle {

/// The distance between the host clock (packet timestamps) and a MIDI service's own clock (JACK
/// time, an ALSA queue's time), in nanoseconds: service time = host time + offset.
///
/// It is measured once when the service starts and then only refined rarely and in small steps,
/// so every packet is converted with the same offset: packets of equal timestamps sent in
/// separate calls get equal service times, and a packet's time does not depend on when the
/// sending thread happened to run. Used on the main thread only.
class ClockOffset {
public:
    /// One bracketed reading: the service clock read between two host clock reads.
    struct Sample {
        std::int64_t offset = 0; ///< service time - midpoint of the host reads
        std::int64_t width = std::numeric_limits<std::int64_t>::max(); ///< host read to host read
    };

    /// A refinement moves the offset by at most this much, so scheduled output never jumps.
    static constexpr std::int64_t kMaxStepNanos = 250'000;
    /// A reading wider than this (the thread was preempted between the reads) is not used.
    static constexpr std::int64_t kMaxWidthNanos = 200'000;
    /// How often the offset is refined at most.
    static constexpr std::uint64_t kRefineIntervalNanos = 5'000'000'000;

    /// Reads host, service, host `tries` times and keeps the tightest bracket. `host` and
    /// `service` return nanoseconds; a service clock of coarser resolution should return the
    /// middle of its tick so that the reading is not biased.
    template <class Host, class Service>
    [[nodiscard]] static Sample measure(Host&& host, Service&& service, int tries = 8) {
        Sample best;
        for (int i = 0; i < std::max(tries, 1); ++i) {
            const auto h1 = static_cast<std::int64_t>(host());
            const auto s = static_cast<std::int64_t>(service());
            const auto h2 = static_cast<std::int64_t>(host());
            const std::int64_t width = h2 - h1;
            if (width < 0 || width >= best.width) continue;
            best.width = width;
            best.offset = s - (h1 + width / 2);
        }
        return best;
    }

    /// Takes the first reading as it is (the best there is); when it was too wide to trust, the
    /// next trusted reading replaces it whole instead of being approached in steps.
    void start(const Sample& s, std::uint64_t hostNow) {
        offset_ = s.offset;
        started_ = true;
        trusted_ = s.width <= kMaxWidthNanos;
        lastRefine_ = hostNow;
    }

    [[nodiscard]] bool started() const { return started_; }
    [[nodiscard]] std::int64_t nanos() const { return offset_; }

    /// Whether a new reading is due: none was trusted yet, or the last one is older than
    /// `kRefineIntervalNanos`.
    [[nodiscard]] bool refineDue(std::uint64_t hostNow) const {
        return !started_ || !trusted_ || hostNow - lastRefine_ >= kRefineIntervalNanos;
    }

    /// Moves the offset toward a later reading, at most `kMaxStepNanos`; a reading that is too
    /// wide to trust is dropped (and another one is taken on the next chance). True when the
    /// offset was updated from it.
    bool refine(const Sample& s, std::uint64_t hostNow) {
        if (s.width > kMaxWidthNanos) return false;
        if (!started_ || !trusted_) {
            start(s, hostNow);
            return true;
        }
        lastRefine_ = hostNow;
        offset_ += std::clamp(s.offset - offset_, -kMaxStepNanos, kMaxStepNanos);
        return true;
    }

private:
    std::int64_t offset_ = 0;
    std::uint64_t lastRefine_ = 0;
    bool started_ = false;
    bool trusted_ = false;
};

} // namespace ondrelle
