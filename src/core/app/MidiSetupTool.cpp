/*
 * Starts the program named in the settings through the function the caller passes in, and explains
 * in an alert when none is named or it does not start.
 */
#include "app/MidiSetupTool.h"

#include "ui/Context.h"

namespace ondrelle {

bool MidiSetupTool::launch(Context& context, const std::function<bool(const std::string&)>& start) {
    std::string program = context.settings().stringForKey(kSettingKey);
    // Only the ends are trimmed, so " qjackctl\n" becomes "qjackctl" and a path with spaces inside
    // stays whole.
    const auto first = program.find_first_not_of(" \t\n");
    const auto last = program.find_last_not_of(" \t\n");
    program = first == std::string::npos ? std::string() : program.substr(first, last - first + 1);
    if (program.empty()) {
        context.ui().alert1("No MIDI connection tool is set",
                            "Connect the MIDI ports of your device with your system's connection tool (for "
                            "example qjackctl for JACK or aconnect for ALSA), or name the program to start "
                            "here in the setting " +
                                std::string(kSettingKey) + ".");
        return false;
    }
    // An empty start function counts as a failed start and gets the same alert.
    if (start && start(program)) return true;
    context.ui().alert1("Could not start the MIDI connection tool", "Program: " + program);
    return false;
}

} // namespace ondrelle
