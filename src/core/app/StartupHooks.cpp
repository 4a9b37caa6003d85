/*
 * Gathers the subsystems' start-up and termination steps into one set of hooks.
 */
#include "app/StartupHooks.h"

namespace ondrelle {

StartupHooks standardStartupHooks() {
    StartupHooks hooks;
    addDeviceDatabaseStartup(hooks);
    addMidiStartup(hooks);
    addAuditionStartup(hooks);
    addCategoriesStartup(hooks);
    return hooks;
}

} // namespace ondrelle
