#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ondrelle {

/// A presenter that runs as a modal sheet. The view that shows it is chosen by the concrete type.
class SheetPresenter {
public:
    virtual ~SheetPresenter() = default;
    /// A short name of the sheet kind, for logs and the tests' records (front ends find a sheet's
    /// view by its type).
    [[nodiscard]] virtual std::string sheetKind() const = 0;
};

/// A named choice of file patterns in a panel ("MIDNAM files", {"*.midnam"}).
struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;
};

/// What an open, save or folder panel shows.
struct PanelOptions {
    std::string title;
    std::string message;
    std::string prompt;                 ///< the confirm button's text; empty for the default
    std::string directory;              ///< where the panel starts
    std::string fileName;               ///< proposed name (save panel)
    std::vector<std::string> fileTypes; ///< allowed extensions without dot; empty for any
    std::vector<FileFilter> filters;    ///< named filters, the first chosen; before fileTypes
    bool multiple = false;              ///< open panel: several files
    std::vector<std::string> choices;   ///< save panel: format choices shown in its accessory
    int choice = 0;                     ///< the choice shown first
    /// Save panel: the user picked another choice; answers the file name to propose then (empty:
    /// keep the name shown).
    std::function<std::string(int choice)> choiceChanged;
    /// Save panel: folder shortcuts shown in its accessory; picking one moves the panel to the
    /// folder `shortcutChosen` answers (empty: stay).
    std::vector<std::string> shortcuts;
    std::function<std::string(int shortcut)> shortcutChosen;
};

/// What the user chose in a panel.
struct PanelResult {
    std::vector<std::string> paths;
    int choice = 0;
};

/// How core asks the user anything. The GUI shows real dialogs; the command-line tool prints
/// alerts to standard error and takes defaults; tests script the answers.
class UserInterface {
public:
    virtual ~UserInterface() = default;

    /// Modal alert with one OK button. The informative text is shown literally.
    virtual void alert1(const std::string& message, const std::string& info) = 0;
    /// Modal alert with OK (the default) and Cancel; true when OK was chosen.
    virtual bool alert(const std::string& message, const std::string& info) = 0;
    /// Modal alert with the named buttons (the first is the default); the index chosen.
    virtual int choose(const std::string& message, const std::string& info,
                       const std::vector<std::string>& buttons) = 0;

    virtual std::optional<PanelResult> openPanel(const PanelOptions& options) = 0;
    virtual std::optional<PanelResult> savePanel(const PanelOptions& options) = 0;
    virtual std::optional<PanelResult> folderPanel(const PanelOptions& options) = 0;

    /// Runs a sheet modally; true when the user confirmed it.
    virtual bool runSheet(SheetPresenter& sheet) = 0;
};

/// The non-interactive user interface: alerts go to standard error with their message and
/// informative text; questions take their default answer; panels and sheets are cancelled.
class StderrUserInterface final : public UserInterface {
public:
    void alert1(const std::string& message, const std::string& info) override;
    bool alert(const std::string& message, const std::string& info) override;
    int choose(const std::string& message, const std::string& info,
               const std::vector<std::string>& buttons) override;
    std::optional<PanelResult> openPanel(const PanelOptions& options) override;
    std::optional<PanelResult> savePanel(const PanelOptions& options) override;
    std::optional<PanelResult> folderPanel(const PanelOptions& options) override;
    bool runSheet(SheetPresenter& sheet) override;
};

} // namespace ondrelle
