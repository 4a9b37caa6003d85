/*
 * Keeps parallel row vectors of lists, names and patch counts that mirror the synth's patch lists,
 * plus one selected row. The rows are filled only in refresh(), which the constructor, two
 * notifications and the edits all lead to, and which ends by calling the view's callback. A
 * successful edit opens an undo step, changes the synth, marks it modified and then refreshes, so
 * a row number is good only until the next refresh.
 */
#include "editors/PatchListsPresenter.h"

#include "midi/SynthPrefs.h"
#include "model/ModelNotifications.h"
#include "model/ModelUndo.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Unicode.h"

#include <algorithm>

namespace ondrelle {

PatchListsPresenter::PatchListsPresenter(Context& context, ODSynth& synth)
    : context_(context)
    , synth_(synth) {
    listsChanged_ = context_.notifications().addObserver(
        notifications::patchlistUpdate, [this](const Notification&) { refresh(); }, &synth_);
    // An editor closing may have changed its list's patches.
    editorClosed_ = context_.notifications().addObserver(notifications::reloadBanks,
                                                         [this](const Notification&) { refresh(); });
    refresh();
}

void PatchListsPresenter::notify() {
    if (changed_) changed_();
}

void PatchListsPresenter::markModified() {
    if (!synth_.startingUp()) synth_.prefs().setSynthDirty(true);
}

bool PatchListsPresenter::editable() const {
    return synth_.extendsOtherDevices();
}

// Row numbers shift as lists come and go, so the selection is remembered as a list and looked up
// again by identity. With "Brass" selected in row 0, adding "Bass" moves it to row 1 and selected_
// follows. If the selected list is gone, selected_ becomes -1.
void PatchListsPresenter::refresh() {
    const ODPatchListPtr selected = listAt(selected_);
    std::vector<std::pair<std::string, ODPatchListPtr>> sorted;
    for (const auto& [name, list] : synth_.patchLists())
        sorted.emplace_back(caseFold(name), list);
    // Only the folded names are compared, so names that differ just in case keep the order
    // patchLists() gave them.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    lists_.clear();
    names_.clear();
    details_.clear();
    for (const auto& [folded, list] : sorted) {
        lists_.push_back(list);
        names_.push_back(list->name());
        const std::size_t n = list->count();
        details_.push_back(std::to_string(n) + (n == 1 ? " patch" : " patches"));
    }
    const auto it = std::find(lists_.begin(), lists_.end(), selected);
    selected_ = selected && it != lists_.end() ? int(it - lists_.begin()) : -1;
    notify();
}

ODPatchListPtr PatchListsPresenter::listAt(int row) const {
    if (row < 0 || std::size_t(row) >= lists_.size()) return nullptr;
    return lists_[std::size_t(row)];
}

void PatchListsPresenter::selectRow(int row) {
    selected_ = listAt(row) ? row : -1;
    notify();
}

// A negative row keeps the current selection, while a row past the end clears it through
// selectRow() and so opens nothing.
void PatchListsPresenter::open(int row) {
    if (row >= 0) selectRow(row);
    if (auto list = listAt(selected_)) list->showWindowForBankChannel(nullptr, 0);
}

void PatchListsPresenter::addList() {
    if (!editable()) return;
    std::string name = "New Patch List";
    // With "New Patch List" and "New Patch List 2" both taken, the loop settles on "New Patch List
    // 3".
    for (int i = 2; synth_.patchListNamed(name); ++i)
        name = "New Patch List " + std::to_string(i);
    auto step = editStep(&synth_, "New Patch List");
    auto list = ODPatchList::create();
    list->setName(name);
    synth_.addPatchList(list);
    markModified();
    refresh();
    // The new list's row is known only once refresh() has sorted it in.
    const auto it = std::find(lists_.begin(), lists_.end(), list);
    if (it != lists_.end()) open(int(it - lists_.begin()));
}

void PatchListsPresenter::renameList(int row, const std::string& name) {
    auto list = listAt(row);
    if (!list || name == list->name()) return;
    if (!editable()) {
        context_.ui().alert1("A patch list is named after its bank", "Rename the bank in the bank tab");
    } else if (name.empty()) {
        context_.ui().alert1("A patch list needs a name", "");
    } else if (synth_.patchListNamed(name)) {
        context_.ui().alert1("There is already a patch list named \"" + name + "\"", "Choose another name");
    } else {
        auto step = editStep(&synth_, "Rename Patch List");
        synth_.renamePatchList(list->name(), name);
        markModified();
    }
    // Reached after a refusal too, so the view is told to show the old name again.
    refresh();
}

void PatchListsPresenter::deleteList() {
    auto list = listAt(selected_);
    if (!list || !editable()) return;
    if (!context_.ui().alert("Delete the patch list \"" + list->name() + "\"?",
                             "Its " + std::to_string(list->count()) + " patches go with it"))
        return;
    auto step = editStep(&synth_, "Delete Patch List");
    synth_.deletePatchNameList(list->name());
    selected_ = -1;
    markModified();
    refresh();
}

} // namespace ondrelle
