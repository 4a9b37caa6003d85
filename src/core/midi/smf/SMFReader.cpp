#include "midi/smf/SMFReader.h"

#include "util/FileUtil.h"

#include <algorithm>
#include <array>
#include <limits>
#include <system_error>

namespace ondrelle::smf {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint16_t be16(const unsigned char* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

/// What one track chunk gave.
struct SourceTrack {
    std::optional<std::string> name;
    std::vector<Note> notes;       // in note-on order, so by start tick
    std::uint16_t channelMask = 0; // the channels of its notes
    std::array<std::size_t, 16> perChannel{};
};

class TrackParser {
public:
    TrackParser(const unsigned char* begin, const unsigned char* end, std::size_t fileOffset, TempoMap& tempo,
                ReadResult& result, std::uint64_t& eventCount)
        : p_(begin)
        , begin_(begin)
        , end_(end)
        , fileOffset_(fileOffset)
        , tempo_(tempo)
        , result_(result)
        , eventCount_(eventCount) {
        head_.fill(kNone);
        tail_.fill(kNone);
        // A note takes at least six bytes (two events under running status); reserving for that
        // saves the regrowth of long tracks and never exceeds the chunk's share of the file.
        const auto guess = static_cast<std::size_t>(end - begin) / 6 + 1;
        track_.notes.reserve(guess);
    }

    SourceTrack parse() {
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
                if ((p_[0] & 0x80) || (need == 2 && (p_[1] & 0x80))) {
                    warn("status byte where a data byte belongs; rest of the track skipped");
                    break;
                }
                channelEvent(tick, status, p_[0], need == 2 ? p_[1] : 0);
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
                warn("unknown status byte; rest of the track skipped");
                break;
            }
        }
        if (!ended && !damaged_) warn("track has no end-of-track event");
        // A note still sounding at the end of its track ends there.
        for (std::uint32_t idx : head_)
            while (idx != kNone) {
                Note& n = track_.notes[idx];
                idx = n.length;
                end(n, tick);
            }
        eventCount_ += events;
        return std::move(track_);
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
        if (kind == 0x90 && d2 > 0) {
            const auto idx = static_cast<std::uint32_t>(track_.notes.size());
            track_.notes.push_back({tick, kNone, ch, d1, d2, 0});
            track_.channelMask |= std::uint16_t(1u << ch);
            ++track_.perChannel[ch];
            const std::size_t key = ch * 128u + d1;
            if (tail_[key] == kNone)
                head_[key] = idx;
            else
                track_.notes[tail_[key]].length = idx;
            tail_[key] = idx;
        } else if (kind == 0x80 || kind == 0x90) {
            // A note-off (or a note-on with velocity 0) ends the oldest sounding note of that pitch.
            const std::size_t key = ch * 128u + d1;
            const std::uint32_t idx = head_[key];
            if (idx == kNone) return;
            const std::uint32_t next = track_.notes[idx].length;
            end(track_.notes[idx], tick);
            track_.notes[idx].releaseVelocity = kind == 0x80 ? d2 : 0;
            head_[key] = next;
            if (head_[key] == kNone) tail_[key] = kNone;
        }
    }

    void metaEvent(std::uint64_t tick, std::uint8_t type, const unsigned char* data, std::uint32_t len) {
        if (type == 0x03 && len > 0 && !track_.name) {
            std::string name;
            name.reserve(len);
            // Track names are ASCII; other bytes have no agreed encoding and become "?".
            for (std::uint32_t i = 0; i < len; ++i)
                name.push_back(data[i] < 0x80 ? char(data[i]) : '?');
            track_.name = std::move(name);
        } else if (type == 0x51) {
            if (len >= 3)
                tempo_.addTempo(tick, (std::uint32_t(data[0]) << 16) | (data[1] << 8) | data[2]);
            else
                warn("tempo event shorter than three bytes ignored");
        }
    }

    void warn(std::string message) {
        damaged_ = true;
        if (result_.warnings.size() < ReadResult::kMaxWarnings)
            result_.warnings.push_back(
                {fileOffset_ + static_cast<std::size_t>(p_ - begin_), std::move(message)});
    }

    const unsigned char* p_;
    const unsigned char* begin_;
    const unsigned char* end_;
    std::size_t fileOffset_;
    TempoMap& tempo_;
    ReadResult& result_;
    std::uint64_t& eventCount_;
    bool damaged_ = false;
    SourceTrack track_;
    static void end(Note& n, std::uint64_t tick) {
        const std::uint64_t len = tick - n.startTick;
        n.length = len > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(len);
    }

