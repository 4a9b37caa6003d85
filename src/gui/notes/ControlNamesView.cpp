/*
 * Shows a device's control name lists beside the controller names of the selected list, and lets
 * both be edited. Two table models hold callbacks into the presenter, so cell reads and edits go
 * straight to it. Selections and button clicks also go to the presenter, which answers through the
 * callbacks given to setView(), and render() then brings the widgets back in line with its state.
 * The rendering_ flag keeps the selection that render() makes from being sent back as a user's
 * choice.
 */
#include "notes/ControlNamesView.h"

#include "notes/PresenterTableModel.h"
#include "ui_ControlNamesView.h"

#include "editors/ControlNamesPresenter.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace ondrelle::gui {

ControlNamesView::ControlNamesView(Context& context, ODSynth& synth, QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::ControlNamesView>())
    , presenter_(std::make_unique<ControlNamesPresenter>(context, synth)) {
    ui_->setupUi(this);
    using T = ControlNamesPresenter::Table;
    // The model callbacks capture this reference, so they must not run once presenter_ is gone;
    // the destructor detaches the models for that reason.
    ControlNamesPresenter& p = *presenter_;
    lists_ =
        new PresenterTableModel({{"name", tr("Control Name List"), true}},
                                {[&p] { return int(p.listRows().size()); },
                                 [&p](int row, const std::string& c) { return p.cellText(T::Lists, row, c); },
                                 [&p](int row, const std::string& c, const std::string& text) {
                                     p.setCellText(T::Lists, row, c, text);
                                     return true;
                                 }},
                                this);
    names_ = new PresenterTableModel(
        {{"num", tr("#")}, {"name", tr("Controller Name"), true}},
        {[&p] { return int(p.controllerRows().size()); },
         [&p](int row, const std::string& c) { return p.cellText(T::Controllers, row, c); },
         [&p](int row, const std::string& c, const std::string& text) {
             p.setCellText(T::Controllers, row, c, text);
             return true;
         }},
        this);
    for (QTableView* t : {ui_->listTable, ui_->nameTable}) {
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->verticalHeader()->hide();
        t->horizontalHeader()->setStretchLastSection(true);
    }
    // The models go in before the connection below, since setModel() gives the table a new
    // selection model, and before the resize mode of section 0, which needs that section to exist.
    ui_->listTable->setModel(lists_);
    ui_->nameTable->setModel(names_);
    ui_->nameTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    connect(ui_->listTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (rendering_) return;
        const auto rows = ui_->listTable->selectionModel()->selectedRows();
        // An empty selection is passed on as -1.
        presenter_->selectList(rows.empty() ? -1 : rows.front().row());
    });
    connect(ui_->newList, &QPushButton::clicked, this, [this] { presenter_->newList(); });
    connect(ui_->removeList, &QPushButton::clicked, this, [this] { presenter_->removeList(); });
    // Handed over only now because render() needs both models and their selection models in place.
    p.setView({[this] { render(); },
               [this](T table, int row) {
                   QTableView* t = table == T::Lists ? ui_->listTable : ui_->nameTable;
                   if (row >= 0 && row < t->model()->rowCount()) t->scrollTo(t->model()->index(row, 0));
               }});
    p.layoutLoaded();
    render();
}

ControlNamesView::~ControlNamesView() {
    // The tables outlive the presenter by a moment (children go with the widget).
    lists_->detach();
    names_->detach();
    // Drops the callbacks that capture this view before the presenter member is destroyed.
    presenter_->setView({});
}

QTableView* ControlNamesView::listTable() const {
    return ui_->listTable;
}
QTableView* ControlNamesView::nameTable() const {
    return ui_->nameTable;
}

void ControlNamesView::render() {
    // A render asked for during a render is dropped, not queued.
    if (rendering_) return;
    rendering_ = true;
    if (!ui_->listTable->editing()) lists_->reload();
    if (!ui_->nameTable->editing()) names_->reload();
    const int row = presenter_->selectedList();
    // A row of -1, or one past the end of the model, clears the selection instead.
    if (row >= 0 && row < lists_->rowCount())
        ui_->listTable->selectionModel()->select(lists_->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                            QItemSelectionModel::Rows);
    else
        ui_->listTable->clearSelection();
    ui_->removeList->setEnabled(presenter_->removeListEnabled());
    rendering_ = false;
}

} // namespace ondrelle::gui
