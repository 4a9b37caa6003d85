#include "midi/smf/SMFReader.h"

#include "midi/smf/Threads.h"

#include "util/FileUtil.h"
#include "util/TextDecoding.h"
#include "util/Unicode.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <limits>
#include <system_error>
#include <thread>

namespace ondrelle::smf {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint32_t le32(const unsigned char* p) {
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}
std::uint16_t be16(const unsigned char* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

/// A track chunk's events: [begin, end), starting `fileOffset` bytes into the file.
struct ChunkSpan {
    const unsigned char* begin = nullptr;
    const unsigned char* end = nullptr;
    std::size_t fileOffset = 0;
};

/// What decoding a chunk gives besides its sink's events. Chunks read side by side each have
/// their own; they are applied in file order, so the result does not depend on the threads.
struct ChunkLog {
    std::vector<Diagnostic> warnings; // at most ReadResult::kMaxWarnings
    std::vector<TempoMap::Change> tempos;
    std::uint64_t events = 0;
};

/// Decodes track chunks one after the other and hands their channel events to `Sink`, which
/// makes of them what its reader needs:
///   void begin(std::size_t chunkBytes);  a chunk of that many bytes starts
///   void channelEvent(std::uint64_t tick, std::uint8_t status, std::uint8_t d1, std::uint8_t d2);
///   void end(std::uint64_t tick, int source, std::optional<std::string>& name);  the chunk ended
///       at `tick`; `name` is its first track name
/// Tempo events, damage and the count of events go to the chunk's log.
template <class Sink> class TrackDecoder {
public:
    explicit TrackDecoder(Sink& sink)
        : sink_(sink) {}

    /// Reads one chunk's events; `source` is the chunk's number among the track chunks.
    // Kept out of line: inside a larger function its state is kept worse.
    [[gnu::noinline]] void parse(const ChunkSpan& chunk, int source, ChunkLog& log) {
        p_ = chunk.begin;
        begin_ = chunk.begin;
        end_ = chunk.end;
        fileOffset_ = chunk.fileOffset;
        log_ = &log;
        damaged_ = false;
        skippedSystem_ = false;
        clippedData_ = false;
        name_.reset();
        sink_.begin(static_cast<std::size_t>(end_ - begin_));

        std::uint64_t tick = 0;
        std::uint8_t running = 0;
        bool ended = false;
        std::uint64_t events = 0;
        while (p_ < end_) {
            std::uint32_t delta = 0;
            if (!readVarLen(delta, "delta time")) break;
            tick += delta;
            if (p_ >= end_) {
                warn("track ends inside an event");
                break;
            }
            std::uint8_t status = *p_;
            if (status & 0x80) {
                ++p_;
            } else if (running) {
                status = running;
            } else {
                warn("data byte without a running status; rest of the track skipped");
                break;
            }
            ++events;
            if (status < 0xF0) {
                running = status;
                const int need = (status & 0xE0) == 0xC0 ? 1 : 2; // program change, channel pressure
                if (end_ - p_ < need) {
                    warn("track ends inside an event");
                    break;
                }
                std::uint8_t d1 = p_[0];
                std::uint8_t d2 = need == 2 ? p_[1] : 0;
                if ((d1 | d2) & 0x80) [[unlikely]] {
                    // A damaged value (a velocity of 240): other readers take the largest value
                    // and read on, rather than lose the rest of the track.
                    d1 = std::min<std::uint8_t>(d1, 0x7F);
                    d2 = std::min<std::uint8_t>(d2, 0x7F);
                    if (!clippedData_) {
                        clippedData_ = true;
                        note("data byte above 127 read as 127");
                    }
                }
                sink_.channelEvent(tick, status, d1, d2);
                p_ += need;
            } else if (status == 0xF0 || status == 0xF7) {
                // Sysex and meta events end running status by the standard, but some writers
                // continue it after them; a data byte there means nothing else, so it is read so.
                std::uint32_t len = 0;
                if (!readVarLen(len, "system exclusive length") || !skip(len)) break;
            } else if (status == 0xFF) {
                if (p_ >= end_) {
                    warn("track ends inside an event");
                    break;
                }
                const std::uint8_t type = *p_++;
                std::uint32_t len = 0;
                if (!readVarLen(len, "meta event length")) break;
                if (len > static_cast<std::size_t>(end_ - p_)) {
                    warn("meta event longer than its track");
                    break;
                }
                const unsigned char* data = p_;
                p_ += len;
                if (type == 0x2F) {
                    ended = true;
                    break;
                }
                metaEvent(tick, type, data, len);
            } else {
                // System common and real-time messages have no place in a file, but some writers
                // leave them there; other players skip them with their data bytes and go on.
                skipSystemMessage(status);
            }
        }
        if (!ended && !damaged_) warn("track has no end-of-track event");
        sink_.end(tick, source, name_);
        log.events = events;
    }

private:
    bool readVarLen(std::uint32_t& out, const char* what) {
        // At most four bytes (28 bits); longer numbers and numbers cut off by the end are damage.
        const std::size_t avail = static_cast<std::size_t>(end_ - p_);
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4 && i < avail; ++i) {
            const std::uint8_t b = p_[i];
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) [[likely]] {
                p_ += i + 1;
                out = v;
                return true;
            }
        }
        return badVarLen(avail, what);
    }

