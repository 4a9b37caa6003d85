// A document of patch name lists for other devices (ExtendingDeviceNames): it opens on the device
// tab, whose list column holds its lists, and one list in the patch list editor.
#include "Screenshots.h"
#include "app/DocumentController.h"
#include "app/MainWindowView.h"
#include "editors/DeviceTabView.h"
#include "editors/MainWindowPresenter.h"
#include "editors/PatchListWindows.h"

#include <QTabWidget>

namespace ondrelle::gui {
namespace {

// Opens the fixture document and returns its window at a fixed size, or null if the file does not
// open or has no window. Both shots call it themselves, so neither relies on the other having run.
MainWindowView* extendingWindow(GuiShell& shell) {
    DocumentController& docs = shell.documents();
    auto* doc = docs.openFile(OD_SOURCE_DIR "/tests/fixtures/midnam/extending.midnam");
    if (!doc) return nullptr;
    MainWindowView* w = docs.windowOf(*doc);
    if (w) w->resize(860, 640);
    return w;
}

const ScreenshotRegistrar shotLists{{"extending-document-lists", [](GuiShell& shell) -> QWidget* {
                                         MainWindowView* w = extendingWindow(shell);
                                         if (!w) return nullptr;
                                         // Rows count from zero, so this selects the second list;
                                         // the fixture has to keep at least two.
                                         w->presenter()->synthVC().patchLists().selectRow(1);
                                         return w;
                                     }}};

const ScreenshotRegistrar shotEditor{{"extending-document-list-editor", [](GuiShell& shell) -> QWidget* {
                                          MainWindowView* w = extendingWindow(shell);
                                          if (!w) return nullptr;
                                          // Opens that same second list in an editor. The editor
                                          // is not taken from this call but looked up in
                                          // PatchListWindows afterwards.
                                          w->presenter()->synthVC().patchLists().open(1);
                                          auto editors =
                                              shell.context().instance<PatchListWindows>().editors();
                                          // The last editor is taken to be the one just opened.
                                          // With no editor, null marks the shot as failed.
                                          return editors.empty() ? nullptr : editors.back();
                                      }}};

} // namespace
} // namespace ondrelle::gui
