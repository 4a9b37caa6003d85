/*
 * Drives the patch list window the way a front end would and checks the outcome in the model, the
 * recorded view callbacks, the posted notifications and the bytes reaching a virtual MIDI
 * destination. Every test starts with one active device holding a bank of seven patches, P0 to P6.
 * Sheets are answered by callbacks queued in advance, so an answer must be pushed before the
 * command that shows its sheet. Recorded edits and sent bytes are emptied by reading them, so a
 * check covers only what came since the last read. Preferences live in the shared context, which
 * is how a value set in one window reaches another.
 */
#include "test_patchlist_fixture.h"

#include "editors/EditorWindowPresenter.h"
#include "midi/MIDIFilePlayer.h"
#include "model/ODNoteList.h"

namespace ondrelle::test {
namespace {

using Editor = PatchListEditorPresenter;

TEST_F(PatchListTest, RowsShowTheFiveColumnsAndEditsReachThePatch) {
    // 255 stands for an unset half of the bank select, so this patch has an MSB of 3 and no LSB;
    // the cells below show that as "3" and "-".
    list->patchAtIndex(1)->setBankSelect(ODBankSelect(3, 255));
    list->patchAtIndex(1)->setDisplayID("A02");
    auto& e = openEditor(list);
    ASSERT_EQ(e.numberOfRows(), 7);
    EXPECT_EQ(e.cellText(1, "patchNum"), "1");
    EXPECT_EQ(e.cellText(1, "bs0"), "3");
    EXPECT_EQ(e.cellText(1, "bs32"), "-");
    EXPECT_EQ(e.cellText(1, "displayID"), "A02");
    EXPECT_EQ(e.cellText(1, "name"), "P1");
    // Rows run from 0 to 6; a row past the end reads as empty text instead of failing.
    EXPECT_EQ(e.cellText(9, "name"), "");
    EXPECT_EQ(e.counter(), "7");
    EXPECT_EQ(e.title(), "Bank A");

    EXPECT_TRUE(e.setCellText(2, "name", "Grand Piano"));
    EXPECT_TRUE(e.setCellText(2, "displayID", "B7"));
    EXPECT_TRUE(e.setCellText(2, "patchNum", "42"));
    EXPECT_TRUE(e.setCellText(2, "bs32", "9"));
    const auto& p = *list->patchAtIndex(2);
    EXPECT_EQ(p.name(), "Grand Piano");
    EXPECT_EQ(p.displayID(), "B7");
    EXPECT_EQ(p.patchNum(), 42);
    EXPECT_EQ(p.bankSelect().bs32(), 9);
    EXPECT_EQ(e.cellText(2, "bs32"), "9");
    EXPECT_GT(dev.takeEdits(), 0u);
    // Patches now differ in bank select: the list's state was recomputed.
    EXPECT_TRUE(list->isCollection());

    // "-" unsets; a text outside 0-127 never enters the model; a single space is ignored.
    EXPECT_TRUE(e.setCellText(2, "bs32", "-"));
    // The argument is the MIDI controller number, 0 for the MSB and 32 for the LSB, not an index.
    EXPECT_FALSE(list->patchAtIndex(2)->bankSelect().bankSelectIsSet(32));
    EXPECT_FALSE(e.setCellText(2, "bs0", "200"));
    EXPECT_FALSE(e.setCellText(2, "bs0", "-1"));
    EXPECT_FALSE(list->patchAtIndex(2)->bankSelect().bankSelectIsSet(0));
    EXPECT_TRUE(e.setCellText(2, "name", " "));
    EXPECT_EQ(list->patchAtIndex(2)->name(), "Grand Piano");
    // Row 7 is the first one past the end, and "other" is no column: both are refused through the
    // return value.
    EXPECT_FALSE(e.setCellText(7, "name", "x"));
    EXPECT_FALSE(e.setCellText(0, "other", "x"));
}

TEST_F(PatchListTest, SelectingOnePatchSendsItsBankSelectAndProgramOnTheWindowsChannel) {
    list->patchAtIndex(3)->setBankSelect(ODBankSelect(1, 2));
    list->patchAtIndex(4)->setBankSelect(ODBankSelect(255, 7));
    // Channels count from 0 here: 3 becomes the low nibble of the status bytes, giving 0xB3 for
    // control change and 0xC3 for program change.
    auto& e = openEditor(list, nullptr, 3);
    e.windowDidBecomeMain();
    std::vector<std::pair<std::string, const void*>> posts;
    auto s1 = ctx.notifications().addObserver(
        "PlayMIDIFile", [&](const Notification& n) { posts.emplace_back(n.name, n.object); });

    e.selectionDidChange({3});
    // The order matters: a receiver applies bank select at the next program change, so controllers
    // 0 and 32 must both go out before the program.
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xB3, 0, 1}, {0xB3, 32, 2}, {0xC3, 3}}));
    EXPECT_EQ(e.currentIndex(), 3);
    EXPECT_EQ(e.currentPatch(), list->patchAtIndex(3));
    EXPECT_TRUE(e.deleteEnabled());
    EXPECT_TRUE(e.noteListEnabled());
    EXPECT_TRUE(posts.empty()) << "the audition switch is off";

    Context::current().instance<GlobalPrefs>().setAuditionSwitch(1);
    e.selectionDidChange({4});
    // Patch 4 has no MSB, so no controller 0 message is sent at all; sending the 255 would not be
    // a valid data byte.
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xB3, 32, 7}, {0xC3, 4}}));
    ASSERT_EQ(posts.size(), 1u);
    // The notification's object is the editor itself, compared by address, which tells listeners
    // which window asked for playback.
    EXPECT_EQ(posts[0].second, &e);

    // Two rows: the current row follows the table, nothing is sent, the pop-up is disabled.
    e.selectionDidChange({1, 5}, 5);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(e.currentIndex(), 5);
    EXPECT_FALSE(e.noteListEnabled());

    // With MIDI off the selection still moves: nothing is sent for row 2, yet it becomes the
    // current row, as the last check of this test relies on.
    ctx.settings().setBool("OD_midiOn", false);
    e.selectionDidChange({2});
    EXPECT_TRUE(sent().empty());

    e.selectionDidChange({});
    EXPECT_FALSE(e.deleteEnabled());
    EXPECT_EQ(e.currentIndex(), 2) << "clearing the selection keeps the current patch";
}

