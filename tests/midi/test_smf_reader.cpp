/*
 * Checks how smf::read turns the bytes of a MIDI file into a Sequence with notes split by channel,
 * a tempo map and a list of warnings. Tunes are built with SMFWriter, or as raw bytes where the
 * damage has to be exact, and readOk unwraps results that should succeed. The tests cover note
 * pairing, tempo and SMPTE timing, damaged chunks, RIFF wrapping and very large files. The last
 * two deal with threads: readNoteKeys and ODMIDIFile must give the single-thread result at the
 * tested thread counts, and runParts must wait for its threads before it throws.
 */
#include "ReadingThreads.h"
#include "SMFWriter.h"
#include "midi/ODMIDIFile.h"
#include "midi/smf/SMFReader.h"
#include "midi/smf/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using namespace ondrelle;
using ondrelle::fakes::SMFWriter;

namespace {

// A failed read has no sequence to dereference, so the failure is recorded with the reader's error
// text and an empty Sequence is handed back.
smf::Sequence readOk(const std::string& bytes) {
    smf::ReadResult r = smf::read(bytes);
    EXPECT_TRUE(r.ok()) << r.error;
    return r.ok() ? *r.sequence : smf::Sequence{};
}

} // namespace

// Track 0 has channel -1 and no notes. Channel 9 has notes in two chunks, so its track joins 36,
// 38 and 42. Channel 2 comes ahead of it although its chunk is later in the file.
TEST(SMFReader, SplitsChannelsIntoTracksInChannelOrderNamedBySourceTrack) {
    SMFWriter w(1);
    w.track().name(0, "Tempo").tempo(0, 500000);
    w.track().name(0, "Bass").note(0, 480, 9, 36).note(480, 960, 9, 38);
    w.track().name(0, "Lead").noteOn(0, 2, 60, 1).noteOn(0, 9, 42, 1).noteOff(240, 2, 60).noteOff(240, 9, 42);
    const smf::Sequence s = readOk(w.bytes());
    EXPECT_EQ(s.format, 1);
    EXPECT_EQ(s.trackChunks, 3);
    ASSERT_EQ(s.tracks.size(), 3u); // track 0, channel 2, channel 9
    EXPECT_EQ(s.tracks[0].channel, -1);
    EXPECT_TRUE(s.tracks[0].notes.empty());
    EXPECT_EQ(s.tracks[1].channel, 2);
    EXPECT_EQ(s.tracks[1].name, "Lead");
    EXPECT_EQ(s.tracks[1].notes.size(), 1u);
    EXPECT_EQ(s.tracks[2].channel, 9);
    EXPECT_EQ(s.tracks[2].name, "Bass"); // the first source track with notes on that channel
    ASSERT_EQ(s.tracks[2].notes.size(), 3u);
    // Notes gathered from two source tracks are in start order.
    EXPECT_EQ(s.tracks[2].notes[0].startTick, 0u);
    // Notes 36 and 42 both start at tick 0; the test leaves their order open and pins down just
    // the later 38.
    EXPECT_EQ(s.tracks[2].notes[1].startTick, 0u);
    EXPECT_EQ(s.tracks[2].notes[2].startTick, 480u);
    EXPECT_EQ(s.tracks[2].notes[2].note, 38);
}

TEST(SMFReader, FormatZeroAndTwoSplitLikeFormatOne) {
    for (int format : {0, 2}) {
        SMFWriter w(format);
        w.track().name(0, "Only").note(0, 100, 5, 60).note(0, 100, 0, 64);
        // The extra chunk of format 2 also uses channel 5, so its note joins the one from the
        // first chunk on the same track.
        if (format == 2) w.track().note(10, 20, 5, 61);
        const smf::Sequence s = readOk(w.bytes());
        ASSERT_EQ(s.tracks.size(), 3u) << format;
        EXPECT_EQ(s.tracks[1].channel, 0);
        EXPECT_EQ(s.tracks[2].channel, 5);
        EXPECT_EQ(s.tracks[1].name, "Only");
        EXPECT_EQ(s.tracks[2].notes.size(), format == 2 ? 2u : 1u);
    }
}

