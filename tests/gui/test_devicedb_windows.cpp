// The windows of the device database and the checker's sheets, driven through their widgets.
#include "QtUserInterface.h"
#include "devicedb/ChannelSetTableModel.h"
#include "devicedb/DuplicatesTableModel.h"
#include "devicedb/DuplicatesView.h"
#include "devicedb/MiddevEditorView.h"
#include "devicedb/QtDeviceDBWindows.h"
#include "devicedb/SetupWizardDialog.h"
#include "editors/SheetDialogs.h"
#include "sheets/CheckAndModelSheets.h"

#include "QtWindowPorts.h"
#include "TestEnvironment.h"
#include "app/MidiSetupTool.h"
#include "app/ODErrorChecker.h"
#include "devicedb/MultiModelSheetPresenter.h"
#include "devicedb/ODDeviceDB.h"
#include "devicedb/ODMiddevEntry.h"
#include "editors/EditorPorts.h"
#include "util/FileUtil.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ondrelle;
using namespace ondrelle::gui;
namespace fs = std::filesystem;

namespace {

// Builds the text through ODMiddevEntry's own XML output rather than by hand, so a test can call
// it again with the same arguments to find the entry in a file. rcv is the receive channel count,
// as text.
std::string entry(const std::string& mfg, const std::string& model, const std::string& rcv = "16") {
    ODMiddevEntry e;
    e.midiDeviceType().manufacturer = mfg;
    e.midiDeviceType().model = model;
    e.receives().maxChannels = rcv;
    e.transmits().maxChannels = "1";
    e.transmits().flags = 56;
    e.receives().flags = 56;
    return e.xmlDescriptionWithBreak("\n");
}

// Puts a blank line between entries and one before the closing tag. The list is written as given,
// so the same pair may occur twice, which is how the duplicates test gets its file.
std::string middevFile(std::initializer_list<std::pair<std::string, std::string>> entries) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MIDIDeviceTypes>\n\t<Author>T</Author>\n\n";
    bool first = true;
    for (const auto& [mfg, model] : entries) {
        // The separator comes before each entry but the first, as the header already ends in a
        // blank line.
        if (!first) s += "\n\n";
        first = false;
        s += "\t" + entry(mfg, model);
    }
    return s + "\n\n</MIDIDeviceTypes>";
}

void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    // Binary mode keeps "\n" as it is, and the temporary stream closes at the end of the
    // statement, so the file is complete when a scan follows.
    std::ofstream(p, std::ios::binary) << bytes;
}

template <class T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    // The ASSERT macros of gtest need a function returning void, so a missing widget is recorded
    // here under its name and null goes back to the caller.
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Stands in for whatever started the assistant: an empty list means nothing was handed over, and
// its length shows how often something was.
struct Recorder : SetupWizardCaller {
    std::vector<Value> results;
    void setNewSynthData(const Value& r) override { results.push_back(r); }
};

/// A temporary MIDI Devices folder with the database scanned from it.
struct DeviceDBWindowsTest : ::testing::Test {
    fakes::TestContext ctx;
    // Initialised from ctx.home(), so it has to stay below ctx.
    fs::path f0 = ctx.home() / "MIDI Devices";

    // The settings go in before scan() asks for the database, so the scan is directed at the
    // temporary folder. Just f0 itself is created here; the two subfolders in the list are only
    // named.
    DeviceDBWindowsTest() {
        ctx.settings().setObject("OD_defaultMiddevFolders",
                                 Value(Value::Array{Value(f0.string()), Value((f0 / "MOTU").string()),
                                                    Value((f0 / "Digidesign").string())}));
        ctx.settings().setBool("OD_middevMfgFolders", false);
        ctx.settings().setInteger("OD_saveFormat", 0);
        ctx.settings().setObject("OD_defaultPatchFolders",
                                 Value(Value::Array{Value((ctx.home() / "Patches").string())}));
        fs::create_directories(f0);
    }
    // Reads the folder as it stands at the moment of the call, so tests write their files first.
    // The reference is to the context's own instance, so changes made later through a window can
    // be checked on it.
    ODDeviceDB& scan() {
        ODDeviceDB& db = ctx.context().instance<ODDeviceDB>();
        db.scanForMiddevFiles();
        return db;
    }
};

} // namespace

