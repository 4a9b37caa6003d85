/*
 * Adds row-based drag, drop and delete to a table while leaving every decision to the callbacks
 * its owner sets. A drag asks writeRows for its text, a hovering drag asks validateDrop about the
 * row under the pointer, and a drop is validated once more before acceptDrop runs. Selections go
 * both ways: selectedRows() reads the user's choice, and showSelection() applies the owner's with
 * syncing_ set so that listeners can ignore the echo.
 */
#include "notes/DragTableView.h"

#include "OptionModifier.h"
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>
#include <set>

namespace ondrelle::gui {

Qt::DropAction toQt(NoteDropOperation op) {
    switch (op) {
    case NoteDropOperation::Copy:
        return Qt::CopyAction;
    case NoteDropOperation::Move:
        return Qt::MoveAction;
    case NoteDropOperation::None:
        break;
    }
    return Qt::IgnoreAction;
}

DragTableView::DragTableView(QWidget* parent)
    : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    // Dragging stays off until the owner sets another mode on the table.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDropIndicatorShown(true);
}

int DragTableView::dropRow(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos);
    const int count = model() ? model()->rowCount() : 0;
    if (!index.isValid()) return count;
    const QRect r = visualRect(index);
    // The row's middle decides: for row 3 covering y 60 to 79 the center is 69, so y = 69 gives 3
    // and y = 70 gives 4. A position on no cell has already returned the row count, which means
    // the end.
    return pos.y() > r.center().y() ? index.row() + 1 : index.row();
}

std::vector<int> DragTableView::selectedRows() const {
    // selectedIndexes() has one entry per cell, so a selected row of two columns comes twice; the
    // set merges them and sorts the rows.
    std::set<int> rows;
    if (selectionModel())
        for (const QModelIndex& i : selectionModel()->selectedIndexes())
            rows.insert(i.row());
    return {rows.begin(), rows.end()};
}

void DragTableView::showSelection(const std::vector<int>& rows) {
    if (!selectionModel() || !model()) return;
    syncing_ = true;
    QItemSelection selection;
    const int columns = model()->columnCount();
    for (int r : rows)
        if (r >= 0 && r < model()->rowCount())
            selection.select(model()->index(r, 0), model()->index(r, std::max(0, columns - 1)));
    // ClearAndSelect replaces the old selection, so an empty `rows` deselects everything.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // Moves the keyboard position to the first row; NoUpdate leaves the selection just made alone.
    if (!rows.empty() && rows.front() >= 0 && rows.front() < model()->rowCount())
        selectionModel()->setCurrentIndex(model()->index(rows.front(), 0), QItemSelectionModel::NoUpdate);
    syncing_ = false;
}

// Unlike the key handler, this does not look at whether a cell is being edited.
void DragTableView::deleteSelection() {
    if (deleteRows) deleteRows();
}

void DragTableView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && state() != EditingState &&
        deleteRows) {
        deleteRows();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DragTableView::startDrag(Qt::DropActions) {
    if (!writeRows) return;
    const bool option = optionHeld();
    const auto text = writeRows(selectedRows(), option);
    if (!text) return;
    auto* mime = new QMimeData;
    mime->setData(kMimeType, QByteArray("ondrelle"));
    mime->setText(*text);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The result is not used: no row is removed here after a move, as the receiving side does the
    // whole change.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

void DragTableView::dragEnterEvent(QDragEnterEvent* event) {
    // Only the kind of drag is checked here; whether a given row takes it is settled on each move.
    if (event->mimeData()->hasFormat(kMimeType) && validateDrop)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DragTableView::dragMoveEvent(QDragMoveEvent* event) {
    // The base class runs first for its auto-scrolling and drop indicator; its verdict on the
    // event is then replaced below.
    QTableView::dragMoveEvent(event);
    const Qt::DropAction action = event->mimeData()->hasFormat(kMimeType) && validateDrop
                                      ? validateDrop(dropRow(event->position().toPoint()))
                                      : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

bool DragTableView::dropAt(const QPoint& pos) {
    if (!acceptDrop || !validateDrop) return false;
    const int row = dropRow(pos);
    // acceptDrop runs only if validation has just allowed this row.
    return validateDrop(row) != Qt::IgnoreAction && acceptDrop(row);
}

void DragTableView::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasFormat(kMimeType)) {
        event->ignore();
        return;
    }
    // The presenter moves the data itself: the source must not remove anything afterwards.
    event->setDropAction(Qt::CopyAction);
    if (dropAt(event->position().toPoint()))
        event->accept();
    else
        event->ignore();
}

} // namespace ondrelle::gui
