#pragma once
#include "ui/UserInterface.h"
#include <QStringList>

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace ondrelle::gui {

/// The user interface port on Qt: application-modal message boxes and file dialogs over the active
/// window. Sheets are shown by the view registered for their type.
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

    /// Registers the view of the sheets of type `Sheet` (exactly that type, not its subclasses):
    /// `show(sheet, parent)` runs it over the window the port names, or over what `fallbackParent`
    /// answers when it names none.
    template <class Sheet, class Show>
    void registerSheetView(std::function<QWidget*()> fallbackParent, Show show) {
        static_assert(std::is_base_of_v<SheetPresenter, Sheet>);
        sheetViews_[std::type_index(typeid(Sheet))] = [fallbackParent = std::move(fallbackParent),
                                                       show](SheetPresenter& presenter, QWidget* parent) {
            if (!parent && fallbackParent) parent = fallbackParent();
            return show(static_cast<Sheet&>(presenter), parent);
        };
    }
    template <class Sheet> [[nodiscard]] bool hasSheetView() const {
        return sheetViews_.count(std::type_index(typeid(Sheet))) != 0;
    }

private:
    std::map<std::type_index, SheetView> sheetViews_;
};

/// Sizes a dialog that is about to open (at least `atLeast`, when given) and places it at the
/// centre of its parent's window, or of the screen.
void centreOverParent(QDialog& dialog, QSize atLeast = QSize());

/// Runs a sheet dialog: window-modal over its parent, application-modal without one, centred
/// over it. True when it was accepted.
bool execSheet(QDialog& dialog);

/// The name filters a file panel shows for these options ("MIDNAM files (*.midnam)", ...).
[[nodiscard]] QStringList panelNameFilters(const PanelOptions& options);

} // namespace ondrelle::gui
