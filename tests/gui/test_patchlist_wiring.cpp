/*
 * Opens patch list editor and finder windows from the main window's bank and device tabs and
 * checks what their widgets, the model and the document do. App starts a GuiShell in a temporary
 * home with one example device open; the tests then select rows, click buttons or send keys, and
 * read the result from PatchListWindows, which lists the editors and finders now open. Windows are
 * closed in two steps: closePatchListWindowsOf, then delivery of the posted DeferredDelete events,
 * and only after that are the lists compared again. Edits are checked on the patch or list object
 * itself as well as in the table that shows it.
 */
#include "GuiShell.h"
#include "TestEnvironment.h"
#include "UndoActions.h"
#include "app/DocumentController.h"
#include "app/MainWindowView.h"
#include "app/ODDeviceDocument.h"
#include "editors/BankTabPresenter.h"
#include "editors/BankTabView.h"
#include "editors/DeviceTabView.h"
#include "editors/MainWindowPresenter.h"
#include "editors/PatchFinderPresenter.h"
#include "editors/PatchListEditorPresenter.h"
#include "editors/PatchListWindows.h"
#include "model/ODChannelSet.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/Log.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ondrelle;
using namespace ondrelle::gui;

namespace {

/// The application with the editor windows installed, one example device open.
struct App {
    // Members are destroyed in reverse order, so the shell goes first, then the home folder with
    // its settings file, and the log capture last.
    LogCapture quiet;
    fakes::TempHome home;
    std::unique_ptr<GuiShell> shell;
    // Not owned here. The tests assert that it is not null before they use it, and the destructor
    // checks it again.
    ODDeviceDocument* document = nullptr;

