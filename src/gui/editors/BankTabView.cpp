/*
 * Shows a device's banks in a table with buttons, a channel set chooser and a field for the MIDI
 * initialization, and links them to a presenter. User actions go to the presenter by widget
 * signals; it answers through the View callbacks set in the constructor, of which reloadRows() and
 * stateChanged() bring the widgets up to date. The selection travels both ways, so syncing_ marks
 * changes made by the view itself and stops them from returning as user choices. The presenter
 * must outlive the view, whose destructor takes the callbacks back.
 */
#include "editors/BankTabView.h"

#include "app/TableActivation.h"

#include "editors/BankTabPresenter.h"
#include "editors/BankTableModel.h"
#include "ui_BankTabView.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>

namespace ondrelle::gui {

namespace {

/// The channel column's pop-up: the device's channel name sets, committed as soon as one is
/// chosen.
class ChannelSetDelegate final : public QStyledItemDelegate {
public:
    ChannelSetDelegate(BankTabPresenter& presenter, QObject* parent)
        : QStyledItemDelegate(parent)
        , presenter_(presenter) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Cells outside the channel column get the standard editor, and the two methods below tell
        // the cases apart by the editor's type.
        if (index.column() != BankTabPresenter::kChannelsColumn)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("channelPopUp"));
        combo->setFrame(false);
        for (const auto& name : presenter_.channelSetNames())
            combo->addItem(QString::fromStdString(name));
        // createEditor() is const but the delegate's signals are not, so emitting them needs a
        // non-const pointer. As the connection's context it also ends the connection when the
        // delegate goes.
        auto* self = const_cast<ChannelSetDelegate*>(this);
        // activated also fires when the shown entry is chosen again. The editor then closes just
        // the same, and setModelData() finds nothing to write.
        connect(combo, &QComboBox::activated, self, [self, combo] {
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // The cell's edit value is an index into channelSetNames(), the order in which the
            // combo was filled.
            combo->setCurrentIndex(index.data(Qt::EditRole).toInt());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // An editor that closes without a change must not count as an edit: if the cell holds
            // 2 and the combo still stands at 2, the model is not called.
            if (combo->currentIndex() != index.data(Qt::EditRole).toInt())
                model->setData(index, combo->currentIndex(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    BankTabPresenter& presenter_;
};

} // namespace

void BankTableView::startDrag(Qt::DropActions supportedActions) {
    // selectedRows() lists only rows selected across all columns, one index for each, so a bank
    // enters the drag data once.
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    QMimeData* data = model()->mimeData(rows);
    // A model may return null when it has nothing to drag; otherwise setMimeData() passes the data
    // to the QDrag.
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // No removal afterwards: the drop target moved or copied the banks already.
    drag->exec(supportedActions, Qt::MoveAction);
}

BankTabView::BankTabView(BankTabPresenter& presenter, QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::BankTabView>())
    , presenter_(presenter) {
    ui_->setupUi(this);
    table_ = new BankTableView(this);
    table_->setObjectName(QStringLiteral("banksTable"));
    model_ = new BankTableModel(presenter_, this);
    model_->setKeyWindow([] { return QApplication::activeWindow(); });
    table_->setModel(model_);
    table_->setItemDelegate(new ChannelSetDelegate(presenter_, table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setDragEnabled(true);
    table_->setAcceptDrops(true);
    table_->setDropIndicatorShown(true);
    table_->setDragDropMode(QAbstractItemView::DragDrop);
    table_->setDefaultDropAction(Qt::MoveAction);
    table_->setAlternatingRowColors(true);
    table_->setWordWrap(false);
    table_->setShowGrid(false);
    table_->verticalHeader()->hide();
    // Fixed row heights and column widths: a long device opens without measuring every row.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height follows the font: a font 17 pixels high gives rows of 23.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // One width for each of the columns 0 to 5, so column 3 gets 260. The loop bound has to change
    // together with this list. The last section then stretches over the space left.
    const int widths[] = {44, 52, 52, 260, 64, 160};
    for (int c = 0; c < 6; ++c)
        table_->setColumnWidth(c, widths[c]);
    header->setStretchLastSection(true);
    ui_->tableHolder->addWidget(table_);

    BankTabPresenter::View view;
    view.reloadRows = [this] { reloadRows(); };
    view.stateChanged = [this] { stateChanged(); };
    // The row comes from the presenter, and one the model does not have is ignored.
    view.scrollToRow = [this](int row) {
        if (row >= 0 && row < model_->rowCount()) table_->scrollTo(model_->index(row, 0));
    };
    // The rows are checked when the timer fires, not when the call is made, because they may have
    // changed in between. With the view as context, a pending call is dropped if the view is
    // deleted first.
    view.editCell = [this](int row, int column) {
        // After the alert and once the editor that failed has closed.
        QTimer::singleShot(0, this, [this, row, column] {
            if (row < 0 || row >= model_->rowCount()) return;
            const QModelIndex index = model_->index(row, column);
            table_->setCurrentIndex(index);
            table_->edit(index);
        });
    };
    view.bringToFront = [this] {
        window()->raise();
        window()->activateWindow();
    };
    // From here on the presenter can call the view, before the channel set chooser exists;
    // refreshChannelSetChooser() allows for that.
    presenter_.setView(std::move(view));

    // Must follow setModel(), which gives the table a new selection model; a connection made
    // earlier would listen to the old one.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChangedByUser(); });
    connect(table_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { cellClicked(i); });
    // Double-click and Enter open the bank's patch list, F2 renames; a double-click in the channel
    // set cell chooses the set, the bank select cells open their sheet with a click.
    openOnActivate(
        *table_,
        [this](const QModelIndex& i) {
            if (i.column() != BankTabPresenter::kBs0Column && i.column() != BankTabPresenter::kBs32Column)
                presenter_.openPatchWindow();
        },
        [](const QModelIndex& i) { return i.column() == BankTabPresenter::kChannelsColumn; });
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        // Keeps the index into kColumns in range. The presenter is called from the event loop,
        // once the header has finished handling the click.
        if (section < 0 || section >= int(BankTabPresenter::kColumns.size())) return;
        const auto column = BankTabPresenter::kColumns[std::size_t(section)];
        QTimer::singleShot(0, this, [this, column] { presenter_.headerClicked(column); });
    });

    connect(ui_->addBtn, &QPushButton::clicked, this, [this] { presenter_.addBank(); });
    // The channel set new banks go into, next to Add.
    chSetChooser_ = new QComboBox(this);
    chSetChooser_->setObjectName(QStringLiteral("channelSetChooser"));
    chSetChooser_->setToolTip(tr("The channel name set new banks go into"));
    // The place is counted from the Add button: if that is item 0 of the row, the chooser becomes
    // item 1.
    ui_->editRow->insertWidget(ui_->editRow->indexOf(ui_->addBtn) + 1, chSetChooser_);
    connect(chSetChooser_, &QComboBox::activated, this, [this](int i) { presenter_.setChannelSet(i); });
    connect(ui_->deleteBank, &QPushButton::clicked, this, [this] { presenter_.deleteBank(); });
    connect(ui_->mergeBanks, &QPushButton::clicked, this, [this] { presenter_.mergeBanks(); });
    connect(ui_->openBtn, &QPushButton::clicked, this, [this] { presenter_.openPatchWindow(); });
    connect(ui_->importBtn, &QPushButton::clicked, this, [this] { presenter_.import(); });
    connect(ui_->sibBtn, &QPushButton::clicked, this, [this] { presenter_.sibeliusExport(); });
    connect(ui_->transmitBtn, &QPushButton::clicked, this, [this] { presenter_.transmit(); });
    connect(ui_->zapBtn, &QPushButton::clicked, this, [this] { presenter_.zapDups(); });
    connect(ui_->revBtn, &QPushButton::clicked, this, [this] { presenter_.customReverse(); });
    connect(ui_->sysex, &QLineEdit::editingFinished, this, [this] {
        // editingFinished comes with Return and again when the field loses the focus; only text
        // the user has changed since the last commit goes on.
        if (!ui_->sysex->isModified()) return;
        // Cleared before the presenter is called, so that an editingFinished arriving during
        // editSysex(), say because an alert takes the focus, stops at the check above.
        ui_->sysex->setModified(false);
        presenter_.editSysex(ui_->sysex->text().toStdString());
        // Shows the text as the presenter now has it, which may differ from what was typed.
        ui_->sysex->setText(QString::fromStdString(presenter_.sysexText()));
    });
    stateChanged();
}

BankTabView::~BankTabView() {
    // The callbacks capture this view, so a presenter that lives on must not keep them.
    presenter_.setView({});
}

// Reloading can disturb the table's selection. syncing_ keeps that from reaching the presenter,
// whose own selection is put back afterwards.
void BankTabView::reloadRows() {
    syncing_ = true;
    model_->reload();
    syncing_ = false;
    applySelection();
}

// Makes the table's selection equal to the presenter's. Rows the model does not have are skipped,
// and whole rows are selected because selectedRows() reports no partly selected ones.
void BankTabView::applySelection() {
    const auto& rows = presenter_.selectedRows();
    QItemSelection selection;
    const int last = model_->columnCount() - 1;
    for (int r : rows)
        if (r >= 0 && r < model_->rowCount()) selection.select(model_->index(r, 0), model_->index(r, last));
    QItemSelectionModel* sm = table_->selectionModel();
    // Ranges are compared, not rows: rows 1 and 2 held as one range can differ from the two ranges
    // built here. The same rows are then selected once more, which syncing_ keeps from the
    // presenter.
    if (sm->selection() == selection) return;
    syncing_ = true;
    sm->select(selection, QItemSelectionModel::ClearAndSelect);
    // A single selected row also becomes the current one, so that the keyboard goes on from there.
    // NoUpdate moves the current index without touching the selection.
    if (rows.size() == 1 && rows.front() < model_->rowCount())
        sm->setCurrentIndex(model_->index(rows.front(), BankTabPresenter::kNameColumn),
                            QItemSelectionModel::NoUpdate);
    syncing_ = false;
}

// Sets the buttons, the chooser and the field from the presenter, and the selection last. Open
// needs exactly one selected row, while Transmit and the initialization field need a current bank.
void BankTabView::stateChanged() {
    refreshChannelSetChooser();
    const auto& b = presenter_.buttons();
    ui_->addBtn->setEnabled(b.addBtn);
    ui_->deleteBank->setEnabled(b.deleteBank);
    ui_->mergeBanks->setEnabled(b.mergeBanks);
    ui_->openBtn->setEnabled(presenter_.selectedRows().size() == 1);
    ui_->importBtn->setEnabled(b.importBtn);
    ui_->sibBtn->setEnabled(b.sibBtn);
    ui_->zapBtn->setEnabled(b.zapBtn);
    ui_->revBtn->setEnabled(b.revBtn);
    ui_->transmitBtn->setEnabled(presenter_.currentBank() != nullptr);
    // Text still being typed is not overwritten; it stays until it is committed or the selection
    // changes.
    if (!ui_->sysex->isModified()) ui_->sysex->setText(QString::fromStdString(presenter_.sysexText()));
    ui_->sysex->setEnabled(presenter_.currentBank() != nullptr);
    applySelection();
}

void BankTabView::refreshChannelSetChooser() {
    // stateChanged() can be called as soon as the constructor has set the View, which is before it
    // makes the chooser.
    if (!chSetChooser_) return;
    const QSignalBlocker block(chSetChooser_);
    QStringList names;
    for (const auto& n : presenter_.channelSetNames())
        names << QString::fromStdString(n);
    QStringList shown;
    for (int i = 0; i < chSetChooser_->count(); ++i)
        shown << chSetChooser_->itemText(i);
    // The entries are replaced only when the names or their order differ, so an unchanged list is
    // not rebuilt with each state change.
    if (shown != names) {
        chSetChooser_->clear();
        chSetChooser_->addItems(names);
    }
    chSetChooser_->setCurrentIndex(presenter_.currentChannelSetIndex());
    // With one name or none there is nothing to choose, so the chooser is enabled from two names
    // up.
    chSetChooser_->setEnabled(names.size() > 1);
}

void BankTabView::selectionChangedByUser() {
    // Selections made by reloadRows() or applySelection() come from the presenter and must not be
    // sent back to it.
    if (syncing_) return;
    // A half-typed MIDI initialization belongs to the bank it was typed for.
    if (ui_->sysex->isModified()) emit ui_->sysex->editingFinished();
    // Collected after the pending text has been dealt with, and handed over last: until
    // selectRows() runs, the presenter still has the earlier selection, to which that text
    // belongs. The order of the rows is that of the selection model, not necessarily from top to
    // bottom.
    std::vector<int> rows;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows())
        rows.push_back(i.row());
    presenter_.selectRows(std::move(rows));
}

void BankTabView::cellClicked(const QModelIndex& index) {
    if (!index.isValid()) return;
    const int column = index.column();
    // The sheet opens only if the clicked row is the sole one selected. A click on row 4 that
    // extends the selection to rows 3 and 4 opens nothing. The comparison works because the
    // selection has changed, and reached the presenter, before clicked is emitted.
    if (column == BankTabPresenter::kBs0Column || column == BankTabPresenter::kBs32Column) {
        // The bank select is edited in its sheet, not in place.
        if (presenter_.selectedRows() == std::vector<int>{index.row()})
            QTimer::singleShot(0, this, [this] { presenter_.editBankSelect(); });
    } else if (column == BankTabPresenter::kChannelsColumn) {
        // One click is enough to open the pop-up of ChannelSetDelegate in the cell.
        table_->edit(index);
    }
}

} // namespace ondrelle::gui