    [[gnu::noinline, gnu::cold]] bool badVarLen(std::size_t avail, const char* what) {
        if (avail < 4) {
            p_ = end_;
            warn("track ends inside an event");
        } else {
            p_ += 4;
            warn(std::string(what) + " longer than four bytes; rest of the track skipped");
        }
        return false;
    }

    void skipSystemMessage(std::uint8_t status) {
        // Data bytes: MIDI time code quarter frame and song select one, song position two;
        // tune request, the undefined F4, F5, F9 and FD, and the real-time messages none.
        const int data = status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
        for (int i = 0; i < data && p_ < end_ && !(*p_ & 0x80); ++i)
            ++p_;
        if (!skippedSystem_) {
            skippedSystem_ = true;
            char text[64];
            std::snprintf(text, sizeof text, "system message %02X inside a track skipped", status);
            note(text);
        }
    }

    bool skip(std::uint32_t len) {
        if (len > static_cast<std::size_t>(end_ - p_)) {
            warn("system exclusive event longer than its track");
            return false;
        }
        p_ += len;
        return true;
    }

    void metaEvent(std::uint64_t tick, std::uint8_t type, const unsigned char* data, std::uint32_t len) {
        if (type == 0x03 && len > 0 && !name_) {
            // Names have no declared encoding: UTF-8 when they are, else the single-byte text of
            // the older sequencers. Control characters (padding NULs, line breaks) are left out.
            const std::string text = decodeText(std::string_view(reinterpret_cast<const char*>(data), len));
            std::string name;
            name.reserve(text.size());
            for (std::size_t pos = 0; pos < text.size();) {
                const std::size_t start = pos;
                if (!isControlCharacter(nextCodepoint(text, pos))) name.append(text, start, pos - start);
            }
            name_ = std::move(name);
        } else if (type == 0x51) {
            if (len >= 3)
                log_->tempos.push_back({tick, (std::uint32_t(data[0]) << 16) | (data[1] << 8) | data[2]});
            else
                warn("tempo event shorter than three bytes ignored");
        }
    }

    void warn(std::string message) {
        damaged_ = true;
        note(std::move(message));
    }

    // A warning that does not end the track.
    void note(std::string message) {
        if (log_->warnings.size() < ReadResult::kMaxWarnings)
            log_->warnings.push_back(
                {fileOffset_ + static_cast<std::size_t>(p_ - begin_), std::move(message)});
    }

