#pragma once
#include "midi/smf/TempoMap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ondrelle::smf {

/// One note: a note-on and the note-off that ends it, in ticks. Sixteen bytes, since a long
/// tune has a great many of them.
struct Note {
    std::uint64_t startTick = 0;
    /// Ticks until the note-off; a note longer than 2^32 - 1 ticks (52 days at 480 ticks a
    /// quarter and 120 a minute) ends there.
    std::uint32_t length = 0;
    std::uint8_t channel = 0; ///< 0-15
    std::uint8_t note = 0;
    std::uint8_t velocity = 0;
    std::uint8_t releaseVelocity = 0;

    [[nodiscard]] std::uint64_t endTick() const { return startTick + length; }
};

/// A track of the sequence after the channel split.
struct Track {
    int channel = -1;                ///< -1 for track 0 (tempo and channel-less events), else 0-15
    int sourceTrack = -1;            ///< the file's track chunk its name came from (0-based), -1 for none
    std::optional<std::string> name; ///< from that chunk's first track-name event
    std::vector<Note> notes;         ///< by start tick
};

/// Something the reader skipped or repaired, with the byte offset in the file where it noticed.
struct Diagnostic {
    std::size_t offset = 0;
    std::string message;
};

/// A standard MIDI file as the audition player needs it: the tempo map and the notes, split so
/// that track 0 holds the channel-less events and each MIDI channel used has a track of its own,
/// in ascending channel order.
struct Sequence {
    int format = 0;                       ///< as in the header, 1 for an unknown one (2 reads like 1)
    std::uint16_t declaredTrackCount = 0; ///< the header's track count
    int trackChunks = 0;                  ///< track chunks actually read
    std::uint64_t eventCount = 0;         ///< every event read, of every kind
    TempoMap tempoMap;
    std::vector<Track> tracks;

    [[nodiscard]] std::size_t noteCount() const;
};

struct ReadResult {
    std::optional<Sequence> sequence; ///< none when the file cannot be read
    std::string error;                ///< why not
    std::size_t errorOffset = 0;
    std::vector<Diagnostic> warnings; ///< what was skipped (at most kMaxWarnings)

    static constexpr std::size_t kMaxWarnings = 64;
    [[nodiscard]] bool ok() const { return sequence.has_value(); }
};

/// Reads the bytes of a standard MIDI file, or of a RIFF MIDI file (.rmi) that wraps one. Never
/// throws. System common and real-time messages inside a track are skipped with their data bytes,
/// and a data byte above 127 is read as 127 (one warning of each per track); damage inside a
/// track (a length past the chunk's end, a data byte with no running status) ends that track
/// with a warning and keeps what was read; an unknown format number is read as format 1 with a
/// warning. A file without a header or without any track is an error. Track names are text:
/// UTF-8, else Windows-1252, control characters left out. Time and memory grow linearly with the
/// size of the bytes.
[[nodiscard]] ReadResult read(std::string_view bytes);

/// An allocator whose vectors leave new elements of trivial types unset when they grow by
/// `resize`, so that room about to be written costs no zeroing first.
template <class T> struct UninitializedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UninitializedAllocator<U>; };
    UninitializedAllocator() = default;
    template <class U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

/// The notes of a file as the audition records need them: every note-on and note-off as a key
/// `tick << 32 | note << 24 | velocity << 16 | channel << 8` (velocity 0 for a note-off), so
/// that ascending keys are in time order, then note, velocity and channel. Read as `read` reads:
/// the same notes, ended where `read` ends them, the same tempo map, warnings and errors.
struct NoteKeys {
    /// No key has its low byte set: this value follows the last key of every block.
    static constexpr std::uint64_t kEnd = ~std::uint64_t(0);

    TempoMap tempoMap;
    /// The keys, in blocks of whole chunks in file order (a block per thread that read them),
    /// each block followed by `kEnd`.
    std::vector<std::vector<std::uint64_t, UninitializedAllocator<std::uint64_t>>> blocks;
    /// An ascending run of keys: a chunk's, or those of chunks of one block that follow in time.
    struct Run {
        std::size_t block = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    std::vector<Run> runs;                            ///< in file order
    std::size_t keyCount = 0;                         ///< in all blocks
    std::uint16_t channels = 0;                       ///< the channels with notes, a bit each
    std::array<std::optional<std::string>, 16> names; ///< each channel's track name, as `read` names it
    std::uint64_t lastTick = 0;                       ///< the last chunk end
    /// The keys cannot hold this file (a track past 2^32 ticks, a tick shorter than a
    /// nanosecond, times that saturate): `read` must be used.
    bool needsRead = false;
    std::vector<Diagnostic> warnings; ///< as `read` gives them
    unsigned threads = 1;             ///< the threads that read the file (`readingThreadsFor`)
};

/// Reads the bytes into note keys; false (with `error` as `read` gives it) when the file cannot
/// be read. Time and memory grow linearly with the size of the bytes. Large files are read by
/// several threads (see `ReadingThreads`), which all have ended when it returns.
[[nodiscard]] bool readNoteKeys(std::string_view bytes, NoteKeys& out, std::string& error);

/// Files larger than this are refused without being read (audition tunes are small).
inline constexpr std::uintmax_t kMaxFileSize = 256u * 1024u * 1024u;

/// The bytes of a file to read; none (with the error) for a missing, unreadable or oversized file.
[[nodiscard]] std::optional<std::string> fileBytes(const std::filesystem::path& path, std::string& error);

/// Reads a file; a missing, unreadable or oversized file is an error.
[[nodiscard]] ReadResult readFile(const std::filesystem::path& path);

} // namespace ondrelle::smf
