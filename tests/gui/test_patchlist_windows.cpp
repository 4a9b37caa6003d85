/*
 * Drives the patch list windows, the patch finder and their sheets through real Qt widgets, with
 * two fixture devices behind them. A test opens a list through the fixture, acts on the window by
 * mouse, key, clipboard or mime data, then checks the view's model against the patch list
 * underneath. Sheets are answered by callbacks queued on the test context before the action that
 * raises them, except in the sheet test, which runs real dialogs. Closed windows are removed by
 * deferred deletion, so a test or the teardown flushes those events before relying on a window
 * being gone.
 */
#include "../editors/test_patchlist_fixture.h"
#include "QtUserInterface.h"
#include "QtWindowPorts.h"
#include "app/WindowPlacement.h"
#include "editors/PatchFinderPresenter.h"
#include "editors/PatchListWindows.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <fstream>

using namespace ondrelle;
using namespace ondrelle::gui;
using ondrelle::test::namesOf;
using ondrelle::test::numberedPatches;
using ondrelle::test::patch;
using ondrelle::test::TestDevice;

namespace {

/// Two devices, "X1" (active, bank "Bank A" of P0-P6) and "Y2" (bank "Far"), with the windows
/// installed as the application installs them.
class PatchListWindowTest : public ::testing::Test {
protected:
    // The window ports go in first, so that the banks and lists made below already belong to a
    // context that can open windows. X1 is made the active device here, and open() returns to it
    // after each window it finds.
    PatchListWindowTest() {
        QtWindowPorts::install(ctx.context());
        ctx.context().instance<GlobalPrefs>().setActiveSynth(dev.synth.get());
        list = dev.addBank("Bank A", numberedPatches(7))->patchList();
        farList = far.addBank("Far", {patch("Kit", 255, 255, 0), patch("Kit 2", 255, 255, 1)})->patchList();
        dev.synth->setStartingUp(false);
        far.synth->setStartingUp(false);
    }
    // The windows close while both devices still exist, because the members are destroyed only
    // after this body has run. Closing leaves deferred deletions behind, so they are flushed here.
    // The active device was handed over as a raw pointer and is cleared before its owner goes.
    ~PatchListWindowTest() override {
        closePatchListWindowsOf(ctx.context(), *dev.synth);
        closePatchListWindowsOf(ctx.context(), *far.synth);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Context::current().instance<GlobalPrefs>().setActiveSynth(nullptr);
    }

    /// Opens the list's window the way the bank tab does, while `device` is active.
    PatchListEditorView& open(const ODPatchListPtr& l, TestDevice& device) {
        // The window is opened while its own device is active, and X1 is put back straight
        // afterwards. A test that opens a Y2 list therefore goes on with X1 active, as the drag
        // between devices does.
        Context::current().instance<GlobalPrefs>().setActiveSynth(device.synth.get());
        l->showWindowForBankChannel(l->anyOwner(), 0);
        Context::current().instance<GlobalPrefs>().setActiveSynth(dev.synth.get());
        for (auto* w : windows().editors())
            if (w->editor().patchList() == l) {
                // The tester watches the model from here on and aborts on a broken row or index
                // signal, so inserts, moves and sorts are checked without further code in the
                // tests. Opening the same list twice adds a second tester to the same model.
                testers.push_back(std::make_unique<QAbstractItemModelTester>(
                    w->model(), QAbstractItemModelTester::FailureReportingMode::Fatal));
                return *w;
            }
        // The function returns a reference, so there is nothing to hand back when no window
        // matches. The failure is recorded with the list's name before the run stops.
        ADD_FAILURE() << "no window for " << l->name();
        std::abort();
    }
    PatchListWindows& windows() { return ctx.context().instance<PatchListWindows>(); }

    // Builds the mime data a view would ask for when these rows are dragged, giving two cells per
    // row so that the model has to treat cells of one row as one patch. The rows go in as given,
    // so {1, 0} checks a selection made in reverse. mimeData() hands its result to the caller,
    // hence the unique_ptr.
    static std::unique_ptr<QMimeData> dragOf(QAbstractItemModel& model, std::vector<int> rows) {
        QModelIndexList indexes;
        for (int r : rows)
            indexes << model.index(r, PatchListEditorPresenter::kPatchNumColumn)
                    << model.index(r, PatchListEditorPresenter::kNameColumn);
        return std::unique_ptr<QMimeData>(model.mimeData(indexes));
    }