    Sink& sink_;
    // The chunk being read.
    ChunkLog* log_ = nullptr;
    const unsigned char* p_ = nullptr;
    const unsigned char* begin_ = nullptr;
    const unsigned char* end_ = nullptr;
    std::size_t fileOffset_ = 0;
    bool damaged_ = false;
    bool skippedSystem_ = false; // one warning of each kind per chunk is enough
    bool clippedData_ = false;
    std::optional<std::string> name_; // its first track name
};

/// The channel-and-pitch keys whose notes started sounding in a chunk, each looked at once at
/// its end. Past one entry per key, looking at every key is as cheap.
class StartedKeys {
public:
    void add(std::uint16_t key) {
        if (keys_.size() < 16 * 128)
            keys_.push_back(key);
        else
            overflow_ = true;
    }
    /// Calls `f` with each key (or every key), then forgets them.
    template <class F> void drain(F f) {
        if (overflow_) {
            for (std::uint16_t key = 0; key < 16 * 128; ++key)
                f(key);
        } else {
            for (const std::uint16_t key : keys_)
                f(key);
        }
        keys_.clear();
        overflow_ = false;
    }

private:
    std::vector<std::uint16_t> keys_;
    bool overflow_ = false;
};

/// The notes of the chunks, split by channel. The notes go straight to their channel (that is
/// the split), so a chunk costs only its own events, however many chunks a file has.
class NoteSplitter {
public:
    NoteSplitter() {
        head_.fill(kNone);
        tail_.fill(kNone);
        firstSource_.fill(-1);
    }

    void begin(std::size_t chunkBytes) {
        chunkChannels_ = 0;
        // A note takes at least six bytes (two events under running status).
        guess_ = chunkBytes / 6 + 1;
    }

    [[gnu::always_inline]] void channelEvent(std::uint64_t tick, std::uint8_t status, std::uint8_t d1,
                                             std::uint8_t d2) {
        const std::uint8_t kind = status & 0xF0;
        const std::uint8_t ch = status & 0x0F;
        auto& notes = notes_[ch];
        const auto key = static_cast<std::uint16_t>(ch * 128u + d1);
        if (kind == 0x90 && d2 > 0) {
            if (!(chunkChannels_ & (1u << ch))) {
                chunkChannels_ |= std::uint16_t(1u << ch);
                // Room for this chunk's share at once, growing geometrically over many chunks.
                if (notes.capacity() - notes.size() < guess_)
                    notes.reserve(std::max(notes.size() + guess_, 2 * notes.capacity()));
            }
            const auto idx = static_cast<std::uint32_t>(notes.size());
            notes.push_back({tick, kNone, ch, d1, d2, 0});
            if (tail_[key] == kNone) {
                head_[key] = idx;
                sounding_.add(key);
            } else {
                notes[tail_[key]].length = idx;
            }
            tail_[key] = idx;
        } else if (kind == 0x80 || kind == 0x90) {
            // A note-off (or a note-on with velocity 0) ends the oldest sounding note of that pitch.
            const std::uint32_t idx = head_[key];
            if (idx == kNone) return;
            Note& n = notes[idx];
            head_[key] = n.length;
            if (head_[key] == kNone) tail_[key] = kNone;
            endNote(n, tick);
            n.releaseVelocity = kind == 0x80 ? d2 : 0;
        }
    }

    void end(std::uint64_t tick, int source, std::optional<std::string>& name) {
        // A note still sounding at the end of its track ends there.
        auto endSounding = [&](std::uint16_t key) {
            auto& notes = notes_[key / 128];
            for (std::uint32_t idx = head_[key]; idx != kNone;) {
                Note& n = notes[idx];
                idx = n.length;
                endNote(n, tick);
            }
            head_[key] = tail_[key] = kNone;
        };
        sounding_.drain(endSounding);
        // The first chunk with notes on a channel names the channel's track.
        for (int ch = 0; ch < 16; ++ch) {
            if (!(chunkChannels_ & (1u << ch))) continue;
            if (contributors_[ch]++ == 0) {
                firstSource_[ch] = source;
                names_[ch] = name;
            }
        }
    }

