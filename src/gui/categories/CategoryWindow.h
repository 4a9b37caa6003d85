#pragma once
#include <QWidget>

#include <functional>
#include <memory>

class QTableView;

namespace Ui {
class CategoryWindow;
}

namespace ondrelle {
class Context;
class ODCategoryController;
class ODWindow;
} // namespace ondrelle

namespace ondrelle::gui {

class CellEditDelegate;
class PresenterTableModel;

/// The bank category editor: the categories of the user's library, the bank names of the
/// selected one, and adding them as user banks to the device in front. A view of
/// ODCategoryController; the end of a cell edit (Return, Enter, Tab) sorts, as the presenter says.
class CategoryWindow final : public QWidget {
    Q_OBJECT
public:
    /// `showBankPage` brings the bank page of the device in front to view after banks were added.
    CategoryWindow(Context& context, std::function<void()> showBankPage, QWidget* parent = nullptr);
    ~CategoryWindow() override;

    [[nodiscard]] ODCategoryController& presenter() { return *presenter_; }
    [[nodiscard]] QTableView* categoryTable() const;
    [[nodiscard]] QTableView* bankTable() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    std::unique_ptr<Ui::CategoryWindow> ui_;
    std::unique_ptr<ODWindow> window_;
    std::unique_ptr<ODCategoryController> presenter_;
    std::function<void()> showBankPage_;
    PresenterTableModel* categories_;
    PresenterTableModel* banks_;
    CellEditDelegate* catDelegate_;
    CellEditDelegate* bankDelegate_;
    bool rendering_ = false;
};

} // namespace ondrelle::gui
