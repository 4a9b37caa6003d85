/*
 * Runs a name search over one device, holds the matching patches through shared pointers, and
 * derives the table rows, the selection and the current patch from that array. A search, a sort, a
 * removal or createBanks() changes the array and then calls reload(), which marks the cached rows
 * stale, repairs the selection and tells the view. Taking a match out shortens the array and
 * leaves the banks alone. Selecting a single row can also send that patch to the device and start
 * the audition file.
 */
#include "editors/PatchFinderPresenter.h"

#include "editors/NewBankSheetPresenter.h"
#include "editors/PatchSorting.h"
#include "midi/GlobalPrefs.h"
#include "midi/MIDIFilePlayer.h"
#include "midi/SynthPrefs.h"
#include "model/ModelUndo.h"
#include "model/ODBank.h"
#include "model/ODDragDictionary.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/SettingsKeys.h"

#include <algorithm>
#include <unordered_map>

namespace ondrelle {

PatchFinderPresenter::PatchFinderPresenter(Context& context, ODSynth& synth)
    : context_(context)
    , synth_(synth)
    , audition_(context, this, [this] { notifyState(); }) {}

// The drag record holds a plain pointer to its sender, so a drag begun here has to end with the
// finder. Otherwise a later drop could call removeIndexedPatches() on a destroyed object.
PatchFinderPresenter::~PatchFinderPresenter() {
    auto& dd = context_.instance<ODDragDictionary>();
    if (const auto* drag = dd.get<PatchDrag>(); drag && drag->sender == this) dd.reset();
}

void PatchFinderPresenter::windowDidLoad() {
    audition_.load();
}

void PatchFinderPresenter::windowDidBecomeMain() {
    context_.instance<GlobalPrefs>().setActiveSynth(&synth_);
}

bool PatchFinderPresenter::shouldCloseDocument() {
    synth_.closingWindow();
    return false;
}

void PatchFinderPresenter::setTitle(const std::string& title) {
    title_ = title;
    notifyState();
}

void PatchFinderPresenter::bringToFront() {
    if (view_.bringToFront) view_.bringToFront();
}

// Builds the texts on the first call after reload() and returns the cached vector until the next
// one. Callers must not hold on to the reference or its elements across a change of the list.
const std::vector<PatchFinderPresenter::Row>& PatchFinderPresenter::rows() const {
    if (rowsDirty_) {
        rows_.clear();
        rows_.reserve(ourPatches_.size());
        // Which bank each patch is in: one pass over the banks, not one per row.
        std::unordered_map<const ODPatch*, std::string> bankOf;
        // One patch can be in the lists of several banks. emplace() keeps the entry that came
        // first, so the bank order decides which name is shown.
        for (const auto& bank : synth_.allBanks())
            if (const auto& list = bank->patchList())
                for (const auto& p : list->patches())
                    bankOf.emplace(p.get(), bank->name());
        for (const auto& p : ourPatches_) {
            const auto it = bankOf.find(p.get());
            rows_.push_back({std::string(p->name()), std::to_string(p->patchNum()), p->displayID(),
                             p->bankSelect().bankSelectString(0), p->bankSelect().bankSelectString(32),
                             it == bankOf.end() ? std::string() : it->second});
        }
        rowsDirty_ = false;
    }
    return rows_;
}

std::string PatchFinderPresenter::cellText(int row, std::string_view column) const {
    const auto& all = rows();
    if (row < 0 || std::size_t(row) >= all.size()) return {};
    const Row& r = all[std::size_t(row)];
    if (column == "name") return r.name;
    if (column == "patchNum") return r.patchNum;
    if (column == "displayID") return r.displayID;
    if (column == "bs0") return r.bs0;
    if (column == "bs32") return r.bs32;
    if (column == "bank") return r.bank;
    return {};
}

// The rows are marked stale and the selection is repaired before the view is called, because the
// view may read both from inside its callback.
void PatchFinderPresenter::reload() {
    rowsDirty_ = true;
    fixSelection();
    if (view_.reloadRows) view_.reloadRows();
    notifyState();
}

void PatchFinderPresenter::notifyState() {
    if (view_.stateChanged) view_.stateChanged();
}

// Selected rows are plain positions and are dropped once they lie past the end, while the current
// row follows its patch. If a sort moves the current patch from row 0 to row 4, currentIndex_
// becomes 4; if the patch has left the list, index and patch are both cleared.
void PatchFinderPresenter::fixSelection() {
    const int count = int(ourPatches_.size());
    selection_.erase(
        std::remove_if(selection_.begin(), selection_.end(), [count](int r) { return r >= count; }),
        selection_.end());
    auto current = currentPatch_.lock();
    if (current && currentIndex_ >= 0 && currentIndex_ < count &&
        ourPatches_[std::size_t(currentIndex_)] == current)
        return;
    currentIndex_ = -1;
    if (current) {
        auto it = std::find(ourPatches_.begin(), ourPatches_.end(), current);
        if (it != ourPatches_.end()) {
            currentIndex_ = int(it - ourPatches_.begin());
            return;
        }
    }
    currentPatch_.reset();
}

void PatchFinderPresenter::setFindTarget(const std::string& text) {
    findText_ = text;
    ourPatches_ = synth_.findAllPatchesContaining(text);
    title_ = "Patches with \"" + text + "\" \u2014 " + synth_.model();
    // Row numbers of the previous result mean nothing in the new one, so they are cleared before
    // reload() instead of being carried over by fixSelection().
    currentIndex_ = -1;
    currentPatch_.reset();
    selection_.clear();
    reload();
}

void PatchFinderPresenter::headerClicked(std::string_view column, bool modifier) {
    const auto rule = patch_sort::finderRule(column, modifier);
    if (rule == patch_sort::Rule::None) return;
    ourPatches_ = patch_sort::sorted(ourPatches_, rule);
    reload();
}

// Stores the valid rows sorted and without duplicates, and picks one as current. With 8 matches,
// rows {5, 2, 9} and selectedRow 9, the selection becomes {2, 5}; 9 is not in it, so row 5 is
// taken.
void PatchFinderPresenter::selectionDidChange(std::vector<int> rows, int selectedRow) {
    const bool hasChosen = selectedRow >= 0 && std::find(rows.begin(), rows.end(), selectedRow) != rows.end();
    if (!hasChosen) selectedRow = rows.empty() ? -1 : rows.back();
    const int count = int(ourPatches_.size());
    selection_.clear();
    for (int r : rows)
        if (r >= 0 && r < count) selection_.push_back(r);
    std::sort(selection_.begin(), selection_.end());
    selection_.erase(std::unique(selection_.begin(), selection_.end()), selection_.end());
    if (std::find(selection_.begin(), selection_.end(), selectedRow) == selection_.end())
        selectedRow = selection_.empty() ? -1 : selection_.back();
    notifyState();
    if (selection_.empty()) return;
    if (selectedRow != currentIndex_ || !currentPatch_.lock()) {
        currentIndex_ = selectedRow;
        currentPatch_ = ourPatches_[std::size_t(selectedRow)];
    }
    // A multiple selection stays silent. For a single row the playing file is stopped first, even
    // with MIDI off; the patch change and the audition file need MIDI to be on.
    if (selection_.size() != 1) return;
    auto patch = currentPatch_.lock();
    if (!patch) return;
    if (context_.instance<MIDIFilePlayer>().isPlaying())
        context_.notifications().post(notifications::stopPlay, this);
    if (!context_.settings().boolForKey(keys::midiOn)) return;
    patch->sendPatchChange(synth_);
    if (context_.instance<GlobalPrefs>().auditionSwitch() != 0 && synth_.prefs().synthPort())
        context_.notifications().post(notifications::playMIDIFile, this);
}

void PatchFinderPresenter::createBanks() {
    const ODPatchArray byName = patch_sort::sorted(ourPatches_, patch_sort::Rule::Name);
    ODPatchArray kept;
    kept.reserve(byName.size());
    // Comparing with the last kept patch is enough because the array was sorted by name first. Of
    // several patches with one name, the first in sorted order stays.
    for (const auto& p : byName)
        if (kept.empty() || kept.back()->name() != p->name()) kept.push_back(p);
    ourPatches_ = std::move(kept);
    reload();
}

void PatchFinderPresenter::merge() {
    auto& ui = context_.ui();
    if (!NewBankSheetPresenter::deviceCanHoldBanks(ui, synth_)) return;
    NewBankSheetPresenter sheet(synth_);
    if (!sheet.runForUniqueName(ui)) return;
    // The sheet's index is checked against the device before the undo step is opened, so a refused
    // choice changes nothing.
    if (sheet.chSetIndex() < 0 || std::size_t(sheet.chSetIndex()) >= synth_.countOfChannelSets()) return;
    auto step = editStep(&synth_, "New Bank from Found Patches");
    // The call that makes the bank takes no channel set, so the chosen one is made current
    // beforehand.
    synth_.setCurrentChannelSetToIndex(std::size_t(sheet.chSetIndex()));
    synth_.newBankNamedFromPatchArray(sheet.name(), ourPatches_);
    synth_.markEdited();
}

void PatchFinderPresenter::openRow(int row) {
    if (row < 0 || row >= static_cast<int>(ourPatches_.size())) return;
    const ODPatch* patch = ourPatches_[static_cast<std::size_t>(row)].get();
    for (const auto& bank : synth_.allBanks()) {
        const auto& list = bank->patchList();
        if (!list) continue;
        const auto& patches = list->patches();
        if (std::any_of(patches.begin(), patches.end(),
                        [patch](const auto& p) { return p.get() == patch; })) {
            list->showWindowForBankChannel(bank, 0);
            return;
        }
    }
}

void PatchFinderPresenter::deletePatch() {
    removeIndexedPatches(selection_);
}

bool PatchFinderPresenter::keyDown(EditorKey key) {
    if (key != EditorKey::Delete) return false;
    deletePatch();
    return true;
}

// Erases from the highest row down, so that an erase does not shift the rows still to come: {3, 1,
// 3} becomes {1, 3}, then row 3 goes, then row 1. Without the duplicate check, row 3 would be
// erased twice and take a neighbour with it.
void PatchFinderPresenter::removeIndexedPatches(const std::vector<int>& rows) {
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        if (*it >= 0 && std::size_t(*it) < ourPatches_.size()) ourPatches_.erase(ourPatches_.begin() + *it);
    currentIndex_ = -1;
    currentPatch_.reset();
    selection_.clear();
    reload();
}

bool PatchFinderPresenter::writeRows(const std::vector<int>& rows, bool modifier) {
    if (rows.empty()) return false;
    auto& dd = context_.instance<ODDragDictionary>();
    // The drop looks patches up by row number in the record's list, so this list must have the
    // same order as the table, including the rows that are not dragged.
    auto data = ODPatchList::create();
    data->setPatches(ourPatches_);
    PatchDrag drag;
    drag.rows = rows;
    drag.sender = this;
    drag.patchData = data;
    drag.sourceSynth = &synth_;
    drag.optionDrag = modifier;
    dd.begin(std::move(drag));
    return true;
}

} // namespace ondrelle
