/*
 * Tests how a device document picks a reader for a file, names and saves it, and decides about
 * closing and windows. Each test gets its own context with a home folder, in which files are
 * written from literal bytes, and with fakes that queue the answers to alerts and panels and
 * record what was asked. A typical test opens a file, queues answers, runs one document call and
 * then compares the recorded alerts, panels, log lines and file bytes. Answers must be queued
 * before the call that needs them.
 */
#include "FakeWindowPorts.h"
#include "TestEnvironment.h"
#include "app/DocumentsSaveState.h"
#include "app/ODDeviceDocument.h"
#include "midi/GlobalPrefs.h"
#include "midi/SynthPrefs.h"
#include "model/MIDIBlock.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/SettingsKeys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace ondrelle {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class DocumentTest : public ::testing::Test {
protected:
    // Runs after both members below are set up, so the override is in place before a test opens
    // its first document.
    DocumentTest() { ctx.settings().setOverride("OD_midiBackend", Value("virtual")); }

    // Binary mode keeps the \r line ends as given. The stream is a temporary that closes at the
    // end of its statement, so the bytes are in the file before the path is returned.
    fs::path write(const std::string& name, const std::string& bytes) {
        const auto path = ctx.home() / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static fs::path fixture(const std::string& relative) { return fs::path(OD_FIXTURES_DIR) / relative; }

    // Takes the current context rather than naming ctx, so it relies on the fixture's context
    // being the current one.
    std::unique_ptr<ODDeviceDocument> open(const fs::path& path) {
        return ODDeviceDocument::initWithContentsOfFileOfType(Context::current(), path, "");
    }

    // A document with a small device: Acme X1, one mode and set, a bank of one patch; edited.
    std::unique_ptr<ODDeviceDocument> editedDocument() {
        // The line in quotes gives the bank, with its bank select and channels, and the line after
        // it one patch. The model comes from the file name X1, while the manufacturer is set by
        // hand below.
        auto doc = open(write("Acme/X1", "\"Pianos\" #1 -P (0, 1) [1-16]\r(0) \"Grand\"\r\r"));
        doc->synth()->setManufacturer("Acme");
        doc->synth()->setStartingUp(false);
        doc->synth()->allBanks()[0]->patches()[0]->setName("Grand 2");
        // Marks the device as changed explicitly, so that the document counts as edited without
        // depending on what the rename does.
        doc->synth()->prefs().setSynthDirty(true);
        return doc;
    }

    // Must stay declared before windows, whose initialiser uses it: members are initialised in the
    // order of their declaration.
    fakes::TestContext ctx;
    std::vector<std::string>& windows = fakes::FakeWindowPorts::install(ctx.context()).documents.log;
};

// Two open documents: edits and saves of the one in the background are its own, whichever device
// is active (the window in front); nothing needs to make it active first.
TEST_F(DocumentTest, TheDocumentInTheBackgroundKeepsItsEditsAndSettingsToItself) {
    auto back = editedDocument();
    // editedDocument returns a changed device, so the flag is cleared to let both documents start
    // unedited.
    back->synth()->prefs().setSynthDirty(false);
    auto front = open(write("Other/Y2", "\"Organs\" #1 -P (0, 2) [1-16]\r(0) \"Tonewheel\"\r\r"));
    front->synth()->setStartingUp(false);
    front->synth()->prefs().setSynthDirty(false);
    // Makes the other device active, so that the edit and the save below act on a document that is
    // not.
    ctx.context().instance<GlobalPrefs>().setActiveSynth(front->synth());
    ASSERT_FALSE(back->isDocumentEdited());
    ASSERT_FALSE(front->isDocumentEdited());

    // An edit outside any recorded step marks its own document only.
    back->synth()->allBanks()[0]->patches()[0]->setName("Grand 3");
    EXPECT_TRUE(back->isDocumentEdited());
    EXPECT_FALSE(front->isDocumentEdited());

    // Saving stores the saved device's own settings (its drum channel set), not the active one's.
    back->synth()->prefs().setDrumChSet(4);
    ASSERT_TRUE(back->saveTheDocument(ctx.home() / "saved.midnam"));
    EXPECT_FALSE(back->isDocumentEdited());
    // The settings keep one entry per model name, and the drum channel set 4 must be found under
    // the saved device's model.
    const Value synths = ctx.settings().dictionaryForKey("Synths");
    const Value* entry = synths.find(back->synth()->model());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->integerForKey("odDrumChSet"), 4);
    // The save must not have switched the active device on its way.
    EXPECT_EQ(ctx.context().instance<GlobalPrefs>().activeSynth(), front->synth());
}

