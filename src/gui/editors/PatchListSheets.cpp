/*
 * Shows the add, renumber and copy sheets as dialogs, owns the open editor and finder windows, and
 * hands a text to the desktop's editor. Each dialog fills its widgets from its presenter and sends
 * the user's changes back as they are made, so OK has nothing left to collect and just calls the
 * presenter's ok. PatchListWindows owns a window from its making until it reports that it closed,
 * and its front window is the one a sheet runs over when the port names none.
 * preparePatchListWindows belongs before the first window, since creation order in the context
 * decides what outlives the windows.
 */
#include "PatchListWindows.h"
#include "QtStrings.h"
#include "QtUserInterface.h"
#include "editors/AddPatchSheetPresenter.h"
#include "editors/CopySheetPresenter.h"
#include "editors/PatchFinderPresenter.h"
#include "editors/PatchListEditorPresenter.h"
#include "editors/RenumberSheetPresenter.h"
#include "midi/GlobalPrefs.h"
#include "model/ModelPorts.h"
#include "model/ODDragDictionary.h"
#include "model/ODPatchList.h"
#include "ui/Context.h"
#include "util/Log.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace ondrelle::gui {

namespace {

// Both callbacks are stored in connections tied to the dialog, so whatever they capture must live
// as long as it does. The Cancel button reaches `cancel` twice, directly and again through the
// rejected signal that reject() sets off, so `cancel` must bear a second call.
QDialogButtonBox* okCancel(QDialog& dialog, std::function<void()> ok, std::function<void()> cancel) {
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, [&dialog, ok = std::move(ok)] {
        // The presenter acts while the dialog is still open. `ok` returns nothing, so it cannot
        // keep the dialog from closing.
        ok();
        dialog.accept();
    });
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, [&dialog, cancel] {
        cancel();
        dialog.reject();
    });
    // Escape and the title bar's close button reject the dialog without passing through the button
    // box; this connection brings them to the presenter too.
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [cancel] { cancel(); });
    return box;
}

/// Registers the view of the sheets of type `Sheet`: its dialog over the window the port names,
/// else over the editor window in front.
template <class Sheet, class Dialog> void registerSheetDialog(QtUserInterface& ui, Context& context) {
    // Looked up each time a sheet opens, not at registration, because the front window changes.
    // The context is held by reference and must outlive the registered view.
    auto front = [&context]() -> QWidget* {
        auto* windows = context.find<PatchListWindows>();
        return windows ? windows->frontWindow() : nullptr;
    };
    // The dialog lives on this function's stack, so it exists just for the run of execSheet, and
    // the sheet it refers to must last as long.
    ui.registerSheetView<Sheet>(front, [](Sheet& sheet, QWidget* parent) {
        Dialog dialog(sheet, parent);
        return execSheet(dialog);
    });
}

} // namespace

// --- add patches -----------------------------------------------------------------------------

