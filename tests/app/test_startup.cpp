/*
 * Runs start-up, the save format presets, the folder shortcuts and the preferences presenter
 * against a fake context. Results are checked in the live settings and, where they must survive a
 * restart, in a second Settings object loaded from the same file. The two preset tables hold the
 * expected outcome of formats 0 and 1, and storedPreset reads the matching part of the user's
 * file. A change of the save format applies a preset only once the object reacting to it exists,
 * so the order of setting a value and creating the delegate matters. Panel answers have to be
 * queued before the call that opens the panel.
 */
#include "TestEnvironment.h"
#include "app/AppDelegate.h"
#include "app/PreferencesPresenter.h"
#include "app/SaveFormatPresets.h"
#include "util/Defaults.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/SettingsKeys.h"

#include <gtest/gtest.h>

#include <map>

using namespace ondrelle;

namespace {

using Preset = std::map<std::string, bool>;

// What the user's file must hold after format 0. The maps are compared whole, so a missing or an
// additional stored preset key fails as much as a different value; a new preset key needs an entry
// in both tables.
const Preset kDP = {
    {"OD_ptDefaults", false},      {"OD_writeBankSx", false},         {"OD_includeMfgInFilename", false},
    {"OD_128PatchLimit", false},   {"OD_singleModeAllChSets", false}, {"OD_middevMfgFolders", true},
    {"OD_writeControllers", true}, {"OD_writeModeName", true},        {"OD_writeModeSx", true},
    {"OD_writeNotelist", true},    {"OD_writePatchMidi", true},       {"OD_emptyBanks", true},
    {"OD_dpDefaults", true},
};
// What format 1 must store: the same 13 keys, with the opposite value for each but OD_writeBankSx,
// which is false in both. The count of reported changes in the preferences test rests on this.
const Preset kPT = {
    {"OD_emptyBanks", false},         {"OD_dpDefaults", false},    {"OD_writeBankSx", false},
    {"OD_writePatchMidi", false},     {"OD_writeModeName", false}, {"OD_middevMfgFolders", false},
    {"OD_writeControllers", false},   {"OD_writeModeSx", false},   {"OD_writeNotelist", false},
    {"OD_singleModeAllChSets", true}, {"OD_128PatchLimit", true},  {"OD_includeMfgInFilename", true},
    {"OD_ptDefaults", true},
};

// The preset keys as stored in the user's file (registered defaults do not count).
Preset storedPreset(const std::filesystem::path& file) {
    // A separate object reads the file from disk, so a value that was changed only in memory does
    // not show up. A file without stored preset keys gives an empty map.
    Settings s(file);
    s.load();
    Preset p;
    for (auto key : keys::presetKeys)
        if (s.hasUserValue(key)) p[std::string(key)] = s.boolForKey(key);
    return p;
}

} // namespace

// Start-up on an empty home: the order of the hooks, the folders made, the preset stored and the
// way through to termination.
TEST(StartupTest, FirstStartRunsTheSequenceInOrderAndStoresTheDPPreset) {
    fakes::TestContext t;
    std::vector<std::string> order;
    StartupHooks hooks;
    // The check inside the hook pins the moment as well as the order: when the database comes up,
    // no save format has been stored yet.
    hooks.initDeviceDatabase = [&](Context&) {
        order.push_back("db");
        EXPECT_FALSE(t.settings().hasUserValue(keys::saveFormat));
    };
    hooks.startGlobalPrefs = [&](Context&) {
        order.push_back("prefs");
        EXPECT_EQ(t.settings().integerForKey(keys::saveFormat), 0);
    };
    hooks.openMidiPorts = [&](Context&) { order.push_back("ports"); };
    hooks.startAuditionPlayer = [&](Context&) { order.push_back("player"); };
    // This hook must stay out of the order after init; it is expected only once the application
    // terminates.
    hooks.saveGlobalPrefs = [&](Context&) { order.push_back("save"); };

    // Capturing begins after the context is built, so the exact list of lines below holds only
    // what the delegate's start logs.
    LogCapture log;
    AppDelegate app(t.context(), hooks);
    app.init();
    EXPECT_TRUE(app.started());
    EXPECT_EQ(order, (std::vector<std::string>{"db", "prefs", "ports", "player"}));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Ondrelle Starting Up - ODLogging:on", "set a default format"}));

    const auto support = t.home() / ".local/share/Ondrelle";
    EXPECT_TRUE(std::filesystem::is_directory(support));
    EXPECT_TRUE(std::filesystem::is_directory(support / "MIDI Devices"));
    // The first start must write the preset of format 0 into the file, not merely show its values
    // through the registered defaults.
    EXPECT_EQ(storedPreset(t.settings().file()), kDP);
    Settings stored(t.settings().file());
    stored.load();
    EXPECT_EQ(stored.integerForKey(keys::saveFormat), 0);

    // Cleared so that the last comparison sees only the closing calls. That list has no line for
    // applicationShouldTerminate, which is expected to log nothing.
    log.clear();
    EXPECT_FALSE(app.applicationShouldOpenUntitledFile());
    EXPECT_TRUE(app.applicationShouldTerminate());
    app.applicationWillTerminate();
    EXPECT_EQ(order.back(), "save");
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"applicationShouldOpenUntitledFile", "applicationWillTerminate"}));
}

