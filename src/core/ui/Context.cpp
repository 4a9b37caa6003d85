/*
 * Sets up the shared services, filling in a default for each port not supplied, and tracks which
 * context is current through one global pointer that scopes save and restore.
 */
#include "ui/Context.h"

#include "util/FileUtil.h"

#include <stdexcept>

namespace ondrelle {
namespace {
Context* gCurrent = nullptr;
}

Context::Context(Ports ports, std::filesystem::path settingsFile)
    : clock_(ports.clock ? std::move(ports.clock) : std::make_unique<SteadyClock>())
    , eventLoop_(ports.eventLoop ? std::move(ports.eventLoop) : std::make_unique<QueueEventLoop>(*clock_))
    , ui_(ports.ui ? std::move(ports.ui) : std::make_unique<StderrUserInterface>())
    , settings_(std::move(settingsFile)) {}

Context::~Context() {
    // Later instances may use earlier ones while they go: destroy in reverse order of creation.
    while (!instances_.empty()) {
        // The entry leaves the list before its object is destroyed, so a destructor that searches
        // the instances cannot find itself half gone.
        auto holder = std::move(instances_.back().holder);
        instances_.pop_back();
        holder.reset();
    }
    // Cleared last, so instance destructors can still reach the current context.
    if (gCurrent == this) gCurrent = nullptr;
}

Context& Context::current() {
    if (!gCurrent) throw std::logic_error("no current Context");
    return *gCurrent;
}

std::unique_ptr<UserInterface> Context::exchangeUi(std::unique_ptr<UserInterface> ui) {
    std::swap(ui, ui_);
    return ui;
}

bool Context::hasCurrent() {
    return gCurrent != nullptr;
}

Context::Scope::Scope(Context& c)
    : previous_(gCurrent) {
    gCurrent = &c;
}
Context::Scope::~Scope() {
    gCurrent = previous_;
}

std::filesystem::path defaultSettingsFile() {
    return std::filesystem::path(xdg::configHome()) / "Ondrelle" / "Ondrelle.plist";
}

} // namespace ondrelle
