#pragma once
#include "midi/smf/SMFReader.h"
#include "util/Value.h"

#include <cstdint>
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

    std::vector<std::uint8_t> data_;
    std::vector<TrackEntry> trackArray_;
    std::int64_t numEvents_ = 0;
    bool tracksHaveChanged_ = false;
    std::optional<std::vector<std::uint8_t>> cachedPktList_;
    std::uint64_t startShift_ = 0;
    std::string lastError_;
};

} // namespace ondrelle
