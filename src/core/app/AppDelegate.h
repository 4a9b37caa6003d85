#pragma once
#include "app/StartupHooks.h"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ondrelle {

class Context;

/// The application's start-up sequence, its application-level events and the preferences panel's
/// folder choices, without any window system: the GUI calls these at the matching moments.
class AppDelegate {
public:
    explicit AppDelegate(Context& context, StartupHooks hooks = standardStartupHooks());

    /// The start-up sequence, in order: log line, application support and MIDI Devices folders
    /// created when missing, the save-format observer, the device database, the default save
    /// format (0 when unset, which applies the Digital Performer preset), the application-wide MIDI
    /// settings, the MIDI ports and the audition player.
    void init();

    void applicationDidFinishLaunching();
    /// No empty document is made at launch or on reactivation.
    [[nodiscard]] bool applicationShouldOpenUntitledFile();
    /// Terminates at once.
    [[nodiscard]] bool applicationShouldTerminate() const { return true; }
    /// Logs, runs the termination hooks and writes the settings.
    void applicationWillTerminate();
    /// Every menu item of the delegate is enabled.
    [[nodiscard]] bool validateMenuItem() const { return true; }

    /// Chooses the default patch folder of tag 0 (MOTU), 1 (ProTools) or 2 (Cubase) with a folder
    /// panel; on confirmation stores it, writes the settings and refreshes the folder fields.
    void setShortcut(int tag);
    /// Shows the first three default patch folders, "~" expanded, in the folder fields.
    void setPathsFromDefaults();
    /// The preferences panel's folder fields: Digital Performer, Pro Tools, Cubase.
    [[nodiscard]] const std::string& dpPath() const { return paths_[0]; }
    [[nodiscard]] const std::string& ptPath() const { return paths_[1]; }
    [[nodiscard]] const std::string& cubasePath() const { return paths_[2]; }
    /// Called whenever the folder fields change (the panel redraws them).
    void setPathsChanged(std::function<void()> fn) { pathsChanged_ = std::move(fn); }

    /// Rebuilds the device database.
    void updateDB();

    /// Files named on the command line; kept until the document controller opens them.
    void setLaunchFiles(std::vector<std::string> files) { launchFiles_ = std::move(files); }
    [[nodiscard]] const std::vector<std::string>& launchFiles() const { return launchFiles_; }
    /// Hands the launch files over (and forgets them).
    [[nodiscard]] std::vector<std::string> takeLaunchFiles() { return std::exchange(launchFiles_, {}); }

    [[nodiscard]] bool started() const { return started_; }

private:
    Context& context_;
    StartupHooks hooks_;
    std::array<std::string, 3> paths_;
    std::function<void()> pathsChanged_;
    std::vector<std::string> launchFiles_;
    bool started_ = false;

    void run(const StartupHooks::Hook& hook);
};

} // namespace ondrelle
