#pragma once
// Screenshots of the program's windows. A shot file registers a function that brings a window
// into the state to show and returns it; the program grabs it into <name>.png:
//
//     const ScreenshotRegistrar shotPrefs{"preferences", [](GuiShell& shell) -> QWidget* {
//         return &shell.showPrefs();
//     }};
#include "GuiShell.h"

#include <QWidget>

#include <functional>
#include <string>

namespace ondrelle::gui {

struct Screenshot {
    std::string name;
    std::function<QWidget*(GuiShell&)> prepare;
};

struct ScreenshotRegistrar {
    explicit ScreenshotRegistrar(Screenshot shot);
};

} // namespace ondrelle::gui
