#pragma once
#include "util/SettingsKeys.h"

#include <functional>
#include <string>

namespace ondrelle {

class Context;

/// The "MIDI Setup" buttons: start the program the user named for connecting MIDI ports.
class MidiSetupTool {
public:
    /// String setting: the program to start (a name found on the PATH, or a full path). It is
    /// started directly with no arguments, never through a shell.
    static constexpr std::string_view kSettingKey = keys::midiSetupTool;

    /// Starts the named program with `start` (which answers whether it started); without a
    /// program named, an alert says how to connect the MIDI ports; a program that does not start
    /// gets an alert naming it. True when it started.
    static bool launch(Context& context, const std::function<bool(const std::string& program)>& start);
};

} // namespace ondrelle
