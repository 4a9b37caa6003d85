// The sound set exporter for the banks of the example device.
#include "QtWindowPorts.h"
#include "Screenshots.h"
#include "app/DocumentController.h"
#include "app/ODDeviceDocument.h"
#include "editors/EditorPorts.h"
#include "model/ODSynth.h"
#include "notes/ListWindows.h"
#include "sibelius/SibeliusExporterView.h"

#include <QApplication>

namespace ondrelle::gui {
namespace {

const ScreenshotRegistrar shotSibelius{
    {"sound-set-exporter", [](GuiShell& shell) -> QWidget* {
         auto* doc = shell.documents().openFile(OD_SOURCE_DIR "/examples/Acme Tonewheel X1.midnam");
         // The exporter is built on the device and its banks, so a document without a device gives
         // no shot.
         if (!doc || !doc->synth()) return nullptr;
         auto port = shell.windowPorts().makeSibeliusExporter(*doc->synth(), doc->synth()->allBanks());
         if (!port) return nullptr;
         port->bringToFront();
         // The port is not returned as a widget, so the view is found by its type among the
         // top-level widgets. It must be brought to the front first, because hidden views are
         // passed over.
         for (QWidget* top : QApplication::topLevelWidgets())
             if (auto* w = qobject_cast<SibeliusExporterView*>(top); w && w->isVisible()) return w;
         return nullptr;
     }}};

} // namespace
} // namespace ondrelle::gui
