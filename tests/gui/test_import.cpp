// The import browser through its widgets, on a folder of two small MIDNAM files.
#include "FakeMidiDevice.h"
#include "QtWindowPorts.h"
#include "TestEnvironment.h"
#include "editors/EditorPorts.h"
#include "formats/import/ImportBrowserPresenter.h"
#include "importer/ImportBrowserView.h"
#include "midi/GlobalPrefs.h"
#include "midi/SynthPrefs.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "notes/ListWindows.h"
#include "test_notes_support.h"
#include "util/Log.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>

#include <filesystem>
#include <fstream>

using namespace ondrelle;
using namespace ondrelle::gui;
using namespace ondrelle::gui::test;

namespace {

namespace fs = std::filesystem;

// Drives an import browser window from the folder scan to the changed banks, and checks both the
// widgets and the device's own data. The fixture writes the two documents below into an Acme
// folder and builds a device with banks named Piano and Strings; open() then asks the port factory
// for the browser and finds its window. Selecting a file fills the list table, lists are matched
// to banks, and Import writes the patches of the matched lists. The second test points the browser
// at an empty folder instead. Both tests count how often the closing callback runs.
const char* const kX1 = R"(<?xml version="1.0" encoding="UTF-8"?>
<MIDINameDocument>
  <MasterDeviceNames>
    <Manufacturer>Acme</Manufacturer>
    <Model>X1</Model>
    <PatchNameList Name="Piano">
      <Patch Number="1" Name="Concert Grand" ProgramChange="0"/>
      <Patch Number="2" Name="Honky" ProgramChange="1"/>
    </PatchNameList>
    <PatchBank Name="Strings">
      <PatchNameList>
        <Patch Number="1" Name="Violins" ProgramChange="0"/>
        <Patch Number="2" Name="Violas" ProgramChange="1"/>
        <Patch Number="3" Name="Cellos" ProgramChange="2"/>
      </PatchNameList>
    </PatchBank>
  </MasterDeviceNames>
</MIDINameDocument>
)";

// Same manufacturer, other model: this file lies in the same Acme folder as the X1 one, so only
// the model can keep it out of the file table.
const char* const kOther = R"(<MIDINameDocument><MasterDeviceNames><Manufacturer>Acme</Manufacturer>
<Model>Z9</Model><PatchNameList Name="Zed"><Patch Number="1" Name="z" ProgramChange="0"/></PatchNameList>
</MasterDeviceNames></MIDINameDocument>)";

// Reads the bank itself and not a table, so a check made with it shows what the import stored.
std::vector<std::string> patchNames(const ODBank& bank) {
    std::vector<std::string> out;
    for (const auto& p : bank.patches())
        out.emplace_back(p->name());
    return out;
}

// Google Test builds a new fixture for each test, so the banks, the window and the closed count
// start afresh.
class ImportView : public testing::Test {
protected:
    ImportView() {
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        ctx.settings().setOverride("OD_saveFormat", Value(0));
        // This has to be set before open(), which hands the browser a manufacturer and a model but
        // no folder.
        ctx.settings().setObject("OD_defaultPatchFolders",
                                 Value(Value::Array{Value((ctx.home() / "patches").string())}));
        const fs::path acme = ctx.home() / "patches" / "Acme";
        fs::create_directories(acme);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the browser reads it.
        std::ofstream(acme / "x1.midnam") << kX1;
        std::ofstream(acme / "z9.midnam") << kOther;

        synth->setDocument(&document);
        synth->setManufacturer("Acme");
        synth->setModel("X1");
        Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
        auto set = std::make_shared<ODChannelSet>();
        set->setChannels("1");
        set->setName("Main");
        synth->addChannelNameSet(set);
        auto old = ODPatch::create();
        old->setName("Old");
        // Piano starts with one patch so that the import can be seen to replace it: afterwards the
        // bank holds Concert Grand and Honky, and Old is gone.
        synth->newUserBankNamed("Piano")->setPatches({old});
        synth->newUserBankNamed("Strings");
        synth->setStartingUp(false);
        // Cleared after the banks and the channel set are in place, so a dirty flag seen later
        // comes from the test's own steps.
        synth->prefs().setSynthDirty(false);
        factory = &QtWindowPorts::install(ctx.context());
    }
    // Returns null when the factory makes no port or when no visible browser window is found, so
    // callers assert on the result before using it.
    ImportBrowserView* open() {
        TableData params = TableData::cols({"manufacturer", "model"});
        params.addRow();
        params.setObjectForField(Value("Acme"), "manufacturer");
        params.setObjectForField(Value("X1"), "model");
        port = factory->makeImportBrowser(*synth, params, [this] { ++closed; });
        if (!port) return nullptr;
        port->bringToFront();
        // The port gives no access to its widget here, so the window is looked up among the
        // application's visible top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<ImportBrowserView*>(w); b && b->isVisible()) return b;
        return nullptr;
    }

