/*
 * Edits one patch list of a device as a table, from single cells and sorting to text import and
 * drag and drop. Commands that change the rows as a whole do so inside an undo step and then call
 * reloadTable(), which marks the cached rows stale, repairs the selection and queues the view's
 * callbacks. A Batch holds those callbacks back until the outermost command is done. Rows are list
 * indexes, so the cache, the selection and the current row must match the list before the view
 * reads them. Paste and text drops share importText(), and selections made by the user or a
 * command go through applySelection().
 */
#include "editors/PatchListEditorPresenter.h"

#include "editors/AddPatchSheetPresenter.h"
#include "editors/CopySheetPresenter.h"
#include "editors/PatchFinderPresenter.h"
#include "editors/PatchSorting.h"
#include "editors/PatchText.h"
#include "editors/RenumberSheetPresenter.h"
#include "midi/GlobalPrefs.h"
#include "midi/MIDIFilePlayer.h"
#include "midi/RMIDIMsg.h"
#include "midi/SynthPrefs.h"
#include "model/ModelNotifications.h"
#include "model/ModelUndo.h"
#include "model/ODBank.h"
#include "model/ODDisplayStringGenerator.h"
#include "model/ODDragDictionary.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Log.h"
#include "util/SettingsKeys.h"
#include "util/StringExtensions.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <unordered_set>

