#pragma once
#include "util/Settings.h"

namespace ondrelle {

/// The registered defaults of resources/Defaults.plist, with the folder placeholders (${HOME},
/// ${XDG_DATA_HOME}, ...) filled in from this process's environment. Empty when the resource is
/// missing or not a dictionary.
[[nodiscard]] Value applicationDefaults();

/// Registers `applicationDefaults()` with the store; false when there were none.
bool registerApplicationDefaults(Settings& settings);

} // namespace ondrelle
