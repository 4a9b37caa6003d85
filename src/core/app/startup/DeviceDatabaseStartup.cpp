#include "app/StartupHooks.h"

#include "devicedb/ODDeviceDB.h"
#include "ui/Context.h"

namespace ondrelle {

// Every start builds the device database afresh; the update command re-reads the cached list.
void addDeviceDatabaseStartup(StartupHooks& hooks) {
    hooks.initDeviceDatabase = [](Context& c) { c.instance<ODDeviceDB>().scanForMiddevFiles(); };
    hooks.rebuildDeviceDatabase = [](Context& c) { c.instance<ODDeviceDB>().createDB(); };
}

} // namespace ondrelle