// Edits the middle one of three entries, so there is content both before and after it that must
// survive.
TEST_F(DeviceDBWindowsTest, MiddevEditorChangesOnlyTheEditedEntryOfTheFile) {
    const fs::path file = f0 / "Acme.middev";
    writeFile(file, middevFile({{"Acme", "A1"}, {"Acme", "B2"}, {"Acme", "C3"}}));
    const std::string before = readFileBytes(file).value();
    scan();
    MiddevEditorView w(ctx.context(), "Acme", "B2");
    w.show();
    auto* model = child<QComboBox>(w, "modelPopup");
    auto* save = child<QPushButton>(w, "saveBtn");
    auto* rcv = child<QLineEdit>(w, "rcvChF");
    EXPECT_EQ(model->currentText(), "B2");
    EXPECT_EQ(rcv->text(), "16");
    // Save follows unsaved changes: off after loading, on after an edit, off again once written.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "undoButton")->isVisible());

    // Selecting the old text first makes the typed 8 replace 16 instead of being added to it.
    rcv->selectAll();
    QTest::keyClicks(rcv, "8");
    QTest::mouseClick(child<QCheckBox>(w, "device3"), Qt::LeftButton); // Is a sampler
    QTest::keyClicks(child<QLineEdit>(w, "famInqF"), "26 01");
    EXPECT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_FALSE(save->isEnabled());

    const std::string after = readFileBytes(file).value();
    const std::string oldB = entry("Acme", "B2");
    // Offsets are measured with the original entry text: at is where B2 begins, and tail is
    // everything behind it, C3 included.
    const auto at = before.find(oldB);
    ASSERT_NE(at, std::string::npos);
    // Everything around the entry is byte for byte what it was.
    EXPECT_EQ(after.substr(0, at), before.substr(0, at));
    const std::string tail = before.substr(at + oldB.size());
    // The sizes are unsigned; a shorter file would make the subtraction below wrap around.
    ASSERT_GE(after.size(), tail.size());
    EXPECT_EQ(after.substr(after.size() - tail.size()), tail);
    // The new entry may differ in length from the old one, so it is cut out by what surrounds it:
    // with at 200, a tail of 300 and 900 bytes after saving, 400 bytes belong to B2.
    const std::string newB = after.substr(at, after.size() - tail.size() - at);
    EXPECT_NE(newB.find("Model=\"B2\""), std::string::npos) << newB;
    EXPECT_NE(newB.find("IsSampler=\"true\""), std::string::npos) << newB;
    EXPECT_NE(newB.find("MaxChannels=\"8\""), std::string::npos) << newB;
    EXPECT_NE(newB.find("Family=\"26 01\""), std::string::npos) << newB;

    // Choosing another model shows its own entry.
    model->setCurrentIndex(model->findText("C3"));
    // setCurrentIndex() does not send activated, which Qt emits for a user's choice, so the test
    // emits it itself.
    emit model->activated(model->currentIndex());
    // C3 still has its own 16; the 8 typed for B2 must not carry over.
    EXPECT_EQ(rcv->text(), "16");
    EXPECT_FALSE(child<QCheckBox>(w, "device3")->isChecked());
}

