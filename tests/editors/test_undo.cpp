// Undo and redo of the editors' commands on a device read from a MIDNAM file: each command, then
// undo (the written text is the one from before, byte for byte), then redo (the one from after).
#include "EditorTestSupport.h"
#include "FakeMidiDevice.h"
#include "TestEnvironment.h"
#include "app/ODDeviceDocument.h"
#include "app/OpenDevice.h"
#include "editors/AddPatchSheetPresenter.h"
#include "editors/BankSelectSheetPresenter.h"
#include "editors/BankTabPresenter.h"
#include "editors/CNSSheetPresenter.h"
#include "editors/ControlNamesPresenter.h"
#include "editors/DeviceTabPresenter.h"
#include "editors/NewBankSheetPresenter.h"
#include "editors/NoteListTabPresenter.h"
#include "editors/NoteWindowPresenter.h"
#include "editors/PatchFinderPresenter.h"
#include "editors/PatchListEditorPresenter.h"
#include "editors/ReassignCSSheetPresenter.h"
#include "editors/RenumberSheetPresenter.h"
#include "midi/GlobalPrefs.h"
#include "midi/RMIDI.h"
#include "midi/RMIDIEndpoint.h"
#include "midi/SynthPrefs.h"
#include "midi/virtual/VirtualMidiStudio.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ondrelle::test {
namespace {

namespace fs = std::filesystem;

/// The fixture device: mode "Multi" with sets "Main" (banks "Piano <A>" on the shared list
/// "pianos", "Mixed", "Empty") and "Drums" (bank "Kits"), note list "Kit", control names.
class UndoTest {
public:
    // The settings are overridden first, so the document is read with the virtual MIDI backend and
    // MIDI off. Clearing the dirty flag and marking the history as saved make the state just read
    // the clean point that check() expects before each command.
    UndoTest() {
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        ctx.settings().setOverride("OD_midiOn", Value(false));
        doc = ODDeviceDocument::initWithContentsOfFileOfType(
            Context::current(), fs::path(OD_FIXTURES_DIR) / "midnam/device_full.midnam", "");
        synth = doc->synth();
        synth->setStartingUp(false);
        Context::current().instance<GlobalPrefs>().setActiveSynth(synth);
        synth->prefs().setSynthDirty(false);
        synth->undoHistory().markSaved();
    }
    // The presenters are released while the document and synth they refer to still exist. The
    // active synth is then cleared, since the preferences would otherwise keep a pointer to a
    // synth that goes away with the document.
    ~UndoTest() {
        finder.reset();
        controlTab.reset();
        notes.reset();
        noteTab.reset();
        bankTab.reset();
        deviceTab.reset();
        editor.reset();
        Context::current().instance<GlobalPrefs>().setActiveSynth(nullptr);
    }

    // The written MIDNAM text serves as the measure of the device's state: two states count as
    // equal when their texts are. What the text leaves out has to be compared separately.
    std::string text() { return midnam::XMLdescription(*synth, 0, midnamWriteOptions(*synth)); }
    undo::UndoHistory& history() { return synth->undoHistory(); }
    ODBankPtr bank(const std::string& name) {
        for (const auto& b : synth->allBanks())
            if (b->name() == name) return b;
        return nullptr;
    }
    // A bank's row is its index in allBanks(), or -1 when no bank has the name. Moves and deletes
    // shift the rows, so the tests look a row up just before using it.
    int row(const std::string& name) {
        const auto& all = synth->allBanks();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i]->name() == name) return int(i);
        return -1;
    }

    // Replaces the editor held before, so a reference from an earlier call is no longer valid; a
    // test needing two editors at once must make the second itself. The bank has to exist, as its
    // list is used without a check.
    PatchListEditorPresenter& patchEditor(const std::string& bankName) {
        editor = std::make_unique<PatchListEditorPresenter>(ctx.context(), bank(bankName)->patchList(), 0);
        editor->windowDidLoad();
        return *editor;
    }
    BankTabPresenter& banks() {
        bankTab = std::make_unique<BankTabPresenter>(ctx.context(), *synth);
        bankTab->layoutLoaded();
        return *bankTab;
    }
    // Selects the first list at once, because commands such as deleting a list or adding a group
    // work on the selection.
    NoteListTabPresenter& noteLists() {
        noteTab = std::make_unique<NoteListTabPresenter>(ctx.context(), *synth);
        noteTab->layoutLoaded();
        noteTab->selectList(0);
        return *noteTab;
    }
    NoteWindowPresenter& noteWindow() {
        notes = std::make_unique<NoteWindowPresenter>(ctx.context(), synth->noteLists().front(), 9);
        notes->windowDidLoad();
        return *notes;
    }
    ControlNamesPresenter& controls() {
        controlTab = std::make_unique<ControlNamesPresenter>(ctx.context(), *synth);
        controlTab->layoutLoaded();
        controlTab->selectList(0);
        return *controlTab;
    }
    DeviceTabPresenter& device() {
        deviceTab = std::make_unique<DeviceTabPresenter>(ctx.context(), *synth);
        deviceTab->layoutLoaded();
        return *deviceTab;
    }
    // Queues an answer for a sheet that a later command will show, so it must be called before
    // that command. A sheet of another type fails the cast and gives false, without running the
    // fill function.
    template <class S, class Fill> void answer(Fill fill) {
        ctx.ui().sheetAnswers.push_back([fill](SheetPresenter& s) {
            auto* sheet = dynamic_cast<S*>(&s);
            return sheet && fill(*sheet);
        });
    }
    // Fills in a bank select of 7 with controller 32 unset. The set is given by its index, 0 for
    // "Main" and 1 for "Drums".
    void answerBankSheet(const std::string& name, int set) {
        answer<NewBankSheetPresenter>([=](NewBankSheetPresenter& s) {
            s.setNameText(name);
            s.setBs0Text("7");
            s.setBs32Text("-");
            s.selectChSetAtIndex(set);
            return s.ok();
        });
    }

    LogCapture quiet;
    // Declared before the document, so the context is there when the document is read and is
    // destroyed after it.
    fakes::TestContext ctx;
    std::unique_ptr<ODDeviceDocument> doc;
    // Borrowed from the document, which must outlive every use of it.
    ODSynth* synth = nullptr;
    std::unique_ptr<PatchListEditorPresenter> editor;
    std::unique_ptr<BankTabPresenter> bankTab;
    std::unique_ptr<DeviceTabPresenter> deviceTab;
    std::unique_ptr<NoteListTabPresenter> noteTab;
    std::unique_ptr<NoteWindowPresenter> notes;
    std::unique_ptr<ControlNamesPresenter> controlTab;
    std::unique_ptr<PatchFinderPresenter> finder;
};

