// The note list tab, the note window and the control name list editor through their widgets.
#include "ApplicationView.h"
#include "FakeMidiDevice.h"
#include "QtWindowPorts.h"
#include "TestEnvironment.h"
#include "editors/EditorPorts.h"
#include "editors/MainWindowPresenter.h"
#include "editors/NoteListTabPresenter.h"
#include "editors/NoteWindowPresenter.h"
#include "midi/GlobalPrefs.h"
#include "midi/SynthPrefs.h"
#include "model/Note.h"
#include "model/NoteGroup.h"
#include "model/ODChannelSet.h"
#include "model/ODController.h"
#include "model/ODControllerList.h"
#include "model/ODNoteList.h"
#include "model/ODSynth.h"
#include "notes/ControlNamesView.h"
#include "notes/ListWindows.h"
#include "notes/NoteListTabView.h"
#include "notes/NoteWindowView.h"
#include "test_notes_support.h"
#include "util/Log.h"
#include "util/TableData.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace ondrelle;
using namespace ondrelle::gui;
using namespace ondrelle::gui::test;

namespace {

// Runs the note list tab, note windows and control name editor on a small device and compares what
// the widgets show with what the model holds. The fixture fills the device with two channel name
// sets and a list of eight notes, then installs the factory through which lists open their
// windows. Tests act on buttons, cells and simulated drags, and read the result back from table
// columns and from the list objects. A drag takes two calls in order: writeRows() on the source,
// then dropAbove() on the target. Window tests also check which windows close together with a
// device or an owner widget.
class NoteViews : public testing::Test {
protected:
    // The kit gets notes 40 to 47 named N0 to N7, so a note's name tells its original row after
    // moves and deletions.
    NoteViews() {
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        ctx.settings().setOverride("OD_midiOn", Value(false));
        synth->setDocument(&document);
        synth->setManufacturer("Acme");
        synth->setModel("X1");
        Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
        addSet("Keys", "1");
        // Channel 10 as written here is channel 9 in the presenter, which counts from 0.
        addSet("Drums", "10");
        auto kit = std::make_shared<ODNoteList>("Kit");
        std::vector<std::shared_ptr<Note>> notes;
        for (int n = 0; n < 8; ++n)
            notes.push_back(std::make_shared<Note>(40 + n, "N" + std::to_string(n)));
        kit->setNotes(notes);
        synth->addNoteList(kit);
        synth->setStartingUp(false);
        // Cleared after the device is filled, so the dirty checks in the tests see only changes
        // made by the tests.
        synth->prefs().setSynthDirty(false);
        tabWindows = &QtWindowPorts::install(ctx.context());
    }
    void addSet(const std::string& name, const std::string& channels) {
        auto set = std::make_shared<ODChannelSet>();
        set->setChannels(channels);
        set->setName(name);
        synth->addChannelNameSet(set);
    }
    /// The note windows open now.
    static std::vector<NoteWindowView*> noteWindows() {
        std::vector<NoteWindowView*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<NoteWindowView*>(w); v && v->isVisible()) out.push_back(v);
        return out;
    }
    // Takes the names from the list object, so a check with it proves that an edit reached the
    // model and not just the table.
    static std::vector<std::string> names(const ODNoteList& list) {
        std::vector<std::string> out;
        for (const auto& n : list.notes())
            out.push_back(n->name());
        return out;
    }

    LogCapture quiet;
    fakes::TestContext ctx;
    fakes::FakeMidiDocument document;
    // Declared after the context and the document, so the device is destroyed before both of them.
    std::unique_ptr<ODSynth> synth = std::make_unique<ODSynth>();
    QtWindowPorts* tabWindows = nullptr;
    ModelTesters testers;
};

