#pragma once
#include <QWidget>

#include <memory>

class QTableView;

namespace Ui {
class ControlNamesView;
}

namespace ondrelle {
class Context;
class ControlNamesPresenter;
class ODSynth;
} // namespace ondrelle

namespace ondrelle::gui {

class PresenterTableModel;

/// The control name list editor of a device's main window: the device's control name lists and
/// the 128 controller names of the selected one, a view of ControlNamesPresenter. It goes into the main
/// window's control name area.
class ControlNamesView final : public QWidget {
    Q_OBJECT
public:
    ControlNamesView(Context& context, ODSynth& synth, QWidget* parent = nullptr);
    ~ControlNamesView() override;

    [[nodiscard]] ControlNamesPresenter& presenter() { return *presenter_; }
    [[nodiscard]] QTableView* listTable() const;
    [[nodiscard]] QTableView* nameTable() const;

private:
    void render();

    std::unique_ptr<Ui::ControlNamesView> ui_;
    std::unique_ptr<ControlNamesPresenter> presenter_;
    PresenterTableModel* lists_;
    PresenterTableModel* names_;
    bool rendering_ = false;
};

} // namespace ondrelle::gui
