/*
 * Tests the application shell and the Qt classes beneath it: startup and shutdown, the menus, the
 * preferences panel, message boxes and folder panels, and the event loop. The shell tests use a
 * scripted user interface, so a file panel is answered from a queue that has to be filled before
 * the click. The QtUserInterface tests open real modal dialogs, whose calls block until they are
 * answered; each test therefore sets a zero timer first, and its handler runs inside the dialog's
 * own loop, looks at the dialog and closes it.
 */
#include "GuiShell.h"
#include "QtEventLoop.h"
#include "QtUserInterface.h"
#include "TestEnvironment.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/SettingsKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ondrelle;
using namespace ondrelle::gui;

namespace {

// Builds a shell in a temporary home but does not start it, so a test can still write settings
// before it calls start(). The home is declared first and so outlives the shell.
struct Shell {
    fakes::TempHome home;
    // Owned by the shell once the ports are moved into it, so it is valid only as long as the
    // shell.
    fakes::ScriptedUserInterface* ui = nullptr;
    std::unique_ptr<GuiShell> shell;

    explicit Shell(std::vector<std::string> files = {}, bool subsystems = false) {
        GuiShell::Options o;
        o.settingsFile = home.path() / ".config/Ondrelle/Ondrelle.plist";
        o.files = std::move(files);
        auto scripted = std::make_unique<fakes::ScriptedUserInterface>();
        // The raw pointer is kept before the move, since the unique_ptr is empty afterwards.
        ui = scripted.get();
        o.ports.ui = std::move(scripted);
        // By default the hooks are emptied, so the shell starts without the subsystems' steps.
        // With subsystems set, the hooks that Options brings along stay.
        if (!subsystems) o.hooks = {};
        shell = std::make_unique<GuiShell>(std::move(o));
    }
};

// Returns the texts in menu order without the separators, so regrouping a menu does not break a
// comparison.
std::vector<std::string> actionTexts(const QMenu* menu) {
    std::vector<std::string> out;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) out.push_back(a->text().toStdString());
    return out;
}

} // namespace

// Compares the startup log and the menus as whole lists, so an additional or reordered entry fails
// as well as a missing one.
TEST(GuiShellTest, StartsThroughTheSequenceWithMenusAndNoDocumentWindow) {
    LogCapture log;
    Shell s({"/some/where/Device.midnam"});
    s.shell->start();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Ondrelle Starting Up - ODLogging:on",
                                                     "set a default format", "applicationDidFinishLaunching",
                                                     "applicationShouldOpenUntitledFile"}));
    EXPECT_EQ(s.shell->context().settings().integerForKey(keys::saveFormat), 0);
    EXPECT_TRUE(s.shell->context().settings().boolForKey(keys::emptyBanks));
    EXPECT_EQ(s.shell->delegate().launchFiles(), (std::vector<std::string>{"/some/where/Device.midnam"}));

    ApplicationView& w = s.shell->window();
    EXPECT_TRUE(w.isVisible());
    std::vector<std::string> menus;
    for (const QAction* a : w.menuBar()->actions())
        menus.push_back(a->text().toStdString());
    EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&Edit", "&View", "&Window", "&Help"}));
    EXPECT_EQ(actionTexts(w.fileMenu()),
              (std::vector<std::string>{"New...", "Open...", "Open Recent", "Import Patches...",
                                        "Export Sibelius Sound Set...", "Export", "Close", "Save",
                                        "Save As...", "Revert to Saved...", "Quit"}));
    EXPECT_EQ(actionTexts(w.viewMenu()),
              (std::vector<std::string>{"Banks", "Device", "MIDI", "Note Lists", "Control Names"}));
    EXPECT_EQ(actionTexts(w.windowMenu()),
              (std::vector<std::string>{"Minimize", "Bank Categories...", "Audition Player",
                                        "Update Device Database"}));
    // The File commands answer their keys in every window, also those without a menu bar.
    for (QAction* a : w.fileMenu()->actions()) {
        // Actions without a shortcut are passed over, as the context matters only where there is a
        // key.
        if (!a->shortcut().isEmpty()) {
            EXPECT_EQ(a->shortcutContext(), Qt::ApplicationShortcut) << a->text().toStdString();
        }
    }
    EXPECT_EQ(actionTexts(w.helpMenu()), (std::vector<std::string>{"Ondrelle Help", "About Ondrelle"}));
    EXPECT_NE(std::find(actionTexts(w.editMenu()).begin(), actionTexts(w.editMenu()).end(), "Preferences..."),
              actionTexts(w.editMenu()).end());
    // The only visible top-level window is the application window.
    int visible = 0;
    // Top-level widgets also include hidden ones such as menus, so only the visible are counted.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) ++visible;
    EXPECT_EQ(visible, 1);

    log.clear();
    s.shell->terminate();
    // The second call must do nothing: the log may hold the termination line once only.
    s.shell->terminate();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"applicationWillTerminate"}));
}

