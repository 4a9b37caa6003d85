// The note list tab and control name lists of the example device, and a note window.
#include "Screenshots.h"
#include "app/DocumentController.h"
#include "app/MainWindowView.h"
#include "app/ODDeviceDocument.h"
#include "editors/ControlNamesPresenter.h"
#include "editors/EditorPorts.h"
#include "editors/MainWindowPresenter.h"
#include "editors/NoteListTabPresenter.h"
#include "editors/NoteWindowPresenter.h"
#include "model/ODNoteList.h"
#include "model/ODSynth.h"
#include "notes/ControlNamesView.h"
#include "notes/DragTableView.h"
#include "notes/ListWindows.h"
#include "notes/NoteListTabView.h"
#include "notes/NoteWindowView.h"

#include <QApplication>
#include <QDockWidget>
#include <QLayout>
#include <QTabWidget>

namespace ondrelle::gui {
namespace {

/// The example device's main window with the note list tab and control name lists in their places.
MainWindowView* exampleWithLists(GuiShell& shell) {
    auto* doc = shell.documents().openFile(OD_SOURCE_DIR "/examples/Acme Tonewheel X1.midnam");
    // The list tabs are built on the device, so a document without one ends the shot here.
    if (!doc || !doc->synth()) return nullptr;
    MainWindowView* w = shell.documents().windowOf(*doc);
    if (!w) return nullptr;
    // Both shots of this file come through here and may meet the same window again. The search
    // covers nested children too, so tabs put in by an earlier call are found and not installed a
    // second time.
    if (!w->noteListArea()->findChild<NoteListTabView*>())
        installListTabs(shell.context(), *doc->synth(), *w->presenter(), w->noteListArea(),
                        w->controllerArea());
    w->resize(900, 760);
    // The dock is optional. When present it is asked to be 240 pixels high, after the window has
    // its size, because the docks share the space the window gives them.
    if (QDockWidget* names = w->controlNamesDock()) w->resizeDocks({names}, {240}, Qt::Vertical);
    w->tabView()->setCurrentIndex(MainWindowPresenter::kNoteListTab);
    return w;
}

const ScreenshotRegistrar shotTab{{"note-list-tab", [](GuiShell& shell) -> QWidget* {
                                       MainWindowView* w = exampleWithLists(shell);
                                       if (!w) return nullptr;
                                       auto* tab = w->noteListArea()->findChild<NoteListTabView*>();
                                       // List 0 is selected before the group rows are read, so the
                                       // rows asked for are those that follow this selection. With
                                       // no rows the group selection is skipped.
                                       tab->presenter().selectList(0);
                                       if (!tab->presenter().groupRows().empty())
                                           tab->presenter().selectGroup(0);
                                       // The control names view may be absent, and the shot is
                                       // still taken without it.
                                       if (auto* names = w->controllerArea()->findChild<ControlNamesView*>())
                                           names->presenter().selectList(0);
                                       return w;
                                   }}};

const ScreenshotRegistrar shotWindow{{"note-window", [](GuiShell& shell) -> QWidget* {
                                          MainWindowView* w = exampleWithLists(shell);
                                          if (!w) return nullptr;
                                          // The device comes from the front document, which
                                          // exampleWithLists has just opened. Without a note list
                                          // there is nothing to open a window for, and front() on
                                          // an empty container would be undefined.
                                          auto* doc = shell.documents().frontDocument();
                                          if (!doc || doc->synth()->noteLists().empty()) return nullptr;
                                          doc->synth()->noteLists().front()->showWindowWithChannel(9);
                                          // Lets the pending events of the window just opened run
                                          // before the search, which takes visible windows only.
                                          QApplication::processEvents();
                                          // Finds the note window by its type among all top-level
                                          // widgets, since the call that opened it hands back
                                          // nothing that is used here. The first visible one is
                                          // sized and gets a row selected.
                                          for (QWidget* top : QApplication::topLevelWidgets())
                                              if (auto* v = qobject_cast<NoteWindowView*>(top);
                                                  v && v->isVisible()) {
                                                  v->resize(420, 480);
                                                  v->presenter().selectRows({1});
                                                  return v;
                                              }
                                          // Second try for a note window that is a child of the
                                          // main window and not a top-level widget. It is returned
                                          // as it is, without the size and the selection.
                                          for (QWidget* top : w->findChildren<NoteWindowView*>())
                                              if (top->isVisible()) return top;
                                          return nullptr;
                                      }}};

} // namespace
} // namespace ondrelle::gui
