/*
 * Shows a file table and a patch list table over one presenter and keeps no copy of its data: the
 * table models fetch their cells through callbacks. Selections and button clicks go to the
 * presenter, which calls back through the functions given to setView(), and render() then brings
 * the widgets up to date. While render() runs, rendering_ keeps the selection handlers from
 * sending its own changes back. A destination chosen in a row's combo box travels as text from the
 * delegate through the model to setDestination(). On destruction the models and the presenter are
 * cut loose before anything is freed.
 */
#include "importer/ImportBrowserView.h"

#include "notes/PresenterTableModel.h"
#include "ui_ImportBrowserView.h"

#include "formats/import/ImportBrowserPresenter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>

#include <set>

namespace ondrelle::gui {
namespace {

/// The destination column: a pop-up of "(No destination bank selected)" and the device's banks.
class DestinationDelegate final : public QStyledItemDelegate {
public:
    DestinationDelegate(ImportBrowserPresenter& browser, QObject* parent)
        : QStyledItemDelegate(parent)
        , browser_(browser) {}

    // Only a user's choice emits activated, so filling the box or setting its index in
    // setEditorData() commits nothing. The cast is needed because commitData is a non-const signal
    // and this method is const.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        combo->setFrame(false);
        QFont small = combo->font();
        // One point smaller than the normal font but not below 7: 12 becomes 11, and 7.5 becomes
        // 7. A font sized in pixels reports -1 and so also ends at 7.
        small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1));
        combo->setFont(small);
        for (const auto& item : browser_.destinationMenu())
            combo->addItem(QString::fromStdString(item));
        // A choice applies at once, as a pop-up cell does.
        connect(combo, &QComboBox::activated, combo,
                [this, combo] { emit const_cast<DestinationDelegate*>(this)->commitData(combo); });
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        const auto rows = browser_.listRows();
        const int row = index.row();
        // A row past the end of the presenter's list falls back to the first entry, the one for no
        // destination.
        combo->setCurrentIndex(row < int(rows.size()) ? rows[std::size_t(row)].destination : 0);
    }
    // The position is sent as decimal text because the model's setter takes a string: the third
    // entry goes out as "2" and is parsed back to 2 in the lists_ callback.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, QString::number(static_cast<QComboBox*>(editor)->currentIndex()), Qt::EditRole);
    }

private:
    ImportBrowserPresenter& browser_;
};

// The selection holds one index per cell, so a selected row of five columns appears five times.
// The set reduces that to one entry per row, in ascending order: rows 4 and 1 give {1, 4}.
std::vector<int> selectedRows(const QTableView* t) {
    std::set<int> rows;
    for (const QModelIndex& i : t->selectionModel()->selectedIndexes())
        rows.insert(i.row());
    return {rows.begin(), rows.end()};
}

} // namespace

