/*
 * Covers the audition player against a virtual MIDI studio and a clock that the tests move by
 * hand. PlayerTest supplies a destination and a chosen synth port, and its tests check how tunes
 * are listed, added, renamed, deleted and closed. PlaybackTest adds a loaded tune; its tests start
 * it, advance the clock, then deliver the due packets to compare bytes and timestamps, or turn the
 * event loop so that the player's end timer runs. These two steps are separate, so a tune whose
 * packets have gone out still counts as playing until the loop turns or it is stopped.
 */
#include "FakeMidiDevice.h"
#include "MidiTestSupport.h"
#include "SMFWriter.h"
#include "midi/Audition.h"
#include "midi/GlobalPrefs.h"
#include "midi/MIDIFilePlayer.h"
#include "midi/RMIDIMsg.h"
#include "util/FileUtil.h"
#include "util/Log.h"

#include <gmock/gmock.h>

using namespace ondrelle;
using ondrelle::fakes::SMFWriter;
using ondrelle::test::Bytes;

namespace {

// 480 ticks per quarter at the default tempo: 960 ticks a second.
constexpr std::uint64_t kSecond = 960;
// Packet timestamps are in nanoseconds, while the tune itself is written in ticks.
constexpr std::uint64_t kNs = 1'000'000'000;

/// A tune on two tracks: note 60 from 0 to 1 s and note 64 from 1 to 4 s.
void writeTune(const std::filesystem::path& path) {
    // The first track stays empty and the player does not list it, so in the tests index 0 is
    // Melody and index 1 is Bass.
    SMFWriter w(1);
    w.track();
    // Channels 3 and 7 differ from the channels the tests play on, which shows that the player
    // replaces the channel stored in the file.
    w.track().name(0, "Melody").note(0, kSecond, 3, 60, 90);
    w.track().name(0, "Bass").note(kSecond, 4 * kSecond, 7, 64, 80);
    w.write(path);
}

// Prepares the surroundings but does not create the player: the first player() call does that, so
// a test can still inspect or fill the folder beforehand.
class PlayerTest : public test::VirtualMidiTest {
protected:
    PlayerTest() {
        studio().addDestination("Synth");
        // The list is read after the destination is added, so index 0 exists.
        dest = midi().destinations()[0];
        dest->useOutPort("synth");
        Context::current().instance<GlobalPrefs>().setActiveSynth(&device);
        device.devicePrefs().setSynthPort(dest);
        ctx.context().instance<RMIDIThreadState>().setChannel(0);
        writeTune(ctx.home() / "Tune.mid");
    }
    // Some tests switch to channel 9, 4 or 2. This body runs before the base fixture is torn down,
    // while ctx can still be used.
    ~PlayerTest() override { ctx.context().instance<RMIDIThreadState>().setChannel(0); }

    MIDIFilePlayer& player() { return ctx.context().instance<MIDIFilePlayer>(); }
    // Grows through the whole test until clearDeliveries() is called, which is why some tests skip
    // earlier packets by index, as in sent()[3 + n].
    const std::vector<VirtualMidiStudio::Delivery>& sent() { return studio().delivered("Synth"); }
    /// Delivers everything scheduled (moving the clock past the last packet).
    void deliverAll() {
        // A minute is far beyond the longest schedule here, 4.05 s at tempo 2.0, which makes 8.1
        // s. The event loop is not turned, so the player stays in its playing state afterwards.
        ctx.clock().advanceSeconds(60);
        studio().deliverDue();
    }
    std::vector<std::string> folderFiles() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(MIDIFilePlayer::auditionFolder()))
            out.push_back(e.path().filename().string());
        // Directory iteration has no defined order. The sort compares bytes, so capitals come
        // first: "Tune" before "c".
        std::sort(out.begin(), out.end());
        return out;
    }

    fakes::FakeMidiDevice device{"X1"};
    std::shared_ptr<RMIDIEndpoint> dest;
};