    App() {
        GuiShell::Options o;
        o.settingsFile = home.path() / ".config/Ondrelle/Ondrelle.plist";
        o.ports.ui = std::make_unique<fakes::ScriptedUserInterface>();
        o.hooks = {};
        shell = std::make_unique<GuiShell>(std::move(o));
        // Set between construction and start(), so the override is in place when the startup runs.
        shell->context().settings().setOverride("OD_midiBackend", Value("virtual"));
        shell->start();
        document = shell->documents().openFile(OD_SOURCE_DIR "/examples/Acme Tonewheel X1.midnam");
    }
    // Teardown has a fixed order: editor and finder windows, then terminate(), then the shell
    // itself. A document that is already closed is not asked for its synth.
    ~App() {
        if (document && !document->closed()) closePatchListWindowsOf(shell->context(), *document->synth());
        // The windows go while their context is still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell->terminate();
        shell.reset();
        // Lets events still queued after the shell's end run here, so they do not spill over into
        // the next test.
        QApplication::processEvents();
    }
    PatchListWindows& windows() { return shell->context().instance<PatchListWindows>(); }
    // Dereferences the result without a check, so call it only while the document is open and has
    // its window.
    MainWindowView& main() { return *shell->documents().windowOf(*document); }
};

// Follows both ways in: the bank tab's button opens an editor for the selected bank, the device
// tab's button opens a finder for the whole device. Both must point at the document's own synth,
// not at a copy.
TEST(PatchListWiringTest, TheBankTabsOpenAndTheDeviceTabsFindOpenTheseWindows) {
    App app;
    ASSERT_NE(app.document, nullptr);
    BankTabView* tab = app.main().bankTab();
    ASSERT_GT(tab->table()->model()->rowCount(), 0);
    // The button acts on the selected bank. ClearAndSelect with Rows leaves exactly one whole row
    // selected, whatever was selected before.
    tab->table()->selectionModel()->select(tab->table()->model()->index(0, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    auto* open = tab->findChild<QPushButton*>("openBtn");
    ASSERT_NE(open, nullptr);
    open->click();
    // ASSERT and not EXPECT, because front() on an empty list is undefined.
    ASSERT_EQ(app.windows().editors().size(), 1u);
    PatchListEditorView* editor = app.windows().editors().front();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->editor().synth(), app.document->synth());
    ASSERT_NE(editor->editor().patchList(), nullptr);
    EXPECT_GT(editor->model()->rowCount(), 0);
    // The same row is still selected, so this asks for a list whose window is already open.
    open->click();
    EXPECT_EQ(app.windows().editors().size(), 1u) << "one window per list";

    auto* find = app.main().deviceTab()->findChild<QPushButton*>("finderBtn");
    ASSERT_NE(find, nullptr);
    find->click();
    ASSERT_EQ(app.windows().finders().size(), 1u);
    PatchFinderView* finder = app.windows().finders().front();
    EXPECT_EQ(&finder->finder().synth(), app.document->synth());
    // No search target has been set yet, so the finder still carries its initial title.
    EXPECT_EQ(finder->windowTitle(), PatchFinderPresenter::kInitialTitle);

    // A closing document takes its editor and finder windows with it.
    closePatchListWindowsOf(app.shell->context(), *app.document->synth());
    // An object given to deleteLater() goes only when its DeferredDelete event is delivered, and a
    // plain processEvents() does not do that in a test without a running event loop. Hence the
    // explicit call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(app.windows().editors().empty());
    EXPECT_TRUE(app.windows().finders().empty());
}

// Takes one rename through typing, undo and redo, and after each step compares the patch and the
// document's edited flag, with the table cell checked after the undo and the menu text where it
// changes.
TEST(PatchListWiringTest, CtrlZInAPatchListWindowUndoesARenameTypedThereAndTheMenuNamesIt) {
    App app;
    ASSERT_NE(app.document, nullptr);
    BankTabView* tab = app.main().bankTab();
    tab->table()->selectionModel()->select(tab->table()->model()->index(0, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tab->findChild<QPushButton*>("openBtn")->click();
    ASSERT_EQ(app.windows().editors().size(), 1u);
    PatchListEditorView* window = app.windows().editors().front();
    window->activateWindow();
    // Activation is asynchronous, and key handling depends on the active window, so the test waits
    // for it before sending keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const auto& columns = PatchListEditorPresenter::kColumns;
    // Looks the column up by its key, so the test survives a reordering of kColumns. A missing key
    // would give columns.size(), one past the last column.
    const int nameColumn = int(std::find(columns.begin(), columns.end(), "name") - columns.begin());
    // This pointer is read after the rename, the undo and the redo, so all three must change this
    // patch object and not put another in its place.
    const ODPatchPtr patch = window->editor().patchList()->patchAtIndex(0);
    const std::string oldName(patch->name());
    // The document has to start clean, or the edited flag checked below would say nothing about
    // the rename.
    ASSERT_FALSE(app.document->isDocumentEdited());

    const QModelIndex index = window->model()->index(0, nameColumn);
    window->table()->setCurrentIndex(index);
    window->table()->edit(index);
    // An item view creates its cell editor as a child of the viewport, so the open QLineEdit is
    // found there.
    auto* editor = window->table()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // With the old name selected, the first typed key replaces it; otherwise the new text could be
    // added to the old.
    editor->selectAll();
    QTest::keyClicks(editor, "Tonewheel Full");
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegate commits on Return through a queued call, so the patch has its new name
    // only after the events have run.
    QApplication::processEvents();
    ASSERT_EQ(patch->name(), "Tonewheel Full");
    EXPECT_TRUE(app.document->isDocumentEdited());

    QMenu* edit = app.shell->window().editMenu();
    // The menu is never opened here, so the texts and enabled states are refreshed by hand before
    // they are read, and once more after the undo.
    updateUndoActions(app.shell->context(), edit);
    auto* undo = edit->findChild<QAction*>("undoAction");
    auto* redo = edit->findChild<QAction*>("redoAction");
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), "Undo Rename Patch");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(edit->actions().indexOf(undo), 0) << "Undo heads the Edit menu";

    // The key goes to the patch list window's table, not to the main window that holds the Edit
    // menu.
    QTest::keyClick(window->table(), Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(patch->name(), oldName);
    // Reuses the index taken before the edit, which works because rename and undo leave the rows
    // where they are.
    EXPECT_EQ(window->model()->data(index, Qt::DisplayRole).toString().toStdString(), oldName)
        << "the window shows it";
    EXPECT_FALSE(app.document->isDocumentEdited()) << "back at the saved state";
    updateUndoActions(app.shell->context(), edit);
    EXPECT_EQ(redo->text(), "Redo Rename Patch");

    QTest::keyClick(window->table(), Qt::Key_Y, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(patch->name(), "Tonewheel Full");
    EXPECT_TRUE(app.document->isDocumentEdited());
}

// Checks both sides of application-wide shortcuts: the Edit menu's actions must reach the patch
// list window with the focus, and yet must not take Ctrl+C and Ctrl+V from a name being typed in
// one of its cells.
TEST(PatchListWiringTest, TheEditMenusCommandsActOnTheActivePatchListWindowAndLeaveACellEditorItsKeys) {
    App app;
    ASSERT_NE(app.document, nullptr);
    BankTabView* tab = app.main().bankTab();
    tab->table()->selectionModel()->select(tab->table()->model()->index(0, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tab->findChild<QPushButton*>("openBtn")->click();
    ASSERT_EQ(app.windows().editors().size(), 1u);
    PatchListEditorView* window = app.windows().editors().front();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The Edit commands go by the focus, so the table has to hold it before an action is
    // triggered.
    window->table()->setFocus();
    const ODPatchListPtr list = window->editor().patchList();
    const std::size_t before = list->count();

    QMenu* edit = app.shell->window().editMenu();
    // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns one. The streamed name tells which action was not found.
    auto action = [edit](const char* name) {
        auto* a = edit->findChild<QAction*>(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    };
    for (const char* name : {"cutAction", "copyAction", "pasteAction", "selectAllAction"})
        EXPECT_EQ(action(name)->shortcutContext(), Qt::ApplicationShortcut) << name;
    EXPECT_EQ(action("deleteAction")->text(), "Delete");

    // The menu item pastes into the window with the focus (a numbered list needs no sheet).
    QApplication::clipboard()->setText("0=Flute\r1=Oboe\r");
    action("pasteAction")->trigger();
    ASSERT_EQ(list->count(), before + 2);
    // Entries are added behind the existing ones in the order of the text. With 3 patches before,
    // the count becomes 5 and Oboe, the second one pasted, sits at index 4.
    EXPECT_EQ(list->patchAtIndex(int(before) + 1)->name(), "Oboe");
    EXPECT_EQ(window->model()->rowCount(), int(before) + 2);

    action("selectAllAction")->trigger();
    EXPECT_EQ(int(window->table()->selectionModel()->selectedRows().size()), window->model()->rowCount());

    // Typing a name, Ctrl+C and Ctrl+V are the text field's: its text, not the list.
    const auto& columns = PatchListEditorPresenter::kColumns;
    const int nameColumn = int(std::find(columns.begin(), columns.end(), "name") - columns.begin());
    const QModelIndex index = window->model()->index(0, nameColumn);
    window->table()->setCurrentIndex(index);
    window->table()->edit(index);
    auto* editor = window->table()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Sets the field's text only; the patch itself would change when the editor commits, which
    // this test never lets happen.
    editor->setText("Drawbars");
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    // The clipboard still held the two pasted entries, so finding the field's text here shows that
    // the field answered Ctrl+C.
    EXPECT_EQ(QApplication::clipboard()->text(), "Drawbars");
    // End drops the selection and puts the cursor behind the text. Without it the paste would
    // replace the selected word, and the text would stay Drawbars instead of doubling.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), "DrawbarsDrawbars");
    EXPECT_EQ(list->count(), before + 2) << "nothing pasted into the list";
    // Escape closes the cell editor without committing, so the patch keeps its name.
    QTest::keyClick(editor, Qt::Key_Escape);
}

// Covers two controls of the device tab: the button that opens the selected patch list, and the
// combo box that gives the selected channel set its note list.
TEST(PatchListWiringTest, TheDeviceTabsListsOpenTheEditorAndItsNoteNamesSetTheSetsList) {
    App app;
    ASSERT_NE(app.document, nullptr);
    DeviceTabView* tab = app.main().deviceTab();
    QTableView* lists = tab->listsTable();
    // Row 1 is used below, so at least two lists are needed. Taking the second row also shows that
    // the button follows the selection and does not just open the first list.
    ASSERT_GT(lists->model()->rowCount(), 1);
    lists->selectionModel()->select(lists->model()->index(1, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    auto* edit = tab->findChild<QPushButton*>("openList");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isEnabled());
    edit->click();
    ASSERT_EQ(app.windows().editors().size(), 1u);
    const std::string name = lists->model()->index(1, 0).data().toString().toStdString();
    // Compares the list objects: the editor must work on the very list the synth finds under the
    // name shown in the table.
    EXPECT_EQ(app.windows().editors().front()->editor().patchList(),
              app.document->synth()->patchListNamed(name));
    EXPECT_FALSE(tab->findChild<QPushButton*>("addList")->isVisible()); // a device's lists follow its banks

    auto* noteNames = tab->findChild<QComboBox*>("noteListChoice");
    ASSERT_NE(noteNames, nullptr);
    ASSERT_GE(noteNames->count(), 2);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(), so
    // the signal is sent by hand. Entry 1 must yield the first of the synth's note lists, so
    // entries run one ahead of noteLists().
    emit noteNames->activated(1);
    const DeviceTabPresenter& device = app.main().presenter()->synthVC();
    ASSERT_TRUE(device.selectedChannelSet());
    EXPECT_EQ(device.selectedChannelSet()->noteList(), app.document->synth()->noteLists().front());
    // Emitting the signal does not move the combo box, so this checks what the tab shows for the
    // set afterwards.
    EXPECT_EQ(noteNames->currentIndex(), 1);
}

} // namespace

// Opens the same bank by double-click and by Return, closing the window in between so that each
// gesture has to create its own, and then checks that F2 is the key that starts a rename.
TEST(PatchListWiringTest, DoubleClickAndEnterOpenABankAndF2RenamesIt) {
    App app;
    ASSERT_NE(app.document, nullptr);
    QTableView* table = app.main().bankTab()->table();
    // The name column is the one where opening and renaming compete for the same mouse and keys.
    const QModelIndex name = table->model()->index(0, BankTabPresenter::kNameColumn);
    table->selectionModel()->select(name, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Return and F2 act on the view's current index, which is separate from the selection.
    table->setCurrentIndex(name);
    // A double-click on the name opens the list, it does not rename.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(name).center());
    // The click before it leaves the name current and selected, as it would be when a user
    // double-clicks.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(name).center());
    ASSERT_EQ(app.windows().editors().size(), 1u);
    closePatchListWindowsOf(app.shell->context(), *app.document->synth());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(app.windows().editors().empty());
    // Enter opens it too.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(app.windows().editors().size(), 1u);
    closePatchListWindowsOf(app.shell->context(), *app.document->synth());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // F2 edits the name.
    QTest::keyClick(table, Qt::Key_F2);
    // findChild searches all descendants, so it finds the cell editor inside the viewport when
    // started from the table.
    auto* editor = table->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Cancels the rename, so the document is left unchanged.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PatchListWiringTest, TheDeviceTabsListsAndTheFindersRowsOpenOnDoubleClickAndEnter) {
    App app;
    ASSERT_NE(app.document, nullptr);
    // Brings the count of open editors back to zero between gestures, so that each later check for
    // one editor proves that the gesture just made opened it.
    auto closeEditors = [&app] {
        closePatchListWindowsOf(app.shell->context(), *app.document->synth());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // The device tab's patch name lists: double-click and Enter open, F2 renames.
    app.main().showTab(MainWindowPresenter::kDeviceTab);
    // The table has to be on the visible tab before focus, mouse positions and visualRect() mean
    // anything for it.
    QTableView* lists = app.main().deviceTab()->listsTable();
    const QModelIndex list = lists->model()->index(1, 0);
    lists->setCurrentIndex(list);

    QTest::mouseClick(lists->viewport(), Qt::LeftButton, {}, lists->visualRect(list).center());
    QTest::mouseDClick(lists->viewport(), Qt::LeftButton, {}, lists->visualRect(list).center());
    ASSERT_EQ(app.windows().editors().size(), 1u);
    EXPECT_EQ(lists->findChild<QLineEdit*>(), nullptr) << "a double-click does not rename";
    closeEditors();
    // The closed editor window had the focus, so the table takes it back before the next key.
    lists->setFocus();
    QTest::keyClick(lists, Qt::Key_Return);
    EXPECT_EQ(app.windows().editors().size(), 1u);
    closeEditors();
    QTest::keyClick(lists, Qt::Key_F2);
    auto* rename = lists->findChild<QLineEdit*>();
    ASSERT_NE(rename, nullptr);
    QTest::keyClick(rename, Qt::Key_Escape);

    // The finder's matches open the editor of the bank that holds the patch (closing the
    // document's editors closes its finder too).
    auto openFinder = [&app]() -> PatchFinderView* {
        app.main().deviceTab()->findChild<QPushButton*>("finderBtn")->click();
        EXPECT_EQ(app.windows().finders().size(), 1u);
        PatchFinderView* finder = app.windows().finders().front();
        // The target is handed to the finder directly instead of being typed; running the events
        // then lets the matches settle before the table is read.
        finder->finder().setFindTarget("8");
        QApplication::processEvents();
        return finder;
    };
    PatchFinderView* finder = openFinder();
    QTableView* found = finder->findChild<QTableView*>("finderTable");
    ASSERT_NE(found, nullptr);
    ASSERT_GT(found->model()->rowCount(), 1);
    // Taken now because the finder is closed further down. The last match is paired with the last
    // row, so ourPatches() and the table must have the same order.
    const ODPatchPtr patch = finder->finder().ourPatches().back();
    const QModelIndex last = found->model()->index(found->model()->rowCount() - 1, 0);
    QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, found->visualRect(last).center());
    QTest::mouseDClick(found->viewport(), Qt::LeftButton, {}, found->visualRect(last).center());
    ASSERT_EQ(app.windows().editors().size(), 1u);
    const auto& patches = app.windows().editors().front()->editor().patchList()->patches();
    // Searches by pointer, so the opened bank must hold the matched patch itself and not one with
    // an equal name.
    EXPECT_NE(std::find(patches.begin(), patches.end(), patch), patches.end());
    closeEditors();
    ASSERT_TRUE(app.windows().finders().empty());

    // closeEditors() has destroyed the first finder too, so both pointers are stale and have to be
    // fetched again.
    finder = openFinder();
    found = finder->findChild<QTableView*>("finderTable");
    found->setCurrentIndex(found->model()->index(0, 0));
    found->setFocus();
    // Key_Enter is the keypad's key; the tables above were tested with Key_Return.
    QTest::keyClick(found, Qt::Key_Enter);
    EXPECT_EQ(app.windows().editors().size(), 1u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gives one editor window a geometry, destroys it and opens the same list again, then compares the
// new window with what the first one really had.
TEST(PatchListWiringTest, APatchListWindowOpensWithTheSizeAndPlaceTheLastOneHad) {
    App app;
    ASSERT_NE(app.document, nullptr);
    QTableView* table = app.main().bankTab()->table();
    table->selectionModel()->select(table->model()->index(0, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    auto* open = app.main().bankTab()->findChild<QPushButton*>("openBtn");
    open->click();
    ASSERT_EQ(app.windows().editors().size(), 1u);
    PatchListEditorView* first = app.windows().editors().front();
    first->setGeometry(QRect(60, 120, 400, 380));
    const QRect frame = first->geometry(); // as the window took it (it has a least width)
    // Closed and then destroyed, so the next click has to build a new window and cannot just show
    // the old one again.
    first->close();
    closePatchListWindowsOf(app.shell->context(), *app.document->synth());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    open->click();
    ASSERT_EQ(app.windows().editors().size(), 1u);
    // (Within the window frame's few pixels; across, the window is as wide as this test screen, so
    // it is kept on it.)
    const QRect again = app.windows().editors().front()->geometry();
    EXPECT_EQ(again.size(), frame.size());
    // With the first window's top at 120, anything from 116 to 124 passes. The size has no such
    // margin.
    EXPECT_LE(std::abs(again.top() - frame.top()), 4);
    closePatchListWindowsOf(app.shell->context(), *app.document->synth());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Deleting a bank must close its editor window. Undo brings the bank's row back but must leave the
// window closed.
TEST(PatchListWiringTest, AListThatLeavesTheDocumentTakesItsWindowWithItAndUndoDoesNotReopenIt) {
    App app;
    ASSERT_NE(app.document, nullptr);
    BankTabView* tab = app.main().bankTab();
    const int banks = tab->table()->model()->rowCount();
    tab->table()->selectionModel()->select(tab->table()->model()->index(0, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tab->findChild<QPushButton*>("openBtn")->click();
    ASSERT_EQ(app.windows().editors().size(), 1u);
    // Holds on to the list, so it can still be asked for its window after the bank has left the
    // document.
    const ODPatchListPtr list = app.windows().editors().front()->editor().patchList();

    tab->findChild<QPushButton*>("deleteBank")->click();
    ASSERT_EQ(tab->table()->model()->rowCount(), banks - 1);
    // First the events that follow the deletion run, then the deferred delete of the window is
    // delivered; the editor list is read only after both.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(app.windows().editors().empty()) << "the deleted bank's list window closed";
    EXPECT_FALSE(list->openWindow());

    // Undoes through the synth's own history instead of a key, so the result does not depend on
    // which window has the focus.
    ASSERT_TRUE(app.document->synth()->undoHistory().undo());
    QApplication::processEvents();
    EXPECT_EQ(tab->table()->model()->rowCount(), banks);
    EXPECT_TRUE(app.windows().editors().empty());
}
