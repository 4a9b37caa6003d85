#include "midi/smf/SMFReader.h"

#include "util/FileUtil.h"
#include "util/TextDecoding.h"
#include "util/Unicode.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <system_error>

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

/// Reads track chunks one after the other into the notes of each channel. The notes go
/// straight to their channel (that is the split), so a chunk costs only its own events, however
/// many chunks a file has.
class TrackReader {
public:
    TrackReader(TempoMap& tempo, ReadResult& result)
        : tempo_(tempo)
        , result_(result) {
        head_.fill(kNone);
        tail_.fill(kNone);
        firstSource_.fill(-1);
    }

    /// Reads one chunk's events; `source` is the chunk's number among the track chunks.
    void parse(const unsigned char* begin, const unsigned char* end, std::size_t fileOffset, int source) {
        p_ = begin;
        begin_ = begin;
        end_ = end;
        fileOffset_ = fileOffset;
        damaged_ = false;
        skippedSystem_ = false;
        clippedData_ = false;
        chunkChannels_ = 0;
        name_.reset();
        // A note takes at least six bytes (two events under running status).
        guess_ = static_cast<std::size_t>(end - begin) / 6 + 1;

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
                if ((d1 | d2) & 0x80) {
                    // A damaged value (a velocity of 240): other readers take the largest value
                    // and read on, rather than lose the rest of the track.
                    d1 = std::min<std::uint8_t>(d1, 0x7F);
                    d2 = std::min<std::uint8_t>(d2, 0x7F);
                    if (!clippedData_) {
                        clippedData_ = true;
                        note("data byte above 127 read as 127");
                    }
                }
                channelEvent(tick, status, d1, d2);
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
        if (soundingOverflow_) {
            for (std::uint16_t key = 0; key < 16 * 128; ++key)
                endSounding(key);
        } else {
            for (const std::uint16_t key : sounding_)
                endSounding(key);
        }
        sounding_.clear();
        soundingOverflow_ = false;
        // The first chunk with notes on a channel names the channel's track.
        for (int ch = 0; ch < 16; ++ch) {
            if (!(chunkChannels_ & (1u << ch))) continue;
            if (contributors_[ch]++ == 0) {
                firstSource_[ch] = source;
                names_[ch] = name_;
            }
        }
        eventCount_ += events;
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
        seq.eventCount = eventCount_;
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

    void channelEvent(std::uint64_t tick, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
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
                // Past one entry per key, looking at every key at the end is as cheap.
                if (sounding_.size() < 16 * 128)
                    sounding_.push_back(key);
                else
                    soundingOverflow_ = true;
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
                tempo_.addTempo(tick, (std::uint32_t(data[0]) << 16) | (data[1] << 8) | data[2]);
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
        if (result_.warnings.size() < ReadResult::kMaxWarnings)
            result_.warnings.push_back(
                {fileOffset_ + static_cast<std::size_t>(p_ - begin_), std::move(message)});
    }

    static void endNote(Note& n, std::uint64_t tick) {
        const std::uint64_t len = tick - n.startTick;
        n.length = len > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(len);
    }

    TempoMap& tempo_;
    ReadResult& result_;
    // The chunk being read.
    const unsigned char* p_ = nullptr;
    const unsigned char* begin_ = nullptr;
    const unsigned char* end_ = nullptr;
    std::size_t fileOffset_ = 0;
    std::size_t guess_ = 0;
    bool damaged_ = false;
    bool skippedSystem_ = false; // one warning of each kind per chunk is enough
    bool clippedData_ = false;
    std::uint16_t chunkChannels_ = 0; // channels with notes in this chunk
    std::optional<std::string> name_; // its first track name
    // Sounding notes per channel and pitch, oldest first: a list threaded through their lengths,
    // which hold the index of the next sounding note of the pitch until the note ends.
    std::array<std::uint32_t, 16 * 128> head_;
    std::array<std::uint32_t, 16 * 128> tail_;
    std::vector<std::uint16_t> sounding_; // the keys whose list was started in this chunk
    bool soundingOverflow_ = false;       // more starts than keys: every key is looked at
    // What the chunks gave, per channel.
    std::array<std::vector<Note>, 16> notes_;
    std::array<int, 16> contributors_{};
    std::array<int, 16> firstSource_{};
    std::array<std::optional<std::string>, 16> names_;
    std::uint64_t eventCount_ = 0;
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

// The chunks of a standard MIDI file that starts `base` bytes into the file (the offsets of
// diagnostics count from the start of the file).
ReadResult readChunks(std::string_view bytes, std::size_t base, ReadResult result) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < 14 || bytes.substr(0, 4) != "MThd")
        return fail(std::move(result), "not a standard MIDI file", base);
    const std::uint32_t headerLen = be32(data + 4);
    if (headerLen < 6) return fail(std::move(result), "header chunk too short", base + 4);
    if (headerLen > size - 8) return fail(std::move(result), "header chunk longer than the file", base + 4);