TEST_F(PatchListTest, HeaderClicksSortWithAndWithoutTheModifier) {
    // The arguments are name, MSB, LSB and program. Alpha and Delta share a bank select on
    // purpose, so the sorts with the modifier have a tie to break by the clicked column.
    list->setPatches({patch("beta", 0, 10, 3), patch("Alpha", 0, 2, 9), patch("gamma", 255, 255, 1),
                      patch("Delta", 0, 2, 4)});
    auto& e = openEditor(list);
    struct Case {
        const char* column;
        bool modifier;
        std::vector<std::string> order;
    };
    // The cases run on one list, so each sort starts from the order the previous one left. Plain
    // name order ignores case: a byte comparison would put "Delta" before "beta". The modifier
    // puts the bank select first, as text for the name column, where "10" precedes "2", but by
    // value for displayID, where 2 comes before 10.
    const std::vector<Case> cases = {
        {"name", false, {"Alpha", "beta", "Delta", "gamma"}},
        // Bank select key in decimal, then the name: "10beta" < "2alpha" < "2delta" < "65535gamma".
        {"name", true, {"beta", "Alpha", "Delta", "gamma"}},
        {"patchNum", false, {"gamma", "beta", "Delta", "Alpha"}},
        {"displayID", true, {"Delta", "Alpha", "beta", "gamma"}},
        {"bs32", false, {}},
    };
    for (const auto& c : cases) {
        // Empties the edit count so that the check after the click sees only the edits of this one
        // sort.
        dev.takeEdits();
        e.headerClicked(c.column, c.modifier);
        EXPECT_GT(dev.takeEdits(), 0u);
        if (c.order.empty()) {
            // Equal keys keep no defined order: only the keys are checked.
            std::vector<int> keys;
            for (const auto& p : list->patches())
                keys.push_back(p->bankSelect().bankSelectKey());
            // Unset halves count as 255 in the key, so gamma has 255 * 256 + 255 = 65535 and sorts
            // last.
            EXPECT_EQ(keys, (std::vector<int>{2, 2, 10, 65535}));
            continue;
        }
        EXPECT_EQ(names(), c.order) << c.column << (c.modifier ? " with Alt" : "");
        EXPECT_EQ(e.cellText(0, "name"), c.order.front());
    }
    e.headerClicked("other", false);
    // The loop's last pass has already emptied the count, so zero here means the unknown column
    // changed nothing.
    EXPECT_EQ(dev.takeEdits(), 0u);
}

