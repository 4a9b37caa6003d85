#pragma once
class QMenu;
class QWidget;

namespace ondrelle::undo {
class UndoHistory;
}

namespace ondrelle {
class Context;
}

namespace ondrelle::gui {

/// The history Edit > Undo works on: the middev editor's or the category editor's own when one
/// of them is the active window, else the history of the document whose window is active (main, patch list
/// and note windows of a document share it). Null when there is none.
[[nodiscard]] undo::UndoHistory* activeUndoHistory(Context& context);

/// Puts Undo and Redo at the top of the Edit menu. Their titles name the command they take
/// back or do again ("Undo Rename Patch") when the menu opens; their shortcuts (Ctrl+Z; Ctrl+Shift+Z
/// and Ctrl+Y) work in every window of the application. A text field being edited keeps the keys
/// for its own typing; while a sheet is open nothing is undone.
void addUndoActions(Context& context, QMenu* editMenu);

/// Brings the titles and enabled state of the menu's Undo and Redo up to date now.
void updateUndoActions(Context& context, QMenu* editMenu);

} // namespace ondrelle::gui