TEST_F(PlayerTest, TheFolderIsMadeWhenMissingAndListsNamesWithoutRegardToCase) {
    // Must come before the first player() call, because creating the player is what makes the
    // folder.
    EXPECT_FALSE(std::filesystem::exists(MIDIFilePlayer::auditionFolder()));
    EXPECT_TRUE(player().midiFileNames().empty());
    EXPECT_TRUE(std::filesystem::is_directory(MIDIFilePlayer::auditionFolder()));
    // The next player() call builds a new instance, which lists the files written in the meantime.
    ctx.context().destroy<MIDIFilePlayer>();

    ODMIDIFile tune;
    ASSERT_TRUE(tune.parseSMFAtPath(ctx.home() / "Tune.mid"));
    for (const char* n : {"beta", "Alpha", "gamma", ".hidden", "Émile", "ALPHB"})
        ASSERT_TRUE(tune.writeToPath(MIDIFilePlayer::auditionFolder() / n));
    std::filesystem::create_directory(MIDIFilePlayer::auditionFolder() / "folder");
    // A plain byte sort would put "ALPHB" before "Alpha", since 'L' is less than 'l'. Ignoring
    // case, the two differ first in their last letter, a before b. "Émile" follows the ASCII
    // names, and the hidden file and the subfolder are left out.
    EXPECT_THAT(player().midiFileNames(), testing::ElementsAre("Alpha", "ALPHB", "beta", "gamma", "Émile"));
    // Names in the folder are not enough to activate a file; without a stored choice none is
    // loaded.
    EXPECT_EQ(player().activeFile(), nullptr);
}

TEST_F(PlayerTest, TheStoredActiveFileIsActivatedAtStart) {
    ASSERT_TRUE(player().userAddedNewFile(ctx.home() / "Tune.mid"));
    // The archive and the setting both carry the name without its ".mid" extension.
    EXPECT_EQ(ctx.settings().stringForKey("OD_auditionFile"), "Tune");
    // Stands for a restart: the settings and the folder survive, the player does not, so the new
    // one can know the name only from the setting.
    ctx.context().destroy<MIDIFilePlayer>();
    ASSERT_NE(player().activeFile(), nullptr);
    EXPECT_EQ(player().activeFilename(), "Tune");
    EXPECT_EQ(player().activeFileNameIndex(), 0u);
    EXPECT_EQ(player().activeTrackArray().size(), 2u);

    // An archive that cannot be read leaves no active file; playing does nothing.
    ASSERT_TRUE(writeFileAtomically(MIDIFilePlayer::auditionFolder() / "Tune", "garbage"));
    ctx.context().destroy<MIDIFilePlayer>();
    EXPECT_EQ(player().activeFile(), nullptr);
    player().play();
    EXPECT_FALSE(player().isPlaying());
}

TEST_F(PlayerTest, AddingReadsArchivesAndActivatesOrAlerts) {
    // Holds the sender of each post, so one vector checks both how often the player announced a
    // change and that it named itself as the object.
    std::vector<const void*> updates;
    auto sub = ctx.notifications().addObserver("midiFileUpdate",
                                               [&](const Notification& n) { updates.push_back(n.object); });
    ASSERT_TRUE(player().userAddedNewFile(ctx.home() / "Tune.mid"));
    EXPECT_EQ(folderFiles(), std::vector<std::string>{"Tune"});
    EXPECT_EQ(updates, std::vector<const void*>{&player()}); // the name list changed
    ASSERT_NE(player().activeFile(), nullptr);
    // Two notes, each with a start and an end.
    EXPECT_EQ(player().activeFile()->numEvents(), 4);

    // Adding a file of a name that exists replaces it and keeps one entry.
    ASSERT_TRUE(player().userAddedNewFile(ctx.home() / "Tune.mid"));
    EXPECT_EQ(player().midiFileNames(), std::vector<std::string>{"Tune"});

    // Starts with the chunk tag of a Standard MIDI File but has no valid header after it, so the
    // failure comes from parsing and not from a missing file.
    ASSERT_TRUE(writeFileAtomically(ctx.home() / "Broken.mid", "MThd garbage"));
    EXPECT_FALSE(player().userAddedNewFile(ctx.home() / "Broken.mid"));
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "Could not read the MIDI file");
    EXPECT_EQ(ctx.ui().alerts[0].info, "");
    EXPECT_EQ(player().activeFile(), nullptr); // the previous file was closed
    EXPECT_EQ(player().midiFileNames(), std::vector<std::string>{"Tune"});

    // Selecting by index activates, also the active name when its file is not loaded, but not
    // the loaded active file again.
    player().userSelectedFileAtIndex(0);
    ASSERT_NE(player().activeFile(), nullptr);
    updates.clear();
    player().userSelectedFileAtIndex(0);
    // The list has one entry, so index 5 is out of range and is ignored.
    player().userSelectedFileAtIndex(5);
    EXPECT_TRUE(updates.empty());
}