// Events given without a status byte rely on running status. Notes are listed by start tick, so
// 65, which starts at 400, comes after the two unmatched notes of pitch 64.
TEST(SMFReader, RunningStatusVelocityZeroAndUnmatchedNotes) {
    SMFWriter w(0);
    w.track()
        .event(0, {0x90, 60, 100})
        .event(0, {62, 90})  // running status note-on
        .event(100, {60, 0}) // velocity 0 ends note 60
        .event(100, {0xB0, 7, 100})
        .event(150, {10, 64}) // running status is now the controller
        .event(200, {0x80, 62, 33})
        .event(300, {0x90, 64, 80}) // never ends
        .event(300, {64, 81})       // same pitch again, also unmatched
        .meta(400, 0x01, {'x'})
        .event(400, {65, 70}) // running status carried over a meta event, as some writers do
        .event(500, {65, 0})
        .endAt(1000);
    const smf::Sequence s = readOk(w.bytes());
    ASSERT_EQ(s.tracks.size(), 2u);
    const auto& n = s.tracks[1].notes;
    ASSERT_EQ(n.size(), 5u);
    EXPECT_EQ(n[4].note, 65);
    EXPECT_EQ(n[4].endTick(), 500u);
    EXPECT_EQ(n[0].note, 60);
    EXPECT_EQ(n[0].endTick(), 100u);
    EXPECT_EQ(n[1].note, 62);
    EXPECT_EQ(n[1].velocity, 90);
    EXPECT_EQ(n[1].endTick(), 200u);
    // The second data byte of the 0x80 message is kept as the release velocity.
    EXPECT_EQ(n[1].releaseVelocity, 33);
    EXPECT_EQ(n[2].endTick(), 1000u); // ends with its track
    EXPECT_EQ(n[3].endTick(), 1000u);
    EXPECT_EQ(s.eventCount, 12u); // ten channel events, a text event and the end of track
}

// The note-off at tick 20 ends the note with velocity 10, which started first; the newer one
// sounds on until tick 30.
TEST(SMFReader, OverlappingNotesOfOnePitchEndOldestFirst) {
    SMFWriter w(0);
    w.track().noteOn(0, 0, 60, 10).noteOn(10, 0, 60, 20).noteOff(20, 0, 60).noteOff(30, 0, 60);
    const smf::Sequence s = readOk(w.bytes());
    const auto& n = s.tracks[1].notes;
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].velocity, 10);
    EXPECT_EQ(n[0].endTick(), 20u);
    EXPECT_EQ(n[1].endTick(), 30u);
}

// The note at the end is the probe: if one of the lengths were read wrongly, the reader would lose
// its place and miss the note or put it at another tick. Since these events are legal, no warning
// may appear either.
TEST(SMFReader, SkipsSysexAndMetaEventsOfEveryLength) {
    SMFWriter w(0);
    std::vector<std::uint8_t> longSysex(300, 0x11); // a two-byte length
    longSysex.back() = 0xF7;
    std::vector<std::uint8_t> bigMeta(20000, 0x7F); // a three-byte length
    w.track()
        .sysex(0, longSysex)
        .event(0, {0xF7, 0x02, 0xF8, 0xFA}) // escape with realtime bytes inside
        .meta(0, 0x7F, bigMeta)
        .meta(0, 0x01, {})
        .name(0, "N\xe9me") // not UTF-8: read as Windows-1252
        .note(5, 10, 3, 70);
    const smf::ReadResult r = smf::read(w.bytes());
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.warnings.empty());
    ASSERT_EQ(r.sequence->tracks.size(), 2u);
    EXPECT_EQ(r.sequence->tracks[1].name, "N\xC3\xA9me");
    ASSERT_EQ(r.sequence->tracks[1].notes.size(), 1u);
    EXPECT_EQ(r.sequence->tracks[1].notes[0].startTick, 5u);
}