AddPatchSheetDialog::AddPatchSheetDialog(AddPatchSheetPresenter& sheet, QWidget* parent)
    : QDialog(parent)
    , sheet_(sheet) {
    setObjectName("AddPatchSheet");
    setWindowTitle(tr("Add Patches"));
    auto* form = new QFormLayout;
    auto* quantity = new QLineEdit(q(sheet.quantityText()), this);
    quantity->setObjectName("quantity");
    quantity->setEnabled(sheet.quantityEditable());
    auto* start = new QLineEdit(q(sheet.patchStartText()), this);
    start->setObjectName("patchStart");
    auto* ascii = new QLineEdit(q(sheet.ascii()), this);
    ascii->setObjectName("displayStart");
    ascii->setToolTip(tr("The display text of the first new patch; the next ones count on from it"));
    auto* useBS = new QCheckBox(tr("Use the bank's bank select"), this);
    useBS->setObjectName("useBS");
    useBS->setChecked(sheet.useBS());
    form->addRow(tr("Quantity:"), quantity);
    form->addRow(tr("First program number:"), start);
    form->addRow(tr("First display text:"), ascii);
    form->addRow(QString(), useBS);
    // The delimiter row appears only when the presenter asks for it. The items keep the order of
    // kDelimiterTitles, because the item's index itself is the presenter's delimiter value.
    if (sheet.delimsShown()) {
        auto* delim = new QComboBox(this);
        delim->setObjectName("delimiter");
        for (auto t : AddPatchSheetPresenter::kDelimiterTitles)
            delim->addItem(q(t));
        delim->setCurrentIndex(sheet.delimiter());
        connect(delim, &QComboBox::activated, this, [this](int i) { sheet_.setDelimiter(i); });
        form->addRow(tr("Names separated by:"), delim);
    }
    // textEdited fires for the user's typing but not for setText. The presenter gets the raw text
    // after each keystroke, so it must cope with half-typed and empty input.
    connect(quantity, &QLineEdit::textEdited, this,
            [this](const QString& t) { sheet_.setQuantityText(t.toStdString()); });
    connect(start, &QLineEdit::textEdited, this,
            [this](const QString& t) { sheet_.setPatchStartText(t.toStdString()); });
    connect(ascii, &QLineEdit::textEdited, this,
            [this](const QString& t) { sheet_.setAscii(t.toStdString()); });
    connect(useBS, &QCheckBox::toggled, this, [this](bool on) { sheet_.setUseBS(on); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(
        *this, [this] { sheet_.ok(); }, [this] { sheet_.cancel(); }));
}

// --- renumber --------------------------------------------------------------------------------

RenumberSheetDialog::RenumberSheetDialog(RenumberSheetPresenter& sheet, QWidget* parent)
    : QDialog(parent)
    , sheet_(sheet) {
    setObjectName("RenumberSheet");
    setWindowTitle(tr("Renumber Patches"));
    auto* form = new QFormLayout;
    auto* start = new QLineEdit(q(sheet.patchStartText()), this);
    start->setObjectName("patchStart");
    auto* ascii = new QLineEdit(q(sheet.ascii()), this);
    ascii->setObjectName("displayStart");
    form->addRow(tr("First program number:"), start);
    form->addRow(tr("First display text:"), ascii);
    auto* all = new QRadioButton(tr("All patches"), this);
    all->setObjectName("renumberAll");
    auto* selected = new QRadioButton(tr("Selected patches"), this);
    selected->setObjectName("renumberSelected");
    auto* group = new QButtonGroup(this);
    // The button ids are the presenter's choiceRow values: a click on "Selected patches" sends 1
    // to setChoiceRow. A choiceRow other than 0 shows as "Selected patches".
    group->addButton(all, 0);
    group->addButton(selected, 1);
    (sheet.choiceRow() == 0 ? all : selected)->setChecked(true);
    form->addRow(QString(), all);
    form->addRow(QString(), selected);
    connect(start, &QLineEdit::textEdited, this,
            [this](const QString& t) { sheet_.setPatchStartText(t.toStdString()); });
    connect(ascii, &QLineEdit::textEdited, this,
            [this](const QString& t) { sheet_.setAscii(t.toStdString()); });
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { sheet_.setChoiceRow(id); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(
        *this, [this] { sheet_.ok(); }, [this] { sheet_.cancel(); }));
}

// --- copy ------------------------------------------------------------------------------------

CopySheetDialog::CopySheetDialog(CopySheetPresenter& sheet, QWidget* parent)
    : QDialog(parent)
    , sheet_(sheet)
    , order_(new QTableWidget(0, 0, this)) {
    setObjectName("CopySheet");
    setWindowTitle(tr("Copy Patch Names"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Fields to copy:"), this));
    auto* boxes = new QHBoxLayout;
    // The position of a title is the tag passed to field and setField, so "Bank Select" is tag 2.
    // Reordering the titles would attach the boxes to the wrong fields.
    static constexpr const char* kFieldTitles[] = {"Name", "Program Number", "Bank Select", "Display"};
    for (int tag = 0; tag < 4; ++tag) {
        auto* box = new QCheckBox(tr(kFieldTitles[tag]), this);
        box->setObjectName(QStringLiteral("field%1").arg(tag));
        // Set before the signal is connected, so filling in the starting state does not write back
        // or rebuild the columns.
        box->setChecked(sheet.field(tag));
        // `tag` is captured by value, as the loop variable is gone when the box is clicked. The
        // columns are rebuilt after setField because the presenter's column list may have changed.
        connect(box, &QCheckBox::toggled, this, [this, tag](bool on) {
            sheet_.setField(tag, on);
            rebuildColumns();
        });
        boxes->addWidget(box);
    }
    layout->addLayout(boxes);
    layout->addWidget(new QLabel(tr("Order (drag the column headers):"), this));
    order_->setObjectName("columnOrder");
    order_->horizontalHeader()->setSectionsMovable(true);
    order_->verticalHeader()->hide();
    // Only the header shows: each title whole, nothing to scroll.
    order_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    order_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    order_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    order_->horizontalHeader()->setStretchLastSection(true);
    // `from` and `to` are visual positions. They match the presenter's column indexes because
    // rebuildColumns puts the header back in logical order after each move: dragging the first of
    // three columns to the end gives moveColumn(0, 2).
    connect(order_->horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        // rebuildColumns moves sections itself, which raises this same signal; without the guard
        // those moves would reach the presenter as if the user had made them.
        if (rebuilding_) return;
        // The presenter's order changes at once, but the rebuild waits for the next turn of the
        // event loop, as the header is still in the middle of reporting its own move.
        sheet_.moveColumn(std::size_t(from), std::size_t(to));
        // Show the presenter's order with the header back in logical order.
        QTimer::singleShot(0, this, [this] { rebuildColumns(); });
    });
    layout->addWidget(order_);
    auto* form = new QFormLayout;
    auto* delim = new QComboBox(this);
    delim->setObjectName("delimiter");
    for (auto t : CopySheetPresenter::kDelimiterTitles)
        delim->addItem(q(t));
    delim->setCurrentIndex(sheet.delimiter());
    connect(delim, &QComboBox::activated, this, [this](int i) { sheet_.setDelimiter(i); });
    form->addRow(tr("Delimiter:"), delim);
    auto* quote = new QCheckBox(tr("Put names in quotes"), this);
    quote->setObjectName("quoteName");
    quote->setChecked(sheet.quoteName());
    connect(quote, &QCheckBox::toggled, this, [this](bool on) { sheet_.setQuoteName(on); });
    form->addRow(QString(), quote);
    auto* bankName = new QCheckBox(tr("Start with the list's name"), this);
    bankName->setObjectName("bankName");
    bankName->setChecked(sheet.bankName());
    connect(bankName, &QCheckBox::toggled, this, [this](bool on) { sheet_.setBankName(on); });
    form->addRow(QString(), bankName);
    layout->addLayout(form);
    layout->addWidget(okCancel(
        *this, [this] { sheet_.ok(); }, [this] { sheet_.cancel(); }));
    // The table was made with no columns, so this gives it its first titles and its size.
    rebuildColumns();
}

// Copies the presenter's column order into the header, then undoes any visual move. After the
// first of three columns was dragged last, the sections show as 1, 2, 0; moving section 0 from
// place 2 to place 0 gives 0, 1, 2, and the later passes find nothing to move.
void CopySheetDialog::rebuildColumns() {
    rebuilding_ = true;
    auto* header = order_->horizontalHeader();
    const auto& cols = sheet_.columns();
    order_->setColumnCount(int(cols.size()));
    for (int i = 0; i < int(cols.size()); ++i) {
        // The table owns its header items and deletes the one being replaced.
        order_->setHorizontalHeaderItem(i, new QTableWidgetItem(q(cols[std::size_t(i)].title)));
        if (header->visualIndex(i) != i) header->moveSection(header->visualIndex(i), i);
    }
    // The frame counts on both sides, and each title adds the width it needs, since the scroll
    // bars are off and a cut title could not be reached.
    int width = 2 * order_->frameWidth();
    for (int i = 0; i < int(cols.size()); ++i)
        width += header->sectionSizeHint(i);
    order_->setMinimumWidth(width);
    order_->setFixedHeight(header->sizeHint().height() + 2 * order_->frameWidth());
    // Cleared last, after the section moves, so that the next sectionMoved is taken as the user's.
    rebuilding_ = false;
}

// --- the windows the window ports make -------------------------------------------------------

PatchListWindows::~PatchListWindows() {
    // Windows still open when the program ends: their presenters go with them.
    auto windows = std::move(windows_);
    // The list was moved into a local first, so a release() that arrives while a window is being
    // destroyed finds windows_ empty and does not touch the list being cleared.
    windows.clear();
}

// Takes ownership and returns a plain pointer that is good until the window has closed. The new
// window counts as the front one at once, without waiting for its onFront, so a sheet opened right
// away has a parent.
PatchListEditorView* PatchListWindows::addEditor(std::unique_ptr<PatchListEditorView> window) {
    auto* w = window.get();
    w->onClosed = [this, w] { release(w); };
    w->onFront = [this, w] { front_ = w; };
    front_ = w;
    windows_.push_back({w->editor().synth(), std::move(window)});
    return w;
}

PatchFinderView* PatchListWindows::addFinder(std::unique_ptr<PatchFinderView> window) {
    auto* w = window.get();
    w->onClosed = [this, w] { release(w); };
    w->onFront = [this, w] { front_ = w; };
    front_ = w;
    // The device's address is stored as the key closeWindowsOf compares.
    windows_.push_back({&w->finder().synth(), std::move(window)});
    return w;
}

// A window not in the list is ignored. front_ is not reset here: as a QPointer it becomes null
// when the widget is deleted.
void PatchListWindows::release(QWidget* window) {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if (it->window.get() != window) continue;
        // Deleted on the next turn: the close event is still being delivered to it.
        it->window.release()->deleteLater();
        // The entry's pointer was given up above, so erasing it deletes no widget. The loop must
        // end here, because the erase invalidates `it`.
        windows_.erase(it);
        return;
    }
}

void PatchListWindows::closeWindowsOf(const ODSynth* synth) {
    // The windows are gathered first because close() can lead to release(), which erases from
    // windows_ and would break a loop over it. The gathered pointers stay usable, as release()
    // only schedules the deletion.
    std::vector<QWidget*> closing;
    for (const auto& e : windows_)
        if (e.synth == synth) closing.push_back(e.window.get());
    for (QWidget* w : closing)
        w->close();
}

// Both kinds of window share one list, so the cast picks out the editors, in the order they were
// added; finders() does the same for its kind.
std::vector<PatchListEditorView*> PatchListWindows::editors() const {
    std::vector<PatchListEditorView*> out;
    for (const auto& e : windows_)
        if (auto* w = qobject_cast<PatchListEditorView*>(e.window.get())) out.push_back(w);
    return out;
}

std::vector<PatchFinderView*> PatchListWindows::finders() const {
    std::vector<PatchFinderView*> out;
    for (const auto& e : windows_)
        if (auto* w = qobject_cast<PatchFinderView*>(e.window.get())) out.push_back(w);
    return out;
}

void preparePatchListWindows(Context& context) {
    // What the windows' presenters use when they go must outlive the windows, which are
    // destroyed with the context in reverse order of creation.
    (void)context.instance<ODDragDictionary>();
    (void)context.instance<GlobalPrefs>();
    (void)context.instance<PatchListWindows>();
}

std::shared_ptr<PatchListWindowPort> newPatchListWindow(Context& context, const ODPatchListPtr& list,
                                                        int channel) {
    // Checked before anything is made, so a null list leaves no presenter or window behind.
    if (!list) return nullptr;
    auto editor = std::make_shared<PatchListEditorPresenter>(context, list, channel);
    auto* window = context.instance<PatchListWindows>().addEditor(
        std::make_unique<PatchListEditorView>(context, editor));
    // The caller gets the presenter, shared with the window, and not the window itself. A caller
    // that holds on to it keeps the presenter alive after the window closes.
    return window->editorPtr();
}

std::shared_ptr<PatchFinderWindowPort> newFinderWindow(Context& context, ODSynth& synth) {
    auto finder = std::make_shared<PatchFinderPresenter>(context, synth);
    auto* window =
        context.instance<PatchListWindows>().addFinder(std::make_unique<PatchFinderView>(context, finder));
    return window->finderPtr();
}

// Each line ties a presenter type to the dialog that shows it; a new kind of sheet needs its own
// line here.
void registerPatchListSheetViews(QtUserInterface& ui, Context& context) {
    registerSheetDialog<AddPatchSheetPresenter, AddPatchSheetDialog>(ui, context);
    registerSheetDialog<RenumberSheetPresenter, RenumberSheetDialog>(ui, context);
    registerSheetDialog<CopySheetPresenter, CopySheetDialog>(ui, context);
}

void closePatchListWindowsOf(Context& context, const ODSynth& synth) {
    // With no PatchListWindows in the context there is nothing to close, so the null result simply
    // ends the call.
    if (auto* windows = context.find<PatchListWindows>()) windows->closeWindowsOf(&synth);
}

bool openTextInDesktopEditor(const std::string& text) {
    // A file of our own with an unguessable name; it is left for the editor to read.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/Ondrelle-XXXXXX.txt"));
    // Otherwise the file would be deleted when `file` goes out of scope at the return, perhaps
    // before the editor has read it.
    file.setAutoRemove(false);
    if (!file.open()) {
        ODLog("copy: no temporary file for the text editor: " + file.errorString().toStdString());
        return false;
    }
    const auto written = file.write(text.data(), qint64(text.size()));
    // Closed before the desktop is asked to open it, so buffered text is on disk and the file is
    // no longer held open. The name stays available after closing.
    file.close();
    // Catches both an error, reported as -1, and a short write. An empty text passes, with 0 equal
    // to 0, and opens an empty file.
    if (written != qint64(text.size())) {
        ODLog("copy: the text for the text editor could not be written to " + file.fileName().toStdString());
        // Automatic removal is off, so the partial file has to be deleted by hand.
        QFile::remove(file.fileName());
        return false;
    }
    // Success means the desktop took the request; the call does not wait for the editor to read
    // the file or to close.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.fileName()))) {
        ODLog("copy: the desktop could not open " + file.fileName().toStdString());
        return false;
    }
    return true;
}

} // namespace ondrelle::gui