// The names are added as c, b, Tune and stay in that order, unlike the sorted list a new player
// reads from the folder. That makes a rename that re-sorted the list visible: "zzz" must remain at
// index 1.
TEST_F(PlayerTest, RenamingMovesTheArchiveAndKeepsThePosition) {
    writeTune(ctx.home() / "b.mid");
    writeTune(ctx.home() / "c.mid");
    ASSERT_TRUE(player().userAddedNewFile(ctx.home() / "c.mid"));
    ASSERT_TRUE(player().userAddedNewFile(ctx.home() / "b.mid"));
    ASSERT_TRUE(player().userAddedNewFile(ctx.home() / "Tune.mid"));
    // Renaming takes only the new name and acts on the active file, so "b" has to be active first.
    player().activateFileNamed("b");
    ASSERT_TRUE(player().userRenamedFileTo("zzz"));
    EXPECT_EQ(player().midiFileNames(), (std::vector<std::string>{"c", "zzz", "Tune"}));
    EXPECT_EQ(folderFiles(), (std::vector<std::string>{"Tune", "c", "zzz"}));
    EXPECT_EQ(ctx.settings().stringForKey("OD_auditionFile"), "zzz");
    EXPECT_EQ(player().activeFileNameIndex(), 1u);

    // Names that would leave the folder, hide the file or destroy another one are refused.
    for (const char* bad : {"", ".zzz", "../out", "a/b", "c", "Tune"})
        EXPECT_FALSE(player().userRenamedFileTo(bad)) << bad;
    // A refused name leaves the folder as it was, with no file moved or overwritten.
    EXPECT_EQ(folderFiles(), (std::vector<std::string>{"Tune", "c", "zzz"}));
}

TEST_F(PlayerTest, DeletingActivatesTheFirstNameOrLeavesNone) {
    writeTune(ctx.home() / "a.mid");
    ASSERT_TRUE(player().userAddedNewFile(ctx.home() / "a.mid"));
    ASSERT_TRUE(player().userAddedNewFile(ctx.home() / "Tune.mid"));
    // Deletes the active file, here "Tune" because it was added last, and then activates the first
    // name left.
    player().userDeletedFile();
    EXPECT_EQ(folderFiles(), std::vector<std::string>{"a"});
    EXPECT_EQ(player().midiFileNames(), std::vector<std::string>{"a"});
    EXPECT_EQ(player().activeFilename(), "a");
    EXPECT_NE(player().activeFile(), nullptr);
    player().userDeletedFile();
    EXPECT_TRUE(folderFiles().empty());
    EXPECT_TRUE(player().midiFileNames().empty());
    EXPECT_EQ(player().activeFile(), nullptr);
    // The stored name is cleared with the last file, so a later start does not look for a deleted
    // archive.
    EXPECT_EQ(ctx.settings().stringForKey("OD_auditionFile"), "");
    player().userDeletedFile(); // nothing left: nothing happens to the folder
    EXPECT_TRUE(std::filesystem::is_directory(MIDIFilePlayer::auditionFolder()));
}

TEST_F(PlayerTest, TrackChoiceIsSavedWhenTheFileCloses) {
    writeTune(ctx.home() / "Other.mid");
    ASSERT_TRUE(player().userAddedNewFile(ctx.home() / "Other.mid"));
    ASSERT_TRUE(player().userAddedNewFile(ctx.home() / "Tune.mid"));
    player().userSwitchedTrackAtIndex(1);
    EXPECT_TRUE(player().activeFileNeedsSaving());
    // open() reads the archive from disk, apart from the copy the player holds. The choice has
    // changed only in memory so far, so the disk still says 1.
    EXPECT_EQ(ODMIDIFile::open(MIDIFilePlayer::auditionFolder() / "Tune")->trackArray()[1].active, 1);
    // Activating another file closes "Tune", and closing is what writes the pending choice.
    player().activateFileNamed("Other");
    EXPECT_FALSE(player().activeFileNeedsSaving());
    EXPECT_EQ(ODMIDIFile::open(MIDIFilePlayer::auditionFolder() / "Tune")->trackArray()[1].active, 0);
    // The choice belongs to one archive; the file activated next keeps its own flags.
    EXPECT_EQ(ODMIDIFile::open(MIDIFilePlayer::auditionFolder() / "Other")->trackArray()[1].active, 1);
}

