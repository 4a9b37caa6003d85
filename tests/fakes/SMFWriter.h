/*
 * Builds a standard MIDI file in memory from chained track calls, then returns it as a string or
 * writes it to disk. Each Track encodes its events into bytes at once, turning absolute ticks into
 * deltas against the last tick used. The headers and end-of-track events are added only when the
 * file is assembled, so declared counts and lengths can differ from the real ones to make broken
 * files.
 */
#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace ondrelle::fakes {

/// Writes small standard MIDI files for tests. Events are given with absolute ticks in order;
/// each track ends with an end-of-track event unless told otherwise.
class SMFWriter {
public:
    class Track {
    public:
        // The channel is zero-based, 0 to 15, as it is ORed into the status byte: channel 9 gives
        // 0x99.
        Track& noteOn(std::uint64_t tick, int ch, int note, int vel) {
            return event(tick, {0x90 | ch, note, vel});
        }
        Track& noteOff(std::uint64_t tick, int ch, int note, int vel = 64) {
            return event(tick, {0x80 | ch, note, vel});
        }
        /// A note-on and its note-off.
        Track& note(std::uint64_t start, std::uint64_t end, int ch, int note, int vel = 100) {
            // The note-off is appended at once, so overlapping notes need separate noteOn and
            // noteOff calls in tick order.
            return noteOn(start, ch, note, vel).noteOff(end, ch, note);
        }
        Track& tempo(std::uint64_t tick, std::uint32_t micros) {
            // Three bytes, high first: 500000 becomes 07 A1 20.
            return meta(tick, 0x51,
                        {std::uint8_t(micros >> 16), std::uint8_t(micros >> 8), std::uint8_t(micros)});
        }
        Track& name(std::uint64_t tick, const std::string& n) {
            return meta(tick, 0x03, std::vector<std::uint8_t>(n.begin(), n.end()));
        }
        Track& meta(std::uint64_t tick, int type, const std::vector<std::uint8_t>& data) {
            delta(tick);
            put({0xFF, std::uint8_t(type)});
            varLen(data.size());
            put(data);
            return *this;
        }
        // The data excludes the leading F0 but must carry its own closing F7 if one is wanted; the
        // length counts the data alone.
        Track& sysex(std::uint64_t tick, const std::vector<std::uint8_t>& data) {
            delta(tick);
            put({0xF0});
            varLen(data.size());
            put(data);
            return *this;
        }
        /// Any bytes after the delta time (running status, broken events).
        Track& event(std::uint64_t tick, std::initializer_list<int> bytes) {
            delta(tick);
            for (int b : bytes)
                bytes_.push_back(std::uint8_t(b));
            return *this;
        }
        // Adds no delta time and leaves the last tick as it was.
        Track& raw(std::initializer_list<int> bytes) {
            for (int b : bytes)
                bytes_.push_back(std::uint8_t(b));
            return *this;
        }
        Track& noEnd() {
            end_ = false;
            return *this;
        }
        Track& endAt(std::uint64_t tick) {
            endTick_ = tick;
            return *this;
        }
        /// Declares a chunk length other than the real one.
        Track& declaredLength(std::uint32_t len) {
            declared_ = len;
            return *this;
        }

        // Seven bits per byte, high group first, with the top bit set on all but the last: 480
        // becomes 83 60. Groups are collected low first and then reversed; ten hold any 64-bit
        // value.
        void varLen(std::uint64_t v) {
            std::uint8_t buf[10];
            int n = 0;
            buf[n++] = v & 0x7F;
            while (v >>= 7)
                buf[n++] = 0x80 | (v & 0x7F);
            while (n)
                bytes_.push_back(buf[--n]);
        }

    private:
        friend class SMFWriter;
        void delta(std::uint64_t tick) {
            varLen(tick >= last_ ? tick - last_ : 0);
            last_ = tick;
        }
        void put(std::initializer_list<std::uint8_t> b) { bytes_.insert(bytes_.end(), b); }
        void put(const std::vector<std::uint8_t>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
        std::vector<std::uint8_t> bytes_;
        std::uint64_t last_ = 0;
        std::uint64_t endTick_ = 0;
        bool end_ = true;
        // Wider than the 32-bit field so that -1 can mean not set while 0 stays a usable length.
        long long declared_ = -1;
    };

    explicit SMFWriter(int format = 1, std::uint16_t division = 480)
        : format_(format)
        , division_(division) {}

    // The reference holds only until the next call, which may move the tracks in memory; finish
    // one track before adding another.
    Track& track() {
        tracks_.emplace_back();
        return tracks_.back();
    }
    /// Overrides the header's track count.
    void declaredTracks(int n) { declaredTracks_ = n; }

    [[nodiscard]] std::string bytes() const {
        std::string out = "MThd";
        be(out, 6, 4);
        be(out, std::uint32_t(format_), 2);
        be(out, std::uint32_t(declaredTracks_ >= 0 ? declaredTracks_ : int(tracks_.size())), 2);
        be(out, division_, 2);
        // Works on a copy, so the end event never reaches the stored track and bytes can be called
        // again.
        for (Track t : tracks_) {
            if (t.end_) {
                // An end tick before the last event is raised to that event's tick.
                t.delta(std::max(t.endTick_, t.last_));
                t.put({0xFF, 0x2F, 0x00});
            }
            out += "MTrk";
            be(out, t.declared_ >= 0 ? std::uint32_t(t.declared_) : std::uint32_t(t.bytes_.size()), 4);
            out.append(t.bytes_.begin(), t.bytes_.end());
        }
        return out;
    }

    void write(const std::filesystem::path& path) const {
        std::ofstream f(path, std::ios::binary);
        const std::string b = bytes();
        f.write(b.data(), static_cast<std::streamsize>(b.size()));
    }

private:
    // Appends the low n bytes of v, high byte first: 480 in two bytes is 01 E0.
    static void be(std::string& out, std::uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i)
            out.push_back(char((v >> (8 * i)) & 0xFF));
    }
    int format_;
    std::uint16_t division_;
    int declaredTracks_ = -1;
    std::vector<Track> tracks_;
};

} // namespace ondrelle::fakes