    // Declaration order matters: members are destroyed from the bottom up, so the lists and
    // devices go before the context they were made in.
    LogCapture quiet;
    fakes::TestContext ctx;
    TestDevice dev{"X1"};
    TestDevice far{"Y2"};
    ODPatchListPtr list;
    ODPatchListPtr farList;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

TEST_F(PatchListWindowTest, OneWindowPerListComesForwardAndShowsTheRows) {
    auto& w = open(list, dev);
    // Comparing addresses shows that the second call found the existing window; the size check
    // below would also catch an extra one left open behind it.
    EXPECT_EQ(&open(list, dev), &w) << "opening again brings the same window forward";
    EXPECT_EQ(windows().editors().size(), 1u);
    // The list and its device.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Bank A \u2014 X1"));
    EXPECT_EQ(w.counterLabel()->text().toStdString(), w.editor().counter());
    ASSERT_EQ(w.model()->rowCount(), 7);
    EXPECT_EQ(w.model()->index(3, PatchListEditorPresenter::kNameColumn).data().toString(), "P3");
    EXPECT_EQ(w.model()->index(3, PatchListEditorPresenter::kPatchNumColumn).data().toString(), "3");
    EXPECT_EQ(w.model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString().toStdString(),
              PatchListEditorPresenter::kHeaderToolTip);

    w.close();
    // Without an event loop running in the test, a deferred deletion would stay queued. Sending it
    // by hand lets the registry and the list's back pointer be checked right after the close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(windows().editors().empty());
    EXPECT_EQ(list->pw(), nullptr) << "the list forgets its closed editor";
}

TEST_F(PatchListWindowTest, TypingANameIntoACellChangesThePatchAndReturnEnterOrTabEndsTheEdit) {
    auto& w = open(list, dev);
    w.show();
    int ended = 0;
    auto sub =
        ctx.context().notifications().addObserver("ODTableEditEnded", [&](const Notification&) { ++ended; });
    int row = 0;
    // Return is the main key and Enter the one on the keypad, which Qt reports as different keys.
    // Each key edits its own row, 0 to 2, so a name left by the previous round cannot satisfy the
    // check.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab}) {
        const QModelIndex cell = w.model()->index(row, PatchListEditorPresenter::kNameColumn);
        w.table()->setCurrentIndex(cell);
        w.table()->edit(cell);
        // An item view creates its cell editor as a child of the viewport, so it is looked up
        // there. The lookup takes the first line edit it finds, which is why the finished editor
        // is flushed at the end of each round.
        auto* editor = w.table()->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "Grand Piano");
        QTest::keyClick(editor, key);
        EXPECT_EQ(list->patchAtIndex(std::size_t(row))->name(), "Grand Piano") << key;
        EXPECT_EQ(w.model()->index(row, PatchListEditorPresenter::kNameColumn).data().toString(),
                  "Grand Piano");
        // One notification per edit: after row 0 the count is 1, after row 2 it is 3. A commit
        // that announced its end twice would fail here.
        EXPECT_EQ(ended, row + 1);
        // Qt's item delegates normally answer Tab by moving on to edit the next cell, so for that
        // key this also shows that no neighbouring edit was started.
        EXPECT_FALSE(w.editor().window().isEditing()) << "the edit ended";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++row;
    }
    EXPECT_TRUE(dev.synth->prefs().synthDirty());

    // A bank select text outside "-" and 0-127 is not taken.
    EXPECT_FALSE(
        w.model()->setData(w.model()->index(2, PatchListEditorPresenter::kBs0Column), "200", Qt::EditRole));
    EXPECT_TRUE(
        w.model()->setData(w.model()->index(2, PatchListEditorPresenter::kBs0Column), "5", Qt::EditRole));
    EXPECT_EQ(w.model()->index(2, PatchListEditorPresenter::kBs0Column).data().toString(), "5");
}

