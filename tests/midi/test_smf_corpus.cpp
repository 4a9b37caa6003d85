// The test suites of other MIDI file readers, when the shared corpus is there: every file reads
// without a crash or a hang, files that are not MIDI give a one-line error, and valid files give
// the notes those readers find.
#include "ReadingThreads.h"
#include "midi/ODMIDIFile.h"
#include "midi/smf/SMFReader.h"
#include "util/FileUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace ondrelle {
namespace {

namespace fs = std::filesystem;

// A second, minimal reading written for this test: it counts the note-ons with a velocity above
// 0 in every track chunk. `clean` says whether every chunk was a plain, undamaged track (each
// event known, the chunk ending with its end-of-track event); only then is the count compared.
struct MinimalCount {
    std::size_t notes = 0;
    bool clean = false;
};

MinimalCount countNotes(std::string_view b) {
    MinimalCount result;
    auto u8 = [&](std::size_t i) { return static_cast<std::uint8_t>(b[i]); };
    auto be32 = [&](std::size_t i) {
        return (std::uint32_t(u8(i)) << 24) | (std::uint32_t(u8(i + 1)) << 16) |
               (std::uint32_t(u8(i + 2)) << 8) | u8(i + 3);
    };
    if (b.size() >= 20 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "RMID" && b.substr(12, 4) == "data")
        b = b.substr(20);
    if (b.size() < 14 || b.substr(0, 4) != "MThd") return result;
    std::size_t pos = 8 + be32(4);
    bool clean = true;
    int tracks = 0;
    while (pos + 8 <= b.size()) {
        const std::size_t len = be32(pos + 4);
        const std::size_t body = pos + 8;
        if (len > b.size() - body) return result;
        if (b.substr(pos, 4) != "MTrk") {
            pos = body + len;
            continue;
        }
        ++tracks;
        const std::size_t end = body + len;
        std::size_t p = body;
        std::uint8_t running = 0;
        bool ended = false;
        auto varLen = [&](std::size_t& v) {
            v = 0;
            for (int i = 0; i < 4 && p < end; ++i) {
                const std::uint8_t c = u8(p++);
                v = (v << 7) | (c & 0x7F);
                if (!(c & 0x80)) return true;
            }
            return false;
        };
        while (p < end && !ended) {
            std::size_t skip = 0;
            if (!varLen(skip) || p >= end) break;
            std::uint8_t status = u8(p);
            if (status & 0x80)
                ++p;
            else if (running)
                status = running;
            else
                break;
            if (status < 0xF0) {
                running = status;
                const std::size_t need = (status & 0xE0) == 0xC0 ? 1 : 2;
                if (end - p < need || (u8(p) & 0x80) || (need == 2 && (u8(p + 1) & 0x80))) break;
                if ((status & 0xF0) == 0x90 && u8(p + 1) > 0) ++result.notes;
                p += need;
            } else if (status == 0xF0 || status == 0xF7) {
                if (!varLen(skip) || skip > end - p) break;
                p += skip;
            } else if (status == 0xFF) {
                if (p >= end) break;
                const std::uint8_t type = u8(p++);
                if (!varLen(skip) || skip > end - p) break;
                p += skip;
                ended = type == 0x2F;
            } else {
                break; // anything else is damage to this reading
            }
        }
        clean = clean && ended && p == end;
        pos = end;
    }
    result.clean = clean && tracks > 0 && pos == b.size();
    return result;
}

// The peers' own expectations, where their tests or files state them.
std::optional<std::size_t> countFromJson(const fs::path& json) {
    // midi-json-parser's exact parse: one "noteOn" object per note-on event.
    const auto text = readFileBytes(json);
    if (!text) return std::nullopt;
    std::size_t n = 0;
    for (std::size_t at = text->find("\"noteOn\""); at != std::string::npos;
         at = text->find("\"noteOn\"", at + 1)) {
        const auto v = text->find("\"velocity\":", at);
        if (v != std::string::npos && std::stoi(text->substr(v + 11, 8)) > 0) ++n;
    }
    return n;
}

std::optional<std::size_t> countFromPrettyMidi(const fs::path& txt) {
    // Tone.js' ground truth: one note per line under "track" headers.
    const auto text = readFileBytes(txt);
    if (!text) return std::nullopt;
    std::size_t n = 0, lineStart = 0;
    while (lineStart < text->size()) {
        std::size_t lineEnd = text->find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text->size();
        const std::string_view line = std::string_view(*text).substr(lineStart, lineEnd - lineStart);
        if (!line.empty() && line.rfind("track", 0) != 0) ++n;
        lineStart = lineEnd + 1;
    }
    return n;
}

std::optional<std::size_t> countFromDryWetReference(const fs::path& txt) {
    // DryWetMIDI's reference: C# that builds each event; note-ons of velocity 0 are note-offs.
    const auto text = readFileBytes(txt);
    if (!text) return std::nullopt;
    std::size_t n = 0;
    for (std::size_t at = text->find("new NoteOnEvent"); at != std::string::npos;
         at = text->find("new NoteOnEvent", at + 1)) {
        const auto v = text->find("Velocity=(SevenBitNumber)", at);
        if (v != std::string::npos && std::stoi(text->substr(v + 25, 4)) > 0) ++n;
    }
    return n;
}

std::vector<std::pair<std::size_t, std::string>> diagnostics(const std::vector<smf::Diagnostic>& warnings) {
    std::vector<std::pair<std::size_t, std::string>> out;
    for (const smf::Diagnostic& d : warnings)
        out.emplace_back(d.offset, d.message);
    return out;
}

std::vector<std::pair<std::uint64_t, std::uint32_t>> changes(const smf::TempoMap& map) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> out;
    for (const smf::TempoMap::Change& c : map.changes())
        out.emplace_back(c.tick, c.microsPerQuarter);
    return out;
}