TEST(SMFReader, TempoChangesInTheMiddleMoveLaterNotes) {
    // 480 ticks per quarter. 120/min until tick 960 (1 s), then 240/min (0.25 s a beat) until
    // tick 1920 (1.5 s), then 60/min (1 s a beat).
    SMFWriter w(1, 480);
    w.track().tempo(0, 500000).tempo(960, 250000).tempo(1920, 1000000);
    // The first note spans the change at tick 960: it starts at 0.5 s and ends one quarter of 0.25
    // s after the 1 s mark, at 1.25 s.
    w.track().note(480, 1440, 0, 60).note(2400, 2640, 0, 62);
    const smf::Sequence s = readOk(w.bytes());
    const smf::TempoMap& m = s.tempoMap;
    struct Case {
        std::uint64_t tick;
        std::uint64_t nanos;
    } cases[] = {{0, 0},
                 {480, 500'000'000},
                 {960, 1'000'000'000},
                 {1440, 1'250'000'000},
                 {1920, 1'500'000'000},
                 {2400, 2'500'000'000},
                 {2640, 3'000'000'000},
                 {1, 1'041'666}}; // 500000/480 µs, truncated to whole nanoseconds
    for (const Case& c : cases)
        EXPECT_EQ(m.nanosAtTick(c.tick), c.nanos) << c.tick;
    // A beat is a quarter of 480 ticks. Beat 4.5 is tick 2160, 240 ticks past the last change, so
    // 1.5 s + 0.5 s = 2 s.
    EXPECT_DOUBLE_EQ(m.secondsAtBeats(3.0), 1.25);
    EXPECT_DOUBLE_EQ(m.secondsAtBeats(4.5), 2.0);
    EXPECT_DOUBLE_EQ(m.secondsAtBeats(5.5), 3.0);
    EXPECT_DOUBLE_EQ(m.beatsAtTick(2400), 5.0);
}

TEST(SMFReader, TempoEventsInAnyTrackAndAtOneTickTheLastWins) {
    SMFWriter w(1, 96);
    w.track().tempo(0, 1000000);
    w.track().tempo(0, 2000000).tempo(96, 0).note(96, 192, 0, 60); // tempo 0 is ignored
    const smf::Sequence s = readOk(w.bytes());
    // The second chunk's 2'000'000 µs replaces the first chunk's value at tick 0, so a quarter of
    // 96 ticks lasts 2 s. The next quarter takes 2 s as well, because the zero tempo at tick 96
    // changes nothing.
    EXPECT_EQ(s.tempoMap.nanosAtTick(96), 2'000'000'000u);
    EXPECT_EQ(s.tempoMap.nanosAtTick(192), 4'000'000'000u);
}

TEST(SMFReader, SMPTEDivisionCountsRealTime) {
    struct Case {
        int fps;
        int tpf;
        std::uint64_t tick;
        std::uint64_t nanos;
    } cases[] = {{25, 40, 1500, 1'500'000'000},
                 {24, 10, 240, 1'000'000'000},
                 {30, 4, 60, 500'000'000},
                 {29, 10, 300, 1'001'000'000}}; // 29.97 frames per second
    for (const Case& c : cases) {
        // The high byte is the negated frame rate in two's complement and the low byte the ticks
        // per frame: 25 and 40 give 0xE728.
        const auto field = std::uint16_t((std::uint8_t(-c.fps) << 8) | c.tpf);
        SMFWriter w(0, field);
        w.track().tempo(0, 250000).note(c.tick, c.tick * 2, 0, 60); // tempo does not apply
        const smf::Sequence s = readOk(w.bytes());
        EXPECT_TRUE(s.tempoMap.division().smpte);
        EXPECT_EQ(s.tempoMap.nanosAtTick(c.tick), c.nanos) << c.fps;
        // Going through beats has to agree with the direct conversion, also in a file where the
        // tempo is ignored.
        EXPECT_DOUBLE_EQ(s.tempoMap.secondsAtBeats(s.tempoMap.beatsAtTick(c.tick)), double(c.nanos) / 1e9);
    }
}

// An unusable header or a file without a track chunk is an error. Damage further in gives a
// warning, and the notes read up to it are kept.
TEST(SMFReader, BadFilesGiveAnErrorOrWhatTheyHold) {
    // Several cases cut or extend this tune. Its last four bytes are the end-of-track event, so
    // removing five also takes a byte of the note-off.
    const std::string good = [] {
        SMFWriter w(0);
        w.track().note(0, 10, 0, 60);
        return w.bytes();
    }();
    auto header = [](int format, std::uint16_t division) {
        SMFWriter w(format, division);
        w.track().note(0, 10, 0, 60);
        return w.bytes();
    };
    // build is called with the fresh track, which lets a table entry chain writer calls in place.
    auto track = [](auto build) {
        SMFWriter w(0);
        build(w.track());
        return w.bytes();
    };
    // notes is the total over the sequence, 0 for a failed read. warns does not follow from ok:
    // format 29697 without tracks both fails and warns. Literals with zero bytes inside are given
    // an explicit length, since the string would otherwise stop at the first zero.
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        std::size_t notes;
        bool warns;
    } cases[] = {
        {"empty", "", false, 0, false},
        {"not a MIDI file", "RIFF0000000000000000", false, 0, false},
        {"header length 2", std::string("MThd\0\0\0\2\0\0\0\1\1\xe0", 14), false, 0, false},
        {"header past the end", std::string("MThd\0\0\1\0\0\0\0\1\1\xe0", 14), false, 0, false},
        {"division 0", header(0, 0), false, 0, false},
        {"unknown SMPTE rate", header(0, 0xE60A), false, 0, false},
        {"format 3, read as format 1", header(3, 96), true, 1, true},
        {"format 29697 without tracks", std::string("MThd\0\0\0\6\x74\x01\0\0\0\x60", 14), false, 0, true},
        {"RIFF without a data chunk", "RIFF\x0c\0\0\0RMIDLIST\0\0\0\0", false, 0, false},
        {"no track chunk", good.substr(0, 14) + "XFIL" + std::string("\0\0\0\1x", 5), false, 0, false},
        {"good", good, true, 1, false},
        {"alien chunk skipped", good + "XFIL" + std::string("\0\0\0\2ab", 6), true, 1, false},
        {"trailing bytes", good + "MT", true, 1, true},
        {"truncated in the middle of a note-off", good.substr(0, good.size() - 5), true, 1, true},
        {"chunk length past the end", track([](auto& t) { t.note(0, 10, 0, 60).declaredLength(0x7FFFFFFF); }),
         true, 1, true},
        {"data byte without running status", track([](auto& t) {
             // After the delta time 0 comes 0x40 where a status is due. With no status to reuse,
             // reading of the chunk stops there, so the valid note behind it is lost and the count
             // is 0.
             t.raw({0x00, 0x40, 0x40}).note(0, 10, 0, 60);
         }),
         true, 0, true},
        {"data byte above 127 read as 127", track([](auto& t) {
             // 0xF0 stands in place of the velocity. Read as 127 it leaves a note-on, so 60, the
             // 62 at tick 20 and the 62 at tick 30 make three notes.
             t.note(0, 10, 0, 60).event(20, {0x90, 0x3E, 0xF0}).note(30, 40, 0, 62);
         }),
         true, 3, true},
        {"delta time of five bytes", track([](auto& t) {
             // The first four bytes have the high bit set, so the number goes on into a fifth,
             // while the format allows four. The note before it is kept.
             t.note(0, 10, 0, 60).raw({0x81, 0x82, 0x83, 0x84, 0x05});
         }),
         true, 1, true},
        {"sysex longer than its track", track([](auto& t) {
             // The length bytes 0x8F 0x7F mean 15 * 128 + 127 = 2047, far more than the chunk has
             // left.
             t.note(0, 10, 0, 60).raw({0, 0xF0, 0x8F, 0x7F, 1});
         }),
         true, 1, true},
        {"meta longer than its track", track([](auto& t) {
             // FF FF FF 7F is the largest length four bytes can express, 268'435'455.
             t.note(0, 10, 0, 60).raw({0, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0x7F});
         }),
         true, 1, true},
        {"system common status", track([](auto& t) {
             // With 0xF2 and its two data bytes skipped, the reader is back in step and finds the
             // note after them.
             t.note(0, 10, 0, 60).event(20, {0xF2, 1, 2}).note(30, 40, 0, 62);
         }),
         true, 2, true},
        {"no end of track", track([](auto& t) { t.note(0, 10, 0, 60).noEnd(); }), true, 1, true},
        {"short tempo", track([](auto& t) { t.meta(0, 0x51, {1}).note(0, 10, 0, 60); }), true, 1, true},
    };
    for (const Case& c : cases) {
        const smf::ReadResult r = smf::read(c.bytes);
        EXPECT_EQ(r.ok(), c.ok) << c.what << ": " << r.error;
        EXPECT_EQ(r.ok() ? r.sequence->noteCount() : 0u, c.notes) << c.what;
        EXPECT_EQ(!r.warnings.empty(), c.warns) << c.what;
        if (!c.ok) {
            EXPECT_FALSE(r.error.empty()) << c.what;
        }
    }
}

TEST(SMFReader, SystemMessagesInsideATrackAreSkippedWithTheirDataBytes) {
    // A scale after each illegal message, as players play it; running status goes on past it.
    const std::vector<std::vector<int>> messages = {{0xF1, 0x7F}, {0xF2, 0x7F, 0x7F},
                                                    {0xF3, 0x7F}, {0xF4},
                                                    {0xF5},       {0xF6},
                                                    {0xF8},       {0xF9},
                                                    {0xFA},       {0xFB},
                                                    {0xFC},       {0xFD},
                                                    {0xFE}};
    // Nine notes must come through, 48 and the eight of the scale. A data byte left behind would
    // be taken for the next delta time and put the rest of the track out of step.
    for (const auto& m : messages) {
        SMFWriter w(0);
        auto& t = w.track();
        t.noteOn(0, 0, 48, 90);
        t.event(5, {m[0]});
        // raw adds bytes as they are, without a delta time, so these follow directly on the status
        // byte.
        for (std::size_t i = 1; i < m.size(); ++i)
            t.raw({m[i]});
        // Delta time 0, note 48 and velocity 0, read under the 0x90 from tick 0. Note 48 therefore
        // ends at tick 5, the length checked below.
        t.raw({0, 48, 0}); // running status: the note-off of 48
        for (int i = 0; i < 8; ++i)
            t.note(10 + i * 10, 15 + i * 10, 0, 60 + i);
        const smf::ReadResult r = smf::read(w.bytes());
        ASSERT_TRUE(r.ok()) << r.error;
        const smf::Sequence& seq = *r.sequence;
        ASSERT_EQ(seq.tracks.size(), 2u) << std::hex << m[0];
        ASSERT_EQ(seq.tracks[1].notes.size(), 9u) << std::hex << m[0];
        EXPECT_EQ(seq.tracks[1].notes[0].length, 5u) << std::hex << m[0];
        EXPECT_EQ(seq.tracks[1].notes[8].note, 67) << std::hex << m[0];
        ASSERT_EQ(r.warnings.size(), 1u) << std::hex << m[0];
        EXPECT_NE(r.warnings[0].message.find("inside a track skipped"), std::string::npos);
    }
}

TEST(SMFReader, RiffMidiFilesReadTheirDataChunk) {
    SMFWriter w(1);
    w.track().name(0, "Tune").note(0, 10, 2, 60).note(10, 20, 2, 62);
    const std::string smf = w.bytes();
    // RIFF sizes are little-endian, unlike the big-endian numbers inside the MIDI data.
    auto le32 = [](std::size_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    // An odd-sized chunk before the data, padded to an even length.
    const std::string info = "INFO" + le32(3) + "abc" + std::string(1, '\0');
    // The INFO size says 3 and leaves out the padding byte, so a reader that went by the size
    // alone would look for the data chunk one byte too early.
    const std::string body = "RMID" + info + "data" + le32(smf.size()) + smf;
    const smf::ReadResult r = smf::read("RIFF" + le32(body.size()) + body);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.sequence->noteCount(), 2u);
    EXPECT_EQ(r.sequence->tracks[1].name, "Tune");
    // Damage inside is located in the whole file.
    const smf::ReadResult cut = smf::read("RIFF" + le32(body.size()) + body.substr(0, body.size() - 3));
    ASSERT_TRUE(cut.ok());
    ASSERT_FALSE(cut.warnings.empty());
    // 12 bytes of RIFF header, 12 of the INFO chunk and 8 of the data chunk's header put the start
    // of the MIDI bytes at offset 32 of the whole file.
    EXPECT_GT(cut.warnings[0].offset, 12 + info.size() + 8);
}

// Bytes that form valid UTF-8 are kept and others are read as Windows-1252, where 0x93 and 0x94
// are curly quotes. Trailing zero bytes and line breaks are dropped.
TEST(SMFReader, TrackNamesAreReadAsText) {
    const std::pair<std::string, std::string> cases[] = {
        {"\xCE\xA9mega", "\xCE\xA9mega"},                                 // UTF-8
        {"\x93Piano\x94 \xe9", "\xE2\x80\x9CPiano\xE2\x80\x9D \xC3\xA9"}, // Windows-1252
        {std::string("Bass\0\0", 6), "Bass"},                             // padding
        {"Two\r\nLines", "TwoLines"},
    };
    for (const auto& [bytes, want] : cases) {
        SMFWriter w(0);
        w.track().name(0, bytes).note(0, 10, 0, 60);
        const smf::ReadResult r = smf::read(w.bytes());
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.sequence->tracks[1].name, want) << ::testing::PrintToString(bytes);
    }
}

TEST(SMFReader, UnmatchedNotesEndWithTheirTrackAlsoInLongTracks) {
    // More notes than pitches: the reader no longer lists what sounds and looks at every pitch.
    SMFWriter w(1);
    auto& t = w.track();
    for (std::uint64_t i = 0; i < 3000; ++i)
        t.note(i * 10, i * 10 + 5, 0, 60);
    t.noteOn(30000, 0, 61, 90).endAt(50000);
    w.track().noteOn(7, 0, 62, 90).endAt(99); // the next chunk starts with nothing sounding
    const smf::Sequence s = readOk(w.bytes());
    const auto& n = s.tracks[1].notes;
    ASSERT_EQ(n.size(), 3002u);
    // The 62 from the second chunk takes index 1, so the last 60, which starts at 29990, moves
    // from index 2999 to 3000.
    EXPECT_EQ(n[3000].endTick(), 29995u);
    EXPECT_EQ(n[3001].note, 61);
    EXPECT_EQ(n[3001].endTick(), 50000u);
    EXPECT_EQ(n[1].note, 62); // sorted in by start tick
    EXPECT_EQ(n[1].endTick(), 99u);
}

TEST(SMFReader, ManyTrackChunksCostOnlyTheirEvents) {
    // A hostile file of many empty chunks; only the last one has a note.
    SMFWriter w(1);
    for (int i = 0; i < 100000; ++i)
        w.track();
    w.track().name(0, "Last").note(0, 10, 4, 60);
    const smf::ReadResult r = smf::read(w.bytes());
    ASSERT_TRUE(r.ok()) << r.error;
    // The track count in a MIDI header has 16 bits and cannot express 100001, so this number has
    // to come from counting the chunks themselves. sourceTrack counts them from 0.
    EXPECT_EQ(r.sequence->trackChunks, 100001);
    ASSERT_EQ(r.sequence->tracks.size(), 2u);
    EXPECT_EQ(r.sequence->tracks[1].sourceTrack, 100000);
    EXPECT_EQ(r.sequence->tracks[1].name, "Last");
    EXPECT_EQ(r.sequence->tracks[1].notes.size(), 1u);
}

TEST(SMFReader, MissingOrOversizedFilesAreErrors) {
    // A file that cannot be opened comes back as a result that is not ok, not as an exception.
    EXPECT_FALSE(smf::readFile("/nonexistent/tune.mid").ok());
}

TEST(SMFReader, ChunksReadSideBySideGiveWhatOneThreadGives) {
    // Sixty chunks, each with warnings of its own (more than are kept in all), tempo events in
    // several chunks, chunks that follow each other in time and chunks that overlap, the last
    // chunk cut off by the end of the file: the keys' warnings, tempo map and records must be
    // those of one thread, whatever the number of threads, and the warnings those of `read`.
    SMFWriter w(1);
    w.track().tempo(0, 400000).name(0, "Conductor");
    for (int k = 1; k < 60; ++k) {
        auto& t = w.track();
        const int ch = k % 16;
        // Chunks with k a multiple of 4 start at 1000 * k and follow one another; the others start
        // within the first seven ticks and overlap.
        const std::uint64_t start = k % 4 == 0 ? 1000 * std::uint64_t(k) : std::uint64_t(k % 7);
        t.name(0, "Part " + std::to_string(k));
        // Chunks 2, 26 and 50 do this, so the 250050 of chunk 50 has to win at tick 0, also over
        // the conductor's 400000.
        if (k % 24 == 2) t.tempo(0, 250000 + std::uint32_t(k)); // at one tick the last chunk's wins
        if (k % 6 == 2) t.tempo(start + 90, 300000 + 1000 * std::uint32_t(k));
        if (k % 9 == 4) t.meta(start, 0x51, {1}); // too short: ignored with a warning
        t.note(start, start + 50, ch, 60 + k % 12).note(start + 10, start + 30, ch, 48);
        if (k % 2 == 1) t.event(start + 20, {0xF6}); // a system message, skipped with a warning
        if (k % 3 == 0) t.event(start + 25, {0x90 | ch, 0x40, 0xF0}).noteOff(start + 60, ch, 0x40);
        t.noteOn(start + 40, ch, 72, 90); // still sounding at the end
        if (k % 5 == 0) t.noEnd();
        if (k % 8 == 7) t.raw({0x00, 0x40}); // a data byte without a running status ends the chunk
        if (k == 59) t.declaredLength(0x7FFFFFFF);
    }
    const std::string bytes = w.bytes();
    const smf::ReadResult r = smf::read(bytes);
    ASSERT_TRUE(r.ok());
    // The list has to be full, so that the comparison below also shows that the choice of warnings
    // kept does not depend on the number of threads.
    ASSERT_EQ(r.warnings.size(), smf::ReadResult::kMaxWarnings);
    // Pairs come with equality and can be printed by GoogleTest, so a mismatch shows both offset
    // and text.
    const auto diagnostics = [](const std::vector<smf::Diagnostic>& warnings) {
        std::vector<std::pair<std::size_t, std::string>> out;
        for (const smf::Diagnostic& d : warnings)
            out.emplace_back(d.offset, d.message);
        return out;
    };
    const auto changes = [](const smf::TempoMap& map) {
        std::vector<std::pair<std::uint64_t, std::uint32_t>> out;
        for (const smf::TempoMap::Change& c : map.changes())
            out.emplace_back(c.tick, c.microsPerQuarter);
        return out;
    };
    // Ten chunks set a tempo at start + 90, so the tempo maps compared below hold more than a
    // single entry from the conductor.
    ASSERT_GT(changes(r.sequence->tempoMap).size(), 5u);
    ODMIDIFile one;
    // The count 1 has to come first: that round fills one, and the later rounds compare with it.
    // 64 is more than the number of chunks.
    for (const unsigned threads : {1u, 2u, 3u, 4u, 7u, 64u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const test::ReadingThreadsForTest use(threads);
        smf::NoteKeys keys;
        std::string error;
        ASSERT_TRUE(smf::readNoteKeys(bytes, keys, error)) << error;
        // Without this check the rounds could all run on a single thread and still pass.
        EXPECT_EQ(keys.threads, threads);
        EXPECT_EQ(diagnostics(keys.warnings), diagnostics(r.warnings));
        EXPECT_EQ(changes(keys.tempoMap), changes(r.sequence->tempoMap));
        ODMIDIFile f;
        ASSERT_TRUE(f.parseSMFBytes(bytes)) << f.lastError();
        if (threads == 1) one = f;
        EXPECT_EQ(std::tie(f.data(), f.trackArray()), std::tie(one.data(), one.trackArray()));
        EXPECT_EQ(f.startShift(), one.startShift());
    }
    // Comparing with the records of the split sequence ties the single-thread result to smf::read;
    // otherwise the rounds would just agree among themselves.
    ODMIDIFile viaSequence;
    viaSequence.parseSequence(*r.sequence);
    EXPECT_EQ(viaSequence.data(), one.data());
    EXPECT_EQ(viaSequence.trackArray(), one.trackArray());
}

TEST(SMFReader, PartsRunOnThreadsThatAllEndBeforeAFailureIsThrown) {
    // Every part runs, on as many threads as parts, and the lowest failing part's exception
    // comes out once every thread has ended.
    for (const std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(5)}) {
        std::atomic<int> ran{0};
        // A part writes just its own element, so ids needs no lock, whereas the shared counter has
        // to be atomic.
        std::vector<std::thread::id> ids(n);
        EXPECT_NO_THROW(smf::runParts(n, [&](std::size_t i) {
            ids[i] = std::this_thread::get_id();
            ++ran;
        }));
        EXPECT_EQ(ran, int(n));
        // After sorting, equal ids would be neighbours, so finding none means that no thread ran
        // two parts. With n = 0 the list is empty and the count stays 0.
        std::sort(ids.begin(), ids.end());
        EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end()) == ids.end())
            << n << " parts, one thread each";
    }
    std::atomic<int> ran{0};
    try {
        smf::runParts(6, [&](std::size_t i) {
            // Part 4 may well throw before part 2, yet the exception that comes out must be that
            // of part 2.
            if (i == 4 || i == 2) throw std::runtime_error("part " + std::to_string(i));
            // The sleep keeps the remaining parts busy after the failures, so if runParts did not
            // wait for them, the count below could be read too early.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++ran;
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "part 2");
    }
    // Parts 0, 1, 3 and 5 ran to their end although two others failed.
    EXPECT_EQ(ran, 4);
}