TEST_F(DocumentTest, ContentMarksChooseTheReader) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reader;
    } cases[] = {
        {"a.midnam", "<MIDINameDocument/>", ODDeviceDocument::kMidnam},
        {"b.MIDNAM", "\"B\" #0 -P\r", ODDeviceDocument::kFreeMIDI},
        {"c", "[cubase parse file]\r[mode] M\romNP\r", ODDeviceDocument::kOMS},
        {"d", std::string("text\0with a NUL", 15), ODDeviceDocument::kOMS},
        {"e.txt", "[comment] Caf\xE9\r\n[cubase parse file]\r\n[mode] M\r\n", ODDeviceDocument::kCubase},
        {"f.txt", "Bank 1\r\nA \t0\r\n============\r\nB\r\n", ODDeviceDocument::kGiga},
        {"g.txt", "Bank 1\n============\nB\n", ODDeviceDocument::kFreeMIDI},
        {"h", "", ODDeviceDocument::kFreeMIDI},
    };
    // The extension does not decide: b.MIDNAM goes to the FreeMIDI reader. Cases c and e share the
    // Cubase mark, but c also has a romNP line and goes to OMS. Case f has a tabbed entry line
    // that g lacks, and g falls to FreeMIDI like the empty file h. Case d passes its length of 15
    // because the text has a NUL inside.
    for (const auto& c : cases) {
        auto doc = open(write(c.name, c.bytes));
        EXPECT_EQ(doc->readerUsed(), c.reader) << c.name;
        // The reader name becomes a std::string so that texts are compared and not pointers.
        EXPECT_EQ(doc->readingXML(), std::string(c.reader) == ODDeviceDocument::kMidnam) << c.name;
        ASSERT_TRUE(doc->synth()) << c.name;
    }
    // A path without a file still gives a document. It names the OMS reader and reports that
    // reading failed.
    auto missing = open(ctx.home() / "nothing here");
    EXPECT_EQ(missing->readerUsed(), ODDeviceDocument::kOMS);
    EXPECT_FALSE(missing->readerSucceeded());
}

TEST_F(DocumentTest, OpensTheFixtureOfEveryFormat) {
    struct Case {
        const char* file;
        const char* reader;
        const char* manufacturer;
        const char* model;
        std::size_t banks;
    } cases[] = {
        {"freemidi/Acme/Tonewheel X1", ODDeviceDocument::kFreeMIDI, "Acme", "Tonewheel X1", 2},
        {"cubase/acme tonewheel x1.txt", ODDeviceDocument::kCubase, "Acme", "Tonewheel X1", 4},
        {"oms/Acme Tonewheel X1", ODDeviceDocument::kOMS, "Acme", "Tonewheel X1", 3},
        {"giga/acme tonewheel list.txt", ODDeviceDocument::kGiga, "", "", 3},
    };
    // The bank count is a property of each fixture: the same device has 2, 4 and 3 banks in the
    // first three files.
    for (const auto& c : cases) {
        // Has to exist before the file is opened, because the log lines checked below are written
        // while it is read.
        LogCapture log;
        auto doc = open(fixture(c.file));
        SCOPED_TRACE(c.file);
        EXPECT_EQ(doc->readerUsed(), c.reader);
        EXPECT_TRUE(doc->readerSucceeded());
        EXPECT_EQ(doc->synth()->manufacturer(), c.manufacturer);
        EXPECT_EQ(doc->synth()->model(), c.model);
        EXPECT_EQ(doc->synth()->countOfAllBanks(), c.banks);
        EXPECT_EQ(doc->fileName(), fixture(c.file).string());
        EXPECT_TRUE(log.contains("initWithContentsOfFile: " + fixture(c.file).string() + " type: "));
        EXPECT_TRUE(log.contains("Opening file: " + fixture(c.file).string() + " ofType:"));
        // Filling the device while reading must not count as an edit.
        EXPECT_FALSE(doc->isDocumentEdited());
    }
}

