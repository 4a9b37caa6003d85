/*
 * Fetches the EditorPorts instance that belongs to the current Context.
 */
#include "editors/EditorPorts.h"

#include "ui/Context.h"

namespace ondrelle {

EditorPorts& EditorPorts::sharedInstance() {
    return Context::current().instance<EditorPorts>();
}

} // namespace ondrelle
