#include "notes/NoteWindowView.h"

#include "notes/DragTableView.h"
#include "notes/PresenterTableModel.h"
#include "ui_NoteWindowView.h"

#include "editors/NoteWindowPresenter.h"
#include "model/ODSynth.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>

namespace ondrelle::gui {

NoteWindowView::NoteWindowView(std::shared_ptr<NoteWindowPresenter> presenter, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ui_(std::make_unique<Ui::NoteWindow>())
    , presenter_(std::move(presenter)) {
    ui_->setupUi(this);
    NoteWindowPresenter& p = *presenter_;
    model_ =
        new PresenterTableModel({{"midiNote", tr("Note"), true},
                                 {"name", tr("Name"), true},
                                 {"groupID", tr("Group")},
                                 {"ascii", tr("Pitch")}},
                                {[&p] { return p.numberOfRows(); },
                                 [&p](int row, const std::string& column) { return p.cellText(row, column); },
                                 [&p](int row, const std::string& column, const std::string& text) {
                                     p.setCellText(row, column, text);
                                     return true;
                                 }},
                                this);
    model_->setDragEnabled(true);
    model_->setDropEnabled(true);
    DragTableView* t = ui_->noteListTable;
    t->setModel(model_);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t->setDragDropMode(QAbstractItemView::DragDrop);
    // Double clicks do not edit (a click plays the note); editing starts with a key or F2.
    t->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    t->horizontalHeader()->setSectionsClickable(true);
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    t->writeRows = [&p](const std::vector<int>& rows, bool option) -> std::optional<QString> {
        if (!p.writeRows(rows, option)) return std::nullopt;
        QStringList names;
        for (int r : rows)
            names << QString::fromStdString(p.cellText(r, "name"));
        return names.join('\n');
    };
    t->validateDrop = [&p](int row) { return toQt(p.validateDrop(row, NoteDropPosition::Above)); };
    t->acceptDrop = [&p](int row) { return p.acceptDrop(row, NoteDropPosition::Above); };
    t->deleteRows = [&p] { p.deleteNotes(); };

    connect(t->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (rendering_ || ui_->noteListTable->syncing()) return;
        presenter_->selectRows(ui_->noteListTable->selectedRows());
    });
    connect(t->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { presenter_->headerClicked(model_->columnId(section)); });
    connect(ui_->addButton, &QPushButton::clicked, this, [this] {
        presenter_->setAddFrom(ui_->addFrom->text().toStdString());
        presenter_->setAddTo(ui_->addTo->text().toStdString());
        presenter_->newNote();
    });
    auto find = [this] {
        presenter_->setFindText(ui_->findNotes->text().toStdString());
        presenter_->findNotes();
    };
    connect(ui_->findButton, &QPushButton::clicked, this, find);
    connect(ui_->findNotes, &QLineEdit::returnPressed, this, find);
    connect(ui_->deleteButton, &QPushButton::clicked, this, [this] { presenter_->deleteNotes(); });
    connect(ui_->repeat, &QPushButton::clicked, this, [this] { presenter_->repeat(); });

    p.setView({[this] { render(); },
               [this](int row) {
                   if (row >= 0 && row < model_->rowCount())
                       ui_->noteListTable->scrollTo(model_->index(row, 0));
               },
               [this] {
                   show();
                   raise();
                   activateWindow();
               },
               [this] {
                   show();
                   raise();
               },
               [this] { return isVisible(); },
               // The same close as the window's close button.
               [this] { close(); }});
    render();
}

NoteWindowView::~NoteWindowView() {
    // The tables outlive the presenter by a moment (children go with the widget).
    model_->detach();
    presenter_->setView({});
}

DragTableView* NoteWindowView::table() const {
    return ui_->noteListTable;
}

void NoteWindowView::render() {
    if (rendering_) return;
    rendering_ = true;
    const NoteWindowPresenter& p = *presenter_;
    // The list and its device: windows of several devices are told apart.
    QString title = QString::fromStdString(p.title());
    if (const ODSynth* s = p.synth())
        title += QStringLiteral(" \u2014 ") +
                 QString::fromStdString(s->manufacturer() + " " + s->model()).trimmed();
    setWindowTitle(title);
    // An edit in progress must not be reset under the editor; the edit's own change follows.
    if (!ui_->noteListTable->editing()) model_->reload();
    ui_->noteListTable->showSelection(p.selectedRows());
    ui_->deleteButton->setEnabled(p.deleteEnabled());
    ui_->repeat->setVisible(p.repeatVisible());
    rendering_ = false;
}

void NoteWindowView::closeEvent(QCloseEvent* event) {
    presenter_->windowClosing();
    event->accept();
}

void NoteWindowView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) presenter_->windowDidBecomeMain();
}

} // namespace ondrelle::gui