TEST_F(DocumentTest, PostProcessingMovesAModesSharedInitializationIntoTheMode) {
    auto doc = open(fixture("freemidi/Acme/Tonewheel X1"));
    auto& s = *doc->synth();
    // Mode 1 was made with the drawbar bank's block; that bank's copy went into the mode.
    ASSERT_GE(s.countOfModes(), 1u);
    // The block is moved and not copied: the mode holds the bytes, and the bank must have no
    // messages left.
    EXPECT_EQ(s.objectInModesAtIndex(0)->midiInitialization().blockFreeMIDI(), "B0 07 64");
    EXPECT_TRUE(s.allBanks()[0]->midiInitialization().noMsgs());
}

TEST_F(DocumentTest, SaveNames) {
    auto doc = open(write("AC:DC/X:1", "\"B\" #0 -P\r"));
    doc->synth()->setManufacturer("AC/DC");
    // A colon in the file name stands for a slash in the model, so the file X:1 gives "X/1". The
    // save names below turn the slash back into a colon, since a slash would split the path.
    ASSERT_EQ(doc->synth()->model(), "X/1");
    doc->synth()->setModel("X/1 Ünï");
    LogCapture log;
    // Formats 0 and 1 are both .midnam, the second with the manufacturer in front. Format 2 is in
    // lower case, including the Ü, and ends in .txt, and 3 has no extension. Number 4 has no name
    // at all.
    EXPECT_EQ(doc->saveName(0), "X:1 Ünï.midnam");
    EXPECT_EQ(doc->saveName(1), "AC:DC X:1 Ünï.midnam");
    EXPECT_EQ(doc->saveName(2), "ac:dc x:1 ünï.txt");
    EXPECT_EQ(doc->saveName(3), "X:1 Ünï");
    EXPECT_EQ(doc->saveName(4), std::nullopt);
    ctx.settings().setInteger(keys::saveFormat, 2);
    // With -1 the format is taken from the saveFormat setting, which was just set to 2, so the
    // name equals the one for format 2.
    EXPECT_EQ(doc->saveName(-1), "ac:dc x:1 ünï.txt");
    EXPECT_TRUE(log.contains("Setting Save Name to: AC:DC X:1 Ünï.midnam"));
    EXPECT_EQ(doc->savePath(), (ctx.home() / "AC:DC").string());
}