// A format already stored must not have its preset applied again at start, or options changed
// since then would be lost.
TEST(StartupTest, ASecondStartKeepsTheStoredFormatAndItsOptions) {
    fakes::TestContext t;
    // The format is stored before the delegate exists. The option on the next line then departs
    // from format 1's preset, where it is false, so applying that preset again would show.
    t.settings().setInteger(keys::saveFormat, 1);
    t.settings().setBool(keys::writeModeSx, true); // the user's own choice after the preset
    AppDelegate(t.context(), {}).init();
    EXPECT_EQ(t.settings().integerForKey(keys::saveFormat), 1);
    EXPECT_TRUE(t.settings().boolForKey(keys::writeModeSx));
    // Both presets set this key, so a user value for it would mean that one of them had been
    // applied.
    EXPECT_FALSE(t.settings().hasUserValue(keys::emptyBanks));
}

// Runs init and the end of launching on a context built with false. The option must be true, as
// the preset of format 0 has it, and with no folder to show the path must be empty.
TEST(StartupTest, MissingDefaultsStillStartWithFormatZero) {
    fakes::TestContext t(false);
    AppDelegate app(t.context(), {});
    app.init();
    app.applicationDidFinishLaunching();
    EXPECT_EQ(t.settings().integerForKey(keys::saveFormat), 0);
    EXPECT_TRUE(t.settings().boolForKey(keys::emptyBanks));
    EXPECT_EQ(app.dpPath(), "");
}

TEST(SaveFormatPresetsTest, EachChangeAppliesItsPresetAndWrites) {
    fakes::TestContext t;
    // Asked for before the first format change, so that it is there to act on it. No delegate is
    // made in this test.
    t.context().instance<SaveFormatPresets>();
    const auto file = t.settings().file();
    struct Step {
        int format;
        Preset want;
    };
    // Formats 2 and 3 have no preset and leave the options as they are. After format 1 they
    // therefore expect the values of format 1, and after format 0 those of format 0.
    const Step steps[] = {{1, kPT}, {0, kDP}, {1, kPT}, {2, kPT}, {3, kPT}, {0, kDP}, {3, kDP}, {2, kDP}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.format);
        t.settings().setInteger(keys::saveFormat, step.format);
        // The test does not save anything itself, so finding the values in the file shows that the
        // change wrote them.
        EXPECT_EQ(storedPreset(file), step.want);
        for (const auto& [key, on] : step.want)
            EXPECT_EQ(t.settings().boolForKey(key), on) << key;
    }
    // A format without preset still writes the change.
    t.settings().setInteger(keys::saveFormat, 3);
    // The last step left the format at 2, so setting 3 was a real change and must be found in the
    // file.
    Settings again(file);
    again.load();
    EXPECT_EQ(again.integerForKey(keys::saveFormat), 3);
}

// The end of launching clears the first-run flag for good and refreshes the folder fields.
TEST(AppDelegateTest, FirstRunIsClearedAndFolderFieldsShowExpandedPaths) {
    fakes::TestContext t;
    // Mixes paths starting with "~" and an absolute one. The position decides which field shows
    // the folder: 0, 1 and 2 are read by dpPath, ptPath and cubasePath.
    t.settings().setObject(keys::defaultPatchFolders, Value(Value::Array{Value("~/DP"), Value("/pt"),
                                                                         Value("~/Cubase"), Value("~/FM")}));
    AppDelegate app(t.context(), {});
    int refreshed = 0;
    app.setPathsChanged([&] { ++refreshed; });
    LogCapture log;
    app.applicationDidFinishLaunching();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"applicationDidFinishLaunching"}));
    EXPECT_FALSE(t.settings().boolForKey(keys::firstRun));
    Settings stored(t.settings().file());
    stored.load();
    // The file has to hold the flag itself; one cleared only in memory would be back at the next
    // start.
    EXPECT_TRUE(stored.hasUserValue(keys::firstRun));
    // One launch makes one call, although three fields get their text from it.
    EXPECT_EQ(refreshed, 1);
    // "~/DP" is expanded against the context's home, while "/pt" below is shown unchanged.
    EXPECT_EQ(app.dpPath(), t.home().string() + "/DP");
    EXPECT_EQ(app.ptPath(), "/pt");
    EXPECT_EQ(app.cubasePath(), t.home().string() + "/Cubase");
}

