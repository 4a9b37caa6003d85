#pragma once
#include "devicedb/SetupWizardPresenter.h"

#include <QAbstractTableModel>

namespace ondrelle::gui {

/// The assistant's channel name set rows as an editable table: column 0 "name", column 1
/// "channels"; an edit goes to the presenter under the column's key.
class ChannelSetTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ChannelSetTableModel(SetupWizardPresenter& presenter, QObject* parent = nullptr);
    /// Takes the presenter's rows again when they are other rows than shown.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    SetupWizardPresenter& presenter_;
    std::vector<SetupWizardPresenter::ChannelSetRow> shown_;
};

} // namespace ondrelle::gui