TEST_F(PatchListTest, NewAddsNumberedPatchesThroughTheResetAddSheet) {
    // The owning bank's bank select is what the new patches receive when the sheet's switch is on,
    // so it must be set and the owner linked before the command runs.
    bank->setBankSelect(ODBankSelect(5, 1));
    list->setBankOwner(bank);
    auto& e = openEditor(list);
    auto& sheet = ctx.context().instance<AddPatchSheetPresenter>();
    // The sheet is one shared instance; leftover text is planted here to show that the command
    // resets it to "001" before showing it.
    sheet.setAscii("stale");
    answerSheet<AddPatchSheetPresenter>([](AddPatchSheetPresenter& s) {
        EXPECT_EQ(s.quantityText(), "128");
        EXPECT_EQ(s.ascii(), "001");
        EXPECT_TRUE(s.useBS());
        EXPECT_FALSE(s.delimsShown());
        s.setQuantityText("3");
        s.setPatchStartText("20");
        s.setAscii("A09");
    });
    e.newPatch();
    ASSERT_EQ(list->count(), 10u);
    for (int i = 0; i < 3; ++i) {
        const auto& p = *list->patchAtIndex(std::size_t(7 + i));
        EXPECT_EQ(p.name(), "");
        EXPECT_EQ(p.patchNum(), 20 + i);
        EXPECT_EQ(p.bankSelect(), ODBankSelect(5, 1));
    }
    // Display texts count up with a carry and keep their width: "A09" is followed by "A10", not
    // "A010".
    EXPECT_EQ(list->patchAtIndex(7)->displayID(), "A09");
    EXPECT_EQ(list->patchAtIndex(8)->displayID(), "A10");
    EXPECT_EQ(list->patchAtIndex(9)->displayID(), "A11");
    // Only the first of the three new rows is selected, and the table scrolls to it.
    EXPECT_EQ(e.selectedRows(), std::vector<int>{7});
    EXPECT_EQ(viewOf(0).scrolls.back(), 7);
    EXPECT_GT(dev.takeEdits(), 0u);

    // An empty display start: no display texts. Without bank select: none.
    answerSheet<AddPatchSheetPresenter>([](AddPatchSheetPresenter& s) {
        s.setQuantityText("2");
        s.setAscii("");
        s.setUseBS(false);
    });
    e.newPatch();
    ASSERT_EQ(list->count(), 12u);
    EXPECT_FALSE(list->patchAtIndex(10)->hasDisplayID());
    EXPECT_FALSE(list->patchAtIndex(11)->hasDisplayID());

    cancelSheet();
    e.newPatch();
    EXPECT_EQ(list->count(), 12u);
}

