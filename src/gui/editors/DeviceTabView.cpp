/*
 * Connects the device tab's tables, fields and buttons to DeviceTabPresenter and its
 * PatchListsPresenter. User actions call a presenter, and the presenters call back into changed()
 * or listsChanged(), which refill the widgets from presenter state. Both refreshes set syncing_
 * while they reload and reselect, so that the selection handlers do not send the view's own
 * changes back as user choices. Text fields are left alone while they hold an unsent edit.
 */
#include "editors/DeviceTabView.h"

#include "QtStrings.h"
#include "app/TableActivation.h"
#include "editors/DeviceTabPresenter.h"
#include "editors/NameListModel.h"
#include "editors/PatchListsPresenter.h"
#include "ui_DeviceTabView.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>

namespace ondrelle::gui {

namespace {
void setUp(QTableView* table) {
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setShowGrid(false);
}

// Returns -1 when nothing is selected; setUp allows a single selected row, so the first is the
// only one.
int selectedRow(const QTableView* table) {
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

// A field shows the presenter's text unless the user is typing in it.
void showText(QLineEdit* field, const std::string& text) {
    if (!field->isModified()) field->setText(q(text));
}
} // namespace

DeviceTabView::DeviceTabView(DeviceTabPresenter& presenter, QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::DeviceTabView>())
    , presenter_(presenter) {
    ui_->setupUi(this);
    // Each name model gets one function that fetches the current names and one that forwards a
    // rename, so renames reach the presenter without passing through this class.
    modeModel_ = new NameListModel(
        tr("Device Modes"), [this]() -> const std::vector<std::string>& { return presenter_.modeNames(); },
        [this](int row, const std::string& name) { presenter_.renameMode(row, name); }, this);
    chSetModel_ = new NameListModel(
        tr("Channel Name Sets"),
        [this]() -> const std::vector<std::string>& { return presenter_.chSetNames(); },
        [this](int row, const std::string& name) { presenter_.renameChSet(row, name); }, this);
    PatchListsPresenter& lists = presenter_.patchLists();
    // Capturing lists by reference is valid after the constructor returns, since it refers to the
    // presenter's object and not to a local.
    listModel_ = new NameListModel(
        tr("Patch Name Lists"), [&lists]() -> const std::vector<std::string>& { return lists.names(); },
        [&lists](int row, const std::string& name) { lists.renameList(row, name); }, this);
    ui_->listsTable->setModel(listModel_);
    setUp(ui_->listsTable);
    // Double-click and Enter open the list; a rename starts with F2 or a click on the selected row.
    openOnActivate(*ui_->listsTable,
                   [this](const QModelIndex& index) { presenter_.patchLists().open(index.row()); });
    // This has to come after setUp, which turns on editing by double-click; left on, a
    // double-click would start a rename as well as open the list.
    ui_->listsTable->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Selection handlers are connected after setModel because setModel gives the table a new
    // selection model.
    connect(ui_->listsTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!syncing_) presenter_.patchLists().selectRow(selectedRow(ui_->listsTable));
    });
    connect(ui_->openList, &QPushButton::clicked, this, [this] { presenter_.patchLists().open(); });
    connect(ui_->addList, &QPushButton::clicked, this, [this] { presenter_.patchLists().addList(); });
    connect(ui_->deleteList, &QPushButton::clicked, this, [this] { presenter_.patchLists().deleteList(); });
    lists.setChanged([this] { listsChanged(); });

    ui_->modeTable->setModel(modeModel_);
    ui_->chSetsTable->setModel(chSetModel_);
    setUp(ui_->modeTable);
    setUp(ui_->chSetsTable);

    connect(ui_->modeTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!syncing_) presenter_.selectModeRow(selectedRow(ui_->modeTable));
    });
    connect(ui_->chSetsTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!syncing_) presenter_.selectChSetRow(selectedRow(ui_->chSetsTable));
    });
    connect(ui_->addMode, &QPushButton::clicked, this, [this] { presenter_.addMode(); });
    connect(ui_->deleteMode, &QPushButton::clicked, this, [this] { presenter_.deleteMode(); });
    connect(ui_->addChSet, &QPushButton::clicked, this, [this] { presenter_.addChSet(); });
    connect(ui_->deleteChSet, &QPushButton::clicked, this, [this] { presenter_.deleteChSet(); });
    connect(ui_->transmitBtn, &QPushButton::clicked, this, [this] { presenter_.transmit(); });
    connect(ui_->middevBtn, &QPushButton::clicked, this, [this] { presenter_.editMiddev(); });
    connect(ui_->finderBtn, &QPushButton::clicked, this, [this] { presenter_.globalFinder(); });
    // Ties a field to a presenter command taking its text. editingFinished also fires when focus
    // leaves an untouched field, hence the isModified test.
    const auto onEnd = [this](QLineEdit* field, void (DeviceTabPresenter::*command)(const std::string&)) {
        connect(field, &QLineEdit::editingFinished, this, [this, field, command] {
            if (!field->isModified()) return;
            // Cleared before the command so that the refresh may replace the text with the
            // presenter's version. It also stops a second send: Enter sends the edit, and the
            // later loss of focus finds the field unmodified.
            field->setModified(false);
            (presenter_.*command)(field->text().toStdString());
            changed();
        });
    };
    // activated fires for a user's choice only, so filling the box in changed() does not call the
    // presenter.
    connect(ui_->noteListChoice, &QComboBox::activated, this,
            [this](int row) { presenter_.setChSetNoteList(row); });
    onEnd(ui_->activeChs, &DeviceTabPresenter::setActive);
    onEnd(ui_->midiChannel, &DeviceTabPresenter::setMIDIChannel);
    onEnd(ui_->sysexField, &DeviceTabPresenter::setSysex);

    // The callback is installed once the models and connections exist, as changed() uses them; the
    // two calls below do the first fill.
    presenter_.setView({[this] { changed(); }});
    changed();
    listsChanged();
}