namespace ondrelle {

/// Holds back the view's callbacks while a command runs, so the table reloads once.
class PatchListEditorPresenter::Batch {
public:
    explicit Batch(PatchListEditorPresenter& c)
        : c_(c) {
        ++c_.batchDepth_;
    }
    // Batches nest: paste() holds one while importText() opens another. The inner destructor takes
    // the depth from 2 to 1 and does nothing more; the outer one reaches 0 and delivers what was
    // queued.
    ~Batch() {
        if (--c_.batchDepth_ == 0) c_.flush();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    PatchListEditorPresenter& c_;
};

namespace {
// Callers add in 64 bits and clamp afterwards, so counting up from 2147483647 stays at that value
// instead of overflowing an int.
int clampToInt(std::int64_t v) {
    return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

/// Text of a bank select cell that may enter the model: "-" or a number from 0 to 127.
bool acceptableBankSelectText(std::string_view text) {
    if (text == "-") return true;
    // A MIDI data byte has seven bits, so 127 is accepted and 128 is refused.
    const int v = intValue(text);
    return v >= 0 && v <= 127;
}
} // namespace

// A null list is accepted and leaves synth_ null as well, which is why later code tests both. The
// list watch gets the test for whether the list is still in the document and the action that
// closes the window. The observers capture this and are kept in members, so their registrations
// belong to the editor.
PatchListEditorPresenter::PatchListEditorPresenter(Context& context, const ODPatchListPtr& list, int channel)
    : context_(context)
    , list_(list)
    , synth_(list ? list->synth() : nullptr)
    , channel_(channel)
    , window_(context)
    , audition_(context, this, [this] { notifyState(); })
    , listWatch_(
          context.eventLoop(), [this] { return listInDocument(); },
          [this] {
              if (view_.close) view_.close();
          }) {
    noteListObserver_ =
        context_.notifications().addObserver(notifications::noteListUpdate, [this](const Notification& n) {
            if (!synth_ || n.object != synth_) return;
            buildNoteListPopUp();
            notifyState();
        });
    // The window shows its list's name, which follows a rename of the bank through the registry.
    patchListObserver_ =
        context_.notifications().addObserver(notifications::patchlistUpdate, [this](const Notification& n) {
            if (!synth_ || n.object != synth_) return;
            listWatch_.check();
            auto list = patchList();
            const std::string title = list ? list->name() : std::string();
            // The notification covers the whole device, so most windows find their title
            // unchanged. They stop here without bothering the view.
            if (title == title_) return;
            title_ = title;
            notifyState();
        });
    // Undo shows its result at once, also in the key window (a change made elsewhere waits).
    undoObserver_ = context_.notifications().addObserver(
        notifications::undoApplied,
        [this](const Notification&) {
            if (synth_) listWatch_.check();
            // Undo may have added, removed or reordered patches, so the old row numbers are
            // discarded instead of repaired. The batch joins the menu rebuild and the table reload
            // into one round of callbacks, and the waiting reload flag is cleared because this
            // reload replaces it.
            Batch batch(*this);
            auto list = patchList();
            title_ = list ? list->name() : std::string();
            staleWhileKey_ = false;
            resetCurrent();
            selection_.clear();
            buildNoteListPopUp();
            reloadTable();
        },
        synth_);
}

PatchListEditorPresenter::~PatchListEditorPresenter() {
    // A drag that started here must not reach this editor after it is gone.
    auto& dd = context_.instance<ODDragDictionary>();
    if (const auto* drag = dd.get<PatchDrag>(); drag && drag->sender == this) dd.reset();
}

// --- window events ---------------------------------------------------------------------------

void PatchListEditorPresenter::windowDidLoad() {
    // The title, the note list menu and the audition controls are filled before the batch ends, so
    // the view's first callbacks find them ready.
    Batch batch(*this);
    auto list = patchList();
    title_ = list ? list->name() : std::string();
    buildNoteListPopUp();
    noteListEnabled_ = false;
    audition_.load();
    reloadTable();
}

// The window in front decides where MIDI goes: its channel is put into the MIDI thread state and
// its device becomes the active one. The title is read again in case the list was renamed
// meanwhile.
void PatchListEditorPresenter::windowDidBecomeMain() {
    auto list = patchList();
    title_ = list ? list->name() : std::string();
    context_.instance<RMIDIThreadState>().setChannel(channel_);
    if (synth_) context_.instance<GlobalPrefs>().setActiveSynth(synth_);
    notifyState();
}

void PatchListEditorPresenter::windowDidBecomeKey() {
    isKey_ = true;
}

// The key flag is cleared before the postponed reload, so a list change reported during that
// reload is handled directly and not postponed again.
void PatchListEditorPresenter::windowDidResignKey() {
    isKey_ = false;
    window_.windowDidResignKey();
    if (staleWhileKey_) {
        staleWhileKey_ = false;
        reloadTable();
    }
}

void PatchListEditorPresenter::windowClosing() {
    listWatch_.windowClosed();
    if (auto list = patchList()) list->closingWindow();
}

// A list counts as present if the device finds this very object under its name, or if a bank still
// uses it. The second test covers a list whose name leads to another object or to none.
bool PatchListEditorPresenter::listInDocument() const {
    auto list = patchList();
    if (!list || !synth_) return false;
    if (synth_->patchListNamed(list->name()) == list) return true;
    const auto& banks = synth_->allBanks();
    return std::any_of(banks.begin(), banks.end(),
                       [&](const ODBankPtr& b) { return b->patchList() == list; });
}

void PatchListEditorPresenter::bringToFront() {
    if (view_.bringToFront) view_.bringToFront();
}

// Without a view callback the window counts as visible.
bool PatchListEditorPresenter::isVisible() const {
    return view_.isVisible ? view_.isVisible() : true;
}

// Row numbers and the current patch belong to the old list, so they are cleared before the reload.
// The batch lets the view see the new title and the new rows together.
void PatchListEditorPresenter::setPatchList(const ODPatchListPtr& list) {
    Batch batch(*this);
    list_ = list;
    resetCurrent();
    selection_.clear();
    title_ = list ? list->name() : std::string();
    reloadTable();
}

// While this is the key window the change is just noted, so the table is not rebuilt under the
// user's hands. windowDidResignKey() then does the reload, and an undo or a command of this editor
// does it sooner.
void PatchListEditorPresenter::patchlistHasChanged() {
    if (isKey_) {
        staleWhileKey_ = true;
        return;
    }
    reloadTable();
}

// --- state -----------------------------------------------------------------------------------

std::string PatchListEditorPresenter::counter() const {
    auto list = patchList();
    return std::to_string(list ? list->count() : 0);
}

// The values follow the field order of Row. Both rows() and setCellText() use this, so a row
// refreshed alone has the same texts as one built with the whole table.
PatchListEditorPresenter::Row PatchListEditorPresenter::rowOf(const ODPatch& p) const {
    return {std::to_string(p.patchNum()), p.bankSelect().bankSelectString(0),
            p.bankSelect().bankSelectString(32), p.displayID(), std::string(p.name())};
}

// The texts are built on the first call after reloadTable(), in list order, so a row number serves
// both the cache and the list. The returned reference must not be kept across a list change.
const std::vector<PatchListEditorPresenter::Row>& PatchListEditorPresenter::rows() const {
    if (rowsDirty_) {
        rows_.clear();
        if (auto list = patchList()) {
            rows_.reserve(list->count());
            for (const auto& p : list->patches())
                rows_.push_back(rowOf(*p));
        }
        rowsDirty_ = false;
    }
    return rows_;
}

// A row outside the table or an unknown column gives an empty text, so the view may ask with a row
// number that has just gone out of range.
std::string PatchListEditorPresenter::cellText(int row, std::string_view column) const {
    const auto& all = rows();
    if (row < 0 || std::size_t(row) >= all.size()) return {};
    const Row& r = all[std::size_t(row)];
    if (column == "patchNum") return r.patchNum;
    if (column == "bs0") return r.bs0;
    if (column == "bs32") return r.bs32;
    if (column == "displayID") return r.displayID;
    if (column == "name") return r.name;
    return {};
}

// Needed after a change to the number or order of patches. The cache is marked stale and the
// selection repaired before flush(), because the view may read both at once when no batch is open.
void PatchListEditorPresenter::reloadTable() {
    staleWhileKey_ = false;
    rowsDirty_ = true;
    fixSelection();
    pendingReload_ = true;
    pendingState_ = true;
    flush();
}

void PatchListEditorPresenter::notifyState() {
    pendingState_ = true;
    flush();
}

// Rows go before state, so the table has its new length when the view updates counters and
// selection. Each flag is cleared before its callback runs; a request made from inside the
// callback then survives instead of being wiped afterwards.
void PatchListEditorPresenter::flush() {
    if (batchDepth_ > 0) return;
    if (pendingReload_) {
        pendingReload_ = false;
        if (view_.reloadRows) view_.reloadRows();
    }
    if (pendingState_) {
        pendingState_ = false;
        if (view_.stateChanged) view_.stateChanged();
    }
}

void PatchListEditorPresenter::markModified() {
    if (synth_) synth_->markEdited();
}

// Selected rows are positions and are dropped once they lie past the end. The lower bound needs no
// test, since rows enter selection_ through normalizedRows().
void PatchListEditorPresenter::fixSelection() {
    auto list = patchList();
    const int count = list ? int(list->count()) : 0;
    selection_.erase(
        std::remove_if(selection_.begin(), selection_.end(), [count](int r) { return r >= count; }),
        selection_.end());
    // The current row follows its patch; a patch that left the list is no longer current.
    auto current = currentPatch_.lock();
    if (!current || !list) {
        resetCurrent();
        return;
    }
    if (currentIndex_ >= 0 && currentIndex_ < count &&
        list->patchAtIndex(std::size_t(currentIndex_)) == current)
        return;
    // The patch is no longer at its old row, so it is searched for by address. If a sort took it
    // from row 2 to row 7, currentIndex_ becomes 7.
    const std::int32_t at = list->indexOfPatch(current.get());
    if (at < 0 || at >= count) {
        resetCurrent();
        return;
    }
    currentIndex_ = at;
}

// Index and patch are set or cleared together, so currentIndex_ is not left pointing at a row
// without a patch. The patch is held weakly and may vanish with the list, which is why readers
// lock it and test the result.
void PatchListEditorPresenter::makeCurrent(int row) {
    auto list = patchList();
    auto p = list && row >= 0 ? list->patchAtIndex(std::size_t(row)) : nullptr;
    if (!p) {
        resetCurrent();
        return;
    }
    currentIndex_ = row;
    currentPatch_ = p;
}

void PatchListEditorPresenter::resetCurrent() {
    currentIndex_ = -1;
    currentPatch_.reset();
}

// Gives the form that the selection, renumbering and deletion rely on: in range, ascending,
// without duplicates. With 5 patches, {4, -1, 2, 4, 9} becomes {2, 4}. Without a list the count is
// 0 and the result is empty.
std::vector<int> PatchListEditorPresenter::normalizedRows(const std::vector<int>& rows) const {
    auto list = patchList();
    const int count = list ? int(list->count()) : 0;
    std::vector<int> out;
    out.reserve(rows.size());
    for (int r : rows)
        if (r >= 0 && r < count) out.push_back(r);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Entry 0 is "None" and has no counterpart in noteLists_, so menu entry i belongs to noteLists_[i
// - 1]. The two vectors must be rebuilt together to keep that offset.
void PatchListEditorPresenter::buildNoteListPopUp() {
    noteListItems_.assign(1, "None");
    noteLists_.clear();
    if (synth_)
        for (const auto& nl : synth_->noteLists()) {
            noteListItems_.push_back(nl->name());
            noteLists_.push_back(nl);
        }
    noteListSelection_ = 0;
}

// --- edits -----------------------------------------------------------------------------------

bool PatchListEditorPresenter::setCellText(int row, std::string_view column, const std::string& text) {
    auto list = patchList();
    auto p = list && row >= 0 ? list->patchAtIndex(std::size_t(row)) : nullptr;
    if (!p) return false;
    auto step = editStep(synth_, column == "name"        ? "Rename Patch"
                                 : column == "displayID" ? "Change Display Number"
                                 : column == "patchNum"  ? "Change Program Number"
                                                         : "Change Bank Select");
    if (column == "patchNum") {
        p->setPatchNum(intValue(text));
    } else if (column == "bs0" || column == "bs32") {
        // The table shows "-" or 0-127; anything else would put a byte on the wire that is not
        // MIDI data, so the cell keeps its value.
        if (!acceptableBankSelectText(text)) return false;
        // The bank select is changed in a copy and set back whole, so editing one of its two
        // values keeps the other.
        ODBankSelect bs = p->bankSelect();
        bs.setBankSelectFromString(column == "bs0" ? 0 : 32, text);
        p->setBankSelect(bs);
        list->updateBankSelectState();
        markModified();
    } else if (column == "displayID") {
        p->setDisplayID(text);
    } else if (column == "name") {
        p->setName(text);
    } else {
        return false;
    }
    // One cell edit leaves the number and order of rows alone, so the cached row is replaced and
    // the view redraws just that row. A stale cache is left as it is, because the next rows() call
    // rebuilds it from the list.
    if (!rowsDirty_ && std::size_t(row) < rows_.size()) {
        rows_[std::size_t(row)] = rowOf(*p);
        if (view_.reloadRow) view_.reloadRow(row);
    }
    return true;
}

// --- selection and audition ------------------------------------------------------------------

void PatchListEditorPresenter::selectionDidChange(std::vector<int> rows, int selectedRow) {
    applySelection(std::move(rows), selectedRow, true);
}

// Stores the valid rows, picks the current one, sets the note list menu and, if asked, auditions.
// With 8 patches, rows {5, 2, 9} and selectedRow 9, the selection becomes {2, 5} and row 5 is
// current, as 9 is out of range. With selectedRow -1 the last reported row counts, not the
// highest: {5, 2} makes row 2 current.
void PatchListEditorPresenter::applySelection(std::vector<int> rows, int selectedRow, bool audition) {
    const bool hasChosen = selectedRow >= 0 && std::find(rows.begin(), rows.end(), selectedRow) != rows.end();
    if (!hasChosen) selectedRow = rows.empty() ? -1 : rows.back();
    selection_ = normalizedRows(rows);
    if (std::find(selection_.begin(), selection_.end(), selectedRow) == selection_.end())
        selectedRow = selection_.empty() ? -1 : selection_.back();
    noteListSelection_ = 0;
    noteListEnabled_ = false;
    // The state change is requested early so that the returns below are covered too. The batch
    // delays the callback until this method ends, when the current patch and the menu choice are
    // settled.
    Batch batch(*this);
    notifyState();
    if (selection_.empty()) return;
    if (selectedRow != currentIndex_ || !currentPatch_.lock()) makeCurrent(selectedRow);
    auto patch = currentPatch_.lock();
    if (selection_.size() > 1 || !patch) return;
    noteListEnabled_ = true;
    if (auto nl = patch->noteList())
        for (std::size_t i = 1; i < noteListItems_.size(); ++i)
            if (noteListItems_[i] == nl->name()) {
                noteListSelection_ = int(i);
                break;
            }
    if (!audition) return;
    // A running file is stopped even with MIDI off. The patch change goes out before the audition
    // file is requested, so that the file is heard with the newly selected patch.
    if (context_.instance<MIDIFilePlayer>().isPlaying())
        context_.notifications().post(notifications::stopPlay, this);
    if (!context_.settings().boolForKey(keys::midiOn)) return;
    if (synth_) patch->sendPatchChange(*synth_);
    if (context_.instance<GlobalPrefs>().auditionSwitch() != 0 && synth_ && synth_->prefs().synthPort())
        context_.notifications().post(notifications::playMIDIFile, this);
}

// --- commands --------------------------------------------------------------------------------

void PatchListEditorPresenter::headerClicked(std::string_view column, bool modifier) {
    const auto rule = patch_sort::editorRule(column, modifier);
    auto list = patchList();
    if (rule == patch_sort::Rule::None || !list) return;
    Batch batch(*this);
    auto step = editStep(synth_, "Sort Patches");
    // The sorted array replaces the list's contents as a whole. The following reload then finds
    // the current patch again at its new row.
    list->setPatches(patch_sort::sorted(list->patches(), rule));
    reloadTable();
    markModified();
}

// Appends patches numbered upwards from the sheet's start value: start 10 and three patches give
// 10, 11 and 12. The sheet runs before the undo step is opened, so Cancel leaves no trace in the
// undo history.
void PatchListEditorPresenter::newPatch() {
    auto list = patchList();
    if (!list) return;
    auto& sheet = context_.instance<AddPatchSheetPresenter>();
    sheet.setDefaults();
    if (!sheet.runInWindowShowDelims(false)) return;
    const int n = sheet.numPatches();
    const std::int64_t start = sheet.patchStart();
    const std::string s = sheet.ascii();
    const bool useBS = sheet.useBS();
    auto step = editStep(synth_, undo::countedName("New", std::size_t(std::max(n, 0)), "Patch", "Patches"));
    const std::size_t c = list->count();
    auto& generator = context_.instance<ODDisplayStringGenerator>();
    // The generator is a shared object of the context, so its start text is set before this loop
    // asks for the next one. The first patch takes the start text itself, and next() serves the
    // patches after it.
    generator.set(s);
    const ODBankSelect ownerBS = list->ownerBankSelect();
    ODPatchArray patches = list->patches();
    patches.reserve(patches.size() + std::size_t(n));
    for (int i = 0; i < n; ++i) {
        auto p = ODPatch::create();
        // An empty start text has no number to count from: the new patches get no display text.
        if (!s.empty()) p->setDisplayID(i == 0 ? s : generator.next());
        p->setPatchNum(clampToInt(start + i));
        if (useBS) p->setBankSelect(ownerBS);
        patches.push_back(std::move(p));
    }
    Batch batch(*this);
    list->setPatches(patches);
    reloadTable();
    if (n > 0) {
        // The old count is the index of the first new patch: in a list of 10, row 10 is selected
        // and scrolled into view. This has to follow the reload, since the row did not exist
        // before.
        applySelection({int(c)}, int(c), true);
        if (view_.scrollToRow) view_.scrollToRow(int(c));
    }
    markModified();
}

// Numbers either the whole list or the selected rows. The count follows the position among the
// chosen rows, not the row number, so rows 2 and 5 with start 10 get 10 and 11.
void PatchListEditorPresenter::renum() {
    auto list = patchList();
    if (!list) return;
    auto& sheet = context_.instance<RenumberSheetPresenter>();
    sheet.setDefaults();
    if (!sheet.runInWindow()) return;
    const std::int64_t start = sheet.patchStart();
    const std::string s = sheet.ascii();
    std::vector<int> rows;
    if (sheet.renumberAll()) {
        rows.resize(list->count());
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = int(i);
    } else {
        rows = normalizedRows(selection_);
    }
    if (rows.empty()) return;
    auto& generator = context_.instance<ODDisplayStringGenerator>();
    generator.set(s);
    Batch batch(*this);
    auto step = editStep(synth_, undo::countedName("Renumber", rows.size(), "Patch", "Patches"));
    for (std::size_t k = 0; k < rows.size(); ++k) {
        auto p = list->patchAtIndex(std::size_t(rows[k]));
        if (!p) continue;
        // An empty start text clears the display texts of the chosen patches instead of keeping
        // the old ones.
        if (s.empty())
            p->setDisplayID(std::string());
        else
            p->setDisplayID(k == 0 ? s : generator.next());
        p->setPatchNum(clampToInt(start + std::int64_t(k)));
    }
    reloadTable();
    markModified();
}

void PatchListEditorPresenter::deletePatch() {
    removeIndexedPatches(selection_);
}

bool PatchListEditorPresenter::keyDown(EditorKey key) {
    // The window handler sees the key first and may use it up, so a Delete that it takes does not
    // reach the patches.
    if (window_.keyDown(key)) return true;
    // While a cell is being edited the Delete key belongs to its text.
    if (key != EditorKey::Delete || window_.isEditing()) return false;
    deletePatch();
    return true;
}

// Also called by dropPatches() of another editor once it has taken over patches dragged from here.
// The rows are checked before the undo step is opened, so a call without a valid row changes
// nothing.
void PatchListEditorPresenter::removeIndexedPatches(const std::vector<int>& rows) {
    auto list = patchList();
    if (!list) return;
    Batch batch(*this);
    const auto valid = normalizedRows(rows);
    if (valid.empty()) return;
    auto step = editStep(synth_, undo::countedName("Delete", valid.size(), "Patch", "Patches"));
    std::vector<std::size_t> indexes(valid.begin(), valid.end());
    list->deleteIndexedPatches(indexes);
    // The deleted rows are no longer selected, and the remaining ones have moved up, so selection
    // and current row are cleared rather than adjusted.
    resetCurrent();
    selection_.clear();
    reloadTable();
    markModified();
}

// Selects the patches whose names contain the search text. Text and names go through the same
// folding, so they are compared in one form. The old selection is cleared first without audition,
// and it stays cleared when nothing matches.
void PatchListEditorPresenter::findPatches() {
    auto list = patchList();
    if (!list) return;
    applySelection({}, -1, false);
    if (findText_.empty()) return;
    const std::string needle = patch_sort::foldedKey(findText_);
    std::vector<int> found;
    const auto& patches = list->patches();
    for (std::size_t i = 0; i < patches.size(); ++i)
        if (patch_sort::foldedKey(patches[i]->name()).find(needle) != std::string::npos)
            found.push_back(int(i));
    if (found.empty()) return;
    // The selection is made in a later turn of the event loop, when this editor may be gone. The
    // weak token expires with it, so the posted call returns before touching a member. Row numbers
    // that have gone out of date by then are filtered in applySelection().
    std::weak_ptr<int> alive = lifetime_;
    context_.eventLoop().post([this, alive, found = std::move(found)]() mutable {
        if (alive.expired()) return;
        if (view_.makeTableFirstResponder) view_.makeTableFirstResponder();
        const int last = found.back();
        applySelection(std::move(found), last, true);
        if (!selection_.empty() && view_.scrollToRow) view_.scrollToRow(selection_.front());
    });
}

void PatchListEditorPresenter::copy() {
    if (view_.clearPasteboard) view_.clearPasteboard();
    const std::string text = stringOfNames();
    // The text is empty without a list or after Cancel in the copy sheet, and then nothing is
    // written or opened.
    if (text.empty()) return;
    if (view_.setPasteboardText) view_.setPasteboardText(text);
    if (context_.settings().boolForKey(keys::useTextEditForExport) && view_.openInTextEditor)
        view_.openInTextEditor(text);
}

void PatchListEditorPresenter::paste() {
    if (!view_.pasteboardText) return;
    const auto text = view_.pasteboardText();
    auto list = patchList();
    if (!text || !list) return;
    Batch batch(*this);
    auto step = editStep(synth_, "Paste");
    const std::size_t before = list->count();
    // The count as target row means the end of the list, because no patch has that index.
    importPatchesFromStringToIndex(*text, int(list->count()));
    // The number of names is known after the import, so the step gets its name last. Going from 10
    // to 13 patches counts 3; the min() keeps the unsigned subtraction from wrapping if the list
    // became shorter.
    step.setName(
        undo::countedName("Paste", list->count() - std::min(before, list->count()), "Name", "Names"));
    reloadTable();
    markModified();
}

// Menu entry 0 removes the note list and entry 2 takes noteLists_[1]. If that note list no longer
// exists, the method returns without touching the patch. Choosing the list already in use opens no
// undo step and does not mark the document as edited.
void PatchListEditorPresenter::setNotelist(int index) {
    auto patch = currentPatch_.lock();
    if (!patch || index < 0 || std::size_t(index) >= noteListItems_.size()) return;
    ODNoteListPtr chosen;
    if (index > 0) {
        chosen = noteLists_[std::size_t(index - 1)].lock();
        if (!chosen) return;
    }
    noteListSelection_ = index;
    if (patch->noteList() != chosen) {
        auto step = editStep(synth_, "Set Note List");
        patch->setNoteList(chosen);
        // The model's setter leaves edit marking to its callers; the choice is an edit of the document.
        markModified();
    }
    notifyState();
}

// --- text import and copy --------------------------------------------------------------------

bool PatchListEditorPresenter::importingFromGigaFile(std::string_view text) {
    return patch_text::isGigaList(text);
}

std::vector<std::string> PatchListEditorPresenter::patchesFromGigaFile(std::string_view text) {
    return patch_text::gigaNames(text);
}

// The line ends are unified before the format is examined, so the readers in importText() deal
// with a single terminator.
void PatchListEditorPresenter::importPatchesFromStringToIndex(std::string_view text, int row) {
    if (text.empty()) return;
    importText(standardizeTeminatorsTo(text, '\r'), row);
}

void PatchListEditorPresenter::importText(const std::string& t, int row) {
    auto list = patchList();
    if (!list) return;
    const std::size_t c = list->count();
    // The insert position is remembered as a patch, not as a number, and before the sheet runs. A
    // row at or past the end gives null.
    const ODPatchPtr before =
        row >= 0 && std::size_t(row) < c ? list->patchAtIndex(std::size_t(row)) : nullptr;
    auto& sheet = context_.instance<AddPatchSheetPresenter>();
    std::vector<std::string> names;
    bool haveNames = false;
    // The two known formats are tried before plain text. A Giga list brings its own names, so the
    // sheet is told their count and asks for no delimiter; a Cakewalk list is imported completely
    // by its own method, without the sheet.
    if (importingFromGigaFile(t)) {
        names = patchesFromGigaFile(t);
        sheet.setNumPatches(int(names.size()));
        haveNames = true;
    } else if (importingFromCakewalkToIndex(t, row)) {
        return;
    }
    // The sheet keeps the values of its last run; Cancel never imports.
    if (!sheet.runInWindowShowDelims(!haveNames)) return;
    if (!haveNames) names = stringsFromTextFile(t, sheet.delimiter());
    if (names.empty()) return;
    const std::string& ascii = sheet.ascii();
    // Display text and program number count separately. Display start 1 and patch start 0 give the
    // third name the display number 3 and program number 2.
    const std::int64_t a = intValue(ascii);
    const std::int64_t p = sheet.patchStart();
    auto step = editStep(synth_, undo::countedName("Import", names.size(), "Name", "Names"));
    ODPatchArray patches;
    patches.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto patch = ODPatch::create();
        patch->setName(names[i]);
        patch->setPatchNum(clampToInt(p + std::int64_t(i)));
        // An empty display start text gives no display texts, as New does.
        if (!ascii.empty()) patch->setDisplayID(patch_text::paddedNumber(a + std::int64_t(i)));
        patches.push_back(std::move(patch));
    }
    Batch batch(*this);
    list->insertPatchArrayAfterPatch(patches, before.get());
    reloadTable();
    // The position is looked up after the insert instead of being worked out from the row, so the
    // selection is right wherever the list put the patches.
    const std::int32_t first = list->indexOfPatch(patches.front().get());
    if (first >= 0) {
        applySelection({first}, first, true);
        if (view_.scrollToRow) view_.scrollToRow(first);
    }
}

// Returns true when the text was a Cakewalk list and is fully imported, so the caller stops; false
// lets the caller go on with plain text. Program numbers come from the text itself, and the
// display number is the program number plus the display start: number 12 with start 1 shows as 13.
bool PatchListEditorPresenter::importingFromCakewalkToIndex(std::string_view text, int row) {
    auto list = patchList();
    if (!list) return false;
    const auto entries = patch_text::cakewalkEntries(text);
    if (!entries) return false;
    const std::int64_t a = intValue(asciiStart_);
    auto step = editStep(synth_, undo::countedName("Import", entries->size(), "Name", "Names"));
    ODPatchArray patches;
    patches.reserve(entries->size());
    for (const auto& e : *entries) {
        auto patch = ODPatch::create();
        patch->setName(e.name);
        patch->setPatchNum(e.number);
        patch->setDisplayID(patch_text::paddedNumber(std::int64_t(e.number) + a));
        patches.push_back(std::move(patch));
    }
    const std::size_t c = list->count();
    const ODPatchPtr before =
        row >= 0 && std::size_t(row) < c ? list->patchAtIndex(std::size_t(row)) : nullptr;
    Batch batch(*this);
    list->insertPatchArrayAfterPatch(patches, before.get());
    reloadTable();
    applySelection({0}, 0, true);
    if (view_.scrollToRow) view_.scrollToRow(0);
    return true;
}

// Asks for the copy options first; no list or Cancel gives an empty text. The export settings are
// read after the sheet has run, so a choice made there can take effect.
std::string PatchListEditorPresenter::stringOfNames() {
    auto list = patchList();
    if (!list) return {};
    CopySheetPresenter sheet(context_);
    if (!sheet.run()) return {};
    return patch_text::copyText(list->name(), list->patches(), context_.instance<GlobalPrefs>().exportArr());
}

// --- drag and drop ---------------------------------------------------------------------------

bool PatchListEditorPresenter::writeRows(const std::vector<int>& rows, bool modifier) {
    auto list = patchList();
    if (!list || rows.empty()) return false;
    auto& dd = context_.instance<ODDragDictionary>();
    PatchDrag drag;
    drag.rows = rows;
    drag.sender = this;
    // The record refers to the live list and not to a snapshot, so the row numbers are looked up
    // in the list as it stands at the drop.
    drag.patchData = list;
    drag.sourceSynth = synth_;
    drag.optionDrag = modifier;
    dd.begin(std::move(drag));
    return true;
}

namespace {
/// Whether every URL names a local file, and their paths.
bool localPaths(const std::vector<std::string>& urls, std::vector<std::string>& paths) {
    // One address that is not a local file refuses the whole drop. The paths found before it
    // remain in the output, so the output counts only with a true result.
    for (const auto& u : urls) {
        auto p = patch_text::localPathOfURL(u);
        if (!p) return false;
        paths.push_back(std::move(*p));
    }
    return true;
}
} // namespace

// A row equal to the count is allowed and means behind the last patch; dropping onto a row is
// refused. Move is reported just for patches dragged within this editor, and files or text in the
// same data take precedence over them.
PatchListEditorPresenter::DropOperation PatchListEditorPresenter::validateDrop(int row, DropPosition position,
                                                                               const DropData& data) const {
    auto list = patchList();
    if (!list || position == DropPosition::On || row < 0 || std::size_t(row) > list->count())
        return DropOperation::None;
    std::vector<std::string> paths;
    if (!data.urls.empty() && !localPaths(data.urls, paths)) return DropOperation::None;
    if (data.urls.empty() && data.fileNames.empty() && !data.text && data.patchType) {
        const auto* drag = context_.instance<ODDragDictionary>().get<PatchDrag>();
        if (drag && drag->sender == this) return DropOperation::Move;
    }
    return DropOperation::Copy;
}

// Checks the drop again, then takes the first kind of data present: files, then text, then
// patches. Everything runs in one batch and one undo step, and the drag record is released at the
// end because dropPatches() still reads it.
bool PatchListEditorPresenter::acceptDrop(int row, DropPosition position, const DropData& data) {
    if (validateDrop(row, position, data) == DropOperation::None) {
        if (!data.urls.empty()) ODLog("patch list drop: only local files are read; the address was refused");
        return false;
    }
    Batch batch(*this);
    auto step = editStep(synth_, "Drop");
    const std::size_t countBefore = patchList() ? patchList()->count() : 0;
    if (!data.urls.empty() || !data.fileNames.empty()) {
        std::vector<std::string> paths;
        if (!data.urls.empty())
            (void)localPaths(data.urls, paths);
        else
            paths = data.fileNames;
        // Several files at once are not imported.
        if (paths.size() == 1)
            if (auto text = patch_text::readDroppedFile(paths.front()))
                importPatchesFromStringToIndex(*text, row);
    } else if (data.text) {
        importPatchesFromStringToIndex(*data.text, row);
    } else if (data.patchType) {
        if (context_.instance<ODDragDictionary>().get<PatchDrag>()) dropPatches(row);
    }
    if (auto list = patchList()) {
        // The step is named by what was added. Three copied patches raise the count by 3, while a
        // move inside the list leaves it unchanged, giving 0 and the name "Move Patches".
        const std::size_t added = list->count() > countBefore ? list->count() - countBefore : 0;
        if (!data.patchType)
            step.setName(undo::countedName("Import", added, "Name", "Names"));
        else
            step.setName(added ? undo::countedName("Drop", added, "Patch", "Patches") : "Move Patches");
    }
    markModified();
    context_.instance<ODDragDictionary>().reset();
    return true;
}

// Puts the dragged patches before row r, in one of three ways: reordering inside this editor,
// moving or copying within one device, or copying from another device. The patches are collected
// before a list is changed, while the recorded rows still fit the source. Invalid and repeated
// rows are skipped.
void PatchListEditorPresenter::dropPatches(int r) {
    auto list = patchList();
    auto& dd = context_.instance<ODDragDictionary>();
    const auto* drag = dd.get<PatchDrag>();
    if (!list || !drag || !drag->patchData) return;
    const std::vector<int> rows = drag->rows;
    const ODPatchListPtr source = drag->patchData;
    ODPatchArray dragged;
    std::unordered_set<const ODPatch*> seen;
    for (int i : rows)
        if (auto p = i >= 0 ? source->patchAtIndex(std::size_t(i)) : nullptr;
            p && seen.insert(p.get()).second)
            dragged.push_back(p);
    if (dragged.empty()) return;

    PatchDragSource* sender = drag->sender;
    ODSynth* sourceSynth = drag->sourceSynth;
    const bool option = drag->optionDrag;

    const std::size_t count = list->count();
    ODPatchPtr before = r >= 0 && std::size_t(r) < count ? list->patchAtIndex(std::size_t(r)) : nullptr;
    selection_.clear();

    // Copies are made for this editor's device, which is entered in the drag record beforehand.
    // Both branches that need independent patches use this.
    auto copiesOf = [&](const ODPatchArray& patches) {
        dd.setDestSynth(synth_);
        ODPatchArray copies;
        copies.reserve(patches.size());
        for (const auto& p : patches)
            copies.push_back(p->copy(synth_));
        return copies;
    };

    if (sourceSynth && sourceSynth == synth_ && sender == this) {
        // Inside this editor: the moved patches go in front of the first unmoved patch at or after r.
        std::size_t pos = r >= 0 ? std::size_t(r) : count;
        // A dragged patch cannot mark the target, because it leaves its place. In A B C D E with B
        // and D dropped at row 1, the search passes B and stops at C, and the result is A B D C E.
        while (pos < count && seen.count(list->patchAtIndex(pos).get()))
            ++pos;
        before = pos < count ? list->patchAtIndex(pos) : nullptr;
        ODPatchArray result;
        result.reserve(count);
        for (const auto& p : list->patches()) {
            if (p == before) result.insert(result.end(), dragged.begin(), dragged.end());
            if (!seen.count(p.get())) result.push_back(p);
        }
        // Without an unmoved patch at or after the target, the loop had no place to insert, so the
        // dragged patches go to the end.
        if (!before) result.insert(result.end(), dragged.begin(), dragged.end());
        list->setPatches(result);
    } else if (sourceSynth && sourceSynth == synth_) {
        // Another window of this device. A plain drag from an editor moves the records; an Alt
        // drag, and any drag from the finder, puts independent copies here, so editing one list
        // never changes the other.
        const bool fromFinder = dynamic_cast<PatchFinderPresenter*>(sender) != nullptr;
        const ODPatchArray incoming = option || fromFinder ? copiesOf(dragged) : dragged;
        list->insertPatchArrayAfterPatch(incoming, before.get());
        // The patches are inserted here before the sender lets go of them. For an editor this
        // completes the move; the finder just shortens its result list, and the banks keep the
        // originals.
        if (!option && sender) sender->removeIndexedPatches(rows);
    } else {
        // Another device: copies (their note lists become this device's); the source keeps its
        // patches and its edited mark.
        const bool sourceDirty = sourceSynth ? sourceSynth->prefs().synthDirty() : false;
        const ODPatchArray incoming = copiesOf(dragged);
        list->insertPatchArrayAfterPatch(incoming, before.get());
        if (sourceSynth) sourceSynth->prefs().setSynthDirty(sourceDirty);
    }
    makeCurrent(r);
    reloadTable();
}

} // namespace ondrelle