TEST_F(DocumentTest, SavingWritesTheTextOfTheChosenFormat) {
    auto doc = editedDocument();
    ASSERT_TRUE(doc->isDocumentEdited());
    struct Case {
        int format;
        const char* logLine;
        const char* starts;
    } cases[] = {{2, "Save Format: Cubase", "[cubase parse file]\r"},
                 {3, "Save Format: FreeMIDI", "File Generated By Ondrelle\r\r\"Pianos\""},
                 {0, "Save Format: XML", "<?xml"}};
    // One document is saved three times. The first save clears its edited state, so the later
    // rounds also show that an unedited document is still written in full.
    for (const auto& c : cases) {
        LogCapture log;
        (void)doc->setSaveFormat(c.format);
        const auto path = ctx.home() / ("out" + std::to_string(c.format));
        ASSERT_TRUE(doc->saveTheDocument(path));
        const auto bytes = readFileBytes(path);
        ASSERT_TRUE(bytes);
        // rfind with position 0 can match only at the start, so this tests the prefix without
        // searching the rest.
        EXPECT_EQ(bytes->rfind(c.starts, 0), 0u) << *bytes;
        EXPECT_TRUE(log.contains(c.logLine));
        // The logged size must equal the size of the file read back, so the check also covers
        // bytes lost or added on writing.
        EXPECT_TRUE(
            log.contains("The data looks valid - contains: " + std::to_string(bytes->size()) + " bytes"));
        EXPECT_TRUE(log.contains("SavingToPath = " + path.string()));
        EXPECT_TRUE(log.contains("No error during save"));
        EXPECT_FALSE(doc->isDocumentEdited());
    }
    EXPECT_TRUE(ctx.ui().alerts.empty());
    // Saving leaves the document's own file name alone.
    EXPECT_EQ(doc->fileName(), (ctx.home() / "Acme/X1").string());
}

TEST_F(DocumentTest, SaveFailuresAlertAndKeepTheEdits) {
    auto doc = editedDocument();
    (void)doc->setSaveFormat(7);
    EXPECT_FALSE(doc->saveTheDocument(ctx.home() / "out"));
    (void)doc->setSaveFormat(3);
    // Here the text can be generated, but the folder does not exist and saving does not make it,
    // which gives the second alert.
    EXPECT_FALSE(doc->saveTheDocument(ctx.home() / "no such folder" / "out"));
    ASSERT_EQ(ctx.ui().alerts.size(), 2u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "Could not generate the file");
    EXPECT_EQ(ctx.ui().alerts[0].info, "Check the patchfile data");
    EXPECT_EQ(ctx.ui().alerts[1].message, "Could not write the file");
    EXPECT_EQ(ctx.ui().alerts[1].info, "Check your permissions");
    // Neither failure may clear the edited state, or closing would drop the changes without
    // asking.
    EXPECT_TRUE(doc->isDocumentEdited());
}

TEST_F(DocumentTest, SaveWritesInPlaceAndSaveAsMakesTheDocumentTheFileWritten) {
    auto doc = editedDocument();
    const auto own = ctx.home() / "Acme/X1";
    EXPECT_EQ(doc->fileFormat(), 3);
    // Save: the FreeMIDI file read is written back, without a panel.
    ASSERT_TRUE(doc->saveDocument());
    EXPECT_TRUE(ctx.ui().panels.empty());
    // The rename made in editedDocument must be found in the bytes of the file the document was
    // read from.
    EXPECT_NE(readFileBytes(own)->find("Grand 2"), std::string::npos);
    EXPECT_FALSE(doc->isDocumentEdited());

    // Save As: the panel proposes the file's own name in its format, in its folder.
    const auto target = ctx.home() / "chosen.txt";
    // The answer carries both the path and the format picked in the panel. Choice 2 is Cubase, so
    // the format changes although the panel started with 3.
    ctx.ui().panelAnswers.push_back(PanelResult{{target.string()}, 2});
    LogCapture log;
    ASSERT_TRUE(doc->saveDocumentAs());
    ASSERT_EQ(ctx.ui().panels.size(), 1u);
    EXPECT_EQ(ctx.ui().panels[0].fileName, "X1");
    EXPECT_EQ(ctx.ui().panels[0].choice, 3);
    EXPECT_EQ(ctx.ui().panels[0].title, "Save \"X1\" As");
    EXPECT_EQ(ctx.ui().panels[0].directory, (ctx.home() / "Acme").string());
    EXPECT_EQ(readFileBytes(target)->rfind("[cubase parse file]", 0), 0u);
    EXPECT_THAT(log.lines(), ::testing::IsSupersetOf(
                                 {"Starting Save As...", "Putting up Save Sheet", "Save button pushed"}));
    // From now on the document is the Cubase file.
    EXPECT_EQ(doc->fileName(), target.string());
    EXPECT_EQ(doc->fileFormat(), 2);
    EXPECT_EQ(doc->displayName(), "chosen.txt");
    // No second answer is queued and the panel counts as cancelled, which must leave the document
    // on the file of the first Save As.
    EXPECT_FALSE(doc->saveDocumentAs());
    EXPECT_TRUE(log.contains("Save Cancelled"));
    EXPECT_EQ(doc->fileName(), target.string());
}

