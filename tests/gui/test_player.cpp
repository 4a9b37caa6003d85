// The audition player window through its widgets, kept in step with an editor's audition controls.
#include "QtWindowPorts.h"
#include "SMFWriter.h"
#include "TestEnvironment.h"
#include "editors/AuditionControlsPresenter.h"
#include "editors/EditorPorts.h"
#include "midi/MIDIFilePlayer.h"
#include "midi/MidiFilePlayerPresenter.h"
#include "notes/ListWindows.h"
#include "player/MidiFilePlayerView.h"
#include "test_notes_support.h"
#include "util/Log.h"

#include <filesystem>
#include <fstream>

using namespace ondrelle;
using namespace ondrelle::gui;
using namespace ondrelle::gui::test;

namespace {

namespace fs = std::filesystem;

// Gives each test a temporary home with three files to add: one with named tracks, one valid
// without an extension, and one that is no MIDI file. The settings are overridden before the
// player window is first asked for.
class PlayerView : public testing::Test {
protected:
    PlayerView() {
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        ctx.settings().setOverride("OD_midiOn", Value(false));
        fakes::SMFWriter tune(1);
        // A track without a name or notes. The tests expect the track table to list only Melody
        // and Bass, so this one must not get a row.
        tune.track();
        tune.track().name(0, "Melody").note(0, 480, 0, 60);
        tune.track().name(0, "Bass").note(480, 960, 1, 40);
        tune.write(ctx.home() / "Tune.mid");
        fakes::SMFWriter plain(0);
        plain.track().note(0, 480, 0, 64);
        plain.write(ctx.home() / "Plain"); // a MIDI file without an extension
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before a test reads the file.
        std::ofstream(ctx.home() / "Broken.mid") << "not a MIDI file";
        factory = &QtWindowPorts::install(ctx.context());
    }
    // Goes through the player's own activateWindow() and then looks up the window this produced,
    // so both tests get the window the way the application opens it.
    MidiFilePlayerView& show() {
        ctx.context().instance<MIDIFilePlayer>().activateWindow();
        MidiFilePlayerView* w = playerWindow(ctx.context());
        EXPECT_NE(w, nullptr);
        return *w;
    }
    void add(MidiFilePlayerView& w, const fs::path& path) {
        // The answer has to be queued before the click, because the click asks for the file panel
        // and the scripted interface replies from this queue.
        ctx.ui().panelAnswers.push_back(PanelResult{{path.string()}, 0});
        w.addButton()->click();
    }
    static std::vector<std::string> folderFiles() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(MIDIFilePlayer::auditionFolder()))
            out.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order, so the names are sorted to make them comparable
        // with a literal list.
        std::sort(out.begin(), out.end());
        return out;
    }

    LogCapture log;
    fakes::TestContext ctx;
    QtWindowPorts* factory = nullptr;
    // Declared after ctx and therefore destroyed before it.
    ModelTesters testers;
};