    Sequence seq;
    seq.format = be16(data + 8);
    seq.declaredTrackCount = be16(data + 10);
    if (seq.format > 2) {
        // Read as format 1 when its tracks read; without any track it is an error below.
        result.warnings.push_back(
            {base + 8, "unknown format " + std::to_string(seq.format) + " read as format 1"});
        seq.format = 1;
    }
    TimeDivision division;
    if (!TimeDivision::fromHeader(be16(data + 12), division))
        return fail(std::move(result), "invalid time division", base + 12);
    seq.tempoMap = TempoMap(division);

    TrackReader reader(seq.tempoMap, result);
    int chunks = 0;
    std::size_t pos = 8 + static_cast<std::size_t>(headerLen);
    while (pos < size) {
        if (size - pos < 8) {
            if (result.warnings.size() < ReadResult::kMaxWarnings)
                result.warnings.push_back({base + pos, "trailing bytes after the last chunk ignored"});
            break;
        }
        const std::uint32_t len = be32(data + pos + 4);
        const bool isTrack = bytes.substr(pos, 4) == "MTrk";
        const std::size_t body = pos + 8;
        std::size_t bodyEnd = body + len;
        if (len > size - body) {
            // Truncated files are common; the chunk is read as far as the file goes.
            if (result.warnings.size() < ReadResult::kMaxWarnings)
                result.warnings.push_back({base + pos + 4, "chunk length past the end of the file"});
            bodyEnd = size;
        }
        if (isTrack) reader.parse(data + body, data + bodyEnd, base + body, chunks++);
        pos = bodyEnd;
    }
    if (chunks == 0) return fail(std::move(result), "no track chunk", base + pos);
    seq.trackChunks = chunks;
    seq.tempoMap.finish();
    reader.finish(seq);
    result.sequence = std::move(seq);
    return result;
}

} // namespace

ReadResult read(std::string_view bytes) {
    ReadResult result;
    if (bytes.size() > kMaxFileSize) return fail(std::move(result), "file too large for an audition tune", 0);
    // A RIFF MIDI file (.rmi) carries a standard MIDI file in its "data" chunk.
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "RMID") {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        for (std::size_t at = 12; bytes.size() - at >= 8;) {
            const std::size_t len = le32(b + at + 4);
            const std::size_t body = at + 8;
            if (bytes.substr(at, 4) == "data")
                return readChunks(bytes.substr(body, std::min(len, bytes.size() - body)), body,
                                  std::move(result));
            if (len >= bytes.size() - body) break;
            at = body + len + (len & 1); // chunks are padded to an even length
        }
        return fail(std::move(result), "RIFF MIDI file without a data chunk", 0);
    }
    return readChunks(bytes, 0, std::move(result));
}

ReadResult readFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return fail({}, "cannot read the file: " + ec.message(), 0);
    if (size > kMaxFileSize) return fail({}, "file too large for an audition tune", 0);
    const auto bytes = readFileBytes(path);
    if (!bytes) return fail({}, "cannot read the file", 0);
    return read(*bytes);
}

} // namespace ondrelle::smf