// One delivered packet reduced to what the tests compare: its timestamp in nanoseconds and its raw
// bytes.
struct Sent {
    std::uint64_t at;
    Bytes bytes;
    bool operator==(const Sent&) const = default;
};
// Lets a failed comparison print readable packets. The cast to int matters, because a byte would
// otherwise be printed as a character.
std::ostream& operator<<(std::ostream& o, const Sent& s) {
    o << s.at << ":";
    for (auto b : s.bytes)
        o << " " << int(b);
    return o;
}

// Starts each test with "Tune" added and active, but not yet playing.
class PlaybackTest : public PlayerTest {
protected:
    // ASSERT_TRUE cannot be used in a constructor because it returns from the function, hence
    // EXPECT_TRUE.
    PlaybackTest() { EXPECT_TRUE(player().userAddedNewFile(ctx.home() / "Tune.mid")); }
    std::vector<Sent> playAndCollect() {
        // Taken just before play(). The clock stands still in between, so expected timestamps can
        // be computed exactly from this value.
        start = ctx.clock().nowNanos();
        player().play();
        deliverAll();
        std::vector<Sent> out;
        for (const auto& d : sent())
            out.push_back({d.timeStamp, d.bytes});
        return out;
    }
    std::uint64_t start = 0;
};

TEST_F(PlaybackTest, TempoScalesEveryTimestampAfterTheLead) {
    for (float tempo : {0.5f, 1.0f, 2.0f}) {
        // Removes the previous round's tune and the note-offs from its stop(), which would
        // otherwise be collected again.
        studio().clearDeliveries();
        Context::current().instance<GlobalPrefs>().setTempo(tempo);
        const auto got = playAndCollect();
        auto at = [&](std::uint64_t ns) { return start + std::uint64_t((ns + 50'000'000) * double(tempo)); };
        // Notes end with a note-on of velocity 0. Where both fall on 1 s, the end of note 60 comes
        // before the start of note 64.
        const std::vector<Sent> want = {{at(0), {0x90, 60, 90}},
                                        {at(kNs), {0x90, 60, 0}},
                                        {at(kNs), {0x90, 64, 80}},
                                        {at(4 * kNs), {0x90, 64, 0}}};
        EXPECT_EQ(got, want) << tempo;
        // The loop has not turned, so the player still counts as playing and must be stopped
        // before the next round.
        player().stop();
    }
}

// The end timer only looks every half second, so playback ends at the first look after the last
// packet. At tempo 0.5 the tune lasts 2.025 s and ends at 2.5 s; at 2.0 it lasts 8.1 s and ends at
// 8.5 s.
TEST_F(PlaybackTest, TheEndCheckStopsAfterTheLastNote) {
    for (float tempo : {0.5f, 2.0f}) {
        Context::current().instance<GlobalPrefs>().setTempo(tempo);
        // Made anew for each tempo, so each run has to post exactly once.
        std::vector<const void*> stops;
        auto sub = ctx.notifications().addObserver("StopPlay",
                                                   [&](const Notification& n) { stops.push_back(n.object); });
        player().play();
        ASSERT_TRUE(player().isPlaying());
        EXPECT_EQ(ctx.loop().timerCount(), 1u);
        // The tune lasts 4 s plus the lead, scaled by the tempo; the timer looks every 0.5 s.
        const double lasts = 4.05 * tempo;
        double waited = 0;
        // The 20 s limit keeps a player that does not end from hanging the test.
        while (player().isPlaying() && waited < 20) {
            ctx.clock().advanceSeconds(0.5);
            waited += 0.5;
            ctx.loop().turn();
        }
        EXPECT_FALSE(player().isPlaying());
        EXPECT_GE(waited, lasts);
        // The tiny margin absorbs rounding in the floating-point sum.
        EXPECT_LT(waited, lasts + 0.5 + 1e-9);
        EXPECT_EQ(stops, std::vector<const void*>{&player()});
        EXPECT_EQ(ctx.loop().timerCount(), 0u);
    }
}

