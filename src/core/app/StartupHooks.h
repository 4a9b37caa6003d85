#pragma once
// Start-up and termination steps owned by other subsystems.
//
// AppDelegate runs the application's start-up sequence in a fixed order; the steps that belong to
// the device database, the MIDI layer and the audition player are hooks here, run at their place
// in that sequence and skipped while empty. Each subsystem fills its hooks in its own file, so
// neither the sequence nor the other subsystems' files change when one joins:
//
// clang-format off
//   app/startup/DeviceDatabaseStartup.cpp  addDeviceDatabaseStartup  (initDeviceDatabase,
//                                                                     rebuildDeviceDatabase)
//   app/startup/MidiStartup.cpp            addMidiStartup            (startGlobalPrefs,
//                                                                     openMidiPorts,
//                                                                     saveGlobalPrefs)
//   app/startup/AuditionStartup.cpp        addAuditionStartup        (startAuditionPlayer)
//   app/startup/CategoriesStartup.cpp      addCategoriesStartup      (saveCategories)
// clang-format on
//
// For example, in MidiStartup.cpp:
//   void addMidiStartup(StartupHooks& hooks) {
//       hooks.startGlobalPrefs = [](Context& c) { c.instance<GlobalPrefs>().startup(); };
//   }
// Tests build an AppDelegate with hooks of their own to check the order.
#include <functional>

namespace ondrelle {

class Context;

struct StartupHooks {
    using Hook = std::function<void(Context&)>;

    /// Start-up, after the save-format observer: create the device database and scan for middev
    /// files (the context's ODDeviceDB, then scanForMiddevFiles).
    Hook initDeviceDatabase;
    /// Start-up, after the default save format: the application-wide MIDI settings (GlobalPrefs startup).
    Hook startGlobalPrefs;
    /// Start-up: the MIDI client's output port "synth" and input port "kbd".
    Hook openMidiPorts;
    /// Start-up, last step: the audition file player (MIDIFilePlayer startup).
    Hook startAuditionPlayer;
    /// Termination: save the application-wide MIDI settings (GlobalPrefs save).
    Hook saveGlobalPrefs;
    /// Termination: write the bank category store when it was edited.
    Hook saveCategories;
    /// The "update database" command: rebuild the device database (createDB).
    Hook rebuildDeviceDatabase;
};

/// The hooks of every subsystem in the build (each add...Startup below, in turn).
[[nodiscard]] StartupHooks standardStartupHooks();

void addDeviceDatabaseStartup(StartupHooks& hooks);
void addMidiStartup(StartupHooks& hooks);
void addAuditionStartup(StartupHooks& hooks);
void addCategoriesStartup(StartupHooks& hooks);

} // namespace ondrelle
