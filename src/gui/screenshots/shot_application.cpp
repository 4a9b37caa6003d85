#include "Screenshots.h"

namespace ondrelle::gui {
namespace {
const ScreenshotRegistrar shotWindow{
    {"application-window", [](GuiShell& shell) -> QWidget* { return &shell.window(); }}};
const ScreenshotRegistrar shotPrefs{
    {"preferences", [](GuiShell& shell) -> QWidget* { return &shell.showPrefs(); }}};
} // namespace
} // namespace ondrelle::gui
