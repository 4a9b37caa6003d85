/*
 * Shows the preferences on a single form: a check box for each of the presenter's toggles, and
 * three folder fields with their choose buttons. Edits go to the presenter, whose callback names
 * what changed, and the refresh methods read that value back. The presenter must outlive the
 * panel, whose destructor still calls it.
 */
#include "PreferencesPanel.h"

#include "app/PreferencesPresenter.h"
#include "ui_PreferencesPanel.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace ondrelle::gui {

PreferencesPanel::PreferencesPanel(PreferencesPresenter& presenter, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::PreferencesPanel>())
    , presenter_(presenter) {
    ui_->setupUi(this);
    for (const auto& toggle : PreferencesPresenter::toggles()) {
        auto* box = new QCheckBox(QString::fromStdString(toggle.title), ui_->optionsBox);
        box->setObjectName(QString::fromStdString(toggle.key));
        ui_->optionsLayout->addWidget(box);
        // The map only finds boxes by key; their Qt parent owns them.
        boxes_[toggle.key] = box;
        connect(box, &QCheckBox::toggled, this,
                [this, key = toggle.key](bool on) { presenter_.setOn(key, on); });
    }
    const std::pair<QPushButton*, int> choosers[] = {
        {ui_->dpChoose, 0}, {ui_->ptChoose, 1}, {ui_->cubaseChoose, 2}};
    for (const auto& [button, tag] : choosers)
        connect(button, &QPushButton::clicked, this, [this, tag = tag] { presenter_.chooseFolder(tag); });
    connect(ui_->buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    // An empty key means the folders changed. This is set after the check boxes exist, since
    // refresh looks them up.
    presenter_.setChanged([this](const std::string& key) {
        if (key.empty())
            refreshFolders();
        else
            refresh(key);
    });
    for (const auto& [key, box] : boxes_)
        refresh(key);
    refreshFolders();
}

PreferencesPanel::~PreferencesPanel() {
    presenter_.setChanged({});
}

void PreferencesPanel::refresh(const std::string& key) {
    const auto it = boxes_.find(key);
    // Keys without a check box here are ignored.
    if (it == boxes_.end()) return;
    // Without the block, setChecked would emit toggled and call setOn from inside a refresh.
    const QSignalBlocker block(it->second);
    it->second->setChecked(presenter_.isOn(key));
}

void PreferencesPanel::refreshFolders() {
    // The position in this array is the presenter's folder tag, the same numbering as the choose
    // buttons.
    QLineEdit* fields[] = {ui_->dpPath, ui_->ptPath, ui_->cubasePath};
    for (int tag = 0; tag < 3; ++tag) {
        fields[tag]->setText(QString::fromStdString(presenter_.folder(tag)));
        fields[tag]->setCursorPosition(0); // long paths show their start
    }
}

QCheckBox* PreferencesPanel::checkBox(const std::string& key) const {
    const auto it = boxes_.find(key);
    return it == boxes_.end() ? nullptr : it->second;
}

void PreferencesPanel::showPrefs() {
    adjustSize();
    QRect area;
    if (parentWidget() && parentWidget()->isVisible())
        area = parentWidget()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With neither a visible parent nor a screen the area stays invalid, and the panel is not
    // moved.
    if (area.isValid()) move(area.center() - rect().center());
    show();
    raise();
    activateWindow();
}

} // namespace ondrelle::gui
