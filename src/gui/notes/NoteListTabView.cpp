/*
 * Shows three linked tables, for note lists, the groups of a list and the notes of a group, and
 * passes what the user does in them to a presenter. Each table reads its cells through a model
 * whose callbacks ask the presenter, while drags and drops go through the callbacks set on the
 * tables. After a change the presenter calls render(), which reloads the models, restores the
 * three selections and sets the buttons and the channel set box. Selection handlers stay silent
 * while this happens, since otherwise each render would report selections back to the presenter.
 */
#include "notes/NoteListTabView.h"

#include "app/TableActivation.h"

#include "notes/DragTableView.h"
#include "notes/PresenterTableModel.h"
#include "ui_NoteListTabView.h"

#include "editors/NoteListTabPresenter.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>

namespace ondrelle::gui {
NoteListTabView::NoteListTabView(Context& context, ODSynth& synth, QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::NoteListTabView>())
    , presenter_(std::make_unique<NoteListTabPresenter>(context, synth)) {
    ui_->setupUi(this);
    using T = NoteListTabPresenter::Table;
    // Captured by the model and drag callbacks below, so it has to stay valid for as long as they
    // can be called.
    NoteListTabPresenter& p = *presenter_;

    lists_ = new PresenterTableModel(
        {{"listIndex", tr("#")}, {"name", tr("Note List"), true}},
        {[&p] { return int(p.listRows().size()); },
         [&p](int row, const std::string& column) { return p.cellText(T::Lists, row, column); },
         [&p](int row, const std::string&, const std::string& text) {
             p.setCellText(T::Lists, row, text);
             return true;
         }},
        this);
    groups_ = new PresenterTableModel(
        {{"groupIndex", tr("#")}, {"name", tr("Group"), true}},
        {[&p] { return int(p.groupRows().size()); },
         [&p](int row, const std::string& column) { return p.cellText(T::Groups, row, column); },
         [&p](int row, const std::string&, const std::string& text) {
             p.setCellText(T::Groups, row, text);
             return true;
         }},
        this);
    groupNotes_ = new PresenterTableModel({{"groupDisplay", tr("Notes in Group")}},
                                          {[&p] { return int(p.groupNoteRows().size()); },
                                           [&p](int row, const std::string&) {
                                               const auto rows = p.groupNoteRows();
                                               // A row outside the current notes gives an empty
                                               // text, so a table that asks for a row already
                                               // removed does not read past the end.
                                               return row >= 0 && row < int(rows.size())
                                                          ? rows[std::size_t(row)]
                                                          : std::string();
                                           },
                                           {}},
                                          this);
    // Dragging has to be allowed both by the model and by the table's drag mode below. Lists can
    // be dragged and dropped, group notes only receive drops, and the group table takes no part.
    lists_->setDragEnabled(true);
    lists_->setDropEnabled(true);
    groupNotes_->setDropEnabled(true);

    // setModel() replaces a table's selection model, so it has to come before the selectionChanged
    // connections. It also creates the header section that the resize mode below refers to.
    ui_->noteListTable->setModel(lists_);
    ui_->groupTable->setModel(groups_);
    ui_->gnTable->setModel(groupNotes_);
    ui_->noteListTable->setDragDropMode(QAbstractItemView::DragDrop);
    ui_->gnTable->setDragDropMode(QAbstractItemView::DropOnly);
    ui_->noteListTable->setSelectionMode(QAbstractItemView::SingleSelection);
    ui_->groupTable->setSelectionMode(QAbstractItemView::SingleSelection);
    ui_->gnTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (auto* t : {ui_->noteListTable, ui_->groupTable})
        t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    // Drags of lists (reordering here, copies to other devices) and notes dropped into groups.
    ui_->noteListTable->writeRows = [&p](const std::vector<int>& rows, bool) -> std::optional<QString> {
        const auto data = p.writeListRows(rows);
        if (!data) return std::nullopt;
        return QString::fromStdString(data->text);
    };
    // The table gives the row a drop lands above, or the row count for the end, so the position is
    // always Above.
    ui_->noteListTable->validateDrop = [&p](int row) {
        return toQt(p.validateDrop(T::Lists, row, NoteDropPosition::Above));
    };
    ui_->noteListTable->acceptDrop = [&p](int row) {
        return p.acceptDrop(T::Lists, row, NoteDropPosition::Above);
    };
    ui_->gnTable->validateDrop = [&p](int row) {
        return toQt(p.validateDrop(T::GroupNotes, row, NoteDropPosition::Above));
    };
    ui_->gnTable->acceptDrop = [&p](int row) {
        return p.acceptDrop(T::GroupNotes, row, NoteDropPosition::Above);
    };

    connect(ui_->noteListTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // rendering_ covers the whole of render(), including model reloads, while syncing() covers
        // a selection the table is applying through showSelection().
        if (rendering_ || ui_->noteListTable->syncing()) return;
        const auto rows = ui_->noteListTable->selectedRows();
        // With nothing selected the presenter gets -1; the group table below does the same.
        presenter_->selectList(rows.empty() ? -1 : rows.front());
    });
    connect(ui_->groupTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (rendering_ || ui_->groupTable->syncing()) return;
        const auto rows = ui_->groupTable->selectedRows();
        presenter_->selectGroup(rows.empty() ? -1 : rows.front());
    });
    connect(ui_->gnTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (rendering_ || ui_->gnTable->syncing()) return;
        // Several notes can be selected, so the full sorted list goes over, and it is empty when
        // nothing is selected.
        presenter_->selectGroupNotes(ui_->gnTable->selectedRows());
    });
    // Double-click and Enter open the note window, F2 renames the list.
    openOnActivate(*ui_->noteListTable,
                   [this](const QModelIndex& index) { presenter_->openNoteWindow(index.row()); });
    // Takes the row from the table, and does nothing without a selection.
    connect(ui_->openList, &QPushButton::clicked, this, [this] {
        const auto rows = ui_->noteListTable->selectedRows();
        if (!rows.empty()) presenter_->openNoteWindow(rows.front());
    });
    connect(ui_->newList, &QPushButton::clicked, this, [this] { presenter_->newNameSet(); });
    connect(ui_->deleteList, &QPushButton::clicked, this, [this] { presenter_->deleteNameSet(); });
    connect(ui_->addGroup, &QPushButton::clicked, this, [this] { presenter_->addGroup(); });
    connect(ui_->deleteGroup, &QPushButton::clicked, this, [this] { presenter_->deleteGroup(); });
    connect(ui_->deleteNotesInGroup, &QPushButton::clicked, this,
            [this] { presenter_->deleteNotesInGroup(); });
    // QComboBox emits activated only when the user picks an entry, so refilling the box in
    // render() does not set the channel set again.
    connect(ui_->channelSetBtn, &QComboBox::activated, this,
            [this](int index) { presenter_->setChannelSet(index); });

    // Comes after the models and connections because the presenter may call back from here on, and
    // render() uses them all.
    p.setView({[this] { render(); },
               [this](T table, int row) {
                   DragTableView* t = table == T::Lists    ? ui_->noteListTable
                                      : table == T::Groups ? ui_->groupTable
                                                           : ui_->gnTable;
                   // The row may lie outside what the model currently holds, in which case nothing
                   // scrolls.
                   if (t->model() && row >= 0 && row < t->model()->rowCount())
                       t->scrollTo(t->model()->index(row, 0));
               }});
    p.layoutLoaded();
    render();
}