    /// The split: track 0, then one track per channel with notes, in channel order.
    void finish(Sequence& seq) {
        seq.tracks.emplace_back();
        for (int ch = 0; ch < 16; ++ch) {
            if (notes_[ch].empty()) continue;
            Track t;
            t.channel = ch;
            t.sourceTrack = firstSource_[ch];
            t.name = std::move(names_[ch]);
            t.notes = std::move(notes_[ch]);
            // Notes of several chunks follow chunk by chunk; the track has them in time order.
            if (contributors_[ch] > 1)
                std::stable_sort(t.notes.begin(), t.notes.end(),
                                 [](const Note& a, const Note& b) { return a.startTick < b.startTick; });
            seq.tracks.push_back(std::move(t));
        }
    }

private:
    static void endNote(Note& n, std::uint64_t tick) {
        const std::uint64_t len = tick - n.startTick;
        n.length = len > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(len);
    }

    std::size_t guess_ = 0;
    std::uint16_t chunkChannels_ = 0; // channels with notes in this chunk
    // Sounding notes per channel and pitch, oldest first: a list threaded through their lengths,
    // which hold the index of the next sounding note of the pitch until the note ends.
    std::array<std::uint32_t, 16 * 128> head_;
    std::array<std::uint32_t, 16 * 128> tail_;
    StartedKeys sounding_; // the keys whose list was started in this chunk
    // What the chunks gave, per channel.
    std::array<std::vector<Note>, 16> notes_;
    std::array<int, 16> contributors_{};
    std::array<int, 16> firstSource_{};
    std::array<std::optional<std::string>, 16> names_;
};

/// What a `KeyWriter` gives for the chunks it read.
struct KeyBlock {
    std::vector<std::uint64_t, UninitializedAllocator<std::uint64_t>> keys;
    std::vector<std::size_t> runs; // where each ascending run starts
    std::uint16_t channels = 0;
    std::array<std::optional<std::string>, 16> names;
    std::uint64_t lastTick = 0;
    bool longTrack = false; // a chunk past 2^32 ticks
};

/// The note-ons and note-offs of the chunks as keys (see `NoteKeys`), each chunk's in order.
/// Pairs a note-off with a sounding note of its pitch as `NoteSplitter` does; which of them it
/// ends does not matter here, only how many sound. `finish` sets the block's keys to those
/// written.
class KeyWriter {
public:
    explicit KeyWriter(KeyBlock& out)
        : out_(out) {
        // The keys are written straight into the block's room, which the vector holds as its
        // elements until `finish`: a key costs a store, not a vector's bookkeeping.
        const std::size_t used = out_.keys.size();
        out_.keys.resize(std::max(out_.keys.capacity(), used + 16));
        point(used, used);
    }

    void finish() { out_.keys.resize(static_cast<std::size_t>(w_ - first_)); }

    void begin(std::size_t) {
        chunkChannels_ = 0;
        runBegin_ = w_;
        unsorted_ = false;
    }

    [[gnu::always_inline]] void channelEvent(std::uint64_t tick, std::uint8_t status, std::uint8_t d1,
                                             std::uint8_t d2) {
        const std::uint8_t kind = status & 0xF0;
        if (kind != 0x90 && kind != 0x80) return;
        const std::uint8_t ch = status & 0x0F;
        const auto key = static_cast<std::uint16_t>(ch * 128u + d1);
        const std::uint64_t base = tick << 32 | std::uint64_t(d1) << 24 | std::uint64_t(ch) << 8;
        if (kind == 0x90 && d2 > 0) {
            chunkChannels_ |= std::uint16_t(1u << ch);
            if (sounding_[key]++ == 0) started_.add(key);
            emit(base | std::uint64_t(d2) << 16);
        } else if (sounding_[key] > 0) {
            --sounding_[key];
            emit(base);
        }
    }

