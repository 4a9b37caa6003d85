#include "app/StartupHooks.h"

namespace ondrelle {

// The subsystem's start-up steps; the device database (issue 7) sets initDeviceDatabase and
// rebuildDeviceDatabase here. Until it does, its hooks stay empty and AppDelegate skips them.
void addDeviceDatabaseStartup(StartupHooks&) {}

} // namespace ondrelle
