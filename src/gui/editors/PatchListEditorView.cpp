/*
 * Builds the patch list editor window, the patch finder window and the audition controls that both
 * embed, and connects them to their presenters. User input goes to a presenter through signal
 * handlers; the presenter answers through the callbacks of its View, where stateChanged makes the
 * window read the displayed state again in refreshState(). Setting a widget from code can emit the
 * same signals as the user does, so refreshing_ and pushingSelection_ keep such changes from going
 * back as input. Each window installs its View before windowDidLoad() and clears it in its
 * destructor, because the callbacks capture the window.
 */
#include "OptionModifier.h"
#include "PatchListWindows.h"
#include "QtStrings.h"
#include "app/TableActivation.h"
#include "editors/AuditionControlsPresenter.h"
#include "editors/EditorWindowPresenter.h"
#include "editors/FlowLayout.h"
#include "editors/PatchFinderPresenter.h"
#include "editors/PatchListEditorPresenter.h"
#include "model/ODSynth.h"
#include "ui/Context.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace ondrelle::gui {

namespace {

/// The selection of the table as ranges of rows (fast for long lists).
QItemSelection selectionOfRows(const QAbstractItemModel& model, const std::vector<int>& rows) {
    // The rows must be in ascending order, as runs are found by comparing neighbours: {2, 3, 4, 7}
    // gives the two ranges 2-4 and 7-7 across all columns.
    QItemSelection sel;
    const int last = model.columnCount() - 1;
    const int count = model.rowCount();
    std::size_t i = 0;
    while (i < rows.size()) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        // A run is checked by its two ends and dropped whole if either lies outside the table,
        // which can happen when the rows were stored before the table shrank.
        if (rows[i] >= 0 && rows[j] < count) sel.select(model.index(rows[i], 0), model.index(rows[j], last));
        i = j + 1;
    }
    return sel;
}

