/*
 * Checks how ODMIDIFile turns a Standard MIDI File into sorted note records, a track list and a
 * packet list, and how it saves and reloads them. Small tunes are built with SMFWriter, parsed
 * through fromWriter and compared with literal values. Two larger tests use smf::read followed by
 * parseSequence as the reference for parsing the bytes directly, with several reading thread
 * counts. Records hold nanoseconds from which the start shift has been taken off; packets are made
 * from the records of the tracks that are switched on.
 */
#include "ReadingThreads.h"
#include "SMFWriter.h"
#include "TestEnvironment.h"
#include "midi/ODMIDIFile.h"
#include "util/FileUtil.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

using namespace ondrelle;
using ondrelle::fakes::SMFWriter;

namespace {

// 480 ticks per quarter at the default tempo: 960 ticks a second.
constexpr std::uint64_t kSecond = 960;

// A failed parse marks the test as failed but does not stop it: the fatal ASSERT macros cannot be
// used in a function that returns a value. The caller gets the object in whatever state the parse
// left it.
ODMIDIFile fromWriter(const SMFWriter& w) {
    ODMIDIFile f;
    EXPECT_TRUE(f.parseSMFBytes(w.bytes())) << f.lastError();
    return f;
}

std::vector<ODMIDIFile::Record> records(const ODMIDIFile& f) {
    std::vector<ODMIDIFile::Record> out;
    for (std::size_t i = 0; i < std::size_t(f.numEvents()); ++i)
        out.push_back(f.recordAtIndex(i));
    return out;
}

// Expected packets are written as time in nanoseconds, note and velocity. The status byte is left
// out because packets() checks it separately.
struct P {
    std::uint64_t t;
    int note, vel;
    bool operator==(const P&) const = default;
};
// GoogleTest finds this operator through the argument's namespace and prints packets with it when
// a comparison fails; without it the values would show up as raw bytes.
std::ostream& operator<<(std::ostream& o, const P& p) {
    return o << "{" << p.t << "," << p.note << "," << p.vel << "}";
}

// Collects the packets twice, from the built list by index and through the PacketReader, and
// expects both ways to agree. Note-offs also have status 0x90 here, with velocity 0.
std::vector<P> packets(ODMIDIFile& f) {
    const auto& list = f.midiPacketList();
    std::vector<P> out;
    for (std::size_t i = 0; i < ODMIDIFile::packetCount(list); ++i) {
        const auto p = ODMIDIFile::packetAt(list, i);
        EXPECT_EQ(p.status, 0x90);
        out.push_back({p.timestamp, p.note, p.velocity});
    }
    // Playback reads the same packets straight from the records.
    std::vector<P> read;
    ODMIDIFile::PacketReader reader = f.packets();
    for (ODMIDIFile::Packet p; reader.next(p);) {
        EXPECT_EQ(p.status, 0x90);
        read.push_back({p.timestamp, p.note, p.velocity});
    }
    EXPECT_EQ(read, out);
    return out;
}

} // namespace