/// The first lines where two texts differ, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::size_t line = 1, i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        if (a[i++] == '\n') ++line;
    // Widens a position to its whole line. The backward search starts one before the position, so
    // a newline standing exactly there counts as the end of the line and not its start. On a last
    // line without a newline the length is huge, and substr cuts it at the end of the text.
    auto lineAt = [](const std::string& t, std::size_t from) {
        const std::size_t start = t.rfind('\n', from == 0 ? 0 : from - 1);
        const std::size_t s0 = start == std::string::npos ? 0 : start + 1;
        return t.substr(s0, t.find('\n', s0) - s0);
    };
    return "line " + std::to_string(line) + ": \"" + lineAt(a, i) + "\" vs \"" + lineAt(b, i) + "\"";
}

// Compares to a bool so that a failure prints one differing line and not two whole files. The
// arguments are evaluated again when it fails, so they must not change anything.
#define EXPECT_SAME_TEXT(a, b) EXPECT_TRUE((a) == (b)) << firstDifference((a), (b))

// One command of the editors. The title is compared with the history's own, so the count and the
// singular or plural in it are part of what is tested.
struct Case {
    const char* menu; // the Undo item's title
    std::function<void(UndoTest&)> run;
    /// Brings the device to where the command has something to do (not part of the history).
    std::function<void(UndoTest&)> setup = {};
    /// What the command changes that the MIDNAM text does not show.
    std::function<std::string(UndoTest&)> extra = {};
};

// Runs one command on a fresh device and goes through undo and redo twice, comparing the whole
// state at each stop. The edited flag is followed alongside: off at the start and after an undo,
// on after the command and after a redo.
void check(UndoTest& t, const Case& c) {
    if (c.setup) {
        c.setup(t);
        // The setup's own changes are dropped from the history and declared saved. Otherwise the
        // step count would be off and the document would already look edited before the command.
        t.history().clear();
        t.history().markSaved();
    }
    // Adds the case's extra state to the text, so a change the file does not show still makes
    // before and after differ.
    auto text = [&] { return t.text() + (c.extra ? c.extra(t) : std::string()); };
    auto& doc = t.doc;
    auto history = [&]() -> undo::UndoHistory& { return t.history(); };
    {
        SCOPED_TRACE(c.menu);
        const std::string before = text();
        ASSERT_FALSE(doc->isDocumentEdited());
        c.run(t);
        const std::string after = text();
        // A command that did nothing would pass all the undo comparisons, so a visible change is
        // demanded first.
        EXPECT_TRUE(after != before) << "the command changed nothing";
        EXPECT_EQ(history().undoTitle(), c.menu);
        EXPECT_EQ(history().count(), 1u) << "one command is one step";
        EXPECT_TRUE(doc->isDocumentEdited());
        ASSERT_TRUE(history().undo());
        EXPECT_SAME_TEXT(text(), before);
        EXPECT_FALSE(doc->isDocumentEdited()) << "undone back to the saved point";
        ASSERT_TRUE(history().redo());
        EXPECT_SAME_TEXT(text(), after);
        EXPECT_TRUE(doc->isDocumentEdited());
        // And once more, so a record that was swapped twice still holds the right state.
        ASSERT_TRUE(history().undo());
        EXPECT_SAME_TEXT(text(), before);
        ASSERT_TRUE(history().redo());
        EXPECT_SAME_TEXT(text(), after);
    }
}

