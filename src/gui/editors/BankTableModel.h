#pragma once
#include <QAbstractTableModel>
#include <QPointer>

#include <functional>

namespace ondrelle {
class BankTabPresenter;
}

namespace ondrelle::gui {

/// The bank table: a read of BankTabPresenter's rows (no widget per row), edits and drops forwarded to
/// it. The presenter tells the model when its rows change (`reloadRows`).
class BankTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    /// What a bank drag carries (the first dragged row); the drag record holds the rest.
    static constexpr const char* kBankMimeType = "application/x-ondrelle-patchbank";
    /// What a patch drag from a patch list editor or the finder carries.
    static constexpr const char* kPatchMimeType = "application/x-ondrelle-patch";

    explicit BankTableModel(BankTabPresenter& presenter, QObject* parent = nullptr);

    /// The rows changed: one reset.
    void reload();
    /// The window in front while a drag is over the table (remembered as the drag's last window).
    void setKeyWindow(std::function<QWidget*()> fn) { keyWindow_ = std::move(fn); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    BankTabPresenter& presenter_;
    std::function<QWidget*()> keyWindow_;
};

} // namespace ondrelle::gui
