#include "GuiShell.h"
#include "TestEnvironment.h"
#include "app/DocumentController.h"
#include "app/MainWindowView.h"
#include "app/ODDeviceDocument.h"
#include "editors/BankTabView.h"
#include "editors/DeviceTabView.h"
#include "editors/FoundWindowController.h"
#include "editors/ODMainWindow.h"
#include "editors/ODPatchListController.h"
#include "editors/PatchListWindows.h"
#include "model/ODChannelSet.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "util/Log.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondrelle;
using namespace ondrelle::gui;

namespace {

/// The application with the editor windows installed, one example device open.
struct App {
    LogCapture quiet;
    fakes::TempHome home;
    std::unique_ptr<GuiShell> shell;
    ODDeviceDocument* document = nullptr;

    App() {
        GuiShell::Options o;
        o.deviceDatabaseWindows = false;
        o.settingsFile = home.path() / ".config/Ondrelle/Ondrelle.plist";
        o.ports.ui = std::make_unique<fakes::ScriptedUserInterface>();
        o.hooks = {};
        shell = std::make_unique<GuiShell>(std::move(o));
        shell->context().settings().setOverride("OD_midiBackend", Value("virtual"));
        installPatchListWindows(shell->context(), shell->qtUserInterface());
        shell->start();
        document = shell->documents().openFile(OD_SOURCE_DIR "/examples/Acme Tonewheel X1.midnam");
    }
    ~App() {
        if (document && !document->closed()) closePatchListWindowsOf(shell->context(), *document->synth());
        // The closed windows go now, while the context their presenters use is still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell->terminate();
        shell.reset();
        QApplication::processEvents();
    }
    PatchListWindows& windows() { return shell->context().instance<PatchListWindows>(); }
    MainWindowView& main() { return *shell->documents().windowOf(*document); }
};

TEST(PatchListWiringTest, TheBankTabsOpenAndTheDeviceTabsFindOpenTheseWindows) {
    App app;
    ASSERT_NE(app.document, nullptr);
    BankTabView* tab = app.main().bankTab();
    ASSERT_GT(tab->table()->model()->rowCount(), 0);
    tab->table()->selectionModel()->select(tab->table()->model()->index(0, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    auto* open = tab->findChild<QPushButton*>("openBtn");
    ASSERT_NE(open, nullptr);
    open->click();
    ASSERT_EQ(app.windows().editors().size(), 1u);
    PatchListWindow* editor = app.windows().editors().front();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->editor().synth(), app.document->synth());
    ASSERT_NE(editor->editor().patchList(), nullptr);
    EXPECT_GT(editor->model()->rowCount(), 0);
    open->click();
    EXPECT_EQ(app.windows().editors().size(), 1u) << "one window per list";

    auto* find = app.main().deviceTab()->findChild<QPushButton*>("finderBtn");
    ASSERT_NE(find, nullptr);
    find->click();
    ASSERT_EQ(app.windows().finders().size(), 1u);
    PatchFinderWindow* finder = app.windows().finders().front();
    EXPECT_EQ(&finder->finder().synth(), app.document->synth());
    EXPECT_EQ(finder->windowTitle(), FoundWindowController::kInitialTitle);

    // A closing document takes its editor and finder windows with it.
    closePatchListWindowsOf(app.shell->context(), *app.document->synth());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(app.windows().editors().empty());
    EXPECT_TRUE(app.windows().finders().empty());
}

TEST(PatchListWiringTest, TheDeviceTabsListsOpenTheEditorAndItsNoteNamesSetTheSetsList) {
    App app;
    ASSERT_NE(app.document, nullptr);
    DeviceTabView* tab = app.main().deviceTab();
    QTableView* lists = tab->listsTable();
    ASSERT_GT(lists->model()->rowCount(), 1);
    lists->selectionModel()->select(lists->model()->index(1, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    auto* edit = tab->findChild<QPushButton*>("openList");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isEnabled());
    edit->click();
    ASSERT_EQ(app.windows().editors().size(), 1u);
    const std::string name = lists->model()->index(1, 0).data().toString().toStdString();
    EXPECT_EQ(app.windows().editors().front()->editor().patchList(),
              app.document->synth()->patchListNamed(name));
    EXPECT_FALSE(tab->findChild<QPushButton*>("addList")->isVisible()); // a device's lists follow its banks

    auto* noteNames = tab->findChild<QComboBox*>("noteListChoice");
    ASSERT_NE(noteNames, nullptr);
    ASSERT_GE(noteNames->count(), 2);
    emit noteNames->activated(1);
    const SynthVC& device = app.main().presenter()->synthVC();
    ASSERT_TRUE(device.selectedChannelSet());
    EXPECT_EQ(device.selectedChannelSet()->noteList(), app.document->synth()->noteLists().front());
    EXPECT_EQ(noteNames->currentIndex(), 1);
}

} // namespace