TEST_F(PatchListWindowTest, HeaderClicksSortAndTheDeleteKeyRemovesTheSelection) {
    // Renaming P0 makes the sorted order differ from the stored one: P1 to P6 come first and zebra
    // last. With the original names the click would change nothing visible.
    list->patchAtIndex(0)->setName("zebra");
    auto& w = open(list, dev);
    w.show();
    auto* header = w.table()->horizontalHeader();
    // Header clicks are handled by the header's viewport, so the event goes there. The section's
    // viewport position takes sideways scrolling into account, and the 5 pixels put the click
    // inside the section.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(PatchListEditorPresenter::kNameColumn) + 5, 5));
    EXPECT_EQ(w.model()->index(0, PatchListEditorPresenter::kNameColumn).data().toString(), "P1");
    EXPECT_EQ(w.model()->index(6, PatchListEditorPresenter::kNameColumn).data().toString(), "zebra");

    w.table()->selectRow(0);
    w.table()->setFocus();
    // The selected row 0 is P1 after the sort, so its removal leaves six rows with P2 on top. Had
    // the view mixed up sorted and stored positions, another name would show here.
    QTest::keyClick(w.table(), Qt::Key_Delete);
    EXPECT_EQ(list->count(), 6u);
    EXPECT_EQ(w.model()->rowCount(), 6);
    EXPECT_EQ(w.model()->index(0, PatchListEditorPresenter::kNameColumn).data().toString(), "P2");
    EXPECT_TRUE(w.editor().selectedRows().empty());
}

TEST_F(PatchListWindowTest, PasteAppendsTheClipboardsNamesAndCopyPutsTheListBack) {
    auto& w = open(list, dev);
    // Queued before the paste, because the sheet comes up while the key press is still being
    // handled. Returning false for another kind of sheet reports it as not accepted.
    ctx.ui().sheetAnswers.push_back([](SheetPresenter& s) {
        auto* add = dynamic_cast<AddPatchSheetPresenter*>(&s);
        if (!add) return false;
        add->setDelimiter(0);
        add->ok();
        return true;
    });
    QApplication::clipboard()->setText("Strings\nBrass\n");
    // A row in the middle is selected to show that the paste ignores it: the two names land after
    // P6, not after P1. The line break that ends the text adds no empty patch, so 7 + 2 gives 9
    // rows.
    w.table()->selectRow(1);
    EXPECT_EQ(w.editor().selectedRows(), std::vector<int>{1});
    QTest::keySequence(w.table(), QKeySequence::Paste);
    EXPECT_EQ(namesOf(list->patches()),
              (std::vector<std::string>{"P0", "P1", "P2", "P3", "P4", "P5", "P6", "Strings", "Brass"}));
    EXPECT_EQ(w.model()->rowCount(), 9);

    // A numbered list takes its display texts from the drawer's offset, without a sheet.
    auto* offset = w.addDrawer()->findChild<QLineEdit*>("asciiStart");
    // The offset is added to the numbers in the text, so "0=Flute" with offset 100 gets the
    // display text 100. No sheet answer is queued for this paste.
    offset->setText("100");
    QApplication::clipboard()->setText("0=Flute\r1=Oboe\r");
    w.findChild<QPushButton*>("pasteButton")->click();
    ASSERT_EQ(list->count(), 11u);
    EXPECT_EQ(list->patchAtIndex(9)->displayID(), "100");
    EXPECT_EQ(list->patchAtIndex(10)->name(), "Oboe");
    // Takes Flute and Oboe out again, so that the copy below works on the nine names.
    w.editor().removeIndexedPatches({9, 10});

    // Copy puts the list back on the clipboard in the export form.
    ctx.ui().sheetAnswers.push_back([](SheetPresenter& s) {
        auto* copy = dynamic_cast<CopySheetPresenter*>(&s);
        if (!copy) return false;
        for (int tag : {1, 2, 3})
            copy->setField(tag, false);
        // With field 0 alone switched on and quotes and bank name off, the export is one bare name
        // per patch, each ended by a carriage return, the last one included.
        copy->setField(0, true);
        copy->setQuoteName(false);
        copy->setBankName(false);
        copy->ok();
        return true;
    });
    // The clipboard still holds the numbered text from the second paste; clearing it makes sure
    // the check sees what the copy button wrote.
    QApplication::clipboard()->clear();
    w.findChild<QPushButton*>("copyButton")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "P0\rP1\rP2\rP3\rP4\rP5\rP6\rStrings\rBrass\r");
}

