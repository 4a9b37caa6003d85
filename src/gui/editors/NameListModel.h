#pragma once
#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <vector>

namespace ondrelle::gui {

/// A one-column table of names read from a presenter (the device tab's modes and channel name
/// sets); an edit is handed to `rename` once the editor has closed.
class NameListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using Names = std::function<const std::vector<std::string>&()>;
    using Rename = std::function<void(int row, const std::string& name)>;

    NameListModel(QString title, Names names, Rename rename, QObject* parent = nullptr);

    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    QString title_;
    Names names_;
    Rename rename_;
};

} // namespace ondrelle::gui
