// The File > Export submenu with the example device in front.
#include "Screenshots.h"
#include "app/DocumentController.h"

#include <QMenu>

namespace ondrelle::gui {
namespace {

const ScreenshotRegistrar shotExport{
    {"export-menu", [](GuiShell& shell) -> QWidget* {
         if (!shell.documents().openFile(OD_SOURCE_DIR "/examples/Acme Tonewheel X1.midnam")) return nullptr;
         auto* menu = shell.window().findChild<QMenu*>("exportMenu");
         if (!menu) return nullptr;
         menu->setEnabled(true);
         menu->popup({0, 0});
         return menu;
     }}};

} // namespace
} // namespace ondrelle::gui