/// Takes the URLs the desktop is asked to open, in place of the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    // QDesktopServices calls its handler by method name through the meta-object system, so this
    // has to be a slot taking one QUrl. That in turn needs the moc output included at the end of
    // the file.
    void open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(PatchListWindowTest, CopyOpensTheTextInTheDesktopsTextEditorWhenAsked) {
    auto& w = open(list, dev);
    UrlCatcher catcher;
    // The desktop services keep a plain pointer to the catcher, which lives on this test's stack,
    // so the handler is unset right after the click and before the first assertion that could
    // leave the test early.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    ctx.settings().setBool("OD_useTextEditForExport", true);
    // exportArr() is taken by reference, so the assignment changes the preferences themselves. It
    // has to happen before the click, since the sheet answer accepts the export settings as it
    // finds them.
    auto& bytes = Context::current().instance<GlobalPrefs>().exportArr();
    bytes = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    ctx.ui().sheetAnswers.push_back([](SheetPresenter& s) {
        auto* copy = dynamic_cast<CopySheetPresenter*>(&s);
        if (copy) copy->ok();
        return copy != nullptr;
    });
    w.findChild<QPushButton*>("copyButton")->click();
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.urls.size(), 1u);
    QFile file(catcher.urls.front().toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "P0\rP1\rP2\rP3\rP4\rP5\rP6\r");
    EXPECT_EQ(QApplication::clipboard()->text(), "P0\rP1\rP2\rP3\rP4\rP5\rP6\r");
    EXPECT_FALSE(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup))
        << "the temporary file is the user's only";
    file.remove();
}

TEST_F(PatchListWindowTest, RowsDraggedToAnotherDevicesEditorArriveAsCopies) {
    auto& source = open(farList, far);
    auto& target = open(list, dev);
    ASSERT_NE(&source, &target);
    // The rows are passed in reverse, yet the check below expects Kit before Kit 2: copies arrive
    // in the order of the source list, not in that of the selection.
    auto mime = dragOf(*source.model(), {1, 0});
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat(kPatchMimeType));
    // In Qt's drop convention, row and column -1 with a valid parent index mean a drop onto that
    // item. Row 2 with an empty parent, as used next, means the gap above row 2.
    EXPECT_FALSE(
        target.model()->canDropMimeData(mime.get(), Qt::MoveAction, -1, -1, target.model()->index(2, 0)))
        << "a drop onto a row is refused";
    ASSERT_TRUE(target.model()->canDropMimeData(mime.get(), Qt::MoveAction, 2, 0, {}));
    // The answer belongs to the latest canDropMimeData() call, so it is read right after it. A
    // move was proposed, but the rows come from another device's list, so the model settles on a
    // copy.
    EXPECT_EQ(target.model()->lastDropAction(), Qt::CopyAction);
    ASSERT_TRUE(target.model()->dropMimeData(mime.get(), Qt::CopyAction, 2, 0, {}));
    EXPECT_EQ(namesOf(list->patches()),
              (std::vector<std::string>{"P0", "P1", "Kit", "Kit 2", "P2", "P3", "P4", "P5", "P6"}));
    // The lists must hold different patch objects; with a shared one, a later edit in X1 would
    // show up in Y2.
    EXPECT_NE(list->patchAtIndex(2), farList->patchAtIndex(0));
    EXPECT_EQ(namesOf(farList->patches()), (std::vector<std::string>{"Kit", "Kit 2"}));
    EXPECT_EQ(source.model()->rowCount(), 2);
    EXPECT_EQ(target.model()->rowCount(), 9);

    // Inside one editor the same drag moves the rows.
    auto inside = dragOf(*target.model(), {0});
    // With row, column and parent all unset the drop is on the empty area, which counts as the end
    // of the list, so P0 ends up last.
    ASSERT_TRUE(target.model()->canDropMimeData(inside.get(), Qt::MoveAction, -1, -1, {}));
    EXPECT_EQ(target.model()->lastDropAction(), Qt::MoveAction);
    // No view takes part that could remove the source row after a move. The count staying at 9
    // shows that the model does both halves of the move itself.
    ASSERT_TRUE(target.model()->dropMimeData(inside.get(), Qt::MoveAction, -1, -1, {}));
    EXPECT_EQ(namesOf(list->patches()).back(), "P0");
    EXPECT_EQ(list->count(), 9u);
}

