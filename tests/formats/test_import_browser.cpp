/*
 * Drives the import browser's presenter without a window, against MIDNAM files written to a
 * temporary home folder and a synth that has the banks Piano and Strings. Opening the presenter
 * scans the manufacturer's folder for files that name the model, selectFiles turns chosen files
 * into rows of patch lists, setDestination points a row at a bank, and import reads the files
 * again and fills the banks. Destination 0 means no bank, so destination n stands for bank(n - 1)
 * throughout. The tests check the rows, the banks afterwards, undo, note lists and what happens
 * when files are damaged or change.
 */
#include "FakeMidiDevice.h"
#include "TestEnvironment.h"
#include "formats/import/ImportBrowserPresenter.h"
#include "midi/GlobalPrefs.h"
#include "midi/SynthPrefs.h"
#include "midnam/MidnamWriter.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace ondrelle {
namespace {

namespace fs = std::filesystem;

// Holds each kind of list the browser has to tell apart: Grand and Leads carry their own names,
// while the list inside the PatchBank has none and is shown as Strings. Concert refers to the note
// list Kit, and nothing refers to Unused, so an import that brings in two note lists has taken too
// much.
const char* const kMaster = R"(<?xml version="1.0" encoding="UTF-8"?>
<MIDINameDocument>
  <MasterDeviceNames>
    <Manufacturer>Acme</Manufacturer>
    <Model>X1</Model>
    <PatchNameList Name="Grand">
      <Patch Number="1" Name="Concert" ProgramChange="0">
        <UsesNoteNameList Name="Kit"/>
      </Patch>
      <Patch Number="2" Name="Bright" ProgramChange="1">
        <PatchMIDICommands><ControlChange Control="0" Value="3"/><ProgramChange Number="9"/></PatchMIDICommands>
      </Patch>
    </PatchNameList>
    <PatchBank Name="Strings">
      <PatchNameList>
        <Patch Number="1" Name="Violins" ProgramChange="0"/>
        <Patch Number="2" Name="Violas" ProgramChange="1"/>
        <Patch Number="3" Name="Cellos" ProgramChange="2"/>
      </PatchNameList>
    </PatchBank>
    <PatchNameList Name="Leads">
      <Patch Number="1" Name="Saw Lead" ProgramChange="0"/>
    </PatchNameList>
    <NoteNameList Name="Kit">
      <NoteGroup Name="Drums"><Note Number="36" Name="Kick"/></NoteGroup>
      <Note Number="38" Name="Snare"/>
    </NoteNameList>
    <NoteNameList Name="Unused"><Note Number="40" Name="Clap"/></NoteNameList>
  </MasterDeviceNames>
</MIDINameDocument>
)";

// Only the second Late belongs to X1. Early and the first Late come before the Model element that
// names X1, and After lies outside the block. The patch names differ so that a test can tell which
// Late was imported.
const char* const kExtending = R"(<?xml version="1.0" encoding="UTF-8"?>
<MIDINameDocument>
  <ExtendingDeviceNames>
    <Manufacturer>Acme</Manufacturer>
    <Model>Other</Model>
    <PatchNameList Name="Early"><Patch Number="1" Name="E" ProgramChange="0"/></PatchNameList>
    <PatchNameList Name="Late"><Patch Number="1" Name="Not for X1" ProgramChange="0"/></PatchNameList>
    <Model>X1</Model>
    <PatchNameList Name="Late"><Patch Number="1" Name="L" ProgramChange="0"/></PatchNameList>
  </ExtendingDeviceNames>
  <PatchNameList Name="After"><Patch Number="1" Name="A" ProgramChange="0"/></PatchNameList>
</MIDINameDocument>
)";

// Same manufacturer but another model: the scan has to read this file and then leave it out of the
// list.
const char* const kOtherModel = R"(<MIDINameDocument><MasterDeviceNames><Manufacturer>Acme</Manufacturer>
<Model>Z</Model><PatchNameList Name="Zed"><Patch Number="1" Name="z" ProgramChange="0"/></PatchNameList>
</MasterDeviceNames></MIDINameDocument>)";

std::vector<std::string> patchNames(const ODBank& bank) {
    std::vector<std::string> out;
    for (const auto& p : bank.patches())
        out.emplace_back(p->name());
    return out;
}