// One row can appear in several ranges when its cells were selected separately, so the result is
// sorted and made unique. selectedCurrentRow() searches it by bisection and pushRows() compares it
// as a whole; both depend on that order.
std::vector<int> selectedRowsOf(const QTableView& table) {
    std::vector<int> rows;
    if (!table.selectionModel()) return rows;
    for (const auto& range : table.selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

/// The current row when it is one of the selected `rows`, else -1.
int selectedCurrentRow(const QTableView& table, const std::vector<int>& rows) {
    // The current cell can lie outside the selection, for example after its row was deselected
    // with a modifier key held; such a row is not reported.
    const QModelIndex current = table.selectionModel()->currentIndex();
    if (current.isValid() && std::binary_search(rows.begin(), rows.end(), current.row()))
        return current.row();
    return -1;
}

// Brings the table's selection and current row in line with the given ones, touching only what
// differs so that an unchanged selection emits no signals. The rows should be sorted and unique,
// otherwise the comparison fails and the selection is set again on each call.
void pushRows(QTableView& table, const std::vector<int>& rows, int current) {
    auto* sm = table.selectionModel();
    if (!sm || !table.model()) return;
    const auto wanted = selectionOfRows(*table.model(), rows);
    if (selectedRowsOf(table) != rows) sm->select(wanted, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current cell without changing the selection just made. A current row of
    // -1 leaves the current cell where it is.
    if (current >= 0 && current < table.model()->rowCount() && sm->currentIndex().row() != current)
        sm->setCurrentIndex(table.model()->index(current, 0), QItemSelectionModel::NoUpdate);
}

// QSlider holds whole numbers, so the tempo is kept in hundredths: position 150 stands for 1.5.
constexpr double kTempoScale = 100.0;

} // namespace

// --- audition controls ---------------------------------------------------------------------

AuditionControlsView::AuditionControlsView(AuditionControlsPresenter& controls, QWidget* parent)
    : QWidget(parent)
    , controls_(controls)
    , file_(new QComboBox(this))
    , play_(new QCheckBox(tr("Play"), this))
    , tempo_(new QSlider(Qt::Horizontal, this))
    , transpose_(new QSlider(Qt::Horizontal, this))
    , auto_(new QCheckBox(tr("Auto"), this)) {
    // The controls wrap onto a second row in a narrow window.
    auto* row = new FlowLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    file_->setObjectName("auditionFile");
    play_->setObjectName("auditionPlay");
    tempo_->setObjectName("auditionTempo");
    transpose_->setObjectName("auditionTranspose");
    auto_->setObjectName("auditionAuto");
    tempo_->setRange(50, 200); // the reciprocal of the tempo factor, times 100
    tempo_->setToolTip(tr("Audition tempo"));
    // One step per octave, the unit the player transposes by.
    transpose_->setRange(AuditionControlsPresenter::kTransposeMinimum,
                         AuditionControlsPresenter::kTransposeMaximum);
    transpose_->setSingleStep(1);
    transpose_->setPageStep(1);
    transpose_->setTickInterval(1);
    transpose_->setTickPosition(QSlider::TicksBelow);
    transpose_->setToolTip(tr(AuditionControlsPresenter::kTransposeToolTip));
    auto* resetTempo = new QPushButton(tr("Reset"), this);
    auto* resetTranspose = new QPushButton(tr("Reset"), this);
    // The file pop-up takes the room there is in its row.
    file_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The sliders give up width before the row wraps, but stay wide enough to drag.
    for (QSlider* slider : {tempo_, transpose_}) {
        slider->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        slider->setMinimumWidth(60);
    }
    auto* transposeLabel = new QLabel(tr(AuditionControlsPresenter::kTransposeLabel), this);
    transposeLabel->setObjectName("auditionTransposeLabel");
    transposeLabel->setBuddy(transpose_);
    row->addGroup({new QLabel(tr("Audition:"), this), file_});
    row->addWidget(play_);
    row->addGroup({new QLabel(tr("Tempo"), this), tempo_, resetTempo});
    row->addGroup({transposeLabel, transpose_, resetTranspose});
    row->addWidget(auto_);
    connect(file_, &QComboBox::activated, this, [this](int i) { controls_.selectMIDIFile(i); });
    connect(play_, &QCheckBox::clicked, this, [this](bool on) { controls_.playMIDIFile(on); });
    connect(tempo_, &QSlider::valueChanged, this, [this](int v) {
        // valueChanged is also emitted when refresh() moves the slider, hence the guard. The
        // pop-up and the check boxes use activated and clicked, which setting them from code does
        // not emit.
        if (!refreshing_) controls_.setTempo(v / kTempoScale);
    });
    connect(transpose_, &QSlider::valueChanged, this, [this](int v) {
        if (!refreshing_) controls_.setTranspose(v);
    });
    connect(resetTempo, &QPushButton::clicked, this, [this] { controls_.resetTempo(); });
    connect(resetTranspose, &QPushButton::clicked, this, [this] { controls_.resetTranspose(); });
    connect(auto_, &QCheckBox::clicked, this, [this](bool on) { controls_.setAuto(on); });
}

// Copies the presenter's state into the controls; the owning window calls it from its own
// refreshState().
void AuditionControlsView::refresh() {
    refreshing_ = true;
    QStringList names;
    for (const auto& n : controls_.midiFileNames())
        names << q(n);
    QStringList shown;
    for (int i = 0; i < file_->count(); ++i)
        shown << file_->itemText(i);
    // The pop-up is refilled only when the names differ, as clearing it on each refresh would
    // disturb a list the user has open.
    if (shown != names) {
        file_->clear();
        file_->addItems(names);
    }
    // Set after any refill, because clear() loses the current index; -1 shows no file as chosen.
    file_->setCurrentIndex(controls_.selectedFileIndex());
    play_->setChecked(controls_.playOn());
    // Rounded rather than truncated: 1.15 * 100 comes out just under 115 in floating point and
    // would otherwise land on 114. The slider clamps values outside its range.
    tempo_->setValue(int(std::lround(controls_.tempoSlider() * kTempoScale)));
    transpose_->setValue(controls_.transposeSlider());
    auto_->setChecked(controls_.autoBox());
    refreshing_ = false;
}

// --- the patch list editor window ------------------------------------------------------------

PatchListEditorView::PatchListEditorView(Context& context,
                                         const std::shared_ptr<PatchListEditorPresenter>& editor)
    : QWidget(nullptr, Qt::Window)
    , context_(context)
    , editor_(editor)
    , table_(new PatchTableView(this))
    , model_(new PatchListTableModel(*editor, this))
    , delegate_(new CellEditDelegate(editor->window(), table_, this))
    , find_(new QLineEdit(this))
    , noteList_(new QComboBox(this))
    , counter_(new QLabel(this))
    , audition_(new AuditionControlsView(editor->audition(), this)) {
    setObjectName("PatchListEditorView");
    // Closing only hides the window; whoever owns the object deletes it later, so the destructor
    // can run after closeEvent() has already done the closing work.
    setAttribute(Qt::WA_DeleteOnClose, false);
    table_->setObjectName("patchTable");
    // Setting the model creates the table's selection model, so this must come before the
    // connection to selectionChanged further down.
    table_->setModel(model_);
    table_->setItemDelegate(delegate_);
    table_->setAcceptDrops(true);
    // Drag events of a scrolling view arrive at its viewport, so that has to accept drops as well
    // as the table itself.
    table_->viewport()->setAcceptDrops(true);
    table_->setDragDropMode(QAbstractItemView::DragDrop);
    table_->setDefaultDropAction(Qt::CopyAction);
    // Typing on a selected cell starts an edit, as do a double-click and the platform's edit key.
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(0, 70);
    table_->setColumnWidth(1, 50);
    table_->setColumnWidth(2, 50);
    table_->setColumnWidth(3, 80);
    // The presenter's answer is returned to the table, unlike with the copy and paste keys, which
    // report nothing back.
    table_->deleteKey = [this] { return editor_->keyDown(EditorKey::Delete); };
    table_->copyKey = [this] { editor_->copy(); };
    table_->pasteKey = [this] { editor_->paste(); };
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, [this] {
        // Selecting the old text lets the next typed character replace it.
        find_->setFocus(Qt::ShortcutFocusReason);
        find_->selectAll();
    });
    find_->setObjectName("findField");
    find_->setPlaceholderText(tr("Name contains"));
    // The field gives up width in a narrow window, down to a few characters.
    find_->setMinimumWidth(80);
    find_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    noteList_->setObjectName("noteListPopUp");
    counter_->setObjectName("counter");

    auto* layout = new QVBoxLayout(this);
    // The commands wrap onto a second row in a narrow window; the table scrolls sideways.
    auto* tools = new FlowLayout;
    tools->addWidget(button("New", [this] { editor_->newPatch(); }));
    tools->addWidget(button("Renumber", [this] { editor_->renum(); }));
    // Kept in a member because refreshState() enables and disables it.
    delete_ = button("Delete", [this] { editor_->deletePatch(); });
    tools->addWidget(delete_);
    tools->addWidget(button("Copy", [this] { editor_->copy(); }));
    tools->addWidget(button("Paste", [this] { editor_->paste(); }));
    auto* drawerToggle = new QPushButton(tr("Import Options"), this);
    drawerToggle->setObjectName("drawerButton");
    drawerToggle->setCheckable(true);
    drawerToggle->setAutoDefault(false);
    tools->addWidget(drawerToggle);
    tools->addStretch();
    tools->addGroup({new QLabel(tr("Note list:"), this), noteList_});
    tools->addGroup({find_, button("Find", [this] {
                         // The text is handed over before the search starts, since findPatches()
                         // takes no argument; Return in the field runs the same two steps.
                         editor_->setFindText(find_->text().toStdString());
                         editor_->findPatches();
                     })});
    layout->addLayout(tools);

    // The add-patches drawer: what numbered lists ("0=Piano") are imported with.
    drawer_ = new QWidget(this);
    drawer_->setObjectName("addDrawer");
    auto* drawerRow = new QHBoxLayout(drawer_);
    drawerRow->setContentsMargins(0, 0, 0, 0);
    // Both drawer fields take their starting values from the presenter before their signals are
    // connected, so filling them does not write the values back. Later changes go to the presenter
    // at once, with each keystroke, and there is no refresh in the other direction.
    auto* ascii = new QLineEdit(q(editor_->asciiStart()), drawer_);
    ascii->setObjectName("asciiStart");
    ascii->setMaximumWidth(80);
    ascii->setToolTip(tr("Added to the program number to make the display text of numbered lines"));
    auto* addBS = new QCheckBox(tr("Bank select"), drawer_);
    addBS->setObjectName("addBS");
    addBS->setChecked(editor_->addBS());
    drawerRow->addWidget(new QLabel(tr("Display offset of numbered lists:"), drawer_));
    drawerRow->addWidget(ascii);
    drawerRow->addWidget(addBS);
    drawerRow->addStretch(1);
    // Hidden to match the toggle button, which starts unchecked; from here on the button's state
    // drives the visibility.
    drawer_->setVisible(false);
    connect(drawerToggle, &QPushButton::toggled, drawer_, &QWidget::setVisible);
    connect(ascii, &QLineEdit::textChanged, this,
            [this](const QString& t) { editor_->setAsciiStart(t.toStdString()); });
    connect(addBS, &QCheckBox::toggled, this, [this](bool on) { editor_->setAddBS(on); });
    layout->addWidget(drawer_);

    layout->addWidget(table_, 1);
    auto* bottom = new QHBoxLayout;
    // The stretch gives the audition controls the width left by the counter, so they wrap as late
    // as possible.
    bottom->addWidget(audition_, 1);
    bottom->addWidget(new QLabel(tr("Patches:"), this));
    bottom->addWidget(counter_);
    layout->addLayout(bottom);
    // Wide enough for the commands in one row; a narrower window wraps them.
    resize(std::max(720, layout->sizeHint().width()), 520);

    connect(find_, &QLineEdit::returnPressed, this, [this] {
        editor_->setFindText(find_->text().toStdString());
        editor_->findPatches();
    });
    connect(noteList_, &QComboBox::activated, this, [this](int i) { editor_->setNotelist(i); });
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The section number indexes kColumns directly, so the table's columns must be in the same
        // order as that array; a section beyond it is ignored.
        if (section < 0 || section >= int(PatchListEditorPresenter::kColumns.size())) return;
        editor_->headerClicked(PatchListEditorPresenter::kColumns[std::size_t(section)], optionHeld());
    });
    // Stays valid only as long as the table keeps this model, because another setModel() call
    // would bring a new selection model without this connection.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged(); });

    // These callbacks are the presenter's way to act on the window. They use the table, the model
    // and the other widgets, so they are put together once all of those exist.
    PatchListEditorPresenter::View v;
    v.reloadRows = [this] { model_->reloadAll(); };
    v.reloadRow = [this](int row) { model_->reloadRow(row); };
    v.stateChanged = [this] { refreshState(); };
    v.scrollToRow = [this](int row) {
        // The row comes from the presenter and may not be in the table, for example -1 for no row;
        // such a request does nothing.
        if (row >= 0 && row < model_->rowCount()) table_->scrollTo(model_->index(row, 0));
    };
    v.makeTableFirstResponder = [this] { table_->setFocus(Qt::OtherFocusReason); };
    v.bringToFront = [this] {
        show();
        raise();
        activateWindow();
        if (onFront) onFront();
    };
    v.isVisible = [this] { return QWidget::isVisible(); };
    v.clearPasteboard = [] { QApplication::clipboard()->clear(); };
    v.setPasteboardText = [](const std::string& t) { QApplication::clipboard()->setText(q(t)); };
    v.pasteboardText = []() -> std::optional<std::string> {
        const QString t = QApplication::clipboard()->text();
        // A null string is reported as no text at all, while an empty but non-null one is passed
        // on as text.
        if (t.isNull()) return std::nullopt;
        return t.toStdString();
    };
    v.openInTextEditor = [](const std::string& text) { (void)openTextInDesktopEditor(text); };
    // The same close as the window's close button (and a closing document's).
    v.close = [this] { close(); };
    editor_->setView(std::move(v));
    editor_->window().setView(
        {[this] { delegate_->endEditing(); }, [this] { table_->setFocus(Qt::OtherFocusReason); }});
    // Comes after both setView() calls, so that the presenter can already reach the window while
    // it loads. The rows are reloaded before refreshState(), because that pushes the selection,
    // and pushRows() drops rows the model does not have.
    editor_->windowDidLoad();
    model_->reloadAll();
    refreshState();
}