TEST_F(PatchListWindowTest, DesktopDropsReadLocalFilesAndRefuseRemoteAddresses) {
    auto& w = open(list, dev);
    const auto file = ctx.home() / "names.txt";
    std::ofstream(file) << "Choir\n";
    // One answer is queued for two drops, because the remote address has to be refused before a
    // sheet is raised.
    ctx.ui().sheetAnswers.push_back([](SheetPresenter& s) {
        auto* add = dynamic_cast<AddPatchSheetPresenter*>(&s);
        if (!add) return false;
        add->ok();
        return true;
    });
    struct Case {
        QList<QUrl> urls;
        bool accepted;
    };
    // The refused address is tried first. Had it inserted something, the final count would not be
    // 7 + 1 = 8. canDropMimeData() and dropMimeData() are held to the same verdict, so a drop
    // cannot slip past the check made while hovering.
    for (const Case& c : {Case{{QUrl("https://example.com/names.txt")}, false},
                          Case{{QUrl::fromLocalFile(QString::fromStdString(file.string()))}, true}}) {
        QMimeData mime;
        mime.setUrls(c.urls);
        EXPECT_EQ(w.model()->canDropMimeData(&mime, Qt::CopyAction, 0, 0, {}), c.accepted)
            << c.urls.front().toString().toStdString();
        EXPECT_EQ(w.model()->dropMimeData(&mime, Qt::CopyAction, 0, 0, {}), c.accepted);
    }
    EXPECT_EQ(list->patchAtIndex(0)->name(), "Choir");
    EXPECT_EQ(list->count(), 8u);
}

