#pragma once
#include <QWidget>

#include <functional>
#include <memory>

class QTableView;

namespace Ui {
class CategoryView;
}

namespace ondrelle {
class Context;
class CategoryPresenter;
class EditorWindowPresenter;
} // namespace ondrelle

namespace ondrelle::gui {

class CellEditDelegate;
class PresenterTableModel;

/// The bank category editor: the categories of the user's library, the bank names of the
/// selected one, and adding them as user banks to the device in front. A view of
/// CategoryPresenter; the end of a cell edit (Return, Enter, Tab) sorts, as the presenter says.
class CategoryView final : public QWidget {
    Q_OBJECT
public:
    /// `showBankPage` brings the bank page of the device in front to view after banks were added.
    CategoryView(Context& context, std::function<void()> showBankPage, QWidget* parent = nullptr);
    ~CategoryView() override;

    [[nodiscard]] CategoryPresenter& presenter() { return *presenter_; }
    [[nodiscard]] QTableView* categoryTable() const;
    [[nodiscard]] QTableView* bankTable() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    std::unique_ptr<Ui::CategoryView> ui_;
    std::unique_ptr<EditorWindowPresenter> window_;
    std::unique_ptr<CategoryPresenter> presenter_;
    std::function<void()> showBankPage_;
    PresenterTableModel* categories_;
    PresenterTableModel* banks_;
    CellEditDelegate* catDelegate_;
    CellEditDelegate* bankDelegate_;
    bool rendering_ = false;
};

} // namespace ondrelle::gui