// Each test gets a fresh folder, synth and presenter. Banks are reached through the synth and not
// the presenter, so the checks see what an import really changed.
class ImportBrowser : public testing::Test {
protected:
    ImportBrowser() {
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        setPatchFolder(ctx.home() / "patches");
        const fs::path acme = ctx.home() / "patches" / "Acme";
        fs::create_directories(acme);
        write(acme / "a.midnam", kMaster);
        write(acme / "ext.midnam", kExtending);
        write(acme / "z.midnam", kOtherModel);
        // Contains the model's name but lacks the midnam extension, so it must be neither listed
        // nor counted as read.
        write(acme / "notes.txt", "X1");

        synth->setDocument(&document);
        synth->setManufacturer("Acme");
        synth->setModel("X1");
        Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
        auto set = std::make_shared<ODChannelSet>();
        set->setChannels("1");
        set->setName("Main");
        synth->addChannelNameSet(set);
        // Piano starts with one patch, so a test can tell a replaced bank from an untouched one.
        // Strings starts empty and shares its name with the PatchBank in kMaster, which is what
        // gives that row a destination from the start.
        synth->newUserBankNamed("Piano")->setPatches({patchNamed("Old")});
        synth->newUserBankNamed("Strings");
        synth->setStartingUp(false);
        // Has to come after the setup edits above, so that a dirty synth later on can only be the
        // work of the import.
        synth->prefs().setSynthDirty(false);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next line runs. An existing file is replaced; the folder must already exist.
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    static ODPatchPtr patchNamed(const std::string& n) {
        auto p = ODPatch::create();
        p->setName(n);
        return p;
    }
    // Takes the parent folder, not the manufacturer's own: the presenter looks for a subfolder
    // with the manufacturer's name inside it.
    void setPatchFolder(const fs::path& folder) {
        ctx.settings().setOverride("OD_saveFormat", Value(0));
        ctx.settings().setObject("OD_defaultPatchFolders", Value(Value::Array{Value(folder.string())}));
    }
    // The manufacturer and model searched for are those passed here, which lets a test browse for
    // another device while the synth stays Acme X1. The presenter's callbacks hold this fixture,
    // so it must not outlive the test.
    std::unique_ptr<ImportBrowserPresenter> open(const std::string& manufacturer = "Acme",
                                                 const std::string& model = "X1") {
        TableData params = TableData::cols({"manufacturer", "model", "caller"});
        params.addRow();
        params.setObjectForField(Value(manufacturer), "manufacturer");
        params.setObjectForField(Value(model), "model");
        auto b =
            std::make_unique<ImportBrowserPresenter>(ctx.context(), *synth, params, [this] { ++closed; });
        ImportBrowserPresenter::View v;
        v.progress = [this](double p, const std::string& label) { progress.emplace_back(p, label); };
        v.progressVisible = [this](bool on) { barShown.push_back(on); };
        // The view goes in before windowDidLoad, since the scan reports its progress while the
        // window loads.
        b->setView(v);
        b->windowDidLoad();
        return b;
    }
    // Finds the first row with that name whatever its type, so it can't pick the second of two
    // rows that share a name. Returns -1 if there is none.
    int rowOf(const ImportBrowserPresenter& b, const std::string& name) {
        const auto rows = b.listRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == name) return int(i);
        return -1;
    }
    // Counts from 0, one less than the destination number of the same bank; at() throws if the
    // bank doesn't exist.
    ODBankPtr bank(std::size_t i) { return synth->allBanks().at(i); }

    LogCapture log;
    fakes::TestContext ctx;
    // Declared before synth, which is given its address, so that it is destroyed after the synth.
    fakes::FakeMidiDocument document;
    std::unique_ptr<ODSynth> synth = std::make_unique<ODSynth>();
    // Filled by the view callbacks of every presenter a test opens and never cleared, so check
    // them before opening another one.
    std::vector<std::pair<double, std::string>> progress;
    std::vector<bool> barShown;
    int closed = 0;
};