    void end(std::uint64_t tick, int, std::optional<std::string>& name) {
        // Keys hold 32-bit ticks; a longer track is left to `read`.
        if (tick > 0xFFFFFFFFu) out_.longTrack = true;
        out_.lastTick = std::max(out_.lastTick, tick);
        auto endSounding = [&](std::uint16_t key) {
            for (; sounding_[key] > 0; --sounding_[key])
                emit(tick << 32 | std::uint64_t(key % 128) << 24 | std::uint64_t(key / 128) << 8);
        };
        started_.drain(endSounding);
        if (w_ > runBegin_) {
            if (unsorted_) std::sort(runBegin_, w_);
            // A chunk whose notes follow those before it continues their run (files of many
            // chunks one after the other in time).
            if (out_.runs.empty() || runBegin_[0] < runBegin_[-1])
                out_.runs.push_back(static_cast<std::size_t>(runBegin_ - first_));
        }
        for (int ch = 0; ch < 16; ++ch) {
            if (!(chunkChannels_ & (1u << ch)) || (out_.channels & (1u << ch))) continue;
            // The first chunk with notes on a channel names the channel's track.
            out_.channels |= std::uint16_t(1u << ch);
            out_.names[ch] = name;
        }
    }

private:
    // Ticks never fall within a chunk, so only keys of one tick can come out of order: those are
    // moved into place (a few steps at most, else the chunk is sorted at its end).
    [[gnu::always_inline]] void emit(std::uint64_t k) {
        if (w_ == room_) [[unlikely]]
            grow();
        if (w_ == runBegin_) [[unlikely]] {
            *w_++ = k;
            return;
        }
        // One step without a branch (a note-off and a note-on of one tick come either way);
        // further steps are rare.
        std::uint64_t* const i = w_ - 1; // where `k` goes if it is the smaller
        const std::uint64_t last = *i;
        const bool swap = k < last;
        *i = swap ? k : last;
        *w_++ = swap ? last : k;
        const bool more = i > runBegin_;
        const std::uint64_t before = *(more ? i - 1 : i);
        if (unsigned(swap) & unsigned(more) & unsigned(k < before)) [[unlikely]]
            moveIntoPlace(k, i);
    }

    [[gnu::noinline]] void moveIntoPlace(std::uint64_t k, std::uint64_t* i) {
        for (int steps = 0; i > runBegin_ && k < i[-1] && steps < 8; ++steps, --i)
            *i = i[-1];
        *i = k;
        if (i > runBegin_ && k < i[-1]) unsorted_ = true;
    }

    [[gnu::noinline]] void grow() {
        const auto used = static_cast<std::size_t>(w_ - first_);
        const auto run = static_cast<std::size_t>(runBegin_ - first_);
        out_.keys.resize(used);
        out_.keys.resize(2 * used + 16);
        point(used, run);
    }

    void point(std::size_t used, std::size_t run) {
        first_ = out_.keys.data();
        w_ = first_ + used;
        runBegin_ = first_ + run;
        room_ = first_ + out_.keys.size();
    }

    KeyBlock& out_;
    // The block's keys: written up to `w_`, room up to `room_`; this chunk's from `runBegin_`.
    std::uint64_t* first_ = nullptr;
    std::uint64_t* w_ = nullptr;
    std::uint64_t* room_ = nullptr;
    std::uint64_t* runBegin_ = nullptr;
    bool unsorted_ = false;
    std::uint16_t chunkChannels_ = 0;
    std::array<std::uint32_t, 16 * 128> sounding_{}; // notes sounding per channel and pitch
    StartedKeys started_;                            // the keys that started sounding in this chunk
};

