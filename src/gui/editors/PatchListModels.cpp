/*
 * Puts the rows of two presenters, the patch list editor and the patch finder, into Qt table
 * models, and gives both one table view with its own drag and key handling. The models hold no
 * rows: counts, cell texts and edits go straight to the presenter, so reloadAll or reloadRow must
 * follow a change there before the view shows it. A drag starts in the view, which asks the model
 * for mime data; the model has the presenter write the rows and returns just a marker. Drops on
 * the editor's model are turned into a presenter row and position, and the action found while
 * hovering is kept for the view to show.
 */
#include "OptionModifier.h"
#include "PatchListWindows.h"
#include "QtStrings.h"
#include "editors/EditorWindowPresenter.h"
#include "editors/PatchFinderPresenter.h"
#include "editors/PatchListEditorPresenter.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <set>

namespace ondrelle::gui {

namespace {

/// Column titles of the two tables, in the presenters' column order.
constexpr const char* kEditorTitles[] = {"Program", "BS 0", "BS 32", "Display", "Name"};
// headerData checks a section against the presenter's kColumns, not against this array, so a
// column added there needs a title at the same place here.
constexpr const char* kFinderTitles[] = {"Name", "Program", "Display", "BS 0", "BS 32", "Bank"};

// The set drops repeats and sorts: cells from rows 4, 2 and 4 give {2, 4}, whatever order they
// were selected in.
std::vector<int> rowsOf(const QModelIndexList& indexes) {
    std::set<int> rows;
    for (const auto& i : indexes)
        if (i.isValid()) rows.insert(i.row());
    return {rows.begin(), rows.end()};
}

bool altHeld() {
    return optionHeld();
}

// dropDataOf tests for the format alone and does not read the bytes, so the payload only has to
// exist.
QMimeData* patchMime() {
    auto* mime = new QMimeData; // handed to the drag, which owns it
    mime->setData(kPatchMimeType, QByteArrayLiteral("PatchType"));
    return mime;
}

/// What a drop carries, as the editor's presenter reads it. A patch drag of ours is only that;
/// otherwise URLs (local files as names too) and plain text.
PatchListEditorPresenter::DropData dropDataOf(const QMimeData& mime) {
    PatchListEditorPresenter::DropData d;
    if (mime.hasFormat(kPatchMimeType)) {
        d.patchType = true;
        return d;
    }
    // URLs are tested before text because a link or file drag often carries its address as plain
    // text too; such a drop is reported as URLs alone.
    if (mime.hasUrls()) {
        for (const QUrl& u : mime.urls())
            d.urls.push_back(u.toString(QUrl::FullyEncoded).toStdString());
        return d;
    }
    if (mime.hasText()) d.text = mime.text().toStdString();
    return d;
}

/// Qt's row and parent of a drop: a row between rows (or -1 with no parent, past the end), or
/// -1 with a parent for a drop onto that row.
std::pair<int, PatchListEditorPresenter::DropPosition> dropPlace(int row, const QModelIndex& parent,
                                                                 int count) {
    using Pos = PatchListEditorPresenter::DropPosition;
    // With 10 rows: row -1 on parent row 3 gives {3, On}, row -1 without a parent gives {10,
    // Above}, which appends, and row 4 gives {4, Above}.
    if (row < 0 && parent.isValid()) return {parent.row(), Pos::On};
    if (row < 0) return {count, Pos::Above};
    return {row, Pos::Above};
}

} // namespace

// --- the editor's rows ---------------------------------------------------------------------

PatchListTableModel::PatchListTableModel(PatchListEditorPresenter& editor, QObject* parent)
    : QAbstractTableModel(parent)
    , editor_(editor) {}

// A valid parent is a cell, and cells of a flat table have no children, hence 0.
int PatchListTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : editor_.numberOfRows();
}

int PatchListTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(PatchListEditorPresenter::kColumns.size());
}

QVariant PatchListTableModel::data(const QModelIndex& index, int role) const {
    // An index can outlive a shrinking list, so row and column are checked against the presenter's
    // present counts before it is asked for a cell.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return q(editor_.cellText(index.row(), PatchListEditorPresenter::kColumns[std::size_t(index.column())]));
}

QVariant PatchListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return QString::fromLatin1(kEditorTitles[section]);
    if (role == Qt::ToolTipRole) return QString::fromLatin1(PatchListEditorPresenter::kHeaderToolTip);
    return {};
}

Qt::ItemFlags PatchListTableModel::flags(const QModelIndex& index) const {
    // Drops land between rows, never on one: only the table itself takes drops.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
}

bool PatchListTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The column is checked because it indexes kColumns. The presenter's own answer is returned,
    // so the view learns whether the text was taken.
    if (role != Qt::EditRole || !index.isValid() || index.column() >= columnCount()) return false;
    return editor_.setCellText(index.row(), PatchListEditorPresenter::kColumns[std::size_t(index.column())],
                               value.toString().toStdString());
}