const std::vector<Case>& cases() {
    // Built once and shared. The entries hold functions and no device, so each can be run on
    // whichever UndoTest is passed in.
    static const std::vector<Case> all = {
        // The patch list editor.
        {"Undo Rename Patch", [](UndoTest& t) { t.patchEditor("Mixed").setCellText(0, "name", "Renamed"); }},
        {"Undo Change Program Number",
         [](UndoTest& t) { t.patchEditor("Mixed").setCellText(1, "patchNum", "77"); }},
        {"Undo Change Display Number",
         [](UndoTest& t) { t.patchEditor("Kits").setCellText(0, "displayID", "B9"); }},
        {"Undo Change Bank Select", [](UndoTest& t) { t.patchEditor("Mixed").setCellText(0, "bs32", "9"); }},
        {"Undo New 3 Patches",
         [](UndoTest& t) {
             // The sheet's answer has to be in the queue before newPatch() shows it. The quantity
             // of 3 is what the title "New 3 Patches" counts.
             t.answer<AddPatchSheetPresenter>([](AddPatchSheetPresenter& s) {
                 s.setQuantityText("3");
                 s.setPatchStartText("20");
                 s.setAscii("C1");
                 s.ok();
                 return true;
             });
             t.patchEditor("Piano <A>").newPatch();
         }},
        {"Undo Renumber 2 Patches",
         [](UndoTest& t) {
             auto& e = t.patchEditor("Mixed");
             // Both rows must be selected before renum(), which works on the selection; the title
             // counts them.
             e.selectionDidChange({0, 1});
             t.answer<RenumberSheetPresenter>([](RenumberSheetPresenter& s) {
                 s.setChoiceRow(1);
                 s.setPatchStartText("40");
                 s.setAscii("Z1");
                 s.ok();
                 return true;
             });
             e.renum();
         }},
        {"Undo Delete Patch",
         [](UndoTest& t) {
             auto& e = t.patchEditor("Mixed");
             e.selectionDidChange({1});
             e.deletePatch();
         }},
        {"Undo Delete 2 Patches",
         [](UndoTest& t) {
             auto& e = t.patchEditor("Piano <A>");
             e.selectionDidChange({0, 1});
             e.deletePatch();
         }},
        {"Undo Sort Patches", [](UndoTest& t) { t.patchEditor("Mixed").headerClicked("name", false); },
         [](UndoTest& t) { t.bank("Mixed")->patches().front()->setName("Zed"); }},
        {"Undo Import 2 Names",
         [](UndoTest& t) {
             // Lines of the form number=name carry their own program numbers, so no sheet answer
             // is queued. The line end after the last entry must not count as a third name.
             t.patchEditor("Mixed").importPatchesFromStringToIndex("3=Piano\r\n4=Organ\r\n", 1);
         }},
        {"Undo Set Note List",
         [](UndoTest& t) {
             auto& e = t.patchEditor("Mixed");
             e.selectionDidChange({0}, 0);
             e.setNotelist(1);
         }},
        {"Undo Import 3 Names",
         [](UndoTest& t) {
             // Plain names have no numbers, so the import asks for a start through the sheet, here
             // 10. They are separated by bare carriage returns, unlike the numbered import above.
             t.answer<AddPatchSheetPresenter>([](AddPatchSheetPresenter& s) {
                 s.setPatchStartText("10");
                 s.ok();
                 return true;
             });
             t.patchEditor("Mixed").importPatchesFromStringToIndex("One\rTwo\rThree", 1);
         }},
        {"Undo Drop Patch",
         [](UndoTest& t) {
             // The source is a local editor because patchEditor() holds only one and is needed for
             // the target. writeRows() puts out the patch to be dragged; the drop data itself only
             // says that its type is patches.
             PatchListEditorPresenter source(t.ctx.context(), t.bank("Mixed")->patchList(), 0);
             source.windowDidLoad();
             ASSERT_TRUE(source.writeRows({0}, false));
             PatchListEditorPresenter::DropData data;
             data.patchType = true;
             EXPECT_TRUE(t.patchEditor("Piano <A>")
                             .acceptDrop(1, PatchListEditorPresenter::DropPosition::Above, data));
         }},
        {"Undo Move Patches",
         [](UndoTest& t) {
             auto& e = t.patchEditor("Piano <A>");
             // Source and target are the same editor here, which makes the drop a move within the
             // list, with its own title.
             ASSERT_TRUE(e.writeRows({1}, false));
             PatchListEditorPresenter::DropData data;
             data.patchType = true;
             EXPECT_TRUE(e.acceptDrop(0, PatchListEditorPresenter::DropPosition::Above, data));
         }},
        // The bank tab.
        {"Undo Move Bank",
         [](UndoTest& t) {
             auto& b = t.banks();
             b.selectRows({t.row("Empty")});
             ASSERT_TRUE(b.writeRows({t.row("Empty")}));
             EXPECT_TRUE(b.acceptDrop(t.row("Piano <A>"), BankTabPresenter::DropPosition::Above));
         }},
        {"Undo New Bank",
         [](UndoTest& t) {
             t.answerBankSheet("Fresh", 1);
             t.banks().addBank();
         }},
        {"Undo Delete 2 Banks",
         [](UndoTest& t) {
             auto& b = t.banks();
             // The two banks come from different channel sets, yet the deletion must be a single
             // step that puts both back.
             b.selectRows({t.row("Mixed"), t.row("Kits")});
             b.deleteBank();
         }},
        {"Undo Delete Bank",
         [](UndoTest& t) {
             auto& b = t.banks();
             b.selectRows({t.row("Piano <A>")});
             b.deleteBank();
         }},
        {"Undo Rename Bank",
         [](UndoTest& t) {
             auto& b = t.banks();
             b.selectRows({t.row("Mixed")});
             b.renameBank("Assorted");
         }},
        {"Undo Change Bank Select",
         [](UndoTest& t) {
             auto& b = t.banks();
             b.selectRows({t.row("Kits")});
             t.answer<BankSelectSheetPresenter>([](BankSelectSheetPresenter& s) {
                 s.setBs0Text("12");
                 s.setBs32Text("3");
                 s.setOption(0);
                 return s.ok();
             });
             b.editBankSelect();
         }},
        {"Undo Move Bank to Channel Set",
         [](UndoTest& t) { t.banks().setChannelSetForRow(t.row("Mixed"), 1); }},
        {"Undo Merge 2 Banks",
         [](UndoTest& t) {
             auto& b = t.banks();
             b.selectRows({t.row("Mixed"), t.row("Piano <A>")});
             t.answer<MergeSheetPresenter>([](MergeSheetPresenter& s) {
                 s.setNameText("Merged");
                 s.setBs0Text("-");
                 s.setBs32Text("-");
                 s.selectChSetAtIndex(0);
                 // With replace on, the merged bank takes the place of its two sources, so one
                 // undo has to remove the new bank and restore both old ones.
                 s.setReplace(true);
                 return s.ok();
             });
             b.mergeBanks();
         }},
        {"Undo Change Bank Initialization",
         [](UndoTest& t) {
             auto& b = t.banks();
             b.selectRows({t.row("Kits")});
             b.editSysex("[F0 7E 7F 09 01 F7]");
         }},
        {"Undo Zap Duplicates", [](UndoTest& t) { t.banks().zapDups(); },
         // A patch of the collection "Mixed" with the bank select and program of Kits' "Std Kit".
         [](UndoTest& t) { t.bank("Mixed")->patches().front()->setBankSelect(ODBankSelect(2, 255)); }},
        {"Undo Custom Reverse", [](UndoTest& t) { t.banks().customReverse(); }},
        // The device tab.
        {"Undo Rename Mode", [](UndoTest& t) { t.device().renameMode(0, "Single"); }},
        {"Undo Rename Channel Set", [](UndoTest& t) { t.device().renameChSet(1, "Percussion"); }},
        {"Undo New Mode", [](UndoTest& t) { t.device().addMode(); }},
        {"Undo New Channel Set",
         [](UndoTest& t) {
             auto& d = t.device();
             t.answer<CNSSheetPresenter>([](CNSSheetPresenter& s) {
                 s.setName("Extra");
                 s.setChanString("4-6");
                 return s.ok();
             });
             d.addChSet();
         }},
        {"Undo Delete Channel Set",
         [](UndoTest& t) {
             auto& d = t.device();
             d.selectChSetRow(1);
             // "Drums" still owns the bank "Kits", so deleting the set asks where its banks should
             // go; index 0 is the first set offered. The undo has to return the bank as well as
             // the set.
             t.answer<ReassignCSSheetPresenter>([](ReassignCSSheetPresenter& s) {
                 s.selectIndex(0);
                 return s.ok();
             });
             d.deleteChSet();
         }},
        {"Undo Change Channels",
         [](UndoTest& t) {
             auto& d = t.device();
             d.selectChSetRow(0);
             d.setActive("1-4");
         }},
        {"Undo Change MIDI Channel",
         [](UndoTest& t) {
             auto& d = t.device();
             d.selectChSetRow(0);
             // The MIDI channel does not appear in the MIDNAM text. This case therefore adds the
             // first set's channel as extra state, without which before and after would look the
             // same.
             d.setMIDIChannel("2");
         },
         {},
         [](UndoTest& t) { return std::to_string(t.synth->channelSets().front()->midiChannel()); }},
        {"Undo Change Mode Initialization", [](UndoTest& t) { t.device().setSysex("[B0 07 50]"); }},
        {"Undo Change Note Names",
         [](UndoTest& t) {
             auto& d = t.device();
             d.selectChSetRow(0);
             d.setChSetNoteList(1);
         }},
        // The note list tab and the note window.
        {"Undo New Note List", [](UndoTest& t) { t.noteLists().newNameSet(); }},
        {"Undo Delete Note List",
         [](UndoTest& t) {
             t.noteLists().deleteNameSet();
             t.ctx.loop().drain(); // the patches let go of the list on the next turn
         }},
        {"Undo Rename Note List",
         [](UndoTest& t) { t.noteLists().setCellText(NoteListTabPresenter::Table::Lists, 0, "Drum Kit"); }},
        {"Undo Rename Group",
         [](UndoTest& t) {
             t.noteLists().setCellText(NoteListTabPresenter::Table::Groups, 0, "Snare Drums");
         }},
        {"Undo New Group", [](UndoTest& t) { t.noteLists().addGroup(); }},
        {"Undo Delete Group",
         [](UndoTest& t) {
             auto& n = t.noteLists();
             // The group is selected first because the deletion acts on the selected group;
             // noteLists() selects only the list.
             n.selectGroup(0);
             n.deleteGroup();
         }},
        {"Undo Remove Note from Group",
         [](UndoTest& t) {
             auto& n = t.noteLists();
             n.selectGroup(0);
             n.selectGroupNotes({1});
             n.deleteNotesInGroup();
         }},
        {"Undo Rename Note", [](UndoTest& t) { t.noteWindow().setCellText(0, "name", "Bass Drum"); }},
        {"Undo Change Note Number", [](UndoTest& t) { t.noteWindow().setCellText(3, "midiNote", "44"); }},
        {"Undo New 3 Notes",
         [](UndoTest& t) {
             // Both ends are included: 50 to 52 makes three notes, as the title says.
             auto& w = t.noteWindow();
             w.setAddFrom("50");
             w.setAddTo("52");
             w.newNote();
         }},
        {"Undo Delete 2 Notes",
         [](UndoTest& t) {
             auto& w = t.noteWindow();
             w.selectRows({1, 2});
             w.deleteNotes();
         }},
        {"Undo Sort Notes", [](UndoTest& t) { t.noteWindow().headerClicked("name"); }},
        {"Undo Drop Notes",
         [](UndoTest& t) {
             auto& w = t.noteWindow();
             // An ASSERT inside one of these functions leaves only that function, so check() still
             // goes on and reports what did not change.
             ASSERT_TRUE(w.writeRows({0}, false));
             EXPECT_TRUE(w.acceptDrop(4, NoteDropPosition::Above)); // Kick after Hat
         }},
        // Control names.
        {"Undo Rename Control",
         [](UndoTest& t) {
             t.controls().setCellText(ControlNamesPresenter::Table::Controllers, 7, "name", "Level");
         }},
        {"Undo Rename Control Name List",
         [](UndoTest& t) {
             t.controls().setCellText(ControlNamesPresenter::Table::Lists, 0, "name", "CCs");
         }},
        {"Undo New Control Name List", [](UndoTest& t) { t.controls().newList(); }},
        {"Undo Delete Control Name List", [](UndoTest& t) { t.controls().removeList(); }},
        // The finder.
        {"Undo New Bank from Found Patches",
         [](UndoTest& t) {
             // The finder is kept in the fixture, not in a local, so it is still alive during the
             // undo and redo that follow this function.
             t.finder = std::make_unique<PatchFinderPresenter>(t.ctx.context(), *t.synth);
             t.finder->windowDidLoad();
             t.finder->setFindTarget("r");
             t.answerBankSheet("Found", 0);
             t.finder->merge();
         }},
    };
    return all;
}