ReadResult fail(ReadResult r, std::string error, std::size_t offset) {
    r.sequence.reset();
    r.error = std::move(error);
    r.errorOffset = offset;
    return r;
}

} // namespace

std::size_t Sequence::noteCount() const {
    std::size_t n = 0;
    for (const Track& t : tracks)
        n += t.notes.size();
    return n;
}

namespace {

/// The header of a standard MIDI file and where its track chunks are.
struct FileLayout {
    int format = 0;
    std::uint16_t declaredTrackCount = 0;
    TimeDivision division;
    std::vector<ChunkSpan> chunks;
    /// What the walk over the chunks noticed; each goes before the warnings of the track chunk
    /// numbered `first` (the chunk count: after them all).
    struct Warning {
        std::size_t before;
        Diagnostic diagnostic;
    };
    std::vector<Warning> warnings;
};

/// The warnings of the walk and of the chunks in file order (at most `kMaxWarnings`), and the
/// chunks' tempo changes and events in chunk order.
void gather(FileLayout& layout, std::vector<ChunkLog>& logs, std::vector<Diagnostic>& warnings,
            TempoMap* tempo, std::uint64_t* events) {
    const auto add = [&](Diagnostic& d) {
        if (warnings.size() < ReadResult::kMaxWarnings) warnings.push_back(std::move(d));
    };
    std::size_t w = 0;
    for (std::size_t i = 0;; ++i) {
        for (; w < layout.warnings.size() && layout.warnings[w].before <= i; ++w)
            add(layout.warnings[w].diagnostic);
        if (i >= logs.size()) break;
        for (Diagnostic& d : logs[i].warnings)
            add(d);
        for (const TempoMap::Change& c : logs[i].tempos)
            tempo->addTempo(c.tick, c.microsPerQuarter);
        *events += logs[i].events;
    }
}

// The header and the chunks of a standard MIDI file that starts `base` bytes into the file (the
// offsets of diagnostics count from the start of the file). False (with the error and the
// warnings so far in `result`) when the file cannot be read.
bool walkChunks(std::string_view bytes, std::size_t base, FileLayout& layout, ReadResult& result) {
    const auto failed = [&](std::string error, std::size_t offset) {
        std::vector<ChunkLog> none;
        gather(layout, none, result.warnings, nullptr, nullptr);
        result = fail(std::move(result), std::move(error), offset);
        return false;
    };
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < 14 || bytes.substr(0, 4) != "MThd") return failed("not a standard MIDI file", base);
    const std::uint32_t headerLen = be32(data + 4);
    if (headerLen < 6) return failed("header chunk too short", base + 4);
    if (headerLen > size - 8) return failed("header chunk longer than the file", base + 4);

    layout.format = be16(data + 8);
    layout.declaredTrackCount = be16(data + 10);
    if (layout.format > 2) {
        // Read as format 1 when its tracks read; without any track it is an error below.
        layout.warnings.push_back(
            {0, {base + 8, "unknown format " + std::to_string(layout.format) + " read as format 1"}});
        layout.format = 1;
    }
    if (!TimeDivision::fromHeader(be16(data + 12), layout.division))
        return failed("invalid time division", base + 12);

    std::size_t pos = 8 + static_cast<std::size_t>(headerLen);
    while (pos < size) {
        if (size - pos < 8) {
            layout.warnings.push_back(
                {layout.chunks.size(), {base + pos, "trailing bytes after the last chunk ignored"}});
            break;
        }
        const std::uint32_t len = be32(data + pos + 4);
        const bool isTrack = bytes.substr(pos, 4) == "MTrk";
        const std::size_t body = pos + 8;
        std::size_t bodyEnd = body + len;
        if (len > size - body) {
            // Truncated files are common; the chunk is read as far as the file goes.
            layout.warnings.push_back(
                {layout.chunks.size(), {base + pos + 4, "chunk length past the end of the file"}});
            bodyEnd = size;
        }
        if (isTrack) layout.chunks.push_back({data + body, data + bodyEnd, base + body});
        pos = bodyEnd;
    }
    if (layout.chunks.empty()) return failed("no track chunk", base + pos);
    return true;
}

