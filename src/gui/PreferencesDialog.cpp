/*
 * Builds the tabbed preferences dialog in code around a few widgets from its .ui form, and keeps
 * it in step with the presenter, which holds the values. An edit goes from a widget's signal to a
 * presenter setter. Changes come back through one callback carrying a key, and the refresh methods
 * then read the values from the presenter into the widgets. The dialog keeps only a reference, so
 * the presenter must outlive it.
 */
#include "PreferencesDialog.h"

#include "app/PreferencesPresenter.h"
#include "ui_PreferencesDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ondrelle::gui {

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

// The order matters: the pages come first, then the widgets on them, then the callback, and last
// the refreshes that fill in the values. The refreshes use the widget pointers and boxes_, so
// these must be set by then.
PreferencesDialog::PreferencesDialog(PreferencesPresenter& presenter, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::PreferencesDialog>())
    , presenter_(presenter) {
    ui_->setupUi(this);
    using Group = PreferencesPresenter::Group;
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("groups"));
    // Index 0 puts the tabs above whatever the form's layout already holds.
    ui_->mainLayout->insertWidget(0, tabs_);
    std::map<Group, QVBoxLayout*> pages;
    // This list sets the tab order. A group used by a toggle must be in it, or pages[toggle.group]
    // below gives a null layout.
    for (Group g : {Group::Saving, Group::Folders, Group::Midi, Group::Editing}) {
        auto* page = new QWidget(tabs_);
        page->setObjectName(q("group" + PreferencesPresenter::groupTitle(g)));
        pages[g] = new QVBoxLayout(page);
        tabs_->addTab(page, q(PreferencesPresenter::groupTitle(g)));
    }

    // Saving: the format (its preset), then the write options.
    auto* formatRow = new QFormLayout;
    saveFormat_ = new QComboBox(this);
    saveFormat_->setObjectName(QStringLiteral("saveFormat"));
    for (const auto& f : PreferencesPresenter::saveFormats())
        saveFormat_->addItem(q(f));
    saveFormat_->setToolTip(tr("Choosing a MIDNAM format again sets its write options again"));
    formatRow->addRow(tr("Save format:"), saveFormat_);
    presetNote_ = new QLabel(this);
    presetNote_->setObjectName(QStringLiteral("presetNote"));
    presetNote_->setWordWrap(true);
    formatRow->addRow(QString(), presetNote_);
    pages[Group::Saving]->addLayout(formatRow);
    // activated fires even when the user picks the current entry again, which is what lets the
    // same format set its options again. currentIndexChanged would stay silent.
    connect(saveFormat_, &QComboBox::activated, this, [this](int i) { presenter_.setSaveFormat(i); });
    auto* options = new QGroupBox(tr("Write options"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    pages[Group::Saving]->addWidget(options);

    // Folders: the default patch folders of the .ui.
    pages[Group::Folders]->addWidget(ui_->foldersBox);

    // MIDI: the backend and the connection tool.
    auto* midiForm = new QFormLayout;
    backend_ = new QComboBox(this);
    backend_->setObjectName(QStringLiteral("midiBackend"));
    for (const auto& [value, title] : PreferencesPresenter::midiBackends())
        backend_->addItem(q(title), q(value));
    // The stored value is the item's data, not its visible title, so titles can change without
    // affecting the setting.
    connect(backend_, &QComboBox::activated, this,
            [this](int i) { presenter_.setMidiBackend(backend_->itemData(i).toString().toStdString()); });
    midiForm->addRow(tr("MIDI service:"), backend_);
    auto* backendNote = new QLabel(tr("A change takes effect when Ondrelle starts next."), this);
    backendNote->setWordWrap(true);
    midiForm->addRow(QString(), backendNote);
    setupTool_ = new QLineEdit(this);
    setupTool_->setObjectName(QStringLiteral("midiSetupTool"));
    setupTool_->setPlaceholderText(tr("for example qjackctl or aconnectgui"));
    setupTool_->setToolTip(tr("The program the MIDI Setup buttons start to connect MIDI ports"));
    // editingFinished comes on Return or when the field loses focus, so half-typed names are not
    // stored at each keystroke.
    connect(setupTool_, &QLineEdit::editingFinished, this,
            [this] { presenter_.setMidiSetupTool(setupTool_->text().toStdString()); });
    midiForm->addRow(tr("MIDI connection tool:"), setupTool_);
    pages[Group::Midi]->addLayout(midiForm);

    for (const auto& toggle : PreferencesPresenter::toggles()) {
        // Saving toggles go inside the write options box, the others straight onto their page. The
        // cast gives both branches a common pointer type.
        QWidget* owner = toggle.group == Group::Saving ? static_cast<QWidget*>(options) : tabs_;
        auto* box = new QCheckBox(q(toggle.title), owner);
        box->setObjectName(q(toggle.key));
        if (toggle.group == Group::Saving)
            optionsLayout->addWidget(box);
        else
            pages[toggle.group]->addWidget(box);
        boxes_[toggle.key] = box;
        connect(box, &QCheckBox::toggled, this,
                [this, key = toggle.key](bool on) { presenter_.setOn(key, on); });
    }
    // The stretch must follow the last widget on each page; added earlier, it would push later
    // check boxes to the bottom.
    for (auto& [group, layout] : pages)
        layout->addStretch(1);

    // The tags must match the field order in refreshFolders: ptChoose calls chooseFolder(1), and
    // folder(1) is shown in ptPath.
    const std::pair<QPushButton*, int> choosers[] = {
        {ui_->dpChoose, 0}, {ui_->ptChoose, 1}, {ui_->cubaseChoose, 2}};
    for (const auto& [button, tag] : choosers)
        connect(button, &QPushButton::clicked, this, [this, tag = tag] { presenter_.chooseFolder(tag); });
    connect(ui_->buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    // An empty key stands for the folders; another key names a toggle or one of the choices.
    presenter_.setChanged([this](const std::string& key) {
        if (key.empty())
            refreshFolders();
        else
            refresh(key);
    });
    for (const auto& [key, box] : boxes_)
        refresh(key);
    refreshFolders();
    refreshChoices();
}

PreferencesDialog::~PreferencesDialog() {
    // The callback captures this dialog, so the presenter must drop it before the dialog is gone.
    presenter_.setChanged({});
}

// A key without a check box is taken to belong to the choices, which are all read again together.
void PreferencesDialog::refresh(const std::string& key) {
    const auto it = boxes_.find(key);
    if (it == boxes_.end()) {
        refreshChoices();
        return;
    }
    // setChecked emits toggled, which would write the value just read back to the presenter.
    const QSignalBlocker block(it->second);
    it->second->setChecked(presenter_.isOn(key));
}

void PreferencesDialog::refreshChoices() {
    {
        const QSignalBlocker a(saveFormat_), b(backend_);
        saveFormat_->setCurrentIndex(presenter_.saveFormat());
        // findData gives -1 for a value not in the list, and the box then shows no selection.
        backend_->setCurrentIndex(backend_->findData(q(presenter_.midiBackend())));
    }
    presetNote_->setText(q(presenter_.presetNote()));
    // While the user is typing in the field its text is left alone; a refresh would overwrite the
    // unfinished entry.
    if (!setupTool_->hasFocus()) setupTool_->setText(q(presenter_.midiSetupTool()));
}

void PreferencesDialog::refreshFolders() {
    QLineEdit* fields[] = {ui_->dpPath, ui_->ptPath, ui_->cubasePath};
    for (int tag = 0; tag < 3; ++tag) {
        fields[tag]->setText(q(presenter_.folder(tag)));
        fields[tag]->setCursorPosition(0); // long paths show their start
    }
}

QCheckBox* PreferencesDialog::checkBox(const std::string& key) const {
    const auto it = boxes_.find(key);
    return it == boxes_.end() ? nullptr : it->second;
}

void PreferencesDialog::showPrefs() {
    refreshChoices();
    adjustSize();
    QRect area;
    if (parentWidget() && parentWidget()->isVisible())
        area = parentWidget()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // The size is adjusted first because the offset depends on it: in an 800x600 area at 0,0 the
    // centre is 399,299, a 400x300 dialog has its own at 199,149, and it moves to 200,150.
    if (area.isValid()) move(area.center() - rect().center());
    show();
    raise();
    activateWindow();
}

} // namespace ondrelle::gui