TEST_F(DocumentTest, FilesOfReadOnlyFormatsAndNewDocumentsSaveThroughThePanel) {
    auto giga = open(fixture("giga/acme tonewheel list.txt"));
    // The file can be read but there is no format to write it back in, so Save turns to the panel.
    // As the panel gets no answer, the save returns false and the file name stays.
    EXPECT_EQ(giga->fileFormat(), std::nullopt);
    EXPECT_FALSE(giga->saveDocument());
    ASSERT_EQ(ctx.ui().panels.size(), 1u);
    // The name comes from the device for the format of the setting.
    EXPECT_EQ(ctx.ui().panels[0].fileName, giga->saveName(-1).value_or(""));
    EXPECT_EQ(giga->fileName(), fixture("giga/acme tonewheel list.txt").string());
}

TEST_F(DocumentTest, ARecoveredDocumentReplacesItsOriginalOnlyWhenTheUserAgrees) {
    const std::string good = "<?xml version=\"1.0\"?>\n<MIDINameDocument><Author>A</Author>"
                             "<MasterDeviceNames><Manufacturer>Acme</Manufacturer><Model>T1</Model>";
    const auto path = write("broken.midnam", good + "<Bad></MIDINameDocument>\n");
    auto doc = open(path);
    ASSERT_FALSE(doc->readerSucceeded());
    EXPECT_TRUE(doc->isRecovered());
    EXPECT_THAT(doc->readerError(), HasSubstr("line 2, column "));
    const auto original = readFileBytes(path);
    struct Case {
        int answer;
        std::optional<PanelResult> panel;
        bool saved;
        bool originalKept;
    } cases[] = {{2, std::nullopt, false, true},
                 {0, std::nullopt, false, true},
                 {0, PanelResult{{(ctx.home() / "copy.midnam").string()}, 0}, true, true},
                 {1, std::nullopt, true, false}};
    // The answer is the index of the button: 0 Save As, 1 Replace, 2 Cancel. Save As without a
    // file chosen saves nothing, and with one it leaves the original alone. Replace must stay
    // last, as it rewrites the broken file that every round opens.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Opened anew each time, because a successful save ends the recovered state of a document.
        auto d = open(path);
        ctx.ui().alerts.clear();
        ctx.ui().chooseAnswers.push_back(c.answer);
        ctx.ui().panelAnswers.push_back(c.panel);
        EXPECT_EQ(d->saveDocument(), c.saved);
        ASSERT_EQ(ctx.ui().alerts.size(), 1u);
        EXPECT_EQ(ctx.ui().alerts[0].message, "\"broken.midnam\" was read with errors. Replace the original "
                                              "file with what could be recovered?");
        EXPECT_THAT(ctx.ui().alerts[0].buttons, ElementsAre("Save As...", "Replace", "Cancel"));
        // Compares whole file contents, so a single changed byte counts as a replaced original.
        EXPECT_EQ(readFileBytes(path) == original, c.originalKept);
        EXPECT_EQ(d->isRecovered(), !c.saved);
        // Cancel and Replace need no panel, so their queued answer must not reach the next round.
        ctx.ui().panelAnswers.clear();
    }
}

