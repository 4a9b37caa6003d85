/*
 * Shows the MIDI device choices, the on/off switch and a service note, all read from a presenter.
 * User input goes straight to the presenter, while its change callback and the observed setting
 * both lead to changed(), which refills the widgets from scratch.
 */
#include "midi/MidiTabView.h"

#include "midi/MidiTabPresenter.h"
#include "ui/Context.h"
#include "ui_MidiTabView.h"
#include "util/SettingsKeys.h"

#include <QLabel>
#include <QSignalBlocker>

namespace ondrelle::gui {

namespace {
// Blocked signals keep the refill from looking like a choice.
void fill(QComboBox* combo, const MidiPopUp& popUp) {
    const QSignalBlocker block(combo);
    combo->clear();
    for (const auto& item : popUp.items())
        combo->addItem(QString::fromStdString(item.title));
    combo->setCurrentIndex(popUp.indexOfSelectedItem());
}
} // namespace

MidiTabView::MidiTabView(Context& context, MidiTabPresenter& presenter, QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::MidiTabView>())
    , presenter_(presenter) {
    ui_->setupUi(this);
    serviceNote_ = new QLabel(this);
    serviceNote_->setObjectName(QStringLiteral("serviceNote"));
    serviceNote_->setWordWrap(true);
    ui_->mainLayout->insertWidget(1, serviceNote_);
    // activated, unlike currentIndexChanged, fires only for the user's own choice, so changed()
    // cannot loop back through it.
    connect(ui_->synthPopUp, &QComboBox::activated, this,
            [this](int i) { presenter_.chooseSynthAtIndex(i); });
    connect(ui_->keyboardPopUp, &QComboBox::activated, this,
            [this](int i) { presenter_.chooseKeyboardAtIndex(i); });
    connect(ui_->midiSwitch, &QCheckBox::clicked, this, [this](bool on) { presenter_.midiSwitch(on); });
    presenter_.setOnChange([this] { changed(); });
    // The switch is the setting itself; the preferences panel changes it too.
    midiOn_ = context.settings().observe(keys::midiOn, [this](const Value&, const Value&) { changed(); });
    changed();
}

MidiTabView::~MidiTabView() {
    // The presenter is only referenced and may outlive this view, so the callback holding `this`
    // has to be removed.
    presenter_.setOnChange({});
}

void MidiTabView::changed() {
    fill(ui_->synthPopUp, presenter_.synthPopUp());
    fill(ui_->keyboardPopUp, presenter_.keyboardPopUp());
    const QSignalBlocker block(ui_->midiSwitch);
    ui_->midiSwitch->setChecked(presenter_.midiOn());
    const std::string note = presenter_.serviceNote();
    serviceNote_->setText(QString::fromStdString(note));
    // Hidden when empty, so it takes no room in the layout.
    serviceNote_->setVisible(!note.empty());
}

} // namespace ondrelle::gui
