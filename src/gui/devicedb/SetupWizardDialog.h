#pragma once
#include "devicedb/SetupWizardPresenter.h"

#include <QDialog>

#include <memory>

namespace Ui {
class SetupWizardForm;
}

namespace ondrelle::gui {

class ChannelSetTableModel;

/// The setup assistant's window (every mode): one page per step, the manufacturer and model
/// boxes with completion and the name formatter, the channel name set choice and table. It
/// renders the presenter and forwards each action; the presenter decides the steps.
class SetupWizardDialog final : public QDialog {
    Q_OBJECT
public:
    SetupWizardDialog(SetupWizardPresenter& presenter, QWidget* parent = nullptr);
    ~SetupWizardDialog() override;

    [[nodiscard]] ChannelSetTableModel* channelSetModel() const { return chSetModel_; }
    /// Shows the presenter's state in the widgets.
    void refresh();

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void next();
    void commitManufacturer();

    std::unique_ptr<Ui::SetupWizardForm> ui_;
    SetupWizardPresenter& presenter_;
    ChannelSetTableModel* chSetModel_;
};

/// Runs the assistant as a dialog over `parent` (window-modal there, else application-modal);
/// true when it completed. The MIDI setup tool it launches and the ports it finds again after a
/// setup change are the context's.
bool runSetupWizard(Context& context, SetupWizardPresenter& presenter, QWidget* parent);

} // namespace ondrelle::gui
