// Installing for Ardour: the patch folders found, the check of a document, the command.
#include "CliMain.h"
#include "TestEnvironment.h"
#include "app/ArdourInstall.h"
#include "app/OpenDevice.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

using namespace ondrelle;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// Wraps a body in a MIDNAM document by Acme. Model and body go in as they are, so the caller
// escapes XML characters: the command test below passes &quot; for the quotes in Tone "One".
std::string doc(const std::string& model, const std::string& body) {
    return "<MIDINameDocument><MasterDeviceNames><Manufacturer>Acme</Manufacturer><Model>" + model +
           "</Model>" + body + "</MasterDeviceNames></MIDINameDocument>";
}

// A chain in which each reference has its target: channel 1 uses the name set Set, its bank uses
// the patch list L, and the patch there uses the note list N. The check therefore has nothing to
// report, and a test that expects findings has to break a link or change what surrounds the body.
// Renaming one end of a pair here would add an error to the tests built on it.
const std::string kGoodBody = R"(<CustomDeviceMode Name="M"><ChannelNameSetAssignments>
  <ChannelNameSetAssign Channel="1" NameSet="Set"/></ChannelNameSetAssignments></CustomDeviceMode>
  <ChannelNameSet Name="Set"><PatchBank Name="B"><UsesPatchNameList Name="L"/></PatchBank></ChannelNameSet>
  <PatchNameList Name="L"><Patch Number="1" Name="P" ProgramChange="0"><UsesNoteNameList Name="N"/></Patch>
  </PatchNameList><NoteNameList Name="N"><Note Number="36" Name="Kick"/></NoteNameList>)";

// GoogleTest makes a new fixture object for each test, so folders and files made under one test's
// home don't carry over to the next.
struct ArdourTest : ::testing::Test {
    fakes::TempHome home;
    // Creates the folder with its missing parents, so dir("config/ardour10/patchfiles") also makes
    // the ardour10 configuration. Tests call it for this effect even where they drop the path.
    fs::path dir(const std::string& relative) {
        const auto p = home.path() / relative;
        fs::create_directories(p);
        return p;
    }
    // Flattens findings to prefixed strings, so one comparison covers severity, wording and order,
    // and a failure prints readably.
    static std::vector<std::string> texts(const std::vector<ArdourFinding>& findings) {
        std::vector<std::string> out;
        for (const auto& f : findings)
            out.push_back((f.error ? "error: " : "warning: ") + f.text);
        return out;
    }
};

// Versions are ordered as numbers: 10 comes before 8 and 7, while a descending sort by text would
// put ardour10 last.
TEST_F(ArdourTest, FindsThePatchFoldersOfEveryArdourVersionNewestFirst) {
    const auto config = dir("config");
    // This configuration has no patchfiles folder, yet its path is expected in the result: a
    // folder that is still to be made counts as a place to install.
    dir("config/ardour7");
    dir("config/ardour10/patchfiles");
    dir("config/ardour8");
    // Two near misses that must be left out: a suffix that is not a number, and a capital letter
    // in the name.
    dir("config/ardourX");
    dir("config/Ardour9");
    ASSERT_TRUE(writeFileAtomically(config / "ardour6", "a file, not a configuration"));
    EXPECT_THAT(ardourPatchFolders(config),
                ElementsAre(config / "ardour10/patchfiles", config / "ardour8/patchfiles",
                            config / "ardour7/patchfiles"));
    // A missing configuration root gives an empty list and not an error.
    EXPECT_TRUE(ardourPatchFolders(home.path() / "missing").empty());
}

