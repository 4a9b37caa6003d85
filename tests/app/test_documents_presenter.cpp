// The open, save and close flows of the application, through the scripted user interface.
#include "FakeWindowPorts.h"
#include "TestEnvironment.h"
#include "app/DocumentsPresenter.h"
#include "app/ODDeviceDocument.h"
#include "midi/SynthPrefs.h"
#include "model/ODBank.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"
#include "util/SettingsKeys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ondrelle {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// Records what the presenter asks of the windows, one line per call.
class RecordingView final : public DocumentsViewPort {
public:
    void showDocumentWindow(ODDeviceDocument& d) override {
        // The notice flag is read at the moment of the call, so "+notice" tells that it was set
        // before the window was shown.
        log.push_back("show " + DocumentsPresenter::titleOf(d) + (d.databaseNoticeShown() ? " +notice" : ""));
    }
    void closeDocumentWindows(ODDeviceDocument& d) override { log.push_back("close " + d.displayName()); }
    // Title changes have their own list, so tests that match the whole log are not disturbed by
    // them.
    void documentChanged(ODDeviceDocument& d) override { titles.push_back(DocumentsPresenter::titleOf(d)); }
    std::vector<std::string> log;
    std::vector<std::string> titles;
};

// One bank with one patch, the smallest file the tests can edit. They rely on "Grand" being the
// first patch of the first bank.
const std::string kFreeMIDI = "\"Pianos\" #1 -P (0, 1) [1-16]\r(0) \"Grand\"\r\r";

class DocumentsPresenterTest : public ::testing::Test {
protected:
    DocumentsPresenterTest() {
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        // The documents' requests reach the presenter as the front end's window ports hand them on.
        auto& windows = fakes::FakeWindowPorts::install(ctx.context()).documents;
        // The handlers capture the fixture and call docs, which is already built when the
        // constructor body runs, as members are initialised first.
        windows.showSetupAssistant = [this](ODDeviceDocument& d, const std::string& t) {
            docs.showSetupAssistant(d, t);
        };
        windows.showMainWindow = [this](ODDeviceDocument& d) { docs.showMainWindow(d); };
        windows.documentClosed = [this](ODDeviceDocument& d) { docs.documentClosed(d); };
        windows.revertWithFileName = [this](ODDeviceDocument& d, const std::string& path) {
            docs.revertWithFileName(d, path);
        };
    }

    // Creates the folders in the name, so "Acme/X1" works directly. Binary mode keeps the carriage
    // returns as given, and the temporary stream closes at the end of its statement, so the file
    // is complete before its path is returned.
    fs::path write(const std::string& name, const std::string& bytes) {
        const auto path = ctx.home() / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Needs a bank with at least one patch. Besides the new name it sets the dirty mark, so the
    // document counts as changed when a test closes or reverts it.
    static void edit(ODDeviceDocument& d, const std::string& name) {
        d.synth()->allBanks()[0]->patches()[0]->setName(name);
        d.synth()->prefs().setSynthDirty(true);
    }

    // The order of these members matters: docs is built from ctx and view, so it comes last and is
    // destroyed first, while both still exist.
    fakes::TestContext ctx;
    RecordingView view;
    DocumentsPresenter docs{ctx.context(), view};
};

TEST_F(DocumentsPresenterTest, OpeningShowsEachFileOnceAndSaysWhyAFileDidNotOpen) {
    const auto path = write("Acme/X1", kFreeMIDI);
    ODDeviceDocument* d = docs.openFile(path.string());
    ASSERT_NE(d, nullptr);
    EXPECT_THAT(view.log, ElementsAre("show X1 +notice"));
    // The same file by another name comes to the front instead of opening twice.
    EXPECT_EQ(docs.openFile((ctx.home() / "Acme/../Acme/X1").string()), d);
    EXPECT_EQ(docs.documents().size(), 1u);
    EXPECT_EQ(docs.openFile((ctx.home() / "missing").string()), nullptr);
    // Exactly one alert also shows that the two successful opens raised none.
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "The document \"missing\" could not be opened.");
    // The list holds the file once, in canonical form: opening it by its second name adds no
    // entry, and neither does the missing file.
    EXPECT_EQ(docs.recentDocuments(), std::vector<std::string>{fs::weakly_canonical(path).string()});
    // Device type files go to their editor.
    std::vector<std::string> middev;
    docs.setOpenMiddevFile([&middev](const std::string& p) { middev.push_back(p); });
    // Null is no failure here: the path goes to the handler unchanged and no document is made,
    // even though the file does not exist.
    EXPECT_EQ(docs.openFile("/x/Acme.middev"), nullptr);
    EXPECT_THAT(middev, ElementsAre("/x/Acme.middev"));
}