/// Decodes the chunks [first, last) into `sink`, each with its log.
template <class Sink>
void decodeChunks(const FileLayout& layout, std::size_t first, std::size_t last, std::vector<ChunkLog>& logs,
                  Sink& sink) {
    TrackDecoder<Sink> decoder(sink);
    for (std::size_t i = first; i < last; ++i)
        decoder.parse(layout.chunks[i], static_cast<int>(i), logs[i]);
}

/// Splits the chunks into at most `parts` groups of neighbours with about equal bytes: group g
/// is the chunks [bounds[g], bounds[g + 1]). A chunk goes to the part its middle byte falls in.
std::vector<std::size_t> groupChunks(const std::vector<ChunkSpan>& chunks, unsigned parts) {
    std::vector<std::size_t> bounds{0};
    std::size_t total = 0;
    for (const ChunkSpan& c : chunks)
        total += static_cast<std::size_t>(c.end - c.begin);
    if (parts > 1 && total > 0) {
        std::size_t before = 0, group = 0;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            const auto bytes = static_cast<std::size_t>(chunks[i].end - chunks[i].begin);
            const std::size_t g = std::min<std::size_t>(parts - 1, (before + bytes / 2) * parts / total);
            if (g > group && i > 0) {
                bounds.push_back(i);
                group = g;
            }
            before += bytes;
        }
    }
    bounds.push_back(chunks.size());
    return bounds;
}

// The standard MIDI file inside the bytes (a RIFF MIDI file carries one in its "data" chunk) and
// its offset; false (with the error in `result`) when there is none.
bool locateSMF(std::string_view& bytes, std::size_t& base, ReadResult& result) {
    base = 0;
    if (bytes.size() > kMaxFileSize) {
        result = fail(std::move(result), "file too large for an audition tune", 0);
        return false;
    }
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "RMID") {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        for (std::size_t at = 12; bytes.size() - at >= 8;) {
            const std::size_t len = le32(b + at + 4);
            const std::size_t body = at + 8;
            if (bytes.substr(at, 4) == "data") {
                bytes = bytes.substr(body, std::min(len, bytes.size() - body));
                base = body;
                return true;
            }
            if (len >= bytes.size() - body) break;
            at = body + len + (len & 1); // chunks are padded to an even length
        }
        result = fail(std::move(result), "RIFF MIDI file without a data chunk", 0);
        return false;
    }
    return true;
}

} // namespace

ReadResult read(std::string_view bytes) {
    ReadResult result;
    std::size_t base = 0;
    FileLayout layout;
    if (!locateSMF(bytes, base, result) || !walkChunks(bytes, base, layout, result)) return result;
    Sequence seq;
    seq.format = layout.format;
    seq.declaredTrackCount = layout.declaredTrackCount;
    seq.trackChunks = static_cast<int>(layout.chunks.size());
    seq.tempoMap = TempoMap(layout.division);
    NoteSplitter splitter;
    std::vector<ChunkLog> logs(layout.chunks.size());
    decodeChunks(layout, 0, layout.chunks.size(), logs, splitter);
    gather(layout, logs, result.warnings, &seq.tempoMap, &seq.eventCount);
    seq.tempoMap.finish();
    splitter.finish(seq);
    result.sequence = std::move(seq);
    return result;
}

