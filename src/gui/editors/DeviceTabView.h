/*
 * Declares a widget that shows a presenter's state in three tables, each with a NameListModel of
 * its own. The presenter is held by reference, so it must outlive the widget.
 */
#pragma once
#include <QWidget>

#include <memory>

class QTableView;

namespace Ui {
class DeviceTabView;
}

namespace ondrelle {
class DeviceTabPresenter;
}

namespace ondrelle::gui {

class NameListModel;

/// The device tab: a view of DeviceTabPresenter (modes, the selected mode's channel name sets, their fields).
class DeviceTabView final : public QWidget {
    Q_OBJECT
public:
    DeviceTabView(DeviceTabPresenter& presenter, QWidget* parent = nullptr);
    // Defined out of line because ui_ points to a type that is only forward declared here, and
    // unique_ptr needs the complete type to delete it.
    ~DeviceTabView() override;

    [[nodiscard]] QTableView* modeTable() const;
    [[nodiscard]] QTableView* chSetsTable() const;
    [[nodiscard]] QTableView* listsTable() const;
    [[nodiscard]] NameListModel* modeModel() const { return modeModel_; }
    [[nodiscard]] NameListModel* chSetModel() const { return chSetModel_; }

private:
    void changed();
    void listsChanged();
    void select(QTableView* table, int row);

    std::unique_ptr<Ui::DeviceTabView> ui_;
    DeviceTabPresenter& presenter_;
    NameListModel* modeModel_ = nullptr;
    NameListModel* chSetModel_ = nullptr;
    NameListModel* listModel_ = nullptr;
    bool syncing_ = false;
};

} // namespace ondrelle::gui
