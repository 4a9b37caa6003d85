#pragma once
#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <string>

namespace ondrelle::gui {

/// A table model over a presenter's rows: the presenter answers the row count and each cell's
/// text (by column identifier) and takes edits; the model only translates. `reload` resets it in
/// one step after the presenter changed.
class PresenterTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        std::string id; ///< the identifier the presenter knows the column by
        QString title;  ///< header text
        bool editable = false;
        bool checkable = false; ///< shown as a check box: the cell text "1" is checked
    };
    struct Source {
        std::function<int()> rowCount;
        std::function<std::string(int row, const std::string& column)> text;
        /// An edit of a cell; false when it was refused.
        std::function<bool(int row, const std::string& column, const std::string& text)> setText;
    };

    PresenterTableModel(std::vector<Column> columns, Source source, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    [[nodiscard]] Qt::DropActions supportedDropActions() const override;

    /// The presenter changed: every row is read again.
    void reload();
    /// The presenter goes: the model shows nothing and takes no edit from now on (an open cell
    /// editor is closed without committing into a presenter that is gone).
    void detach();
    [[nodiscard]] const std::string& columnId(int column) const;
    /// Whether rows may be dragged from / dropped between (the view decides what a drop does).
    void setDragEnabled(bool on) { drag_ = on; }
    void setDropEnabled(bool on) { drop_ = on; }

private:
    std::vector<Column> columns_;
    Source source_;
    bool drag_ = false;
    bool drop_ = false;
};

} // namespace ondrelle::gui