TEST_F(ImportBrowser, TheScanListsTheMidnamFilesThatNameTheModelWithProgress) {
    auto b = open();
    EXPECT_EQ(b->midnamFiles(), (std::vector<std::string>{"a.midnam", "ext.midnam"}));
    // Three files are read although two are listed: z.midnam has to be opened to learn that its
    // model is Z.
    EXPECT_EQ(b->filesRead(), 3);
    // One report more than there are files; the last one carries the name of the last file read
    // and 100 percent.
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress.back().second, "z.midnam");
    EXPECT_DOUBLE_EQ(progress.back().first, 100.0);
    EXPECT_EQ(barShown, (std::vector<bool>{true, false}));
    EXPECT_EQ(b->destinationMenu(),
              (std::vector<std::string>{"(No destination bank selected)", "Piano", "Strings"}));

    auto none = open("Acme", "Nothing");
    EXPECT_TRUE(none->midnamFiles().empty());
    // A manufacturer text never leads out of the patch folder.
    auto escaping = open("..", "X1");
    EXPECT_EQ(escaping->folder(), "");
    EXPECT_TRUE(escaping->midnamFiles().empty());
}

TEST_F(ImportBrowser, ListingShowsNamedAndBankListsWithProposedDestinations) {
    auto b = open();
    EXPECT_FALSE(b->importEnabled());
    b->selectFiles({0});
    EXPECT_TRUE(log.contains("Adding midnam: " + (ctx.home() / "patches").string() + "/Acme/a.midnam"));
    const auto rows = b->listRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].type, "P");
    EXPECT_EQ(rows[0].name, "Grand");
    EXPECT_EQ(rows[0].count, 2);
    // No bank is called Grand, so the row starts without a destination.
    EXPECT_EQ(rows[0].destination, 0);
    EXPECT_EQ(rows[1].type, "B");
    EXPECT_EQ(rows[1].name, "Strings");
    EXPECT_EQ(rows[1].count, 3);
    EXPECT_EQ(rows[1].destination, 2); // named like a bank of the device
    // One row with a destination is enough, and Strings already has one.
    EXPECT_TRUE(b->importEnabled());
    EXPECT_EQ(rows[2].name, "Leads");
    EXPECT_EQ(b->data().fieldIndex("destination"), ImportBrowserPresenter::kDestination);

    // Only the lists after the Model naming X1, and nothing after the block.
    b->selectFiles({0, 1});
    ASSERT_EQ(b->listRows().size(), 4u);
    // Rows follow the order of the selected files: three from a.midnam, then the single one from
    // ext.midnam.
    EXPECT_EQ(b->listRows()[3].name, "Late");
    b->selectFiles({1});
    ASSERT_EQ(b->listRows().size(), 1u);
    EXPECT_EQ(b->listRows()[0].name, "Late");
    // No bank is called Late, so no row has a destination and there is nothing to import.
    EXPECT_FALSE(b->importEnabled());
}

TEST_F(ImportBrowser, ImportingIntoPianoRenamesItAndReplacesItsPatches) {
    auto b = open();
    b->selectFiles({0});
    // Takes away the only proposed destination, which disables the import until Grand gets one.
    b->setDestination(rowOf(*b, "Strings"), 0);
    EXPECT_FALSE(b->importEnabled());
    b->setDestination(rowOf(*b, "Grand"), 1);
    EXPECT_TRUE(b->importEnabled());
    b->import();
    EXPECT_EQ(bank(0)->name(), "Grand");
    EXPECT_EQ(patchNames(*bank(0)), (std::vector<std::string>{"Concert", "Bright"}));
    // The ProgramChange element inside PatchMIDICommands wins over the patch's own attribute:
    // Bright has 1 there but comes in as 9. Its controller 0 value of 3 becomes the first half of
    // the bank select.
    EXPECT_EQ(bank(0)->patches()[1]->patchNum(), 9);
    EXPECT_EQ(bank(0)->patches()[1]->bankSelect().bankSelect(0), 3);
    // Strings stays empty because its row was set to 0 before the import.
    EXPECT_EQ(patchNames(*bank(1)), std::vector<std::string>{});
    EXPECT_TRUE(synth->prefs().synthDirty());
    EXPECT_EQ(b->destinationMenu()[1], "Grand");
}