// Runs one window through its whole life: two files added, one refused, a rename, a track switched
// off, then both files deleted. Each step builds on the rows left by the one before.
TEST_F(PlayerView, AddsRenamesSwitchesTracksAndDeletesAuditionFiles) {
    MidiFilePlayerView& w = show();
    EXPECT_TRUE(w.isVisible());
    // Attached while the tables are still empty, so all the changes below happen with the testers
    // in place.
    testers.add(w.fileTable());
    testers.add(w.trackTable());
    EXPECT_EQ(w.fileTable()->model()->rowCount(), 0);
    EXPECT_FALSE(w.deleteButton()->isEnabled());

    add(w, ctx.home() / "Tune.mid");
    ASSERT_FALSE(ctx.ui().panels.empty());
    EXPECT_EQ(ctx.ui().panels.back().fileTypes, (std::vector<std::string>{"mid", "MID", "rmi", "RMI", ""}));
    EXPECT_EQ(column(w.fileTable(), 0), (std::vector<std::string>{"Tune"}));
    // Track names are in column 1; column 0 carries the check box, and a track starts out checked.
    EXPECT_EQ(column(w.trackTable(), 1), (std::vector<std::string>{"Melody", "Bass"}));
    EXPECT_EQ(w.trackTable()->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(w.deleteButton()->isEnabled());

    // A file without extension is taken too; one that is no MIDI file is refused with an alert.
    add(w, ctx.home() / "Plain");
    EXPECT_EQ(column(w.fileTable(), 0), (std::vector<std::string>{"Tune", "Plain"}));
    // A newly added file goes to the end and becomes the selected one, here row 1 behind Tune.
    EXPECT_EQ(w.fileTable()->selectionModel()->selectedRows().front().row(), 1);
    add(w, ctx.home() / "Broken.mid");
    ASSERT_FALSE(ctx.ui().alerts.empty());
    EXPECT_EQ(ctx.ui().alerts.back().message, "Could not read the MIDI file");
    // The refused file must leave no row behind.
    EXPECT_EQ(column(w.fileTable(), 0), (std::vector<std::string>{"Tune", "Plain"}));

    // Renaming by editing the name moves the archive and keeps its place.
    selectRow(w.fileTable(), 0);
    EXPECT_EQ(ctx.context().instance<MIDIFilePlayer>().activeFilename(), "Tune");
    auto* files = w.fileTable()->model();
    // setData() is the call a cell editor makes when it commits, so this equals typing the new
    // name.
    EXPECT_TRUE(files->setData(files->index(0, 0), "Waltz"));
    EXPECT_EQ(column(w.fileTable(), 0), (std::vector<std::string>{"Waltz", "Plain"}));
    // The table keeps its own order, Waltz before Plain, while the folder listing is sorted, so
    // the same two files appear the other way round.
    EXPECT_EQ(folderFiles(), (std::vector<std::string>{"Plain", "Waltz"}));
    // A name that cannot name a file is refused and the old one shows again.
    EXPECT_FALSE(files->setData(files->index(0, 0), "a/b"));
    EXPECT_EQ(column(w.fileTable(), 0), (std::vector<std::string>{"Waltz", "Plain"}));

    // Clicking a track's box switches it off.
    auto* tracks = w.trackTable()->model();
    EXPECT_TRUE(tracks->setData(tracks->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(tracks->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // Table row and track array share their index: row 1, Bass, is entry 1.
    EXPECT_EQ(ctx.context().instance<MIDIFilePlayer>().activeTrackArray()[1].active, 0);

    w.deleteButton()->click();
    EXPECT_EQ(column(w.fileTable(), 0), (std::vector<std::string>{"Plain"}));
    EXPECT_EQ(folderFiles(), (std::vector<std::string>{"Plain"}));
    // Works without selecting anything first, so deleting Waltz must have left Plain as the
    // selected file.
    w.deleteButton()->click();
    EXPECT_EQ(w.fileTable()->model()->rowCount(), 0);
    EXPECT_FALSE(w.deleteButton()->isEnabled());
    EXPECT_EQ(ctx.settings().stringForKey("OD_auditionFile"), "");
}

// Checks both directions between the player window and an editor's audition controls, which share
// the player of one context.
TEST_F(PlayerView, AnEditorsFilePopUpAndTheWindowFollowEachOther) {
    MidiFilePlayerView& w = show();
    add(w, ctx.home() / "Tune.mid");
    int changes = 0;
    // Only its address is passed on. It is declared before the controls and so outlives them.
    const int owner = 0;
    AuditionControlsPresenter controls(ctx.context(), &owner, [&] { ++changes; });
    controls.load();
    EXPECT_EQ(controls.midiFileNames(), (std::vector<std::string>{"Tune"}));

    // A file added in the window appears in the editor's pop-up, chosen.
    add(w, ctx.home() / "Plain");
    EXPECT_EQ(controls.midiFileNames(), (std::vector<std::string>{"Tune", "Plain"}));
    EXPECT_EQ(controls.selectedFileIndex(), 1);
    // Only requires that the controls were told at all; how many notices one added file causes is
    // left open.
    EXPECT_GT(changes, 0);

    // A file chosen in the pop-up is selected in the window, with its tracks.
    controls.selectMIDIFile(0);
    // File indexes in the pop-up match the rows of the window's table, so choosing 0 has to select
    // row 0.
    EXPECT_EQ(w.fileTable()->selectionModel()->selectedRows().front().row(), 0);
    EXPECT_EQ(column(w.trackTable(), 1), (std::vector<std::string>{"Melody", "Bass"}));
}

} // namespace
