#include "model/ModelPorts.h"

#include "ui/Context.h"

namespace ondrelle {

ModelPorts& ModelPorts::sharedInstance() {
    return Context::current().instance<ModelPorts>();
}

} // namespace ondrelle