std::vector<int> notesInTimeOrder(const smf::Sequence& seq) {
    std::vector<std::pair<std::uint64_t, int>> all;
    for (const auto& t : seq.tracks)
        for (const auto& n : t.notes)
            all.push_back({n.startTick, n.note});
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> out;
    for (const auto& [tick, note] : all)
        out.push_back(note);
    return out;
}

TEST(SMFCorpus, PeersTestFilesReadAsTheyDo) {
    const fs::path root = fs::path(OD_CORPUS_DIR) / "smf";
    if (!fs::exists(root / "NOTES.md")) GTEST_SKIP() << "no corpus at " << root;

    // What the suites state, by path below smf/.
    std::map<std::string, std::size_t> expected = {
        {"ardour-evoral/TakeFive.mid", 3833}, // SMFTest.cc
        {"ardour-evoral/MetaText.mid", 2},
        {"tonejs-midi/bach/bach_format0.mid", 415}, // test/*.ts
        {"tonejs-midi/joplin/TheEntertainer.mid", 1387 + 1229},
    };
    // Files that hold no MIDI (some of them named .mid); any file without a MIDI header is such.
    const std::vector<std::string> notMidi = {
        "jazz-soft/test-empty-file.mid",
        "jazz-soft/test-not-a-midi-file.mid",
        "jazz-soft/test-syx-7e-06-01-id-request.syx",
        "midly/colorlist.txt",
        "drywetmidi/Invalid/No Header Chunk/Amanda Wilson - Gotta Let You Go.mid",
        "drywetmidi/Invalid/No Header Chunk/Ferry Corsten - Possession.mid",
        "drywetmidi/Invalid/Not Enough Bytes/Amanda Wilson - Gotta Let You Go.mid",
        "drywetmidi/Invalid/Not Enough Bytes/ICanSeeClearly.mid",
    };
    const std::vector<int> scale = {60, 62, 64, 65, 67, 69, 71, 72};

    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const std::string rel = fs::relative(path, root).generic_string();
        if (path.extension() == ".json") {
            const fs::path mid = fs::path(path).replace_extension(".mid");
            if (fs::exists(mid)) expected[fs::relative(mid, root).generic_string()] = *countFromJson(path);
        } else if (rel.size() > 8 && rel.ends_with(".mid.txt")) {
            expected[rel.substr(0, rel.size() - 4)] = *countFromPrettyMidi(path);
        } else if (rel.starts_with("drywetmidi/ValidReferences/")) {
            fs::path mid =
                root / "drywetmidi/Valid" / fs::relative(path, root / "drywetmidi/ValidReferences");
            mid.replace_extension(".mid");
            if (fs::exists(mid))
                expected[fs::relative(mid, root).generic_string()] = *countFromDryWetReference(path);
        }
    }
    ASSERT_GE(expected.size(), 17u);

    int read = 0, refused = 0, compared = 0, scales = 0;
    const auto started = std::chrono::steady_clock::now();
    for (const auto& path : files) {
        const std::string rel = fs::relative(path, root).generic_string();
        const auto bytes = readFileBytes(path);
        ASSERT_TRUE(bytes) << rel;
        const auto fileStart = std::chrono::steady_clock::now();
        const smf::ReadResult r = smf::read(*bytes);
        EXPECT_LT(std::chrono::steady_clock::now() - fileStart, std::chrono::seconds(1)) << rel;
        const bool listed = std::find(notMidi.begin(), notMidi.end(), rel) != notMidi.end();
        const bool midiHeader =
            bytes->substr(0, 4) == "MThd" || (bytes->substr(0, 4) == "RIFF" && bytes->substr(8, 4) == "RMID");
        const bool mustFail = listed || !midiHeader;
        // A header without any track chunk (the one of "Unknown Chunk Id" is named "MXrk") has
        // nothing to play; an error is as good as an empty tune there.
        const bool mayFail = bytes->find("MTrk") == std::string::npos;
        if (!r.ok()) {
            ++refused;
            EXPECT_FALSE(r.error.empty()) << rel;
            EXPECT_EQ(r.error.find('\n'), std::string::npos) << rel << ": " << r.error;
            // What a user adding the file sees: no tune.
            EXPECT_FALSE(ODMIDIFile::midiFileFromSMFPath(path)) << rel;
            if (!mustFail && !mayFail) ADD_FAILURE() << rel << " does not read: " << r.error;
            continue;
        }
        ++read;
        EXPECT_FALSE(mustFail) << rel << " reads although it holds no MIDI";
        const smf::Sequence& seq = *r.sequence;
        for (const unsigned threads : test::kReadingThreadCounts) {
            // The records made straight from the bytes are those of the sequence, and the keys
            // have its warnings and tempo map, on one thread or several.
            const test::ReadingThreadsForTest use(threads);
            smf::NoteKeys keys;
            std::string error;
            ASSERT_TRUE(smf::readNoteKeys(*bytes, keys, error)) << rel;
            EXPECT_EQ(diagnostics(keys.warnings), diagnostics(r.warnings))
                << rel << ", " << threads << " threads";
            EXPECT_EQ(changes(keys.tempoMap), changes(seq.tempoMap)) << rel << ", " << threads << " threads";
            ODMIDIFile direct, viaSequence;
            ASSERT_TRUE(direct.parseSMFBytes(*bytes)) << rel;
            viaSequence.parseSequence(seq);
            EXPECT_EQ(direct.data(), viaSequence.data()) << rel << ", " << threads << " threads";
            EXPECT_EQ(direct.trackArray(), viaSequence.trackArray()) << rel;
            EXPECT_EQ(direct.startShift(), viaSequence.startShift()) << rel;
            // Playback's packets, read from the records, are those of the packet list, with
            // every track and with the first switched off (the records are those checked above).
            if (threads != test::kReadingThreadCounts[0]) continue;
            for (int round = 0; round < 2; ++round) {
                if (round == 1 && !direct.toggleTrack(0)) break;
                const auto& list = direct.midiPacketList();
                ODMIDIFile::PacketReader reader = direct.packets();
                std::uint32_t i = 0;
                for (ODMIDIFile::Packet p; reader.next(p); ++i) {
                    ASSERT_LT(i, ODMIDIFile::packetCount(list)) << rel;
                    const ODMIDIFile::Packet want = ODMIDIFile::packetAt(list, i);
                    EXPECT_EQ(std::make_tuple(p.timestamp, p.status, p.note, p.velocity),
                              std::make_tuple(want.timestamp, want.status, want.note, want.velocity))
                        << rel << ", packet " << i;
                }
                EXPECT_EQ(i, ODMIDIFile::packetCount(list)) << rel;
            }
        }
        if (const auto it = expected.find(rel); it != expected.end()) {
            ++compared;
            EXPECT_EQ(seq.noteCount(), it->second) << rel;
        } else if (const MinimalCount minimal = countNotes(*bytes); minimal.clean) {
            ++compared;
            EXPECT_EQ(seq.noteCount(), minimal.notes) << rel;
        }
        // jazz-soft's files say what must be heard: a C-major scale, also after an illegal message.
        if (rel.starts_with("jazz-soft/test-illegal-message-") || rel == "jazz-soft/test-c-major-scale.mid") {
            ++scales;
            EXPECT_EQ(notesInTimeOrder(seq), scale) << rel;
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_GE(read, 120);
    EXPECT_GE(refused, static_cast<int>(notMidi.size()));
    EXPECT_GE(compared, 90);
    EXPECT_EQ(scales, 15) << "the illegal-message files and the plain scale";
}

} // namespace
} // namespace ondrelle