TEST_F(PatchListTest, RenumberCountsOverAllOrTheSelectedRows) {
    auto& e = openEditor(list);
    // The rows are given out of order on purpose: numbering follows the list, so row 2 gets 10 and
    // "A1", and row 5 gets 11 and "A2".
    e.selectionDidChange({5, 2});
    answerSheet<RenumberSheetPresenter>([](RenumberSheetPresenter& s) {
        EXPECT_EQ(s.ascii(), "001");
        // Choice 1 renumbers the selected rows, choice 0 the whole list.
        s.setChoiceRow(1);
        s.setPatchStartText("10");
        s.setAscii("A1");
    });
    e.renum();
    EXPECT_EQ(list->patchAtIndex(2)->patchNum(), 10);
    EXPECT_EQ(list->patchAtIndex(5)->patchNum(), 11);
    EXPECT_EQ(list->patchAtIndex(2)->displayID(), "A1");
    EXPECT_EQ(list->patchAtIndex(5)->displayID(), "A2");
    EXPECT_EQ(list->patchAtIndex(3)->patchNum(), 3);
    EXPECT_EQ(e.cellText(5, "displayID"), "A2");

    // The choice is kept by the shared sheet; with no selection nothing changes.
    e.selectionDidChange({});
    dev.takeEdits();
    answerSheet<RenumberSheetPresenter>([](RenumberSheetPresenter& s) { EXPECT_EQ(s.choiceRow(), 1); });
    e.renum();
    EXPECT_EQ(list->patchAtIndex(2)->patchNum(), 10);
    EXPECT_EQ(dev.takeEdits(), 0u);

    answerSheet<RenumberSheetPresenter>([](RenumberSheetPresenter& s) {
        s.setChoiceRow(0);
        s.setPatchStartText("0");
        s.setAscii("099");
    });
    e.renum();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(list->patchAtIndex(std::size_t(i))->patchNum(), i);
    // The digits carry into the leading zero: "099" is followed by "100".
    EXPECT_EQ(list->patchAtIndex(0)->displayID(), "099");
    EXPECT_EQ(list->patchAtIndex(1)->displayID(), "100");
}

TEST_F(PatchListTest, DeleteRemovesTheSelectedPatchesAndForgetsTheCurrentOne) {
    auto& e = openEditor(list);
    e.selectionDidChange({1, 4}, 4);
    EXPECT_FALSE(e.keyDown(EditorKey::Other));
    // Only the address of this variable is used, as the identity of the control being edited.
    const int cell = 0;
    e.window().editingBegan(&cell);
    EXPECT_FALSE(e.keyDown(EditorKey::Delete)) << "the key belongs to the cell being edited";
    EXPECT_EQ(list->count(), 7u);
    // Tab ends the cell edit and counts as handled; from then on Delete acts on the selected rows
    // again.
    EXPECT_TRUE(e.keyDown(EditorKey::Tab));
    EXPECT_TRUE(e.keyDown(EditorKey::Delete));
    EXPECT_EQ(names(), (std::vector<std::string>{"P0", "P2", "P3", "P5", "P6"}));
    EXPECT_EQ(e.currentIndex(), -1);
    EXPECT_EQ(e.currentPatch(), nullptr);
    EXPECT_TRUE(e.selectedRows().empty());
    EXPECT_EQ(e.counter(), "5");
    EXPECT_GT(dev.takeEdits(), 0u);
}

TEST_F(PatchListTest, FindSelectsTheMatchesOnTheNextTurn) {
    list->patchAtIndex(1)->setName("Grand Piano");
    list->patchAtIndex(4)->setName("PIANO 2");
    auto& e = openEditor(list);
    e.selectionDidChange({0});
    e.setFindText("piano");
    e.findPatches();
    EXPECT_TRUE(e.selectedRows().empty()) << "the old selection is cleared at once";
    ctx.loop().drain();
    // The match ignores case and may lie anywhere in the name: "piano" finds both "Grand Piano"
    // and "PIANO 2".
    EXPECT_EQ(e.selectedRows(), (std::vector<int>{1, 4}));
    EXPECT_EQ(viewOf(0).scrolls.back(), 1);
    EXPECT_EQ(viewOf(0).firstResponder, 1);

    e.setFindText("");
    e.findPatches();
    ctx.loop().drain();
    EXPECT_TRUE(e.selectedRows().empty());
    e.setFindText("organ");
    e.findPatches();
    // With no match nothing is queued for the next turn.
    EXPECT_EQ(ctx.loop().pendingTasks(), 0u);

    // An editor that is gone before the turn comes does nothing.
    e.setFindText("piano");
    e.findPatches();
    // This drops the fixture's owning pointers, so the reference e may dangle from here on and
    // must not be used again.
    editors.clear();
    ctx.loop().drain();
}

