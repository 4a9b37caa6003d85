// The document controller and the main window through their real widgets, offscreen.
#include "ApplicationView.h"
#include "GuiShell.h"
#include "TestEnvironment.h"
#include "app/DocumentController.h"
#include "app/HelpView.h"
#include "app/MainWindowView.h"
#include "app/ODDeviceDocument.h"
#include "app/OpenDevice.h"
#include "app/PreviewView.h"
#include "app/WindowPlacement.h"
#include "editors/BankSelectSheetPresenter.h"
#include "editors/BankTabPresenter.h"
#include "editors/BankTabView.h"
#include "editors/BankTableModel.h"
#include "editors/DeviceTabView.h"
#include "editors/MainWindowPresenter.h"
#include "editors/NameListModel.h"
#include "editors/ReassignCSSheetPresenter.h"
#include "midi/MidiTabView.h"
#include "midi/SynthPrefs.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"
#include "util/SettingsKeys.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ondrelle;
using namespace ondrelle::gui;

namespace {

// Runs the application shell offscreen, works its real widgets and checks what the devices, table
// models, settings and saved files hold afterwards. Nearly every test builds an App, which owns a
// temporary home and the shell, opens example files through the document controller and then
// clicks buttons or triggers actions. Questions go either to a scripted interface, whose answers
// must be queued before the action that asks, or to real dialogs, for which whenModal() must be
// armed before the call that opens them. Edits made through table cells finish in later event loop
// turns, so settle() comes before their checks.
const std::string kExamples = OD_SOURCE_DIR "/examples/";
const std::string kMidnam = kExamples + "Acme Tonewheel X1.midnam";
const std::string kCubase = kExamples + "acme tonewheel x1.txt";
const std::string kFreeMIDI = kExamples + "Acme Tonewheel X1";

/// The application in a throwaway home, without the MIDI service, with scripted answers (or Qt's
/// own dialogs when `realDialogs`).
struct App {
    // Declared before the shell because members are destroyed in reverse order: the directory must
    // outlast everything that may still write settings or files into it.
    fakes::TempHome home;
    // Points into the object that the shell's options take over, so it owns nothing. It stays null
    // with `realDialogs`, and tests that pass true must not read alerts, sheets or panels through
    // it.
    fakes::ScriptedUserInterface* ui = nullptr;
    std::unique_ptr<GuiShell> shell;