TEST_F(NoteViews, TabListsGroupsAndNotesFollowTheButtonsAndTheDrumPopUp) {
    NoteListTabView tab(ctx.context(), *synth);
    testers.add(tab.listTable());
    testers.add(tab.groupTable());
    testers.add(tab.groupNotesTable());
    EXPECT_EQ(column(tab.listTable(), 1), (std::vector<std::string>{"Kit"}));
    // Nothing is selected yet, so there is no list to delete; the button is enabled once row 0 is
    // selected below.
    EXPECT_FALSE(child<QPushButton>(tab, "deleteList")->isEnabled());

    // A group of the selected list, with one of its notes, shows in the other two tables.
    selectRow(tab.listTable(), 0);
    EXPECT_TRUE(child<QPushButton>(tab, "deleteList")->isEnabled());
    click(tab, "addGroup");
    EXPECT_EQ(column(tab.groupTable(), 0), (std::vector<std::string>{"1"}));
    EXPECT_EQ(column(tab.groupTable(), 1), (std::vector<std::string>{"Untitled Group"}));
    EXPECT_TRUE(child<QPushButton>(tab, "deleteGroup")->isEnabled());
    // Writing through the table's model takes the path of a cell edit; the next line checks that
    // the new name reached the group.
    tab.groupTable()->model()->setData(tab.groupTable()->model()->index(0, 1), "Toms");
    EXPECT_EQ(synth->noteLists()[0]->groups()[0]->name(), "Toms");
    // The note is added to the group directly, past the tab, so the group's row is selected before
    // the third table is read.
    synth->noteLists()[0]->groups()[0]->addNote(synth->noteLists()[0]->notes()[2]);
    selectRow(tab.groupTable(), 0);
    ASSERT_EQ(column(tab.groupNotesTable(), 0).size(), 1u);
    // Only asks that the cell contains the name, so other text in the cell does not matter.
    EXPECT_NE(column(tab.groupNotesTable(), 0)[0].find("N2"), std::string::npos);
    selectRow(tab.groupNotesTable(), 0);
    click(tab, "deleteNotesInGroup");
    EXPECT_TRUE(column(tab.groupNotesTable(), 0).empty());
    // Removing a note from a group only ends its membership: the list still has all eight notes.
    EXPECT_EQ(synth->noteLists()[0]->notesCount(), 8u);

    // The drum pop-up lists the channel name sets; choosing Drums moves open note windows to 9.
    auto* popup = child<QComboBox>(tab, "channelSetBtn");
    ASSERT_EQ(popup->count(), 2);
    EXPECT_EQ(popup->itemText(1).toStdString(), "Drums");
    click(tab, "openList");
    ASSERT_EQ(noteWindows().size(), 1u);
    NoteWindowView* kit = noteWindows()[0];
    EXPECT_EQ(kit->windowTitle().toStdString(), "Kit \u2014 Acme X1");
    popup->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated, which Qt keeps for choices made by the user, so
    // the signal is sent by hand.
    emit popup->activated(1);
    EXPECT_EQ(kit->presenter().channel(), 9);
    // The preference keeps the index of the set in the pop-up, here 1, while the window gets the
    // channel, here 9.
    EXPECT_EQ(synth->prefs().drumChSet(), 1);

    // A new list opens its window; deleting it leaves the one list.
    click(tab, "newList");
    EXPECT_EQ(column(tab.listTable(), 1), (std::vector<std::string>{"Kit", "New Note List"}));
    // The new list is selected as well as opened, so the deleteList click below removes it and not
    // Kit.
    EXPECT_EQ(tab.listTable()->selectedRows(), (std::vector<int>{1}));
    EXPECT_EQ(noteWindows().size(), 2u);
    click(tab, "deleteList");
    EXPECT_EQ(column(tab.listTable(), 1), (std::vector<std::string>{"Kit"}));
    EXPECT_TRUE(synth->prefs().synthDirty());
    // The loop runs over a vector made once, so closing windows does not disturb the iteration.
    for (NoteWindowView* w : noteWindows())
        w->close();
    QApplication::processEvents();
    EXPECT_TRUE(noteWindows().empty());
    // After closing, the list must no longer point to its window.
    EXPECT_EQ(synth->noteLists()[0]->window(), nullptr);
}