TEST(UndoCommands, EachCommandUndoesAndRedoesToTheSameText) {
    for (const auto& c : cases()) {
        UndoTest fresh; // every case on the device as read
        check(fresh, c);
    }
}

// Equal text is not enough here: editors, patches and banks hold pointers to each other, so undo
// must bring back the very same objects, not copies with the same content.
TEST(UndoCommands, UndoingADeletePutsBackTheSameObjectsWithTheirReferences) {
    UndoTest t;
    // "Empty" shares the list of "Piano <A>"; "Kits" holds a patch that uses the note list.
    const ODBankPtr piano = t.bank("Piano <A>"), empty = t.bank("Empty"), kits = t.bank("Kits");
    const ODPatchListPtr pianos = piano->patchList();
    // The sharing is set up directly on the model, and the history is cleared so that the two
    // deletions below are its only steps.
    empty->setPatchList(pianos);
    t.history().clear();
    ASSERT_TRUE(pianos->isShared());
    const ODPatchPtr grand = pianos->patches().front();
    const ODPatchPtr stdKit = kits->patches().front();
    const ODNoteListPtr kit = t.synth->noteLists().front();
    ASSERT_EQ(stdKit->noteList(), kit);
    // Kept for comparison at the end, where a patch that subscribed twice or not at all would show
    // as a different count.
    const std::size_t subscribers = kit->subscriberCount();

    auto& banks = t.banks();
    banks.selectRows({t.row("Piano <A>"), t.row("Kits")});
    banks.deleteBank();
    auto& lists = t.noteLists();
    lists.deleteNameSet();
    // The patches drop a deleted note list on the next turn of the loop. Without this the undo
    // would run while the patch still pointed at the list, and prove nothing.
    t.ctx.loop().drain();
    ASSERT_EQ(stdKit->noteList(), nullptr);
    // The steps come back in reverse order. The note list returns first, while "Kits" is still out
    // of the device, so its patch must regain the list even though no bank in the device holds it
    // yet.
    ASSERT_TRUE(t.history().undo());
    ASSERT_TRUE(t.history().undo());

    EXPECT_EQ(t.bank("Piano <A>"), piano);
    EXPECT_EQ(t.bank("Kits"), kits);
    EXPECT_EQ(piano->patchList(), pianos);
    EXPECT_EQ(empty->patchList(), pianos);
    EXPECT_TRUE(pianos->isShared()) << "both banks own the list again";
    EXPECT_EQ(pianos->patches().front(), grand);
    // The list must also be found by name again, not only through its banks.
    EXPECT_EQ(t.synth->patchListNamed("pianos"), pianos);
    EXPECT_EQ(t.synth->noteLists().front(), kit);
    EXPECT_EQ(stdKit->noteList(), kit);
    EXPECT_EQ(kit->subscriberCount(), subscribers);
    EXPECT_EQ(kits->patchList()->bankOwner(), kits);
    EXPECT_TRUE(kits->patchList()->containsKey(stdKit->keyAsInt())) << "the key index is rebuilt";
}

