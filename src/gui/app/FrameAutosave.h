#pragma once
#include <string>

class QWidget;

namespace ondrelle {
class Settings;
}

namespace ondrelle::gui {

/// A window's position and size kept in the settings under its frame autosave name ("ODMW",
/// "ODPV"), so it opens where the user left it.
void restoreFrame(QWidget& window, const Settings& settings, const std::string& name);
void saveFrame(const QWidget& window, Settings& settings, const std::string& name);

} // namespace ondrelle::gui