TEST(AppDelegateTest, SetShortcutAsksWithTheProductWordAndStoresTheChoice) {
    fakes::TestContext t;
    t.settings().setObject(keys::defaultPatchFolders,
                           Value(Value::Array{Value("~/DP"), Value("~/PT"), Value("~/CB"), Value("~/FM")}));
    AppDelegate app(t.context(), {});
    // The tag selects both the word in the panel's texts and the place in the folder list, so the
    // two must keep the same order.
    struct Case {
        int tag;
        std::string word;
        std::string start;
    };
    const Case cases[] = {{0, "MOTU", "/DP"}, {1, "ProTools", "/PT"}, {2, "Cubase", "/CB"}};
    for (const auto& c : cases) {
        t.ui().panelAnswers.push_back(std::nullopt); // cancelled: nothing changes
        app.setShortcut(c.tag);
        // The reference is taken anew in each round, because a later panel may make the vector
        // move its elements.
        const PanelOptions& o = t.ui().panels.back();
        EXPECT_EQ(o.title, "Select the " + c.word + " patchfile folder");
        EXPECT_EQ(o.message, "(The outer folder that contains all the " + c.word + " patchfiles)");
        EXPECT_EQ(o.prompt, "Choose");
        // The panel opens in the stored folder, with "~" already expanded.
        EXPECT_EQ(o.directory, t.home().string() + c.start);
        EXPECT_FALSE(o.multiple);
    }
    EXPECT_FALSE(t.settings().hasUserValue("NSNavLastRootDirectory"));
    EXPECT_EQ(t.settings().arrayForKey(keys::defaultPatchFolders)[1], Value("~/PT"));

    t.ui().panelAnswers.push_back(PanelResult{{"/chosen/pt"}, 0});
    app.setShortcut(1);
    // Only place 1 is replaced. The others keep their "~", so the expansion for showing is not
    // written back to the settings.
    EXPECT_EQ(t.settings().arrayForKey(keys::defaultPatchFolders),
              (Value::Array{Value("~/DP"), Value("/chosen/pt"), Value("~/CB"), Value("~/FM")}));
    EXPECT_EQ(app.ptPath(), "/chosen/pt");
    Settings stored(t.settings().file());
    stored.load();
    EXPECT_EQ(stored.arrayForKey(keys::defaultPatchFolders)[1], Value("/chosen/pt"));

    // A tag outside the panel's asks as MOTU and stores nothing.
    t.ui().panelAnswers.push_back(PanelResult{{"/x"}, 0});
    // Although the panel is answered with a path, the list must keep its four entries and not grow
    // to hold place 7.
    app.setShortcut(7);
    EXPECT_EQ(t.ui().panels.back().title, "Select the MOTU patchfile folder");
    EXPECT_EQ(t.settings().arrayForKey(keys::defaultPatchFolders).size(), 4u);
}

