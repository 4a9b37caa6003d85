#include "ui/Context.h"

#include "ui/WindowPorts.h"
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
    // The front end's windows go first: they observe the instances below.
    windowPorts_.reset();
    // Later instances may use earlier ones while they go: destroy in reverse order of creation.
    while (!instances_.empty()) {
        auto holder = std::move(instances_.back().holder);
        instances_.pop_back();
        holder.reset();
    }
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

void Context::setWindowPorts(std::unique_ptr<WindowPorts> ports) {
    std::swap(ports, windowPorts_);
    // The ones replaced go after the new ones are in place (their windows may still ask).
    ports.reset();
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