    // The files passed in are not open yet when the constructor returns. They open on a later
    // event loop turn, so a test must process events before it looks for them.
    explicit App(bool realDialogs = false, std::vector<std::string> files = {}) {
        GuiShell::Options o;
        // Keeping the settings inside the temporary home gives each App a fresh start, so one
        // test's stored tab, save format or recent files cannot change the outcome of another.
        o.settingsFile = home.path() / ".config/Ondrelle/Ondrelle.plist";
        o.files = std::move(files);
        if (!realDialogs) {
            auto scripted = std::make_unique<fakes::ScriptedUserInterface>();
            // The raw pointer has to be taken before the move below, which leaves `scripted`
            // empty.
            ui = scripted.get();
            o.ports.ui = std::move(scripted);
        }
        o.hooks = {};
        shell = std::make_unique<GuiShell>(std::move(o));
        // The override needs the settings that the shell's constructor creates, and has to be in
        // place before start() so that whatever start() sets up already sees the virtual backend.
        shell->context().settings().setOverride("OD_midiBackend", Value("virtual"));
        shell->start();
    }
    ~App() {
        // terminate() needs a living shell, so it comes before the reset. The events are flushed
        // last, once the shell's destructor has queued its own deferred deletions.
        shell->terminate();
        shell.reset();
        // Closed windows go now, not during a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Plain event processing does not deliver deferred deletions posted at the same loop
        // level, which is why they are sent explicitly first. This call then runs whatever those
        // deletions queued in turn.
        QApplication::processEvents();
    }
    DocumentController& docs() { return shell->documents(); }
    MainWindowView& window(ODDeviceDocument& d) {
        // Requires that the document has a window. A test for which the window itself is in
        // question calls docs().windowOf() and checks the pointer, as the revert test does.
        MainWindowView* w = docs().windowOf(d);
        EXPECT_NE(w, nullptr);
        return *w;
    }
    /// A copy of an example in the throwaway home, for tests that save.
    std::string copy(const std::string& example) {
        // The file name is kept, because window titles, the alert texts and the name proposed by
        // the save panel are all compared with it.
        const auto to = home.path() / "work" / std::filesystem::path(example).filename();
        std::filesystem::create_directories(to.parent_path());
        // Overwriting lets a test copy the same example twice and start again from the original
        // bytes.
        std::filesystem::copy_file(example, to, std::filesystem::copy_options::overwrite_existing);
        return to.string();
    }
    // The document belongs to the controller. The reference is good until the document is closed
    // or reverted; after a revert, fetch the document again from documents().
    ODDeviceDocument& open(const std::string& path) {
        ODDeviceDocument* d = docs().openFile(path);
        EXPECT_NE(d, nullptr) << path;
        return *d;
    }
};

QPushButton* button(QWidget* in, const char* name) {
    // The search covers the whole subtree below `in`, so passing the main window reaches buttons
    // in any of its tabs. EXPECT is used because the ASSERT macros return without a value and do
    // not compile in a function that returns one.
    auto* b = in->findChild<QPushButton*>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

QString cell(const QAbstractItemModel* m, int row, int column) {
    return m->data(m->index(row, column), Qt::DisplayRole).toString();
}

void selectRow(QTableView* table, int row) {
    // Replaces the old selection with the full row, as a click on it would, but leaves the view's
    // current index alone. Code that needs the current index as well, such as opening a cell
    // editor, must set it separately.
    table->selectionModel()->select(table->model()->index(row, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

/// Runs `fn` on the first modal widget of type T once it shows (the caller then opens it).
template <class T> void whenModal(std::function<void(T*)> fn) {
    // Held by the application object, because this function returns long before the dialog shows.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, fn] {
        // The cast accepts subclasses: waiting for QDialog also matches a QFileDialog, so ask for
        // the narrower type where it matters.
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible()) return;
        // Stopped before the handler runs. Typing and clicking in the dialog can process events
        // for longer than the 5 ms interval, and a second tick would start the handler again on
        // the same dialog.
        timer->stop();
        // The timer is still emitting its signal here, so it is deleted later rather than at once.
        timer->deleteLater();
        fn(w);
    });
    timer->start();
}

/// Lets queued work run (an editor commits on the next turn, the edit runs on the one after).
void settle() {
    // The chain described above takes at least two turns; four leave room for updates that the
    // edit itself queues.
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

} // namespace

// The title is compared with its "[*]" because windowTitle() returns the raw text; Qt swaps that
// placeholder for the modified mark only when it draws the title. The FreeMIDI example has no file
// extension, so there the reader cannot be chosen by one.
TEST(DocumentWindowTest, EachExampleOpensInAMainWindowWithItsBanks) {
    App app;
    struct Case {
        std::string path;
        std::string reader;
        std::string title;
    };
    for (const Case& c : {Case{kMidnam, "midnam", "Acme Tonewheel X1.midnam[*]"},
                          Case{kCubase, "cubase", "acme tonewheel x1.txt[*]"},
                          Case{kFreeMIDI, "freemidi", "Acme Tonewheel X1[*]"}}) {
        SCOPED_TRACE(c.path);
        ODDeviceDocument& d = app.open(c.path);
        EXPECT_EQ(d.readerUsed(), c.reader);
        EXPECT_TRUE(d.readerSucceeded()) << d.readerError();
        MainWindowView& w = app.window(d);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.windowTitle().toStdString(), c.title);
        EXPECT_FALSE(w.isWindowModified());
        BankTableModel* banks = w.bankTab()->model();
        // Watches the model's signals and indexes for the rest of the iteration. In Fatal mode a
        // broken rule, such as a row count that changes without the matching signals, ends the
        // process at the point where it happens.
        QAbstractItemModelTester tester(banks, QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(banks->rowCount(), int(d.synth()->allBanks().size()));
        // An ASSERT, because the cells of the first rows are read next and would be meaningless in
        // a shorter table.
        ASSERT_GE(banks->rowCount(), 4);
        EXPECT_EQ(cell(banks, 0, 3), "Factory Organs");
        EXPECT_EQ(cell(banks, 0, 4), "8");
        EXPECT_EQ(cell(banks, 1, 2), "1");
        EXPECT_EQ(w.deviceTab()->modeModel()->rowCount(), int(d.synth()->modes().size()));
    }
    EXPECT_EQ(app.docs().documents().size(), 3u);
    // The same file again comes to the front instead of opening twice.
    EXPECT_EQ(app.docs().openFile(kMidnam), app.docs().documents().front());
    EXPECT_EQ(app.docs().documents().size(), 3u);
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(app.ui->alerts.empty()) << app.ui->alerts.front().message;
}

TEST(DocumentWindowTest, TabsFollowTheUserAndTheStoredTab) {
    App app;
    ODDeviceDocument& d = app.open(kMidnam);
    MainWindowView& w = app.window(d);
    // A device without stored settings opens on the Banks tab.
    EXPECT_EQ(w.tabView()->currentIndex(), MainWindowPresenter::kBankTab);
    // One change of tab is followed through three places: the widget, the presenter and the value
    // kept with the device's preferences.
    w.tabView()->setCurrentIndex(MainWindowPresenter::kDeviceTab);
    EXPECT_EQ(w.presenter()->selectedTab(), MainWindowPresenter::kDeviceTab);
    EXPECT_EQ(d.synth()->prefs().lastTab(), MainWindowPresenter::kDeviceTab);
    EXPECT_TRUE(w.deviceTab()->isVisible());

    // The format presets decide the filter button.
    button(&w, "ptDefaultsBtn")->click();
    EXPECT_EQ(app.shell->context().settings().integerForKey(keys::saveFormat), 1);
    EXPECT_TRUE(w.filterButton()->isEnabled());
    // The setting is written directly here, with no button involved. The filter button still turns
    // off, which shows that it follows the stored format and not the clicks: format 1 enables it
    // and format 2 disables it.
    app.shell->context().settings().setInteger(keys::saveFormat, 2);
    EXPECT_FALSE(w.filterButton()->isEnabled());
    button(&w, "dpDefaultsBtn")->click();
    EXPECT_TRUE(w.filterButton()->isEnabled());
}

TEST(DocumentWindowTest, BankCommandsThroughTheWidgetsChangeTheDeviceAndTheTable) {
    App app;
    ODDeviceDocument& d = app.open(kMidnam);
    MainWindowView& w = app.window(d);
    BankTabView* tab = w.bankTab();
    BankTableModel* model = tab->model();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    w.tabView()->setCurrentIndex(MainWindowPresenter::kBankTab);

    // Nothing is selected in a newly opened window, so the command starts out disabled and becomes
    // available with the first selected row.
    QPushButton* del = button(tab, "deleteBank");
    EXPECT_FALSE(del->isEnabled());
    selectRow(tab->table(), 1);
    EXPECT_EQ(tab->presenter().currentIndex(), 1);
    EXPECT_TRUE(del->isEnabled());
    QTest::mouseClick(del, Qt::LeftButton);
    // The example has five banks. Deleting row 1, "Drawbar Sets", leaves four and moves
    // "Favourites" up from row 2 to row 1. No alert is raised on the way, as the count of one
    // after the refused rename below confirms.
    ASSERT_EQ(d.synth()->allBanks().size(), 4u);
    EXPECT_EQ(d.synth()->allBanks()[1]->name(), "Favourites");
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(cell(model, 1, BankTabPresenter::kNameColumn), "Favourites");
    EXPECT_TRUE(d.isDocumentEdited());
    EXPECT_TRUE(w.isWindowModified());

    // Rename in the table's editor; a name in use is refused with the alert and stays.
    const auto rename = [&](int row, const QString& text) {
        const QModelIndex index = model->index(row, BankTabPresenter::kNameColumn);
        selectRow(tab->table(), row);
        // Selecting the row does not move the current index, so it is set here before the editor
        // opens on the same cell.
        tab->table()->setCurrentIndex(index);
        tab->table()->edit(index);
        // An item view creates its cell editors as children of the viewport, so the open editor is
        // found there by type.
        auto* editor = tab->table()->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // The editor starts with the old name. Selecting it all makes the typed text replace that
        // name instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    };
    rename(0, "Organ Presets");
    EXPECT_EQ(d.synth()->allBanks()[0]->name(), "Organ Presets");
    EXPECT_EQ(cell(model, 0, BankTabPresenter::kNameColumn), "Organ Presets");
    // Row 0 took this name just before, so the second rename collides. The bank keeps
    // "Favourites", and exactly one alert is recorded.
    rename(1, "Organ Presets");
    ASSERT_EQ(app.ui->alerts.size(), 1u);
    EXPECT_EQ(app.ui->alerts[0].message, "Banks MUST have unique names");
    EXPECT_EQ(app.ui->alerts[0].info, "\"Organ Presets\" is already in use");
    EXPECT_EQ(d.synth()->allBanks()[1]->name(), "Favourites");

    // The channel set pop-up of a row moves the bank.
    const QModelIndex channels = model->index(3, BankTabPresenter::kChannelsColumn);
    EXPECT_EQ(cell(model, 3, BankTabPresenter::kChannelsColumn), "Rhythm");
    EXPECT_TRUE(model->setData(channels, 0, Qt::EditRole));
    // The move is queued by setData() and not done when it returns. Afterwards the first channel
    // set holds all four remaining banks: the three it had and the one that was in "Rhythm".
    settle();
    EXPECT_EQ(d.synth()->channelSets()[0]->banks().size(), 4u);
}

// The example starts with one mode and two channel sets. Adding a mode selects its new row, and
// the channel set table then switches to that mode, which is why its first row changes to "New
// Channel Set".
TEST(DocumentWindowTest, DeviceTabAddsAModeThroughItsButton) {
    App app;
    ODDeviceDocument& d = app.open(kMidnam);
    DeviceTabView* tab = app.window(d).deviceTab();
    // Both testers stay attached while the button is clicked, because one command changes the rows
    // of both models.
    QAbstractItemModelTester modes(tab->modeModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester sets(tab->chSetModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(tab->chSetModel()->rowCount(), 2);
    button(tab, "addMode")->click();
    ASSERT_EQ(d.synth()->modes().size(), 2u);
    EXPECT_EQ(tab->modeModel()->rowCount(), 2);
    EXPECT_EQ(cell(tab->modeModel(), 1, 0), "New Mode");
    EXPECT_EQ(tab->modeTable()->selectionModel()->selectedRows().front().row(), 1);
    EXPECT_EQ(cell(tab->chSetModel(), 0, 0), "New Channel Set");
    EXPECT_TRUE(button(tab, "deleteMode")->isEnabled());
    EXPECT_TRUE(d.isDocumentEdited());
}

TEST(DocumentWindowTest, ClosingAnEditedDocumentAsksFirstAndKeepsItOnCancel) {
    App app;
    ODDeviceDocument& clean = app.open(kCubase);
    // An unedited document closes without a question. The empty alert list also makes the count of
    // one further down refer to the edited document alone.
    EXPECT_TRUE(app.docs().closeDocument(clean));
    EXPECT_TRUE(app.ui->alerts.empty());

    // This test saves for real, so it works on a copy; writing to the example itself would change
    // the input of the other tests.
    const std::string copy = app.copy(kMidnam);
    ODDeviceDocument& d = app.open(copy);
    MainWindowView* w = app.docs().windowOf(d);
    button(w->deviceTab(), "addMode")->click();
    ASSERT_TRUE(d.isDocumentEdited());
    // Scripted answers are indexes into the alert's buttons as checked below: 0 is Save, 1 is
    // Don't Save and 2 is Cancel.
    app.ui->chooseAnswers = {2}; // Cancel
    w->close();                  // the window's close button asks the document
    ASSERT_EQ(app.ui->alerts.size(), 1u);
    EXPECT_EQ(app.ui->alerts[0].message,
              "Do you want to save the changes you made in \"Acme Tonewheel X1.midnam\"?");
    EXPECT_EQ(app.ui->alerts[0].buttons, (std::vector<std::string>{"Save", "Don't Save", "Cancel"}));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(app.docs().documents().size(), 1u);

    // Don't Save: the file stays as it was.
    const auto before = readFileBytes(copy);
    app.ui->chooseAnswers = {1};
    EXPECT_TRUE(app.docs().closeDocument(d));
    EXPECT_TRUE(app.docs().documents().empty());
    // The bytes are compared with those read before the close, so even a rewrite with a slightly
    // different layout would be noticed.
    EXPECT_EQ(readFileBytes(copy), before);

    // Save writes the file in place, without a panel, and closes.
    ODDeviceDocument& again = app.open(copy);
    button(app.window(again).deviceTab(), "addMode")->click();
    app.ui->chooseAnswers = {0};
    EXPECT_TRUE(app.docs().closeDocument(again));
    // The document already has a file and a format, so saving on close must not open the save
    // panel. A panel request would be recorded here.
    EXPECT_TRUE(app.ui->panels.empty());
    // The added mode is part of the saved file, so the bytes have to differ from those before.
    EXPECT_NE(readFileBytes(copy), before);
}

TEST(DocumentWindowTest, QuitAsksForEveryEditedDocumentAndStopsAtCancel) {
    App app;
    ODDeviceDocument& a = app.open(kMidnam);
    ODDeviceDocument& b = app.open(kCubase);
    app.open(kFreeMIDI); // in front and not edited: closes first, without a question
    button(app.window(a).deviceTab(), "addMode")->click();
    button(app.window(b).deviceTab(), "addMode")->click();
    app.ui->chooseAnswers = {1, 2}; // Don't Save the first asked, Cancel the second
    // closeAll() gives up at the first Cancel and does not bring back what it has closed by then.
    // Here the FreeMIDI document goes without a question, `a` goes with Don't Save, and `b` is
    // kept by Cancel, so two alerts are recorded and one document is left.
    EXPECT_FALSE(app.docs().closeAll());
    EXPECT_EQ(app.ui->alerts.size(), 2u);
    // The edits marked their own documents only (never the one in front): the second asked stays.
    ASSERT_EQ(app.docs().documents().size(), 1u);
    EXPECT_EQ(app.docs().documents()[0], &b);
    // One answer is enough now, since `b` is the only document still open and edited.
    app.ui->chooseAnswers = {1};
    app.shell->window().quitAction()->trigger();
    EXPECT_TRUE(app.docs().documents().empty());
}

TEST(DocumentWindowTest, SaveAsGoesThroughThePanelWithTheFormatChoicesAndRetitlesTheWindow) {
    App app;
    ODDeviceDocument& d = app.open(app.copy(kMidnam));
    button(app.window(d).deviceTab(), "addMode")->click();
    const auto target = app.home.path() / "out.txt";
    // The second value is the chosen format: index 2, Cubase. It has to be queued before the
    // action, which runs the scripted panel and the save before it returns.
    app.ui->panelAnswers.push_back(PanelResult{{target.string()}, 2});
    app.docs().saveAsAction()->trigger();
    ASSERT_EQ(app.ui->panels.size(), 1u);
    // The recorded options keep their callbacks, so the test can still ask them after the save
    // what the real panel would have shown for each choice.
    const PanelOptions& panel = app.ui->panels[0];
    EXPECT_EQ(panel.fileName, "Acme Tonewheel X1.midnam");
    EXPECT_EQ(panel.directory, (app.home.path() / "work").string());
    ASSERT_EQ(panel.choices.size(), 4u);
    // The callback is called right below, and calling an empty std::function throws, so the test
    // stops here if it is not set.
    ASSERT_TRUE(panel.choiceChanged);
    EXPECT_EQ(panel.choiceChanged(1), "Acme Tonewheel X1.midnam");
    // (Asked after the save: the document is the Cubase file written now.)
    EXPECT_EQ(panel.choiceChanged(2), "out.txt");
    EXPECT_EQ(panel.choiceChanged(3), "Tonewheel X1");
    ASSERT_TRUE(panel.shortcutChosen);
    EXPECT_EQ(panel.shortcutChosen(2), (app.home.path() / "Documents/Ondrelle/Cubase").string());
    // The chosen format (Cubase) was written, and the window is clean again.
    const auto written = readFileBytes(target);
    ASSERT_TRUE(written);
    // With a start position of 0, rfind() can match only at the very beginning, which makes this a
    // starts-with check.
    EXPECT_EQ(written->rfind("[cubase parse file]", 0), 0u);
    EXPECT_FALSE(d.isDocumentEdited());
    EXPECT_FALSE(app.window(d).isWindowModified());
    // The title now comes from the new file, so the document has moved over to it and does not
    // merely export a copy.
    EXPECT_EQ(app.window(d).windowTitle(), "out.txt[*]");
    // The list of recent files puts the newest first, and saving under a new name counts as use.
    EXPECT_EQ(app.docs().recentDocuments().front().toStdString(), target.string());
    EXPECT_EQ(app.docs().saveAsAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
}

TEST(DocumentWindowTest, SavePanelProposesTheNameOfTheChosenFormat) {
    App app(true);
    ODDeviceDocument& d = app.open(kMidnam);
    // Filled by the handler while saveDocumentAs() is still blocked in the dialog, and compared
    // once that call is back.
    std::vector<std::string> names;
    std::string folder;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        auto* format = dialog->findChild<QComboBox*>("formatChoice");
        auto* shortcut = dialog->findChild<QComboBox*>("folderShortcut");
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        // Rejecting lets the blocked call return. `names` then stays empty and the comparison
        // below fails, instead of the test hanging.
        if (!format || !shortcut || !name) {
            dialog->reject();
            return;
        }
        names.push_back(name->text().toStdString());
        // Format 0 comes last so that the name has to change back from the FreeMIDI one. With the
        // name read at the start and the one after the folder change, six names are collected.
        for (int i : {1, 2, 3, 0}) {
            format->setCurrentIndex(i);
            names.push_back(name->text().toStdString());
        }
        shortcut->setCurrentIndex(3);
        // Setting the index from code does not emit activated(), which Qt keeps for choices made
        // by the user, so it is sent by hand.
        emit shortcut->activated(3);
        folder = dialog->directory().absolutePath().toStdString();
        // A folder shortcut must move the dialog without touching the proposed name, so the last
        // two entries are equal.
        names.push_back(name->text().toStdString());
        dialog->reject();
    });
    // A rejected panel means that nothing was saved, which the return value reports as false.
    EXPECT_FALSE(app.docs().saveDocumentAs(d));
    // The file's own name in its own format; the names the other formats make.
    EXPECT_EQ(names, (std::vector<std::string>{"Acme Tonewheel X1.midnam", "Acme Tonewheel X1.midnam",
                                               "acme tonewheel x1.txt", "Tonewheel X1",
                                               "Acme Tonewheel X1.midnam", "Acme Tonewheel X1.midnam"}));
    EXPECT_EQ(folder, (app.home.path() / "Documents/Ondrelle/FreeMIDI").string());
}

TEST(DocumentWindowTest, AddBankRunsItsSheetOverTheMainWindow) {
    App app(true);
    ODDeviceDocument& d = app.open(kMidnam);
    MainWindowView& w = app.window(d);
    bool quoteRefused = false;
    bool okDisabledForTakenName = false;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* sheetParent = nullptr;
    whenModal<QDialog>([&](QDialog* sheet) {
        modality = sheet->windowModality();
        sheetParent = sheet->parentWidget();
        auto* name = sheet->findChild<QLineEdit*>("newName");
        auto* bs0 = sheet->findChild<QLineEdit*>("bs0");
        auto* ok = sheet->findChild<QPushButton*>("okButton");
        if (!name || !bs0 || !ok) {
            sheet->reject();
            return;
        }
        // The name grows in three steps. "User" already belongs to a bank, so OK is off; the quote
        // is refused and leaves the text as it was; adding " 2" gives the free name "User 2".
        QTest::keyClicks(name, "User");
        okDisabledForTakenName = !ok->isEnabled();
        QTest::keyClicks(name, "\"");
        quoteRefused = name->text() == "User";
        QTest::keyClicks(name, " 2");
        bs0->selectAll();
        QTest::keyClicks(bs0, "5");
        ok->click();
    });
    // click() does not return until the sheet is closed, so the captured values below are final.
    button(w.bankTab(), "addBtn")->click();
    EXPECT_EQ(modality, Qt::WindowModal);
    EXPECT_EQ(sheetParent, &w);
    EXPECT_TRUE(okDisabledForTakenName);
    EXPECT_TRUE(quoteRefused);
    ASSERT_EQ(d.synth()->allBanks().size(), 6u);
    const BankTableModel* model = w.bankTab()->model();
    // The row is looked up by name, so the test does not depend on where the new bank is placed
    // among the five existing ones.
    int row = -1;
    for (int r = 0; r < model->rowCount(); ++r)
        if (cell(model, r, BankTabPresenter::kNameColumn) == "User 2") row = r;
    ASSERT_GE(row, 0);
    EXPECT_EQ(cell(model, row, BankTabPresenter::kBs0Column), "5");
    // The new bank becomes the current one, ready for the next command.
    EXPECT_EQ(w.bankTab()->presenter().currentIndex(), row);
}

TEST(DocumentWindowTest, ABankDraggedToAnotherDocumentIsCopiedThere) {
    App app;
    ODDeviceDocument& a = app.open(kMidnam);
    ODDeviceDocument& b = app.open(kCubase);
    BankTabView* from = app.window(a).bankTab();
    BankTabView* to = app.window(b).bankTab();
    const std::size_t before = b.synth()->allBanks().size();
    selectRow(from->table(), 1);
    // Calls the model as a drag would. The caller owns the returned object, hence the unique_ptr.
    std::unique_ptr<QMimeData> mime(from->model()->mimeData({from->model()->index(1, 0)}));
    ASSERT_TRUE(mime);
    EXPECT_TRUE(mime->hasFormat(BankTableModel::kBankMimeType));
    EXPECT_EQ(mime->text(), "Drawbar Sets");
    // Row and column -1 with an invalid parent stand for a drop on the view as a whole, not on or
    // between rows, so the receiving document picks the place itself.
    EXPECT_TRUE(to->model()->canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, {}));
    EXPECT_TRUE(to->model()->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, {}));
    ASSERT_EQ(b.synth()->allBanks().size(), before + 1);
    EXPECT_EQ(to->model()->rowCount(), int(before + 1));
    bool shown = false;
    // Only the beginning is compared, because bank names must be unique in a device and the copy
    // may be given a longer name.
    for (int r = 0; r < to->model()->rowCount(); ++r)
        shown = shown || cell(to->model(), r, 3).startsWith("Drawbar Sets");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(b.isDocumentEdited());
    // The drop is a copy: the source keeps its five banks and is not marked as edited.
    EXPECT_FALSE(a.isDocumentEdited());
    EXPECT_EQ(a.synth()->allBanks().size(), 5u);
    // Text from elsewhere is not a bank.
    QMimeData text;
    text.setText("Drawbar Sets");
    EXPECT_FALSE(to->model()->canDropMimeData(&text, Qt::CopyAction, -1, -1, {}));
}

TEST(DocumentWindowTest, CommandLineFilesOpenOnceTheApplicationRunsAndAreRemembered) {
    App app(false, {kMidnam, "/no/such/file.midnam"});
    // Nothing may open during the constructor; the files wait for the first turn of the event
    // loop, run on the next line.
    EXPECT_TRUE(app.docs().documents().empty());
    QApplication::processEvents();
    ASSERT_EQ(app.docs().documents().size(), 1u);
    // The missing file gives one alert, which names it without its folder, and does not keep the
    // other file from opening. It is not remembered either, as the recent list below holds a
    // single entry.
    ASSERT_EQ(app.ui->alerts.size(), 1u);
    EXPECT_EQ(app.ui->alerts[0].message, "The document \"file.midnam\" could not be opened.");
    EXPECT_EQ(app.docs().recentDocuments(), QStringList{QString::fromStdString(kMidnam)});

    // The recent files menu opens a closed document again.
    app.docs().closeDocument(*app.docs().documents().front());
    ASSERT_TRUE(app.docs().documents().empty());
    QMenu* recent = app.docs().recentMenu();
    // The menu is filled when it is about to show. It never appears on screen here, so the signal
    // is sent by hand.
    emit recent->aboutToShow();
    ASSERT_GE(recent->actions().size(), 1);
    EXPECT_EQ(recent->actions().front()->text(), "Acme Tonewheel X1.midnam");
    recent->actions().front()->trigger();
    EXPECT_EQ(app.docs().documents().size(), 1u);

    // The open panel takes several files at once.
    app.ui->panelAnswers.push_back(PanelResult{{kCubase, kFreeMIDI}, 0});
    app.shell->window().openAction()->trigger();
    ASSERT_FALSE(app.ui->panels.empty());
    EXPECT_TRUE(app.ui->panels.back().multiple);
    // The reopened document and the two from the panel make three.
    EXPECT_EQ(app.docs().documents().size(), 3u);
}

TEST(DocumentWindowTest, RevertReopensTheFileWithoutTheEdits) {
    App app;
    ODDeviceDocument* d = &app.open(kMidnam);
    button(app.window(*d).deviceTab(), "addMode")->click();
    app.ui->chooseAnswers = {1}; // Cancel
    // With the Cancel answer the edit survives, so the mode count is still two.
    app.docs().revertDocument(*d);
    EXPECT_EQ(app.docs().documents().front()->synth()->modes().size(), 2u);
    // This time no answer is queued, and the revert goes ahead.
    app.docs().revertDocument(*d);
    ASSERT_EQ(app.docs().documents().size(), 1u);
    // Reverting replaces the document, so the old pointer `d` must not be used from here on and
    // the new one is taken from the controller.
    ODDeviceDocument* again = app.docs().documents().front();
    EXPECT_EQ(again->synth()->modes().size(), 1u);
    EXPECT_FALSE(again->isDocumentEdited());
    EXPECT_NE(app.docs().windowOf(*again), nullptr);
}

TEST(DocumentWindowTest, PreviewShowsTheFileOfTheSaveFormatInTheSharedWindow) {
    App app;
    ODDeviceDocument& d = app.open(kMidnam);
    MainWindowView& w = app.window(d);
    button(&w, "previewBtn")->click();
    // The same preview window serves both clicks: the reference taken here shows the second format
    // as well, without being fetched again.
    PreviewView& preview = app.docs().previewWindow();
    EXPECT_TRUE(preview.isVisible());
    EXPECT_EQ(preview.windowTitle().toStdString(), "Tonewheel X1.midnam Preview");
    EXPECT_TRUE(preview.text().contains("<Model>Tonewheel X1</Model>"));
    // Changing the setting alone selects the Cubase text; the next click on the same button picks
    // it up.
    app.shell->context().settings().setInteger(keys::saveFormat, 2);
    button(&w, "previewBtn")->click();
    EXPECT_EQ(preview.windowTitle().toStdString(), "Tonewheel X1 Cubase Preview");
    EXPECT_TRUE(preview.text().contains("[device name] Tonewheel X1\n"));
    // The preview is not a document window, so closing it leaves the document open.
    preview.close();
    EXPECT_EQ(app.docs().documents().size(), 1u);
}

TEST(DocumentWindowTest, PreviewAsksTheCheckerSheetFirst) {
    App app(true);
    // The fixture registers a patch name list no bank uses.
    ODDeviceDocument& d = app.open(OD_FIXTURES_DIR "/midnam/device_full.midnam");
    MainWindowView& w = app.window(d);
    PreviewView& preview = app.docs().previewWindow();
    QString report;
    // Arms one reply for the next sheet only, so it is called again before each preview.
    // `buttonName` is captured by value because this lambda has returned by the time the sheet
    // opens, while `report` lives in the test.
    const auto answer = [&](const char* buttonName) {
        whenModal<QDialog>([&report, buttonName](QDialog* sheet) {
            if (auto* text = sheet->findChild<QPlainTextEdit*>("errText")) report = text->toPlainText();
            if (auto* b = sheet->findChild<QPushButton*>(buttonName))
                b->click();
            else
                sheet->reject();
        });
    };
    answer("cancelButton");
    button(&w, "previewBtn")->click();
    EXPECT_TRUE(report.contains("Orphaned patch lists (they will NOT be saved) \n\t Bass"))
        << report.toStdString();
    EXPECT_FALSE(preview.isVisible());
    // The same report comes up again, since the cancelled attempt changed nothing. Ignoring it
    // lets the preview appear.
    answer("ignoreButton");
    button(&w, "previewBtn")->click();
    EXPECT_TRUE(preview.isVisible());
}

TEST(DocumentWindowTest, NewWithoutASetupAssistantViewSaysSoAndLeavesNoDocument) {
    App app;
    app.shell->window().newAction()->trigger();
    // The request for the assistant's sheet is recorded even though there is no view to show for
    // it. The message follows, and no half-made document may stay behind.
    ASSERT_EQ(app.ui->sheets, (std::vector<std::string>{"SetupWizard"}));
    ASSERT_EQ(app.ui->alerts.size(), 1u);
    EXPECT_EQ(app.ui->alerts[0].message, "The New Device Setup Assistant is not available");
    EXPECT_TRUE(app.docs().documents().empty());
}

TEST(DocumentWindowTest, AThousandBankDeviceOpensWithoutAWidgetPerRow) {
    App app;
    std::string xml = "<?xml version=\"1.0\"?>\n<MIDINameDocument><MasterDeviceNames>"
                      "<Manufacturer>Acme</Manufacturer><Model>Big Rack</Model>"
                      "<CustomDeviceMode Name=\"All\"><ChannelNameSetAssignments>"
                      "<ChannelNameSetAssign Channel=\"1\" NameSet=\"Main\"/></ChannelNameSetAssignments>"
                      "</CustomDeviceMode><ChannelNameSet Name=\"Main\"><AvailableForChannels>"
                      "<AvailableChannel Channel=\"1\" Available=\"true\"/></AvailableForChannels>";
    for (int b = 0; b < 1024; ++b) {
        // A bank select value has seven bits, so the bank number is split over controllers 0 and
        // 32: bank 1023 gets 1023 / 128 = 7 and 1023 % 128 = 127. The 7 is checked in the table
        // below.
        xml += "<PatchBank Name=\"Bank " + std::to_string(b) +
               "\"><MIDICommands><ControlChange Control=\"0\" Value=\"" + std::to_string(b / 128) +
               "\"/><ControlChange Control=\"32\" Value=\"" + std::to_string(b % 128) +
               "\"/></MIDICommands><PatchNameList Name=\"List " + std::to_string(b) + "\">";
        for (int p = 0; p < 8; ++p)
            xml += "<Patch Number=\"" + std::to_string(p + 1) + "\" Name=\"Sound " + std::to_string(p) +
                   "\" ProgramChange=\"" + std::to_string(p) + "\"/>";
        xml += "</PatchNameList></PatchBank>";
    }
    xml += "</ChannelNameSet></MasterDeviceNames></MIDINameDocument>\n";
    const auto path = app.home.path() / "Big Rack.midnam";
    ASSERT_TRUE(writeFileAtomically(path, xml));

    // Opening in the window against reading the same file into a device, medians of five runs.
    const auto median = [](std::vector<qint64> v) {
        // The vector is passed by value, so sorting does not disturb the order of the runs. With
        // five entries, index 2 is the middle one.
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<qint64> readNs;
    std::vector<qint64> windowNs;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        {
            // The inner scope ends before the clock is read, so the time includes freeing the
            // device again.
            auto opened = openDeviceFile(Context::current(), path);
            ASSERT_TRUE(opened.synth);
        }
        readNs.push_back(t.nsecsElapsed());
        t.restart();
        ODDeviceDocument* doc = app.docs().openFile(path.string());
        ASSERT_NE(doc, nullptr);
        // Bringing the bank table to the front and processing events puts its layout and first
        // painting into the measured time.
        app.window(*doc).tabView()->setCurrentIndex(MainWindowPresenter::kBankTab);
        QApplication::processEvents();
        windowNs.push_back(t.nsecsElapsed());
        // The first four runs close their document, because opening a file that is already open
        // only brings its window forward and would measure nothing. The fifth stays open for the
        // checks below.
        if (run < 4) {
            ASSERT_TRUE(app.docs().closeDocument(*doc));
            QApplication::processEvents();
        }
    }
    ODDeviceDocument& d = *app.docs().documents().front();
    MainWindowView& w = app.window(d);
    BankTabView* tab = w.bankTab();
    ASSERT_EQ(tab->model()->rowCount(), 1024);
    EXPECT_EQ(cell(tab->model(), 1023, 3), "Bank 1023");
    EXPECT_EQ(cell(tab->model(), 1023, 1), "7");
    // Cells are painted, not made of widgets.
    EXPECT_LT(tab->table()->viewport()->findChildren<QWidget*>().size(), 5);
    QElapsedTimer timer;
    timer.start();
    tab->table()->scrollToBottom();
    QApplication::processEvents();
    selectRow(tab->table(), 1000);
    EXPECT_EQ(tab->presenter().currentIndex(), 1000);
    // The times are printed and not checked, since they depend on the machine. What is checked is
    // the number of widgets and the selected row.
    std::printf("1,024 banks: opening in the main window takes %.2f times reading the file into a device "
                "(medians of 5: %.1f ms, %.1f ms); scrolling to the end and selecting %.1f ms\n",
                double(median(windowNs)) / double(median(readNs)), median(windowNs) / 1e6,
                median(readNs) / 1e6, timer.nsecsElapsed() / 1e6);
}

TEST(DocumentWindowTest, AFileOfSeveralModelsAsksWhichOneInItsSheet) {
    App app(true);
    std::string xml =
        "<?xml version=\"1.0\"?>\n<MIDINameDocument><MasterDeviceNames>"
        "<Manufacturer>Acme</Manufacturer><Model>Tonewheel X1</Model><Model>Tonewheel X2</Model>"
        "<CustomDeviceMode Name=\"All\"><ChannelNameSetAssignments>"
        "<ChannelNameSetAssign Channel=\"1\" NameSet=\"Main\"/></ChannelNameSetAssignments>"
        "</CustomDeviceMode><ChannelNameSet Name=\"Main\"><AvailableForChannels>"
        "<AvailableChannel Channel=\"1\" Available=\"true\"/></AvailableForChannels>"
        "</ChannelNameSet></MasterDeviceNames></MIDINameDocument>\n";
    const auto path = app.home.path() / "Both.midnam";
    ASSERT_TRUE(writeFileAtomically(path, xml));
    QStringList offered;
    whenModal<QDialog>([&](QDialog* sheet) {
        auto* popup = sheet->findChild<QComboBox*>("modelPopup");
        auto* ok = sheet->findChild<QPushButton*>("okButton");
        if (!popup || !ok) {
            sheet->reject();
            return;
        }
        // The entries are collected before a choice is made, because accepting the sheet ends its
        // life.
        for (int i = 0; i < popup->count(); ++i)
            offered << popup->itemText(i);
        // The second entry is picked, not the preset first one, so that the result shows the
        // choice was used.
        popup->setCurrentIndex(1);
        ok->click();
    });
    ODDeviceDocument& d = app.open(path.string());
    EXPECT_EQ(offered, (QStringList{"Tonewheel X1", "Tonewheel X2"}));
    EXPECT_EQ(d.synth()->model(), "Tonewheel X2");
    app.ui = nullptr;
    // The file has to be closed first. Opening it while it is still open would return the same
    // document and never reach the question again.
    ASSERT_TRUE(app.docs().closeDocument(d));

    // Cancel in the choice: the file does not open, and nothing is said about it.
    whenModal<QDialog>([](QDialog* sheet) {
        // A sheet without a cancel button is accepted, not rejected: rejecting would count as
        // cancelling and hide that the button is gone.
        if (auto* cancel = sheet->findChild<QPushButton*>("cancelButton"))
            cancel->click();
        else
            sheet->accept();
    });
    EXPECT_EQ(app.docs().openFile(path.string()), nullptr);
    EXPECT_TRUE(app.docs().documents().empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(DocumentWindowTest, BankTableDragsHeaderClicksAndBankSelectCellsReachTheirCommands) {
    App app;
    ODDeviceDocument& d = app.open(kMidnam);
    MainWindowView& w = app.window(d);
    w.tabView()->setCurrentIndex(MainWindowPresenter::kBankTab);
    BankTabView* tab = w.bankTab();
    BankTableModel* model = tab->model();
    QTableView* table = tab->table();

    // A drag of the current bank to between rows 2 and 3 of its own channel name set moves it.
    selectRow(table, 0);
    std::unique_ptr<QMimeData> mime(model->mimeData({model->index(0, 0)}));
    ASSERT_TRUE(mime);
    // Row 3 is the gap in front of row 3. Once the bank is taken out of row 0, the rows above that
    // gap move up by one, so it ends at index 2. The selection moves with it.
    EXPECT_TRUE(model->dropMimeData(mime.get(), Qt::MoveAction, 3, 0, {}));
    EXPECT_EQ(cell(model, 2, BankTabPresenter::kNameColumn), "Factory Organs");
    EXPECT_EQ(d.synth()->allBanks()[2]->name(), "Factory Organs");
    EXPECT_EQ(tab->presenter().selectedRows(), std::vector<int>{2});
    // Not into the other channel name set.
    std::unique_ptr<QMimeData> again(model->mimeData({model->index(2, 0)}));
    ASSERT_TRUE(again);
    // Row 5 is the end of the table, behind the one bank of the second channel set in row 4, so
    // this drop would leave the bank's own set.
    EXPECT_FALSE(model->canDropMimeData(again.get(), Qt::MoveAction, 5, 0, {}));

    // A click into a bank select cell runs the bank select sheet for that bank.
    app.ui->sheetAnswers.push_back([](SheetPresenter& s) {
        // A cast to a reference throws if another sheet asks, so a wrong sheet cannot be answered
        // by mistake.
        auto& sheet = dynamic_cast<BankSelectSheetPresenter&>(s);
        (void)sheet.setBs0Text("9");
        return sheet.ok();
    });
    selectRow(table, 4);
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // table around it.
    const QRect bs0 = table->visualRect(model->index(4, BankTabPresenter::kBs0Column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, bs0.center());
    settle();
    // (Opening asked nothing: the device database question waits in the window.)
    EXPECT_EQ(app.ui->sheets, (std::vector<std::string>{"BankSelectSheetPresenter"}));
    EXPECT_EQ(cell(model, 4, BankTabPresenter::kBs0Column), "9");

    // A click in the channel set header with two banks selected reassigns both.
    table->selectionModel()->select(
        QItemSelection(model->index(0, 0), model->index(1, BankTabPresenter::kChannelsColumn)),
        QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(tab->presenter().selectedRows(), (std::vector<int>{0, 1}));
    app.ui->sheetAnswers.push_back([](SheetPresenter& s) {
        auto& sheet = dynamic_cast<ReassignCSSheetPresenter&>(s);
        sheet.selectIndex(1);
        return sheet.ok();
    });
    // The signal is sent directly, without a mouse click, which could alter the selection of two
    // rows that the command works on.
    emit table->horizontalHeader()->sectionClicked(BankTabPresenter::kChannelsColumn);
    settle();
    ASSERT_EQ(app.ui->sheets.size(), 2u);
    EXPECT_EQ(app.ui->sheets[1], "ReassignCSSheetPresenter");
    // One bank was in this set and two were moved in, which gives three. The table's own cells are
    // counted below to check that the view agrees with the device.
    EXPECT_EQ(d.synth()->channelSets()[1]->banks().size(), 3u);
    int rhythm = 0;
    for (int r = 0; r < model->rowCount(); ++r)
        rhythm += cell(model, r, BankTabPresenter::kChannelsColumn) == "Rhythm";
    EXPECT_EQ(rhythm, 3);
}

TEST(DocumentWindowTest, ChannelSetAndBankSelectSheetsCheckWhatIsTyped) {
    App app(true);
    ODDeviceDocument& d = app.open(kMidnam);
    MainWindowView& w = app.window(d);

    QString freeText;
    QString afterBadChannels;
    whenModal<QDialog>([&](QDialog* sheet) {
        auto* name = sheet->findChild<QLineEdit*>("newName");
        auto* channels = sheet->findChild<QLineEdit*>("chanField");
        auto* ok = sheet->findChild<QPushButton*>("okButton");
        if (!name || !channels || !ok) {
            sheet->reject();
            return;
        }
        // The field opens with the channels no set uses. Here 1-3 and 10 are taken, which leaves
        // 4-9 and 11-16.
        freeText = channels->text();
        // A channel another set has is not taken; the field goes back to the free channels.
        channels->setText("2-5");
        // Text set from code does not emit editingFinished(), so it is sent by hand to start the
        // check. "2-5" overlaps the taken channels 2 and 3.
        emit channels->editingFinished();
        afterBadChannels = channels->text();
        QTest::keyClicks(name, "Bass Pedals");
        channels->setText("11-12");
        emit channels->editingFinished();
        ok->click();
    });
    button(w.deviceTab(), "addChSet")->click();
    EXPECT_EQ(freeText, "4-9, 11-16");
    EXPECT_EQ(afterBadChannels, freeText);
    ASSERT_EQ(d.synth()->channelSets().size(), 3u);
    EXPECT_EQ(d.synth()->channelSets()[2]->name(), "Bass Pedals");
    EXPECT_EQ(d.synth()->channelSets()[2]->channels().onChannelString(), "11-12");
    EXPECT_EQ(cell(w.deviceTab()->chSetModel(), 2, 0), "Bass Pedals");

    // The bank select sheet refuses what is not "-" or 0-127.
    w.tabView()->setCurrentIndex(MainWindowPresenter::kBankTab);
    BankTabView* tab = w.bankTab();
    selectRow(tab->table(), 0);
    QString refused;
    bool okWhileEmpty = true;
    whenModal<QDialog>([&](QDialog* sheet) {
        auto* bs0 = sheet->findChild<QLineEdit*>("bs0");
        auto* error = sheet->findChild<QLabel*>("errorLabel");
        auto* ok = sheet->findChild<QPushButton*>("okButton");
        if (!bs0 || !error || !ok) {
            sheet->reject();
            return;
        }
        bs0->selectAll();
        // "12" is valid, and the next key would make it 128, one above the highest value. That key
        // is refused, so the field keeps "12" and the error label says why.
        QTest::keyClicks(bs0, "12");
        QTest::keyClicks(bs0, "8"); // 128
        refused = bs0->text() + " " + error->text();
        bs0->clear();
        // The comma expression clicks OK and then takes the visibility, so the result is true only
        // if the sheet was open before the click and is still open after it.
        okWhileEmpty = sheet->isVisible() && (ok->click(), sheet->isVisible());
        QTest::keyClicks(bs0, "127");
        ok->click();
    });
    QTest::mouseClick(
        tab->table()->viewport(), Qt::LeftButton, {},
        tab->table()->visualRect(tab->model()->index(0, BankTabPresenter::kBs0Column)).center());
    // By the end of this call the sheet has run and closed, so the captured texts are complete.
    settle();
    EXPECT_EQ(refused, "12 invalid number");
    EXPECT_TRUE(okWhileEmpty); // OK with an empty field leaves the sheet open
    EXPECT_EQ(cell(tab->model(), 0, 1), "127");
    EXPECT_EQ(d.synth()->allBanks()[0]->bankSelect().bankSelectString(0), "127");
}

TEST(DocumentWindowTest, MidiTabSwitchIsTheMidiOnSetting) {
    App app;
    ODDeviceDocument& d = app.open(kMidnam);
    MainWindowView& w = app.window(d);
    auto* midiSwitch = w.midiTab()->findChild<QCheckBox*>("midiSwitch");
    auto* synthPopUp = w.midiTab()->findChild<QComboBox*>("synthPopUp");
    ASSERT_NE(midiSwitch, nullptr);
    ASSERT_NE(synthPopUp, nullptr);
    // Every destination and "None", which is chosen without a stored port.
    ASSERT_GE(synthPopUp->count(), 1);
    // "None" is the last entry, after however many destinations there are, so it is found from the
    // end of the list.
    EXPECT_EQ(synthPopUp->itemText(synthPopUp->count() - 1), "None");
    EXPECT_EQ(synthPopUp->currentText(), "None");
    Settings& settings = app.shell->context().settings();
    EXPECT_TRUE(midiSwitch->isChecked());
    midiSwitch->click();
    // The link is checked both ways: the click writes the setting, and the write on the next line
    // moves the switch.
    EXPECT_FALSE(settings.boolForKey(keys::midiOn));
    settings.setBool(keys::midiOn, true);
    EXPECT_TRUE(midiSwitch->isChecked());
    // Without ports, the tab says why the lists are empty and what to start.
    auto* keyboardPopUp = w.midiTab()->findChild<QComboBox*>("keyboardPopUp");
    const bool noPorts = synthPopUp->count() == 1 && keyboardPopUp->count() == 1;
    // isHidden() tells whether the note itself was hidden. isVisible() would also be false just
    // because the MIDI tab is not in front. The number of ports may differ between machines, so
    // both outcomes are accepted as long as they match the lists.
    EXPECT_EQ(!w.midiTab()->serviceNote()->isHidden(), noPorts);
    if (noPorts) {
        EXPECT_TRUE(w.midiTab()->serviceNote()->text().startsWith("No MIDI service is running"));
    }
}

TEST(DocumentWindowTest, WindowMenuListsTheOpenDocuments) {
    App app;
    app.open(kMidnam);
    ODDeviceDocument& b = app.open(kCubase);
    button(app.window(b).deviceTab(), "addMode")->click();
    QMenu* menu = app.shell->window().windowMenu();
    const auto titles = [menu] {
        // The menu is rebuilt when it is about to show, so each call sees the documents open at
        // that moment.
        emit menu->aboutToShow();
        QStringList out;
        for (QAction* a : menu->actions())
            if (a->property("odDocumentItem").toBool() && !a->isSeparator()) out << a->text();
        return out;
    };
    // An edited document is marked with a star at the end of its entry.
    EXPECT_EQ(titles(), (QStringList{"Acme Tonewheel X1.midnam", "acme tonewheel x1.txt*"}));
    // Shown again, the menu does not repeat itself.
    EXPECT_EQ(titles().size(), 2);
    app.ui->chooseAnswers = {1};
    app.docs().closeDocument(b);
    EXPECT_EQ(titles(), QStringList{"Acme Tonewheel X1.midnam"});
    // Other windows follow the documents.
    HelpView* help = app.shell->showHelp();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(titles(), (QStringList{"Acme Tonewheel X1.midnam", "Ondrelle Help"}));
}

TEST(DocumentWindowTest, ViewMenuSwitchesTabsAndTheControlNamesPaneOfTheFrontWindow) {
    App app;
    MainWindowView& w = app.window(app.open(kMidnam));
    QMenu* view = app.shell->window().viewMenu();
    // Fills the menu and updates its check marks before the actions are read.
    emit view->aboutToShow();
    const QList<QAction*> actions = view->actions();
    actions[1]->trigger(); // Device
    EXPECT_EQ(w.tabView()->currentIndex(), MainWindowPresenter::kDeviceTab);
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+2")));
    QAction* controlNames = view->findChild<QAction*>("controlNamesAction");
    ASSERT_NE(controlNames, nullptr);
    EXPECT_TRUE(controlNames->isChecked());
    // Triggering the checked action unchecks it. The pane of the front window and the stored
    // setting must both follow.
    controlNames->trigger();
    EXPECT_FALSE(w.controlNamesShown());
    EXPECT_FALSE(app.shell->context().settings().boolForKey("OD_controlNamesShown"));
}

TEST(DocumentWindowTest, TheControlNamesPaneIsAResizableDockThatKeepsItsHeightAndItsClosing) {
    App app;
    ODDeviceDocument& d = app.open(kMidnam);
    MainWindowView& w = app.window(d);
    QDockWidget* dock = w.controlNamesDock();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), "Control Names");
    EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetClosable);
    EXPECT_FALSE(dock->features() & QDockWidget::DockWidgetFloatable);
    EXPECT_EQ(w.dockWidgetArea(dock), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(dock->isAncestorOf(w.controllerArea()));
    w.resize(820, 720);
    w.show();
    // The dock gets its real height only once the window is laid out and shown, so the sizes below
    // are not read earlier.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_GE(dock->height(), 200) << "room for a dozen of the 128 rows";
    EXPECT_GT(w.tabView()->height(), dock->height()) << "the tabs keep most of the window";

    // The user's height is kept; the close button hides the pane until the View menu shows it.
    w.resizeDocks({dock}, {320}, Qt::Vertical);
    QApplication::processEvents();
    // The layout may not grant exactly 320, so the height it did give is remembered and compared
    // later.
    const int height = dock->height();
    dock->close();
    EXPECT_FALSE(w.controlNamesShown());
    EXPECT_FALSE(app.shell->context().settings().boolForKey("OD_controlNamesShown"));
    QMenu* view = app.shell->window().viewMenu();
    // The pane was closed by its own button, not through the menu, so the check mark has to be
    // brought up to date here. Triggering an action that still looked checked would turn the pane
    // off again.
    emit view->aboutToShow();
    QAction* controlNames = view->findChild<QAction*>("controlNamesAction");
    ASSERT_NE(controlNames, nullptr);
    EXPECT_FALSE(controlNames->isChecked());
    controlNames->trigger();
    EXPECT_TRUE(w.controlNamesShown());
    EXPECT_TRUE(app.shell->context().settings().boolForKey("OD_controlNamesShown"));
    ASSERT_TRUE(app.docs().closeDocument(d));

    // The next window opens with that height.
    MainWindowView& again = app.window(app.open(kMidnam));
    // The same window size as before, so that the two dock heights can be compared; two pixels of
    // rounding are allowed.
    again.resize(820, 720);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    ASSERT_NE(again.controlNamesDock(), nullptr);
    EXPECT_TRUE(again.controlNamesShown());
    EXPECT_NEAR(again.controlNamesDock()->height(), height, 2);
}

TEST(DocumentWindowTest, HelpShowsTheUserGuide) {
    App app;
    HelpView* help = app.shell->showHelp();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->browser()->toPlainText().contains("Ondrelle user guide"));
}

TEST(DocumentWindowTest, TheStartWindowOffersTheRecentFilesAndStandsInWhileNoDocumentIsOpen) {
    App app;
    ApplicationView& start = app.shell->window();
    EXPECT_TRUE(start.isVisible());
    // The temporary home has no history, so the list starts empty and the single entry below comes
    // from the file opened in this test.
    EXPECT_EQ(start.recentList()->count(), 0);
    ODDeviceDocument& d = app.open(kCubase);
    // A document's window takes the start window's place.
    EXPECT_FALSE(start.isVisible());
    ASSERT_EQ(start.recentList()->count(), 1);
    EXPECT_EQ(start.recentList()->item(0)->text(), "acme tonewheel x1.txt");
    EXPECT_TRUE(app.docs().closeDocument(d));
    EXPECT_TRUE(start.isVisible());
    // Enter on a recent file opens it.
    start.recentList()->setCurrentRow(0);
    // Selecting a row does not activate it; the signal stands in for the Enter key.
    emit start.recentList()->itemActivated(start.recentList()->item(0));
    ASSERT_EQ(app.docs().documents().size(), 1u);
    EXPECT_EQ(app.docs().documents().front()->displayName(), "acme tonewheel x1.txt");
    EXPECT_NE(start.findChild<QPushButton*>("startOpen"), nullptr);
    EXPECT_NE(start.findChild<QPushButton*>("startNew"), nullptr);
}

TEST(WindowPlacementTest, FramesGoWhollyOnScreenCentredWhenUnplacedAndCascaded) {
    const QRect screen(0, 0, 1000, 800);
    struct Case {
        const char* what;
        QRect frame;
        // Frames already in use. The last case passes them as 1 by 1 rectangles, so it is their
        // top-left corners that count. A frame that would start on such a corner moves on by 28
        // pixels in both directions until it is free: 300,250 to 328,278 to 356,306.
        std::vector<QRect> others;
        bool centre;
        // Centring gives (1000 - 400) / 2 = 300 and (800 - 300) / 2 = 250. A frame beyond the
        // bottom right is pushed back to 1000 - 400 = 600 and 800 - 300 = 500. One larger than the
        // screen is cut down to it.
        QRect placed;
    } cases[] = {
        {"centred", QRect(0, 0, 400, 300), {}, true, QRect(300, 250, 400, 300)},
        {"off the bottom right", QRect(900, 700, 400, 300), {}, false, QRect(600, 500, 400, 300)},
        {"larger than the screen", QRect(-50, -50, 1200, 900), {}, false, QRect(0, 0, 1000, 800)},
        {"on another of its kind",
         QRect(100, 100, 400, 300),
         {QRect(100, 100, 400, 300)},
         false,
         QRect(128, 128, 400, 300)},
        {"on two of its kind",
         QRect(300, 250, 400, 300),
         {QRect(300, 250, 1, 1), QRect(328, 278, 1, 1)},
         true,
         QRect(356, 306, 400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placedFrame(c.frame, screen, c.others, c.centre), c.placed);
    }
}

TEST(WindowPlacementTest, DocumentWindowsOpenOnScreenOnTheBanksTabAndDoNotCoverEachOther) {
    App app;
    MainWindowView& a = app.window(app.open(kMidnam));
    MainWindowView& b = app.window(app.open(kCubase));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (MainWindowView* w : {&a, &b}) {
        EXPECT_TRUE(screen.contains(w->geometry())) << w->geometry().x() << "," << w->geometry().y();
        EXPECT_EQ(w->tabView()->currentIndex(), MainWindowPresenter::kBankTab);
    }
    // Both windows would otherwise start in the same place, so different corners show that the
    // second one was moved aside.
    EXPECT_NE(a.geometry().topLeft(), b.geometry().topLeft());
}

TEST(WindowPlacementTest, AFrameKeptUnderTheWindowsFormerClassNameStillPlacesIt) {
    App app;
    // The braces matter: with round ones this line would declare a function and create no window.
    HelpView probe(QString{});
    // An uneven size that a default is unlikely to have, so a match at the end can only come from
    // the stored geometry.
    probe.resize(517, 389);
    const QByteArray g = probe.saveGeometry();
    // A settings file written when the help window's class had its former name.
    const std::string former = std::string(keys::framePrefix) + "ondrelle::gui::HelpWindow"; // rename: keep
    // Written before the help window is first shown, because the stored frame is applied while it
    // opens.
    app.shell->context().settings().setObject(former, Value(Value::Data(g.begin(), g.end())));
    HelpView* help = app.shell->showHelp();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->size(), QSize(517, 389));
}

TEST(DocumentWindowTest, OpenAndSavePanelsNameTheirFormatsAndHaveRoom) {
    App app(true);
    QStringList filters;
    QString title;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        title = dialog->windowTitle();
        dialog->reject();
    });
    app.shell->window().openAction()->trigger();
    EXPECT_EQ(title, "Open");
    // The list is indexed below, so the test stops here if it is too short.
    ASSERT_GE(filters.size(), 6);
    EXPECT_EQ(filters[0], "All supported files (*)");
    EXPECT_EQ(filters[1], "MIDNAM files (*.midnam)");
    EXPECT_TRUE(filters.contains("Cubase scripts (*.txt)"));
    EXPECT_EQ(filters.back(), "All files (*)");

    ODDeviceDocument& d = app.open(kMidnam);
    QSize size;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        size = dialog->size();
        dialog->reject();
    });
    // The handler rejects the dialog, so nothing is written to the example file itself.
    EXPECT_FALSE(app.docs().saveDocumentAs(d));
    EXPECT_EQ(title, "Save \"Acme Tonewheel X1.midnam\" As");
    EXPECT_GE(size.width(), 760);
}

TEST(DocumentWindowTest, TheBankTabChoosesTheChannelSetNewBanksGoInto) {
    App app;
    ODDeviceDocument& d = app.open(kMidnam);
    QComboBox* chooser = app.window(d).bankTab()->channelSetChooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->count(), int(d.synth()->channelSets().size()));
    EXPECT_EQ(chooser->itemText(1).toStdString(), d.synth()->channelSets()[1]->name());
    chooser->setCurrentIndex(1);
    // Sent by hand, because changing the index from code does not count as a choice by the user.
    emit chooser->activated(1);
    EXPECT_EQ(d.synth()->currentChannelSet(), d.synth()->channelSets()[1]);
    // The chooser must still show the new set after the device has changed and the tab has been
    // updated.
    EXPECT_EQ(chooser->currentIndex(), 1);
}
