// The Edit menu after a bank was renamed in the example device: Undo names the command.
#include "Screenshots.h"
#include "UndoActions.h"
#include "app/DocumentController.h"
#include "app/MainWindowView.h"
#include "editors/BankTabPresenter.h"
#include "editors/MainWindowPresenter.h"
#include "midi/GlobalPrefs.h"

#include <QMenu>

namespace ondrelle::gui {
namespace {

const ScreenshotRegistrar shotUndoMenu{{"edit-menu-undo", [](GuiShell& shell) -> QWidget* {
                                            DocumentController& docs = shell.documents();
                                            auto* doc = docs.openFile(OD_SOURCE_DIR
                                                                      "/examples/Acme Tonewheel X1.midnam");
                                            // Folds two failures into one null: the file did not
                                            // open, or its document has no window.
                                            MainWindowView* w = doc ? docs.windowOf(*doc) : nullptr;
                                            if (!w || !w->presenter()) return nullptr;
                                            BankTabPresenter& banks = w->presenter()->banksVC();
                                            // The rename takes no row, so the bank has to be
                                            // selected first. Both go through the presenter, as an
                                            // edit in the window would.
                                            banks.selectRows({0});
                                            banks.renameBank("Drawbar Favourites");
                                            QMenu* edit = shell.window().editMenu();
                                            // Must follow the rename, so that the menu's undo
                                            // entries are brought up to date with that command
                                            // before the menu is measured. The menu belongs to the
                                            // shell's window and is only lent to the caller.
                                            updateUndoActions(shell.context(), edit);
                                            edit->adjustSize();
                                            return edit;
                                        }}};

} // namespace
} // namespace ondrelle::gui
