/*
 * Binds the widgets of the middev editor window to a presenter that holds the state. A choice, an
 * edit or a command goes to the presenter and is followed by refresh(), which writes the state
 * back into the widgets; a kUpdateMiddevs notification leads to the same refresh(). The widget
 * arrays have to be filled before connectActions() and refresh() run, as both reach the widgets by
 * field or row number.
 */
#include "devicedb/MiddevEditorView.h"

#include "QtStrings.h"
#include "ui_MiddevEditorView.h"

#include "devicedb/ODDeviceDB.h"
#include "ui/Context.h"

#include <QCloseEvent>
#include <QSignalBlocker>

namespace ondrelle::gui {

MiddevEditorView::MiddevEditorView(Context& context, std::string manufacturer, std::string model,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ui_(std::make_unique<Ui::MiddevEditorForm>())
    , presenter_(context, std::move(manufacturer), std::move(model)) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("MiddevEditor"));
    // The position in this array is the value of MiddevEditorPresenter::Field, because the loops
    // cast their index to that type. Another order here would show and store values in the wrong
    // fields. The loops start at kMfgInq, so what stands before it is neither connected nor filled
    // by them.
    fields_ = {ui_->imageF,      ui_->mfgInqF, ui_->famInqF, ui_->memberInqF, ui_->rcvChF,
               ui_->transmitChF, ui_->idMaxF,  ui_->idMinF,  ui_->idDefaultF, ui_->idBaseF};
    // In this array and the two below, the index is the row number handed to the presenter's flag
    // methods, so the order of the check boxes carries meaning.
    device_ = {ui_->device0, ui_->device1, ui_->device2, ui_->device3,
               ui_->device4, ui_->device5, ui_->device6};
    transmit_ = {ui_->transmit0, ui_->transmit1, ui_->transmit2,
                 ui_->transmit3, ui_->transmit4, ui_->transmit5};
    receive_ = {ui_->receive0, ui_->receive1, ui_->receive2, ui_->receive3,
                ui_->receive4, ui_->receive5, ui_->receive6};
    updates_ = context.notifications().addObserver(ODDeviceDB::kUpdateMiddevs,
                                                   [this](const Notification&) { refresh(); });
    connectActions();
    // Comes before the first refresh(), so that whatever the presenter sets up on loading is
    // already in what the widgets show.
    presenter_.windowDidLoad();
    refresh();
}

// The form's type is complete only in this file, and deleting it through the unique_ptr needs
// that.
MiddevEditorView::~MiddevEditorView() = default;

// The signals used here (activated, textEdited, clicked) report user actions only. The setText(),
// setChecked() and setCurrentIndex() calls of refresh() do not emit them, so a refresh cannot call
// back into the presenter. Switching to textChanged or toggled would break that.
void MiddevEditorView::connectActions() {
    connect(ui_->mfgPopup, &QComboBox::activated, this, [this](int i) {
        presenter_.setMfg(ui_->mfgPopup->itemText(i).toStdString());
        refresh();
    });
    connect(ui_->modelPopup, &QComboBox::activated, this, [this](int i) {
        presenter_.setModel(ui_->modelPopup->itemText(i).toStdString());
        refresh();
    });
    for (int f = MiddevEditorPresenter::kMfgInq; f < MiddevEditorPresenter::kFieldCount; ++f)
        connect(fields_[f], &QLineEdit::textEdited, this, [this, f](const QString& text) {
            presenter_.setField(static_cast<MiddevEditorPresenter::Field>(f), text.toStdString());
            refresh();
        });
    for (int r = 0; r < MiddevEditorPresenter::kDeviceRows; ++r)
        connect(device_[r], &QCheckBox::clicked, this, [this, r](bool on) {
            presenter_.setDeviceFlag(r, on);
            refresh();
        });
    for (int r = 0; r < MiddevEditorPresenter::kTransmitRows; ++r)
        connect(transmit_[r], &QCheckBox::clicked, this, [this, r](bool on) {
            presenter_.setTransmitFlag(r, on);
            refresh();
        });
    for (int r = 0; r < MiddevEditorPresenter::kReceiveRows; ++r)
        connect(receive_[r], &QCheckBox::clicked, this, [this, r](bool on) {
            presenter_.setReceiveFlag(r, on);
            refresh();
        });
    // Connects a button to a presenter method without arguments; the method pointer is captured by
    // value, since the lambda's parameters are gone by the time of the click.
    const auto action = [this](QPushButton* button, void (MiddevEditorPresenter::*command)()) {
        connect(button, &QPushButton::clicked, this, [this, command] {
            (presenter_.*command)();
            refresh();
        });
    };
    action(ui_->saveBtn, &MiddevEditorPresenter::save);
    action(ui_->addButton, &MiddevEditorPresenter::addEntry);
    action(ui_->deleteButton, &MiddevEditorPresenter::deleteEntry);
    action(ui_->copyButton, &MiddevEditorPresenter::copySettings);
    action(ui_->pasteButton, &MiddevEditorPresenter::pasteSettings);
    action(ui_->undoButton, &MiddevEditorPresenter::undoSettings);
    // No refresh() here: close() leads to closeEvent(), which cancels the presenter, just as
    // closing by the window's frame does.
    connect(ui_->cancelButton, &QPushButton::clicked, this, [this] { close(); });
}

