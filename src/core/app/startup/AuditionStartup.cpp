#include "app/StartupHooks.h"

namespace ondrelle {

// The subsystem's start-up steps; the audition player (issue 8) sets startAuditionPlayer here.
// Until it does, its hooks stay empty and AppDelegate skips them.
void addAuditionStartup(StartupHooks&) {}

} // namespace ondrelle