TEST(PreferencesPresenterTest, CheckBoxesEditSettingsAndFollowPresets) {
    fakes::TestContext t;
    AppDelegate app(t.context(), {});
    // A first start puts format 0 and its preset in force. This comes before the change callback
    // is set, so start-up's own changes are not recorded, and choosing format 1 later is a real
    // change.
    app.init();
    PreferencesPresenter prefs(t.context(), app);
    std::vector<std::string> changed;
    prefs.setChanged([&](const std::string& key) { changed.push_back(key); });

    // Every boolean setting has its check box but the first-run flag and the records of the preset
    // in force (the save format choice shows which).
    std::vector<std::string> shown;
    for (const auto& toggle : PreferencesPresenter::toggles())
        shown.push_back(toggle.key);
    for (auto key : keys::presetKeys)
        EXPECT_EQ(std::find(shown.begin(), shown.end(), key) != shown.end(),
                  key != keys::ptDefaults && key != keys::dpDefaults)
            << key;
    for (auto key : {keys::midiOn, keys::usesPatchlist, keys::useTextEditForExport, keys::askDeviceDatabase,
                     keys::verboseLog})
        EXPECT_NE(std::find(shown.begin(), shown.end(), key), shown.end()) << key;
    // 13 preset keys less the two records make 11, and the five keys checked above bring it to 16,
    // so a new check box has to be counted here.
    EXPECT_EQ(shown.size(), 16u);

    prefs.setOn(keys::midiOn, false);
    EXPECT_FALSE(prefs.isOn(keys::midiOn));
    Settings stored(t.settings().file());
    stored.load();
    EXPECT_FALSE(stored.boolForKey(keys::midiOn));
    EXPECT_EQ(changed, (std::vector<std::string>{"OD_midiOn"}));

    // Emptied so that only the format change is counted. Of the 13 preset keys, two are not shown
    // and one has the same value in both presets; the 10 left and the format make 11 reports.
    changed.clear();
    prefs.setSaveFormat(1);
    EXPECT_TRUE(prefs.isOn(keys::ptDefaults));
    EXPECT_EQ(prefs.saveFormat(), 1);
    EXPECT_EQ(prefs.presetNote(), "Choosing it sets the write options Pro Tools reads best.");
    // Every preset key shown whose value differs between the presets (all but OD_writeBankSx) is
    // reported, and the format.
    EXPECT_EQ(changed.size(), kPT.size() - 3 + 1);
    EXPECT_EQ(std::count(changed.begin(), changed.end(), "OD_writeBankSx"), 0);
    // Choosing the format again applies its preset again.
    prefs.setOn(keys::includeMfgInFilename, false);
    // The format is 1 already, so no value changes here. The preset must be applied all the same
    // and turn the option just switched off back on.
    prefs.setSaveFormat(1);
    EXPECT_TRUE(prefs.isOn(keys::includeMfgInFilename));

    // The MIDI service and the connection tool are settings of their own.
    EXPECT_EQ(prefs.midiBackend(), "auto");
    prefs.setMidiBackend("jack");
    EXPECT_EQ(t.settings().stringForKey(keys::midiBackend), "jack");
    // An unknown name is refused and the earlier choice stays.
    prefs.setMidiBackend("nonsense");
    EXPECT_EQ(prefs.midiBackend(), "jack");
    // Spaces around the command are dropped before it is stored.
    prefs.setMidiSetupTool("  qjackctl ");
    EXPECT_EQ(prefs.midiSetupTool(), "qjackctl");

    t.ui().panelAnswers.push_back(PanelResult{{"/cubase"}, 0});
    // Emptied so that the folder choice can be seen to make exactly one report.
    changed.clear();
    prefs.chooseFolder(2);
    EXPECT_EQ(prefs.folder(2), "/cubase");
    EXPECT_EQ(changed, (std::vector<std::string>{""}));
    EXPECT_EQ(prefs.folder(0), t.home().string() + "/Documents/Ondrelle/MIDNAM");
}

TEST(StartupTest, BrokenSettingsFileStartsOnDefaultsAndIsKeptAside) {
    fakes::TestContext t;
    const auto file = t.settings().file();
    std::filesystem::create_directories(file.parent_path());
    // The text breaks off inside the integer. A 1 can be read there, but the start must not use
    // it: the format expected below is 0.
    const std::string broken = "<?xml version=\"1.0\"?><plist><dict><key>OD_saveFormat</key><integer>1";
    ASSERT_TRUE(writeFileAtomically(file, broken));
    LogCapture log;
    // Loaded after the capture began, so the line about the unreadable file is counted: one from
    // here and two from init make three.
    t.settings().load();
    AppDelegate(t.context(), {}).init();
    EXPECT_EQ(log.lines().size(), 3u); // the unreadable file, then the two start-up lines
    EXPECT_EQ(t.settings().integerForKey(keys::saveFormat), 0);
    auto copy = file;
    // += appends to the file name itself, where /= would add a path component. The copy therefore
    // lies next to the settings file.
    copy += ".broken";
    EXPECT_EQ(readFileBytes(copy), broken);
    Settings again(file);
    again.load();
    // Init has written a complete file in place of the broken one, so the next start loads
    // normally.
    EXPECT_FALSE(again.loadedBrokenFile());
    EXPECT_EQ(storedPreset(file), kDP);
}