TEST_F(PlaybackTest, TranspositionMovesOctavesWithinItsRangeAndDropsNotesOutOfRange) {
    // The range ends at 4 octaves either way, where this tune (60, 64) still sounds whole.
    struct Case {
        // The input counts octaves of 12 semitones. A value of 6 is held at 4, so 60 becomes 60 +
        // 48 = 108, and -9 is held at -4, which gives 12. Each note is listed twice, for its start
        // and its end.
        int octaves;
        std::vector<int> notes;
    } cases[] = {{1, {72, 72, 76, 76}},  {-1, {48, 48, 52, 52}},    {4, {108, 108, 112, 112}},
                 {-4, {12, 12, 16, 16}}, {6, {108, 108, 112, 112}}, {-9, {12, 12, 16, 16}}};
    for (const Case& c : cases) {
        studio().clearDeliveries();
        Context::current().instance<GlobalPrefs>().setTransposition(c.octaves);
        std::vector<int> notes;
        for (const Sent& s : playAndCollect())
            notes.push_back(s.bytes[1]);
        EXPECT_EQ(notes, c.notes) << c.octaves;
        player().stop();
    }
    // Only the note that leaves the range goes: 64 + 60 = 124 stays, 60 + 72 = 132 would not.
    std::uint8_t out = 0;
    // Here the shift is in semitones, and the result must lie in 0 to 127: 115 + 12 = 127 just
    // fits, while 116 + 12 = 128 and 11 - 12 = -1 are refused.
    EXPECT_TRUE(MIDIFilePlayer::transposeNote(0, 0, out));
    EXPECT_TRUE(MIDIFilePlayer::transposeNote(115, 12, out));
    EXPECT_EQ(out, 127);
    EXPECT_FALSE(MIDIFilePlayer::transposeNote(116, 12, out));
    EXPECT_FALSE(MIDIFilePlayer::transposeNote(11, -12, out));
}

// The tune was added while channel 0 was set, so the channel must be taken after loading. Channel
// 9 turns status 0x90 into 0x99, whatever channel the file holds.
TEST_F(PlaybackTest, EveryPacketGoesOutOnTheWindowsChannel) {
    ctx.context().instance<RMIDIThreadState>().setChannel(9);
    for (const Sent& s : playAndCollect())
        EXPECT_EQ(s.bytes[0], 0x99) << s;
}

TEST_F(PlaybackTest, StopDropsPendingNotesAndSendsAllNoteOffs) {
    ctx.context().instance<RMIDIThreadState>().setChannel(4);
    player().play();
    // play() queues the whole tune at once with future timestamps, so stopping has to withdraw
    // packets that are already queued.
    EXPECT_EQ(studio().pendingCount("Synth"), 4u);
    ctx.clock().advanceSeconds(1.5); // the first note has played, the rest waits
    studio().deliverDue();
    // With the lead, note 60 starts at 0.05 s, and at 1.05 s it ends and note 64 starts. Only the
    // end of note 64, at 4.05 s, is still waiting.
    ASSERT_EQ(sent().size(), 3u);
    ctx.context().instance<RMIDIThreadState>().setChannel(0); // another window came to the front meanwhile
    ctx.settings().setBool("OD_midiOn", false);               // the MIDI switch stops playback, too
    ctx.notifications().post("StopPlay");
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(studio().pendingCount("Synth"), 0u);
    // One set of note-offs and not two, although the switch was turned off and "StopPlay" was
    // posted. Their status 0x84 carries channel 4, on which the tune was started, and not the
    // current channel 0.
    ASSERT_EQ(sent().size(), 3u + 128u);
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ(sent()[3 + n].bytes, (Bytes{0x84, std::uint8_t(n), 0}));
    EXPECT_EQ(ctx.loop().timerCount(), 0u);
    player().stop(); // not playing: nothing more
    EXPECT_EQ(sent().size(), 3u + 128u);
}

TEST_F(PlaybackTest, NothingPlaysWithMidiOffAndNothingSoundsWithoutASynthPort) {
    ctx.settings().setBool("OD_midiOn", false);
    ctx.notifications().post("PlayMIDIFile");
    EXPECT_FALSE(player().isPlaying());
    ctx.settings().setBool("OD_midiOn", true);

    // Without a port the player still enters its playing state but queues nothing.
    device.devicePrefs().setSynthPort(nullptr);
    ctx.notifications().post("PlayMIDIFile");
    EXPECT_TRUE(player().isPlaying());
    EXPECT_EQ(studio().pendingCount("Synth"), 0u);
    // Beyond the 4.05 s of the tune, so a single turn of the loop is enough for the end check.
    ctx.clock().advanceSeconds(5);
    ctx.loop().turn();
    EXPECT_FALSE(player().isPlaying()); // the end check still ends it
    EXPECT_TRUE(sent().empty());
}

