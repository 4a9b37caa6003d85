#include "midi/ODMIDIFile.h"

#include "util/FileUtil.h"
#include "util/Log.h"

#include <algorithm>
#include <cstring>

namespace ondrelle {

namespace {

void putLE(std::uint8_t* p, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint64_t getLE(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Archives are written by this program from tunes of at most a few hundred megabytes.
constexpr std::uintmax_t kMaxArchiveSize = 1024u * 1024u * 1024u;

/// Sorts in `event_cmp` order. Tunes shorter than 78 hours (times below 2^48 ns) sort on one
/// packed key, which is several times faster for long files.
void sortRecords(std::vector<ODMIDIFile::Record>& records) {
    constexpr std::uint64_t kLimit = 1ull << 48;
    const bool packable = std::all_of(records.begin(), records.end(),
                                      [](const ODMIDIFile::Record& r) { return r.time < kLimit; });
    if (!packable) {
        std::sort(records.begin(), records.end(),
                  [](const ODMIDIFile::Record& a, const ODMIDIFile::Record& b) {
                      return ODMIDIFile::event_cmp(a, b) < 0;
                  });
        return;
    }
    struct Keyed {
        std::uint64_t key; // time, note, velocity
        std::uint8_t track;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(records.size());
    for (const auto& r : records)
        keyed.push_back({r.time << 16 | std::uint64_t(r.note) << 8 | r.velocity, r.track});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        records[i] = {keyed[i].key >> 16, std::uint8_t(keyed[i].key >> 8), std::uint8_t(keyed[i].key),
                      keyed[i].track};
}

} // namespace

std::unique_ptr<ODMIDIFile> ODMIDIFile::midiFileFromSMFPath(const std::filesystem::path& path) {
    auto f = std::make_unique<ODMIDIFile>();
    if (!f->parseSMFAtPath(path)) return nullptr;
    return f;
}

bool ODMIDIFile::parseSMFAtPath(const std::filesystem::path& path) {
    const smf::ReadResult r = smf::readFile(path);
    if (!r.ok()) {
        lastError_ = r.error;
        return false;
    }
    parseSequence(*r.sequence);
    return true;
}

bool ODMIDIFile::parseSMFBytes(std::string_view bytes) {
    const smf::ReadResult r = smf::read(bytes);
    if (!r.ok()) {
        lastError_ = r.error;
        return false;
    }
    parseSequence(*r.sequence);
    return true;
}

void ODMIDIFile::parseSequence(const smf::Sequence& seq) {
    lastError_.clear();
    std::vector<Record> records;
    records.reserve(seq.noteCount() * 2);
    std::vector<TrackEntry> tracks;
    std::uint64_t shift = kMaxStartShift;
    // Track 0 holds the channel-less events and is not read. Track numbers are one byte; the
    // split gives at most 17 tracks.
    for (std::size_t ti = 1; ti < seq.tracks.size() && ti < 256; ++ti) {
        const smf::Track& t = seq.tracks[ti];
        if (t.notes.empty()) continue;
        const auto number = static_cast<std::uint8_t>(ti);
        for (const smf::Note& n : t.notes) {
            records.push_back({seq.tempoMap.nanosAtTick(n.startTick), n.note, n.velocity, number});
            records.push_back({seq.tempoMap.nanosAtTick(n.endTick()), n.note, 0, number});
        }
        shift = std::min(shift, seq.tempoMap.nanosAtTick(t.notes.front().startTick));
        tracks.push_back({t.name ? *t.name : "Track " + std::to_string(ti), 1, static_cast<int>(ti)});
    }
    if (shift > 0 && !records.empty()) {
        ODLogf("adjusting start times by: %f", static_cast<double>(shift) / 1e9);
        for (Record& r : records)
            r.time -= shift;
    }
    startShift_ = records.empty() ? 0 : shift;
    sortRecords(records);
    setRecords(records);
    trackArray_ = std::move(tracks);
    tracksHaveChanged_ = false;
    cachedPktList_.reset();
}

void ODMIDIFile::setRecords(const std::vector<Record>& records) {
    data_.assign(records.size() * kRecordSize, 0);
    std::uint8_t* p = data_.data();
    for (const Record& r : records) {
        putLE(p, r.time, 8);
        p[8] = r.note;
        p[9] = r.velocity;
        p[10] = r.track;
        p += kRecordSize;
    }
    numEvents_ = static_cast<std::int64_t>(records.size());
}

int ODMIDIFile::event_cmp(const Record& a, const Record& b) {
    if (a.time != b.time) return a.time < b.time ? -1 : 1;
    if (a.note != b.note) return a.note < b.note ? -1 : 1;
    if (a.velocity != b.velocity) return a.velocity < b.velocity ? -1 : 1;
    return 0;
}

ODMIDIFile::Record ODMIDIFile::recordAtIndex(std::size_t i) const {
    const std::uint8_t* p = data_.data() + i * kRecordSize;
    return {getLE(p, 8), p[8], p[9], p[10]};
}

void ODMIDIFile::setTrackArray(std::vector<TrackEntry> tracks) {
    trackArray_ = std::move(tracks);
    tracksHaveChanged_ = true;
}

void ODMIDIFile::setData(std::vector<std::uint8_t> data) {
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

const std::vector<std::uint8_t>& ODMIDIFile::midiPacketList() {
    if (cachedPktList_ && !tracksHaveChanged_) return *cachedPktList_;
    cachedPktList_.reset();
    bool on[256] = {};
    for (int t : trackSet())
        if (t >= 0 && t < 256) on[t] = true;

    std::vector<std::uint8_t> list(kPacketListHeader, 0);
    list.reserve(kPacketListHeader + data_.size() / kRecordSize * kPacketSize);
    std::uint32_t count = 0;
    const std::uint8_t* last = nullptr; // the time, note and velocity of the last packet appended
    for (std::size_t off = 0; off + kRecordSize <= data_.size(); off += kRecordSize) {
        const std::uint8_t* r = data_.data() + off;
        if (!on[r[10]]) continue;
        // A note that two switched-on tracks play at the same moment goes out once.
        if (last && std::memcmp(last, r, 10) == 0) continue;
        last = r;
        const std::size_t at = list.size();
        list.resize(at + kPacketSize);
        std::uint8_t* p = list.data() + at;
        std::memcpy(p, r, 8);
        putLE(p + 8, 3, 2);
        p[10] = 0x90;
        p[11] = r[8];
        p[12] = r[9];
        ++count;
    }
    putLE(list.data(), count, 4);
    tracksHaveChanged_ = false;
    cachedPktList_ = std::move(list);
    return *cachedPktList_;
}

std::uint32_t ODMIDIFile::packetCount(const std::vector<std::uint8_t>& list) {
    if (list.size() < kPacketListHeader) return 0;
    const auto declared = static_cast<std::uint32_t>(getLE(list.data(), 4));
    const auto room = static_cast<std::uint32_t>((list.size() - kPacketListHeader) / kPacketSize);
    return std::min(declared, room);
}

ODMIDIFile::Packet ODMIDIFile::packetAt(const std::vector<std::uint8_t>& list, std::size_t i) {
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
        if (number->toInt() < 1 || number->toInt() > 255) return nullptr;
        entries.push_back({name->toString(), active->toInt(), static_cast<int>(number->toInt())});
    }
    auto f = std::make_unique<ODMIDIFile>();
    f->data_ = bytes;
    f->numEvents_ = count->toInt();
    f->trackArray_ = std::move(entries);
    return f;
}

std::unique_ptr<ODMIDIFile> ODMIDIFile::open(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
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
