#pragma once
#include <QWidget>

#include <memory>

class QPushButton;
class QTableView;

namespace Ui {
class PlayerWindow;
}

namespace ondrelle {
class Context;
class MIDIFilePlayerUI;
} // namespace ondrelle

namespace ondrelle::gui {

class PresenterTableModel;

/// The audition player window: the audition files (renamed by editing a name), the tracks of
/// the active file (switched on and off), Add and Delete. A view of MIDIFilePlayerUI.
class PlayerWindow final : public QWidget {
    Q_OBJECT
public:
    explicit PlayerWindow(MIDIFilePlayerUI& presenter, QWidget* parent = nullptr);
    ~PlayerWindow() override;

    [[nodiscard]] MIDIFilePlayerUI& presenter() { return presenter_; }
    [[nodiscard]] QTableView* fileTable() const;
    [[nodiscard]] QTableView* trackTable() const;
    [[nodiscard]] QPushButton* addButton() const;
    [[nodiscard]] QPushButton* deleteButton() const;

private:
    void renderFiles();
    void renderTracks();

    std::unique_ptr<Ui::PlayerWindow> ui_;
    MIDIFilePlayerUI& presenter_;
    PresenterTableModel* files_;
    PresenterTableModel* tracks_;
    bool rendering_ = false;
};

/// Binds the audition player window's presenter to a PlayerWindow (the window ports do this when
/// the player makes the presenter). The window is kept by the context, after the player, so it
/// goes before the player does.
void bindPlayerWindow(Context& context, MIDIFilePlayerUI& presenter);

/// The player window, once it was made (null before the first showing).
[[nodiscard]] PlayerWindow* playerWindow(Context& context);

} // namespace ondrelle::gui
