#include "devicedb/QtDeviceDBWindows.h"

#include "QtUserInterface.h"
#include "devicedb/DuplicatesWindow.h"
#include "devicedb/MiddevEditorWindow.h"
#include "devicedb/SetupWizardDialog.h"
#include "editors/QtTabWindow.h"

#include "devicedb/ODDeviceDB.h"
#include "devicedb/ODDeviceFile.h"
#include "editors/EditorPorts.h"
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

/// The tab windows of the device database. It keeps each window's port object while the window
/// is open (the tabs hold only weak references); a closed window is deleted and forgotten. The
/// windows still open go with the factory, before the context they observe.
class DeviceDBTabWindowFactory final : public ODTabWindowFactory {
public:
    DeviceDBTabWindowFactory(Context& context, std::function<QWidget*()> fallbackParent,
                             std::unique_ptr<ODTabWindowFactory> others)
        : context_(context)
        , fallbackParent_(std::move(fallbackParent))
        , others_(std::move(others))
        , guard_(std::make_unique<QObject>()) {}

    ~DeviceDBTabWindowFactory() override {
        auto open = std::move(windows_);
        guard_.reset();
        for (const auto& w : open)
            delete w->window();
    }

    std::shared_ptr<ODTabWindow> makeImportBrowser(ODSynth& synth, const TableData& params,
                                                   std::function<void()> closeImporter) override {
        return others_ ? others_->makeImportBrowser(synth, params, std::move(closeImporter)) : nullptr;
    }
    std::shared_ptr<ODTabWindow> makeSibeliusExporter(ODSynth& synth, const ODBankArray& banks) override {
        return others_ ? others_->makeSibeliusExporter(synth, banks) : nullptr;
    }
    std::shared_ptr<ODTabWindow> makeMiddevEditor(ODSynth& synth) override {
        return middevEditor(synth.manufacturer(), synth.model());
    }
    std::shared_ptr<ODTabWindow> makeDuplicatesWindow(ODSynth&) override {
        return keep(new DuplicatesWindow(context_, DuplicatesWindow::desktopActions(), parent()));
    }

    std::shared_ptr<ODTabWindow> middevEditor(const std::string& manufacturer, const std::string& model) {
        return keep(new MiddevEditorWindow(context_, manufacturer, model, parent()));
    }

private:
    QWidget* parent() const {
        if (fallbackParent_)
            if (QWidget* w = fallbackParent_()) return w;
        return QApplication::activeWindow();
    }

    std::shared_ptr<ODTabWindow> keep(QWidget* window) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto port = std::make_shared<QtTabWindow>(window);
        windows_.push_back(port);
        QObject::connect(window, &QObject::destroyed, guard_.get(), [this, raw = port.get()] {
            std::erase_if(windows_, [raw](const auto& w) { return w.get() == raw; });
        });
        return port;
    }

    Context& context_;
    std::function<QWidget*()> fallbackParent_;
    std::unique_ptr<ODTabWindowFactory> others_;
    std::vector<std::shared_ptr<QtTabWindow>> windows_;
    std::unique_ptr<QObject> guard_;
};

} // namespace

void installDeviceDBWindows(Context& context, QtUserInterface* ui, std::function<QWidget*()> fallbackParent,
                            std::unique_ptr<ODTabWindowFactory> others) {
    if (ui) {
        ui->registerSheetView(
            "SetupWizard",
            sheetViewFor<ODSetupWizard>(fallbackParent, [c = &context](ODSetupWizard& s, QWidget* parent) {
                return runSetupWizard(*c, s, parent);
            }));
    }
    context.instance<EditorPorts>().setTabWindowFactory(
        std::make_unique<DeviceDBTabWindowFactory>(context, std::move(fallbackParent), std::move(others)));
}

bool openMiddevFile(Context& context, const std::string& path) {
    ODDeviceDB& db = context.instance<ODDeviceDB>();
    const auto bytes = readFileBytes(path);
    std::error_code ec;
    const auto wanted = std::filesystem::weakly_canonical(path, ec);
    std::string mfg, model;
    if (bytes) {
        for (const auto& r : ODDeviceFile::scan(*bytes).records) {
            const auto file = db.fileForKey(r.manufacturer + r.model);
            if (!file) continue;
            std::error_code ec2;
            if (std::filesystem::weakly_canonical(file->path(), ec2) != wanted) continue;
            mfg = r.manufacturer;
            model = r.model;
            break;
        }
    }
    if (mfg.empty() && model.empty()) {
        context.ui().alert1("Ondrelle cannot edit this middev file",
                            "Only middev files in the MIDI Devices folder that hold a device entry can be "
                            "edited. Path: " +
                                path);
        return false;
    }
    auto* factory =
        dynamic_cast<DeviceDBTabWindowFactory*>(context.instance<EditorPorts>().tabWindowFactory());
    if (!factory) {
        ODLog("No middev editor to open " + path);
        return false;
    }
    auto window = factory->middevEditor(mfg, model);
    window->setTitle(ODMiddevEditor::windowTitleFor(mfg));
    window->makeKeyAndOrderFront();
    return true;
}

} // namespace ondrelle::gui