NoteListTabView::~NoteListTabView() {
    // The tables outlive the presenter by a moment (children go with the widget).
    lists_->detach();
    groups_->detach();
    groupNotes_->detach();
    // These callbacks capture this view, so they are dropped before the presenter is destroyed.
    presenter_->setView({});
}

DragTableView* NoteListTabView::listTable() const {
    return ui_->noteListTable;
}
DragTableView* NoteListTabView::groupTable() const {
    return ui_->groupTable;
}
DragTableView* NoteListTabView::groupNotesTable() const {
    return ui_->gnTable;
}

void NoteListTabView::render() {
    // Stops a nested call, for example when a step below makes the presenter ask for another
    // render; that request is dropped.
    if (rendering_) return;
    rendering_ = true;
    const NoteListTabPresenter& p = *presenter_;
    // A table whose cell is being edited keeps its rows; the edit's own change follows.
    for (auto [table, model] : {std::pair{ui_->noteListTable, lists_}, std::pair{ui_->groupTable, groups_},
                                std::pair{ui_->gnTable, groupNotes_}})
        if (!table->editing()) model->reload();
    const int list = p.selectedListRow();
    // The selections follow the reloads because showSelection() skips rows the model does not
    // have. A selected row 2 becomes {2}, while -1 becomes an empty vector and clears the table.
    ui_->noteListTable->showSelection(list >= 0 ? std::vector<int>{list} : std::vector<int>{});
    const int group = p.selectedGroupRow();
    ui_->groupTable->showSelection(group >= 0 ? std::vector<int>{group} : std::vector<int>{});
    ui_->gnTable->showSelection(p.selectedGroupNoteRows());

    const auto& b = p.buttons();
    ui_->deleteList->setEnabled(b.deleteList);
    // Shares the flag of the delete button, so both are enabled together.
    ui_->openList->setEnabled(b.deleteList);
    ui_->addGroup->setEnabled(p.currentNoteList() != nullptr);
    ui_->deleteGroup->setEnabled(b.deleteGroup);
    ui_->deleteNotesInGroup->setEnabled(b.deleteNotesInGroup);
    {
        // Clearing and refilling would emit index changes for states in between; the blocker holds
        // them back until the end of this scope.
        const QSignalBlocker block(ui_->channelSetBtn);
        ui_->channelSetBtn->clear();
        for (const auto& name : p.channelSetNames())
            ui_->channelSetBtn->addItem(QString::fromStdString(name));
        // Must follow the refill, since clear() has reset the current index.
        ui_->channelSetBtn->setCurrentIndex(p.channelSetIndex());
    }
    rendering_ = false;
}

} // namespace ondrelle::gui
