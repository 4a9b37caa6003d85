#pragma once
#include <QWidget>

#include <memory>

namespace Ui {
class NoteWindow;
}

namespace ondrelle {
class NoteWindowPresenter;
}

namespace ondrelle::gui {

class DragTableView;
class PresenterTableModel;

/// The note window of one note name list: a view of NoteWindowPresenter. The view keeps its
/// presenter alive (the list only remembers it weakly); closing the window tells the list.
class NoteWindowView final : public QWidget {
    Q_OBJECT
public:
    NoteWindowView(std::shared_ptr<NoteWindowPresenter> presenter, QWidget* parent = nullptr);
    ~NoteWindowView() override;

    [[nodiscard]] NoteWindowPresenter& presenter() { return *presenter_; }
    [[nodiscard]] DragTableView* table() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();

    std::unique_ptr<Ui::NoteWindow> ui_;
    std::shared_ptr<NoteWindowPresenter> presenter_;
    PresenterTableModel* model_;
    bool rendering_ = false;
};

} // namespace ondrelle::gui