TEST_F(DocumentsPresenterTest, ADamagedFileOpensRecoveredWithOneReportOfItsErrorAndRepairs) {
    // Truncated inside a mode whose channel set is never defined.
    const auto path =
        write("cut.midnam", "<?xml version=\"1.0\"?>\n<MIDINameDocument><Author>A</Author>\n"
                            "<MasterDeviceNames><Manufacturer>Acme</Manufacturer><Model>T1</Model>\n"
                            "<CustomDeviceMode Name=\"Mode\"><ChannelNameSetAssignments>\n"
                            "<ChannelNameSetAssign Channel=\"1\" NameSet=\"Nowhere\"/>\n"
                            "</ChannelNameSetAssignments></CustomDeviceMode>\n<PatchBank");
    ODDeviceDocument* d = docs.openFile(path.string());
    ASSERT_NE(d, nullptr);
    // A damaged file still yields a document, marked as recovered, and the mark becomes part of
    // its title.
    EXPECT_TRUE(d->isRecovered());
    EXPECT_EQ(DocumentsPresenter::titleOf(*d), "cut.midnam (recovered)");
    ASSERT_EQ(ctx.ui().alerts.size(), 1u) << ctx.ui().alerts[1].message;
    const auto& report = ctx.ui().alerts[0];
    EXPECT_EQ(report.message, "\"cut.midnam\" could not be read completely.");
    EXPECT_THAT(report.info, HasSubstr("Line 7, column "));
    EXPECT_THAT(report.info, HasSubstr("recovered document"));
    // The mode assigns channel 1 to "Nowhere", which the file does not define, so the repair is
    // listed in the same alert as the read error.
    EXPECT_THAT(
        report.info,
        HasSubstr("Repaired:\n- Mode: \"Mode\" has no ChannelSet: Ondrelle will create a default set"));
    // The notice of an unknown device waits in the window; it is no modal step.
    EXPECT_THAT(view.log, ElementsAre("show cut.midnam (recovered) +notice"));
}