TEST_F(PatchListTest, CopyWritesTheExportFormatToThePasteboard) {
    list->setPatches({patch("Piano", 1, 255, 0), patch("Organ", 255, 255, 16)});
    list->patchAtIndex(1)->setDisplayID("B1");
    auto& e = openEditor(list);
    // A reference into the shared preferences: the assignments below change what the next copy
    // reads.
    auto& bytes = Context::current().instance<GlobalPrefs>().exportArr();
    bytes.fill(0);

    // The empty callback accepts the sheet as it stands, so the copy runs with the bytes set
    // above.
    answerSheet<CopySheetPresenter>([](CopySheetPresenter&) {});
    e.copy();
    EXPECT_EQ(viewOf(0).pasteboard, "\r\r") << "no fields: one empty line per patch";

    bytes = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5};
    answerSheet<CopySheetPresenter>([](CopySheetPresenter&) {});
    e.copy();
    // Each row holds name, program, MSB, LSB and display text. Unset values leave their place
    // empty but keep the comma, so Organ, with no bank select, reads 16, two empty fields, then
    // B1.
    EXPECT_EQ(viewOf(0).pasteboard, "Bank A\r\r\"Piano\",0,1,,\r\"Organ\",16,,,B1\r");

    bytes[6] = 1;
    bytes[5] = 0;
    bytes[4] = 0;
    // The tail of the array now reads 1, 0, 3, 4, 5: only the name is written, and the values
    // after the 0 are not reached.
    bytes[12] = 0;
    answerSheet<CopySheetPresenter>([](CopySheetPresenter&) {});
    e.copy();
    EXPECT_EQ(viewOf(0).pasteboard, "Piano\rOrgan\r") << "fields end at the first 0";
    EXPECT_TRUE(viewOf(0).textEditor.empty());

    ctx.settings().setBool("OD_useTextEditForExport", true);
    answerSheet<CopySheetPresenter>([](CopySheetPresenter&) {});
    e.copy();
    EXPECT_EQ(viewOf(0).textEditor, std::vector<std::string>{"Piano\rOrgan\r"});

    ctx.ui().sheetAnswers.push_back([](SheetPresenter&) { return false; });
    e.copy();
    EXPECT_EQ(viewOf(0).pasteboard, "") << "a cancelled copy leaves the pasteboard empty";
}

TEST_F(PatchListTest, TheNoteListPopUpFollowsTheDevicesListsAndSetsTheCurrentPatchs) {
    auto drums = std::make_shared<ODNoteList>();
    drums->setName("Drums");
    dev.synth->addNoteList(drums);
    auto& e = openEditor(list);
    EXPECT_EQ(e.noteListItems(), (std::vector<std::string>{"None", "Drums"}));
    EXPECT_FALSE(e.noteListEnabled());

    auto kit = std::make_shared<ODNoteList>();
    kit->setName("Kit");
    dev.synth->addNoteList(kit); // posts "noteListUpdate" for the device
    EXPECT_EQ(e.noteListItems(), (std::vector<std::string>{"None", "Drums", "Kit"}));

    e.selectionDidChange({2});
    dev.takeEdits();
    // Item 0 is "None", so the device's lists start at 1 and item 2 is Kit.
    e.setNotelist(2);
    EXPECT_EQ(list->patchAtIndex(2)->noteList(), kit);
    EXPECT_GT(dev.takeEdits(), 0u);
    e.selectionDidChange({0});
    EXPECT_EQ(e.noteListSelection(), 0);
    e.selectionDidChange({2});
    EXPECT_EQ(e.noteListSelection(), 2);
    e.setNotelist(0);
    EXPECT_EQ(list->patchAtIndex(2)->noteList(), nullptr);
}

