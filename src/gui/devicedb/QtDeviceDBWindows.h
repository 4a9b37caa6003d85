#pragma once
#include "editors/EditorPorts.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace ondrelle {
class Context;
}

namespace ondrelle::gui {

class QtUserInterface;

/// Registers the view of the setup assistant (in each of its modes: new device, check names, add
/// entry) with the Qt user interface; it runs over `fallbackParent`'s window when none is active.
void registerSetupAssistantView(Context& context, QtUserInterface& ui,
                                std::function<QWidget*()> fallbackParent = {});

/// Makes the keeper of the device database windows (the window ports do this when they are
/// installed with those windows). `fallbackParent` answers the window they open over when none is
/// active (the main window in front); they are children of that window, so they close with it.
void prepareDeviceDBWindows(Context& context, std::function<QWidget*()> fallbackParent = {});
/// The middev editor on an entry, and the list of duplicate entries; null until prepared.
[[nodiscard]] std::shared_ptr<TabWindowPort>
newMiddevEditor(Context& context, const std::string& manufacturer, const std::string& model);
[[nodiscard]] std::shared_ptr<TabWindowPort> newDuplicatesWindow(Context& context);

/// Opens a middev file given to the program (the desktop's "open with"): the middev editor on the
/// first entry the database holds from that file; an alert when it holds none (the file is not
/// below the MIDI Devices folder, or has no entry). True when an editor opened.
bool openMiddevFile(Context& context, const std::string& path);

} // namespace ondrelle::gui