TEST(UndoCommands, TheHistoryKeepsAsManyStepsAsTheSettingSays) {
    UndoTest t;
    EXPECT_EQ(t.history().limit(), 200u) << "the registered default";
    auto& device = t.device();
    for (int i = 0; i < 5; ++i)
        device.renameMode(0, "Mode " + std::to_string(i));
    // The history holds five steps when the limit drops, so the two oldest are discarded at once,
    // without waiting for another command.
    t.ctx.settings().setInteger("OD_undoLimit", 3);
    EXPECT_EQ(t.history().limit(), 3u);
    EXPECT_EQ(t.history().count(), 3u) << "the oldest steps go at once";
    // undo() returns false when no step is left, which ends the loop.
    while (t.history().undo()) {
    }
    // The kept steps are the renames to "Mode 2", "Mode 3" and "Mode 4". Undoing all of them stops
    // at "Mode 1", as the renames before that are gone.
    EXPECT_EQ(t.synth->modes().front()->storedName(), "Mode 1");
    EXPECT_TRUE(t.doc->isDocumentEdited()) << "the saved state is out of reach";
}

TEST(UndoCommands, SavingMovesTheCleanPointAndAnEditOutsideTheHistoryLosesIt) {
    UndoTest t;
    auto& device = t.device();
    device.renameMode(0, "One");
    device.renameMode(0, "Two");
    t.synth->prefs().setSynthDirty(false); // what a save does
    EXPECT_FALSE(t.doc->isDocumentEdited());
    // The clean point sits after the second rename, so stepping back from it marks the document as
    // edited and stepping forward again clears the mark.
    ASSERT_TRUE(t.history().undo());
    EXPECT_TRUE(t.doc->isDocumentEdited()) << "the file holds \"Two\"";
    ASSERT_TRUE(t.history().redo());
    EXPECT_FALSE(t.doc->isDocumentEdited());
    // A change that is no command (as the repair after reading makes) leaves no clean point.
    t.synth->modes().front()->setModeNum(4);
    t.synth->prefs().setSynthDirty(true);
    // Undo and redo return to the very position that was clean before. It must not count as clean
    // now, since the model also holds the change of mode number that no step covers.
    ASSERT_TRUE(t.history().undo());
    ASSERT_TRUE(t.history().redo());
    EXPECT_TRUE(t.doc->isDocumentEdited());
}