TEST_F(PatchListTest, AuditionControlsShareTheirValuesAcrossWindows) {
    auto& a = openEditor(list);
    auto otherBank = dev.addBank("Bank B", numberedPatches(2, "Q"));
    auto& b = openEditor(otherBank->patchList());
    std::vector<std::pair<std::string, const void*>> posts;
    std::vector<NotificationCenter::Subscription> subs;
    for (const char* n :
         {"PlayMIDIFile", "StopPlay", "gTempoChanged", "gTransposeChanged", "gAutoSwitchChanged"})
        subs.push_back(ctx.notifications().addObserver(
            n, [&](const Notification& x) { posts.emplace_back(x.name, x.object); }));

    // The stored tempo is the inverse of the slider, so 0 has no usable value; it is ignored
    // without a post and the preference stays at 1.
    a.audition().setTempo(0);
    EXPECT_TRUE(posts.empty());
    EXPECT_FLOAT_EQ(Context::current().instance<GlobalPrefs>().tempo(), 1.0f);

    a.audition().setTempo(2.0);
    // Slider 2.0 is stored as 1 / 2.0 = 0.5.
    EXPECT_FLOAT_EQ(Context::current().instance<GlobalPrefs>().tempo(), 0.5f);
    using Posts = std::vector<std::pair<std::string, const void*>>;
    // Playback is requested before the change is announced, and both posts carry the window that
    // was used.
    EXPECT_EQ(posts, (Posts{{"PlayMIDIFile", &a}, {"gTempoChanged", &a}}));
    EXPECT_DOUBLE_EQ(b.audition().tempoSlider(), 2.0);
    EXPECT_TRUE(b.audition().playOn());

    posts.clear();
    b.audition().setTranspose(-3.7);
    // The fraction is cut off towards zero: -3.7 gives -3, where rounding would give -4.
    EXPECT_EQ(Context::current().instance<GlobalPrefs>().transposition(), -3);
    EXPECT_EQ(a.audition().transposeSlider(), -3);
    b.audition().setAuto(true);
    EXPECT_EQ(
        posts,
        (Posts{
            {"PlayMIDIFile", &b}, {"gTransposeChanged", &b}, {"StopPlay", &b}, {"gAutoSwitchChanged", &b}}));
    EXPECT_TRUE(a.audition().autoBox());
    EXPECT_FALSE(a.audition().playOn());

    a.audition().resetTempo();
    a.audition().resetTranspose();
    EXPECT_DOUBLE_EQ(b.audition().tempoSlider(), 1.0);
    EXPECT_EQ(b.audition().transposeSlider(), 0);

    posts.clear();
    ctx.settings().setBool("OD_midiOn", false);
    a.audition().playMIDIFile(true);
    EXPECT_TRUE(posts.empty());
    EXPECT_FALSE(a.audition().playOn());
    ctx.settings().setBool("OD_midiOn", true);
    a.audition().playMIDIFile(true);
    a.audition().playMIDIFile(false);
    EXPECT_EQ(posts, (Posts{{"PlayMIDIFile", &a}, {"StopPlay", &a}}));
}

