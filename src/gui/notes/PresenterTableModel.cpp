/*
 * Presents rows held by a presenter as a Qt table. Row counts and cell texts are fetched through
 * the source's callbacks each time they are asked for, so no row is stored here. Edits travel the
 * other way through setData, which hands the new text to the presenter and signals a change only
 * if it was accepted. A change made on the presenter's side therefore needs only a reset, and
 * emptying the source is enough to cut the model off.
 */
#include "notes/PresenterTableModel.h"

namespace ondrelle::gui {

PresenterTableModel::PresenterTableModel(std::vector<Column> columns, Source source, QObject* parent)
    : QAbstractTableModel(parent)
    , columns_(std::move(columns))
    , source_(std::move(source)) {}

int PresenterTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells in a flat table have no children. A negative count from
    // the presenter is raised to zero.
    if (parent.isValid() || !source_.rowCount) return 0;
    return std::max(0, source_.rowCount());
}

int PresenterTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

const std::string& PresenterTableModel::columnId(int column) const {
    static const std::string none;
    return column >= 0 && column < int(columns_.size()) ? columns_[std::size_t(column)].id : none;
}

QVariant PresenterTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount() || !source_.text)
        return {};
    const Column& c = columns_[std::size_t(index.column())];
    if (c.checkable) {
        // A check column answers only for the check state; otherwise its raw "1" or "0" would be
        // drawn as text next to the box.
        if (role != Qt::CheckStateRole) return {};
        return source_.text(index.row(), c.id) == "1" ? Qt::Checked : Qt::Unchecked;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return QString::fromStdString(source_.text(index.row(), c.id));
}

QVariant PresenterTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= columnCount()) return {};
    return columns_[std::size_t(section)].title;
}

Qt::ItemFlags PresenterTableModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the space outside the cells. Cells never get the drop flag, so
    // a drop lands between rows and not on one.
    if (!index.isValid()) return drop_ ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Column& c = columns_[std::size_t(index.column())];
    if (c.editable) f |= Qt::ItemIsEditable;
    if (c.checkable) f |= Qt::ItemIsUserCheckable;
    if (drag_) f |= Qt::ItemIsDragEnabled;
    return f;
}

bool PresenterTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() >= columnCount() || !source_.setText) return false;
    const Column& c = columns_[std::size_t(index.column())];
    const bool check = c.checkable && role == Qt::CheckStateRole;
    if (!check && !(c.editable && role == Qt::EditRole)) return false;
    const std::string text =
        check ? std::string(value.toInt() == Qt::Checked ? "1" : "0") : value.toString().toStdString();
    // The edit may shrink the list: if editing row 4 of 5 leaves 4 rows, 4 < 4 fails and no change
    // is signalled for the missing row.
    const int row = index.row();
    const bool ok = source_.setText(row, c.id, text);
    // The presenter may have changed other rows too (sorting, renumbering); it tells the view
    // through its own change callback, which reloads. Reloading here would drop an edit in progress.
    if (ok && row < rowCount()) emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    return ok;
}

Qt::DropActions PresenterTableModel::supportedDropActions() const {
    return drop_ ? Qt::CopyAction | Qt::MoveAction : Qt::IgnoreAction;
}

void PresenterTableModel::detach() {
    beginResetModel();
    source_ = {};
    endResetModel();
}

void PresenterTableModel::reload() {
    beginResetModel();
    endResetModel();
}

} // namespace ondrelle::gui
