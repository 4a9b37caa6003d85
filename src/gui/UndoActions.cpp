#include "UndoActions.h"

#include "categories/CategoryPresenter.h"
#include "categories/CategoryView.h"
#include "devicedb/MiddevEditorView.h"
#include "midi/GlobalPrefs.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "undo/UndoHistory.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace ondrelle::gui {
namespace {

const char* const kUndoName = "undoAction";
const char* const kRedoName = "redoAction";

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// After an undo in the middev editor its widgets show the presenter's fields again; a document's
// windows follow their presenters, which the device tells.
void refreshMiddevEditor() {
    if (auto* m = qobject_cast<MiddevEditorView*>(QApplication::activeWindow())) m->refresh();
}

void apply(Context& context, bool redo) {
    // A sheet runs on the state it was opened on.
    if (QApplication::activeModalWidget()) return;
    undo::UndoHistory* history = activeUndoHistory(context);
    if (!history) return;
    if (redo ? history->redo() : history->undo()) refreshMiddevEditor();
}

} // namespace

undo::UndoHistory* activeUndoHistory(Context& context) {
    if (auto* m = qobject_cast<MiddevEditorView*>(QApplication::activeWindow()))
        return &m->presenter().undoHistory();
    auto* synth = dynamic_cast<ODSynth*>(context.instance<GlobalPrefs>().activeSynth());
    return synth ? &synth->undoHistory() : nullptr;
}

void addUndoActions(Context& context, QMenu* editMenu) {
    QAction* first = editMenu->actions().isEmpty() ? nullptr : editMenu->actions().front();
    auto* undoAction = new QAction(QObject::tr("Undo"), editMenu);
    undoAction->setObjectName(kUndoName);
    undoAction->setShortcuts(QKeySequence::Undo);
    auto* redoAction = new QAction(QObject::tr("Redo"), editMenu);
    redoAction->setObjectName(kRedoName);
    redoAction->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    for (QAction* a : {undoAction, redoAction}) {
        // The patch list and note windows have no menu bar of their own.
        a->setShortcutContext(Qt::ApplicationShortcut);
        editMenu->insertAction(first, a);
    }
    editMenu->insertSeparator(first);
    QObject::connect(undoAction, &QAction::triggered, editMenu, [&context] { apply(context, false); });
    QObject::connect(redoAction, &QAction::triggered, editMenu, [&context] { apply(context, true); });
    QObject::connect(editMenu, &QMenu::aboutToShow, editMenu,
                     [&context, editMenu] { updateUndoActions(context, editMenu); });
    // Closed, the items stay enabled so their keys always reach the active window's history.
    QObject::connect(editMenu, &QMenu::aboutToHide, editMenu, [undoAction, redoAction] {
        undoAction->setEnabled(true);
        redoAction->setEnabled(true);
    });
}

void updateUndoActions(Context& context, QMenu* editMenu) {
    auto* undoAction = editMenu->findChild<QAction*>(kUndoName);
    auto* redoAction = editMenu->findChild<QAction*>(kRedoName);
    if (!undoAction || !redoAction) return;
    const undo::UndoHistory* history = activeUndoHistory(context);
    undoAction->setText(q(history ? history->undoTitle() : "Undo"));
    redoAction->setText(q(history ? history->redoTitle() : "Redo"));
    undoAction->setEnabled(history && history->canUndo());
    redoAction->setEnabled(history && history->canRedo());
}

} // namespace ondrelle::gui
