// The device database's windows installed into the running application: File New goes through
// the setup assistant to a main window, and the device tab's middev button opens the editor.
#include "GuiShell.h"
#include "QtUserInterface.h"
#include "TestEnvironment.h"
#include "app/DatabaseNoticeBar.h"
#include "app/DocumentController.h"
#include "app/MainWindowView.h"
#include "app/ODDeviceDocument.h"
#include "devicedb/ODDeviceDB.h"
#include "devicedb/ODMiddevEntry.h"
#include "editors/DeviceTabView.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

using namespace ondrelle;
using namespace ondrelle::gui;
namespace fs = std::filesystem;

namespace {

// Runs the whole application shell in a temporary home with one known device, Acme A1, in its
// database. The home is declared before the shell, so the folder outlasts everything that writes
// into it.
struct RunningApp {
    fakes::TempHome home;
    std::unique_ptr<GuiShell> shell;

    RunningApp() {
        GuiShell::Options o;
        o.settingsFile = home.path() / ".config/Ondrelle/Ondrelle.plist";
        o.hooks = {};
        shell = std::make_unique<GuiShell>(std::move(o));
        // The virtual backend is set before start(), so that start-up already finds it.
        shell->context().settings().setOverride("OD_midiBackend", Value("virtual"));
        shell->start();
        // One manufacturer's middev file in the MIDI Devices folder.
        const Value::Array folders = shell->context().settings().arrayForKey("OD_defaultMiddevFolders");
        // The folder setting may begin with a tilde, which the file system calls do not expand
        // themselves.
        const fs::path dir = expandTilde(folders.at(0).toString());
        fs::create_directories(dir);
        ODMiddevEntry e;
        e.midiDeviceType().manufacturer = "Acme";
        e.midiDeviceType().model = "A1";
        e.receives().maxChannels = "16";
        EXPECT_TRUE(writeFileAtomically(
            dir / "Acme.middev", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MIDIDeviceTypes>\n\n\t" +
                                     e.xmlDescriptionWithBreak("\n") + "\n\n</MIDIDeviceTypes>"));
        // The file was written after start(), so the database learns of it only through this scan.
        shell->context().instance<ODDeviceDB>().scanForMiddevFiles();
    }
    ~RunningApp() {
        // The order matters: the shell ends its work, is destroyed, and the events it left behind
        // are then handled before the home folder goes.
        shell->terminate();
        shell.reset();
        QApplication::processEvents();
    }
};

/// Runs `fn` on the assistant once its modal window shows.
void whenAssistantShows(std::function<void(QDialog*)> fn) {
    // The assistant blocks its caller in a modal event loop, so the test cannot drive it from the
    // next statement. A timer set up beforehand fires inside that loop and does the driving.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, fn] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Other modal windows, and an assistant that is not yet visible, are passed over until the
        // next tick.
        if (!w || !w->isVisible() || w->objectName() != "SetupWizard") return;
        // The timer stops before the callback runs, because clicks in there may handle events and
        // a further tick would start the callback a second time.
        timer->stop();
        // This code runs inside the timer's own signal, so the timer is deleted later rather than
        // on the spot.
        timer->deleteLater();
        fn(w);
    });
    timer->start();
}

} // namespace

TEST(DeviceDBAppTest, FileNewWalksTheAssistantAddsTheEntryAndOpensTheDevice) {
    RunningApp app;
    std::vector<int> pages;
    whenAssistantShows([&pages](QDialog* d) {
        auto* step = d->findChild<QStackedWidget*>("step");
        auto* mfg = d->findChild<QComboBox*>("mfgBox");
        auto* model = d->findChild<QComboBox*>("modelBox");
        auto* next = d->findChild<QPushButton*>("next");
        // Rejecting the dialog ends the modal loop; returning with it still open would leave
        // newDocument() waiting for good.
        if (!step || !mfg || !model || !next) {
            d->reject();
            return;
        }
        mfg->setEditText("Acme");
        model->setEditText("New One");
        // The page is noted before each click, and the limit of four keeps a step that refuses to
        // advance from looping forever.
        for (int i = 0; i < 4 && d->isVisible(); ++i) {
            pages.push_back(step->currentIndex());
            next->click();
        }
    });
    // This returns only when the assistant has closed, so the callback may safely refer to the
    // local page list.
    app.shell->documents().newDocument();
    // Names, the middev note, the channel name set choice, then Go.
    EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 4}));
    // The database key is manufacturer and model joined without a separator: "Acme" and "New One"
    // give "AcmeNew One".
    EXPECT_TRUE(app.shell->context().instance<ODDeviceDB>().deviceExists("AcmeNew One"));
    ASSERT_EQ(app.shell->documents().documents().size(), 1u);
    ODDeviceDocument* doc = app.shell->documents().documents().front();
    ASSERT_NE(doc->synth(), nullptr);
    EXPECT_EQ(doc->synth()->manufacturer(), "Acme");
    EXPECT_EQ(doc->synth()->model(), "New One");
    MainWindowView* w = app.shell->documents().windowOf(*doc);
    ASSERT_NE(w, nullptr);

    // The device tab's middev button opens the editor on the new entry.
    auto* middev = w->deviceTab()->findChild<QPushButton*>("middevBtn");
    ASSERT_NE(middev, nullptr);
    middev->click();
    // The editor is a window of its own, so it is looked for among the top-level widgets, not
    // below the main window.
    QWidget* editor = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "MiddevEditor" && top->isVisible()) editor = top;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "Acme.middev");
    EXPECT_EQ(editor->findChild<QComboBox*>("modelPopup")->currentText(), "New One");
    // Nobody typed a channel count in the assistant; 16 is what the new entry was created with.
    EXPECT_EQ(editor->findChild<QLineEdit*>("rcvChF")->text(), "16");
}