TEST_F(PatchListWindowTest, TheFindersMatchesDragIntoAnEditorAsCopies) {
    list->patchAtIndex(2)->setName("Grand Piano");
    list->patchAtIndex(5)->setName("Piano 2");
    auto other = dev.addBank("Bank B", numberedPatches(2, "Q"))->patchList();
    dev.synth->showFinder();
    ASSERT_EQ(windows().finders().size(), 1u);
    auto& finder = *windows().finders().front();
    QAbstractItemModelTester tester(finder.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The lower-case text has to match "Grand Piano" and "Piano 2", so the search ignores case and
    // looks inside the name. Matches keep bank order, which puts "Piano 2" in row 1. Return starts
    // the search.
    finder.searchField()->setText("piano");
    QTest::keyClick(finder.searchField(), Qt::Key_Return);
    ASSERT_EQ(finder.model()->rowCount(), 2);
    EXPECT_EQ(finder.model()->index(1, PatchFinderPresenter::kNameColumn).data().toString(), "Piano 2");
    EXPECT_EQ(finder.windowTitle().toStdString(), finder.finder().title());

    auto& target = open(other, dev);
    // dragOf() picks its cells by the editor's column numbers, which here are applied to the
    // finder's model; its mime data has to name the whole patch whichever cells are given.
    auto mime = dragOf(*finder.model(), {0});
    ASSERT_TRUE(target.model()->dropMimeData(mime.get(), Qt::CopyAction, 0, 0, {}));
    EXPECT_EQ(namesOf(other->patches()), (std::vector<std::string>{"Grand Piano", "Q0", "Q1"}));
    EXPECT_NE(other->patchAtIndex(0), list->patchAtIndex(2));
    EXPECT_EQ(list->patchAtIndex(2)->name(), "Grand Piano") << "the found patch stays in its bank";
}

/// Runs the sheet view registered for the sheet, doing `act` to the dialog once it shows.
template <class Act> bool runDialog(QtUserInterface& ui, SheetPresenter& sheet, QWidget* parent, Act act) {
    // runSheet() blocks until the dialog closes, so the action is scheduled beforehand and fires
    // once the dialog's own event loop is running. The action has to end by closing the dialog, or
    // the call does not return.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
    return ui.runSheet(sheet) && parent;
}

TEST_F(PatchListWindowTest, TheSheetsRunWindowModalAndEditTheirPresenters) {
    // A real interface object is used in place of the context's scripted one, so the registered
    // views build actual dialogs.
    QtUserInterface ui;
    registerPatchListSheetViews(ui, ctx.context());
    auto& w = open(list, dev);
    w.show();
    w.activateWindow();

    auto& add = ctx.context().instance<AddPatchSheetPresenter>();
    // The presenter is an instance shared through the context. Resetting it gives the starting
    // values the dialog checks rely on: a quantity of 128 and bank select switched on, which one
    // click then turns off.
    add.setDefaults();
    EXPECT_TRUE(runDialog(ui, add, &w, [](QDialog& d) {
        EXPECT_EQ(d.windowModality(), Qt::WindowModal);
        auto* quantity = d.findChild<QLineEdit*>("quantity");
        EXPECT_EQ(quantity->text(), "128");
        quantity->selectAll();
        QTest::keyClicks(quantity, "12");
        auto* ascii = d.findChild<QLineEdit*>("displayStart");
        ascii->selectAll();
        QTest::keyClicks(ascii, "A1");
        d.findChild<QCheckBox*>("useBS")->click();
        EXPECT_EQ(d.findChild<QComboBox*>("delimiter"), nullptr) << "New shows no delimiters";
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }));
    EXPECT_EQ(add.numPatches(), 12);
    EXPECT_EQ(add.ascii(), "A1");
    EXPECT_FALSE(add.useBS());
    EXPECT_TRUE(add.isValid());

    auto& renumber = ctx.context().instance<RenumberSheetPresenter>();
    // Starts from row 0 so that the click on the other radio button is a visible change to 1.
    // Cancel makes the run return false and leaves the sheet invalid, but does not roll the choice
    // back.
    renumber.setChoiceRow(0);
    EXPECT_FALSE(runDialog(ui, renumber, &w, [](QDialog& d) {
        d.findChild<QRadioButton*>("renumberSelected")->click();
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    }));
    EXPECT_FALSE(renumber.isValid());
    EXPECT_EQ(renumber.choiceRow(), 1) << "the choice keeps its last state";

    auto& bytes = Context::current().instance<GlobalPrefs>().exportArr();
    // Filled in before the presenter is constructed, because its columns come from these
    // preferences.
    bytes = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0};
    CopySheetPresenter copy(ctx.context());
    ASSERT_EQ(copy.columns().size(), 2u);
    EXPECT_TRUE(runDialog(ui, copy, &w, [](QDialog& d) {
        auto* order = d.findChild<QTableWidget*>("columnOrder");
        ASSERT_EQ(order->columnCount(), 2);
        // moveSection() changes the visual order alone, while horizontalHeaderItem(0) below goes
        // by logical index. Finding "Patch Num" there after the events have run shows that the
        // table was rebuilt in the new order.
        order->horizontalHeader()->moveSection(1, 0); // the user drags "Patch Num" in front of "Name"
        QCoreApplication::processEvents();
        EXPECT_EQ(order->horizontalHeaderItem(0)->text(), "Patch Num");
        d.findChild<QCheckBox*>("field3")->click(); // display on
        EXPECT_EQ(order->columnCount(), 3);
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }));
    // The entries from index 11 on hold the column order. They began as 1, 2; the drag made them
    // 2, 1, and switching on the display column appended 5, with the rest left at 0.
    EXPECT_EQ(std::vector<int>(bytes.begin() + 11, bytes.end()), (std::vector<int>{2, 1, 5, 0, 0}));
}

} // namespace

