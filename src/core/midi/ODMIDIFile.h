#pragma once
#include "midi/smf/SMFReader.h"
#include "util/Value.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

/// An audition tune: the notes of a standard MIDI file as sorted note-on / note-off records with
/// times in nanoseconds, the list of its tracks that can be switched on and off, and the packet
/// list for the current choice of tracks (built once per choice).
///
/// Record, 12 bytes: time in nanoseconds (8, little-endian), note, velocity (0: note-off),
/// track number, spare. Packet list: packet count (4, little-endian), then 13-byte packets:
/// timestamp (8), length (2, always 3), 0x90, note, velocity.
class ODMIDIFile {
public:
    static constexpr std::size_t kRecordSize = 12;
    static constexpr std::size_t kPacketSize = 13;
    static constexpr std::size_t kPacketListHeader = 4;
    /// The start shift never exceeds one minute, so a tune of late tracks still keeps its shape.
    static constexpr std::uint64_t kMaxStartShift = 60'000'000'000ull;

    struct Record {
        std::uint64_t time = 0;
        std::uint8_t note = 0;
        std::uint8_t velocity = 0;
        std::uint8_t track = 0;
    };

    /// One track with notes: its name and switch (1 on, 0 off), and its number in the sequence.
    struct TrackEntry {
        std::string name;
        std::int64_t active = 1;
        int track = 0;
        bool operator==(const TrackEntry&) const = default;
    };

    /// One packet of a packet list, decoded.
    struct Packet {
        std::uint64_t timestamp = 0;
        std::uint8_t status = 0x90;
        std::uint8_t note = 0;
        std::uint8_t velocity = 0;
    };

    /// Which records make packets: those of the switched-on tracks, except that a note two
    /// switched-on tracks play at the same moment goes out once (a record equal in time, note and
    /// velocity to the last one kept is dropped). One rule for the packet list and the reader.
    class PacketFilter {
    public:
        /// Keeps records of the tracks in `on` (track numbers 0-255).
        explicit PacketFilter(const std::array<bool, 256>& on)
            : on_(on) {}
        /// Whether the record at `r` makes a packet; the filter then remembers it. No branch.
        [[nodiscard]] unsigned keep(const std::uint8_t* r) {
            std::uint64_t time;
            std::uint16_t noteVelocity;
            std::memcpy(&time, r, 8);
            std::memcpy(&noteVelocity, r + 8, 2);
            const unsigned same = any_ & unsigned(time == lastTime_) & unsigned(noteVelocity == lastNote_);
            const unsigned kept = unsigned(on_[r[10]]) & (same ^ 1u);
            lastTime_ = kept ? time : lastTime_;
            lastNote_ = kept ? noteVelocity : lastNote_;
            any_ |= kept;
            return kept;
        }

    private:
        std::array<bool, 256> on_;
        std::uint64_t lastTime_ = 0; // the time, note and velocity of the last record kept
        std::uint16_t lastNote_ = 0;
        unsigned any_ = 0;
    };

    /// The packets of the current choice of tracks, read one by one straight from the records:
    /// the packets the packet list holds, in its order, without a list. It holds no memory of its
    /// own and stays valid while the object's records are unchanged (playback reads it window by
    /// window as it schedules).
    class PacketReader {
    public:
        /// The next packet; false after the last one.
        bool next(Packet& out) {
            for (; p_ + kRecordSize <= end_; p_ += kRecordSize) {
                if (!filter_.keep(p_)) continue;
                out.timestamp = 0;
                for (int i = 7; i >= 0; --i) // little-endian; one load where the host is too
                    out.timestamp = out.timestamp << 8 | p_[i];
                out.status = 0x90;
                out.note = p_[8];
                out.velocity = p_[9];
                p_ += kRecordSize;
                return true;
            }
            return false;
        }

    private:
        friend class ODMIDIFile;
        PacketReader(const std::uint8_t* begin, const std::uint8_t* end, const std::array<bool, 256>& on)
            : p_(begin)
            , end_(end)
            , filter_(on) {}
        const std::uint8_t* p_;
        const std::uint8_t* end_;
        PacketFilter filter_;
    };

    ODMIDIFile() = default;

    /// A new object read from a standard MIDI file, or none when it cannot be read.
    [[nodiscard]] static std::unique_ptr<ODMIDIFile> midiFileFromSMFPath(const std::filesystem::path& path);
    /// Reads a standard MIDI file into this object; false when it cannot be read.
    bool parseSMFAtPath(const std::filesystem::path& path);
    /// The same, from the file's bytes.
    bool parseSMFBytes(std::string_view bytes);
    /// The same, from a sequence already read.
    void parseSequence(const smf::Sequence& sequence);

    /// The object of an archive file, or none when it cannot be read.
    [[nodiscard]] static std::unique_ptr<ODMIDIFile> open(const std::filesystem::path& path);
    /// Archives the object and replaces the file with it as a whole; false on failure.
    [[nodiscard]] bool writeToPath(const std::filesystem::path& path) const;
    /// The archive's content: the record bytes, the track list and the record count.
    [[nodiscard]] Value encodeWithCoder() const;
    /// An object from an archive's content; none when it is not one (no cached packet list).
    [[nodiscard]] static std::unique_ptr<ODMIDIFile> initWithCoder(const Value& archive);

    [[nodiscard]] const std::vector<TrackEntry>& trackArray() const { return trackArray_; }
    void setTrackArray(std::vector<TrackEntry> tracks);
    [[nodiscard]] const std::vector<std::uint8_t>& data() const { return data_; }
    /// Replaces the records; bytes past the last whole record are dropped.
    void setData(std::vector<std::uint8_t> data);
    [[nodiscard]] std::int64_t numEvents() const { return numEvents_; }
    [[nodiscard]] Record recordAtIndex(std::size_t i) const;

    /// Flips a track's switch (1 becomes 0, anything else 1). False when the index is out of range.
    bool toggleTrack(std::size_t index);
    /// The track numbers of the switched-on entries.
    [[nodiscard]] std::set<int> trackSet() const;
    /// The packet list of the switched-on tracks, cached until the choice changes.
    [[nodiscard]] const std::vector<std::uint8_t>& midiPacketList();
    /// The same packets, read from the records as they are needed (what playback uses).
    [[nodiscard]] PacketReader packets() const;

    /// Ordering of records: time, then note, then velocity (a note-off before a note-on).
    [[nodiscard]] static int event_cmp(const Record& a, const Record& b);

    /// Facts of the last reading of a standard MIDI file (for diagnostics and the command line).
    [[nodiscard]] std::uint64_t startShift() const { return startShift_; }
    [[nodiscard]] const std::string& lastError() const { return lastError_; }

    [[nodiscard]] static std::uint32_t packetCount(const std::vector<std::uint8_t>& list);
    /// Packet `i` of a packet list; the caller keeps `i` below `packetCount`.
    [[nodiscard]] static Packet packetAt(const std::vector<std::uint8_t>& list, std::size_t i);

private:
    void parseNoteKeys(smf::NoteKeys& keys);
    /// The switch of every track number, from the track list.
    [[nodiscard]] std::array<bool, 256> switchedOn() const;

    std::vector<std::uint8_t> data_;
    std::vector<TrackEntry> trackArray_;
    std::int64_t numEvents_ = 0;
    bool tracksHaveChanged_ = false;
    std::optional<std::vector<std::uint8_t>> cachedPktList_;
    std::uint64_t startShift_ = 0;
    std::string lastError_;
};

} // namespace ondrelle
