#pragma once
#include <QWidget>

#include <memory>

namespace Ui {
class NoteListTabView;
}

namespace ondrelle {
class Context;
class NoteListTabPresenter;
class ODSynth;
} // namespace ondrelle

namespace ondrelle::gui {

class DragTableView;
class PresenterTableModel;

/// The note list tab of a device's main window: the device's note name lists, the groups of the
/// selected list and the notes of the selected group, a view of NoteListTabPresenter. It goes into the main
/// window's note list page; the main window calls `presenter().userEntering()` when the user
/// enters the tab.
class NoteListTabView final : public QWidget {
    Q_OBJECT
public:
    NoteListTabView(Context& context, ODSynth& synth, QWidget* parent = nullptr);
    ~NoteListTabView() override;

    [[nodiscard]] NoteListTabPresenter& presenter() { return *presenter_; }
    [[nodiscard]] DragTableView* listTable() const;
    [[nodiscard]] DragTableView* groupTable() const;
    [[nodiscard]] DragTableView* groupNotesTable() const;

private:
    void render();

    std::unique_ptr<Ui::NoteListTabView> ui_;
    std::unique_ptr<NoteListTabPresenter> presenter_;
    PresenterTableModel* lists_;
    PresenterTableModel* groups_;
    PresenterTableModel* groupNotes_;
    bool rendering_ = false;
};

} // namespace ondrelle::gui
