/*
 * Runs small modal dialogs over sheet presenters, which hold the values and decide what is
 * allowed, while the dialogs copy texts in and pass input back. The constructors here fill a
 * widget before connecting its handler, so initial values are not reported as edits. Text checked
 * through PresenterValidator reaches the presenter while it is being typed, and refresh() then
 * reads the state of the OK button again. OK closes a dialog only if the presenter agrees, and
 * rejecting one ends in the presenter's cancel(). registerSheetViews ties each presenter type to a
 * function that builds the dialog and turns its outcome into a bool.
 */
#include "editors/SheetDialogs.h"
#include "OptionModifier.h"
#include "sheets/CheckAndModelSheets.h"

#include "QtStrings.h"
#include "QtUserInterface.h"
#include "sheets/CheckAndModelSheets.h"
#include "ui_BankSelectSheetDialog.h"
#include "ui_BankSheetDialog.h"
#include "ui_CNSSheetDialog.h"
#include "ui_ReassignCSSheetDialog.h"

#include "app/ODErrorChecker.h"
#include "devicedb/MultiModelSheetPresenter.h"
#include "editors/BankSelectSheetPresenter.h"
#include "editors/CNSSheetPresenter.h"
#include "editors/NewBankSheetPresenter.h"
#include "editors/ReassignCSSheetPresenter.h"

#include <QApplication>
#include <QSignalBlocker>