TEST_F(NoteViews, TabReordersListsByDraggingAndTakesNotesIntoAGroup) {
    auto second = std::make_shared<ODNoteList>("Second");
    synth->addNoteList(second);
    NoteListTabView tab(ctx.context(), *synth);
    selectRow(tab.listTable(), 0);
    ASSERT_TRUE(tab.listTable()->writeRows({0}, false));
    // Row 2 is one past the last of two rows, so this drop moves Kit to the end.
    EXPECT_TRUE(dropAbove(tab.listTable(), 2));
    EXPECT_EQ(column(tab.listTable(), 1), (std::vector<std::string>{"Second", "Kit"}));

    // Notes dragged from the list's note window join the selected group.
    selectRow(tab.listTable(), 1);
    // Kit is now row 1 and index 1 in the device, so the group and the window opened next belong
    // to it.
    click(tab, "addGroup");
    click(tab, "openList");
    ASSERT_EQ(noteWindows().size(), 1u);
    NoteWindowPresenter& window = noteWindows()[0]->presenter();
    ASSERT_TRUE(window.writeRows({0, 3}, false));
    EXPECT_TRUE(dropAbove(tab.groupNotesTable(), 0));
    EXPECT_EQ(column(tab.groupNotesTable(), 0).size(), 2u);
    // Row 3 was in the drag, so that note now carries the group's name; the group itself was never
    // renamed.
    EXPECT_EQ(synth->noteLists()[1]->notes()[3]->groupName(), "Untitled Group");
    noteWindows()[0]->close();
}