TEST_F(ImportBrowser, AnImportIsOneUndoStepThatPutsBackTheBanksListsAndNoteLists) {
    auto b = open();
    b->selectFiles({0});
    b->setDestination(rowOf(*b, "Grand"), 1);
    // The XML of the whole synth serves as a snapshot, so undo and redo are compared on everything
    // the writer puts out, not just on the banks the test names.
    const std::string before = midnam::XMLdescription(*synth, 0, Context::current().settings());
    // The bank and its patch are kept by pointer, since equal XML alone wouldn't show whether undo
    // restored the same objects or built copies.
    const ODBankPtr piano = bank(0);
    const auto oldPatch = piano->patches().front();
    b->import();
    const std::string after = midnam::XMLdescription(*synth, 0, Context::current().settings());
    // Without a difference here the comparisons after undo and redo would pass even if neither did
    // anything.
    ASSERT_NE(after, before);
    auto& history = synth->undoHistory();
    EXPECT_EQ(history.undoTitle(), "Undo Import 2 Patch Lists"); // Grand, and Strings onto its namesake
    ASSERT_TRUE(history.undo());
    EXPECT_TRUE(midnam::XMLdescription(*synth, 0, Context::current().settings()) == before);
    EXPECT_EQ(bank(0), piano);
    EXPECT_EQ(piano->name(), "Piano");
    EXPECT_EQ(piano->patches().front(), oldPatch) << "the very patch object is back";
    // Kit came in with the import, so the same undo step has to take it out again.
    EXPECT_EQ(synth->countOfNoteLists(), 0u);
    ASSERT_TRUE(history.redo());
    EXPECT_TRUE(midnam::XMLdescription(*synth, 0, Context::current().settings()) == after);
    EXPECT_EQ(synth->countOfNoteLists(), 1u);
}

TEST_F(ImportBrowser, TwoRowsOfOneFileAreImportedFromOneReading) {
    auto b = open();
    b->selectFiles({0, 1});
    b->setDestination(rowOf(*b, "Leads"), 1);
    // "Strings" (a bank's unnamed list) already points at bank 2.
    b->import();
    // The count starts over with each operation: the scan read three files, but this import reads
    // a.midnam once for both of its rows. ext.midnam is selected too, yet its row has no
    // destination, so it isn't opened.
    EXPECT_EQ(b->filesRead(), 1);
    EXPECT_EQ(bank(0)->name(), "Leads");
    EXPECT_EQ(patchNames(*bank(0)), std::vector<std::string>{"Saw Lead"});
    EXPECT_EQ(patchNames(*bank(1)), (std::vector<std::string>{"Violins", "Violas", "Cellos"}));
}

TEST_F(ImportBrowser, AnExtendingFileGivesTheListOfTheDevicesModel) {
    auto b = open();
    b->selectFiles({1});
    ASSERT_EQ(b->listRows().size(), 1u);
    b->setDestination(0, 2);
    b->import();
    EXPECT_EQ(bank(1)->name(), "Late");
    // The Late listed before the X1 model would have given "Not for X1".
    EXPECT_EQ(patchNames(*bank(1)), std::vector<std::string>{"L"});
}

// Expansion files hold one ExtendingDeviceNames block per group of models: the device's may be a
// later one, and what is listed from it is what is imported.
TEST_F(ImportBrowser, ALaterExtendingBlockOfTheModelIsListedAndImported) {
    write(
        ctx.home() / "patches" / "Acme" / "multi.midnam",
        "<MIDINameDocument>"
        "<ExtendingDeviceNames><Model>Other</Model>"
        "<PatchNameList Name=\"First\"><Patch Number=\"1\" Name=\"F\" ProgramChange=\"0\"/></PatchNameList>"
        "</ExtendingDeviceNames>"
        "<ExtendingDeviceNames><Model>X1</Model>"
        "<PatchNameList Name=\"Second\"><Patch Number=\"1\" Name=\"S\" ProgramChange=\"0\"/></PatchNameList>"
        "</ExtendingDeviceNames></MIDINameDocument>");
    auto b = open();
    // File names come sorted and z.midnam is left out, so the new file sits at index 2, after
    // a.midnam and ext.midnam.
    ASSERT_EQ(b->midnamFiles().at(2), "multi.midnam");
    b->selectFiles({2});
    ASSERT_EQ(b->listRows().size(), 1u);
    // First belongs to the block of the model Other and must not show up.
    EXPECT_EQ(b->listRows()[0].name, "Second");
    b->setDestination(0, 2);
    b->import();
    EXPECT_EQ(bank(1)->name(), "Second");
    EXPECT_EQ(patchNames(*bank(1)), std::vector<std::string>{"S"});
}