PatchListEditorView::~PatchListEditorView() {
    if (!closed_) {
        // Set before the call, so that a close triggered from within windowClosing() does not
        // report the closing a second time. The callbacks are still installed at this point and
        // are cleared only afterwards.
        closed_ = true;
        editor_->windowClosing();
    }
    // The presenter may outlive the window (the model holds it weakly, a test strongly).
    editor_->setView({});
    editor_->window().setView({});
}

// Makes a button owned by the window, with an object name taken from the untranslated title: "New"
// becomes "newButton". The name therefore stays the same in each language, and changing a title
// changes it too.
QPushButton* PatchListEditorView::button(const char* title, std::function<void()> action) {
    auto* b = new QPushButton(tr(title), this);
    b->setObjectName(QString::fromLatin1(title).toLower() + "Button");
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return b;
}

// Translates Qt's window activation into the presenter's notifications: activation reports main
// and then key, deactivation only the loss of key. The event still goes to QWidget::event(), which
// the normal handling, closeEvent() included, depends on.
bool PatchListEditorView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (onFront) onFront();
        editor_->windowDidBecomeMain();
        editor_->windowDidBecomeKey();
        break;
    case QEvent::WindowDeactivate:
        editor_->windowDidResignKey();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// The close is accepted without asking the presenter, which is told only the first time. onClosed