// Starts with the default hooks in place. The subsystems may log lines of their own, so only the
// first line and the presence of one other are fixed, not the whole log.
TEST(GuiShellTest, StartsWithEverySubsystemsStartupSteps) {
    Shell s({}, true);
    // The in-process MIDI backend: no system service is touched.
    Value stored;
    stored["OD_midiBackend"] = "virtual";
    // The settings folder need not exist in a fresh home, and the file has to be there before
    // start() for the startup to find the backend in it.
    std::filesystem::create_directories(s.shell->context().settings().file().parent_path());
    ASSERT_TRUE(writeFileAtomically(s.shell->context().settings().file(), plist::toXml(stored)));
    LogCapture log;
    s.shell->start();
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Ondrelle Starting Up - ODLogging:on");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "applicationDidFinishLaunching"), lines.end());
    // gtest evaluates the streamed message only when the check fails, that is when there is an
    // alert, so front() is not called on an empty list.
    EXPECT_TRUE(s.ui->alerts.empty()) << s.ui->alerts.front().message;
    EXPECT_TRUE(s.shell->window().isVisible());
    log.clear();
    s.shell->terminate();
    EXPECT_TRUE(log.contains("applicationWillTerminate"));
}

// Works in both directions: a click in the panel must reach the settings, and a setting changed
// from outside must show in the panel.
TEST(GuiShellTest, PreferencesPanelEditsSettingsAndFollowsPresets) {
    Shell s;
    s.shell->start();
    s.shell->window().preferencesAction()->trigger();
    PreferencesDialog* panel = s.shell->preferencesPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // An exact count, so adding or removing an option means changing this number too.
    EXPECT_EQ(panel->findChildren<QCheckBox*>().size(), 16);

    Settings& settings = s.shell->context().settings();
    QCheckBox* midi = panel->checkBox("OD_midiOn");
    ASSERT_NE(midi, nullptr);
    EXPECT_TRUE(midi->isChecked());
    midi->click();
    EXPECT_FALSE(settings.boolForKey(keys::midiOn));
    // A second Settings object reads the same file, which proves that the click was written to
    // disk and not only kept in memory.
    Settings stored(settings.file());
    stored.load();
    EXPECT_FALSE(stored.boolForKey(keys::midiOn));

    // The options come in groups; the presets are one choice, the save format.
    QTabWidget* groups = panel->groups();
    ASSERT_NE(groups, nullptr);
    QStringList titles;
    for (int i = 0; i < groups->count(); ++i)
        titles << groups->tabText(i);
    EXPECT_EQ(titles, (QStringList{"Saving", "Folders", "MIDI", "Editing"}));
    // This key must have no check box of its own; checkBox() gives null for it.
    EXPECT_EQ(panel->checkBox("OD_ptDefaults"), nullptr);
    QComboBox* format = panel->saveFormatChoice();
    EXPECT_EQ(format->currentIndex(), 0);
    // Changing the format in the settings has two effects to check: the combo box moves to 1, and
    // the preset that comes with it switches the empty banks option off.
    settings.setInteger(keys::saveFormat, 1);
    EXPECT_EQ(format->currentIndex(), 1);
    EXPECT_FALSE(panel->checkBox("OD_emptyBanks")->isChecked());
    EXPECT_EQ(panel->presetNote()->text(), "Choosing it sets the write options Pro Tools reads best.");
    // Choosing the same format again puts its preset back.
    panel->checkBox("OD_emptyBanks")->click();
    EXPECT_TRUE(settings.boolForKey(keys::emptyBanks));
    // activated is also emitted when the user picks the entry that is already chosen, which an
    // index change signal would not report. That is what lets the preset be applied again.
    emit format->activated(1);
    EXPECT_FALSE(panel->checkBox("OD_emptyBanks")->isChecked());
    // The MIDI service is a choice, the connection tool a field.
    QComboBox* backend = panel->midiBackendChoice();
    // Finds the entry by its stored value and not by its visible text. setCurrentIndex() does not
    // emit activated, so the signal follows by hand.
    backend->setCurrentIndex(backend->findData("alsa"));
    emit backend->activated(backend->currentIndex());
    EXPECT_EQ(settings.stringForKey(keys::midiBackend), "alsa");
    panel->midiSetupToolField()->setText("qjackctl");
    // setText() does not count as finished editing, so this signal stands in for Return or leaving
    // the field.
    emit panel->midiSetupToolField()->editingFinished();
    EXPECT_EQ(settings.stringForKey("OD_midiSetupTool"), "qjackctl");

    auto* cubase = panel->findChild<QLineEdit*>("cubasePath");
    ASSERT_NE(cubase, nullptr);
    EXPECT_EQ(cubase->text().toStdString(), s.home.path().string() + "/Documents/Ondrelle/Cubase");
    // Queued before the click, which asks for the folder at once.
    s.ui->panelAnswers.push_back(PanelResult{{"/chosen/cubase"}, 0});
    panel->findChild<QPushButton*>("cubaseChoose")->click();
    EXPECT_EQ(s.ui->panels.back().title, "Select the Cubase patchfile folder");
    EXPECT_EQ(cubase->text().toStdString(), "/chosen/cubase");
    s.shell->terminate();
}

