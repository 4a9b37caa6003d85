#include "midi/ODMIDIFile.h"

#include "midi/smf/Threads.h"
#include "util/FileUtil.h"
#include "util/Log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <iterator>

namespace ondrelle {

namespace {

// Byte i takes the bits from 8 * i up, so the lowest byte comes first whatever the machine's own
// order: `putLE(p, 3, 2)` stores 03 00.
void putLE(std::uint8_t* p, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint64_t getLE(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    // Starts at the last and highest byte, so each shift makes room for the next lower one: 2C 01
    // gives 0x01, then 0x012C = 300.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Archives are written by this program from tunes of at most a few hundred megabytes.
constexpr std::uintmax_t kMaxArchiveSize = 1024u * 1024u * 1024u;

/// A record's place in `event_cmp` order: time, then note and velocity (note << 8 | velocity).
/// The track number rides along and does not count.
struct Key {
    std::uint64_t time;
    std::uint16_t noteVelocity;
    std::uint8_t track;
    bool operator<(const Key& o) const {
        return time != o.time ? time < o.time : noteVelocity < o.noteVelocity;
    }
    bool operator<=(const Key& o) const { return !(o < *this); }
};

/// One track's records in `event_cmp` order. Its notes come in start order, so the note-ons are
/// ordered already (only notes starting together are sorted among themselves); the note-offs
/// wait in a heap holding the notes still sounding, and leave it in order between the note-ons.
void trackRecords(const smf::Track& t, std::uint8_t track, const smf::TempoMap& map, std::vector<Key>& out) {
    smf::TempoMap::Cursor starts(map), ends(map);
    std::vector<Key> sounding; // a min-heap of note-offs
    // The standard heap functions keep the largest element in front; with the comparison turned
    // round that is the earliest note-off.
    const auto later = [](const Key& a, const Key& b) { return b < a; };
    std::vector<Key> group;
    std::size_t i = 0;
    while (i < t.notes.size()) {
        const std::uint64_t tick = t.notes[i].startTick;
        const std::uint64_t time = starts.nanosAtTick(tick);
        group.clear();
        // Ticks only grow, and so do their times: the notes starting at `time` follow each other.
        for (; i < t.notes.size(); ++i) {
            const smf::Note& n = t.notes[i];
            // Different ticks can still give the same time, so times are compared when the ticks
            // differ. Such notes must be sorted as one group, because the key order knows only
            // times.
            if (n.startTick != tick && starts.nanosAtTick(n.startTick) != time) break;
            group.push_back({time, std::uint16_t(n.note << 8 | n.velocity), track});
            // Velocity 0 marks the note-off and puts it ahead of a sounding note-on of the same
            // note at the same time, so a repeated note is released before it is struck again.
            sounding.push_back({ends.nanosAtTick(n.endTick()), std::uint16_t(n.note << 8), track});
            std::push_heap(sounding.begin(), sounding.end(), later);
        }
        if (group.size() > 1) std::sort(group.begin(), group.end());
        for (const Key& on : group) {
            // With a note-on for 64 at time 500, a waiting note-off for 60 at 500 has the lower
            // key and goes out first; one for 67 at 500 stays in the heap.
            while (!sounding.empty() && sounding.front() <= on) {
                out.push_back(sounding.front());
                std::pop_heap(sounding.begin(), sounding.end(), later);
                sounding.pop_back();
            }
            out.push_back(on);
        }
    }
    // No note-on is left to slot in, and every key still waiting lies after the last one written,
    // so a single sort finishes the track.
    std::sort(sounding.begin(), sounding.end());
    out.insert(out.end(), sounding.begin(), sounding.end());
}

/// Merges two ordered ranges; of equal keys the first range's come first. Without branches on
/// the keys, since which range goes next cannot be predicted.
template <class K, class Out> Out mergeTwo(const K* a, const K* ae, const K* b, const K* be, Out out) {
    while (a != ae && b != be) {
        const bool second = *b < *a;
        *out++ = second ? *b : *a;
        b += second;
        a += !second;
    }
    out = std::copy(a, ae, out);
    return std::copy(b, be, out);
}

/// Writes one record: the time (little-endian), note, velocity, track and a spare byte.
[[gnu::always_inline]] inline void putRecord(std::uint8_t* p, std::uint64_t time, std::uint8_t note,
                                             std::uint8_t velocity, std::uint8_t track) {
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(p, &time, 8);
    else
        putLE(p, time, 8);
    p[8] = note;
    p[9] = velocity;
    p[10] = track;
    p[11] = 0;
}

/// Writes keys as records (times moved back by `shift`), as an output iterator.
struct RecordWriter {
    using iterator_category = std::output_iterator_tag;
    using value_type = void;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = void;

    std::uint8_t* p;
    std::uint64_t shift;

    RecordWriter& operator*() { return *this; }
    RecordWriter& operator++() {
        p += ODMIDIFile::kRecordSize;
        return *this;
    }
    RecordWriter operator++(int) {
        RecordWriter before = *this;
        p += ODMIDIFile::kRecordSize;
        return before;
    }
    RecordWriter& operator=(const Key& k) {
        putRecord(p, k.time - shift, static_cast<std::uint8_t>(k.noteVelocity >> 8),
                  static_cast<std::uint8_t>(k.noteVelocity), k.track);
        return *this;
    }
};

/// Writes note keys (`smf::NoteKeys`) as records, their ticks turned into times moved back by
/// `shift` and their channels into track numbers, as an output iterator.
struct KeyRecordWriter {
    using iterator_category = std::output_iterator_tag;
    using value_type = void;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = void;

    struct State {
        smf::TempoMap::Cursor cursor;
        std::uint64_t shift = 0;
        std::array<std::uint8_t, 16> trackOf{};
    };
    std::uint8_t* p;
    // Held by value, so that in the merge's loop it stays in registers: the record bytes written
    // through `p` cannot alias a local.
    State s;

    KeyRecordWriter& operator*() { return *this; }
    KeyRecordWriter& operator++() {
        p += ODMIDIFile::kRecordSize;
        return *this;
    }
    KeyRecordWriter operator++(int) {
        KeyRecordWriter before = *this;
        p += ODMIDIFile::kRecordSize;
        return before;
    }
    KeyRecordWriter& operator=(std::uint64_t k) {
        // Worked out for every key: whether a key has the tick of the one before it cannot be
        // predicted, and the quick way costs less than a wrong guess.
        putRecord(p, s.cursor.nanosAtTick(k >> 32) - s.shift, static_cast<std::uint8_t>(k >> 24),
                  static_cast<std::uint8_t>(k >> 16), s.trackOf[(k >> 8) & 0x0F]);
        return *this;
    }
};

// No key has its low byte set, so the largest number marks an exhausted run.
constexpr std::uint64_t kDone = smf::NoteKeys::kEnd;
static_assert(kDone == ~std::uint64_t(0));

/// An ordered run of note keys, [begin, end); reading `*end` is allowed (it is the next run's
/// first key, or `kDone`).
struct KeyRun {
    const std::uint64_t* begin;
    const std::uint64_t* end;
    [[nodiscard]] std::size_t size() const { return static_cast<std::size_t>(end - begin); }
};

/// A merge of up to four ordered runs of note keys, a key at a time, without branches on the
/// keys; of equal keys the earlier run's come first.
class FourWayMerge {
public:
    /// Run r is [from[r], to[r]); reading one past a run's end must be allowed.
    FourWayMerge(const std::array<const std::uint64_t*, 4>& from,
                 const std::array<const std::uint64_t*, 4>& to)
        : p0_(from[0])
        , p1_(from[1])
        , p2_(from[2])
        , p3_(from[3])
        , e0_(to[0])
        , e1_(to[1])
        , e2_(to[2])
        , e3_(to[3]) {
        reload();
    }

    /// Writes the smallest head to `out` and moves on.
    template <class Out> [[gnu::always_inline]] void step(Out& out) {
        const bool b01 = h1_ < h0_;
        const bool b23 = h3_ < h2_;
        const std::uint64_t m01 = b01 ? h1_ : h0_;
        const std::uint64_t m23 = b23 ? h3_ : h2_;
        const bool b = m23 < m01;
        *out = b ? m23 : m01;
        ++out;
        p0_ += !b & !b01;
        p1_ += !b & b01;
        p2_ += b & !b23;
        p3_ += b & b23;
        reload();
    }

private:
    // The head of a run, read whether or not the run is exhausted (it reads the next run's first
    // key or the end mark then), so that the choice is a conditional move.
    static std::uint64_t head(const std::uint64_t* p, const std::uint64_t* e) {
        const std::uint64_t v = *p;
        return p < e ? v : kDone;
    }
    [[gnu::always_inline]] void reload() {
        h0_ = head(p0_, e0_);
        h1_ = head(p1_, e1_);
        h2_ = head(p2_, e2_);
        h3_ = head(p3_, e3_);
    }
    const std::uint64_t *p0_, *p1_, *p2_, *p3_;
    const std::uint64_t *e0_, *e1_, *e2_, *e3_;
    std::uint64_t h0_ = 0, h1_ = 0, h2_ = 0, h3_ = 0;
};

/// Merges up to four ordered runs of note keys, `n` keys in all, into records. The keys are cut
/// by value into parts of about equal size, each merged on its own into its own slice of the
/// records. A task merges two neighbouring parts, a step of each in turn, since each merge waits
/// on its own last choice and the two overlap; one thread has one task, several threads take
/// four tasks each in turn, so that a thread slowed by others on the machine holds up little. Any cuts give
/// the same records (equal keys make equal records, so where parts split among equal keys does not matter);
/// the cuts are taken from a sorted sample of the keys, so that the parts come out about equal.
void mergeFour(const std::vector<KeyRun>& runs, std::size_t n, const KeyRecordWriter& out, unsigned threads) {
    std::array<const std::uint64_t*, 4> from{}, to{};
    static constexpr std::uint64_t kNoKeys[1] = {kDone};
    for (std::size_t r = 0; r < 4; ++r) {
        from[r] = r < runs.size() ? runs[r].begin : kNoKeys;
        to[r] = r < runs.size() ? runs[r].end : kNoKeys;
    }
    threads = std::max(1u, threads);
    const std::size_t tasks = threads == 1 ? 1 : 4 * std::size_t(threads);
    const std::size_t parts = 2 * tasks;
    // Some 64 samples per part, at even steps through every run.
    std::vector<std::uint64_t> sample;
    const std::size_t step = std::max<std::size_t>(1, n / (64 * parts));
    sample.reserve(n / step + 4);
    for (std::size_t r = 0; r < 4; ++r)
        for (const std::uint64_t* p = from[r]; p < to[r]; p += std::min<std::size_t>(step, to[r] - p))
            sample.push_back(*p);
    std::sort(sample.begin(), sample.end());
    // Part j starts at the first key not below its cut, in every run.
    const auto cut = [&](std::size_t j, std::array<const std::uint64_t*, 4>& at) {
        if (j == 0 || j == parts || sample.empty()) {
            at = j == 0 ? from : to;
            return j == 0 ? std::size_t(0) : n;
        }
        const std::uint64_t v = sample[j * sample.size() / parts];
        std::size_t below = 0;
        for (std::size_t r = 0; r < 4; ++r) {
            at[r] = std::lower_bound(from[r], to[r], v);
            below += static_cast<std::size_t>(at[r] - from[r]);
        }
        return below;
    };
    std::atomic<std::size_t> nextTask{0};
    const auto task = [&](std::size_t t) {
        std::array<const std::uint64_t*, 4> a{}, b{}, c{};
        const std::size_t atA = cut(2 * t, a), atB = cut(2 * t + 1, b), atC = cut(2 * t + 2, c);
        FourWayMerge first(a, b), second(b, c);
        KeyRecordWriter outFirst = out, outSecond = out;
        outFirst.p += atA * ODMIDIFile::kRecordSize;
        outSecond.p += atB * ODMIDIFile::kRecordSize;
        const std::size_t lower = atB - atA, upper = atC - atB;
        const std::size_t both = std::min(lower, upper);
        for (std::size_t i = 0; i < both; ++i) {
            first.step(outFirst);
            second.step(outSecond);
        }
        for (std::size_t i = both; i < lower; ++i)
            first.step(outFirst);
        for (std::size_t i = both; i < upper; ++i)
            second.step(outSecond);
    };
    smf::runParts(threads, [&](std::size_t) {
        for (std::size_t t = nextTask++; t < tasks; t = nextTask++)
            task(t);
    });
}

/// Merges the ordered runs of note keys into records: pair by pair down to four (the pairs of a
/// pass side by side), then the four at once.
void mergeKeyRuns(std::vector<KeyRun> runs, std::size_t n, const KeyRecordWriter& out, unsigned threads) {
    std::vector<std::uint64_t> buffers[2];
    for (int pass = 0; runs.size() > 4; ++pass) {
        std::vector<std::uint64_t>& to = buffers[pass % 2];
        if (to.empty()) {
            to.resize(n + 1);
            to[n] = kDone; // what the last run's end reads
        }
        std::vector<KeyRun> merged((runs.size() + 1) / 2);
        std::vector<std::size_t> at(merged.size() + 1, 0);
        for (std::size_t m = 0; m < merged.size(); ++m)
            at[m + 1] = at[m] + runs[2 * m].size() + (2 * m + 1 < runs.size() ? runs[2 * m + 1].size() : 0);
        const std::size_t parts = std::min<std::size_t>(std::max(1u, threads), merged.size());
        smf::runParts(parts, [&](std::size_t t) {
            for (std::size_t m = t; m < merged.size(); m += parts) {
                const KeyRun a = runs[2 * m];
                const KeyRun b = 2 * m + 1 < runs.size() ? runs[2 * m + 1] : KeyRun{a.end, a.end};
                mergeTwo(a.begin, a.end, b.begin, b.end, to.data() + at[m]);
            }
        });
        for (std::size_t m = 0; m < merged.size(); ++m)
            merged[m] = {to.data() + at[m], to.data() + at[m + 1]};
        runs = std::move(merged);
    }
    mergeFour(runs, n, out, threads);
}

/// Merges the ordered runs of `keys` that start at `starts` (and end at the next or the end)
/// pair by pair; the last merge writes the records.
template <class K, class Writer>
void mergeRuns(std::vector<K>& keys, std::vector<std::size_t> starts, Writer out) {
    if (starts.size() > 2) {
        std::vector<K> other(keys.size());
        while (starts.size() > 2) {
            std::vector<std::size_t> merged;
            for (std::size_t r = 0; r < starts.size(); r += 2) {
                const K* base = keys.data();
                const std::size_t a = starts[r];
                const std::size_t b = r + 1 < starts.size() ? starts[r + 1] : keys.size();
                const std::size_t e = r + 2 < starts.size() ? starts[r + 2] : keys.size();
                mergeTwo(base + a, base + b, base + b, base + e, other.data() + a);
                merged.push_back(a);
            }
            keys.swap(other);
            starts = std::move(merged);
        }
    }
    if (starts.size() == 2)
        mergeTwo(keys.data(), keys.data() + starts[1], keys.data() + starts[1], keys.data() + keys.size(),
                 out);
    else
        std::copy(keys.begin(), keys.end(), out);
}

} // namespace

// On failure the error text is lost with the object; a caller that wants `lastError()` has to use
// `parseSMFAtPath` on its own object.
std::unique_ptr<ODMIDIFile> ODMIDIFile::midiFileFromSMFPath(const std::filesystem::path& path) {
    auto f = std::make_unique<ODMIDIFile>();
    if (!f->parseSMFAtPath(path)) return nullptr;
    return f;
}

bool ODMIDIFile::parseSMFAtPath(const std::filesystem::path& path) {
    const auto bytes = smf::fileBytes(path, lastError_);
    return bytes && parseSMFBytes(*bytes);
}

bool ODMIDIFile::parseSMFBytes(std::string_view bytes) {
    // The notes go from the bytes to the records as keys, without notes in between; the few
    // files whose times keys cannot hold take the way through the sequence.
    smf::NoteKeys keys;
    if (!smf::readNoteKeys(bytes, keys, lastError_)) return false;
    if (!keys.needsRead) {
        parseNoteKeys(keys);
        return true;
    }
    const smf::ReadResult r = smf::read(bytes);
    if (!r.ok()) {
        lastError_ = r.error;
        return false;
    }
    parseSequence(*r.sequence);
    return true;
}

void ODMIDIFile::parseNoteKeys(smf::NoteKeys& keys) {
    lastError_.clear();
    // The tracks are those `read` splits the file into: track 0 without notes, then one per
    // channel with notes in channel order.
    std::vector<TrackEntry> tracks;
    KeyRecordWriter::State state{smf::TempoMap::Cursor(keys.tempoMap)};
    int track = 0;
    for (int ch = 0; ch < 16; ++ch) {
        if (!(keys.channels & (1u << ch))) continue;
        state.trackOf[ch] = static_cast<std::uint8_t>(++track);
        tracks.push_back({keys.names[ch] ? *keys.names[ch] : "Track " + std::to_string(track), 1, track});
    }
    std::vector<KeyRun> runs;
    std::uint64_t first = ~std::uint64_t(0);
    for (const smf::NoteKeys::Run& r : keys.runs) {
        const std::uint64_t* block = keys.blocks[r.block].data();
        runs.push_back({block + r.begin, block + r.end});
        first = std::min(first, block[r.begin]);
    }
    const std::uint64_t shift =
        keys.keyCount == 0 ? 0 : std::min(kMaxStartShift, keys.tempoMap.nanosAtTick(first >> 32));
    if (shift > 0) ODLogf("adjusting start times by: %f", static_cast<double>(shift) / 1e9);
    startShift_ = shift;
    state.shift = shift;
    data_.resize(keys.keyCount * kRecordSize);
    mergeKeyRuns(std::move(runs), keys.keyCount, KeyRecordWriter{data_.data(), state}, keys.threads);
    numEvents_ = static_cast<std::int64_t>(keys.keyCount);
    trackArray_ = std::move(tracks);
    tracksHaveChanged_ = false;
    cachedPktList_.reset();
}

void ODMIDIFile::parseSequence(const smf::Sequence& seq) {
    lastError_.clear();
    std::vector<TrackEntry> tracks;
    std::vector<Key> keys;
    std::vector<std::size_t> runs; // where each track's records start in `keys`
    std::size_t total = 0;
    for (const smf::Track& t : seq.tracks)
        total += t.notes.size() * 2;
    // Each note gives two keys, a note-on and a note-off, so this is enough room for all of them.
    keys.reserve(total);
    // Starts at the cap and drops to the earliest first note. First notes at 2 s and 5 s give a
    // shift of 2 s; a tune that begins at 90 s is moved by 60 s and begins at 30 s.
    std::uint64_t shift = kMaxStartShift;
    // Track 0 holds the channel-less events and is not read. Track numbers are one byte; the
    // split gives at most 17 tracks.
    for (std::size_t ti = 1; ti < seq.tracks.size() && ti < 256; ++ti) {
        const smf::Track& t = seq.tracks[ti];
        // Tracks without notes get no entry, so a position in `trackArray_` is not a track number;
        // the entry stores the number itself.
        if (t.notes.empty()) continue;
        runs.push_back(keys.size());
        trackRecords(t, static_cast<std::uint8_t>(ti), seq.tempoMap, keys);
        shift = std::min(shift, seq.tempoMap.nanosAtTick(t.notes.front().startTick));
        tracks.push_back({t.name ? *t.name : "Track " + std::to_string(ti), 1, static_cast<int>(ti)});
    }
    // Without notes nothing lowered the shift from its cap, and a full minute would be logged and
    // reported.
    if (keys.empty()) shift = 0;
    if (shift > 0) ODLogf("adjusting start times by: %f", static_cast<double>(shift) / 1e9);
    startShift_ = shift;
    // Each track's records are in order already: merging them orders them all.
    data_.assign(keys.size() * kRecordSize, 0);
    // The writer works on a bare pointer, so `data_` must have its full size by now. The runs
    // stand in track order, so among equal keys the lower track comes first.
    mergeRuns(keys, std::move(runs), RecordWriter{data_.data(), shift});
    numEvents_ = static_cast<std::int64_t>(keys.size());
    trackArray_ = std::move(tracks);
    tracksHaveChanged_ = false;
    // With the flag just cleared, dropping the list is what makes `midiPacketList` build a new one
    // from these records.
    cachedPktList_.reset();
}

// Gives the same order as `Key::operator<`, and the two must stay in step. The track is left out:
// the same note at the same time on two tracks compares as 0.
int ODMIDIFile::event_cmp(const Record& a, const Record& b) {
    if (a.time != b.time) return a.time < b.time ? -1 : 1;
    if (a.note != b.note) return a.note < b.note ? -1 : 1;
    if (a.velocity != b.velocity) return a.velocity < b.velocity ? -1 : 1;
    return 0;
}

// The index is not checked; it must be below the number of whole records in `data_`.
ODMIDIFile::Record ODMIDIFile::recordAtIndex(std::size_t i) const {
    const std::uint8_t* p = data_.data() + i * kRecordSize;
    return {getLE(p, 8), p[8], p[9], p[10]};
}

// Only sets the flag, so a list handed out earlier stays in place until the next call of
// `midiPacketList`.
void ODMIDIFile::setTrackArray(std::vector<TrackEntry> tracks) {
    trackArray_ = std::move(tracks);
    tracksHaveChanged_ = true;
}

void ODMIDIFile::setData(std::vector<std::uint8_t> data) {
    // 30 bytes are cut to 24, two whole records. Nothing is sorted here: the caller supplies
    // records in `event_cmp` order.
    data.resize(data.size() - data.size() % kRecordSize);
    data_ = std::move(data);
    numEvents_ = static_cast<std::int64_t>(data_.size() / kRecordSize);
    cachedPktList_.reset();
}

bool ODMIDIFile::toggleTrack(std::size_t index) {
    if (index >= trackArray_.size()) return false;
    std::int64_t& active = trackArray_[index].active;
    active = active == 1 ? 0 : 1;
    tracksHaveChanged_ = true;
    return true;
}

std::set<int> ODMIDIFile::trackSet() const {
    std::set<int> s;
    for (const TrackEntry& e : trackArray_)
        if (e.active != 0) s.insert(e.track);
    return s;
}

std::array<bool, 256> ODMIDIFile::switchedOn() const {
    std::array<bool, 256> on{};
    for (const TrackEntry& e : trackArray_)
        if (e.active != 0 && e.track >= 0 && e.track < 256) on[static_cast<std::size_t>(e.track)] = true;
    return on;
}

ODMIDIFile::PacketReader ODMIDIFile::packets() const {
    return PacketReader(data_.data(), data_.data() + (data_.size() - data_.size() % kRecordSize),
                        switchedOn());
}

const std::vector<std::uint8_t>& ODMIDIFile::midiPacketList() {
    if (cachedPktList_ && !tracksHaveChanged_) return *cachedPktList_;
    // The list of the last choice lends its memory to the new one.
    std::vector<std::uint8_t> list;
    if (cachedPktList_) list = std::move(*cachedPktList_);
    cachedPktList_.reset();

    list.resize(kPacketListHeader + data_.size() / kRecordSize * kPacketSize);
    std::uint8_t* p = list.data() + kPacketListHeader;
    std::uint32_t count = 0;
    // Every record's packet is written where the next packet goes and kept or not by moving on
    // or not: which records are kept cannot be predicted, so the loop does not branch on it.
    // The list has room for a packet per record. Locals, since the bytes written through `p`
    // could alias the members.
    PacketFilter filter(switchedOn());
    const std::uint8_t* const records = data_.data();
    const std::size_t size = data_.size();
    for (std::size_t off = 0; off + kRecordSize <= size; off += kRecordSize) {
        const std::uint8_t* r = records + off;
        std::memcpy(p, r, 8);
        putLE(p + 8, 3, 2);
        p[10] = 0x90;
        std::memcpy(p + 11, r + 8, 2);
        const unsigned keep = filter.keep(r);
        p += keep * kPacketSize;
        count += keep;
    }
    list.resize(kPacketListHeader + std::size_t(count) * kPacketSize);
    putLE(list.data(), count, 4);
    tracksHaveChanged_ = false;
    cachedPktList_ = std::move(list);
    return *cachedPktList_;
}

// Trusts the header only as far as the bytes reach: a list of 30 bytes that declares 5 packets has
// room for (30 - 4) / 13 = 2, so the answer is 2.
std::uint32_t ODMIDIFile::packetCount(const std::vector<std::uint8_t>& list) {
    if (list.size() < kPacketListHeader) return 0;
    const auto declared = static_cast<std::uint32_t>(getLE(list.data(), 4));
    const auto room = static_cast<std::uint32_t>((list.size() - kPacketListHeader) / kPacketSize);
    return std::min(declared, room);
}

ODMIDIFile::Packet ODMIDIFile::packetAt(const std::vector<std::uint8_t>& list, std::size_t i) {
    // Packet 1 starts at byte 4 + 13 = 17. The length at bytes 8 and 9 is skipped.
    const std::uint8_t* p = list.data() + kPacketListHeader + i * kPacketSize;
    return {getLE(p, 8), p[10], p[11], p[12]};
}

Value ODMIDIFile::encodeWithCoder() const {
    Value::Array tracks;
    for (const TrackEntry& e : trackArray_) {
        Value d;
        d["name"] = Value(e.name);
        d["active"] = Value(e.active);
        d["track"] = Value(e.track);
        tracks.push_back(std::move(d));
    }
    Value archive;
    archive["data"] = Value(data_);
    archive["trackArray"] = Value(std::move(tracks));
    archive["numEvents"] = Value(numEvents_);
    return archive;
}

std::unique_ptr<ODMIDIFile> ODMIDIFile::initWithCoder(const Value& archive) {
    const Value* data = archive.find("data");
    const Value* tracks = archive.find("trackArray");
    const Value* count = archive.find("numEvents");
    if (!data || !data->isData() || !tracks || !tracks->isArray() || !count || !count->isInteger())
        return nullptr;
    const auto& bytes = data->asData();
    // The sign is tested before the cast, as a negative count would turn into a huge unsigned one.
    // 24 bytes of data go only with a count of 2.
    if (bytes.size() % kRecordSize != 0 || count->toInt() < 0 ||
        static_cast<std::uint64_t>(count->toInt()) != bytes.size() / kRecordSize)
        return nullptr;
    std::vector<TrackEntry> entries;
    for (const Value& t : tracks->asArray()) {
        const Value* name = t.find("name");
        const Value* active = t.find("active");
        const Value* number = t.find("track");
        if (!name || !name->isString() || !active || !active->isNumber() || !number || !number->isInteger())
            return nullptr;
        // The same range that `parseSequence` hands out: track 0 is not read, and a record has one
        // byte for the number.
        if (number->toInt() < 1 || number->toInt() > 255) return nullptr;
        entries.push_back({name->toString(), active->toInt(), static_cast<int>(number->toInt())});
    }
    // The object is made only after every entry has passed, so a bad archive never yields a
    // half-filled one.
    auto f = std::make_unique<ODMIDIFile>();
    f->data_ = bytes;
    f->numEvents_ = count->toInt();
    f->trackArray_ = std::move(entries);
    return f;
}

std::unique_ptr<ODMIDIFile> ODMIDIFile::open(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // The size is checked before reading, so an oversized file is refused without being loaded
    // into memory.
    if (ec || size > kMaxArchiveSize) return nullptr;
    const auto bytes = readFileBytes(path);
    if (!bytes) return nullptr;
    const auto archive = plist::parse(*bytes);
    if (!archive) return nullptr;
    return initWithCoder(*archive);
}

bool ODMIDIFile::writeToPath(const std::filesystem::path& path) const {
    return writeFileAtomically(path, plist::toBinary(encodeWithCoder()));
}

} // namespace ondrelle