TEST_F(DocumentTest, FolderShortcutGoesToTheManufacturersFolder) {
    auto doc = editedDocument();
    const auto cubase = ctx.home() / "patches" / "cubase";
    const auto freemidi = ctx.home() / "patches" / "freemidi";
    // The position in the array is the format index used below: 2 is the Cubase folder and 3 the
    // FreeMIDI folder. Index 9 lies outside the four entries and gives an empty path.
    ctx.settings().setObject(keys::defaultPatchFolders,
                             Value(Value::Array{Value((ctx.home() / "patches" / "dp").string()),
                                                Value((ctx.home() / "patches" / "pt").string()),
                                                Value(cubase.string()), Value(freemidi.string())}));
    // A missing folder is made; without a manufacturer's folder inside, the folder itself.
    EXPECT_EQ(doc->setShortcut(2), cubase.string());
    EXPECT_TRUE(fs::is_directory(cubase));
    // Only this folder gets an "Acme" inside, so the two calls show both outcomes for the same
    // manufacturer.
    fs::create_directories(freemidi / "Acme");
    EXPECT_EQ(doc->setShortcut(3), (freemidi / "Acme").string());
    EXPECT_EQ(doc->setShortcut(9), "");
}

TEST_F(DocumentTest, ClosingAsksOnlyWhenEdited) {
    auto clean = open(fixture("giga/acme tonewheel list.txt"));
    EXPECT_TRUE(clean->canCloseDocument());
    EXPECT_TRUE(clean->closed());
    // Closing lets go of the device, so code that holds on to a closed document has to expect a
    // null synth().
    EXPECT_FALSE(clean->synth());
    EXPECT_TRUE(ctx.ui().alerts.empty());

    struct Case {
        const char* what;
        int answer;
        std::optional<PanelResult> panel;
        bool closes;
        bool edited;
    } cases[] = {
        {"don't save", 1, std::nullopt, true, true},
        {"cancel", 2, std::nullopt, false, true},
        {"save in place", 0, std::nullopt, true, false},
    };
    // Each round takes a copy of its case and a newly edited document, so an answer in one round
    // cannot affect the next. The answer is the index of the button: 0 Save, 1 Don't Save, 2
    // Cancel.
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = editedDocument();
        ctx.ui().alerts.clear();
        ctx.ui().chooseAnswers.push_back(c.answer);
        if (c.panel) {
            if (c.panel->paths[0] == "SAVED") c.panel->paths[0] = (ctx.home() / "saved").string();
            ctx.ui().panelAnswers.push_back(c.panel);
        } else {
            // An empty answer means that a panel, if one came up, would be cancelled. Save still
            // closes the document, which shows that it wrote in place.
            ctx.ui().panelAnswers.push_back(std::nullopt);
        }
        LogCapture log;
        EXPECT_EQ(doc->canCloseDocument(), c.closes);
        EXPECT_EQ(doc->closed(), c.closes);
        ASSERT_FALSE(ctx.ui().alerts.empty());
        EXPECT_EQ(ctx.ui().alerts[0].message, "Do you want to save the changes you made in \"X1\"?");
        EXPECT_EQ(ctx.ui().alerts[0].info, "Your changes will be lost if you don't save them.");
        EXPECT_THAT(ctx.ui().alerts[0].buttons, ElementsAre("Save", "Don't Save", "Cancel"));
        EXPECT_TRUE(log.contains("result:" + std::to_string(c.answer)));
        // Only Cancel leaves the document open, so the edited field of a case is compared just
        // there.
        if (!c.closes) {
            // Nothing lost: the device and its edit are still there.
            ASSERT_TRUE(doc->synth());
            EXPECT_EQ(doc->synth()->allBanks()[0]->patches()[0]->name(), "Grand 2");
            EXPECT_EQ(doc->isDocumentEdited(), c.edited);
        }
        ctx.ui().panelAnswers.clear();
    }
}