TEST(DeviceDBAppTest, FileNewCancelledInTheAssistantLeavesNoDocument) {
    RunningApp app;
    whenAssistantShows([](QDialog* d) {
        if (auto* cancel = d->findChild<QPushButton*>("cancel"))
            cancel->click();
        else
            d->reject();
    });
    app.shell->documents().newDocument();
    QApplication::processEvents();
    EXPECT_TRUE(app.shell->documents().documents().empty());
}

TEST(DeviceDBAppTest, EscapeCancelsTheAssistant) {
    RunningApp app;
    whenAssistantShows([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    app.shell->documents().newDocument();
    QApplication::processEvents();
    EXPECT_TRUE(app.shell->documents().documents().empty());
    // Escape has to close the assistant as well as refuse the document, or the application would
    // stay blocked.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(DeviceDBAppTest, AFileWithoutEntryOpensAtOnceAndItsNoticeRunsTheAssistant) {
    RunningApp app;
    ODDeviceDocument* d = app.shell->documents().openFile(OD_SOURCE_DIR "/examples/Acme Tonewheel X1.midnam");
    ASSERT_NE(d, nullptr);
    MainWindowView* w = app.shell->documents().windowOf(*d);
    ASSERT_NE(w, nullptr);
    // No modal step stood before the window: the question is a notice in it.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    DatabaseNoticeBar* bar = w->databaseNotice();
    ASSERT_NE(bar, nullptr);
    // isHidden() asks for the widget's own state, so the result does not depend on whether the
    // window around it is shown.
    EXPECT_FALSE(bar->isHidden());
    std::vector<std::string> titles;
    std::vector<int> pages;
    whenAssistantShows([&](QDialog* dialog) {
        auto* step = dialog->findChild<QStackedWidget*>("step");
        auto* next = dialog->findChild<QPushButton*>("next");
        if (!step || !next) {
            dialog->reject();
            return;
        }
        // The device's names stay as they are: OK adds the entry, then OK ends the assistant.
        for (int i = 0; i < 2 && dialog->isVisible(); ++i) {
            titles.push_back(dialog->windowTitle().toStdString() + " / " + next->text().toStdString());
            pages.push_back(step->currentIndex());
            next->click();
        }
    });
    // The click opens the assistant and returns after it closes, so the recorded titles and pages
    // are complete below.
    bar->addButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Locate Device in Database / OK", "Locate Device in Database / OK"}));
    EXPECT_EQ(pages, (std::vector<int>{0, 1}));
    EXPECT_TRUE(app.shell->context().instance<ODDeviceDB>().deviceExists("AcmeTonewheel X1"));
    // The same document stays open; the notice has gone.
    ASSERT_EQ(app.shell->documents().documents().size(), 1u);
    EXPECT_EQ(app.shell->documents().documents().front(), d);
    EXPECT_TRUE(bar->isHidden());
}

TEST(DeviceDBAppTest, TheNoticeCanBeDismissedOnceOrForGood) {
    RunningApp app;
    auto& docs = app.shell->documents();
    ODDeviceDocument* d = docs.openFile(OD_SOURCE_DIR "/examples/Acme Tonewheel X1.midnam");
    ASSERT_NE(d, nullptr);
    // Not Now hides this one notice and leaves the setting on, which is why the next file without
    // an entry shows its own.
    docs.windowOf(*d)->databaseNotice()->notNowButton()->click();
    EXPECT_TRUE(docs.windowOf(*d)->databaseNotice()->isHidden());
    EXPECT_TRUE(app.shell->context().settings().boolForKey("OD_askDeviceDatabase"));
    ODDeviceDocument* e = docs.openFile(OD_SOURCE_DIR "/examples/acme tonewheel x1.txt");
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(docs.windowOf(*e)->databaseNotice()->isHidden());
    // Don't Ask turns the setting off for the whole application, so the third file opens with its
    // notice hidden.
    docs.windowOf(*e)->databaseNotice()->dontAskButton()->click();
    EXPECT_FALSE(app.shell->context().settings().boolForKey("OD_askDeviceDatabase"));
    ODDeviceDocument* f = docs.openFile(OD_SOURCE_DIR "/examples/Acme Tonewheel X1");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(docs.windowOf(*f)->databaseNotice()->isHidden());
}