TEST_F(ArdourTest, CheckFindsWhatKeepsArdourFromLoadingADocument) {
    const auto folder = dir("patchfiles");
    // The cases run while the folder is still empty, so no finding can come from a clash with
    // another file. Two patches use the missing list "No notes", yet one error is expected: a
    // missing name is reported once. The broken XML is 37 characters long, so the parser stops at
    // column 38, just past its end, and that is the sole finding.
    struct Case {
        std::string document;
        std::vector<std::string> findings;
    } cases[] = {
        {doc("X1", kGoodBody), {}},
        {doc("X1", ""), {"warning: no device mode: Ardour shows no patches without one"}},
        {"<MIDINameDocument><ExtendingDeviceNames><Manufacturer>Acme</Manufacturer><Model>X1</Model>"
         "</ExtendingDeviceNames></MIDINameDocument>",
         {"error: no MasterDeviceNames: Ardour loads only master device documents",
          "warning: no device mode: Ardour shows no patches without one"}},
        {"<MIDINameDocument><MasterDeviceNames><Manufacturer/><Model/>" + kGoodBody +
             "</MasterDeviceNames></MIDINameDocument>",
         {"error: no manufacturer", "error: no model name"}},
        {doc("X1", R"(<CustomDeviceMode Name="M"><ChannelNameSetAssignments>
           <ChannelNameSetAssign Channel="1" NameSet="Gone"/></ChannelNameSetAssignments></CustomDeviceMode>
           <ChannelNameSet Name="Set"><PatchBank Name="B"><UsesPatchNameList Name="Nowhere"/></PatchBank>
           <PatchNameList><Patch Number="1" Name="P" ProgramChange="0"><UsesNoteNameList Name="No notes"/></Patch>
           <Patch Number="2" Name="Q" ProgramChange="1"><UsesNoteNameList Name="No notes"/></Patch></PatchNameList>
           <UsesControlNameList Name="No controls"/></ChannelNameSet>)"),
         {"error: the channel name set \"Gone\" is used but not in the document",
          "error: the patch name list \"Nowhere\" is used but not in the document",
          "error: the note name list \"No notes\" is used but not in the document",
          "error: the control name list \"No controls\" is used but not in the document"}},
        {"<MIDINameDocument><MasterDeviceNames>",
         {"error: the document is not well-formed XML (line 1, column 38: no element found)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(checkForArdour(c.document, folder, "X1.midnam")), c.findings) << c.document;

    // Another file naming the model hides one of the two; the file being replaced does not count.
    ASSERT_TRUE(writeFileAtomically(folder / "X1.midnam", doc("X1", kGoodBody)));
    // The folder now holds X1.midnam with the same model, but that is the name being installed, so
    // installing again over one's own file passes.
    EXPECT_TRUE(checkForArdour(doc("X1", kGoodBody), folder, "X1.midnam").empty());
    ASSERT_TRUE(writeFileAtomically(folder / "other.midnam", doc("X1", kGoodBody)));
    // The same model under a different file name is an error, because it would stay beside the new
    // file.
    EXPECT_EQ(texts(checkForArdour(doc("X1", kGoodBody), folder, "X1.midnam")),
              std::vector<std::string>{"error: the model \"X1\" is also named by other.midnam in " +
                                       folder.string() + "; Ardour would load only one of them"});
}

TEST_F(ArdourTest, InstallWritesIntoEveryFolderWhereTheCheckPasses) {
    const auto config = dir("config");
    // ardour8 starts without patchfiles, so the install has to create that folder. ardour7 gets a
    // file that already names the model and must be passed over.
    dir("config/ardour8");
    dir("config/ardour7/patchfiles");
    ASSERT_TRUE(writeFileAtomically(config / "ardour7/patchfiles/clash.midnam", doc("X1", kGoodBody)));
    // With no chosen folder (nullopt), the targets are the patch folders found under config.
    const auto report = installMidnamForArdour(doc("X1", kGoodBody), "Acme X1.midnam", std::nullopt, config);
    EXPECT_THAT(report.written, ElementsAre(config / "ardour8/patchfiles/Acme X1.midnam"));
    // One folder written and one refused still counts as a report with errors, so hasErrors() does
    // not mean that nothing was installed.
    EXPECT_TRUE(report.hasErrors());
    // The whole text is compared, which fixes the order too: findings come before the installed
    // lines, although the folder written belongs to the newer version.
    EXPECT_EQ(report.text(), "error: the model \"X1\" is also named by clash.midnam in " +
                                 (config / "ardour7/patchfiles").string() +
                                 "; Ardour would load only one of them\ninstalled: " +
                                 (config / "ardour8/patchfiles/Acme X1.midnam").string() + "\n");
    EXPECT_EQ(readFileBytes(config / "ardour8/patchfiles/Acme X1.midnam"), doc("X1", kGoodBody));

    // The folder exists but holds no configuration, so there is no target and the report asks for
    // a folder.
    const auto none =
        installMidnamForArdour(doc("X1", kGoodBody), "Acme X1.midnam", std::nullopt, dir("empty"));
    EXPECT_EQ(none.text(), "error: no Ardour configuration folder (ardour6, ardour7, ardour8 ...) in " +
                               (home.path() / "empty").string() + "; choose a folder\nnothing installed\n");
}

TEST_F(ArdourTest, CommandInstallsADeviceFileWithItsReport) {
    // The temporary home is the config home ($XDG_CONFIG_HOME) of the command.
    const auto config = dir(".config");
    dir(".config/ardour8");
    const std::string in = std::string(OD_FIXTURES_DIR) + "/midnam/device_full.midnam";
    std::ostringstream out, err;
    EXPECT_EQ(cli::runCli({"install-ardour", in}, out, err), 0) << err.str();
    // The file name is manufacturer, blank, model: "Acme & Sons" and Tone "One", with the
    // ampersand and the quotes kept.
    const auto installed = config / "ardour8/patchfiles/Acme & Sons Tone \"One\".midnam";
    EXPECT_EQ(out.str(), "installed: " + installed.string() + "\n");
    ASSERT_TRUE(fs::exists(installed));
    // The shell finds out whether xmllint is there; on a machine without it this extra check is
    // left out and the test goes on.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        // The single quotes keep the shell from acting on the blanks, the ampersand and the double
        // quotes in the path. --nonet stops xmllint from fetching a DTD over the network.
        EXPECT_EQ(std::system(("xmllint --nonet --noout '" + installed.string() + "'").c_str()), 0);
    }

    // A chosen folder instead of the configurations; a second model of that name is refused.
    const auto chosen = dir("chosen");
    // The entities are decoded before models are compared, so this clashes with the fixture's Tone
    // "One", and the message shows plain quotes.
    ASSERT_TRUE(writeFileAtomically(chosen / "mine.midnam", doc("Tone &quot;One&quot;", kGoodBody)));
    std::ostringstream out2, err2;
    EXPECT_EQ(cli::runCli({"install-ardour", in, "--folder", chosen.string()}, out2, err2), 1);
    EXPECT_THAT(out2.str(), HasSubstr("error: the model \"Tone \"One\"\" is also named by mine.midnam"));
    EXPECT_THAT(out2.str(), HasSubstr("nothing installed\n"));
    std::ostringstream out3, err3;
    // Exit code 2 is for wrong use, here a missing file argument; 1 above is for a document that
    // was refused.
    EXPECT_EQ(cli::runCli({"install-ardour"}, out3, err3), 2);
}

TEST_F(ArdourTest, CommandGivesAFileWithoutManufacturerTheOneAskedFor) {
    const auto config = dir(".config");
    dir(".config/ardour8");
    const auto in = home.path() / "box.reabank";
    // The bank file names a model but no manufacturer, which the check counts as an error.
    ASSERT_TRUE(writeFileAtomically(in, "// Model: Box\nBank 0 0 Tones\n0 Piano\n"));
    std::ostringstream out, err;
    EXPECT_EQ(cli::runCli({"install-ardour", in.string()}, out, err), 1);
    // The command adds its own hint after the report, naming the option that the second run uses.
    EXPECT_EQ(out.str(), "error: no manufacturer\nnothing installed\n"
                         "give the device one with --manufacturer NAME\n");
    EXPECT_FALSE(fs::exists(config / "ardour8/patchfiles")); // nothing made for a refused document
    std::ostringstream out2, err2;
    EXPECT_EQ(cli::runCli({"install-ardour", in.string(), "--manufacturer", "Acme"}, out2, err2), 0)
        << out2.str() << err2.str();
    const auto installed = config / "ardour8/patchfiles/Acme Box.midnam";
    EXPECT_EQ(out2.str(), "installed: " + installed.string() + "\n");
    const auto bytes = readFileBytes(installed);
    // Stops the test here if the file could not be read, since the next line dereferences the
    // result.
    ASSERT_TRUE(bytes);
    EXPECT_THAT(*bytes, HasSubstr("<Manufacturer>Acme</Manufacturer>"));
}

} // namespace

namespace {

TEST_F(ArdourTest, CommandAsksWhereAndShowsTheReportInOneAlert) {
    fakes::TestContext ctx;
    ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
    // This test works in the home of its context and not in the fixture's, so dir() would create
    // folders in the wrong place here.
    const auto config = ctx.home() / ".config";
    OpenedDevice opened =
        openDeviceFile(Context::current(), std::string(OD_FIXTURES_DIR) + "/midnam/device_full.midnam");
    ASSERT_TRUE(opened.synth);
    ODSynth& synth = *opened.synth;
    auto& ui = ctx.ui();
    const std::string name = "Acme & Sons Tone \"One\".midnam";

    // No Ardour configuration: the user chooses the folder, or nothing happens.
    ui.panelAnswers.push_back(std::nullopt);
    // The nullopt answer stands for a cancelled panel. The call returns false and shows no alert,
    // as the user has just decided this.
    EXPECT_FALSE(runInstallForArdour(synth, ui, config));
    EXPECT_THAT(ui.panels.back().message, HasSubstr("No Ardour configuration folder was found in "));
    EXPECT_TRUE(ui.alerts.empty());

    fs::create_directories(config / "ardour8");
    // The answers are button indexes of the alert: 0 installs, 1 chooses a folder, 2 cancels.
    ui.chooseAnswers = {2}; // Cancel
    EXPECT_FALSE(runInstallForArdour(synth, ui, config));
    ASSERT_EQ(ui.alerts.size(), 1u);
    EXPECT_EQ(ui.alerts[0].message, "Install the device for Ardour?");
    EXPECT_EQ(ui.alerts[0].info,
              "Its MIDNAM document goes into:\n" + (config / "ardour8/patchfiles").string() + "\n");
    // Cancelling must leave the disk as it was.
    EXPECT_FALSE(fs::exists(config / "ardour8/patchfiles" / name));

    ui.alerts.clear();
    ui.chooseAnswers = {0}; // Install
    EXPECT_TRUE(runInstallForArdour(synth, ui, config));
    // The alerts were cleared, so the count starts anew: the question is alert 0 and the report
    // alert 1.
    ASSERT_EQ(ui.alerts.size(), 2u);
    EXPECT_EQ(ui.alerts[1].message, "Installed for Ardour");
    EXPECT_EQ(ui.alerts[1].info, "installed: " + (config / "ardour8/patchfiles" / name).string() + "\n");

    // The path is not created here, so the install must make the chosen folder itself.
    const auto chosen = ctx.home() / "chosen";
    ui.alerts.clear();
    ui.chooseAnswers = {1}; // Choose Folder…
    ui.panelAnswers.push_back(PanelResult{{chosen.string()}, 0});
    EXPECT_TRUE(runInstallForArdour(synth, ui, config));
    EXPECT_TRUE(fs::exists(chosen / name));
}

} // namespace