// Answers real message boxes and checks that markup and format signs in the texts are shown as
// they are.
TEST(QtUserInterfaceTest, AlertsShowTheirTextsLiterallyAndAnswer) {
    fakes::TempHome home;
    QtUserInterface ui;
    std::string seenText, seenInfo;
    auto answerWith = [&](QMessageBox::StandardButton button) {
        // Must be armed before the alert is called, because that call does not return until the
        // box is answered. The button is captured by value since the handler runs after answerWith
        // has returned.
        QTimer::singleShot(0, qApp, [&, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenText = box->text().toStdString();
            // Cleared on each run, so an alert without an informative text does not show the one
            // from before.
            seenInfo.clear();
            // This is the object name Qt itself gives the label for the informative text. The
            // label may be absent, which leaves seenInfo empty.
            if (auto* info = box->findChild<QLabel*>("qt_msgbox_informativelabel")) {
                EXPECT_EQ(info->textFormat(), Qt::PlainText);
                seenInfo = info->text().toStdString();
            }
            box->button(button)->click();
        });
    };
    answerWith(QMessageBox::Cancel);
    EXPECT_FALSE(ui.alert("Unable to write to folder: /x", "<b>Check</b> %@"));
    EXPECT_EQ(seenText, "Unable to write to folder: /x");
    EXPECT_EQ(seenInfo, "<b>Check</b> %@");
    answerWith(QMessageBox::Ok);
    EXPECT_TRUE(ui.alert("Sure?", ""));
    EXPECT_EQ(seenText, "Sure?");
    EXPECT_EQ(seenInfo, "");

    QTimer::singleShot(0, qApp, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->buttons().size(), 2);
        // QMessageBox does not promise to list its buttons in the order they were added, so the
        // wanted one is found by its text.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "Digidesign") b->click();
    });
    // The answer is the position in the list of choices: MOTU would be 0, Digidesign is 1.
    EXPECT_EQ(ui.choose("Both", "Pick", {"MOTU", "Digidesign"}), 1);
}

// Opens the folder panel twice, once accepted with a folder and once rejected, which must give no
// result.
TEST(QtUserInterfaceTest, FolderPanelShowsItsTextsAndStartsInTheNearestFolder) {
    fakes::TempHome home;
    const auto chosen = home.path() / "Patches";
    std::filesystem::create_directories(chosen);
    QtUserInterface ui;
    PanelOptions o;
    o.title = "Select the MOTU patchfile folder";
    o.message = "(The outer folder that contains all the MOTU patchfiles)";
    o.prompt = "Choose";
    o.directory = (home.path() / "Documents/Ondrelle/MIDNAM").string(); // not there yet
    QTimer::singleShot(0, qApp, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle().toStdString(), o.title);
        // None of Documents, Ondrelle and MIDNAM exists, so the panel has to climb three levels to
        // the home folder.
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), home.path().string());
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept).toStdString(), "Choose");
        bool messageShown = false;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (label->text().toStdString() == o.message) messageShown = true;
        EXPECT_TRUE(messageShown);
        dialog->selectFile(QString::fromStdString(chosen.string()));
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto result = ui.folderPanel(o);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->paths.size(), 1u);
    EXPECT_EQ(std::filesystem::path(result->paths[0]), chosen);

    // A single-shot timer fires once, so the second panel needs its own.
    QTimer::singleShot(0, qApp, [] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    EXPECT_FALSE(ui.folderPanel(o));
}

// Checks that posted tasks wait for the loop and that a repeating timer can be cancelled from
// inside its own callback.
TEST(QtEventLoopTest, PostedTasksAndTimersRunInQtsLoop) {
    QtEventLoop loop;
    std::vector<int> ran;
    loop.post([&] { ran.push_back(1); });
    // post() must only queue the task; it runs when the events are processed.
    EXPECT_TRUE(ran.empty());
    QApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{1}));

    int fired = 0;
    // Declared ahead of the call because the callback captures it by reference and reads the value
    // that repeatingTimer() returns only after the callback has been made.
    EventLoop::TimerId id = 0;
    id = loop.repeatingTimer(0.01, [&] {
        if (++fired == 3) loop.cancelTimer(id);
    });
    EXPECT_NE(id, 0u);
    // At 10 ms a firing, 200 ms would leave room for about 20, so a count of exactly 3 shows that
    // the cancelling took effect.
    QTest::qWait(200);
    EXPECT_EQ(fired, 3);
}
