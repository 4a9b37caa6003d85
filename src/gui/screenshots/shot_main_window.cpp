// The main window of the example device with each of its tabs, and the preview of its file.
#include "Screenshots.h"
#include "app/DocumentController.h"
#include "app/MainWindowView.h"
#include "app/PreviewView.h"
#include "editors/MainWindowPresenter.h"

#include <QTabWidget>

namespace ondrelle::gui {
namespace {

// Opens the example device and sets its window to a fixed size with the given tab in front.
// Returns null when the file does not open or the document has no window, which the shots below
// pass on to their caller.
MainWindowView* exampleWindow(GuiShell& shell, int tab) {
    DocumentController& docs = shell.documents();
    auto* doc = docs.openFile(OD_SOURCE_DIR "/examples/Acme Tonewheel X1.midnam");
    if (!doc) return nullptr;
    MainWindowView* w = docs.windowOf(*doc);
    if (!w) return nullptr;
    w->resize(860, 640);
    w->tabView()->setCurrentIndex(tab);
    return w;
}

// The registrar is built during static initialisation, but the lambda runs only when the shot is
// asked for. The same holds for the other registrars here, which differ in their name and in the
// tab constant they hand to exampleWindow.
const ScreenshotRegistrar shotBanks{{"main-window-banks", [](GuiShell& shell) -> QWidget* {
                                         return exampleWindow(shell, MainWindowPresenter::kBankTab);
                                     }}};
const ScreenshotRegistrar shotDevice{{"main-window-device", [](GuiShell& shell) -> QWidget* {
                                          return exampleWindow(shell, MainWindowPresenter::kDeviceTab);
                                      }}};
const ScreenshotRegistrar shotMidi{{"main-window-midi", [](GuiShell& shell) -> QWidget* {
                                        return exampleWindow(shell, MainWindowPresenter::kMidiTab);
                                    }}};
const ScreenshotRegistrar shotNotes{{"main-window-note-lists", [](GuiShell& shell) -> QWidget* {
                                         return exampleWindow(shell, MainWindowPresenter::kNoteListTab);
                                     }}};
// The main window is only the means here: its presenter fills the preview, and the widget returned
// is the preview window, which the document controller hands out by reference.
const ScreenshotRegistrar shotPreview{{"main-window-preview", [](GuiShell& shell) -> QWidget* {
                                           MainWindowView* w =
                                               exampleWindow(shell, MainWindowPresenter::kBankTab);
                                           // Must come before the presenter is used, since
                                           // exampleWindow returns null when there is no document
                                           // or window.
                                           if (!w) return nullptr;
                                           w->presenter()->preview();
                                           PreviewView& p = shell.documents().previewWindow();
                                           p.resize(720, 560);
                                           return &p;
                                       }}};

} // namespace
} // namespace ondrelle::gui