    // Sounding notes per channel and pitch, oldest first: a list threaded through their lengths,
    // which hold the index of the next sounding note of the pitch until the note ends.
    std::array<std::uint32_t, 16 * 128> head_;
    std::array<std::uint32_t, 16 * 128> tail_;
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

ReadResult read(std::string_view bytes) {
    ReadResult result;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size > kMaxFileSize) return fail(std::move(result), "file too large for an audition tune", 0);
    if (size < 14 || bytes.substr(0, 4) != "MThd")
        return fail(std::move(result), "not a standard MIDI file", 0);
    const std::uint32_t headerLen = be32(data + 4);
    if (headerLen < 6) return fail(std::move(result), "header chunk too short", 4);
    if (headerLen > size - 8) return fail(std::move(result), "header chunk longer than the file", 4);

    Sequence seq;
    seq.format = be16(data + 8);
    seq.declaredTrackCount = be16(data + 10);
    if (seq.format > 2) return fail(std::move(result), "unknown format " + std::to_string(seq.format), 8);
    TimeDivision division;
    if (!TimeDivision::fromHeader(be16(data + 12), division))
        return fail(std::move(result), "invalid time division", 12);
    seq.tempoMap = TempoMap(division);

    std::vector<SourceTrack> sources;
    std::size_t pos = 8 + static_cast<std::size_t>(headerLen);
    while (pos < size) {
        if (size - pos < 8) {
            result.warnings.push_back({pos, "trailing bytes after the last chunk ignored"});
            break;
        }
        const std::uint32_t len = be32(data + pos + 4);
        const bool isTrack = bytes.substr(pos, 4) == "MTrk";
        std::size_t body = pos + 8;
        std::size_t bodyEnd = body + len;
        if (len > size - body) {
            // Truncated files are common; the chunk is read as far as the file goes.
            if (result.warnings.size() < ReadResult::kMaxWarnings)
                result.warnings.push_back({pos + 4, "chunk length past the end of the file"});
            bodyEnd = size;
        }
        if (isTrack) {
            TrackParser parser(data + body, data + bodyEnd, body, seq.tempoMap, result, seq.eventCount);
            sources.push_back(parser.parse());
        }
        pos = bodyEnd;
    }
    if (sources.empty()) return fail(std::move(result), "no track chunk", pos);
    seq.trackChunks = static_cast<int>(sources.size());
    seq.tempoMap.finish();

    // The channel split: track 0, then one track per channel used.
    std::array<std::size_t, 16> perChannel{};
    std::array<int, 16> contributors{};
    std::array<int, 16> firstSource{};
    firstSource.fill(-1);
    for (std::size_t si = 0; si < sources.size(); ++si) {
        for (int ch = 0; ch < 16; ++ch) {
            if (!(sources[si].channelMask & (1u << ch))) continue;
            if (contributors[ch]++ == 0) firstSource[ch] = static_cast<int>(si);
        }
        for (int ch = 0; ch < 16; ++ch)
            perChannel[ch] += sources[si].perChannel[ch];
    }
    seq.tracks.emplace_back();
    std::array<int, 16> trackOf{};
    trackOf.fill(-1);
    for (int ch = 0; ch < 16; ++ch) {
        if (perChannel[ch] == 0) continue;
        Track t;
        t.channel = ch;
        t.sourceTrack = firstSource[ch];
        t.name = sources[static_cast<std::size_t>(firstSource[ch])].name;
        SourceTrack& only = sources[static_cast<std::size_t>(firstSource[ch])];
        // A source track that alone holds one channel hands its notes over without a copy.
        if (contributors[ch] == 1 && only.channelMask == (1u << ch))
            t.notes = std::move(only.notes);
        else
            t.notes.reserve(perChannel[ch]);
        trackOf[ch] = static_cast<int>(seq.tracks.size());
        seq.tracks.push_back(std::move(t));
    }
    for (SourceTrack& s : sources) {
        if (s.notes.empty()) continue; // handed over above
        for (const Note& n : s.notes)
            seq.tracks[static_cast<std::size_t>(trackOf[n.channel])].notes.push_back(n);
    }
    for (int ch = 0; ch < 16; ++ch)
        if (contributors[ch] > 1) {
            auto& notes = seq.tracks[static_cast<std::size_t>(trackOf[ch])].notes;
            std::stable_sort(notes.begin(), notes.end(),
                             [](const Note& a, const Note& b) { return a.startTick < b.startTick; });
        }
    result.sequence = std::move(seq);
    return result;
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
