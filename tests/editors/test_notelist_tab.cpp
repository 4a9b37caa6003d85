/*
 * Drives a NoteListTabPresenter on a test device and checks what the tab shows and what it changes
 * in that device. The tests add lists, select rows or drop data, then read back cell texts, button
 * states, requested note windows and sent MIDI. Groups, their notes and the delete buttons depend
 * on the selected list and group, so a test selects before it acts on them. A drag has two halves:
 * the source writes its rows into a shared record, and validateDrop and acceptDrop on the tab then
 * judge them. The active synth is shared through the context too, so a test that switches it also
 * switches it back.
 */
#include "editors/NoteListTabPresenter.h"
#include "editors/NoteWindowPresenter.h"
#include "model/ODPatch.h"
#include "test_notelist_support.h"

namespace ondrelle::test {
namespace {

using Table = NoteListTabPresenter::Table;

std::vector<std::string> listNames(const ODSynth& synth) {
    std::vector<std::string> out;
    for (const auto& l : synth.noteLists())
        out.push_back(l->name());
    return out;
}

// Both channel sets and the drum preference are in place before the tab is built, so its pop-up
// starts at index 1, "Drums". Tests add their note lists later, and the tab has to pick them up.
class NoteListTabView : public NoteEditorTest {
protected:
    NoteListTabView() {
        dev.addSet("Main", "1");
        drums = dev.addSet("Drums", "10");
        dev->prefs().setDrumChSet(1);
        tab = std::make_unique<NoteListTabPresenter>(ctx.context(), *dev);
        tab->layoutLoaded();
        dev.ready();
    }
    // The set's channel text is "10", while windows and MIDI messages count channels from 0 and
    // use 9.
    ODChannelSetPtr drums;
    std::unique_ptr<NoteListTabPresenter> tab;
};

TEST_F(NoteListTabView, SelectionDrivesTheGroupTablesAndTheButtons) {
    auto kit = dev.addList("Kit", {36, 38, 42});
    auto group = kit->newNoteGroup();
    group->setName("Snares");
    group->addNote(kit->notes()[1]);
    EXPECT_EQ(tab->channelSetNames(), (std::vector<std::string>{"Main", "Drums"}));
    EXPECT_EQ(tab->channelSetIndex(), 1);
    // The device has a list, but no row is selected yet, so the delete button stays off.
    EXPECT_FALSE(tab->buttons().deleteList);

    tab->selectList(0);
    EXPECT_TRUE(tab->buttons().deleteList);
    EXPECT_EQ(tab->cellText(Table::Lists, 0, "listIndex"), "1");
    // A column id the Lists table does not know falls back to the list's name.
    EXPECT_EQ(tab->cellText(Table::Lists, 0, "whatever"), "Kit");
    EXPECT_EQ(tab->cellText(Table::Groups, 0, "name"), "Snares");
    // Selecting a list fills the groups table without selecting a group, so the notes table stays
    // empty until selectGroup.
    EXPECT_TRUE(tab->groupNoteRows().empty());
    tab->selectGroup(0);
    EXPECT_TRUE(tab->buttons().deleteGroup);
    // The row joins number, pitch and name with tabs. Octaves start at -2, so 38 = 3 * 12 + 2 is a
    // D in octave 3 - 2 = 1.
    EXPECT_EQ(tab->groupNoteRows(), std::vector<std::string>{"38\tD1\tN38"});
    EXPECT_FALSE(tab->buttons().deleteNotesInGroup);
    tab->selectGroupNotes({0});
    EXPECT_TRUE(tab->buttons().deleteNotesInGroup);

    tab->deleteNotesInGroup();
    EXPECT_TRUE(group->notes().empty());
    EXPECT_EQ(kit->notesCount(), 3u); // the note stays in the list, without group
    // Removing the notes also gives up the group selection, which is why both group buttons go off
    // together.
    EXPECT_EQ(tab->currentNoteGroup(), nullptr);
    EXPECT_FALSE(tab->buttons().deleteGroup || tab->buttons().deleteNotesInGroup);
    EXPECT_TRUE(dev.dirty());
}

TEST_F(NoteListTabView, NewListIsNamedSelectedAndOpensItsNoteWindowOnTheCurrentSetsChannel) {
    // Has to come before newNameSet, because the new list's window opens within that call and
    // takes its channel from the current set.
    dev->setCurrentChannelSet(drums);
    tab->newNameSet();
    EXPECT_EQ(listNames(*dev), std::vector<std::string>{"New Note List"});
    EXPECT_EQ(tab->currentIndex(), 0);
    EXPECT_EQ(tab->selectedListRow(), 0);
    ASSERT_EQ(windows->windows.size(), 1u);
    EXPECT_EQ(windows->windows[0]->channel, 9);
    EXPECT_TRUE(dev.dirty());

    // Works without another selection, since newNameSet has left the new list current.
    tab->addGroup();
    ASSERT_EQ(dev->noteLists()[0]->groupCount(), 1u);
    EXPECT_EQ(dev->noteLists()[0]->groups()[0]->name(), "Untitled Group");
    EXPECT_EQ(tab->selectedGroupRow(), 0);
    tab->setCellText(Table::Groups, 0, "Toms");
    EXPECT_EQ(tab->groupRows()[0].name, "Toms");
    tab->deleteGroup();
    EXPECT_EQ(dev->noteLists()[0]->groupCount(), 0u);

    tab->deleteNameSet();
    EXPECT_TRUE(dev->noteLists().empty());
    EXPECT_EQ(tab->currentIndex(), -1);
    EXPECT_FALSE(tab->buttons().deleteList);
}

TEST_F(NoteListTabView, AnUndoThatTakesTheCurrentListAwayTurnsItsButtonsOff) {
    dev.addList("Kit", {36});
    tab->newNameSet(); // selected, with its window open
    ASSERT_NE(tab->currentNoteList(), nullptr);
    ASSERT_TRUE(tab->buttons().deleteList);
    // The undo goes through the document and not through the tab, so the tab must notice by itself
    // that its current list is gone. The index of -1 shows that the selection is not handed on to
    // another row.
    ASSERT_TRUE(dev->undoHistory().undo());
    EXPECT_EQ(tab->currentNoteList(), nullptr);
    EXPECT_EQ(tab->currentIndex(), -1);
    EXPECT_FALSE(tab->buttons().deleteList);
}

TEST_F(NoteListTabView, OpenBeforeTheSelectionChangeOpensWithIt) {
    dev.addList("A", {1});
    dev.addList("B", {2});
    // Row 1 is not current yet, so the request is held back. Selecting that row then opens its
    // window, and just one.
    tab->openNoteWindow(1);
    EXPECT_TRUE(windows->windows.empty());
    tab->selectList(1);
    ASSERT_EQ(windows->windows.size(), 1u);
    tab->openNoteWindow(1); // already open: brought to the front
    EXPECT_EQ(windows->windows.size(), 1u);
}

TEST_F(NoteListTabView, TheDrumChannelPopUpRetunesThisDevicesNoteWindowsAndIsStored) {
    auto kit = dev.addList("Kit", {36});
    NoteWindowPresenter mine(ctx.context(), kit, 0);
    NoteDevice other("Y2");
    // Y2 is the active synth just while its window is set up; the tab's own device is put back
    // before the pop-up is used.
    Context::current().instance<GlobalPrefs>().setActiveSynth(other.synth.get());
    NoteWindowPresenter theirs(ctx.context(), other.addList("K", {1}), 3);
    Context::current().instance<GlobalPrefs>().setActiveSynth(dev.synth.get());

    // The fixture has already stored index 1, so going through 0 first makes the second call a
    // real change. Index 0 is "Main" on channel 0, index 1 is "Drums" on channel 9.
    tab->setChannelSet(0);
    tab->setChannelSet(1);
    EXPECT_EQ(mine.channel(), 9);
    EXPECT_EQ(theirs.channel(), 3);
    EXPECT_EQ(dev->currentChannelSet(), drums);
    EXPECT_EQ(dev->prefs().drumChSet(), 1);
    EXPECT_EQ(tab->channelSetIndex(), 1);

    // A set added elsewhere shows up in the pop-up.
    dev->addChannelNameSet();
    EXPECT_EQ(tab->channelSetNames().size(), 3u);
}

TEST_F(NoteListTabView, DraggingAListWithinTheTabMovesIt) {
    for (const char* n : {"A", "B", "C", "D"})
        dev.addList(n, {1});
    tab->selectList(0);
    ASSERT_TRUE(tab->writeListRows({0}).has_value());
    EXPECT_EQ(tab->writeListRows({1}), std::nullopt); // only the current row
    ASSERT_TRUE(tab->writeListRows({0}).has_value());
    EXPECT_EQ(tab->writeListRows({0})->text, "A");
    // A drop above its own row would change nothing, so it is refused.
    EXPECT_EQ(tab->validateDrop(Table::Lists, 0, NoteDropPosition::Above), NoteDropOperation::None);
    EXPECT_EQ(tab->validateDrop(Table::Lists, 3, NoteDropPosition::On), NoteDropOperation::None);
    EXPECT_EQ(tab->validateDrop(Table::Lists, 3, NoteDropPosition::Above), NoteDropOperation::Move);
    // The drop index refers to the order before the move. With A taken out of row 0, index 3
    // becomes 3 - 1 = 2, which gives B, C, A, D, and the selection follows A to row 2.
    ASSERT_TRUE(tab->acceptDrop(Table::Lists, 3, NoteDropPosition::Above));
    EXPECT_EQ(listNames(*dev), (std::vector<std::string>{"B", "C", "A", "D"}));
    EXPECT_EQ(tab->currentIndex(), 2);
    EXPECT_EQ(tab->selectedListRow(), 2);
    EXPECT_TRUE(dev.dirty());
    EXPECT_TRUE(drag().empty());

    (void)tab->writeListRows({2});
    // Index 4 is one past the last row. Taking A out of row 2 turns it into 3, the end of the
    // three lists that remain.
    ASSERT_TRUE(tab->acceptDrop(Table::Lists, 4, NoteDropPosition::Above));
    EXPECT_EQ(listNames(*dev), (std::vector<std::string>{"B", "C", "D", "A"}));
}

TEST_F(NoteListTabView, AListFromAnotherDeviceIsCopiedAndTheSourceKeepsItsEditedState) {
    // Both states are needed: a drop that set the source's edited mark would show in the first
    // pass, one that cleared it in the second.
    for (bool sourceDirty : {false, true}) {
        SCOPED_TRACE(sourceDirty);
        NoteDevice other("Y2");
        auto kit = other.addList("Kit", {36, 38});
        kit->newNoteGroup()->addNote(kit->notes()[0]);
        other.ready();
        other->prefs().setSynthDirty(sourceDirty);
        NoteListTabPresenter otherTab(ctx.context(), *other);
        otherTab.layoutLoaded();
        otherTab.selectList(0);
        ASSERT_TRUE(otherTab.writeListRows({0}).has_value());

        dev->prefs().setSynthDirty(false);
        // In the second pass the device already holds the first copy, so the count is compared
        // with the one before the drop and not with a fixed number.
        const auto row = int(dev->countOfNoteLists());
        EXPECT_EQ(tab->validateDrop(Table::Lists, 0, NoteDropPosition::Above), NoteDropOperation::Copy);
        // The active device is the source here, as when the drag starts in its window.
        Context::current().instance<GlobalPrefs>().setActiveSynth(other.synth.get());
        ASSERT_TRUE(tab->acceptDrop(Table::Lists, 0, NoteDropPosition::Above));
        Context::current().instance<GlobalPrefs>().setActiveSynth(dev.synth.get());

        ASSERT_EQ(int(dev->countOfNoteLists()), row + 1);
        // The copy is found at the end of the lists, although the drop was aimed above row 0.
        const auto copy = dev->noteLists().back();
        EXPECT_NE(copy, kit);
        EXPECT_EQ(copy->name(), "Kit");
        EXPECT_EQ(numbersOf(*copy), (std::vector<int>{36, 38}));
        EXPECT_EQ(copy->groupCount(), 1u);
        EXPECT_EQ(copy->synth(), dev.synth.get());
        EXPECT_EQ(tab->currentNoteList(), copy);
        EXPECT_TRUE(dev.dirty());
        EXPECT_EQ(other.dirty(), sourceDirty);
        EXPECT_EQ(other->countOfNoteLists(), 1u);
    }
}

TEST_F(NoteListTabView, NotesDraggedFromTheListsWindowJoinTheCurrentGroup) {
    auto kit = dev.addList("Kit", {36, 38, 42});
    auto group = kit->newNoteGroup();
    auto elsewhere = dev.addList("Other", {50});
    NoteWindowPresenter kitWindow(ctx.context(), kit, 9);
    NoteWindowPresenter otherWindow(ctx.context(), elsewhere, 9);
    tab->selectList(0);

    ASSERT_TRUE(kitWindow.writeRows({0, 2}, false));
    // No group is selected, so there is nothing for the notes to join.
    EXPECT_EQ(tab->validateDrop(Table::GroupNotes, 0, NoteDropPosition::Above), NoteDropOperation::None);
    tab->selectGroup(0);
    EXPECT_EQ(tab->validateDrop(Table::GroupNotes, 0, NoteDropPosition::Above), NoteDropOperation::Move);
    EXPECT_EQ(tab->validateDrop(Table::Groups, 0, NoteDropPosition::Above), NoteDropOperation::None);
    // Joining a group does not take notes out of the list. Rows 0 and 2, notes 36 and 42, become
    // members while the list keeps its three notes.
    ASSERT_TRUE(tab->acceptDrop(Table::GroupNotes, 0, NoteDropPosition::Above));
    EXPECT_EQ(group->notes(), (std::vector<std::shared_ptr<Note>>{kit->notes()[0], kit->notes()[2]}));
    EXPECT_EQ(kit->notes()[2]->group(), group);
    EXPECT_EQ(tab->groupNoteRows().size(), 2u);
    EXPECT_EQ(kit->notesCount(), 3u);

    // Notes of another list cannot join this list's group.
    ASSERT_TRUE(otherWindow.writeRows({0}, false));
    EXPECT_EQ(tab->validateDrop(Table::GroupNotes, 0, NoteDropPosition::Above), NoteDropOperation::None);
    EXPECT_FALSE(tab->acceptDrop(Table::GroupNotes, 0, NoteDropPosition::Above));
    EXPECT_EQ(group->notes().size(), 2u);
}

TEST_F(NoteListTabView, SelectingAListWithMIDIOnPlaysAPatchThatUsesIt) {
    ctx.settings().setOverride("OD_midiOn", Value(true));
    auto kit = dev.addList("Kit", {36});
    auto patch = ODPatch::create();
    patch->setPatchNum(5);
    // The patch is put in no bank here; its link to the list is enough for the tab to find it.
    patch->setNoteList(kit);
    ctx.context().instance<RMIDIThreadState>().setChannel(9);
    tab->selectList(0);
    // Lets work that the selection has queued run before the output is read.
    ctx.loop().drain();
    // 0xC9 is a program change, 0xC0, on channel 9 counted from 0, followed by patch number 5. No
    // bank select goes ahead of it.
    EXPECT_EQ(sent(), (std::vector<std::vector<std::uint8_t>>{{0xC9, 5}}));
}

} // namespace
} // namespace ondrelle::test

