/*
 * Drives the player window's presenter without a real window. The fixture adds two tunes, "a" with
 * one note track and "b" with two, and window() records the reloads the presenter asks for. The
 * tests act as a user would on rows, tracks, the file panel and names, then check both the
 * presenter's rows and the player behind it, since a choice in one must show up in the other.
 */
#include "MidiTestSupport.h"
#include "SMFWriter.h"
#include "midi/MIDIFilePlayer.h"
#include "midi/MidiFilePlayerPresenter.h"

using namespace ondrelle;
using ondrelle::fakes::SMFWriter;
using Reload = MidiFilePlayerPresenter::Reload;

namespace {

// Tracks without a name matter here too: the second track of "b" has none.
class PlayerUITest : public test::VirtualMidiTest {
protected:
    PlayerUITest() {
        for (const char* name : {"a", "b"}) {
            SMFWriter w(1);
            w.track();
            w.track().name(0, std::string("Lead ") + name).note(0, 100, 0, 60);
            if (std::string(name) == "b") w.track().note(0, 100, 1, 62);
            w.write(ctx.home() / (std::string(name) + ".mid"));
            EXPECT_TRUE(player().userAddedNewFile(ctx.home() / (std::string(name) + ".mid")));
        }
    }
    MIDIFilePlayer& player() { return ctx.context().instance<MIDIFilePlayer>(); }
    MidiFilePlayerPresenter& window() {
        // Returns the existing presenter when there is one. Reloads made while it is being created
        // come before the handler is set and are not recorded.
        MidiFilePlayerPresenter& ui = player().activateWindow();
        ui.setReloadHandler([this](Reload r) { reloads.push_back(r); });
        return ui;
    }
    std::vector<Reload> reloads;
};

TEST_F(PlayerUITest, ShowingSelectsTheFirstFileAndItsTracks) {
    EXPECT_EQ(player().activeFilename(), "b"); // the last one added
    EXPECT_EQ(player().ui(), nullptr);
    int shown = 0;
    MidiFilePlayerPresenter& ui = window();
    ui.setShowHandler([&] { ++shown; });
    // The player arrives with "b" active; showing selects row 0 and thereby activates "a".
    ui.show();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(&player().activateWindow(), &ui); // one window
    ASSERT_EQ(ui.numberOfFileRows(), 2u);
    EXPECT_EQ(ui.fileNameAtRow(0), "a");
    // Rows past the end give an empty name and, for tracks, an empty Value, as does an unknown
    // column.
    EXPECT_EQ(ui.fileNameAtRow(7), "");
    EXPECT_EQ(ui.activeRow(), 0);
    EXPECT_TRUE(ui.deleteEnabled());
    EXPECT_EQ(player().activeFilename(), "a");
    ASSERT_EQ(ui.numberOfTrackRows(), 1u);
    EXPECT_EQ(ui.trackValue(0, "name"), Value("Lead a"));
    EXPECT_EQ(ui.trackValue(0, "active"), Value(1));
    EXPECT_EQ(ui.trackValue(0, "other"), Value());
    EXPECT_EQ(ui.trackValue(3, "name"), Value());
}

TEST_F(PlayerUITest, SelectingRowsActivatesFilesAndDeleteFollowsTheSelection) {
    MidiFilePlayerPresenter& ui = window();
    ui.selectFileRow(1);
    EXPECT_EQ(player().activeFilename(), "b");
    EXPECT_EQ(ui.numberOfTrackRows(), 2u);
    reloads.clear();
    ui.selectFileRow(1); // the same row: nothing
    EXPECT_TRUE(reloads.empty());
    ui.selectFileRow(-1);
    EXPECT_EQ(ui.activeRow(), -1);
    EXPECT_FALSE(ui.deleteEnabled());

    // Row 1 counts as a new selection again because -1 cleared the old one.
    ui.selectFileRow(1);
    // Goes through to the player's active file, which then holds a track choice not yet written to
    // its archive.
    ui.setTrackValue(1, "active", Value(0));
    EXPECT_EQ(ui.trackValue(1, "active"), Value(0));
    EXPECT_TRUE(player().activeFileNeedsSaving());

    ui.deleteFile();
    EXPECT_EQ(ui.numberOfFileRows(), 1u);
    EXPECT_EQ(player().activeFilename(), "a");
    EXPECT_EQ(ui.activeRow(), 0); // "midiFileUpdate" selected the new active name
    EXPECT_EQ(ui.trackValue(0, "name"), Value("Lead a"));
    ui.deleteFile();
    EXPECT_EQ(ui.numberOfFileRows(), 0u);
    EXPECT_EQ(ui.numberOfTrackRows(), 0u);
    EXPECT_FALSE(ui.deleteEnabled());
}

TEST_F(PlayerUITest, AddAsksForAMidiFileAndRenameEditsTheName) {
    MidiFilePlayerPresenter& ui = window();
    // No answer has been queued for the panel, so it counts as cancelled and the list keeps its
    // two rows.
    ui.addFile(); // cancelled
    ASSERT_EQ(ctx.ui().panels.size(), 1u);
    EXPECT_EQ(ctx.ui().panels[0].fileTypes, (std::vector<std::string>{"mid", "MID", "rmi", "RMI", ""}));
    EXPECT_EQ(ui.numberOfFileRows(), 2u);

    // A single track without a name, which the track list shows as "Track 1".
    SMFWriter w(0);
    w.track().note(0, 10, 0, 70);
    w.write(ctx.home() / "Chorale");
    // Queued before addFile(), which takes the answer while it runs.
    ctx.ui().panelAnswers.push_back(PanelResult{{(ctx.home() / "Chorale").string()}, 0});
    reloads.clear();
    ui.addFile();
    EXPECT_EQ(ui.numberOfFileRows(), 3u);
    EXPECT_EQ(ui.fileNameAtRow(2), "Chorale");
    EXPECT_EQ(ui.activeRow(), 2);
    EXPECT_EQ(ui.trackValue(0, "name"), Value("Track 1"));
    EXPECT_FALSE(reloads.empty());

    // Row 2 is the active one, yet "Anthem" is active afterwards: renaming works on the active
    // file, so editing a row also makes its file the active one.
    EXPECT_TRUE(ui.setFileNameAtRow(0, "Anthem"));
    EXPECT_EQ(ui.fileNameAtRow(0), "Anthem");
    EXPECT_EQ(player().activeFilename(), "Anthem");
    // A refused name leaves the row showing the old one.
    EXPECT_FALSE(ui.setFileNameAtRow(0, "b")); // taken
    EXPECT_EQ(ui.fileNameAtRow(0), "Anthem");
}

} // namespace
