#pragma once
#include "devicedb/MiddevEditorPresenter.h"
#include "util/NotificationCenter.h"

#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace Ui {
class MiddevEditorForm;
}

namespace ondrelle::gui {

/// The middev editor's window: renders the presenter's pop-ups, fields, check boxes and buttons
/// and forwards every user action to it.
class MiddevEditorView final : public QWidget {
    Q_OBJECT
public:
    MiddevEditorView(Context& context, std::string manufacturer, std::string model,
                     QWidget* parent = nullptr);
    ~MiddevEditorView() override;

    [[nodiscard]] MiddevEditorPresenter& presenter() { return presenter_; }
    /// Shows the presenter's state in the widgets.
    void refresh();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void connectActions();
    void fillCombo(QComboBox* combo, const std::vector<std::string>& items, const std::string& selected);

    std::unique_ptr<Ui::MiddevEditorForm> ui_;
    MiddevEditorPresenter presenter_;
    std::array<QLineEdit*, MiddevEditorPresenter::kFieldCount> fields_{};
    std::array<QCheckBox*, MiddevEditorPresenter::kDeviceRows> device_{};
    std::array<QCheckBox*, MiddevEditorPresenter::kTransmitRows> transmit_{};
    std::array<QCheckBox*, MiddevEditorPresenter::kReceiveRows> receive_{};
    std::string shownTitle_;
    // Observed after the presenter's own subscription, so the widgets follow its rebuild.
    NotificationCenter::Subscription updates_;
};

} // namespace ondrelle::gui