TEST_F(PlaybackTest, AQueueThatRefusesAPacketCutsTheTuneThereWithOneLogLine) {
    // The loop is not turned before play(), so the player still sees a port and tries to send. The
    // very first packet is refused, hence 0 of 4.
    studio().removeDestination("Synth"); // the endpoint learns it only on the next turn
    LogCapture log;
    player().play();
    EXPECT_TRUE(player().isPlaying());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"the audition tune was cut after 0 of 4 packets"});
    ctx.clock().advanceSeconds(0.5);
    ctx.loop().turn();
    EXPECT_FALSE(player().isPlaying()); // nothing is scheduled, so the end check ends it at once
}

TEST_F(PlaybackTest, SwitchingATrackWhilePlayingRestartsWithTheNewChoice) {
    player().play();
    ctx.clock().advanceSeconds(2);
    studio().deliverDue();
    // Restarting goes through a stop, which sends 128 note-offs after the 3 packets already
    // delivered. The comparison below skips those 131.
    player().userSwitchedTrackAtIndex(0); // the melody goes
    EXPECT_TRUE(player().isPlaying());
    // The clock has not moved since the switch, so this is also the time the new run started from.
    // Bass begins at 1 s in the file but sounds right after the lead, because times count from the
    // first packet that is played.
    const std::uint64_t restart = ctx.clock().nowNanos();
    deliverAll();
    std::vector<Sent> after;
    for (std::size_t i = 3 + 128; i < sent().size(); ++i)
        after.push_back({sent()[i].timeStamp, sent()[i].bytes});
    // Playback restarts at the first packet of the remaining track.
    EXPECT_EQ(after, (std::vector<Sent>{{restart + 50'000'000, {0x90, 64, 80}},
                                        {restart + 3 * kNs + 50'000'000, {0x90, 64, 0}}}));
}

TEST_F(PlaybackTest, SelectingAPatchStopsSendsItAndPlaysWithTheSwitchOn) {
    // Passed as a callback so that the player can place it between stopping the old tune and
    // starting the new one. Bank select, controllers 0 and 32, precedes the program change that
    // uses it.
    auto sendPatch = [this] {
        Audition::send(dest.get(), RMIDIMsg::controlValue(2, 0, 1));
        Audition::send(dest.get(), RMIDIMsg::controlValue(2, 32, 2));
        Audition::send(dest.get(), RMIDIMsg::programChange(2, 5));
    };
    ctx.context().instance<RMIDIThreadState>().setChannel(2);
    player().auditionSelectedPatch(sendPatch); // switch off: only the patch
    EXPECT_FALSE(player().isPlaying());
    ASSERT_EQ(sent().size(), 3u);
    EXPECT_EQ(sent()[0].bytes, (Bytes{0xB2, 0, 1}));
    EXPECT_EQ(sent()[1].bytes, (Bytes{0xB2, 32, 2}));
    EXPECT_EQ(sent()[2].bytes, (Bytes{0xC2, 5}));

    Context::current().instance<GlobalPrefs>().setAuditionSwitch(1);
    player().auditionSelectedPatch(sendPatch);
    EXPECT_TRUE(player().isPlaying());
    // The clock has not moved since the tune started, so its four packets are still queued and the
    // stop drops them.
    player().auditionSelectedPatch(sendPatch); // a playing tune stops first
    EXPECT_TRUE(player().isPlaying());
    deliverAll();
    // patch, tune (its first packets were dropped by the stop), 128 note-offs, patch, tune.
    std::vector<Bytes> firstBytes;
    for (const auto& d : sent())
        firstBytes.push_back({d.bytes[0]});
    // Three calls send three patches. Only the third call finds a tune playing, so there is one
    // set of 128 note-offs, and only the last tune delivers its four packets.
    EXPECT_EQ(std::count(firstBytes.begin(), firstBytes.end(), Bytes{0xC2}), 3);
    EXPECT_EQ(std::count(firstBytes.begin(), firstBytes.end(), Bytes{0x82}), 128);
    EXPECT_EQ(std::count(firstBytes.begin(), firstBytes.end(), Bytes{0x92}), 4);
    EXPECT_EQ(sent().back().bytes, (Bytes{0x92, 64, 0}));

    // Without a synth port the tune is not started.
    player().stop();
    device.devicePrefs().setSynthPort(nullptr);
    player().auditionSelectedPatch(sendPatch);
    EXPECT_FALSE(player().isPlaying());
}

} // namespace
