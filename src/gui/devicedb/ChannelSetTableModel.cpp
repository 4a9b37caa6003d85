/*
 * An editable table over the presenter's channel name sets. Views read from shown_, a copy of the
 * presenter's rows, so what they see changes only in reload() and setData(), where they are told
 * of it. Edits go to the presenter first and the copy is then taken from it again.
 */
#include "devicedb/ChannelSetTableModel.h"

namespace ondrelle::gui {

ChannelSetTableModel::ChannelSetTableModel(SetupWizardPresenter& presenter, QObject* parent)
    : QAbstractTableModel(parent)
    , presenter_(presenter)
    , shown_(presenter.chSets()) {}

void ChannelSetTableModel::reload() {
    // Equal rows cause no reset, since a reset makes attached views drop their selection and
    // current cell.
    if (shown_ == presenter_.chSets()) return;
    beginResetModel();
    shown_ = presenter_.chSets();
    endResetModel();
}

int ChannelSetTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells in a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ChannelSetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(SetupWizardPresenter::kChSetColumns.size());
}

QVariant ChannelSetTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const auto& row = shown_[static_cast<std::size_t>(index.row())];
    return QString::fromStdString(index.column() == SetupWizardPresenter::kChSetNameColumn ? row.name
                                                                                           : row.channels);
}

bool ChannelSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    const auto row = static_cast<std::size_t>(index.row());
    // The column number picks the key under which the presenter stores the text.
    presenter_.setChSetValue(row, SetupWizardPresenter::kChSetColumns[std::size_t(index.column())],
                             value.toString().toStdString());
    // The copy must be renewed before the signal, because views answer dataChanged by calling
    // data(), which reads shown_.
    shown_ = presenter_.chSets();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags ChannelSetTableModel::flags(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant ChannelSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return section == SetupWizardPresenter::kChSetNameColumn ? tr("Channel name set") : tr("Channels");
}

} // namespace ondrelle::gui