namespace {

TEST_F(PatchListWindowTest, ALongListOpensScrollsAndSelectsAsAWhole) {
    // The long list is in place before the window opens, so the timing covers building the view as
    // well as scrolling and selecting.
    list->setPatches(numberedPatches(16384));
    QElapsedTimer timer;
    timer.start();
    auto& w = open(list, dev);
    w.show();
    QCoreApplication::processEvents();
    w.table()->scrollToBottom();
    QCoreApplication::processEvents();
    w.table()->selectAll();
    QCoreApplication::processEvents();
    // The time is recorded with the test result and not compared with a limit, so a slow machine
    // does not fail the test.
    RecordProperty("elapsed_ms", int(timer.elapsed()));
    EXPECT_EQ(w.model()->rowCount(), 16384);
    EXPECT_EQ(w.model()->index(16383, PatchListEditorPresenter::kNameColumn).data().toString(), "P16383");
    // The selection is counted in rows, not cells: selecting the whole table must give 16384
    // entries, however many columns it has.
    EXPECT_EQ(w.editor().selectedRows().size(), 16384u);
    EXPECT_EQ(w.findChild<QPushButton*>("deleteButton")->isEnabled(), true);
}

/// The controls of the editor's command and audition rows, named as the view names them.
std::vector<QWidget*> rowControls(PatchListEditorView& w) {
    // A name that is not found is skipped without a failure, so the caller compares the size with
    // the 15 names listed here.
    std::vector<QWidget*> out;
    for (const char* name : {"newButton", "renumberButton", "deleteButton", "copyButton", "pasteButton",
                             "drawerButton", "noteListPopUp", "findField", "findButton", "auditionFile",
                             "auditionPlay", "auditionTempo", "auditionTranspose", "auditionAuto", "counter"})
        if (auto* c = w.findChild<QWidget*>(name)) out.push_back(c);
    return out;
}

TEST_F(PatchListWindowTest, ANarrowWindowWrapsItsControlsAndKeepsThemAllInSight) {
    auto& w = open(list, dev);
    w.show();
    QApplication::processEvents();
    const auto controls = rowControls(w);
    ASSERT_EQ(controls.size(), 15u);
    // Taken before the first resize; the last check uses it to show that 640 really was narrower
    // than the window's normal width.
    const int defaultWidth = w.width();
    // At the default size the commands share one row.
    for (const char* name : {"renumberButton", "drawerButton", "noteListPopUp", "findButton"})
        EXPECT_EQ(w.findChild<QWidget*>(name)->y(), w.findChild<QWidget*>("newButton")->y()) << name;
    EXPECT_LE(w.minimumSizeHint().width(), 640);

    for (int width : {640, 520, 400}) {
        SCOPED_TRACE(width);
        w.resize(width, 520);
        QApplication::processEvents();
        // A window does not shrink below its minimum size, so this stops the test if the layout
        // refuses the width; the checks after it would otherwise describe a wider window.
        ASSERT_EQ(w.width(), width);
        std::vector<QRect> frames;
        for (QWidget* c : controls) {
            EXPECT_TRUE(c->isVisible()) << c->objectName().toStdString();
            // Controls may sit in nested containers, so their positions are mapped into window
            // coordinates before they are compared. Each frame is tested against the ones gathered
            // earlier, which covers every pair once.
            const QRect frame(c->mapTo(&w, QPoint(0, 0)), c->size());
            EXPECT_TRUE(w.rect().contains(frame)) << c->objectName().toStdString() << " is cut off";
            for (const QRect& other : frames)
                EXPECT_FALSE(frame.intersects(other)) << c->objectName().toStdString() << " overlaps";
            frames.push_back(frame);
        }
        EXPECT_GE(w.findField()->width(), w.findField()->minimumWidth());
        EXPECT_GT(w.table()->height(), 100) << "the table keeps its room";
    }
    // Too narrow for the columns, the table scrolls sideways.
    w.table()->setColumnWidth(PatchListEditorPresenter::kDisplayIDColumn, 400);
    QApplication::processEvents();
    // The window is still 400 wide from the last round, so a single column of 400 beside the
    // others cannot fit and the scroll bar must have a range.
    EXPECT_GT(w.table()->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(defaultWidth, 640);
}

TEST_F(PatchListWindowTest, ANarrowFrameIsKeptForTheNextWindow) {
    // The placer learns of window events as a filter on the application, so it is installed before
    // the first window opens and stays until the second has been measured.
    WindowPlacer placer(ctx.settings());
    qApp->installEventFilter(&placer);
    auto& w = open(list, dev);
    w.show();
    QApplication::processEvents();
    w.resize(640, 500);
    QApplication::processEvents();
    w.close();
    // The first window has to be gone before the list is opened again, or open() could return the
    // old one, whose size would prove nothing about the stored frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto& again = open(list, dev);
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.size(), QSize(640, 500));
    qApp->removeEventFilter(&placer);
}

} // namespace

#include "test_patchlist_windows.moc"