// The presenter must not be null, as it is dereferenced at once. Qt::Window makes this a window of
// its own even when it has a parent.
ImportBrowserView::ImportBrowserView(std::unique_ptr<ImportBrowserPresenter> presenter, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ui_(std::make_unique<Ui::ImportBrowser>())
    , presenter_(std::move(presenter)) {
    ui_->setupUi(this);
    // p names the presenter object itself, not the unique_ptr, so the lambdas that capture it stay
    // valid after the constructor returns, for as long as presenter_ lives.
    ImportBrowserPresenter& p = *presenter_;
    // The empty third callback leaves this model without a setter, so file names cannot be edited.
    files_ = new PresenterTableModel({{"file", tr("MIDNAM Files")}},
                                     {[&p] { return int(p.midnamFiles().size()); },
                                      [&p](int row, const std::string&) {
                                          const auto& f = p.midnamFiles();
                                          return row < int(f.size()) ? f[std::size_t(row)] : std::string();
                                      },
                                      {}},
                                     this);
    lists_ = new PresenterTableModel({{"type", tr("Type")},
                                      {"name", tr("Patch List")},
                                      {"count", tr("Patches")},
                                      {"destination", tr("Destination Bank"), true},
                                      {"path", tr("File")}},
                                     {[&p] { return p.data().rowCount(); },
                                      [&p](int row, const std::string& column) -> std::string {
                                          const auto rows = p.listRows();
                                          // The row count comes from a different call than the
                                          // rows, so a row with no entry yields an empty cell
                                          // instead of an access past the end.
                                          if (row >= int(rows.size())) return {};
                                          const auto& r = rows[std::size_t(row)];
                                          if (column == "type") return r.type;
                                          if (column == "name") return r.name;
                                          if (column == "count") return std::to_string(r.count);
                                          if (column == "path") return r.path;
                                          // What is left is the destination column. A position
                                          // outside the menu shows as blank: with three entries,
                                          // -1 and 3 both give an empty string.
                                          const auto& menu = p.destinationMenu();
                                          return r.destination >= 0 && r.destination < int(menu.size())
                                                     ? menu[std::size_t(r.destination)]
                                                     : std::string();
                                      },
                                      [&p](int row, const std::string& column, const std::string& text) {
                                          // Only the destination can be written. Text that is not
                                          // a number, such as "abc", returns false before the
                                          // presenter is touched.
                                          if (column != "destination") return false;
                                          bool ok = false;
                                          const int position = QString::fromStdString(text).toInt(&ok);
                                          if (!ok) return false;
                                          p.setDestination(row, position);
                                          return true;
                                      }},
                                     this);
    ui_->fileTable->setModel(files_);
    ui_->listTable->setModel(lists_);
    // A table view does not take ownership of its delegate, so this window is the parent that
    // deletes it.
    ui_->listTable->setItemDelegateForColumn(ImportBrowserPresenter::kDestination,
                                             new DestinationDelegate(p, this));
    for (QTableView* t : {ui_->fileTable, ui_->listTable}) {
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->verticalHeader()->hide();
        t->horizontalHeader()->setStretchLastSection(true);
    }
    ui_->fileTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui_->listTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing needs no trigger because render() keeps a combo box open in each row.
    ui_->listTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The file column names where each list comes from; the start of a long path matters least.
    ui_->listTable->setWordWrap(false);
    ui_->listTable->setTextElideMode(Qt::ElideLeft);
    QHeaderView* header = ui_->listTable->horizontalHeader();
    for (int c : {ImportBrowserPresenter::kType, ImportBrowserPresenter::kCount})
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    header->resizeSection(ImportBrowserPresenter::kName, 160);
    header->resizeSection(ImportBrowserPresenter::kDestination, 210);
    ui_->splitter->setStretchFactor(0, 1);
    // Of extra space the lists' side takes about three parts to the files' one.
    ui_->splitter->setStretchFactor(1, 3);
    ui_->progressBar->setRange(0, 100);
    ui_->progressBar->hide();
    ui_->progressLabel->hide();
    setWindowTitle(tr("Import Patch Lists for %1 %2")
                       .arg(QString::fromStdString(p.manufacturer()), QString::fromStdString(p.model())));

    // Connected after setModel(), which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(ui_->fileTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!rendering_) presenter_->selectFiles(selectedRows(ui_->fileTable));
    });
    connect(ui_->listTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (rendering_) return;
        const auto rows = selectedRows(ui_->listTable);
        // -1 tells the presenter that no list is selected; with single selection there is at most
        // one row.
        presenter_->selectListRow(rows.empty() ? -1 : rows.front());
    });
    connect(ui_->chooseFolder, &QPushButton::clicked, this, [this] { presenter_->setMidnamDirectory(); });
    connect(ui_->importButton, &QPushButton::clicked, this, [this] { presenter_->import(); });
    connect(ui_->cancelButton, &QPushButton::clicked, this, [this] { presenter_->cancel(); });

    // The order of these functions is fixed by position: redraw, progress, progress visibility,
    // close. The widgets and models they use all exist by now.
    p.setView({[this] { render(); },
               [this](double percent, const std::string& label) {
                   // Rounds to the nearest whole percent: 33.4 shows as 33 and 33.5 as 34.
                   ui_->progressBar->setValue(int(percent + 0.5));
                   ui_->progressLabel->setText(QString::fromStdString(label));
                   // Reading is synchronous: the bar is drawn now, between two files.
                   ui_->progressBar->repaint();
                   ui_->progressLabel->repaint();
               },
               [this](bool visible) {
                   ui_->progressBar->setVisible(visible);
                   ui_->progressLabel->setVisible(visible);
               },
               [this] { close(); }});
}

// This body runs before the members are destroyed, and the child widgets go later still, in the
// QWidget destructor. Detaching keeps the models from calling a deleted presenter, and the empty
// view drops the callbacks that hold `this`.
ImportBrowserView::~ImportBrowserView() {
    // The tables outlive the presenter by a moment (children go with the widget).
    files_->detach();
    lists_->detach();
    presenter_->setView({});
}

QTableView* ImportBrowserView::fileTable() const {
    return ui_->fileTable;
}
QTableView* ImportBrowserView::listTable() const {
    return ui_->listTable;
}
QProgressBar* ImportBrowserView::progressBar() const {
    return ui_->progressBar;
}

// A call that arrives while one is running returns at once. The flag is cleared only on the last
// line, so an early return added in between would leave the view deaf to selections.
void ImportBrowserView::render() {
    if (rendering_) return;
    rendering_ = true;
    const ImportBrowserPresenter& p = *presenter_;
    const std::string folder = p.folder();
    ui_->folderLabel->setText(folder.empty() ? tr("No patch folder for this manufacturer")
                                             : QString::fromStdString(folder));
    // What the scan looked for and where: an empty list says why.
    ui_->statusLabel->setText(QString::fromStdString(p.status()));
    // The file selection is the user's; the presenter keeps it, a rescan clears it.
    const bool sameFiles = files_->rowCount() == int(p.midnamFiles().size());
    files_->reload();
    if (sameFiles) {
        // Restoring the rows emits selectionChanged, which rendering_ keeps from reaching
        // selectFiles(). Each range covers one cell, and the Rows flag widens it to the whole row.
        QItemSelection selection;
        for (int r : p.selectedMidnamIndexes())
            selection.select(files_->index(r, ImportBrowserPresenter::kFile),
                             files_->index(r, ImportBrowserPresenter::kFile));
        ui_->fileTable->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
    }
    lists_->reload();
    // Opened again after each reload so that new rows get their combo box too; a row whose editor
    // is still open keeps it.
    for (int r = 0; r < lists_->rowCount(); ++r)
        ui_->listTable->openPersistentEditor(lists_->index(r, ImportBrowserPresenter::kDestination));
    ui_->importButton->setEnabled(p.importEnabled());
    rendering_ = false;
}

// The close callback given to the presenter also ends here, since close() sends this event, so
// windowClosing() is called for both ways of closing.
void ImportBrowserView::closeEvent(QCloseEvent* event) {
    presenter_->windowClosing();
    event->accept();
}

void ImportBrowserView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event comes on gaining and on losing activation; isActiveWindow() lets only the gain
    // through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) presenter_->windowDidBecomeMain();
}

} // namespace ondrelle::gui