    LogCapture log;
    fakes::TestContext ctx;
    fakes::FakeMidiDocument document;
    // Members are destroyed in reverse order: the testers and the port go before the device, and
    // the device before the document and the context.
    std::unique_ptr<ODSynth> synth = std::make_unique<ODSynth>();
    QtWindowPorts* factory = nullptr;
    std::shared_ptr<TabWindowPort> port;
    int closed = 0;
    ModelTesters testers;
};

TEST_F(ImportView, ScansListsAndImportsIntoTheChosenBanks) {
    ImportBrowserView* w = open();
    ASSERT_NE(w, nullptr);
    testers.add(w->fileTable());
    testers.add(w->listTable());
    // Only the file of the device's model is listed; the scan's bar went to the end and is gone.
    EXPECT_EQ(column(w->fileTable(), ImportBrowserPresenter::kFile), (std::vector<std::string>{"x1.midnam"}));
    // The test runs no event loop of its own before this check, so the scan has to be complete
    // when open() returns.
    EXPECT_EQ(w->progressBar()->value(), 100);
    EXPECT_FALSE(w->progressBar()->isVisible());
    EXPECT_FALSE(child<QPushButton>(*w, "importButton")->isEnabled());

    selectRow(w->fileTable(), 0);
    EXPECT_TRUE(log.contains("Adding midnam: " + (ctx.home() / "patches").string() + "/Acme/x1.midnam"));
    // The PatchNameList directly under the device gives P and the PatchBank gives B; the counts 2
    // and 3 further down are their Patch entries.
    EXPECT_EQ(column(w->listTable(), ImportBrowserPresenter::kType), (std::vector<std::string>{"P", "B"}));
    EXPECT_EQ(column(w->listTable(), ImportBrowserPresenter::kName),
              (std::vector<std::string>{"Piano", "Strings"}));
    EXPECT_EQ(column(w->listTable(), ImportBrowserPresenter::kCount), (std::vector<std::string>{"2", "3"}));
    // Lists named like a bank are proposed for it, which enables Import at once.
    EXPECT_EQ(column(w->listTable(), ImportBrowserPresenter::kDestination),
              (std::vector<std::string>{"Piano", "Strings"}));
    EXPECT_TRUE(child<QPushButton>(*w, "importButton")->isEnabled());

    // The destination pop-up of the second row takes it out of the import.
    auto* popup = qobject_cast<QComboBox*>(
        w->listTable()->indexWidget(w->listTable()->model()->index(1, ImportBrowserPresenter::kDestination)));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->itemText(0).toStdString(), "(No destination bank selected)");
    // Three entries: the one for no destination and the device's two banks.
    EXPECT_EQ(popup->count(), 3);
    popup->setCurrentIndex(0);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so the
    // test sends the signal itself.
    emit popup->activated(0);
    EXPECT_EQ(column(w->listTable(), ImportBrowserPresenter::kDestination)[1],
              "(No destination bank selected)");

    click(*w, "importButton");
    EXPECT_EQ(patchNames(*synth->allBanks()[0]), (std::vector<std::string>{"Concert Grand", "Honky"}));
    // Strings was empty before and stays so, because its row no longer had a destination when
    // Import was clicked.
    EXPECT_TRUE(synth->allBanks()[1]->patches().empty());
    EXPECT_TRUE(synth->prefs().synthDirty());

    // Deselecting the file takes its rows away; Cancel closes and tells the bank tab once.
    selectRow(w->fileTable(), -1);
    EXPECT_EQ(w->listTable()->model()->rowCount(), 0);
    click(*w, "cancelButton");
    // Runs the events that closing may have posted, so a second, late callback would show up in
    // the count.
    QApplication::processEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(port.use_count() >= 1);
}

TEST_F(ImportView, ChoosingAnotherFolderScansItAgain) {
    ImportBrowserView* w = open();
    ASSERT_NE(w, nullptr);
    const fs::path elsewhere = ctx.home() / "elsewhere";
    fs::create_directories(elsewhere / "Acme");
    // The answer is queued before the click, because the folder panel is asked for while the click
    // is being handled.
    ctx.ui().panelAnswers.push_back(PanelResult{{elsewhere.string()}, 0});
    click(*w, "chooseFolder");
    ASSERT_FALSE(ctx.ui().panels.empty());
    EXPECT_EQ(ctx.ui().panels.back().title, "Browse MIDNAM Folder");
    EXPECT_EQ(w->fileTable()->model()->rowCount(), 0);
    // The manufacturer's folder is added to the chosen one, which is why the test created an Acme
    // folder inside it.
    EXPECT_EQ(child<QLabel>(*w, "folderLabel")->text().toStdString(), elsewhere.string() + "/Acme/");
    // The empty list says why.
    EXPECT_EQ(child<QLabel>(*w, "statusLabel")->text().toStdString(),
              "There are no MIDNAM files in " + elsewhere.string() +
                  "/Acme/. Choose Folder... to browse another folder.");
    // Closing the window directly, without the Cancel button, also has to run the callback exactly
    // once.
    w->close();
    EXPECT_EQ(closed, 1);
}

} // namespace