// The view turns away an entering drag that has none of these formats, so each kind dropDataOf
// reads must be listed here.
QStringList PatchListTableModel::mimeTypes() const {
    return {kPatchMimeType, QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
}

QMimeData* PatchListTableModel::mimeData(const QModelIndexList& indexes) const {
    const auto rows = rowsOf(indexes);
    // The presenter records the rows before any mime data exists. When it refuses them, the null
    // result makes PatchTableView::startDrag give up.
    if (!editor_.writeRows(rows, altHeld())) return nullptr;
    return patchMime();
}

bool PatchListTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                          const QModelIndex& parent) const {
    if (!data) return false;
    const auto [r, pos] = dropPlace(row, parent, rowCount());
    const auto op = editor_.validateDrop(r, pos, dropDataOf(*data));
    // Recorded on each query, in a mutable member because Qt makes this method const. Anything but
    // a move, a refused drop included, counts as a copy.
    lastDropAction_ = op == PatchListEditorPresenter::DropOperation::Move ? Qt::MoveAction : Qt::CopyAction;
    return op != PatchListEditorPresenter::DropOperation::None;
}

bool PatchListTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                       const QModelIndex& parent) {
    if (!data || action == Qt::IgnoreAction) return false;
    // Place and data are worked out the same way as in canDropMimeData, so the presenter is asked
    // to accept in the terms it validated.
    const auto [r, pos] = dropPlace(row, parent, rowCount());
    return editor_.acceptDrop(r, pos, dropDataOf(*data));
}

// The presenter's rows have already changed, so nothing happens between the two calls. A reset
// clears the view's selection, which the caller must restore if it is to survive.
void PatchListTableModel::reloadAll() {
    beginResetModel();
    endResetModel();
}

// Unlike reloadAll this keeps the selection, but it suits only a change of text within a row, not
// of the row count.
void PatchListTableModel::reloadRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// --- the finder's rows ---------------------------------------------------------------------

FinderTableModel::FinderTableModel(PatchFinderPresenter& finder, QObject* parent)
    : QAbstractTableModel(parent)
    , finder_(finder) {}

int FinderTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(finder_.rows().size());
}

int FinderTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(PatchFinderPresenter::kColumns.size());
}

QVariant FinderTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    // The edit role gets nothing, as flags leaves these cells without the editable flag.
    if (role != Qt::DisplayRole) return {};
    return q(finder_.cellText(index.row(), PatchFinderPresenter::kColumns[std::size_t(index.column())]));
}

QVariant FinderTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return QString::fromLatin1(kFinderTitles[section]);
    if (role == Qt::ToolTipRole) return QString::fromLatin1(PatchFinderPresenter::kHeaderToolTip);
    return {};
}

Qt::ItemFlags FinderTableModel::flags(const QModelIndex& index) const {
    // The empty area has no drop flag, unlike in the editor's model, so nothing can be dropped
    // here.
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList FinderTableModel::mimeTypes() const {
    return {kPatchMimeType};
}

QMimeData* FinderTableModel::mimeData(const QModelIndexList& indexes) const {
    // Same protocol as the editor's model: the presenter writes the rows first, and a refusal
    // cancels the drag.
    if (!finder_.writeRows(rowsOf(indexes), altHeld())) return nullptr;
    return patchMime();
}

void FinderTableModel::reloadAll() {
    beginResetModel();
    endResetModel();
}

// --- the table -----------------------------------------------------------------------------

PatchTableView::PatchTableView(QWidget* parent)
    : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    // Makes drops insert between rows; a QTableView otherwise overwrites the cells under the
    // pointer.
    setDragDropOverwriteMode(false);
    setDropIndicatorShown(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row heights: the table never measures rows it does not show.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
}

void PatchTableView::startDrag(Qt::DropActions supportedActions) {
    // The rows are not removed here when the drop moved them: the drop target asks the source.
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList{};
    if (rows.isEmpty() || !model()) return;
    // Asked for before the QDrag is made, so a refusal by the presenter leaves no drag behind.
    QMimeData* mime = model()->mimeData(rows);
    if (!mime) return;
    auto* drag = new QDrag(this); // Qt deletes the drag when it ends
    drag->setMimeData(mime);
    (void)drag->exec(supportedActions, Qt::CopyAction);
}

void PatchTableView::dragMoveEvent(QDragMoveEvent* event) {
    // The base class must run first: it calls canDropMimeData, which sets the lastDropAction read
    // below, and it decides whether the event is accepted.
    QTableView::dragMoveEvent(event);
    if (!event->isAccepted()) return;
    // The cast is null for the finder's model, which then keeps Qt's choice. The action is set
    // only if the source offers it, so a move is not forced on a copy-only drag.
    if (auto* m = qobject_cast<PatchListTableModel*>(model());
        m && (event->possibleActions() & m->lastDropAction()))
        event->setDropAction(m->lastDropAction());
    event->accept();
}

void PatchTableView::copy() {
    if (copyKey) copyKey();
}

void PatchTableView::paste() {
    if (pasteKey) pasteKey();
}

void PatchTableView::deleteSelection() {
    // The answer is dropped because no key event is waiting to be passed on; keyPressEvent does
    // use it.
    if (deleteKey) (void)deleteKey();
}

// While a cell is being edited the shortcuts below are left alone, so they act on the cell's text
// and not on the list.
void PatchTableView::keyPressEvent(QKeyEvent* event) {
    // The whole list's Copy and Paste, not the table's copy of one cell.
    if (state() != EditingState && event->matches(QKeySequence::Copy) && copyKey) {
        copyKey();
        event->accept();
        return;
    }
    if (state() != EditingState && event->matches(QKeySequence::Paste) && pasteKey) {
        pasteKey();
        event->accept();
        return;
    }
    // deleteKey() stands last because calling it does the deleting. When it returns false the key
    // goes on to the base class.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && state() != EditingState &&
        deleteKey && deleteKey()) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace ondrelle::gui