// Both presenters hold callbacks that capture this, so they are emptied before the view goes away.
DeviceTabView::~DeviceTabView() {
    presenter_.setView({});
    presenter_.patchLists().setChanged({});
}

QTableView* DeviceTabView::listsTable() const {
    return ui_->listsTable;
}

void DeviceTabView::listsChanged() {
    const PatchListsPresenter& lists = presenter_.patchLists();
    syncing_ = true;
    listModel_->reload();
    // The reload has dropped the table's selection, so it is restored from the presenter.
    select(ui_->listsTable, lists.selectedRow());
    syncing_ = false;
    const int row = lists.selectedRow();
    // Row -1 means no list is selected and leaves the detail text empty.
    ui_->listDetail->setText(row >= 0 ? q(lists.details()[std::size_t(row)]) : QString());
    ui_->openList->setEnabled(lists.canOpen());
    ui_->addList->setVisible(lists.editable());
    ui_->deleteList->setVisible(lists.editable());
    ui_->deleteList->setEnabled(lists.canDelete());
}

QTableView* DeviceTabView::modeTable() const {
    return ui_->modeTable;
}

QTableView* DeviceTabView::chSetsTable() const {
    return ui_->chSetsTable;
}

// Selects a whole row and makes it current, so that F2 acts on it. A row outside the model clears
// the selection: with three rows, 0 to 2 are selected while -1 and 3 clear.
void DeviceTabView::select(QTableView* table, int row) {
    QItemSelectionModel* sm = table->selectionModel();
    if (row < 0 || row >= table->model()->rowCount()) {
        sm->clearSelection();
        return;
    }
    const QModelIndex index = table->model()->index(row, 0);
    sm->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DeviceTabView::changed() {
    syncing_ = true;
    modeModel_->reload();
    chSetModel_->reload();
    select(ui_->modeTable, presenter_.selectedModeRow());
    select(ui_->chSetsTable, presenter_.selectedChSetRow());
    syncing_ = false;

    // No edit handler is connected to these two fields here, so they are set without showText's
    // check for typing.
    ui_->mfgField->setText(q(presenter_.manufacturer()));
    ui_->modelField->setText(q(presenter_.model()));
    showText(ui_->sysexField, presenter_.sysexField());
    showText(ui_->activeChs, presenter_.activeChs());
    showText(ui_->midiChannel, presenter_.midiChannel());
    {
        // Emptying and refilling the box moves its current index several times; the blocker
        // silences those signals until the closing brace.
        const QSignalBlocker blocker(ui_->noteListChoice);
        ui_->noteListChoice->clear();
        for (const auto& name : presenter_.noteListChoices())
            ui_->noteListChoice->addItem(q(name));
        ui_->noteListChoice->setCurrentIndex(presenter_.chSetNoteListRow());
    }
    const auto& b = presenter_.buttons();
    ui_->deleteMode->setEnabled(b.deleteMode);
    ui_->transmitBtn->setEnabled(b.transmitBtn);
    ui_->deleteChSet->setEnabled(b.deleteChSet);
    ui_->addChSet->setEnabled(b.addChSet);
    // The sysex field needs a selected mode, while the next three controls need a selected channel
    // set; without one they are disabled.
    ui_->sysexField->setEnabled(presenter_.selectedMode() != nullptr);
    ui_->activeChs->setEnabled(presenter_.selectedChannelSet() != nullptr);
    ui_->midiChannel->setEnabled(presenter_.selectedChannelSet() != nullptr);
    ui_->noteListChoice->setEnabled(presenter_.selectedChannelSet() != nullptr);
    ui_->addMsg->setVisible(presenter_.addMsgVisible());
    ui_->dupMsg->setVisible(presenter_.dupMsgVisible());
    ui_->middevBtn->setText(q(presenter_.middevButtonTitle()));
}

} // namespace ondrelle::gui
