#pragma once
#include "ui/UserInterface.h"

#include <optional>
#include <string>
#include <vector>

namespace ondrelle::fuzzing {

// Answers every question with its default and shows nothing: the fuzz targets' user. A target
// that needs its sheets confirmed overrides runSheet.
class SilentUserInterface : public UserInterface {
public:
    void alert1(const std::string&, const std::string&) override {}
    bool alert(const std::string&, const std::string&) override { return true; }
    int choose(const std::string&, const std::string&, const std::vector<std::string>&) override { return 0; }
    std::optional<PanelResult> openPanel(const PanelOptions&) override { return std::nullopt; }
    std::optional<PanelResult> savePanel(const PanelOptions&) override { return std::nullopt; }
    std::optional<PanelResult> folderPanel(const PanelOptions&) override { return std::nullopt; }
    bool runSheet(SheetPresenter&) override { return false; }
};

} // namespace ondrelle::fuzzing
