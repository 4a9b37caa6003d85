/*
 * Runs the setup assistant as a modal dialog over a presenter that the caller owns. Widget signals
 * feed the presenter, and refresh() then rereads the page, texts, lists and buttons from it;
 * typing a model or a number of sets only informs the presenter, without a refresh.
 * runSetupWizard() lends the presenter two callbacks while the dialog runs and clears them before
 * it returns.
 */
#include "devicedb/SetupWizardDialog.h"
#include "QtUserInterface.h"

#include "QtStrings.h"
#include "ui_SetupWizardDialog.h"

#include "app/MidiSetupTool.h"
#include "devicedb/ChannelSetTableModel.h"
#include "devicedb/DeviceNameBox.h"
#include "midi/GlobalPrefs.h"
#include "midi/SynthPrefs.h"
#include "ui/Context.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QSignalBlocker>

namespace ondrelle::gui {

namespace {
void fillBox(QComboBox* box, const std::vector<std::string>& items, const std::string& text) {
    // The model box reports each text change to the presenter. Without the blocker, clear() would
    // send it an empty text in the middle of a refresh.
    const QSignalBlocker block(box);
    bool same = box->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < box->count(); ++i)
        same = box->itemText(i).toStdString() == items[static_cast<std::size_t>(i)];
    if (!same) {
        box->clear();
        for (const auto& item : items)
            box->addItem(q(item));
    }
    // Text that already matches is left alone, which keeps the cursor in place while the user
    // types.
    if (box->currentText() != q(text)) {
        const int i = box->findText(q(text), Qt::MatchExactly);
        // The text need not be in the list. With items "A", "B" and the text "C", findText() gives
        // -1, selecting -1 empties the edit line, and setEditText() then puts "C" there; hence
        // this order.
        box->setCurrentIndex(i);
        box->setEditText(q(text));
    }
}
} // namespace

SetupWizardDialog::SetupWizardDialog(SetupWizardPresenter& presenter, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::SetupWizardForm>())
    , presenter_(presenter) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("SetupWizard"));
    chSetModel_ = new ChannelSetTableModel(presenter_, this);
    ui_->chSetTable->setModel(chSetModel_);
    ui_->chSetTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui_->chSetTable->verticalHeader()->hide();

    new ComboCompletion(ui_->mfgBox);
    new ComboCompletion(ui_->modelBox);
    ui_->modelBox->setValidator(new NameFormatterValidator(
        [this](const QString& message) { ui_->modelError->setText(message); }, ui_->modelBox));

    // The manufacturer counts once it is chosen from the list or its editing ends; the model as
    // it is typed.
    connect(ui_->mfgBox, &QComboBox::activated, this, [this] { commitManufacturer(); });
    // Choosing from the list and leaving the box can both report the same manufacturer;
    // commitManufacturer() drops the repeat.
    connect(ui_->mfgBox->lineEdit(), &QLineEdit::editingFinished, this, [this] { commitManufacturer(); });
    connect(ui_->modelBox, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { presenter_.setModelText(text.toStdString()); });
    // Return in a box asks the presenter whether the value may stand (eventFilter).
    ui_->mfgBox->lineEdit()->installEventFilter(this);
    ui_->modelBox->lineEdit()->installEventFilter(this);
    connect(ui_->oneSet, &QRadioButton::clicked, this, [this] {
        presenter_.setChSetRadio(0);
        refresh();
    });
    connect(ui_->severalSets, &QRadioButton::clicked, this, [this] {
        presenter_.setChSetRadio(1);
        refresh();
    });
    connect(ui_->numChSets, &QLineEdit::textEdited, this,
            [this](const QString& text) { presenter_.setNumChSets(text.toStdString()); });
    connect(ui_->next, &QPushButton::clicked, this, [this] { next(); });
    connect(ui_->back, &QPushButton::clicked, this, [this] {
        presenter_.back();
        refresh();
    });
    connect(ui_->cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(ui_->ams, &QPushButton::clicked, this, [this] { presenter_.ams(); });
    refresh();
}

SetupWizardDialog::~SetupWizardDialog() = default;

