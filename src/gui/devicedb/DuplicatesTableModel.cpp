/*
 * A read-only table over the presenter's rows. No rows are copied: counts and cell texts are asked
 * from the presenter at each call, so it must outlive the model. The column keys decide both the
 * column count and which value a cell shows.
 */
#include "devicedb/DuplicatesTableModel.h"

#include "devicedb/DuplicatesPresenter.h"

namespace ondrelle::gui {

namespace {
// The list is built on the first call and kept, so later calls return the same vector.
const std::vector<std::string>& columns() {
    static const std::vector<std::string> c = DuplicatesPresenter::columns();
    return c;
}
} // namespace

DuplicatesTableModel::DuplicatesTableModel(const DuplicatesPresenter& presenter, QObject* parent)
    : QAbstractTableModel(parent)
    , presenter_(presenter) {}

int DuplicatesTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(presenter_.numberOfRows());
}

int DuplicatesTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns().size());
}

QVariant DuplicatesTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    // Tooltips carry the same text as the cell, which lets a value cut off by a narrow column be
    // read.
    return QString::fromStdString(presenter_.objectValue(columns()[static_cast<std::size_t>(index.column())],
                                                         static_cast<std::size_t>(index.row())));
}

QVariant DuplicatesTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Titles belong to columns by position, so their order has to follow the presenter's keys; a
    // section past the third gets no title.
    static const char* const titles[] = {"Path", "Manufacturer", "Model"};
    if (section < 0 || section >= static_cast<int>(std::size(titles))) return {};
    return tr(titles[section]);
}

} // namespace ondrelle::gui
