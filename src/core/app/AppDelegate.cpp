/*
 * Carries the program through its start and its end, and keeps the patch folder paths. init
 * prepares folders and shared objects and then calls the start hooks in a fixed order, while
 * applicationWillTerminate calls the saving hooks before the settings are written out. The
 * settings in the context are the common state: setShortcut stores a chosen folder there, and
 * setPathsFromDefaults reads the list back into paths_ and notifies the listener.
 */
#include "app/AppDelegate.h"

#include "app/ODErrorChecker.h"
#include "app/SaveFormatPresets.h"
#include "ui/Context.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/SettingsKeys.h"

#include <dirent.h>
#include <filesystem>
#include <utility>

namespace ondrelle {
namespace {

// Opens the folder instead of testing that it exists, so one that is there but cannot be read also
// gives false.
bool canList(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return false;
    ::closedir(d);
    return true;
}

// A fresh account may not have the XDG data folder yet, so the parents are made too. A failure is
// not reported: the subsystems that use the folder say what they miss.
void ensureFolder(const std::string& path) {
    // An unset setting arrives as an empty path and is skipped.
    if (path.empty() || canList(path)) return;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
}

const char* productWord(int tag) {
    switch (tag) {
    case 1:
        return "ProTools";
    case 2:
        return "Cubase";
    default:
        return "MOTU";
    }
}

} // namespace

AppDelegate::AppDelegate(Context& context, StartupHooks hooks)
    : context_(context)
    , hooks_(std::move(hooks)) {}

// A hook may be left empty; it is then passed over.
void AppDelegate::run(const StartupHooks::Hook& hook) {
    if (hook) hook(context_);
}

void AppDelegate::init() {
    Settings& s = context_.settings();
    ODLog("Ondrelle Starting Up - ODLogging:on");
    // There is no operating-system version to refuse on Linux.
    ensureFolder(expandTilde(s.stringForKey(keys::appSupportPath)));
    const Value::Array middevFolders = s.arrayForKey(keys::defaultMiddevFolders);
    // Only the first folder of the list is created; front() needs the test for an empty list.
    if (!middevFolders.empty()) ensureFolder(expandTilde(middevFolders.front().toString()));
    context_.instance<SaveFormatPresets>();
    // The consistency check before a file is generated runs through the model's checker port.
    installErrorChecker(context_);
    // Runs after the folders above have been made, so the hook can count on the attempt.
    run(hooks_.initDeviceDatabase);
    ODLog("set a default format");
    // Written only when the user has no value yet, so an earlier choice survives each start.
    if (!s.hasUserValue(keys::saveFormat)) s.setInteger(keys::saveFormat, 0);
    run(hooks_.startGlobalPrefs);
    run(hooks_.openMidiPorts);
    run(hooks_.startAuditionPlayer);
    started_ = true;
}

void AppDelegate::applicationDidFinishLaunching() {
    ODLog("applicationDidFinishLaunching");
    Settings& s = context_.settings();
    if (s.boolForKey(keys::firstRun)) {
        s.setBool(keys::firstRun, false);
        s.synchronize();
    }
    setPathsFromDefaults();
}

bool AppDelegate::applicationShouldOpenUntitledFile() {
    ODLog("applicationShouldOpenUntitledFile");
    return false;
}

void AppDelegate::applicationWillTerminate() {
    ODLog("applicationWillTerminate");
    // Both hooks come before synchronize, so settings they change are written out too.
    run(hooks_.saveGlobalPrefs);
    run(hooks_.saveCategories);
    context_.settings().synchronize();
}

void AppDelegate::setShortcut(int tag) {
    Settings& s = context_.settings();
    Value::Array folders = s.arrayForKey(keys::defaultPatchFolders);
    const std::string word = productWord(tag);
    PanelOptions options;
    options.title = "Select the " + word + " patchfile folder";
    options.message = "(The outer folder that contains all the " + word + " patchfiles)";
    options.prompt = "Choose";
    // The test for a negative tag comes first, because the cast would turn -1 into a huge index.
    if (tag >= 0 && static_cast<std::size_t>(tag) < folders.size())
        options.directory = expandTilde(folders[static_cast<std::size_t>(tag)].toString());
    options.multiple = false;
    const auto result = context_.ui().folderPanel(options);
    // A cancelled panel leaves the settings as they were.
    if (!result || result->paths.empty()) return;
    // The panel's tags are 0 to 2; anything else has no entry to replace.
    if (tag < 0 || tag > 2) return;
    // A short list is filled up with empty entries: tag 2 with one stored folder gives three, the
    // middle one empty.
    if (folders.size() <= static_cast<std::size_t>(tag))
        folders.resize(static_cast<std::size_t>(tag) + 1, Value(""));
    folders[static_cast<std::size_t>(tag)] = Value(result->paths.front());
    s.setObject(keys::defaultPatchFolders, Value(std::move(folders)));
    s.synchronize();
    setPathsFromDefaults();
}

void AppDelegate::setPathsFromDefaults() {
    const Value::Array folders = context_.settings().arrayForKey(keys::defaultPatchFolders);
    // Each slot is filled anew: missing entries become empty and surplus ones are ignored. The
    // tilde is expanded here, not in the settings.
    for (std::size_t i = 0; i < paths_.size(); ++i)
        paths_[i] = i < folders.size() ? expandTilde(folders[i].toString()) : std::string();
    if (pathsChanged_) pathsChanged_();
}

void AppDelegate::updateDB() {
    run(hooks_.rebuildDeviceDatabase);
}

} // namespace ondrelle
