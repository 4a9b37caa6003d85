#pragma once
#include <QAbstractTableModel>

namespace ondrelle {
class DuplicatesPresenter;
}

namespace ondrelle::gui {

/// The duplicates list as a table: one row per duplicate record, the columns "path", "mfg" and
/// "model" as the presenter names them.
class DuplicatesTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DuplicatesTableModel(const DuplicatesPresenter& presenter, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const DuplicatesPresenter& presenter_;
};

} // namespace ondrelle::gui