TEST_F(DeviceDBWindowsTest, MiddevEditorCopyPasteUndoAndDeleteThroughTheButtons) {
    const fs::path file = f0 / "Acme.middev";
    writeFile(file, middevFile({{"Acme", "A1"}, {"Acme", "B2"}}));
    scan();
    MiddevEditorView w(ctx.context(), "Acme", "A1");
    w.show();
    auto* model = child<QComboBox>(w, "modelPopup");
    auto* rcv = child<QLineEdit>(w, "rcvChF");
    rcv->selectAll();
    // Save is not pressed before Copy, so the copy has to take the 4 from the field rather than
    // from the file.
    QTest::keyClicks(rcv, "4");
    QTest::mouseClick(child<QPushButton>(w, "copyButton"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(w, "pasteSource")->text(), "(A1)");
    EXPECT_TRUE(child<QPushButton>(w, "pasteButton")->isEnabled());

    model->setCurrentIndex(model->findText("B2"));
    emit model->activated(model->currentIndex());
    EXPECT_EQ(rcv->text(), "16");
    QTest::mouseClick(child<QPushButton>(w, "pasteButton"), Qt::LeftButton);
    EXPECT_EQ(rcv->text(), "4");
    EXPECT_TRUE(child<QPushButton>(w, "undoButton")->isVisible());
    // Undo brings back B2's own 16 and hides its button again.
    QTest::mouseClick(child<QPushButton>(w, "undoButton"), Qt::LeftButton);
    EXPECT_EQ(rcv->text(), "16");
    EXPECT_FALSE(child<QPushButton>(w, "undoButton")->isVisible());

    // Deleting B2 leaves A1, which the database's notice brings into the pop-up.
    QTest::mouseClick(child<QPushButton>(w, "deleteButton"), Qt::LeftButton);
    EXPECT_EQ(model->count(), 1);
    EXPECT_EQ(model->currentText(), "A1");
    // The deletion reaches the file at once, without a click on Save.
    EXPECT_EQ(readFileBytes(file).value().find("B2"), std::string::npos);
}

TEST_F(DeviceDBWindowsTest, SetupAssistantWalksItsStepsAndCreatesTheEntry) {
    writeFile(f0 / "Acme.middev", middevFile({{"Acme", "A1"}}));
    ODDeviceDB& db = scan();
    SetupWizardPresenter wizard(ctx.context());
    Recorder caller;
    wizard.setCaller(&caller);
    SetupWizardDialog d(wizard);
    d.show();
    d.activateWindow();
    // Typing, completion and Tab depend on keyboard focus, which the window gets only when it is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    auto* step = child<QStackedWidget>(d, "step");
    auto* mfg = child<QComboBox>(d, "mfgBox");
    auto* model = child<QComboBox>(d, "modelBox");
    auto* next = child<QPushButton>(d, "next");
    EXPECT_EQ(d.windowTitle(), "New Device Setup Assistant");
    EXPECT_EQ(step->currentIndex(), 0);
    EXPECT_EQ(mfg->count(), 1);

    // Typing "ac" completes to the known manufacturer, whose models fill the model box.
    mfg->lineEdit()->clear();
    QTest::keyClicks(mfg->lineEdit(), "ac");
    EXPECT_EQ(mfg->currentText(), "Acme");
    QTest::keyClick(mfg->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(model->count(), 1);
    EXPECT_EQ(model->currentText(), "A1");

    // The name formatter refuses a quote.
    model->lineEdit()->clear();
    // Z is accepted and the quote dropped, which leaves "Z". The error text stays until the next
    // accepted character, 9, clears it.
    QTest::keyClicks(model->lineEdit(), "Z\"");
    EXPECT_EQ(model->currentText(), "Z");
    EXPECT_EQ(child<QLabel>(d, "modelError")->text(), "Name cannot contain a quote");
    QTest::keyClicks(model->lineEdit(), "9");
    EXPECT_EQ(model->currentText(), "Z9");
    EXPECT_EQ(child<QLabel>(d, "modelError")->text(), "");

    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(step->currentIndex(), 1);
    EXPECT_EQ(child<QLabel>(d, "middevField")->text(),
              "Go updates the device database for:\n           Acme");
    // Reaching this step has written nothing yet; the entry is expected only after the last click,
    // on Go.
    EXPECT_FALSE(db.deviceExists("AcmeZ9"));
    // Back, and on again: the names typed stay.
    auto* back = child<QPushButton>(d, "back");
    EXPECT_TRUE(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(step->currentIndex(), 0);
    EXPECT_EQ(model->currentText(), "Z9");
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(step->currentIndex(), 1);

    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(step->currentIndex(), 2);
    EXPECT_FALSE(child<QWidget>(d, "chSetView")->isVisible());
    child<QRadioButton>(d, "severalSets")->click();
    EXPECT_TRUE(child<QWidget>(d, "chSetView")->isVisible());
    auto* count = child<QLineEdit>(d, "numChSets");
    count->selectAll();
    // 17 is one above the allowed range, so Next stays on step 2 and resets the field; 3 is then
    // accepted and moves on.
    QTest::keyClicks(count, "17");
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(step->currentIndex(), 2); // outside 2 to 16: the field goes back to 2
    EXPECT_EQ(count->text(), "2");
    count->selectAll();
    QTest::keyClicks(count, "3");
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(step->currentIndex(), 3);

    ChannelSetTableModel* rows = d.channelSetModel();
    // Watches the model from here on, during the cell edit too, and aborts the test at the first
    // inconsistency it finds.
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(rows->rowCount(), 3);
    // Default names count from 1, so row 2 is "ChannelSet 3".
    EXPECT_EQ(rows->index(2, SetupWizardPresenter::kChSetNameColumn).data().toString(), "ChannelSet 3");
    auto* table = child<QTableView>(d, "chSetTable");
    table->setCurrentIndex(rows->index(0, SetupWizardPresenter::kChSetChannelsColumn));
    table->edit(rows->index(0, SetupWizardPresenter::kChSetChannelsColumn));
    auto* editor = qobject_cast<QLineEdit*>(
        table->indexWidget(rows->index(0, SetupWizardPresenter::kChSetChannelsColumn)));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "1-8");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on the next turn
    EXPECT_EQ(rows->index(0, SetupWizardPresenter::kChSetChannelsColumn).data().toString(), "1-8");

    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(step->currentIndex(), 4);
    EXPECT_EQ(next->text(), "Go");
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Go wrote the entry.
    EXPECT_TRUE(db.deviceExists("AcmeZ9"));
    // One result after all these clicks: the steps in between hand nothing over.
    ASSERT_EQ(caller.results.size(), 1u);
    const Value& r = caller.results[0];
    EXPECT_EQ(r.find("mfg")->toString(), "Acme");
    EXPECT_EQ(r.find("model")->toString(), "Z9");
    // A1 was the known model and Z9 a new one, so no existing entry was used.
    EXPECT_EQ(r.find("useExisting")->toString(), "false");
    const Value::Array& sets = r.find("chSets")->asArray();
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].find("channels")->toString(), "1-8");
    EXPECT_EQ(sets[1].find("name")->toString(), "ChannelSet 2");
}

