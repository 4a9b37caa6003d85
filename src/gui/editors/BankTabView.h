#pragma once
#include <QComboBox>
#include <QTableView>
#include <QWidget>

#include <memory>

namespace Ui {
class BankTabView;
}

namespace ondrelle {
class BankTabPresenter;
}

namespace ondrelle::gui {

class BankTableModel;

/// The bank table: drags start from the presenter's drag data and never remove rows themselves
/// (the presenter moves or copies on the drop).
class BankTableView final : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

/// The bank tab: a view of BankTabPresenter.
class BankTabView final : public QWidget {
    Q_OBJECT
public:
    BankTabView(BankTabPresenter& presenter, QWidget* parent = nullptr);
    ~BankTabView() override;

    [[nodiscard]] BankTableView* table() const { return table_; }
    [[nodiscard]] BankTableModel* model() const { return model_; }
    [[nodiscard]] BankTabPresenter& presenter() const { return presenter_; }
    /// The channel set new banks go into.
    [[nodiscard]] QComboBox* channelSetChooser() const { return chSetChooser_; }

private:
    void reloadRows();
    void stateChanged();
    void applySelection();
    void selectionChangedByUser();
    void cellClicked(const QModelIndex& index);
    void refreshChannelSetChooser();

    std::unique_ptr<Ui::BankTabView> ui_;
    BankTabPresenter& presenter_;
    BankTableView* table_ = nullptr;
    BankTableModel* model_ = nullptr;
    QComboBox* chSetChooser_ = nullptr;
    bool syncing_ = false;
};

} // namespace ondrelle::gui
