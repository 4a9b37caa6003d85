#pragma once
#include <QWidget>

#include <memory>

class QPushButton;
class QTableView;

namespace Ui {
class MidiFilePlayerView;
}

namespace ondrelle {
class Context;
class MidiFilePlayerPresenter;
} // namespace ondrelle

namespace ondrelle::gui {

class PresenterTableModel;

/// The audition player window: the audition files (renamed by editing a name), the tracks of
/// the active file (switched on and off), Add and Delete. A view of MidiFilePlayerPresenter.
class MidiFilePlayerView final : public QWidget {
    Q_OBJECT
public:
    explicit MidiFilePlayerView(MidiFilePlayerPresenter& presenter, QWidget* parent = nullptr);
    ~MidiFilePlayerView() override;

    [[nodiscard]] MidiFilePlayerPresenter& presenter() { return presenter_; }
    [[nodiscard]] QTableView* fileTable() const;
    [[nodiscard]] QTableView* trackTable() const;
    [[nodiscard]] QPushButton* addButton() const;
    [[nodiscard]] QPushButton* deleteButton() const;

private:
    void renderFiles();
    void renderTracks();

    std::unique_ptr<Ui::MidiFilePlayerView> ui_;
    MidiFilePlayerPresenter& presenter_;
    PresenterTableModel* files_;
    PresenterTableModel* tracks_;
    bool rendering_ = false;
};

/// Binds the audition player window's presenter to a MidiFilePlayerView (the window ports do this when
/// the player makes the presenter). The window is kept by the context, after the player, so it
/// goes before the player does.
void bindPlayerWindow(Context& context, MidiFilePlayerPresenter& presenter);

/// The player window, once it was made (null before the first showing).
[[nodiscard]] MidiFilePlayerView* playerWindow(Context& context);

} // namespace ondrelle::gui