TEST_F(ImportBrowser, ANoteListUsedByImportedPatchesIsAddedOnceAndBound) {
    auto b = open();
    b->selectFiles({0});
    b->setDestination(rowOf(*b, "Grand"), 1);
    b->import();
    ASSERT_EQ(synth->countOfNoteLists(), 1u);
    const auto kit = synth->noteLists()[0];
    EXPECT_EQ(kit->name(), "Kit");
    // Kick inside the group Drums and Snare outside it both count as notes.
    EXPECT_EQ(kit->notesCount(), 2u);
    EXPECT_EQ(kit->groupCount(), 1u);
    EXPECT_EQ(bank(0)->patches()[0]->noteList(), kit);
    // Bright names no note list in the file, so it must not pick up the one of the patch before
    // it.
    EXPECT_EQ(bank(0)->patches()[1]->noteList(), nullptr);

    // Again (the bank is called Grand now): the device's Kit is used, not a second one.
    b->import();
    EXPECT_EQ(synth->countOfNoteLists(), 1u);
    EXPECT_EQ(bank(0)->patches()[0]->noteList(), kit);
    EXPECT_FALSE(synth->hasNoteReferences());
}

TEST_F(ImportBrowser, AListMissingFromItsFileLeavesItsBankAndTheFollowingOnesAlone) {
    auto b = open();
    b->selectFiles({0});
    b->setDestination(rowOf(*b, "Grand"), 1);
    // The file changes on disk after listing: the list is gone.
    write(ctx.home() / "patches" / "Acme" / "a.midnam",
          std::regex_replace(std::string(kMaster), std::regex("Grand"), "Gone"));
    // Strings is still in the file and still points at bank 2, but its row comes after Grand. The
    // import stops at the first list it can't find, so neither bank changes.
    b->import();
    EXPECT_EQ(bank(0)->name(), "Piano");
    EXPECT_EQ(patchNames(*bank(0)), std::vector<std::string>{"Old"});
    EXPECT_EQ(patchNames(*bank(1)), std::vector<std::string>{});
}

// A bank's name belongs to the lists inside it: a named list after a PatchBank is never taken
// for the bank's name, nor a bank's unnamed list for a named list of the bank's name.
TEST_F(ImportBrowser, AListIsTakenByWhatItWasListedAsNotByTheLastBanksName) {
    write(ctx.home() / "patches" / "Acme" / "after.midnam", R"(<MIDINameDocument><MasterDeviceNames>
<Manufacturer>Acme</Manufacturer><Model>X1</Model>
<ChannelNameSet Name="Rhythm">
<PatchBank Name="Solo"><PatchNameList><Patch Number="1" Name="Own" ProgramChange="0"/></PatchNameList>
</PatchBank><PatchBank Name="Kits"><UsesPatchNameList Name="Kits"/></PatchBank></ChannelNameSet>
<PatchNameList Name="Drawbars"><Patch Number="1" Name="888000000" ProgramChange="0"/></PatchNameList>
<PatchNameList Name="Solo"><Patch Number="1" Name="Named Solo" ProgramChange="0"/></PatchNameList>
<PatchNameList Name="Kits"><Patch Number="1" Name="Bossa" ProgramChange="0"/></PatchNameList>
</MasterDeviceNames></MIDINameDocument>)");
    auto b = open();
    ASSERT_EQ(b->midnamFiles().front(), "a.midnam");
    b->selectFiles({1}); // after.midnam
    const auto rows = b->listRows();
    // The bank Solo's own list, then Drawbars, Solo and Kits as named lists. The PatchBank Kits
    // only refers to a list by name, so it adds no row of its own.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].type + rows[0].name, "BSolo");
    EXPECT_EQ(rows[2].type + rows[2].name, "PSolo");
    // Uses row numbers because two rows are called Solo and rowOf would return the bank's one.
    b->setDestination(2, 2);
    b->setDestination(3, 1);
    b->import();
    EXPECT_EQ(bank(0)->name(), "Kits");
    EXPECT_EQ(patchNames(*bank(0)), std::vector<std::string>{"Bossa"});
    EXPECT_EQ(bank(1)->name(), "Solo");
    EXPECT_EQ(patchNames(*bank(1)), std::vector<std::string>{"Named Solo"});
    // The bank's own list comes in for its row.
    b->setDestination(2, 0);
    // Destinations survive an import, so rows that shouldn't come in again have to be cleared by
    // hand.
    b->setDestination(3, 0);
    b->setDestination(0, 2);
    b->import();
    EXPECT_EQ(patchNames(*bank(1)), std::vector<std::string>{"Own"});

    // The example organ: its rhythm kits come in as themselves.
    const auto example = readFileBytes(fs::path(OD_SOURCE_DIR) / "examples" / "Acme Tonewheel X1.midnam");
    ASSERT_TRUE(example);
    write(ctx.home() / "patches" / "Acme" / "organ.midnam", *example);
    auto organ = open("Acme", "Tonewheel X1");
    // The files for X1 are not offered, though that name is part of the model asked for here.
    ASSERT_EQ(organ->midnamFiles(), std::vector<std::string>{"organ.midnam"});
    organ->selectFiles({0});
    organ->setDestination(rowOf(*organ, "Rhythm Kits"), 2);
    organ->import();
    EXPECT_EQ(bank(1)->name(), "Rhythm Kits");
    EXPECT_EQ(patchNames(*bank(1)), (std::vector<std::string>{"Bossa Box", "Swing Box"}));
}