namespace ondrelle::test {
namespace {

TEST_F(NoteListTabView, TheControllerFactoryOpensOneWindowPerListAndEnteringTheTabForgetsAGoneList) {
    std::vector<std::shared_ptr<NoteWindowPresenter>> shown;
    NoteWindowPresenterFactory controllers(ctx.context(), [&](const std::shared_ptr<NoteWindowPresenter>& c) {
        shown.push_back(c);
        return true;
    });
    // Puts the real presenter factory behind the window port, so the second open request below has
    // to be recognised from the window the list already has.
    windows->make = [&controllers](const ODNoteListPtr& list, int channel) {
        return controllers.makeNoteWindow(list, channel);
    };
    auto kit = dev.addList("Kit", {36});
    tab->selectList(0);
    tab->openNoteWindow(0);
    tab->openNoteWindow(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->owner(), kit);
    EXPECT_EQ(shown[0]->title(), "Kit");
    EXPECT_EQ(kit->window(), shown[0]);

    // The local pointer keeps the list object alive after the deletion, so the tab cannot rely on
    // the object disappearing. Once userEntering has run, it must have let go of the list.
    dev->deleteNoteNameList(kit);
    tab->userEntering();
    EXPECT_EQ(tab->currentNoteList(), nullptr);
    EXPECT_EQ(tab->currentIndex(), -1);
    EXPECT_FALSE(tab->buttons().deleteList);
}

} // namespace
} // namespace ondrelle::test