namespace ondrelle::gui {

namespace {

// Signals stay blocked until the function returns, because clear() and the first addItem() change
// the current index and would report choices nobody made. A `selected` of -1 leaves the box
// without a current item.
void fillCombo(QComboBox* combo, const std::vector<std::string>& items, int selected) {
    const QSignalBlocker block(combo);
    combo->clear();
    for (const auto& i : items)
        combo->addItem(q(i));
    combo->setCurrentIndex(selected);
}

// A default button is pressed by Enter, so a disabled one is not marked: enabled false with
// isDefault true ends as not default.
void applyButton(QPushButton* button, const SheetButton& state) {
    button->setEnabled(state.enabled);
    button->setDefault(state.isDefault && state.enabled);
}

/// Lets a text field check each keystroke through the presenter, showing refusals in `label`.
void attach(QLineEdit* field, QLabel* label, PresenterValidator::Check check, std::function<void()> after) {
    // The field is the validator's parent and deletes it. The report runs after the check, so
    // `after` already sees what the check did to the presenter.
    field->setValidator(new PresenterValidator(
        std::move(check),
        [label, after = std::move(after)](const QString& error) {
            if (label) label->setText(error);
            if (after) after();
        },
        field));
}

} // namespace

PresenterValidator::PresenterValidator(Check check, std::function<void(const QString&)> report,
                                       QObject* parent)
    : QValidator(parent)
    , check_(std::move(check))
    , report_(std::move(report)) {}

// The checks attached in this file are the presenters' set calls, so validating is also how the
// text gets to the presenter. Qt may validate the same text again, for instance when Enter is
// pressed, so a check has to bear repeated calls. Invalid, unlike Intermediate, makes the line
// edit drop the change; a paste is judged as one whole text.
QValidator::State PresenterValidator::validate(QString& input, int&) const {
    const std::string text = input.toStdString();
    const FormatterResult r = check_(text);
    // An accepted text reports an empty string, which clears the message of an earlier refusal.
    if (report_) report_(r.accepted ? QString() : q(r.error));
    return r.accepted ? Acceptable : Invalid;
}

// --- new bank and merge ----------------------------------------------------------------------

BankSheetDialog::BankSheetDialog(NewBankSheetPresenter& sheet, MergeSheetPresenter* merge, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::BankSheet>())
    , sheet_(sheet)
    , merge_(merge) {
    ui_->setupUi(this);
    // One layout serves two uses: a null merge_ gives "New Bank" with "Add" and hides the replace
    // box, otherwise it is "Merge Banks" with "Merge".
    setWindowTitle(merge_ ? tr("Merge Banks") : tr("New Bank"));
    ui_->okButton->setText(merge_ ? tr("Merge") : tr("Add"));
    fillCombo(ui_->chSetPU, sheet_.channelSetNames(), sheet_.chSetIndex());
    // The texts go in before attach() adds the validators, since setText() on a field with a
    // validator would run the initial text through the presenter's check.
    ui_->newName->setText(q(sheet_.nameText()));
    ui_->bs0->setText(q(sheet_.bs0Text()));
    ui_->bs32->setText(q(sheet_.bs32Text()));
    ui_->replace->setVisible(merge_ != nullptr);
    if (merge_) {
        ui_->replace->setChecked(merge_->replace());
        ui_->replace->setToolTip(tr("Holding Alt or Ctrl while pressing Merge keeps the merged banks"));
        // This lambda may use merge_ without a test because it is connected only inside this
        // branch.
        connect(ui_->replace, &QCheckBox::toggled, this, [this](bool on) { merge_->setReplace(on); });
    }
    // The three fields share one error label, so it shows the outcome of the latest check: an
    // accepted edit in bs0 clears a refusal left by newName.
    auto after = [this] { refresh(); };
    attach(
        ui_->newName, ui_->errorLabel, [this](std::string_view t) { return sheet_.setNameText(t); }, after);
    attach(
        ui_->bs0, ui_->errorLabel, [this](std::string_view t) { return sheet_.setBs0Text(t); }, after);
    attach(
        ui_->bs32, ui_->errorLabel, [this](std::string_view t) { return sheet_.setBs32Text(t); }, after);
    connect(ui_->chSetPU, &QComboBox::currentIndexChanged, this,
            [this](int i) { sheet_.selectChSetAtIndex(i); });
    // The modifier keys are read at the moment of the click. When the presenter answers false, the
    // dialog stays open.
    connect(ui_->okButton, &QPushButton::clicked, this, [this] {
        const bool confirmed = merge_ ? merge_->okWithOption(optionHeld()) : sheet_.ok();
        if (confirmed) accept();
    });
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The Cancel button, Escape and closing the window all go through reject(), so this one
    // connection tells the presenter in each case; accept() does not emit rejected().
    connect(this, &QDialog::rejected, this, [this] { sheet_.cancel(); });
    refresh();
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
BankSheetDialog::~BankSheetDialog() = default;

void BankSheetDialog::refresh() {
    applyButton(ui_->okButton, sheet_.okButton());
}

// --- bank select -----------------------------------------------------------------------------

BankSelectSheetDialog::BankSelectSheetDialog(BankSelectSheetPresenter& sheet, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::BankSelectSheet>())
    , sheet_(sheet) {
    ui_->setupUi(this);
    ui_->bs0->setText(q(sheet_.bs0Text()));
    ui_->bs32->setText(q(sheet_.bs32Text()));
    QRadioButton* radios[] = {ui_->option0, ui_->option1, ui_->option2};
    // Changing the choice fires toggled twice, so the handler heeds only the button going on: from
    // 0 to 2, button 0 reports false and is ignored, then button 2 reports true and calls
    // setOption(2).
    for (int i = 0; i < 3; ++i) {
        radios[i]->setChecked(sheet_.option() == i);
        connect(radios[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) sheet_.setOption(i);
        });
    }
    auto after = [this] { refresh(); };
    attach(
        ui_->bs0, ui_->errorLabel, [this](std::string_view t) { return sheet_.setBs0Text(t); }, after);
    attach(
        ui_->bs32, ui_->errorLabel, [this](std::string_view t) { return sheet_.setBs32Text(t); }, after);
    // ok() can refuse even though each field passed its own check, so the refusal gets its own
    // message in the shared label.
    connect(ui_->okButton, &QPushButton::clicked, this, [this] {
        if (sheet_.ok())
            accept();
        else
            ui_->errorLabel->setText(tr("Both values are needed (\"-\" leaves one unset)"));
    });
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] { sheet_.cancel(); });
    refresh();
}

BankSelectSheetDialog::~BankSelectSheetDialog() = default;

void BankSelectSheetDialog::refresh() {
    applyButton(ui_->okButton, sheet_.okButton());
}

// --- new channel name set --------------------------------------------------------------------