void MiddevEditorView::fillCombo(QComboBox* combo, const std::vector<std::string>& items,
                                 const std::string& selected) {
    // clear() and addItem() change the current index on the way, and listeners should not hear of
    // these passing states.
    const QSignalBlocker block(combo);
    bool same = combo->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < combo->count(); ++i)
        same = combo->itemText(i).toStdString() == items[static_cast<std::size_t>(i)];
    // The list is rebuilt only when the count or a text differs. Items "A", "B" over a combo
    // already holding "A", "B" leave it as it is, and only the selection is set.
    if (!same) {
        combo->clear();
        for (const auto& item : items)
            combo->addItem(q(item));
    }
    // -1 shows no entry. It results from an empty selection and also from a text that findText()
    // does not find in the list.
    combo->setCurrentIndex(selected.empty() ? -1 : combo->findText(q(selected), Qt::MatchExactly));
}

void MiddevEditorView::refresh() {
    fillCombo(ui_->mfgPopup, presenter_.mfgPopup(), presenter_.selectedMfg());
    fillCombo(ui_->modelPopup, presenter_.modelPopup(), presenter_.selectedModel());
    for (int f = MiddevEditorPresenter::kMfgInq; f < MiddevEditorPresenter::kFieldCount; ++f) {
        const QString text = q(presenter_.field(static_cast<MiddevEditorPresenter::Field>(f)));
        // Only a changed text is set, so the cursor stays where the user types.
        if (fields_[f]->text() != text) fields_[f]->setText(text);
    }
    for (int r = 0; r < MiddevEditorPresenter::kDeviceRows; ++r)
        device_[r]->setChecked(presenter_.deviceFlag(r));
    for (int r = 0; r < MiddevEditorPresenter::kTransmitRows; ++r)
        transmit_[r]->setChecked(presenter_.transmitFlag(r));
    for (int r = 0; r < MiddevEditorPresenter::kReceiveRows; ++r)
        receive_[r]->setChecked(presenter_.receiveFlag(r));
    ui_->saveBtn->setEnabled(presenter_.saveEnabled());
    ui_->pasteButton->setEnabled(presenter_.pasteEnabled());
    ui_->undoButton->setVisible(presenter_.undoVisible());
    ui_->pasteSource->setText(q(presenter_.pasteSource()));
    // The presenter retitles the window when another manufacturer is chosen.
    if (presenter_.title() != shownTitle_) {
        // An empty title is remembered but not applied, so the window keeps the title it had.
        shownTitle_ = presenter_.title();
        if (!shownTitle_.empty()) setWindowTitle(q(shownTitle_));
    }
}

void MiddevEditorView::closeEvent(QCloseEvent* event) {
    // Closing is not held up by a question: the presenter is told to cancel and the event is
    // accepted in every case.
    presenter_.cancel();
    event->accept();
}

} // namespace ondrelle::gui