TEST(UndoCommands, UndoSendsNoMidi) {
    UndoTest t;
    // MIDI is switched on and a port routed, so that silence during undo and redo means something.
    t.ctx.settings().setOverride("OD_midiOn", Value(true));
    auto& studio = t.ctx.context().instance<VirtualMidiStudio>();
    studio.addDestination("Synth");
    auto dest = t.ctx.context().instance<RMIDI>().destinations().at(0);
    dest->useOutPort("synth");
    t.synth->prefs().setSynthPort(dest);
    auto& banks = t.banks();
    banks.selectRows({t.row("Kits")});
    banks.editSysex("[F0 7E 7F 09 01 F7]");
    // Whatever the edit itself sent is delivered and thrown away here, leaving only the output of
    // undo and redo to be looked at.
    studio.deliverDue();
    studio.clearDeliveries();
    ASSERT_TRUE(t.history().undo());
    ASSERT_TRUE(t.history().redo());
    studio.deliverDue();
    EXPECT_TRUE(studio.delivered("Synth").empty());
    banks.transmit(); // the route works: the bank's initialization does reach the synth
    studio.deliverDue();
    EXPECT_FALSE(studio.delivered("Synth").empty());
}

// Edits of every family in a random order, each through its presenter, on the device as read:
// undoing them all gives the text read, redoing them all the edited text.
TEST(UndoCommands, FiveHundredMixedEditsUndoToTheOriginalAndRedoToTheEdited) {
    UndoTest t;
    // The limit must exceed the number of edits. With the default of 200 the oldest steps would be
    // dropped and the original text could not be reached.
    t.history().setLimit(1000);
    // A fixed seed gives the same edits on every run, so a failure can be repeated.
    std::mt19937 rng(20261218);
    // Gives an index below n, and 0 for an empty range, which avoids a division by zero; the
    // caller still has to rule out the empty case before using the index.
    auto pick = [&](std::size_t n) { return n == 0 ? 0 : std::size_t(rng() % n); };
    // These presenters live through the whole run and have to follow changes made by the others,
    // while the patch editors below are made anew for each edit because the bank varies.
    auto& banks = t.banks();
    auto& device = t.device();
    auto& notes = t.noteWindow();
    auto& controls = t.controls();
    const std::string original = t.text();
    std::size_t steps = 0;
    for (int i = 0; i < 500; ++i) {
        const std::size_t before = t.history().count();
        const auto& all = t.synth->allBanks();
        const ODBankPtr bank = all.empty() ? nullptr : all[pick(all.size())];
        // Guards the patch edits: there may be no bank, or a bank without a list, and that turn is
        // then skipped.
        const bool hasList = bank && bank->patchList();
        // The turn number goes into the new names, so no two turns choose the same one and a
        // rename is not refused as a duplicate of another.
        const std::string tag = std::to_string(i);
        switch (rng() % 12) {
        case 0:
        case 1:
            if (hasList && !bank->patches().empty()) {
                PatchListEditorPresenter e(t.ctx.context(), bank->patchList(), 0);
                e.setCellText(int(pick(bank->patches().size())), "name", "Patch " + tag);
            }
            break;
        case 2:
            if (hasList && !bank->patches().empty()) {
                PatchListEditorPresenter e(t.ctx.context(), bank->patchList(), 0);
                e.setCellText(int(pick(bank->patches().size())), "patchNum", std::to_string(pick(128)));
            }
            break;
        case 3:
            if (hasList) {
                PatchListEditorPresenter e(t.ctx.context(), bank->patchList(), 0);
                e.importPatchesFromStringToIndex(std::to_string(pick(128)) + "=Imported " + tag + "\r\n", 0);
            }
            break;
        case 4:
            // Needs more than one patch, so this case never empties a list and later turns still
            // find something to edit.
            if (hasList && bank->patches().size() > 1) {
                PatchListEditorPresenter e(t.ctx.context(), bank->patchList(), 0);
                e.selectionDidChange({int(pick(bank->patches().size()))});
                e.deletePatch();
            }
            break;
        case 5:
            if (bank) {
                banks.selectRows({t.row(bank->name())});
                banks.renameBank("Bank " + tag);
            }
            break;
        case 6:
            t.answerBankSheet("New " + tag, int(pick(t.synth->countOfChannelSets())));
            banks.addBank();
            break;
        case 7:
            // Deletes only while more than three banks are left, so the device never runs out of
            // them; otherwise the bank is moved to a randomly chosen set instead.
            if (bank && all.size() > 3) {
                banks.selectRows({t.row(bank->name())});
                banks.deleteBank();
            } else if (bank) {
                banks.setChannelSetForRow(t.row(bank->name()), int(pick(t.synth->countOfChannelSets())));
            }
            break;
        case 8:
            if (notes.numberOfRows() > 0)
                notes.setCellText(int(pick(std::size_t(notes.numberOfRows()))), "name", "Note " + tag);
            break;
        case 9:
            controls.setCellText(ControlNamesPresenter::Table::Controllers, int(pick(128)), "name",
                                 "Control " + tag);
            break;
        case 10:
            device.renameChSet(int(pick(t.synth->countOfChannelSets())), "Set " + tag);
            break;
        default:
            // The value is 10 to 89, always two digits, so it reads as one complete hex byte in
            // the message.
            device.setSysex("[B0 07 " + std::to_string(10 + pick(80)) + "]");
            break;
        }
        // Counts the steps actually added, since a turn that is skipped or finds nothing to change
        // adds none. The difference is reliable only because the limit is never reached.
        steps += t.history().count() - before;
    }
    // Makes sure the run was a real test: if most turns had been skipped, the comparisons below
    // would say little.
    ASSERT_GT(steps, 400u) << "most random edits found something to change";
    const std::string edited = t.text();
    ASSERT_TRUE(edited != original);
    while (t.history().undo()) {
    }
    EXPECT_SAME_TEXT(t.text(), original);
    // With every step undone the history is back at the point marked when the device was read, so
    // the document must count as unedited.
    EXPECT_FALSE(t.doc->isDocumentEdited());
    while (t.history().redo()) {
    }
    EXPECT_SAME_TEXT(t.text(), edited);
    EXPECT_TRUE(t.doc->isDocumentEdited());
}