TEST_F(DeviceDBWindowsTest, MiddevLocaterShowsTheNamesOfAnEntryDifferingInCaseAndReopens) {
    writeFile(f0 / "Acme.middev", middevFile({{"Acme", "Tone X1"}}));
    scan();
    // Both names differ from the stored entry only in case; the presenter must find it anyway and
    // offer the stored spelling.
    SetupWizardPresenter wizard(ctx.context(), SetupWizardPresenter::kCheckNames, "ACME", "tone x1");
    Recorder caller;
    wizard.setCaller(&caller);
    SetupWizardDialog d(wizard);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Locate Device in Database");
    EXPECT_TRUE(child<QLabel>(d, "closeMatch")->isVisible());
    EXPECT_EQ(child<QComboBox>(d, "mfgBox")->currentText(), "Acme");
    EXPECT_EQ(child<QComboBox>(d, "modelBox")->currentText(), "Tone X1");
    EXPECT_EQ(child<QPushButton>(d, "next")->text(), "OK");
    QTest::mouseClick(child<QPushButton>(d, "next"), Qt::LeftButton);
    ASSERT_EQ(caller.results.size(), 1u);
    // This mode ends with a single click, and the caller gets "Tone X1" as stored, not the "tone
    // x1" that was passed in.
    EXPECT_EQ(caller.results[0].find("useExisting")->toString(), "true");
    EXPECT_EQ(caller.results[0].find("model")->toString(), "Tone X1");
}