// runs on each close event and comes last, so nothing here uses the window after it.
void PatchListEditorView::closeEvent(QCloseEvent* event) {
    event->accept();
    if (!closed_) {
        closed_ = true;
        editor_->windowClosing();
    }
    if (onClosed) onClosed();
}

// Reads the window's displayed state from the presenter again. It keeps no record of what changed,
// so it can be called at any time after construction.
void PatchListEditorView::refreshState() {
    // The list and its device: windows of several devices are told apart.
    QString title = q(editor_->title());
    if (const ODSynth* s = editor_->synth())
        title += QStringLiteral(" \u2014 ") + q(s->manufacturer() + " " + s->model()).trimmed();
    setWindowTitle(title);
    counter_->setText(q(editor_->counter()));
    delete_->setEnabled(editor_->deleteEnabled());
    QStringList items;
    for (const auto& n : editor_->noteListItems())
        items << q(n);
    QStringList shown;
    for (int i = 0; i < noteList_->count(); ++i)
        shown << noteList_->itemText(i);
    if (shown != items) {
        noteList_->clear();
        noteList_->addItems(items);
    }
    // Has to follow the refill above, which resets the current index.
    noteList_->setCurrentIndex(editor_->noteListSelection());
    noteList_->setEnabled(editor_->noteListEnabled());
    audition_->refresh();
    // Only rows present in the model can be selected, so a change of rows must reach the model
    // before this refresh.
    pushSelection();
}