TEST_F(DocumentTest, WindowDecisions) {
    // A new document: no device, the assistant.
    ODDeviceDocument fresh(ctx.context());
    EXPECT_FALSE(fresh.synth());
    EXPECT_TRUE(fresh.usesWizard());
    // With no device there is nothing for a main window to show, and the first entry in the window
    // log is the assistant.
    fresh.makeWindowControllers();
    // An unknown device of the other formats (flavour 2): the main window with the notice.
    auto doc = open(fixture("cubase/acme tonewheel x1.txt"));
    doc->makeWindowControllers();
    EXPECT_FALSE(doc->synth()->startingUp());
    EXPECT_TRUE(doc->databaseNoticeShown());
    int changes = 0;
    doc->setChangeObserver([&changes] { ++changes; });
    // With false the notice goes away but the setting stays on, so the next document may show it
    // again. The observer must be told exactly once.
    doc->dismissDatabaseNotice(false);
    EXPECT_FALSE(doc->databaseNoticeShown());
    EXPECT_TRUE(ctx.settings().boolForKey(keys::askDeviceDatabase));
    EXPECT_EQ(changes, 1);
    auto again = open(fixture("cubase/acme tonewheel x1.txt"));
    again->makeWindowControllers();
    // With true the setting is turned off too, and the third document opened below then shows no
    // notice.
    again->dismissDatabaseNotice(true);
    EXPECT_FALSE(ctx.settings().boolForKey(keys::askDeviceDatabase));
    auto quiet = open(fixture("cubase/acme tonewheel x1.txt"));
    quiet->makeWindowControllers();
    EXPECT_FALSE(quiet->databaseNoticeShown());
    // A MIDNAM document without MasterDeviceNames: the main window; the document stays its file.
    auto xml = open(write("dev/Plain.midnam", "<?xml version=\"1.0\"?>\n<MIDINameDocument><Author>A</Author>"
                                              "</MIDINameDocument>\n"));
    xml->synth()->setMidnamFlavor(0);
    xml->synth()->setModel("Plain X");
    xml->makeWindowControllers();
    EXPECT_EQ(xml->fileName(), (ctx.home() / "dev" / "Plain.midnam").string());
    EXPECT_FALSE(xml->synth()->startingUp());
    EXPECT_TRUE(xml->isDocumentEdited());
    // One entry for each call of makeWindowControllers, in order: the new document, the three
    // Cubase documents and the MIDNAM one.
    EXPECT_THAT(windows, ElementsAre("assistant: New Device Setup Assistant", "main window", "main window",
                                     "main window", "main window"));

    // The assistant's answers: a new device for a new document; "useExisting" opens a file instead.
    windows.clear();
    // The keys are the names under which the assistant hands over its answers. An empty chSets
    // array is enough to make a device.
    Value answers;
    answers["mfg"] = Value("Acme");
    answers["model"] = Value("Z9");
    answers["chSets"] = Value(Value::Array{});
    fresh.setNewSynthData(&answers);
    ASSERT_TRUE(fresh.synth());
    EXPECT_EQ(fresh.synth()->model(), "Z9");
    EXPECT_TRUE(fresh.isDocumentEdited());
    Value existing;
    // The flag is the text "true" and not a boolean value.
    existing["useExisting"] = Value("true");
    existing["path"] = Value("/some/file.midnam");
    doc->setNewSynthData(&existing);
    // Returns false, yet the request is in the window log: the revert is passed on to the window
    // ports with the file's own path.
    EXPECT_FALSE(doc->revertToSavedFromFileOfType(doc->fileName(), ""));
    // The first entry comes from the new device, the next two from "useExisting", which closes the
    // window before it asks for the other file, and the last from the revert.
    EXPECT_THAT(windows, ElementsAre("main window", "close main window", "revert: /some/file.midnam",
                                     "revert: " + fixture("cubase/acme tonewheel x1.txt").string()));
}

} // namespace
} // namespace ondrelle
