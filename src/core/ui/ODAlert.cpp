/*
 * Forwards both static alerts to the user interface of whichever context is current when the call
 * is made.
 */
#include "ui/ODAlert.h"

#include "ui/Context.h"

namespace ondrelle {

void ODAlert::alert1Info(const std::string& message, const std::string& info) {
    Context::current().ui().alert1(message, info);
}

bool ODAlert::alertInfo(const std::string& message, const std::string& info) {
    return Context::current().ui().alert(message, info);
}

} // namespace ondrelle