void PatchListEditorView::pushSelection() {
    // Selecting rows makes the table emit selectionChanged, and the flag lets selectionChanged()
    // return at once instead of reporting the presenter's own selection back to it.
    if (pushingSelection_) return;
    pushingSelection_ = true;
    pushRows(*table_, editor_->selectedRows(), editor_->currentIndex());
    pushingSelection_ = false;
}

// Reports the user's selection to the presenter and then shows what the presenter made of it.
void PatchListEditorView::selectionChanged() {
    if (pushingSelection_) return;
    // While the presenter handles the change it may call stateChanged, which ends in
    // pushSelection(). The flag turns that inner push away, and the push at the end, after the
    // flag is cleared, makes up for it.
    pushingSelection_ = true;
    const auto rows = selectedRowsOf(*table_);
    editor_->selectionDidChange(rows, selectedCurrentRow(*table_, rows));
    pushingSelection_ = false;
    // The presenter may have kept a different selection (rows that are gone).
    pushSelection();
}

// --- the finder window -----------------------------------------------------------------------

PatchFinderView::PatchFinderView(Context&, const std::shared_ptr<PatchFinderPresenter>& finder)
    : QWidget(nullptr, Qt::Window)
    , finder_(finder)
    , table_(new PatchTableView(this))
    , model_(new FinderTableModel(*finder, this))
    , search_(new QLineEdit(this))
    , counter_(new QLabel(this))
    , createBanks_(new QPushButton(tr("Remove Duplicates"), this))
    , merge_(new QPushButton(tr("Make Bank..."), this))
    , delete_(new QPushButton(tr("Delete"), this))
    , audition_(new AuditionControlsView(finder->audition(), this)) {
    setObjectName("PatchFinderView");
    table_->setObjectName("finderTable");
    table_->setModel(model_);
    // Patches can be dragged out of the finder, but nothing can be dropped into it.
    table_->setDragDropMode(QAbstractItemView::DragOnly);
    // Double-click and Enter open the patch's bank (its names are edited there, not here).
    openOnActivate(*table_, [this](const QModelIndex& index) { finder_->openRow(index.row()); });
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(0, 240);
    // Columns 1 to 4 get a fixed start width; the last section of the header stretches regardless
    // of it.
    for (int c = 1; c < 5; ++c)
        table_->setColumnWidth(c, 80);
    table_->deleteKey = [this] { return finder_->keyDown(EditorKey::Delete); };
    search_->setObjectName("searchField");
    search_->setPlaceholderText(tr("Patch name contains"));
    search_->setClearButtonEnabled(true);
    counter_->setObjectName("counter");
    createBanks_->setObjectName("createBanksButton");
    createBanks_->setToolTip(tr("Sort by name and keep one patch of each name"));
    merge_->setObjectName("mergeButton");
    merge_->setToolTip(tr("Make a new bank of the listed patches"));
    delete_->setObjectName("deleteButton");
    delete_->setToolTip(tr("Take the selected patches out of the list (they stay in their banks)"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Find:"), this));
    top->addWidget(search_, 1);
    top->addWidget(createBanks_);
    top->addWidget(merge_);
    top->addWidget(delete_);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(audition_, 1);
    bottom->addWidget(new QLabel(tr("Found:"), this));
    bottom->addWidget(counter_);
    layout->addLayout(bottom);
    resize(720, 420);

    // The search text goes to the presenter on Return, not while typing, and no separate search
    // call follows as it does in the editor window.
    connect(search_, &QLineEdit::returnPressed, this,
            [this] { finder_->setFindTarget(search_->text().toStdString()); });
    // The method's name differs from the label: this is the button titled "Remove Duplicates".
    connect(createBanks_, &QPushButton::clicked, this, [this] { finder_->createBanks(); });
    connect(merge_, &QPushButton::clicked, this, [this] { finder_->merge(); });
    connect(delete_, &QPushButton::clicked, this, [this] { finder_->deletePatch(); });
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // As in the editor window, the section is used as an index into this presenter's kColumns,
        // so the order of the columns must agree.
        if (section < 0 || section >= int(PatchFinderPresenter::kColumns.size())) return;
        finder_->headerClicked(PatchFinderPresenter::kColumns[std::size_t(section)], optionHeld());
    });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Works like PatchListEditorView::selectionChanged(): the flag blocks pushes while the
        // presenter takes the selection, and the final push shows the one it kept.
        if (pushingSelection_) return;
        pushingSelection_ = true;
        const auto rows = selectedRowsOf(*table_);
        finder_->selectionDidChange(rows, selectedCurrentRow(*table_, rows));
        pushingSelection_ = false;
        pushSelection();
    });

    // The finder's presenter needs fewer callbacks than the editor's; there is no single-row
    // reload, scrolling or clipboard access.
    PatchFinderPresenter::View v;
    v.reloadRows = [this] { model_->reloadAll(); };
    v.stateChanged = [this] { refreshState(); };
    v.bringToFront = [this] {
        show();
        raise();
        activateWindow();
        if (onFront) onFront();
    };
    finder_->setView(std::move(v));
    finder_->windowDidLoad();
    refreshState();
}

