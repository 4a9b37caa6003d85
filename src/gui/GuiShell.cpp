#include "GuiShell.h"

#include "QtEventLoop.h"
#include "QtUserInterface.h"
#include "QtWindowPorts.h"
#include "app/DocumentController.h"
#include "app/HelpView.h"
#include "app/MainWindowView.h"
#include "app/ODDeviceDocument.h"
#include "app/WindowPlacement.h"
#include "categories/CategoryView.h"
#include "devicedb/QtDeviceDBWindows.h"
#include "editors/PatchListWindows.h"
#include "editors/SheetDialogs.h"
#include "model/ODSynth.h"
#include "notes/ListWindows.h"
#include "util/Defaults.h"
#include "util/Log.h"
#include "util/SettingsKeys.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace ondrelle::gui {

GuiShell::GuiShell(Options options) {
    Context::Ports ports = std::move(options.ports);
    if (!ports.ui) {
        auto ui = std::make_unique<QtUserInterface>();
        qtUi_ = ui.get();
        ports.ui = std::move(ui);
    }
    if (!ports.eventLoop) ports.eventLoop = std::make_unique<QtEventLoop>();
    context_ = std::make_unique<Context>(std::move(ports), options.settingsFile);
    scope_ = std::make_unique<Context::Scope>(*context_);
    delegate_ = std::make_unique<AppDelegate>(*context_, std::move(options.hooks));
    delegate_->setLaunchFiles(std::move(options.files));
    // Windows open wholly on screen and cascade instead of covering each other.
    placer_ = std::make_unique<WindowPlacer>(context_->settings());
    window_ = std::make_unique<ApplicationView>(*context_);
    documents_ = std::make_unique<DocumentController>(*context_, *window_);
    documents_->setShowPreferences([this] { showPrefs(); });
    // Quit asks about every edited document first.
    connect(window_->quitAction(), &QAction::triggered, this, [this] { documents_->quit(); });
    const auto frontWindow = [this]() -> QWidget* { return documents_->frontWindow(); };
    // The sheets, each shown by the view registered for its type.
    if (qtUi_) {
        registerSheetViews(*qtUi_, frontWindow);
        registerPatchListSheetViews(*qtUi_, *context_);
        if (options.deviceDatabaseWindows) registerSetupAssistantView(*context_, *qtUi_, frontWindow);
    }
    // Every window core opens, through the one set of window ports; the documents' requests go to
    // their presenter.
    QtWindowPorts::Options windows;
    windows.fallbackParent = frontWindow;
    windows.ownerFor = [this](ODSynth* synth) -> QWidget* {
        for (ODDeviceDocument* d : documents_->documents())
            if (d->synth() == synth) return documents_->windowOf(*d);
        return nullptr;
    };
    windows.showBankPage = [this] {
        if (ODDeviceDocument* d = documents_->frontDocument())
            if (MainWindowView* w = documents_->windowOf(*d)) w->showTab(0);
    };
    windows.deviceDatabaseWindows = options.deviceDatabaseWindows;
    QtWindowPorts::install(*context_, std::move(windows)).setDocuments(&documents_->presenter());
    window_->windowMenu()->addSeparator();
    QAction* categories = window_->windowMenu()->addAction(tr("Bank Categories..."));
    connect(categories, &QAction::triggered, this, [this] { showCategoryWindow(*context_); });
    installMenus();
    (void)documents_->previewWindow();
    connect(window_->preferencesAction(), &QAction::triggered, this, [this] { showPrefs(); });
    connect(window_->aboutAction(), &QAction::triggered, this, [this] { showAbout(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { terminate(); });
}

GuiShell::~GuiShell() {
    terminate();
    verboseObservation_ = {};
    help_.reset();
    // The documents' requests have nowhere to go once their presenter is gone.
    if (auto* windows = dynamic_cast<QtWindowPorts*>(context_->windowPorts())) windows->setDocuments(nullptr);
    documents_.reset();
    prefsPanel_.reset();
    prefsPresenter_.reset();
    window_.reset();
    delegate_.reset();
    // The placer keeps frames in the settings: it goes before they do.
    placer_.reset();
    scope_.reset();
    context_.reset();
}

QtWindowPorts& GuiShell::windowPorts() {
    return dynamic_cast<QtWindowPorts&>(*context_->windowPorts());
}

void GuiShell::start() {
    Settings& settings = context_->settings();
    registerApplicationDefaults(settings);
    settings.load();
    // Diagnostics asked for on the command line or by the environment stay on; the setting adds
    // to them.
    const bool verboseBefore = logVerbose();
    if (settings.boolForKey(keys::verboseLog)) setLogVerbose(true);
    verboseObservation_ = settings.observe(keys::verboseLog, [verboseBefore](const Value&, const Value& now) {
        setLogVerbose(verboseBefore || now.toBool());
    });
    delegate_->init();
    window_->show();
    documents_->setStartWindowShown(true);
    delegate_->applicationDidFinishLaunching();
    (void)delegate_->applicationShouldOpenUntitledFile();
    // The files of the command line open once the application runs, as opened files do.
    QTimer::singleShot(0, this, [this] { documents_->openFiles(delegate_->takeLaunchFiles()); });
}

void GuiShell::terminate() {
    if (terminated_ || !delegate_ || !delegate_->started()) return;
    terminated_ = true;
    delegate_->applicationWillTerminate();
}

PreferencesDialog& GuiShell::showPrefs() {
    if (!prefsPanel_) {
        prefsPresenter_ = std::make_unique<PreferencesPresenter>(*context_, *delegate_);
        prefsPanel_ = std::make_unique<PreferencesDialog>(*prefsPresenter_, window_.get());
    }
    prefsPanel_->showPrefs();
    return *prefsPanel_;
}

void GuiShell::openFromAnotherLaunch(const std::vector<std::string>& files) {
    if (!files.empty()) (void)documents_->openFiles(files);
    if (QWidget* w = documents_->frontWindow()) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

void GuiShell::showAbout() {
    // Over the window in front; the start window stays hidden while documents are open.
    QMessageBox::about(documents_->frontWindow(), tr("About Ondrelle"),
                       tr("Ondrelle %1\n\nAn editor for the patch names of MIDI instruments.")
                           .arg(QStringLiteral(OD_VERSION)));
}

} // namespace ondrelle::gui