TEST_F(DocumentsPresenterTest, ReadingReportsAreMadeOnlyWhenThereIsSomethingToSay) {
    // A complete read without messages gives no report at all, so there is no empty alert to show.
    EXPECT_EQ(readingReport("a.midnam", true, "", {}), std::nullopt);
    // The reader's own alert is replaced by its located error; a repeated repair is listed once.
    const auto r =
        readingReport("a.midnam", true, "",
                      {{"a.midnam contains XML errors", "x"}, {"\rRepair one", ""}, {"\rRepair one", ""}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, "\"a.midnam\" was repaired while it was read.");
    // Of the three messages only one line remains: the XML errors entry is dropped, the equal
    // repairs are merged, and the leading carriage return is removed.
    EXPECT_EQ(r->info, "Save the document to keep the repairs.\n\nRepaired:\n- Repair one");
}

TEST_F(DocumentsPresenterTest, SaveAsMovesTitleRecentFilesAndTheCloseQuestionToTheFileWritten) {
    const auto path = write("Acme/X1", kFreeMIDI);
    ODDeviceDocument* d = docs.openFile(path.string());
    ASSERT_NE(d, nullptr);
    edit(*d, "Grand 2");
    const auto target = ctx.home() / "Other.midnam";
    // The answer must be queued before the call, because the scripted panel takes it while
    // saveDocumentAs runs.
    ctx.ui().panelAnswers.push_back(PanelResult{{target.string()}, 0});
    ASSERT_TRUE(docs.saveDocumentAs(*d));
    EXPECT_EQ(view.titles.back(), "Other.midnam");
    EXPECT_EQ(docs.recentDocuments().front(), fs::weakly_canonical(target).string());
    // Save now writes the MIDNAM file in place.
    edit(*d, "Grand 3");
    ASSERT_TRUE(docs.saveDocument(*d));
    // Still the one panel from Save As: saving again asks for no name.
    EXPECT_EQ(ctx.ui().panels.size(), 1u);
    EXPECT_NE(readFileBytes(target)->find("Grand 3"), std::string::npos);
    // The file first opened must stay untouched once the document has moved to its new name.
    EXPECT_EQ(readFileBytes(path)->find("Grand 3"), std::string::npos);
    // The close question names it too; Cancel keeps the document.
    edit(*d, "Grand 4");
    // Answers are button positions counted from zero, so 2 is the third button, Cancel. The close
    // is refused and the document stays open for the next step.
    ctx.ui().chooseAnswers.push_back(2);
    EXPECT_FALSE(docs.closeDocument(*d));
    EXPECT_EQ(ctx.ui().alerts.back().message,
              "Do you want to save the changes you made in \"Other.midnam\"?");
    // The second button lets the close go ahead, so closeAll reports success and the list is
    // empty.
    ctx.ui().chooseAnswers.push_back(1);
    EXPECT_TRUE(docs.closeAll());
    EXPECT_TRUE(docs.documents().empty());
    EXPECT_EQ(view.log.back(), "close Other.midnam");
}

TEST_F(DocumentsPresenterTest, RevertAsksWithARevertButtonAndReopensTheFile) {
    const auto path = write("Acme/X1", kFreeMIDI);
    ODDeviceDocument* d = docs.openFile(path.string());
    ASSERT_NE(d, nullptr);
    edit(*d, "Grand 2");
    // Here position 1 is Cancel, as the buttons are "Revert" and "Cancel"; the edited name
    // therefore survives the first attempt.
    ctx.ui().chooseAnswers.push_back(1);
    docs.revertDocument(*d);
    ASSERT_EQ(docs.documents().size(), 1u);
    EXPECT_THAT(ctx.ui().alerts.back().buttons, ElementsAre("Revert", "Cancel"));
    EXPECT_EQ(docs.documents().front()->synth()->allBanks()[0]->patches()[0]->name(), "Grand 2");
    // No answer is queued this time, and the revert goes through.
    docs.revertDocument(*d);
    ASSERT_EQ(docs.documents().size(), 1u);
    // The document is fetched from the list again instead of through d, since reverting reopens
    // the file and d may no longer be the open document.
    EXPECT_EQ(docs.documents().front()->synth()->allBanks()[0]->patches()[0]->name(), "Grand");
}

TEST_F(DocumentsPresenterTest, TheOpenPanelHasAFilterPerFormatAndStartsAtTheFrontDocument) {
    const auto path = write("Acme/X1", kFreeMIDI);
    ODDeviceDocument* d = docs.openFile(path.string());
    const PanelOptions o = docs.openPanelOptions(d);
    EXPECT_EQ(o.directory, (ctx.home() / "Acme").string());
    EXPECT_TRUE(o.multiple);
    // The number of formats may grow, but the first two filters have fixed places.
    ASSERT_GE(o.filters.size(), 5u);
    EXPECT_EQ(o.filters[0].name, "All supported files");
    EXPECT_EQ(o.filters[1].name, "MIDNAM files");
    EXPECT_THAT(o.filters[1].patterns, ElementsAre("*.midnam"));
    // A cancelled panel opens nothing.
    EXPECT_TRUE(docs.openDocument(d).empty());
}

TEST_F(DocumentsPresenterTest, NewWithoutAnAssistantViewSaysSoAndLeavesNoDocument) {
    // The fixture sets up no assistant view, so the new document cannot be completed and must not
    // stay in the list.
    EXPECT_EQ(docs.newDocument(), nullptr);
    EXPECT_TRUE(docs.documents().empty());
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "The New Device Setup Assistant is not available");
    // The request for the sheet is recorded even though no view takes it up.
    EXPECT_THAT(ctx.ui().sheets, ElementsAre("SetupWizard"));
}

} // namespace
} // namespace ondrelle
