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

/// Installs the views of the device database:
/// - the sheet view "SetupWizard" (the setup assistant in each of its modes: new device, check
///   names, add entry) on the Qt user interface (when given);
/// - the tab window factory of the editors' ports (EditorPorts): the middev editor and the
///   duplicates window are ours; the import browser and the Sibelius exporter are made by
///   `others` (none: those commands log that no window could be made).
/// `fallbackParent` answers the window a sheet or window opens over when none is active (the
/// main window in front). The windows are children of that window, so they close with it.
void installDeviceDBWindows(Context& context, QtUserInterface* ui,
                            std::function<QWidget*()> fallbackParent = {},
                            std::unique_ptr<ODTabWindowFactory> others = nullptr);

/// Opens a middev file given to the program (the desktop's "open with"): the middev editor on the
/// first entry the database holds from that file; an alert when it holds none (the file is not
/// below the MIDI Devices folder, or has no entry). True when an editor opened.
bool openMiddevFile(Context& context, const std::string& path);

} // namespace ondrelle::gui