// The conductor chunk has no notes, so channels 0 and 1 become tracks 1 and 2. At 1 s the note-on
// of 60 comes before the note-off of 64, since the note number decides ahead of the velocity. Six
// records of 12 bytes make 72 bytes.
TEST(ODMIDIFile, RecordsAreSortedNoteOnAndOffPairsWithTrackNumbers) {
    SMFWriter w(1);
    w.track().name(0, "Conductor");
    w.track().name(0, "Piano").note(0, kSecond, 0, 64, 90).note(kSecond, 2 * kSecond, 0, 60, 80);
    w.track().note(0, kSecond / 2, 1, 60, 70);
    ODMIDIFile f = fromWriter(w);
    EXPECT_EQ(f.numEvents(), 6);
    EXPECT_EQ(f.data().size(), 72u);
    using R = ODMIDIFile::Record;
    const std::vector<std::tuple<std::uint64_t, int, int, int>> want = {{0, 60, 70, 2},
                                                                        {0, 64, 90, 1},
                                                                        {500'000'000, 60, 0, 2},
                                                                        {1'000'000'000, 60, 80, 1},
                                                                        {1'000'000'000, 64, 0, 1},
                                                                        {2'000'000'000, 60, 0, 1}};
    const auto got = records(f);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const R& r = got[i];
        EXPECT_EQ(std::make_tuple(r.time, int(r.note), int(r.velocity), int(r.track)), want[i]) << i;
    }
    // The record layout: little-endian time, note, velocity, track, spare.
    const std::vector<std::uint8_t> fourth(f.data().begin() + 36, f.data().begin() + 48);
    // Record 3 starts at byte 3 * 12 = 36. Its time, 1'000'000'000, is 0x3B9ACA00, so the low byte
    // first gives 00 CA 9A 3B and four zero bytes.
    EXPECT_EQ(fourth, (std::vector<std::uint8_t>{0x00, 0xCA, 0x9A, 0x3B, 0, 0, 0, 0, 60, 80, 1, 0}));
    ASSERT_EQ(f.trackArray().size(), 2u);
    // An entry is name, active flag and track number. Tracks start switched on, and one without a
    // name gets a name made from its number.
    EXPECT_EQ(f.trackArray()[0], (ODMIDIFile::TrackEntry{"Piano", 1, 1}));
    EXPECT_EQ(f.trackArray()[1], (ODMIDIFile::TrackEntry{"Track 2", 1, 2}));
}

// 2^48 ns is about 281'475 s, so 300'000 s lies past it. In ticks that is 288'000'000, more than
// the 268'435'455 a delta time can hold, hence the text event halfway.
TEST(ODMIDIFile, TunesLongerThanSeventyEightHoursStillSort) {
    // Times from 2^48 ns on take the slower sort; the order is the same.
    const std::uint64_t late = 300'000 * kSecond; // 300000 s
    SMFWriter w(1);
    w.track();
    w.track().note(0, 10, 0, 60);
    // A delta time holds at most 2^28 - 1 ticks, so a text event bridges the gap.
    w.track()
        .meta(late / 2, 0x01, {})
        .noteOn(late, 1, 62, 100)
        .noteOn(late, 1, 61, 100)
        .noteOff(late + 10, 1, 62)
        .noteOff(late + 10, 1, 61);
    ODMIDIFile f = fromWriter(w);
    const auto r = records(f);
    ASSERT_EQ(r.size(), 6u);
    for (std::size_t i = 1; i < r.size(); ++i)
        EXPECT_LE(ODMIDIFile::event_cmp(r[i - 1], r[i]), 0) << i;
    // Records 0 and 1 belong to the early note. The late notes were written as 62 then 61, so
    // finding 61 first shows that they were sorted and not just copied in file order.
    EXPECT_EQ(r[2].time, 300'000'000'000'000u);
    EXPECT_EQ(r[2].note, 61);
    EXPECT_EQ(r[3].note, 62);
}

// Velocity 0 sorts first at equal time and note, so a repeated note is ended before it starts
// again.
TEST(ODMIDIFile, EventOrderIsTimeThenNoteThenVelocity) {
    using R = ODMIDIFile::Record;
    EXPECT_LT(ODMIDIFile::event_cmp(R{1, 90, 90, 1}, R{2, 10, 10, 1}), 0);
    EXPECT_LT(ODMIDIFile::event_cmp(R{5, 10, 90, 1}, R{5, 11, 0, 1}), 0);
    EXPECT_LT(ODMIDIFile::event_cmp(R{5, 10, 0, 9}, R{5, 10, 1, 1}), 0); // note-off first
    EXPECT_EQ(ODMIDIFile::event_cmp(R{5, 10, 3, 1}, R{5, 10, 3, 2}), 0); // track does not count
    EXPECT_GT(ODMIDIFile::event_cmp(R{6, 0, 0, 1}, R{5, 127, 127, 1}), 0);
}

// The shift is the earlier of the two first notes, capped at 60 s: first notes at 75 and 70 s give
// a shift of 60 s and leave the first record at 10 s. A shift of zero logs nothing.
TEST(ODMIDIFile, StartShiftMovesTheFirstNoteToZeroButAtMostSixtySeconds) {
    struct Case {
        std::uint64_t firstA, firstB; // seconds of each track's first note
        std::uint64_t shift;
        const char* log;
    } cases[] = {{2, 3, 2'000'000'000, "adjusting start times by: 2.000000"},
                 {75, 70, 60'000'000'000, "adjusting start times by: 60.000000"},
                 {0, 5, 0, nullptr}};
    for (const Case& c : cases) {
        SMFWriter w(1);
        w.track();
        w.track().note(c.firstA * kSecond, (c.firstA + 1) * kSecond, 0, 60);
        w.track().note(c.firstB * kSecond, (c.firstB + 1) * kSecond, 1, 62);
        // Capturing has to begin before the parse, because that is when the shift is logged.
        LogCapture log;
        ODMIDIFile f = fromWriter(w);
        EXPECT_EQ(f.startShift(), c.shift);
        const auto r = records(f);
        EXPECT_EQ(r.front().time, std::min(c.firstA, c.firstB) * 1'000'000'000 - c.shift);
        if (c.log)
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.log});
        else
            EXPECT_TRUE(log.lines().empty());
    }
}

// The six records keep the doubled on and off of note 60; the doubles are dropped only when
// packets are made, which leaves four.
TEST(ODMIDIFile, TheSameNoteOnTwoTracksAtOneTimeGoesOutOnce) {
    SMFWriter w(1);
    w.track();
    w.track().note(0, kSecond, 0, 60);
    w.track().note(0, kSecond, 1, 60).note(kSecond, 2 * kSecond, 1, 62);
    ODMIDIFile f = fromWriter(w);
    EXPECT_EQ(f.numEvents(), 6);
    const std::vector<P> all = {
        {0, 60, 100}, {1'000'000'000, 60, 0}, {1'000'000'000, 62, 100}, {2'000'000'000, 62, 0}};
    EXPECT_EQ(packets(f), all);
    // The list is 4 + 13 bytes a packet.
    EXPECT_EQ(f.midiPacketList().size(), 4u + 4 * 13);
    const std::vector<std::uint8_t> first(f.midiPacketList().begin(), f.midiPacketList().begin() + 17);
    // The count 4 takes four bytes, low byte first, and the timestamp eight; then 3 and 0 stand
    // ahead of the three message bytes, 17 bytes in all.
    EXPECT_EQ(first, (std::vector<std::uint8_t>{4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0x90, 60, 100}));
}

TEST(ODMIDIFile, SwitchingTracksRebuildsThePacketListAndSkipsEmptyTracks) {
    SMFWriter w(1);
    w.track();
    w.track().note(0, 10, 0, 60);
    w.track().name(0, "Controllers only").event(0, {0xB3, 7, 100}); // channel 3 without notes
    w.track().note(0, 10, 5, 70);
    ODMIDIFile f = fromWriter(w);
    // Channel 3 has no notes, so it is not a track of the sequence at all; channel 5 is track 2.
    ASSERT_EQ(f.trackArray().size(), 2u);
    EXPECT_EQ(f.trackArray()[1].track, 2);
    EXPECT_EQ(f.trackSet(), (std::set<int>{1, 2}));
    EXPECT_EQ(packets(f).size(), 4u);
    const auto* cached = &f.midiPacketList();
    EXPECT_EQ(cached, &f.midiPacketList()); // unchanged choice: the same list

    // toggleTrack takes an index into trackArray, counted from 0, while trackSet holds track
    // numbers, counted from 1. Switching off index 0 therefore leaves track 2.
    EXPECT_TRUE(f.toggleTrack(0));
    EXPECT_EQ(f.trackArray()[0].active, 0);
    EXPECT_EQ(f.trackSet(), (std::set<int>{2}));
    // Ten ticks at 960 a second are 10'416'666.67 ns, cut to whole nanoseconds.
    EXPECT_EQ(packets(f), (std::vector<P>{{0, 70, 100}, {10'416'666, 70, 0}}));
    EXPECT_TRUE(f.toggleTrack(0));
    EXPECT_EQ(packets(f).size(), 4u);
    EXPECT_TRUE(f.toggleTrack(1));
    EXPECT_EQ(packets(f), (std::vector<P>{{0, 60, 100}, {10'416'666, 60, 0}}));
    // With two entries, index 2 is out of range and the call reports that nothing was toggled.
    EXPECT_FALSE(f.toggleTrack(2));

    // Any value other than 1 switches on.
    auto tracks = f.trackArray();
    tracks[1].active = 7;
    f.setTrackArray(tracks);
    EXPECT_TRUE(f.toggleTrack(1));
    EXPECT_EQ(f.trackArray()[1].active, 1);
}

// A tune with a tempo and a program change but no notes still parses, gives empty lists and loads
// by path. Null is the answer for a missing file or for bytes that are not MIDI.
TEST(ODMIDIFile, FilesWithoutNotesOrUnreadableFilesFailOrStayEmpty) {
    SMFWriter w(0);
    w.track().tempo(0, 400000).event(0, {0xC0, 5});
    ODMIDIFile f = fromWriter(w);
    EXPECT_EQ(f.numEvents(), 0);
    EXPECT_TRUE(f.trackArray().empty());
    EXPECT_EQ(ODMIDIFile::packetCount(f.midiPacketList()), 0u);

    fakes::TempHome home;
    EXPECT_EQ(ODMIDIFile::midiFileFromSMFPath(home.path() / "missing.mid"), nullptr);
    ASSERT_TRUE(writeFileAtomically(home.path() / "text.mid", "hello"));
    EXPECT_EQ(ODMIDIFile::midiFileFromSMFPath(home.path() / "text.mid"), nullptr);
    w.write(home.path() / "ok.mid");
    EXPECT_NE(ODMIDIFile::midiFileFromSMFPath(home.path() / "ok.mid"), nullptr);
}

TEST(ODMIDIFile, ArchiveKeepsRecordsTracksAndCount) {
    fakes::TempHome home;
    SMFWriter w(1);
    w.track();
    w.track().name(0, "A").note(0, 100, 0, 60);
    w.track().name(0, "B").note(50, 100, 1, 64);
    ODMIDIFile f = fromWriter(w);
    // Switching a track off first makes the saved flags differ from the state a fresh parse gives,
    // so the comparison after reloading shows that they were really stored.
    f.toggleTrack(1);
    const auto path = home.path() / "Tune";
    ASSERT_TRUE(writeFileAtomically(path, "old contents"));
    ASSERT_TRUE(f.writeToPath(path));
    EXPECT_EQ(readFileBytes(path)->substr(0, 8), "bplist00");

    auto back = ODMIDIFile::open(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->data(), f.data());
    EXPECT_EQ(back->numEvents(), f.numEvents());
    EXPECT_EQ(back->trackArray(), f.trackArray());
    EXPECT_EQ(packets(*back), packets(f));
}

// One note gives two records, so the good archive has numEvents 2 and 24 bytes of data. The bad
// values include a count that does not match, a count of the wrong type, 13 bytes, which is no
// whole number of records, and track number 0, where numbering starts at 1.
TEST(ODMIDIFile, UnreadableArchivesGiveNone) {
    fakes::TempHome home;
    Value good = [] {
        SMFWriter w(0);
        w.track().note(0, 10, 0, 60);
        return fromWriter(w).encodeWithCoder();
    }();
    // If the untouched archive were refused as well, the nulls below would prove nothing.
    ASSERT_NE(ODMIDIFile::initWithCoder(good), nullptr);
    // Changes a copy, so good stays intact from one case to the next.
    auto with = [&](const char* key, Value v) {
        Value a = good;
        a[key] = std::move(v);
        return a;
    };
    Value badTrack = good;
    badTrack["trackArray"].array()[0]["track"] = Value(0);
    Value noName = good;
    noName["trackArray"].array()[0].dict().erase("name");
    const Value cases[] = {Value(),
                           Value(Value::Array{}),
                           with("numEvents", Value(3)),
                           with("numEvents", Value("2")),
                           with("data", Value(Value::Data(13, 0))),
                           with("trackArray", Value(Value::Dict{})),
                           badTrack,
                           noName};
    for (const Value& v : cases)
        EXPECT_EQ(ODMIDIFile::initWithCoder(v), nullptr);

    EXPECT_EQ(ODMIDIFile::open(home.path() / "missing"), nullptr);
    ASSERT_TRUE(writeFileAtomically(home.path() / "junk", "bplist00 not really"));
    EXPECT_EQ(ODMIDIFile::open(home.path() / "junk"), nullptr);
    // This is a complete plist in XML whose count of 1 disagrees with its two records.
    ASSERT_TRUE(writeFileAtomically(home.path() / "xml", plist::toXml(with("numEvents", Value(1)))));
    EXPECT_EQ(ODMIDIFile::open(home.path() / "xml"), nullptr);
}

TEST(ODMIDIFile, MergedTracksMatchOneSortOfAllRecords) {
    // Chords, overlapping and zero-length notes, equal notes on two tracks and tempo changes:
    // the records must come out as one sort of them all would give them (of equal records the
    // lower track first).
    std::mt19937 rng(11);
    // The fixed seed gives the same twenty tunes on each run, so a failure can be repeated from
    // its round number.
    for (int round = 0; round < 20; ++round) {
        SMFWriter w(1);
        auto& conductor = w.track();
        for (std::uint64_t t = 0; t < 4000; t += 500 + rng() % 500)
            conductor.tempo(t, 300000 + std::uint32_t(rng() % 400000));
        for (int ch = 0; ch < 3; ++ch) {
            struct Ev {
                std::uint64_t tick;
                bool on;
                int note, vel;
            };
            std::vector<Ev> evs;
            std::uint64_t t = rng() % 50;
            for (int n = 0; n < 60; ++n) {
                // One time in three, on average, the next note starts on the same tick, which
                // makes chords.
                t += rng() % 3 == 0 ? 0 : rng() % 40;
                // Even rounds draw from 40 to 47 on all three channels; in odd rounds channel 1
                // gets 48 to 55 and channel 2 gets 56 to 63.
                const int note = 40 + int(rng() % 8) + 8 * ch * (round % 2); // odd rounds: no shared notes
                const std::uint64_t len = rng() % 5 == 0 ? 0 : rng() % 200;
                evs.push_back({t, true, note, 1 + int(rng() % 127)});
                evs.push_back({t + len, false, note, 0});
            }
            // The sort has to be stable: a zero-length note has its on and off at one tick, and
            // the on must stay ahead of its off.
            std::stable_sort(evs.begin(), evs.end(),
                             [](const Ev& a, const Ev& b) { return a.tick < b.tick; });
            auto& track = w.track();
            for (const Ev& e : evs)
                e.on ? track.noteOn(e.tick, ch, e.note, e.vel) : track.noteOff(e.tick, ch, e.note);
        }
        const smf::ReadResult seq = smf::read(w.bytes());
        ASSERT_TRUE(seq.ok());
        std::vector<std::tuple<std::uint64_t, int, int, int>> want;
        // Track 0 has no notes, so the expected list starts at track 1. Tuples compare by time,
        // note, velocity and track, which is the order of event_cmp with the track as tie-break.
        for (std::size_t ti = 1; ti < seq.sequence->tracks.size(); ++ti)
            for (const smf::Note& n : seq.sequence->tracks[ti].notes) {
                want.emplace_back(seq.sequence->tempoMap.nanosAtTick(n.startTick), n.note, n.velocity,
                                  int(ti));
                want.emplace_back(seq.sequence->tempoMap.nanosAtTick(n.endTick()), n.note, 0, int(ti));
            }
        std::sort(want.begin(), want.end());
        ODMIDIFile f;
        f.parseSequence(*seq.sequence);
        const auto got = records(f);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            const auto& r = got[i];
            // The expected times come straight from the tempo map, so the shift taken off the
            // records is added back.
            EXPECT_EQ(std::make_tuple(r.time + f.startShift(), int(r.note), int(r.velocity), int(r.track)),
                      want[i])
                << "round " << round << ", record " << i;
        }
        // Reading the bytes straight into records gives the same, on one thread or several.
        for (const unsigned threads : test::kReadingThreadCounts) {
            const test::ReadingThreadsForTest use(threads);
            EXPECT_EQ(fromWriter(w).data(), f.data()) << "round " << round << ", " << threads << " threads";
        }
    }
}

namespace {
// What reading gives: the records, the track list and the start shift.
auto reading(ODMIDIFile& f) {
    // make_tuple copies the parts, so a result does not change with its file.
    return std::make_tuple(f.data(), f.trackArray(), f.startShift(), f.numEvents(), f.midiPacketList());
}
} // namespace

TEST(ODMIDIFile, ReadingStraightToRecordsGivesWhatTheSequenceGives) {
    // The records are made from the bytes directly; they must be those of the split sequence,
    // also where keys cannot hold the times and the sequence is read instead.
    std::vector<std::pair<const char*, SMFWriter>> cases;
    {
        // Channel 2 becomes track 1 and channel 9 track 2, though the drums come first in the
        // file. The note-off of 99 has no note to end, and the drum note 38 has zero length.
        SMFWriter w(1); // channels 9 and 2 only, names, a chord written from the top down
        w.track().tempo(0, 400000).tempo(700, 650000);
        w.track().name(0, "Drums").note(0, 100, 9, 42).note(0, 100, 9, 36).note(100, 100, 9, 38, 90);
        w.track().name(0, "Bass").note(50, 900, 2, 40).note(50, 60, 2, 28).noteOff(70, 2, 99);
        cases.emplace_back("sparse channels", w);
    }
    {
        // Later chunks start later but end sooner, at ticks 400 down to 395, so the ends run
        // against the order of the starts.
        SMFWriter w(1); // six chunks on one channel (more runs than merged at once), notes left sounding
        for (int t = 0; t < 6; ++t)
            w.track()
                .noteOn(10 * std::uint64_t(t), 0, 60 + t, 80)
                .noteOn(10 * std::uint64_t(t) + 5, 0, 60 + t, 81)
                .endAt(400 - t);
        cases.emplace_back("many chunks", w);
    }
    {
        SMFWriter w(1); // chunks one after the other in time, the last two starting together
        for (int t = 0; t < 8; ++t)
            w.track().note(100 * std::uint64_t(std::min(t, 6)), 100 * std::uint64_t(std::min(t, 6)) + 50,
                           t % 2, 60 + t);
        cases.emplace_back("chunks in sequence", w);
    }
    {
        // Under running status a note costs one delta byte and two data bytes but needs a start
        // and an end key. The velocity stays within 1 to 127; a 0 would turn the event into a
        // note-off.
        SMFWriter w(0); // three bytes a note left sounding: more keys than a third of the bytes
        auto& track = w.track();
        track.noteOn(0, 3, 40, 100);
        for (int n = 1; n < 3000; ++n)
            track.event(std::uint64_t(n), {40 + n % 50, 1 + n % 127});
        cases.emplace_back("dense notes", w);
    }
    {
        // A tick is 1000 / 1920 = 0.52 ns, so ticks 0 and 1 fall on 0 ns and ticks 2 and 3 on 1
        // ns. The falling pitches make tick order differ from record order.
        SMFWriter w(0, 1920); // a tick shorter than a nanosecond: ticks share times
        w.track().tempo(0, 1).note(0, 1, 0, 60).note(1, 2, 0, 59).note(2, 3, 0, 58);
        cases.emplace_back("tiny ticks", w);
    }
    {
        // 17 * 0x0FFFFFFF is 0x10FFFFFEF, 17 ticks short of the note-on of 61. Note 60 would last
        // 0x118000000 ticks, which is over the limit.
        SMFWriter w(0, 1); // past 2^32 ticks (in steps a delta time can hold): lengths stop at 2^32 - 1
        auto& track = w.track();
        track.noteOn(0, 0, 60, 100);
        for (std::uint64_t k = 1; k <= 17; ++k)
            track.event(k * 0x0FFFFFFF, {0xB0, 7, 100});
        track.noteOn(0x110000000ull, 0, 61, 100).noteOff(0x118000000ull, 0, 60);
        cases.emplace_back("long track", w);
    }
    {
        // One tick lasts 16.777215 s, so 0xF0000000 ticks are about 6.8e19 ns, beyond the 1.8e19
        // that 64 bits hold. The last two notes share one saturated time and are ordered by pitch,
        // 61 before 62.
        SMFWriter w(0, 1); // the slowest tempo: late times saturate
        auto& track = w.track();
        track.tempo(0, 0xFFFFFF).note(0, 1, 0, 60);
        for (std::uint64_t k = 1; k <= 15; ++k)
            track.event(k * 0x0FFFFFFF, {0xB0, 7, 100});
        track.note(0xF0000000ull, 0xF0000001ull, 0, 62).note(0xF0000001ull, 0xF0000002ull, 0, 61);
        cases.emplace_back("saturated times", w);
    }
    {
        // 0xE7 is -25 as a signed byte and 0x28 is 40, so a tick is 1 ms. Note 60 is on channel 0
        // in both chunks, so its records appear twice within one track.
        SMFWriter w(1, 0xE728); // SMPTE, 25 fps, 40 ticks per frame, two tracks sharing a note
        w.track().note(0, 40, 0, 60).note(40, 80, 1, 62);
        w.track().note(0, 40, 0, 60).note(20, 30, 1, 61);
        cases.emplace_back("smpte", w);
    }
    for (auto& [what, w] : cases) {
        const smf::ReadResult r = smf::read(w.bytes());
        ASSERT_TRUE(r.ok()) << what;
        ODMIDIFile viaSequence;
        viaSequence.parseSequence(*r.sequence);
        for (const unsigned threads : test::kReadingThreadCounts) {
            SCOPED_TRACE(std::string(what) + ", " + std::to_string(threads) + " threads");
            const test::ReadingThreadsForTest use(threads);
            ODMIDIFile direct = fromWriter(w);
            // Two empty results would also compare equal, so this makes sure there is something to
            // compare.
            EXPECT_GT(direct.numEvents(), 0);
            EXPECT_EQ(reading(direct), reading(viaSequence));
        }
    }
}