TEST_F(DeviceDBWindowsTest, MiddevEditorAddsAnEntryThroughTheAssistantInItsAddMode) {
    writeFile(f0 / "Acme.middev", middevFile({{"Acme", "A1"}}));
    ODDeviceDB& db = scan();
    MiddevEditorView w(ctx.context(), "Acme", "A1");
    w.show();
    // The editor's Add button runs the assistant through the port; here its window is driven.
    bool ran = false;
    // Queued before the click because Add runs the sheet synchronously: this lambda is called from
    // inside mouseClick().
    ctx.ui().sheetAnswers.push_back([&](SheetPresenter& sheet) {
        // A cast to a reference throws if another kind of sheet arrives, so the wrong sheet cannot
        // go unnoticed.
        auto& wizard = dynamic_cast<SetupWizardPresenter&>(sheet);
        SetupWizardDialog d(wizard);
        // show() is used rather than exec(), so the handler keeps control and can drive the dialog
        // itself.
        d.show();
        ran = true;
        EXPECT_EQ(d.windowTitle(), "Add to Device Database");
        EXPECT_EQ(child<QPushButton>(d, "next")->text(), "OK");
        auto* model = child<QComboBox>(d, "modelBox");
        EXPECT_EQ(model->currentText(), "A1");
        model->lineEdit()->clear();
        QTest::keyClicks(model->lineEdit(), "B2");
        QTest::mouseClick(child<QPushButton>(d, "next"), Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        return wizard.completed();
    });
    QTest::mouseClick(child<QPushButton>(w, "addButton"), Qt::LeftButton);
    // Without this check, a sheet that did not open would skip the expectations inside the lambda
    // in silence.
    ASSERT_TRUE(ran);
    EXPECT_TRUE(db.deviceExists("AcmeB2"));
    // The database's notice puts the new model into the editor's pop-up.
    auto* popup = child<QComboBox>(w, "modelPopup");
    EXPECT_EQ(popup->count(), 2);
    EXPECT_EQ(popup->currentText(), "B2");
}

TEST_F(DeviceDBWindowsTest, SetupAssistantCancelHandsNothingAndEmptyNamesAreRefused) {
    scan();
    SetupWizardPresenter wizard(ctx.context());
    Recorder caller;
    wizard.setCaller(&caller);
    SetupWizardDialog d(wizard);
    d.show();
    // Return in an empty box is refused there, and does not go on to the Next button.
    QTest::keyClick(child<QComboBox>(d, "modelBox")->lineEdit(), Qt::Key_Return);
    // A single message shows that Return stopped in the box: had it reached Next as well, a second
    // one would be listed.
    EXPECT_EQ(ctx.ui().messages(), std::vector<std::string>{"Enter values for Manufacturer and Model"});
    QTest::mouseClick(child<QPushButton>(d, "next"), Qt::LeftButton);
    EXPECT_EQ(ctx.ui().messages(), (std::vector<std::string>{"Enter values for Manufacturer and Model",
                                                             "Enter a name for the model"}));
    EXPECT_EQ(child<QStackedWidget>(d, "step")->currentIndex(), 0);
    QTest::mouseClick(child<QPushButton>(d, "cancel"), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // Cancel counts as closed but not as completed, and the caller is not told.
    EXPECT_TRUE(wizard.closed());
    EXPECT_FALSE(wizard.completed());
    EXPECT_TRUE(caller.results.empty());
}

TEST_F(DeviceDBWindowsTest, MidiSetupButtonStartsTheNamedToolOrSaysHowToConnect) {
    scan();
    std::vector<std::string> started;
    // Takes the place of really starting a program: it records the name and fails for
    // "missing-tool" alone.
    const auto start = [&started](const std::string& p) {
        started.push_back(p);
        return p != "missing-tool";
    };
    EXPECT_FALSE(MidiSetupTool::launch(ctx.context(), start));
    EXPECT_EQ(ctx.ui().messages(), std::vector<std::string>{"No MIDI connection tool is set"});
    // The spaces around the name must be trimmed before the launcher sees it.
    ctx.settings().setString(MidiSetupTool::kSettingKey, " qjackctl ");
    EXPECT_TRUE(MidiSetupTool::launch(ctx.context(), start));
    ctx.settings().setString(MidiSetupTool::kSettingKey, "missing-tool");
    EXPECT_FALSE(MidiSetupTool::launch(ctx.context(), start));
    // The first call did not get as far as the launcher, having no tool to name.
    EXPECT_EQ(started, (std::vector<std::string>{"qjackctl", "missing-tool"}));
    ASSERT_EQ(ctx.ui().alerts.size(), 2u);
    EXPECT_EQ(ctx.ui().alerts[1].message, "Could not start the MIDI connection tool");
    EXPECT_EQ(ctx.ui().alerts[1].info, "Program: missing-tool");
}

TEST_F(DeviceDBWindowsTest, DuplicatesWindowListsADuplicateAndSelectingHandsItsPathOn) {
    const fs::path file = f0 / "Acme.middev";
    // The pair Acme and Z occurs twice, which makes one row: the repeat is listed, not both
    // copies.
    writeFile(file, middevFile({{"Acme", "A1"}, {"Acme", "Z"}, {"Acme", "Z"}}));
    ASSERT_TRUE(scan().hasDuplicates());
    std::vector<std::string> copied, opened;
    // The first callback receives a path to copy, the second a path to open; both only record it,
    // so the order and number of calls can be checked.
    DuplicatesView w(ctx.context(), {[&](const std::string& p) { copied.push_back(p); },
                                     [&](const std::string& p) { opened.push_back(p); }});
    w.show();
    EXPECT_EQ(w.windowTitle(), "Duplicate Middev Entries");
    QAbstractItemModelTester tester(w.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.model()->index(0, DuplicatesPresenter::kPathColumn).data().toString().toStdString(),
              file.string());
    EXPECT_EQ(w.model()->index(0, DuplicatesPresenter::kMfgColumn).data().toString(), "Acme");
    EXPECT_EQ(w.model()->index(0, DuplicatesPresenter::kModelColumn).data().toString(), "Z");
    auto* table = child<QTableView>(w, "dupTable");
    // Taking the focus (which sets a current row) opens nothing; choosing the row does.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    table->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(table->currentIndex().isValid());
    EXPECT_TRUE(opened.empty());
    // visualRect() is in viewport coordinates, so the click must go to the viewport and not to the
    // table.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(w.model()->index(0, DuplicatesPresenter::kMfgColumn)).center());
    EXPECT_EQ(copied, std::vector<std::string>{file.string()});
    EXPECT_EQ(opened, std::vector<std::string>{file.string()});
}

TEST_F(DeviceDBWindowsTest, CheckSheetShowsTheReportAndAnswersTheChoice) {
    const std::string report = "You need a Channel Set\rMode: \"M\" has no channel set assignments\r\r";
    // Each round makes a new presenter, since the answer is kept in it.
    for (const bool ignore : {false, true}) {
        CheckSheetPresenter sheet(report);
        CheckSheetDialog d(sheet);
        d.show();
        // The report separates its lines with "\r"; the dialog must show "\n" and drop the two at
        // the end.
        EXPECT_EQ(child<QPlainTextEdit>(d, "errText")->toPlainText(),
                  "You need a Channel Set\nMode: \"M\" has no channel set assignments");
        QTest::mouseClick(child<QPushButton>(d, ignore ? "ignoreButton" : "cancelButton"), Qt::LeftButton);
        EXPECT_EQ(sheet.stopAndFix(), !ignore);
        EXPECT_FALSE(d.isVisible());
    }
}

TEST_F(DeviceDBWindowsTest, InstalledViewsRunTheSheetsAndMakeTheTabWindows) {
    writeFile(f0 / "Acme.middev", middevFile({{"Acme", "A1"}}));
    scan();
    // A real QtUserInterface runs the sheets here, while ctx.ui() remains the recording one whose
    // messages are read at the end.
    QtUserInterface ui;
    registerSheetViews(ui, {});
    registerSetupAssistantView(ctx.context(), ui);
    QtWindowPorts::install(ctx.context());

    // The multi-model sheet through the port: the second model is chosen, then OK.
    QTimer::singleShot(0, [] {
        // This runs inside the modal loop of chooseModel() below. That call blocks until the sheet
        // closes, so the clicks have to be scheduled before it.
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        auto* popup = modal->findChild<QComboBox*>(QStringLiteral("modelPopup"));
        ASSERT_NE(popup, nullptr);
        popup->setCurrentIndex(1);
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    EXPECT_EQ(MultiModelSheetPresenter::chooseModel(ui, {"X1", "X2", "X3"}), "X2");
    // Cancel and Escape drop the choice made in the pop-up: the first model is read.
    for (const bool escape : {false, true}) {
        QTimer::singleShot(0, [escape] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            // Index 2 is X3, so a result of X1 shows that the choice was dropped.
            modal->findChild<QComboBox*>(QStringLiteral("modelPopup"))->setCurrentIndex(2);
            if (escape)
                QTest::keyClick(modal, Qt::Key_Escape);
            else
                QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("cancelButton")),
                                  Qt::LeftButton);
        });
        MultiModelSheetPresenter sheet({"X1", "X2", "X3"});
        EXPECT_FALSE(ui.runSheet(sheet)) << escape;
        EXPECT_TRUE(sheet.cancelled());
        EXPECT_EQ(sheet.chosenModel(), "X1");
    }

    QTimer::singleShot(0, [] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("ignoreButton")), Qt::LeftButton);
    });
    CheckSheetPresenter check("Orphaned patch lists (they will NOT be saved) \r\t L\r\r");
    // Ignoring still ends the sheet with true, unlike cancelling the model sheet; the choice
    // itself is read from stopAndFix().
    EXPECT_TRUE(ui.runSheet(check));
    EXPECT_FALSE(check.stopAndFix());

    WindowPorts* factory = ctx.context().windowPorts();
    ASSERT_NE(factory, nullptr);
    ASSERT_TRUE(openMiddevFile(ctx.context(), (f0 / "Acme.middev").string()));
    QWidget* editor = nullptr;
    // openMiddevFile() returns no pointer to the window, so it is looked up by object name among
    // the visible top-level widgets.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "MiddevEditor" && top->isVisible()) editor = top;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "Acme.middev");
    editor->close();
    // A deferred deletion left by close() happens only when its event is sent; afterwards no
    // editor window may remain, hidden or not.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_NE(top->objectName(), "MiddevEditor");

    // A file outside the database is refused with an alert.
    const fs::path stray = ctx.home() / "elsewhere.middev";
    // The content is the same as in the accepted file, so the location alone decides the refusal.
    writeFile(stray, middevFile({{"Acme", "A1"}}));
    EXPECT_FALSE(openMiddevFile(ctx.context(), stray.string()));
    EXPECT_EQ(ctx.ui().messages(), std::vector<std::string>{"Ondrelle cannot edit this middev file"});
}