CNSSheetDialog::CNSSheetDialog(CNSSheetPresenter& sheet, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::AddChSet>())
    , sheet_(sheet) {
    ui_->setupUi(this);
    ui_->freeMsg->setText(tr("Free channels in this mode: %1").arg(q(sheet_.freeMsg())));
    // The field proposes the free channels; taking them as they stand is the same as typing them.
    sheet_.setChanString(sheet_.chanFieldText());
    // Read again after setChanString(), so the field shows the text as the presenter now gives it.
    ui_->chanField->setText(q(sheet_.chanFieldText()));
    ui_->newName->setText(q(sheet_.nameFieldText()));
    connect(ui_->newName, &QLineEdit::textChanged, this, [this](const QString& t) {
        sheet_.setName(t.toStdString());
        refresh();
    });
    // Channels are passed on only when editing ends, by Enter or by leaving the field, since the
    // setText() below would rewrite half-typed text under the cursor. That setText() does not emit
    // editingFinished, so the handler does not trigger itself.
    connect(ui_->chanField, &QLineEdit::editingFinished, this, [this] {
        sheet_.setChanString(ui_->chanField->text().toStdString());
        ui_->chanField->setText(q(sheet_.chanFieldText()));
        refresh();
    });
    connect(ui_->okButton, &QPushButton::clicked, this, [this] {
        if (sheet_.ok()) accept();
    });
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] { sheet_.cancel(); });
    refresh();
}

CNSSheetDialog::~CNSSheetDialog() = default;

void CNSSheetDialog::refresh() {
    // Asks for the default mark whatever the presenter's own isDefault says; applyButton still
    // withholds it while OK is disabled.
    applyButton(ui_->okButton, {sheet_.okButton().enabled, true});
}

// --- reassign --------------------------------------------------------------------------------

ReassignCSSheetDialog::ReassignCSSheetDialog(ReassignCSSheetPresenter& sheet, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::ReassignCS>())
    , sheet_(sheet) {
    ui_->setupUi(this);
    ui_->warning->setText(q(sheet_.warning()));
    fillCombo(ui_->chSetPopup, sheet_.chSetNames(), sheet_.selectedIndex());
    // With no sets to choose from, OK stays disabled, as nothing later in this dialog enables it.
    ui_->okButton->setEnabled(!sheet_.chSetNames().empty());
    connect(ui_->chSetPopup, &QComboBox::currentIndexChanged, this, [this](int i) { sheet_.selectIndex(i); });
    connect(ui_->okButton, &QPushButton::clicked, this, [this] {
        if (sheet_.ok()) accept();
    });
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] { sheet_.cancel(); });
}

ReassignCSSheetDialog::~ReassignCSSheetDialog() = default;

// --- registration ----------------------------------------------------------------------------

void registerSheetViews(QtUserInterface& ui, std::function<QWidget*()> fallbackParent) {
    // isValid() is asked only after an accepted run, so a cancelled sheet gives false whatever the
    // presenter holds.
    ui.registerSheetView<NewBankSheetPresenter>(fallbackParent,
                                                [](NewBankSheetPresenter& s, QWidget* parent) {
                                                    BankSheetDialog d(s, nullptr, parent);
                                                    return execSheet(d) && s.isValid();
                                                });
    ui.registerSheetView<MergeSheetPresenter>(fallbackParent, [](MergeSheetPresenter& s, QWidget* parent) {
        // The merge presenter is passed twice, as the general sheet and as the merge choice, so
        // sheet_ and merge_ name the same object.
        BankSheetDialog d(s, &s, parent);
        return execSheet(d) && s.isValid();
    });
    ui.registerSheetView<BankSelectSheetPresenter>(fallbackParent,
                                                   [](BankSelectSheetPresenter& s, QWidget* parent) {
                                                       BankSelectSheetDialog d(s, parent);
                                                       return execSheet(d) && s.isValid();
                                                   });
    ui.registerSheetView<CNSSheetPresenter>(fallbackParent, [](CNSSheetPresenter& s, QWidget* parent) {
        CNSSheetDialog d(s, parent);
        return execSheet(d) && s.isValid();
    });
    ui.registerSheetView<ReassignCSSheetPresenter>(fallbackParent,
                                                   [](ReassignCSSheetPresenter& s, QWidget* parent) {
                                                       ReassignCSSheetDialog d(s, parent);
                                                       return execSheet(d) && s.isValid();
                                                   });
    ui.registerSheetView<CheckSheetPresenter>(fallbackParent, [](CheckSheetPresenter& s, QWidget* parent) {
        CheckSheetDialog d(s, parent);
        (void)execSheet(d);
        // How the dialog was closed does not matter here: the answer is true unless the presenter
        // says to stop and fix.
        return !s.stopAndFix();
    });
    ui.registerSheetView<MultiModelSheetPresenter>(fallbackParent,
                                                   [](MultiModelSheetPresenter& s, QWidget* parent) {
                                                       MultiModelSheetDialog d(s, parent);
                                                       // Here only the dialog's result counts; the
                                                       // presenter is not asked whether it is valid.
                                                       return execSheet(d);
                                                   });
}

} // namespace ondrelle::gui