bool readNoteKeys(std::string_view bytes, NoteKeys& out, std::string& error) {
    out = NoteKeys{};
    ReadResult result;
    std::size_t base = 0;
    FileLayout layout;
    if (!locateSMF(bytes, base, result) || !walkChunks(bytes, base, layout, result)) {
        error = result.error;
        return false;
    }
    out.threads = readingThreadsFor(bytes.size());
    // Groups of neighbouring chunks read side by side, each into a block of its own.
    const std::vector<std::size_t> groups = groupChunks(layout.chunks, out.threads);
    std::vector<KeyBlock> blocks(groups.size() - 1);
    for (std::size_t g = 0; g + 1 < groups.size(); ++g) {
        // A key comes of a note event of three bytes or more, or ends a note at the end of its
        // chunk; the latter are few. Reserved here, so that the memory comes from this thread.
        std::size_t room = 1;
        for (std::size_t i = groups[g]; i < groups[g + 1]; ++i)
            room += static_cast<std::size_t>(layout.chunks[i].end - layout.chunks[i].begin) / 3 + 16;
        blocks[g].keys.reserve(room);
    }
    std::vector<ChunkLog> logs(layout.chunks.size());
    runParts(blocks.size(), [&](std::size_t g) {
        KeyWriter writer(blocks[g]);
        decodeChunks(layout, groups[g], groups[g + 1], logs, writer);
        writer.finish();
        blocks[g].keys.push_back(NoteKeys::kEnd);
    });
    out.tempoMap = TempoMap(layout.division);
    std::uint64_t events = 0;
    gather(layout, logs, out.warnings, &out.tempoMap, &events);
    out.tempoMap.finish();
    for (std::size_t g = 0; g < blocks.size(); ++g) {
        KeyBlock& b = blocks[g];
        const std::size_t count = b.keys.size() - 1;
        for (std::size_t r = 0; r < b.runs.size(); ++r)
            out.runs.push_back({g, b.runs[r], r + 1 < b.runs.size() ? b.runs[r + 1] : count});
        out.keyCount += count;
        for (int ch = 0; ch < 16; ++ch) {
            // The first chunk with notes on a channel names the channel's track.
            if (!(b.channels & (1u << ch)) || (out.channels & (1u << ch))) continue;
            out.channels |= std::uint16_t(1u << ch);
            out.names[ch] = std::move(b.names[ch]);
        }
        out.lastTick = std::max(out.lastTick, b.lastTick);
        out.needsRead = out.needsRead || b.longTrack;
        out.blocks.push_back(std::move(b.keys));
    }
    // Keys hold times only while a tick lasts a nanosecond or more and nothing is late enough to
    // saturate; other files are left to `read`.
    if (!out.tempoMap.ticksLastANanosecond() ||
        out.tempoMap.nanosAtTick(out.lastTick) == std::numeric_limits<std::uint64_t>::max())
        out.needsRead = true;
    return true;
}

namespace {
std::atomic<unsigned> gThreads{0};
std::atomic<std::size_t> gMinBytes{ReadingThreads::kDefaultMinBytes};
} // namespace

void setReadingThreads(ReadingThreads threads) {
    gThreads = threads.threads;
    gMinBytes = threads.minBytes;
}

ReadingThreads readingThreads() {
    return {gThreads.load(), gMinBytes.load()};
}

unsigned readingThreadsFor(std::size_t bytes) {
    const unsigned set = gThreads.load();
    const unsigned limit = std::max(
        1u, set != 0 ? set : std::min(ReadingThreads::kDefaultThreads, std::thread::hardware_concurrency()));
    return bytes < gMinBytes.load() ? 1 : limit;
}

std::optional<std::string> fileBytes(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot read the file: " + ec.message();
        return std::nullopt;
    }
    if (size > kMaxFileSize) {
        error = "file too large for an audition tune";
        return std::nullopt;
    }
    auto bytes = readFileBytes(path);
    if (!bytes) error = "cannot read the file";
    return bytes;
}

ReadResult readFile(const std::filesystem::path& path) {
    std::string error;
    const auto bytes = fileBytes(path, error);
    if (!bytes) return fail({}, error, 0);
    return read(*bytes);
}

} // namespace ondrelle::smf