TEST_F(PatchListTest, ChangesMadeElsewhereWaitWhileTheWindowIsKey) {
    auto& e = openEditor(list);
    e.windowDidBecomeKey();
    // Opening the window may already have reloaded the table, so the checks count from here.
    const int before = viewOf(0).reloads;
    list->patchAtIndex(0)->setName("Renamed");
    list->update(); // the list tells its window
    EXPECT_EQ(viewOf(0).reloads, before);
    e.windowDidResignKey();
    EXPECT_EQ(viewOf(0).reloads, before + 1);
    EXPECT_EQ(e.cellText(0, "name"), "Renamed");

    // The window's own commands always show their result, once.
    e.windowDidBecomeKey();
    e.headerClicked("name", false);
    EXPECT_EQ(viewOf(0).reloads, before + 2);
    // "Renamed" took the place of P0 and sorts after P1 to P6, so P1 moves to the top.
    EXPECT_EQ(e.cellText(0, "name"), "P1");
    e.windowDidResignKey();
    // The command has already shown its result, so no postponed reload is left to run when the
    // window stops being key.
    EXPECT_EQ(viewOf(0).reloads, before + 2);
}

TEST_F(PatchListTest, TheTitleFollowsTheListThroughARenameOfItsBank) {
    auto& e = openEditor(list);
    dev.addBank("Bank B", numberedPatches(2, "Q"));
    const int states = viewOf(0).states;
    bank->setName("Strings");
    EXPECT_EQ(e.title(), "Strings");
    EXPECT_GT(viewOf(0).states, states);
    // Another bank's list has the name: the list, and so the title, takes a free name beside it.
    bank->setName("Bank B");
    EXPECT_EQ(e.title(), "Bank B 2");
    // Another device's registry changing leaves the window alone.
    TestDevice other("Y2");
    auto otherBank = other.addBank("Elsewhere", numberedPatches(1));
    other.synth->setStartingUp(false);
    Context::current().instance<GlobalPrefs>().setActiveSynth(other.synth.get());
    otherBank->setName("Renamed");
    // The other device is local to this test and the preferences are handed a plain pointer, so
    // the fixture's device must be active again before the other one is destroyed.
    Context::current().instance<GlobalPrefs>().setActiveSynth(dev.synth.get());
    EXPECT_EQ(e.title(), "Bank B 2");
}

TEST_F(PatchListTest, ShowingAnotherListResetsTheCurrentPatch) {
    auto& e = openEditor(list);
    e.selectionDidChange({3});
    auto other = dev.addBank("Bank B", numberedPatches(2, "Q"))->patchList();
    e.setPatchList(other);
    EXPECT_EQ(e.title(), "Bank B");
    EXPECT_EQ(e.counter(), "2");
    // Row 3 does not exist in the two-row list, so the old index must not survive the switch.
    EXPECT_EQ(e.currentIndex(), -1);
    EXPECT_TRUE(e.selectedRows().empty());
    EXPECT_EQ(e.cellText(1, "name"), "Q1");
}

TEST_F(PatchListTest, EndingACellEditPostsTableEditEnded) {
    EditorWindowPresenter w(ctx.context());
    int ended = 0, focus = 0;
    // The first callback counts ended edits, the second the times focus is handed back.
    w.setView({[&] { ++ended; }, [&] { ++focus; }});
    std::vector<const void*> objects;
    auto sub = ctx.notifications().addObserver("ODTableEditEnded",
                                               [&](const Notification& n) { objects.push_back(n.object); });
    const int table = 0;
    EXPECT_FALSE(w.keyDown(EditorKey::Return)) << "no edit in progress";
    for (EditorKey k : {EditorKey::Return, EditorKey::Enter, EditorKey::Tab}) {
        w.editingBegan(&table);
        // An unrelated key is not handled and leaves the edit running, which is why the next key
        // can still end it.
        EXPECT_FALSE(w.keyDown(EditorKey::Other));
        EXPECT_TRUE(w.keyDown(k));
        EXPECT_FALSE(w.isEditing());
    }
    w.editingBegan(&table);
    w.windowDidResignKey();
    // Three edits ended by keys and one by the window losing key status make four posts, each
    // carrying the table's address.
    EXPECT_EQ(objects, std::vector<const void*>(4, &table));
    EXPECT_EQ(ended, 4);
    EXPECT_EQ(focus, 4);
}

} // namespace
} // namespace ondrelle::test
