/*
 * Two tables side by side, categories and the bank names of the chosen one, with buttons that pass
 * each click on to CategoryPresenter. The table models hold no rows of their own logic here; they
 * read and write through lambdas on the presenter. User selections go to the presenter, and the
 * presenter's callbacks come back to render(), which reloads the tables, sets the selection and
 * enables the buttons. The flag rendering_ separates the two directions, so that a selection made
 * by render() isn't reported as the user's.
 */
#include "categories/CategoryView.h"

#include "editors/CellEditDelegate.h"
#include "notes/PresenterTableModel.h"
#include "ui_CategoryView.h"

#include "categories/CategoryPresenter.h"
#include "editors/EditorWindowPresenter.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include <set>

namespace ondrelle::gui {
namespace {

// The selection lists one index per selected cell; the set folds these into row numbers without
// repeats and in ascending order, whatever order the rows were clicked in.
std::vector<int> selectedRows(const QTableView* t) {
    std::set<int> rows;
    for (const QModelIndex& i : t->selectionModel()->selectedIndexes())
        rows.insert(i.row());
    return {rows.begin(), rows.end()};
}

// Rows outside the model are skipped, so a row number that is no longer valid does no harm. The
// Rows flag widens each column 0 index to its whole row, and ClearAndSelect with an empty list
// leaves nothing selected.
void showRows(QTableView* t, const std::vector<int>& rows) {
    QItemSelection selection;
    for (int r : rows)
        if (r >= 0 && r < t->model()->rowCount())
            selection.select(t->model()->index(r, 0), t->model()->index(r, 0));
    t->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

CategoryView::CategoryView(Context& context, std::function<void()> showBankPage, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ui_(std::make_unique<Ui::CategoryView>())
    , window_(std::make_unique<EditorWindowPresenter>(context))
    , presenter_(std::make_unique<CategoryPresenter>(context))
    , showBankPage_(std::move(showBankPage)) {
    ui_->setupUi(this);
    using T = CategoryPresenter::Table;
    CategoryPresenter& p = *presenter_;
    // The three functions give the model its row count, a cell's text and the way to store an
    // edit. They capture the presenter by reference, which is why the destructor detaches the
    // models first.
    categories_ =
        new PresenterTableModel({{"name", tr("Category"), true}},
                                {[&p] { return int(p.categoryRows().size()); },
                                 [&p](int row, const std::string&) {
                                     const auto rows = p.categoryRows();
                                     // The rows are fetched anew on each read, so a row asked for
                                     // after the list got shorter yields an empty text instead of
                                     // reading past the end.
                                     return row < int(rows.size()) ? rows[std::size_t(row)] : std::string();
                                 },
                                 [&p](int row, const std::string&, const std::string& text) {
                                     p.setCellText(T::Categories, row, text);
                                     return true;
                                 }},
                                this);
    banks_ =
        new PresenterTableModel({{"name", tr("Bank Names"), true}},
                                {[&p] { return int(p.bankRows().size()); },
                                 [&p](int row, const std::string&) {
                                     const auto rows = p.bankRows();
                                     return row < int(rows.size()) ? rows[std::size_t(row)] : std::string();
                                 },
                                 [&p](int row, const std::string&, const std::string& text) {
                                     p.setCellText(T::Banks, row, text);
                                     return true;
                                 }},
                                this);
    // The models must be set before the selection handlers below are connected: setModel() gives a
    // view a new selection model, and a connection made to an earlier one would hear nothing.
    ui_->categoryTV->setModel(categories_);
    ui_->bankTV->setModel(banks_);
    p.bindTables(ui_->categoryTV, ui_->bankTV);
    catDelegate_ = new CellEditDelegate(*window_, ui_->categoryTV, this);
    bankDelegate_ = new CellEditDelegate(*window_, ui_->bankTV, this);
    ui_->categoryTV->setItemDelegate(catDelegate_);
    ui_->bankTV->setItemDelegate(bankDelegate_);
    for (QTableView* t : {ui_->categoryTV, ui_->bankTV}) {
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->verticalHeader()->hide();
        t->horizontalHeader()->setStretchLastSection(true);
    }
    ui_->categoryTV->setSelectionMode(QAbstractItemView::SingleSelection);
    ui_->bankTV->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // The window presenter gets two functions: one ends cell edits in both tables, the other takes
    // the focus from the focused child unless that is one of the tables themselves.
    window_->setView({[this] {
                          catDelegate_->endEditing();
                          bankDelegate_->endEditing();
                      },
                      [this] {
                          if (QWidget* w = focusWidget(); w && w != ui_->categoryTV && w != ui_->bankTV)
                              w->clearFocus();
                      }});
    connect(ui_->categoryTV->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // The selection changes made by showRows() during render() arrive here too and must not go
        // back to the presenter.
        if (rendering_) return;
        const auto rows = selectedRows(ui_->categoryTV);
        // An empty selection is passed on as -1, the same "no category" that render() expects from
        // activeCat().
        presenter_->selectCategory(rows.empty() ? -1 : rows.front());
    });
    connect(ui_->bankTV->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (rendering_) return;
        presenter_->selectBanks(selectedRows(ui_->bankTV));
    });
    connect(ui_->addCatBtn, &QPushButton::clicked, this, [this] { presenter_->addCat(); });
    connect(ui_->dupBtn, &QPushButton::clicked, this, [this] { presenter_->duplicate(); });
    connect(ui_->delCat, &QPushButton::clicked, this, [this] { presenter_->deleteCat(); });
    connect(ui_->addBtn, &QPushButton::clicked, this, [this] { presenter_->addBank(); });
    connect(ui_->delBank, &QPushButton::clicked, this, [this] { presenter_->deleteBank(); });
    connect(ui_->addToSynth, &QPushButton::clicked, this, [this] {
        // The result is the number of banks added: 1 and 3 give "1 bank added" and "3 banks
        // added", while 0 clears a message left from an earlier click.
        const int made = presenter_->addToSynth();
        ui_->status->setText(made == 1  ? tr("1 bank added")
                             : made > 1 ? tr("%1 banks added").arg(made)
                                        : QString());
    });

    // In order, the presenter can ask for a redraw, for a row to be scrolled into view, for a
    // row's cell to be opened for editing, and for the bank page. Row numbers are checked against
    // the model as it stands at that moment.
    p.setView({[this] { render(); },
               [this](T table, int row) {
                   QTableView* t = table == T::Categories ? ui_->categoryTV : ui_->bankTV;
                   if (row >= 0 && row < t->model()->rowCount()) t->scrollTo(t->model()->index(row, 0));
               },
               [this](T table, int row) {
                   QTableView* t = table == T::Categories ? ui_->categoryTV : ui_->bankTV;
                   if (row >= 0 && row < t->model()->rowCount()) {
                       t->setFocus();
                       t->edit(t->model()->index(row, 0));
                   }
               },
               [this](int) {
                   if (showBankPage_) showBankPage_();
               }});
    if (!p.categories()) ui_->status->setText(tr("The bank categories could not be loaded."));
    // The first drawing comes last, when models, delegates and callbacks are all in place.
    render();
}

CategoryView::~CategoryView() {
    // The tables outlive the presenter by a moment (children go with the widget).
    categories_->detach();
    banks_->detach();
    // Both sets of callbacks capture this, so they are emptied while the widgets they use still
    // exist.
    presenter_->setView({});
    window_->setView({});
}

QTableView* CategoryView::categoryTable() const {
    return ui_->categoryTV;
}
QTableView* CategoryView::bankTable() const {
    return ui_->bankTV;
}

void CategoryView::render() {
    // A call that arrives while a drawing is under way returns at once; the flag is cleared only
    // at the end, after both selections are set.
    if (rendering_) return;
    rendering_ = true;
    const CategoryPresenter& p = *presenter_;
    // A table with a cell being edited keeps its present rows, so the reload doesn't pull them
    // from under the editor; the other table is still refreshed.
    if (!ui_->categoryTV->editing()) categories_->reload();
    if (!ui_->bankTV->editing()) banks_->reload();
    // The selection is set after the reload, because showRows() checks rows against the model's
    // current count. An activeCat() of -1 becomes an empty list and clears the selection.
    showRows(ui_->categoryTV, p.activeCat() >= 0 ? std::vector<int>{p.activeCat()} : std::vector<int>{});
    showRows(ui_->bankTV, p.selectedBankRows());
    const auto& b = p.buttons();
    ui_->addCatBtn->setEnabled(p.categories() != nullptr);
    ui_->delCat->setEnabled(b.delCat);
    ui_->dupBtn->setEnabled(b.dupBtn);
    ui_->addBtn->setEnabled(b.addBtn);
    ui_->delBank->setEnabled(b.delBank);
    ui_->addToSynth->setEnabled(p.currentCategory() != nullptr);
    rendering_ = false;
}

void CategoryView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // ActivationChange comes both when the window gains and when it loses activation; only the
    // loss is passed on.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) window_->windowDidResignKey();
}

} // namespace ondrelle::gui
