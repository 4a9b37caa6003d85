/*
 * Looks up the context's ports; the two current lookups test for a context first because
 * sharedInstance uses Context::current() without asking.
 */
#include "model/ModelPorts.h"

#include "ui/Context.h"

namespace ondrelle {

ModelPorts& ModelPorts::sharedInstance() {
    return Context::current().instance<ModelPorts>();
}

ODWindowFactory* ModelPorts::currentWindowFactory() {
    return Context::hasCurrent() ? sharedInstance().windowFactory() : nullptr;
}

ODConsistencyChecker* ModelPorts::currentChecker() {
    return Context::hasCurrent() ? sharedInstance().consistencyChecker() : nullptr;
}

} // namespace ondrelle