TEST_F(ImportBrowser, ImportingKeepsOtherBanksPatchesAndBankNamesUnique) {
    // Organ shares Piano's list; a bank is already called Leads.
    auto organ = synth->newUserBankNamed("Organ");
    // Both banks now point at the same list object, so writing the imported patches into that list
    // would change Piano as well.
    organ->setPatchList(bank(0)->patchList());
    synth->newUserBankNamed("Leads");
    auto b = open();
    b->selectFiles({0});
    // Frees bank 2, which this row is proposed for and which Leads is about to take.
    b->setDestination(rowOf(*b, "Strings"), 0);
    b->setDestination(rowOf(*b, "Grand"), 3); // Organ
    b->setDestination(rowOf(*b, "Leads"), 2); // Strings
    b->import();
    EXPECT_EQ(organ->name(), "Grand");
    EXPECT_EQ(patchNames(*organ), (std::vector<std::string>{"Concert", "Bright"}));
    EXPECT_EQ(bank(0)->name(), "Piano");
    EXPECT_EQ(patchNames(*bank(0)), std::vector<std::string>{"Old"});
    // Organ has been given a list of its own, and Piano keeps the one they shared.
    EXPECT_NE(organ->patchList(), bank(0)->patchList());
    // The fourth bank already holds the name Leads, so the imported one gets a number.
    EXPECT_EQ(bank(1)->name(), "Leads 2");
    EXPECT_EQ(patchNames(*bank(1)), std::vector<std::string>{"Saw Lead"});
    // Lists are stored under their names, so a rename that left the old key behind would show
    // here.
    for (const auto& [key, list] : synth->patchLists())
        EXPECT_EQ(key, list->name());
    // Looking up a bank's list by name must lead back to that very list, which fails if two lists
    // in use share a name.
    for (const auto& bk : synth->allBanks())
        EXPECT_EQ(synth->patchListNamed(bk->patchList()->name()), bk->patchList()) << bk->name();
}

