/*
 * Tracks the cell editor a table has open and reports its start and its cancellation to the editor
 * window. createEditor records the widget, eventFilter offers its keys to the window, and
 * destroyEditor forgets it, with ending_ separating a commit from a cancel.
 */
#include "editors/CellEditDelegate.h"

#include "editors/EditorWindowPresenter.h"

#include <QKeyEvent>

namespace ondrelle::gui {

CellEditDelegate::CellEditDelegate(EditorWindowPresenter& window, const void* table, QObject* parent)
    : QStyledItemDelegate(parent)
    , window_(window)
    , table_(table) {}

QWidget* CellEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor) {
        editor->installEventFilter(const_cast<CellEditDelegate*>(this));
        editor_ = editor;
        window_.editingBegan(table_);
    }
    return editor;
}

void CellEditDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // An edit ended by a click elsewhere or by Escape posts nothing.
    if (editor == editor_) {
        // endEditing holds ending_ true while the view closes the editor, so a committed edit is
        // not reported as cancelled.
        if (!ending_) window_.editingCancelled();
        editor_ = nullptr;
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

void CellEditDelegate::endEditing() {
    // A local copy is needed because closing the editor clears editor_ through destroyEditor.
    QWidget* editor = editor_;
    if (!editor) return;
    ending_ = true;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    ending_ = false;
}

bool CellEditDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress && object == editor_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        EditorKey k = EditorKey::Other;
        if (key->key() == Qt::Key_Return)
            k = EditorKey::Return;
        else if (key->key() == Qt::Key_Enter)
            k = EditorKey::Enter;
        else if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            k = EditorKey::Tab;
        // A key the window handles stops here; otherwise Qt's delegate would act on it too.
        if (k != EditorKey::Other && window_.keyDown(k)) return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace ondrelle::gui