PatchFinderView::~PatchFinderView() {
    // Only a window closed while its device lives tells the device (closeEvent); here the device
    // may already be gone.
    finder_->setView({});
}

bool PatchFinderView::event(QEvent* event) {
    // Deactivation is not reported here, unlike in the editor window.
    if (event->type() == QEvent::WindowActivate) {
        if (onFront) onFront();
        finder_->windowDidBecomeMain();
    }
    return QWidget::event(event);
}

void PatchFinderView::closeEvent(QCloseEvent* event) {
    // The event is accepted before the presenter is told, and the presenter's answer is discarded,
    // so it cannot keep the window open. closed_ limits the notice to the first close, while
    // onClosed runs each time.
    event->accept();
    if (!closed_) {
        closed_ = true;
        (void)finder_->shouldCloseDocument();
    }
    if (onClosed) onClosed();
}

void PatchFinderView::refreshState() {
    setWindowTitle(q(finder_->title()));
    counter_->setText(q(finder_->counter()));
    createBanks_->setEnabled(finder_->splitEnabled());
    // Depends on the listed patches and not on the selection, because the new bank is made of the
    // whole list.
    merge_->setEnabled(!finder_->ourPatches().empty());
    delete_->setEnabled(finder_->deleteEnabled());
    audition_->refresh();
    pushSelection();
}

void PatchFinderView::pushSelection() {
    // Returns early in the middle of a selection change; the handler of selectionChanged pushes
    // again once it has finished.
    if (pushingSelection_) return;
    pushingSelection_ = true;
    pushRows(*table_, finder_->selectedRows(), finder_->currentIndex());
    pushingSelection_ = false;
}

} // namespace ondrelle::gui
