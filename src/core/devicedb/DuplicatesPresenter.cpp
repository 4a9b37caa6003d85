/*
 * Shows a snapshot of the database's duplicates: rows_ is filled once on construction, so a later
 * scan changes neither the table nor the row numbers that selectRow takes.
 */
#include "devicedb/DuplicatesPresenter.h"

namespace ondrelle {

DuplicatesPresenter::DuplicatesPresenter(const ODDeviceDB& db, Actions actions)
    : rows_(db.dups())
    , actions_(std::move(actions)) {}

std::string DuplicatesPresenter::objectValue(const std::string& column, std::size_t row) const {
    if (row >= rows_.size()) return {};
    const DuplicateEntry& d = rows_[row];
    if (column == "path") return d.path;
    if (column == "mfg") return d.mfg;
    if (column == "model") return d.model;
    return {};
}

void DuplicatesPresenter::selectRow(std::size_t row) {
    if (row >= rows_.size()) return;
    // Either action may be left unset; calling an empty std::function would throw.
    if (actions_.copyToPasteboard) actions_.copyToPasteboard(rows_[row].path);
    if (actions_.openInTextEditor) actions_.openInTextEditor(rows_[row].path);
}

} // namespace ondrelle