// Watches the line edits of the two boxes. The key is tested before the value, so the presenter is
// asked only on Return or the keypad's Enter, not on each key typed. Returning true ends the event
// there; an accepted value takes the normal way.
bool SetupWizardDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // A refused value keeps the Return from pressing the default button as well.
        if (edit && (key == Qt::Key_Return || key == Qt::Key_Enter) &&
            !presenter_.controlIsValidObject(edit->text().toStdString()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SetupWizardDialog::commitManufacturer() {
    const std::string text = ui_->mfgBox->currentText().toStdString();
    // Text the presenter already has stops here, so setMfg() and the refresh run only for a real
    // change.
    if (text == presenter_.mfgText()) return;
    presenter_.setMfg(text);
    refresh();
}

void SetupWizardDialog::next() {
    // A manufacturer still being typed counts before the step; the model typed stays.
    const std::string model = ui_->modelBox->currentText().toStdString();
    // This may refresh and so refill the model box from the presenter, which is why the typed
    // model was read beforehand and is handed over again afterwards.
    commitManufacturer();
    presenter_.setModelText(model);
    presenter_.next();
    // The step may have ended the assistant. The base class's reject() is called directly, because
    // the override would also cancel a presenter that has already closed.
    if (presenter_.closed()) {
        if (presenter_.completed())
            accept();
        else
            QDialog::reject();
        return;
    }
    refresh();
}

// Escape and the window's close button arrive here as well as Cancel, since QDialog routes them
// through this virtual slot; the presenter thus hears of each.
void SetupWizardDialog::reject() {
    presenter_.cancel();
    QDialog::reject();
}

// Reads the presenter afresh and sets the widgets from it, so it can be called at any time after
// the constructor has made the model. The order of the setters matters little, as the boxes and
// radio buttons are blocked while they change.
void SetupWizardDialog::refresh() {
    if (windowTitle() != q(presenter_.title())) setWindowTitle(q(presenter_.title()));
    ui_->step->setCurrentIndex(presenter_.page());
    ui_->tab0msg->setText(q(presenter_.tab0msg()));
    ui_->closeMatch->setVisible(presenter_.closeMatchVisible());
    fillBox(ui_->mfgBox, presenter_.mfgItems(), presenter_.mfgText());
    fillBox(ui_->modelBox, presenter_.modelItems(), presenter_.modelText());
    ui_->modelBox->setEnabled(presenter_.modelBoxEnabled());
    ui_->middevField->setText(q(presenter_.middevField()));
    ui_->middevMfg->setText(q(presenter_.middevMfg()));
    ui_->middevModel->setText(q(presenter_.middevModel()));
    {
        const QSignalBlocker a(ui_->oneSet), b(ui_->severalSets);
        // 0 stands for one set and 1 for several, the same numbers the click handlers send.
        ui_->oneSet->setChecked(presenter_.chSetRadio() == 0);
        ui_->severalSets->setChecked(presenter_.chSetRadio() == 1);
    }
    ui_->chSetView->setVisible(presenter_.chSetViewVisible());
    if (ui_->numChSets->text() != q(presenter_.numChSets()))
        ui_->numChSets->setText(q(presenter_.numChSets()));
    chSetModel_->reload();
    ui_->next->setText(q(presenter_.nextTitle()));
    ui_->next->setEnabled(presenter_.nextEnabled());
    // Back exists only in the new device mode; in the other modes it is hidden, whatever
    // backEnabled() says.
    ui_->back->setVisible(presenter_.checkSource() == SetupWizardPresenter::kNewDevice);
    ui_->back->setEnabled(presenter_.backEnabled());
}

bool runSetupWizard(Context& context, SetupWizardPresenter& presenter, QWidget* parent) {
    // startDetached() lets the tool go on running after the dialog has closed; its result tells
    // launch() whether the program started.
    presenter.setLaunchMidiSetup([&context] {
        (void)MidiSetupTool::launch(context, [](const std::string& program) {
            return QProcess::startDetached(QString::fromStdString(program), {});
        });
    });
    // A change of the MIDI setup finds the chosen ports again.
    presenter.setRestoreEndpoints([&context] {
        auto& prefs = context.instance<GlobalPrefs>();
        prefs.restoreEndpoints();
        // There may be no synth preferences, so only the global endpoints are certain to be
        // restored.
        if (SynthPrefs* synth = prefs.synthPrefs()) synth->restoreEndpoints();
    });
    SetupWizardDialog dialog(presenter, parent);
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    centreOverParent(dialog);
    const bool done = dialog.exec() == QDialog::Accepted;
    // The presenter outlives this call and both callbacks hold a reference to the context, so they
    // are taken away once the dialog is done.
    presenter.setLaunchMidiSetup({});
    presenter.setRestoreEndpoints({});
    return done && presenter.completed();
}

} // namespace ondrelle::gui
