#pragma once
#include <QModelIndex>

#include <functional>

class QAbstractItemView;

namespace ondrelle::gui {

/// The desktop's way with a list of things that open: double-click and Enter open the row, F2
/// (the platform's edit key) renames. Cells for which `editsOnDoubleClick` answers true (a
/// chooser cell) are edited by a double-click instead.
void openOnActivate(QAbstractItemView& view, std::function<void(const QModelIndex&)> open,
                    std::function<bool(const QModelIndex&)> editsOnDoubleClick = {});

} // namespace ondrelle::gui
