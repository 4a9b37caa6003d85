/*
 * Answers requests without waiting for anyone: the three alert calls share print and return the
 * default, while panels return nullopt and sheets false, which stand for a cancelled dialog.
 */
#include "ui/UserInterface.h"

#include <cstdio>

namespace ondrelle {
namespace {
void print(const std::string& message, const std::string& info) {
    std::fprintf(stderr, "alert: %s\n", message.c_str());
    if (!info.empty()) std::fprintf(stderr, "  %s\n", info.c_str());
}
} // namespace

void StderrUserInterface::alert1(const std::string& message, const std::string& info) {
    print(message, info);
}

bool StderrUserInterface::alert(const std::string& message, const std::string& info) {
    print(message, info);
    return true;
}

int StderrUserInterface::choose(const std::string& message, const std::string& info,
                                const std::vector<std::string>&) {
    print(message, info);
    // Index 0 is the first button, the default by the interface's contract, so the list itself
    // need not be looked at.
    return 0;
}

std::optional<PanelResult> StderrUserInterface::openPanel(const PanelOptions&) {
    return std::nullopt;
}
std::optional<PanelResult> StderrUserInterface::savePanel(const PanelOptions&) {
    return std::nullopt;
}
std::optional<PanelResult> StderrUserInterface::folderPanel(const PanelOptions&) {
    return std::nullopt;
}
bool StderrUserInterface::runSheet(SheetPresenter&) {
    return false;
}

} // namespace ondrelle
