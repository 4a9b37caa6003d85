#pragma once
#include "ui/UserInterface.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>

namespace ondrelle::gui {

/// The user interface port on Qt: application-modal message boxes and file dialogs over the active
/// window. Sheets are shown by the view registered for their kind.
class QtUserInterface final : public UserInterface {
public:
    /// Shows the sheet modally over `parent`; true when the user confirmed it.
    using SheetView = std::function<bool(SheetPresenter& sheet, QWidget* parent)>;

    void alert1(const std::string& message, const std::string& info) override;
    bool alert(const std::string& message, const std::string& info) override;
    int choose(const std::string& message, const std::string& info,
               const std::vector<std::string>& buttons) override;
    std::optional<PanelResult> openPanel(const PanelOptions& options) override;
    std::optional<PanelResult> savePanel(const PanelOptions& options) override;
    std::optional<PanelResult> folderPanel(const PanelOptions& options) override;
    bool runSheet(SheetPresenter& sheet) override;

    /// Registers the view of a sheet kind (`SheetPresenter::sheetKind`).
    void registerSheetView(const std::string& kind, SheetView view);
    [[nodiscard]] bool hasSheetView(const std::string& kind) const;

private:
    std::map<std::string, SheetView> sheetViews_;
};

} // namespace ondrelle::gui
