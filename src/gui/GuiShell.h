#pragma once
#include "ApplicationView.h"
#include "PreferencesDialog.h"
#include "app/AppDelegate.h"
#include "app/PreferencesPresenter.h"
#include "ui/Context.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

namespace ondrelle::gui {

class QtUserInterface;
class QtWindowPorts;
class DocumentController;
class HelpView;
class WindowPlacer;
class MainWindowView;

/// The running application: the context with the Qt ports, the application delegate's start-up
/// sequence, the application window with its menus, and the preferences panel.
class GuiShell final : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::filesystem::path settingsFile = defaultSettingsFile();
        /// Files named on the command line (remembered for the document controller).
        std::vector<std::string> files;
        /// Ports to use instead of Qt's (tests); empty members get the Qt ones.
        Context::Ports ports;
        StartupHooks hooks = standardStartupHooks();
        /// The device database windows and the setup assistant's view (tests of other windows
        /// leave them out, so an unknown device opens without the assistant's modal dialog).
        bool deviceDatabaseWindows = true;
    };

    explicit GuiShell(Options options);
    ~GuiShell() override;

    /// Registers the defaults, loads the settings, runs the start-up sequence and shows the
    /// application window.
    void start();
    /// The end of the run: the delegate's termination steps (connected to aboutToQuit).
    void terminate();

    Context& context() { return *context_; }
    AppDelegate& delegate() { return *delegate_; }
    ApplicationView& window() { return *window_; }
    /// The Qt user interface, or nullptr when a test gave its own.
    QtUserInterface* qtUserInterface() const { return qtUi_; }
    /// The window ports installed in the context (every window core opens is made there).
    QtWindowPorts& windowPorts();
    /// Shows the preferences panel (made on first use).
    PreferencesDialog& showPrefs();
    PreferencesDialog* preferencesPanel() const { return prefsPanel_.get(); }
    /// The documents and their windows.
    DocumentController& documents() { return *documents_; }
    void showAbout();
    /// A second launch handed its files over: they open here, and the program comes to the front.
    void openFromAnotherLaunch(const std::vector<std::string>& files);
    /// Help > Ondrelle Help: the user guide (null, after an alert, when it is not installed).
    HelpView* showHelp();
    /// Window > Update Device Database: the device files are read again.
    void updateDeviceDatabase();

private:
    void installMenus();
    [[nodiscard]] MainWindowView* frontMainWindow() const;

    std::unique_ptr<Context> context_;
    std::unique_ptr<Context::Scope> scope_;
    QtUserInterface* qtUi_ = nullptr;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<ApplicationView> window_;
    std::unique_ptr<PreferencesPresenter> prefsPresenter_;
    std::unique_ptr<PreferencesDialog> prefsPanel_;
    std::unique_ptr<DocumentController> documents_;
    std::unique_ptr<HelpView> help_;
    std::unique_ptr<WindowPlacer> placer_;
    Settings::Observation verboseObservation_;
    bool terminated_ = false;
};

} // namespace ondrelle::gui
