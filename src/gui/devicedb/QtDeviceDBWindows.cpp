/*
 * Makes the middev editor and duplicates windows, keeps their port objects while they are open,
 * and finds the database entry to edit for a file given by path. prepareDeviceDBWindows() has to
 * run first: it creates the DeviceDBWindows object in the context, which the two window functions
 * only look up. The setup assistant goes another way, registered as a sheet view that runs a
 * dialog.
 */
#include "devicedb/QtDeviceDBWindows.h"

#include "QtUserInterface.h"
#include "devicedb/DuplicatesView.h"
#include "devicedb/MiddevEditorView.h"
#include "devicedb/SetupWizardDialog.h"
#include "editors/QtTabWindow.h"

#include "devicedb/ODDeviceDB.h"
#include "devicedb/ODDeviceFile.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/FileUtil.h"
#include "util/Log.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <filesystem>

namespace ondrelle::gui {

namespace {

/// The windows of the device database (the middev editor, the duplicates list), made once the
/// window ports prepared them. It keeps each window's port object while the window is open (the
/// tabs hold only weak references); a closed window is deleted and forgotten. The windows still
/// open go with it, before the context instances they observe.
class DeviceDBWindows final {
public:
    explicit DeviceDBWindows(Context&)
        : guard_(std::make_unique<QObject>()) {}

    // Deleting a window emits destroyed, whose handler erases from windows_. The list is therefore
    // moved out before it is walked, and guard_ is deleted first, which drops the connections made
    // with it as their context. The ports stay alive in the local list until the loop is done.
    ~DeviceDBWindows() {
        auto open = std::move(windows_);
        guard_.reset();
        for (const auto& w : open)
            delete w->window();
    }

    std::function<QWidget*()> fallbackParent;

    // May return null, when neither fallbackParent nor the application has a window to offer; the
    // new window then has no parent.
    QWidget* parent() const {
        if (fallbackParent)
            if (QWidget* w = fallbackParent()) return w;
        return QApplication::activeWindow();
    }

    // Closing deletes the widget, its destroyed signal removes the port from windows_, and the
    // port lives on only if a caller still holds it. The handler captures the raw pointer merely
    // to compare it; a captured shared_ptr would keep the port alive with the connection.
    std::shared_ptr<TabWindowPort> keep(QWidget* window) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto port = std::make_shared<QtTabWindow>(window);
        windows_.push_back(port);
        QObject::connect(window, &QObject::destroyed, guard_.get(), [this, raw = port.get()] {
            std::erase_if(windows_, [raw](const auto& w) { return w.get() == raw; });
        });
        return port;
    }

private:
    std::vector<std::shared_ptr<QtTabWindow>> windows_;
    std::unique_ptr<QObject> guard_;
};

} // namespace

void registerSetupAssistantView(Context& context, QtUserInterface& ui,
                                std::function<QWidget*()> fallbackParent) {
    // The lambda keeps a pointer to the context, which must therefore outlive the registration.
    ui.registerSheetView<SetupWizardPresenter>(
        std::move(fallbackParent),
        [c = &context](SetupWizardPresenter& s, QWidget* parent) { return runSetupWizard(*c, s, parent); });
}

void prepareDeviceDBWindows(Context& context, std::function<QWidget*()> fallbackParent) {
    context.instance<DeviceDBWindows>().fallbackParent = std::move(fallbackParent);
}

std::shared_ptr<TabWindowPort> newMiddevEditor(Context& context, const std::string& manufacturer,
                                               const std::string& model) {
    auto* windows = context.find<DeviceDBWindows>();
    if (!windows) return nullptr;
    return windows->keep(new MiddevEditorView(context, manufacturer, model, windows->parent()));
}

std::shared_ptr<TabWindowPort> newDuplicatesWindow(Context& context) {
    auto* windows = context.find<DeviceDBWindows>();
    if (!windows) return nullptr;
    return windows->keep(new DuplicatesView(context, DuplicatesView::desktopActions(), windows->parent()));
}

bool openMiddevFile(Context& context, const std::string& path) {
    ODDeviceDB& db = context.instance<ODDeviceDB>();
    const auto bytes = readFileBytes(path);
    std::error_code ec;
    // Resolves links and dot parts, so that two spellings of a path compare equal: /a/b/../c and
    // /a/c give the same result when b is a plain directory. The error_code form reports failure
    // without throwing.
    const auto wanted = std::filesystem::weakly_canonical(path, ec);
    std::string mfg, model;
    if (bytes) {
        for (const auto& r : ODDeviceFile::scan(*bytes).records) {
            // The key is manufacturer and model joined without a separator: "Foo" and "X1" ask for
            // "FooX1". A record counts only if the database took that entry from this very file;
            // one supplied by another file is passed over, and the first match ends the search.
            const auto file = db.fileForKey(r.manufacturer + r.model);
            if (!file) continue;
            std::error_code ec2;
            if (std::filesystem::weakly_canonical(file->path(), ec2) != wanted) continue;
            mfg = r.manufacturer;
            model = r.model;
            break;
        }
    }
    // Both names are still empty when the file could not be read, holds no records, or none of its
    // records matched.
    if (mfg.empty() && model.empty()) {
        context.ui().alert1("Ondrelle cannot edit this middev file",
                            "Only middev files in the MIDI Devices folder that hold a device entry can be "
                            "edited. Path: " +
                                path);
        return false;
    }
    auto window = newMiddevEditor(context, mfg, model);
    if (!window) {
        ODLog("No middev editor to open " + path);
        return false;
    }
    window->setTitle(MiddevEditorPresenter::windowTitleFor(mfg));
    window->bringToFront();
    return true;
}

} // namespace ondrelle::gui