// --- the windows of lists that leave the document ----------------------------------------------

/// Opens the window of a bank's list, as the bank tab does.
void openBankWindow(UndoTest& t, const std::string& bankName) {
    // The window is opened through the list, which keeps track of it; the bank has to exist.
    auto b = t.bank(bankName);
    b->patchList()->showWindowForBankChannel(b, 0);
}

TEST(UndoCommands, AWindowWhoseListLeavesTheDocumentClosesAndOnlyThen) {
    struct WindowCase {
        const char* what;
        std::function<void(UndoTest&)> run; // opens the windows, then edits, undoes or redoes
        std::vector<std::string> closed;    // the titles of the windows that closed
    };
    const std::vector<WindowCase> cases = {
        {"undo of New Bank",
         [](UndoTest& t) {
             t.answerBankSheet("Fresh", 0);
             t.banks().addBank(); // opens the new list's window
             // The window opened by addBank() shows a list that the undo takes out of the
             // document, so it has to close.
             ASSERT_TRUE(t.history().undo());
         },
         {"Fresh"}},
        {"Delete Bank",
         [](UndoTest& t) {
             openBankWindow(t, "Mixed");
             auto& b = t.banks();
             b.selectRows({t.row("Mixed")});
             b.deleteBank();
         },
         {"Mixed"}},
        {"redo of Delete Bank, after its undo",
         [](UndoTest& t) {
             auto& b = t.banks();
             b.selectRows({t.row("Mixed")});
             b.deleteBank();
             ASSERT_TRUE(t.history().undo());
             // Lets pending work of the undo finish before a window is opened, so that only the
             // redo can be the cause of its closing.
             t.ctx.loop().drain();
             openBankWindow(t, "Mixed");
             ASSERT_TRUE(t.history().redo());
         },
         {"Mixed"}},
        {"undo of New Note List",
         [](UndoTest& t) {
             t.noteLists().newNameSet(); // opens the new list's window
             ASSERT_TRUE(t.history().undo());
         },
         {NoteListTabPresenter::kNewListName}},
        {"Delete Note List",
         [](UndoTest& t) {
             auto& lists = t.noteLists();
             t.synth->noteLists().front()->showWindowWithChannel(9);
             lists.deleteNameSet();
         },
         {"Kit"}},
        // The list stays in the document: its window stays.
        {"Delete Bank of a list another bank shares",
         [](UndoTest& t) {
             // Both banks now use one list. Deleting "Empty" leaves "Piano <A>" as its user, so
             // the list and its window must stay through undo and redo as well.
             t.bank("Empty")->setPatchList(t.bank("Piano <A>")->patchList());
             openBankWindow(t, "Piano <A>");
             auto& b = t.banks();
             b.selectRows({t.row("Empty")});
             b.deleteBank();
             ASSERT_TRUE(t.history().undo());
             ASSERT_TRUE(t.history().redo());
         },
         {}},
        {"undo and redo of a rename of the open list's bank",
         [](UndoTest& t) {
             openBankWindow(t, "Mixed");
             auto& b = t.banks();
             b.selectRows({t.row("Mixed")});
             b.renameBank("Assorted");
             ASSERT_TRUE(t.history().undo());
             ASSERT_TRUE(t.history().redo());
             ASSERT_TRUE(t.history().undo());
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UndoTest t;
        // Created before the case runs, so that it sees each window the case opens and records the
        // title of each one that closes.
        ClosingWindows windows(t.ctx.context());
        c.run(t);
        // Work left for the loop is done first; otherwise a close still waiting there would be
        // missed.
        t.ctx.loop().drain();
        EXPECT_EQ(windows.closed, c.closed);
        // A closed window is forgotten by its list; an open one is still its list's window.
        for (const auto& e : windows.editors) {
            // Each editor is judged by its title: if the title is among the expected closed ones,
            // its list must no longer report an open window, and otherwise it must.
            const bool closed = std::find(c.closed.begin(), c.closed.end(), e->title()) != c.closed.end();
            EXPECT_EQ(e->patchList()->openWindow(), !closed) << e->title();
        }
        for (const auto& w : windows.notes)
            EXPECT_EQ(w->owner()->openWindow(), c.closed.empty()) << w->title();
    }
}

TEST(UndoCommands, RedoOfNewBankBringsTheBankBackWithoutReopeningItsWindow) {
    UndoTest t;
    ClosingWindows windows(t.ctx.context());
    t.answerBankSheet("Fresh", 0);
    t.banks().addBank();
    ASSERT_EQ(windows.editors.size(), 1u);
    // The undo closes the window and the redo restores the bank. The loop is drained after each,
    // so a late close or an unwanted reopening would have happened before the checks.
    ASSERT_TRUE(t.history().undo());
    t.ctx.loop().drain();
    ASSERT_TRUE(t.history().redo());
    t.ctx.loop().drain();
    const auto fresh = t.bank("Fresh");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->patchList(), windows.editors[0]->patchList()) << "the same list is back";
    EXPECT_FALSE(fresh->patchList()->openWindow());
    // The count is still one, so the redo did not create a second window; the next lines show that
    // the restored list can be opened in the ordinary way.
    EXPECT_EQ(windows.editors.size(), 1u);
    openBankWindow(t, "Fresh"); // and it opens as any list does
    EXPECT_EQ(windows.editors.size(), 2u);
    EXPECT_TRUE(fresh->patchList()->openWindow());
}

} // namespace
} // namespace ondrelle::test