TEST_F(NoteViews, NoteWindowAddsFindsSortsDeletesAndReordersByDragging) {
    auto empty = std::make_shared<ODNoteList>("Empty");
    synth->addNoteList(empty);
    empty->showWindowWithChannel(9);
    ASSERT_EQ(noteWindows().size(), 1u);
    NoteWindowView& w = *noteWindows()[0];
    testers.add(w.table());
    EXPECT_EQ(w.windowTitle().toStdString(), "Empty \u2014 Acme X1");

    child<QLineEdit>(w, "addFrom")->setText("36");
    child<QLineEdit>(w, "addTo")->setText("51");
    click(w, "addButton");
    // Both ends count: 51 - 36 + 1 = 16 notes.
    ASSERT_EQ(w.table()->model()->rowCount(), 16);
    EXPECT_EQ(column(w.table(), 0).front(), "36");
    EXPECT_EQ(column(w.table(), 0).back(), "51");
    EXPECT_EQ(column(w.table(), 1).front(), "*");
    // The pitch of each note, as a sequencer names it.
    EXPECT_EQ(column(w.table(), 3).front(), "C1");
    // 0 to 127 more would pass 128 notes: nothing happens.
    child<QLineEdit>(w, "addFrom")->setText("0");
    child<QLineEdit>(w, "addTo")->setText("127");
    // 16 + 128 = 144 notes would be too many, and the range is refused as a whole, not cut to fit.
    click(w, "addButton");
    EXPECT_EQ(w.table()->model()->rowCount(), 16);
    EXPECT_TRUE(synth->prefs().synthDirty());

    // Editing names, finding them without regard to case, sorting by a header click.
    auto* m = w.table()->model();
    m->setData(m->index(0, 1), "Kick");
    m->setData(m->index(1, 1), "snare");
    m->setData(m->index(2, 1), "Side Snare");
    // Column 0 is the note number, so this edit turns note 39 into note 99.
    m->setData(m->index(3, 0), "99");
    EXPECT_EQ(empty->notes()[3]->midiNote(), 99);
    child<QLineEdit>(w, "findNotes")->setText("SNARE");
    click(w, "findButton");
    EXPECT_EQ(w.table()->selectedRows(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(child<QPushButton>(w, "deleteButton")->isEnabled());
    // Thirteen notes are still named * and sort first, as rows 0 to 12. Kick follows at 13, then
    // Side Snare at 14 and snare last.
    emit w.table()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(column(w.table(), 1)[13], "Kick");
    EXPECT_EQ(column(w.table(), 1)[14], "Side Snare");
    emit w.table()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(column(w.table(), 0).back(), "99");

    // Rows 1, 2 and 3 dragged above row 6 land as one block.
    std::vector<std::shared_ptr<Note>> eight;
    for (int n = 0; n < 8; ++n)
        eight.push_back(std::make_shared<Note>(60 + n, "R" + std::to_string(n)));
    // The notes are taken out and replaced on the list itself, so the window's presenter is given
    // the new ones below before its table is read.
    empty->removeNotesAtIndexes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    empty->setNotes(eight);
    w.presenter().setNotes(empty->notes());
    ASSERT_EQ(m->rowCount(), 8);
    ASSERT_TRUE(w.presenter().writeRows({1, 2, 3}, false));
    // The target row counts the dragged rows too: with three of them taken from above row 6, the
    // block starts at 6 - 3 = 3, and the selection follows it to rows 3 to 5.
    EXPECT_TRUE(dropAbove(w.table(), 6));
    EXPECT_EQ(names(*empty), (std::vector<std::string>{"R0", "R4", "R5", "R1", "R2", "R3", "R6", "R7"}));
    EXPECT_EQ(w.table()->selectedRows(), (std::vector<int>{3, 4, 5}));

    selectRows(w.table(), {0, 7});
    // Rows 0 and 7 are R0 and R7. Both have to go in one step, without the first removal shifting
    // the second index.
    click(w, "deleteButton");
    EXPECT_EQ(names(*empty), (std::vector<std::string>{"R4", "R5", "R1", "R2", "R3", "R6"}));

    // The Delete key and Edit > Delete (the window has no menu bar of its own) do the same;
    // Edit > Select All selects every note.
    w.activateWindow();
    // The menu below is built from the context alone and is given no window, so this one is made
    // active and its table focused before the actions are triggered.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.table()->setFocus();
    selectRows(w.table(), {0});
    QTest::keyClick(w.table(), Qt::Key_Delete);
    EXPECT_EQ(names(*empty), (std::vector<std::string>{"R5", "R1", "R2", "R3", "R6"}));
    ApplicationView menus(ctx.context());
    auto* editDelete = menus.editMenu()->findChild<QAction*>("deleteAction");
    ASSERT_NE(editDelete, nullptr);
    selectRows(w.table(), {1});
    // Row 1 is R1 at this point, since the Delete key has already taken R4 from the top.
    editDelete->trigger();
    EXPECT_EQ(names(*empty), (std::vector<std::string>{"R5", "R2", "R3", "R6"}));
    menus.editMenu()->findChild<QAction*>("selectAllAction")->trigger();
    EXPECT_EQ(w.table()->selectedRows(), (std::vector<int>{0, 1, 2, 3}));
    w.close();
}

TEST_F(NoteViews, NotesMoveBetweenNoteWindowsAndAFullListRefusesTheDrop) {
    auto other = std::make_shared<ODNoteList>("Other");
    synth->addNoteList(other);
    const auto kit = synth->noteLists()[0];
    kit->showWindowWithChannel(9);
    other->showWindowWithChannel(9);
    ASSERT_EQ(noteWindows().size(), 2u);
    // The order of the top-level widgets is not fixed, so the source window is recognised by the
    // list it shows.
    NoteWindowView* from = noteWindows()[0]->presenter().owner() == kit ? noteWindows()[0] : noteWindows()[1];
    NoteWindowView* to = from == noteWindows()[0] ? noteWindows()[1] : noteWindows()[0];

    ASSERT_TRUE(from->presenter().writeRows({0, 1}, false));
    EXPECT_TRUE(dropAbove(to->table(), 0));
    EXPECT_EQ(names(*other), (std::vector<std::string>{"N0", "N1"}));
    // A drop into another window moves the notes: two arrive there and the kit goes from 8 to 6.
    EXPECT_EQ(kit->notesCount(), 6u);
    EXPECT_EQ(from->table()->model()->rowCount(), 6);

    std::vector<std::shared_ptr<Note>> full;
    // 127 notes leave room for one more, while the drag brings two: 127 + 2 = 129 is above 128.
    for (int n = 0; n < 127; ++n)
        full.push_back(std::make_shared<Note>(n, "F"));
    other->setNotes(full);
    to->presenter().setNotes(other->notes());
    ASSERT_TRUE(from->presenter().writeRows({0, 1}, false));
    EXPECT_FALSE(dropAbove(to->table(), 0));
    // The refused drop must leave the source whole; not even the one note that would still fit is
    // moved.
    EXPECT_EQ(kit->notesCount(), 6u);
    from->close();
    to->close();
}

// Two devices have windows open at once, to show that closing one device's windows leaves the
// other's alone.
TEST_F(NoteViews, ClosingTheDocumentTakesItsNoteWindowsAndImportBrowserAwayFirst) {
    fakes::FakeMidiDocument otherDocument;
    ODSynth other;
    other.setDocument(&otherDocument);
    auto otherList = std::make_shared<ODNoteList>("Theirs");
    other.addNoteList(otherList);
    synth->noteLists()[0]->showWindowWithChannel(9);
    // The second device is made active while its list's window opens, and the first is made active
    // again afterwards.
    Context::current().instance<GlobalPrefs>().setActiveSynth(&other);
    otherList->showWindowWithChannel(9);
    Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
    TableData params = TableData::cols({"manufacturer", "model"});
    params.addRow();
    // Counts the browser's closing callback, which is expected not to run when the whole device is
    // closed.
    int told = 0;
    auto browser = tabWindows->makeImportBrowser(*synth, params, [&] { ++told; });
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(noteWindows().size(), 2u);

    closeListWindowsOf(ctx.context(), *synth);
    ASSERT_EQ(noteWindows().size(), 1u);
    EXPECT_EQ(noteWindows()[0]->presenter().owner(), otherList);
    EXPECT_EQ(synth->noteLists()[0]->window(), nullptr);
    EXPECT_EQ(told, 0); // the bank tab is going too: it is not called back
    // The second device is a local of this test, so its window has to be gone before the device is
    // destroyed at the end of the scope.
    closeListWindowsOf(ctx.context(), other);
    EXPECT_TRUE(noteWindows().empty());
}

TEST_F(NoteViews, WindowsOfADeviceWithAnOwnerHideWithItAndGoWithIt) {
    auto owner = std::make_unique<QWidget>();
    owner->show();
    QtWindowPorts::Options options;
    // Only the fixture's device gets an owner; for another device the function returns null.
    options.ownerFor = [&](ODSynth* s) { return s == synth.get() ? owner.get() : nullptr; };
    tabWindows = &QtWindowPorts::install(ctx.context(), options);
    synth->noteLists()[0]->showWindowWithChannel(9);
    ASSERT_EQ(noteWindows().size(), 1u);
    NoteWindowView* w = noteWindows()[0];
    EXPECT_EQ(w->parentWidget(), owner.get());
    // The window has a parent and is still a window of its own, not a widget drawn inside the
    // owner.
    EXPECT_TRUE(w->isWindow());
    owner->hide();
    EXPECT_FALSE(w->isVisible());
    // A QPointer becomes null when its object is destroyed, so it can be asked after the owner is
    // gone, when the plain pointer w must not be used.
    const QPointer<NoteWindowView> alive(w);
    owner.reset();
    EXPECT_TRUE(alive.isNull());
}

TEST_F(NoteViews, TheListViewsFillTheMainWindowsAreasAndEnteringTheTabShowsNewLists) {
    MainWindowPresenter mainWindow(ctx.context(), *synth);
    // Declared after the presenter, so the pages and the widgets they own are destroyed before it.
    QWidget notePage, controlArea;
    auto* notePlaceholder = new QLabel("placeholder", &notePage);
    auto* controlPlaceholder = new QLabel("placeholder", &controlArea);
    const ListTabs tabs = installListTabs(ctx.context(), *synth, mainWindow, &notePage, &controlArea);
    ASSERT_NE(tabs.noteLists, nullptr);
    ASSERT_NE(tabs.controlNames, nullptr);
    // The pages are never shown, so isVisible() would be false in any case; isHidden() tells a
    // child that was hidden from one that merely waits for its parent.
    EXPECT_TRUE(notePlaceholder->isHidden());
    EXPECT_TRUE(controlPlaceholder->isHidden());
    EXPECT_EQ(tabs.noteLists->parentWidget(), &notePage);

    // A list that arrived meanwhile (an import) shows when the user enters the tab.
    synth->addNoteList(std::make_shared<ODNoteList>("Imported"));
    // The device was changed behind the tab's back, so this call, which stands for the user
    // entering the tab, has to bring the new row in.
    mainWindow.tabViewDidSelectTab(MainWindowPresenter::kNoteListTab);
    EXPECT_EQ(column(tabs.noteLists->listTable(), 1), (std::vector<std::string>{"Kit", "Imported"}));
}

TEST_F(NoteViews, ControlNameListsShowTheirNamesAndEditOnlyTheRowEdited) {
    ControlNamesView view(ctx.context(), *synth);
    testers.add(view.listTable());
    testers.add(view.nameTable());
    EXPECT_EQ(view.nameTable()->model()->rowCount(), 0);
    EXPECT_FALSE(child<QPushButton>(view, "removeList")->isEnabled());

    click(view, "newList");
    EXPECT_EQ(column(view.listTable(), 0), (std::vector<std::string>{"Default Control Names"}));
    // One row for each controller number from 0 to 127, so the row index is also the controller's
    // index in the list.
    ASSERT_EQ(view.nameTable()->model()->rowCount(), 128);
    EXPECT_EQ(column(view.nameTable(), 0).front(), "0");
    EXPECT_EQ(column(view.nameTable(), 0).back(), "127");
    const auto list = synth->controllerLists().at(0);
    EXPECT_EQ(column(view.nameTable(), 1)[7], list->objectInControllersAtIndex(7)->name());
    // Keeps the text of the neighbouring name from before the edit, to show that writing row 7
    // leaves row 8 as it was.
    const std::string eight = list->objectInControllersAtIndex(8)->name();

    // This local hides the fixture's names() function for the rest of the test.
    auto* names = view.nameTable()->model();
    names->setData(names->index(7, 1), "Loudness");
    EXPECT_EQ(list->objectInControllersAtIndex(7)->name(), "Loudness");
    EXPECT_EQ(list->objectInControllersAtIndex(8)->name(), eight);
    EXPECT_EQ(column(view.nameTable(), 1)[7], "Loudness");
    view.listTable()->model()->setData(view.listTable()->model()->index(0, 0), "Organ");
    EXPECT_EQ(list->name(), "Organ");
    EXPECT_TRUE(synth->prefs().synthDirty());

    click(view, "removeList");
    EXPECT_TRUE(synth->controllerLists().empty());
    // With the only list removed nothing is selected, so the name table empties and the button is
    // disabled, as at the start.
    EXPECT_EQ(view.nameTable()->model()->rowCount(), 0);
    EXPECT_FALSE(child<QPushButton>(view, "removeList")->isEnabled());
}

} // namespace