TEST_F(ImportBrowser, NewBanksRebuildTheMenuAndChoosingAFolderRescans) {
    auto b = open();
    // Added after the presenter was opened, so the menu has to follow the synth without a new
    // scan.
    synth->newUserBankNamed("Organ");
    EXPECT_EQ(b->destinationMenu().back(), "Organ");

    const fs::path elsewhere = ctx.home() / "elsewhere";
    fs::create_directories(elsewhere / "Acme");
    write(elsewhere / "Acme" / "only.midnam", kMaster);
    // Takes a copy before the folder is chosen, with an empty Value standing for a setting that
    // isn't there.
    const Value foldersBefore = ctx.settings().objectForKey("OD_defaultPatchFolders")
                                    ? *ctx.settings().objectForKey("OD_defaultPatchFolders")
                                    : Value();
    // The answer has to be queued before the call that shows the panel.
    ctx.ui().panelAnswers.push_back(PanelResult{{elsewhere.string()}, 0});
    b->setMidnamDirectory();
    ASSERT_EQ(ctx.ui().panels.size(), 1u);
    EXPECT_EQ(ctx.ui().panels[0].message,
              "Choose a folder of MIDNAM files to browse (it may hold a folder named \"Acme\").");
    EXPECT_EQ(ctx.ui().panels[0].title, "Browse MIDNAM Folder");
    EXPECT_EQ(ctx.ui().panels[0].prompt, "Browse");
    // The manufacturer's subfolder of the chosen folder; no setting changed.
    EXPECT_EQ(b->midnamFiles(), std::vector<std::string>{"only.midnam"});
    EXPECT_EQ(b->status(),
              "1 of the MIDNAM files in " + (elsewhere / "Acme").string() + "/ describe the model \"X1\".");
    EXPECT_EQ(*ctx.settings().objectForKey("OD_defaultPatchFolders"), foldersBefore);

    // A folder without the manufacturer's subfolder is browsed itself; an empty list says why.
    const fs::path flat = ctx.home() / "flat";
    fs::create_directories(flat);
    // Read and counted as one MIDNAM file, but its model is Y2, so the list stays empty and the
    // status has to explain it.
    write(flat / "other.midnam", "<MIDINameDocument><Model>Y2</Model></MIDINameDocument>");
    ctx.ui().panelAnswers.push_back(PanelResult{{flat.string()}, 0});
    b->setMidnamDirectory();
    EXPECT_TRUE(b->midnamFiles().empty());
    EXPECT_EQ(b->status(),
              "None of the 1 MIDNAM files in " + flat.string() + "/ describes the model \"X1\".");

    b->cancel();
    b->windowClosing();
    // Cancelling and the window closing afterwards add up to one call of the close callback, not
    // two.
    EXPECT_EQ(closed, 1);
}

TEST_F(ImportBrowser, ADamagedFileShowsTheXmlAlertAndKeepsWhatWasListed) {
    // The text breaks off inside the patch list, but the model's name comes before the break, so
    // the file still counts as one for X1.
    write(ctx.home() / "patches" / "Acme" / "bad.midnam",
          "<MIDINameDocument><Model>X1</Model><PatchNameList Name=\"Q\">");
    auto b = open();
    EXPECT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(b->midnamFiles(), (std::vector<std::string>{"a.midnam", "bad.midnam", "ext.midnam"}));
    b->selectFiles({1});
    // The scan raised the first alert; selecting the file parses it again and raises the second.
    // The row for Q was listed before the error and stays.
    EXPECT_EQ(ctx.ui().alerts.size(), 2u);
    ASSERT_EQ(b->listRows().size(), 1u);
    EXPECT_EQ(b->listRows()[0].name, "Q");
}

// The real files of one instrument: every file naming the model is found and lists every patch
// after that model.
TEST_F(ImportBrowser, ListsEveryListOfTheCorpusFilesOfOneModel) {
    const fs::path corpus = fs::path(OD_CORPUS_DIR) / "midnam";
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus";
    // The files sit in the subfolder midnam, so that name is passed as the manufacturer below to
    // make the browser look there.
    setPatchFolder(fs::path(OD_CORPUS_DIR));
    auto b = open("midnam", "Proteus 2000");
    ASSERT_GE(b->midnamFiles().size(), 2u);
    std::vector<int> all;
    for (std::size_t i = 0; i < b->midnamFiles().size(); ++i)
        all.push_back(int(i));
    b->selectFiles(all);
    EXPECT_EQ(b->filesRead(), int(all.size()));
    const auto rows = b->listRows();
    // The character after Patch keeps PatchBank, PatchNameList and PatchMIDICommands out of the
    // count.
    static const std::regex patch("<Patch[\\s/>]");
    for (const auto& f : b->midnamFiles()) {
        const auto text = readFileBytes(corpus / f);
        ASSERT_TRUE(text);
        const auto expected =
            std::distance(std::sregex_iterator(text->begin(), text->end(), patch), std::sregex_iterator());
        // Adds up the patch counts of the rows that came from this file, matched by file name
        // because rows carry a path. A file with 3 lists of 128 patches would have to reach 384
        // matches.
        long listed = 0;
        for (const auto& r : rows)
            if (fs::path(r.path).filename() == f) listed += r.count;
        EXPECT_EQ(listed, expected) << f;
    }
}

} // namespace
} // namespace ondrelle
