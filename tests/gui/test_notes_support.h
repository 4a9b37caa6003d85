#pragma once
// Helpers of the view tests of the list windows: widgets found by name, model cells as text,
// rows selected the way a click does, and drops as the table receives them.
#include "notes/DragTableView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ondrelle::gui::test {

template <class W> W* child(QWidget& parent, const char* name) {
    W* w = parent.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline void click(QWidget& parent, const char* name) {
    auto* b = child<QPushButton>(parent, name);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << name << " is disabled";
    b->click();
}

/// The text of one column of a table, row by row.
inline std::vector<std::string> column(const QAbstractItemView* view, int col) {
    std::vector<std::string> out;
    const QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out.push_back(m->index(r, col).data().toString().toStdString());
    return out;
}

/// Selects one row (or none with -1) as a click on it does.
inline void selectRow(QAbstractItemView* view, int row) {
    if (row < 0) {
        view->clearSelection();
        return;
    }
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

inline void selectRows(QAbstractItemView* view, const std::vector<int>& rows) {
    QItemSelection s;
    for (int r : rows)
        s.select(view->model()->index(r, 0), view->model()->index(r, 0));
    view->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

/// Checks every model of these views for as long as the test runs (a broken model aborts).
struct ModelTesters {
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    void add(QAbstractItemView* view) {
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            view->model(), QAbstractItemModelTester::FailureReportingMode::Fatal));
    }
};

/// A drop of the program's own drag (the drag record already filled) onto the upper half of
/// `row` of the table (or below its last row), where the table's drop handling takes it; true
/// when the table took it.
inline bool dropAbove(DragTableView* table, int row) {
    table->show();
    QApplication::processEvents();
    const int rows = table->model()->rowCount();
    QPoint pos(4, 4);
    if (row < rows) {
        pos = table->visualRect(table->model()->index(row, 0)).topLeft() + QPoint(4, 2);
    } else if (rows > 0) {
        const QRect last = table->visualRect(table->model()->index(rows - 1, 0));
        pos = QPoint(last.left() + 4, last.bottom() + 4);
    }
    return table->dropAt(pos);
}

} // namespace ondrelle::gui::test
