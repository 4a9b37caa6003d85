#pragma once
#include "ui/UserInterface.h"
#include <QStringList>

#include <QDialog>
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

/// Runs a sheet dialog: window-modal over its parent, application-modal without one. True when
/// it was accepted.
bool execSheet(QDialog& dialog);

/// The name filters a file panel shows for these options ("MIDNAM files (*.midnam)", ...).
[[nodiscard]] QStringList panelNameFilters(const PanelOptions& options);

/// The view of sheets of type `Sheet`: `show(sheet, parent)` runs it over the window the port
/// names, or over what `fallbackParent` answers when it names none.
template <class Sheet, class Show>
QtUserInterface::SheetView sheetViewFor(std::function<QWidget*()> fallbackParent, Show show) {
    return [fallbackParent = std::move(fallbackParent), show](SheetPresenter& presenter, QWidget* parent) {
        auto* sheet = dynamic_cast<Sheet*>(&presenter);
        if (!sheet) return false;
        if (!parent && fallbackParent) parent = fallbackParent();
        return show(*sheet, parent);
    };
}

} // namespace ondrelle::gui
