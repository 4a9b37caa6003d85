/*
 * Serves a list of names to a Qt view as one editable column. It keeps no copy: names_ is called
 * again for every count and cell. An edit travels from setData through the event queue to rename_,
 * and reload() makes attached views read everything afresh.
 */
#include "editors/NameListModel.h"

namespace ondrelle::gui {

NameListModel::NameListModel(QString title, Names names, Rename rename, QObject* parent)
    : QAbstractTableModel(parent)
    , title_(std::move(title))
    , names_(std::move(names))
    , rename_(std::move(rename)) {}

// Must follow a change in the list: nothing else here signals the views, not even an accepted
// edit.
void NameListModel::reload() {
    beginResetModel();
    endResetModel();
}

int NameListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(names_().size());
}

int NameListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant NameListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != 0 || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return QString::fromStdString(names_()[std::size_t(index.row())]);
    return {};
}

QVariant NameListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole) return title_;
    return {};
}

Qt::ItemFlags NameListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool NameListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount()) return false;
    const std::string name = value.toString().toStdString();
    // An unchanged name is refused, so closing an editor without typing renames nothing.
    if (name == names_()[std::size_t(index.row())]) return false;
    // Row and name are captured by value, since index and value may be gone when the queued call
    // runs. Qt drops the call if this model is destroyed first.
    const int row = index.row();
    // Renaming rebuilds the presenter's tables: not while the editor is still being closed.
    QMetaObject::invokeMethod(
        this, [this, row, name] { rename_(row, name); }, Qt::QueuedConnection);
    return true;
}

} // namespace ondrelle::gui
