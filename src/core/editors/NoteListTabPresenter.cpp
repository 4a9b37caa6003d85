/*
 * Runs the tab where a device's note lists, their groups and the notes in those groups are edited.
 * Selection flows downwards: choosing a list clears the group, and choosing a group clears its
 * selected notes. The rows are built from the model on request, so an edit opens an undo step,
 * changes the model and then announces it with changed() or refresh(). currentNoteList_ and
 * currentIndex_ describe the same list and have to be updated together. Drags go through the
 * shared ODDragDictionary: writeListRows fills it, validateDrop judges a target and acceptDrop
 * performs the drop and empties it.
 */
#include "editors/NoteListTabPresenter.h"

#include "midi/SynthPrefs.h"
#include "model/ModelNotifications.h"
#include "model/ModelUndo.h"
#include "model/Note.h"
#include "model/NoteGroup.h"
#include "model/ODChannelSet.h"
#include "model/ODDragDictionary.h"
#include "model/ODNoteList.h"
#include "model/ODSynth.h"
#include "ui/Context.h"

#include <algorithm>

namespace ondrelle {
namespace {
using NoteArray = std::vector<std::shared_ptr<Note>>;
} // namespace

NoteListTabPresenter::NoteListTabPresenter(Context& context, ODSynth& synth)
    : context_(context)
    , synth_(synth) {
    channelSetUpdate_ =
        context_.notifications().addObserver(notifications::channelSetUpdate, [this](const Notification&) {
            buildPopup();
            changed();
        });
    undoApplied_ = context_.notifications().addObserver(
        notifications::undoApplied,
        [this](const Notification&) {
            // The current list may be gone again, or have moved to another row.
            if (auto list = currentNoteList()) {
                // Searches for the list itself, not its old row: when undo takes it from row 1
                // back to row 3, both indexes become 3 and it stays selected.
                const std::uint32_t index = synth_.indexOfNoteList(list.get());
                if (index == kODNotFound) {
                    currentNoteList_.reset();
                    currentIndex_ = listSelection_ = -1;
                } else {
                    currentIndex_ = listSelection_ = int(index);
                }
            }
            buttons_.deleteList = currentNoteList() != nullptr;
            refresh();
        },
        &synth_);
}

NoteListTabPresenter::~NoteListTabPresenter() {
    // A drag can outlive this tab. Clearing sourceTV leaves no dangling pointer for validateDrop
    // to compare, while the dragged list stays available to other targets.
    if (auto* dd = context_.find<ODDragDictionary>())
        if (auto* drag = dd->get<NoteListDrag>(); drag && drag->sourceTV == this) drag->sourceTV = nullptr;
}

void NoteListTabPresenter::changed() {
    if (view_.changed) view_.changed();
}

void NoteListTabPresenter::markModified() {
    // Changes made while the device is starting up are not the user's edits, so they leave the
    // dirty flag alone.
    if (!synth_.startingUp()) synth_.prefs().setSynthDirty(true);
}

void NoteListTabPresenter::scrollTo(Table table, int row) {
    if (view_.scrollToRow) view_.scrollToRow(table, row);
}

void NoteListTabPresenter::layoutLoaded() {
    buttons_ = Buttons{};
    buildPopup();
    refresh();
}

void NoteListTabPresenter::userEntering() {
    // The current list may have gone while the tab was hidden.
    if (auto list = currentNoteList();
        !list || synth_.indexOfNoteList(list.get()) != std::uint32_t(currentIndex_)) {
        // Unlike the undo handler, this also deselects a list that still exists but now sits at
        // another row.
        currentNoteList_.reset();
        currentIndex_ = listSelection_ = -1;
        buttons_.deleteList = false;
    }
    buildPopup();
    refresh();
}

void NoteListTabPresenter::buildPopup() {
    channelSetNames_ = synth_.channelSetNames();
    const int stored = synth_.prefs().drumChSet();
    if (channelSetNames_.empty())
        channelSetIndex_ = -1;
    else
        channelSetIndex_ = stored >= 0 && stored < int(channelSetNames_.size()) ? stored : 0;
}

// Resets what depends on the current list, with the matching buttons. The list selection and its
// delete button are left to the caller.
void NoteListTabPresenter::clearGroups() {
    groupSelection_ = -1;
    groupNoteSelection_.clear();
    currentNoteGroup_.reset();
    buttons_.deleteGroup = false;
    buttons_.deleteNotesInGroup = false;
}

// Drops the group and note selection and scrolls all three tables to the top. Code that wants to
// keep a group selected calls changed() instead, as dropNotesIntoGroup does.
void NoteListTabPresenter::refresh() {
    clearGroups();
    changed();
    scrollTo(Table::Lists, 0);
    scrollTo(Table::Groups, 0);
    scrollTo(Table::GroupNotes, 0);
}

std::vector<NoteListTabPresenter::ListRow> NoteListTabPresenter::listRows() const {
    std::vector<ListRow> out;
    int i = 0;
    for (const auto& l : synth_.noteLists())
        out.push_back({std::to_string(++i), l->name()});
    return out;
}

std::vector<NoteListTabPresenter::GroupRow> NoteListTabPresenter::groupRows() const {
    std::vector<GroupRow> out;
    if (auto list = currentNoteList()) {
        int i = 0;
        for (const auto& g : list->groups())
            out.push_back({std::to_string(++i), g->name()});
    }
    return out;
}

std::vector<std::string> NoteListTabPresenter::groupNoteRows() const {
    std::vector<std::string> out;
    if (auto group = currentNoteGroup())
        for (const auto& n : group->notes())
            out.push_back(n->groupDisplay());
    return out;
}

std::string NoteListTabPresenter::cellText(Table table, int row, std::string_view column) const {
    if (row < 0) return {};
    const auto r = std::size_t(row);
    switch (table) {
    case Table::Lists: {
        const auto rows = listRows();
        if (r >= rows.size()) return {};
        // Any column other than "listIndex" gets the name.
        return column == "listIndex" ? rows[r].listIndex : rows[r].name;
    }
    case Table::Groups: {
        const auto rows = groupRows();
        if (r >= rows.size()) return {};
        return column == "groupIndex" ? rows[r].groupIndex : rows[r].name;
    }
    case Table::GroupNotes: {
        const auto rows = groupNoteRows();
        return r < rows.size() ? rows[r] : std::string();
    }
    }
    return {};
}

void NoteListTabPresenter::selectList(int row) {
    auto list = row >= 0 ? synth_.objectInNoteListsAtIndex(std::size_t(row)) : nullptr;
    if (!list) row = -1;
    listSelection_ = row;
    // Compares rows, not lists. Whoever removes the current list must set currentIndex_ to -1, as
    // deleteNameSet does; otherwise selecting the list that slid into the same row would change
    // nothing here.
    if (row != currentIndex_) {
        currentIndex_ = row;
        currentNoteList_ = list;
        // Playing a patch that uses the list lets the user hear the kit being edited.
        if (list && synth_.midiOn()) list->transmit();
        clearGroups();
        buttons_.deleteList = list != nullptr;
        changed();
    }
    // Completes an openNoteWindow call that came before its row was selected. The flag is cleared
    // first, so a request serves one selection only; if that selection is empty, the row is -1 and
    // no window opens.
    if (pendingNoteWindow_) {
        pendingNoteWindow_ = false;
        openNoteWindow(listSelection_);
    }
}

void NoteListTabPresenter::selectGroup(int row) {
    auto list = currentNoteList();
    std::shared_ptr<NoteGroup> group;
    if (list && row >= 0 && std::size_t(row) < list->groupCount()) group = list->groups()[std::size_t(row)];
    // A row outside the list's groups, or no current list, becomes -1, which clears the group
    // selection.
    groupSelection_ = group ? row : -1;
    currentNoteGroup_ = group;
    groupNoteSelection_.clear();
    buttons_.deleteNotesInGroup = false;
    buttons_.deleteGroup = group != nullptr;
    changed();
    if (pendingNoteWindow_) {
        pendingNoteWindow_ = false;
        openNoteWindow(listSelection_);
    }
}

void NoteListTabPresenter::selectGroupNotes(std::vector<int> rows) {
    auto group = currentNoteGroup();
    const int count = group ? int(group->notes().size()) : 0;
    // Keeps valid rows only, sorted and without repeats: with four notes, {5, 2, 2, -1} becomes
    // {2}.
    std::erase_if(rows, [&](int r) { return r < 0 || r >= count; });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    groupNoteSelection_ = std::move(rows);
    buttons_.deleteNotesInGroup = !groupNoteSelection_.empty();
    changed();
    if (pendingNoteWindow_) {
        pendingNoteWindow_ = false;
        openNoteWindow(listSelection_);
    }
}

void NoteListTabPresenter::setCellText(Table table, int row, const std::string& text) {
    if (row < 0) return;
    auto step = editStep(&synth_, table == Table::Lists ? "Rename Note List" : "Rename Group");
    if (table == Table::Lists) {
        // An edit that ends with the same text must not mark the device edited.
        if (auto list = synth_.objectInNoteListsAtIndex(std::size_t(row)); list && list->name() != text) {
            list->setName(text);
            markModified();
        }
    } else if (table == Table::Groups) {
        auto list = currentNoteList();
        if (list && std::size_t(row) < list->groupCount()) {
            const auto& g = list->groups()[std::size_t(row)];
            if (g->name() == text) return;
            g->setName(text);
            markModified();
        }
    }
    changed();
}

int NoteListTabPresenter::currentChannel() const {
    auto set = synth_.currentChannelSet();
    const int ch = set ? set->midiChannel() : 1;
    // Turns channels 1 to 16 into 0 to 15, so 10 gives 9. Anything outside that range, such as 0
    // or 17, gives 0.
    return ch >= 1 && ch <= 16 ? ch - 1 : 0;
}

void NoteListTabPresenter::openNoteWindow(int row) {
    auto list = currentNoteList();
    if (row >= 0 && row == currentIndex_ && list) {
        list->showWindowWithChannel(currentChannel());
        return;
    }
    // The row is not the current one yet, so the request waits for the next selection call, which
    // opens the window for the list selected by then.
    if (row >= 0) pendingNoteWindow_ = true;
}

void NoteListTabPresenter::newNameSet() {
    auto step = editStep(&synth_, "New Note List");
    auto list = synth_.newNoteNameList();
    list->setName(kNewListName);
    markModified();
    refresh();
    // Takes the new list to be the last one: with four lists now, it is row 3. selectList then
    // makes it current and enables its delete button.
    const int row = int(synth_.countOfNoteLists()) - 1;
    selectList(row);
    scrollTo(Table::Lists, row);
    list->showWindowWithChannel(currentChannel());
}

void NoteListTabPresenter::deleteNameSet() {
    auto list = currentNoteList();
    if (!list) return;
    auto step = editStep(&synth_, "Delete Note List");
    synth_.deleteNoteNameList(list);
    markModified();
    currentNoteList_.reset();
    currentIndex_ = -1;
    listSelection_ = -1;
    buttons_.deleteList = false;
    refresh();
}

void NoteListTabPresenter::addGroup() {
    auto list = currentNoteList();
    if (!list) return;
    auto step = editStep(&synth_, "New Group");
    auto group = list->newNoteGroup();
    group->setName(kNewGroupName);
    markModified();
    const int row = int(list->groupCount()) - 1;
    scrollTo(Table::Groups, row);
    selectGroup(row);
}

void NoteListTabPresenter::deleteGroup() {
    auto list = currentNoteList();
    auto group = currentNoteGroup();
    if (!list || !group) return;
    auto step = editStep(&synth_, "Delete Group");
    list->removeNoteGroup(group);
    markModified();
    // Only the group part is reset, so the list stays selected and the tables keep their scroll
    // positions.
    clearGroups();
    changed();
}

void NoteListTabPresenter::deleteNotesInGroup() {
    auto group = currentNoteGroup();
    if (!group || groupNoteSelection_.empty()) return;
    auto step = editStep(&synth_, undo::countedName("Remove", groupNoteSelection_.size(), "Note", "Notes") +
                                      " from Group");
    // Collects the notes before removing any, because each removal shifts the rows after it:
    // taking rows 1 and 2 in turn would remove the notes that began at 1 and 3.
    NoteArray notes;
    for (int r : groupNoteSelection_)
        if (std::size_t(r) < group->notes().size()) notes.push_back(group->notes()[std::size_t(r)]);
    for (const auto& n : notes)
        group->removeNote(n);
    markModified();
    refresh();
}

void NoteListTabPresenter::setChannelSet(int index) {
    auto set = index >= 0 ? synth_.objectInChannelSetsAtIndex(std::size_t(index)) : nullptr;
    if (!set) return;
    // Must come before the post, since currentChannel() reads the channel from the device's
    // current set and would otherwise send the old one.
    synth_.setCurrentChannelSetToIndex(std::size_t(index));
    channelSetIndex_ = index;
    context_.notifications().post(notifications::drumChChanged, &synth_, Value(currentChannel()));
    synth_.prefs().setDrumChSet(index);
    changed();
}

std::optional<NoteListTabPresenter::DragData>
NoteListTabPresenter::writeListRows(const std::vector<int>& rows) {
    auto list = currentNoteList();
    // Only the current list can be dragged, alone. moveListTo relies on this, as it takes
    // currentIndex_ for the row being moved.
    if (rows.size() != 1 || rows.front() != currentIndex_ || !list) return std::nullopt;
    auto& dd = context_.instance<ODDragDictionary>();
    NoteListDrag drag;
    drag.sourceTV = this;
    drag.sourceSynth = &synth_;
    drag.sourceNotelist = list;
    dd.begin(std::move(drag));
    return DragData{currentIndex_, list->name()};
}

NoteDropOperation NoteListTabPresenter::validateDrop(Table table, int row, NoteDropPosition position) const {
    if (position != NoteDropPosition::Above || row < 0) return NoteDropOperation::None;
    const auto& dd = context_.instance<ODDragDictionary>();
    if (table == Table::Lists) {
        const auto* drag = dd.get<NoteListDrag>();
        // A row equal to the count is allowed and means a drop after the last list.
        if (!drag || row > int(synth_.countOfNoteLists())) return NoteDropOperation::None;
        if (drag->sourceTV == this)
            return row == currentIndex_ ? NoteDropOperation::None : NoteDropOperation::Move;
        return drag->sourceNotelist ? NoteDropOperation::Copy : NoteDropOperation::None;
    }
    if (table == Table::GroupNotes) {
        auto list = currentNoteList();
        auto group = currentNoteGroup();
        const auto* drag = dd.get<NoteDrag>();
        if (!drag || !list || !group) return NoteDropOperation::None;
        // Only notes of this very list can join its group (a group holds notes of its list).
        const auto& data = drag->noteData;
        // One fitting note is enough to accept the drag; dropNotesIntoGroup skips the others.
        for (int r : drag->rows)
            if (r >= 0 && std::size_t(r) < data.size() && list->containsNote(data[std::size_t(r)].get()))
                return NoteDropOperation::Move;
    }
    return NoteDropOperation::None;
}

bool NoteListTabPresenter::dropListFromElsewhere() {
    auto& dd = context_.instance<ODDragDictionary>();
    const auto* drag = dd.get<NoteListDrag>();
    if (!drag || !drag->sourceNotelist) return false;
    const ODNoteListPtr source = drag->sourceNotelist;
    // Null when the list comes from this same device. Restoring the flag then would wipe out the
    // mark that markModified sets below.
    ODSynth* sourceSynth = drag->sourceSynth != &synth_ ? drag->sourceSynth : nullptr;
    // The copy marks the active device edited, which may be the source; it gets its flag back.
    const bool sourceDirty = sourceSynth && sourceSynth->prefs().synthDirty();
    auto step = editStep(&synth_, "Drop Note List");
    auto copy = source->copy();
    dd.setDestSynth(&synth_);
    synth_.addNoteList(copy);
    const int row = int(synth_.countOfNoteLists()) - 1;
    selectList(row);
    scrollTo(Table::Lists, row);
    markModified();
    refresh();
    // Stays after all the changes, so that nothing in this drop can mark the source again.
    if (sourceSynth) sourceSynth->prefs().setSynthDirty(sourceDirty);
    return true;
}

bool NoteListTabPresenter::moveListTo(int row) {
    auto list = currentNoteList();
    if (!list || currentIndex_ < 0) return false;
    // Removing the list first moves later rows up by one: from row 1, a drop above row 4 ends at
    // index 3, while a drop above row 0 ends at 0.
    const int to = row > currentIndex_ ? row - 1 : row;
    if (to < 0 || to >= int(synth_.countOfNoteLists())) return false;
    auto step = editStep(&synth_, "Move Note List");
    synth_.removeObjectFromNoteListsAtIndex(std::size_t(currentIndex_));
    synth_.insertObjectInNoteListsAtIndex(list, std::size_t(to));
    // Set directly, not through selectList, because the current list is still the same and should
    // not be transmitted again.
    currentIndex_ = to;
    listSelection_ = to;
    refresh();
    markModified();
    return true;
}

bool NoteListTabPresenter::dropNotesIntoGroup(int row) {
    auto& dd = context_.instance<ODDragDictionary>();
    auto list = currentNoteList();
    auto group = currentNoteGroup();
    const auto* drag = dd.get<NoteDrag>();
    if (!list || !group || !drag) return false;
    const auto& data = drag->noteData;
    auto step = editStep(&synth_, "Add Notes to Group");
    bool added = false;
    for (int r : drag->rows) {
        if (r < 0 || std::size_t(r) >= data.size()) continue;
        const auto& n = data[std::size_t(r)];
        if (!list->containsNote(n.get())) continue;
        group->addNote(n);
        added = true;
    }
    if (!added) return false;
    const int count = int(group->notes().size());
    // A drop position can be one past the last note, so it is clamped: with six notes, row 6
    // selects row 5. The return above keeps the range from being empty when nothing was added.
    groupNoteSelection_ = {std::clamp(row, 0, count - 1)};
    buttons_.deleteNotesInGroup = true;
    changed();
    markModified();
    return true;
}

bool NoteListTabPresenter::acceptDrop(Table table, int row, NoteDropPosition position) {
    auto& dd = context_.instance<ODDragDictionary>();
    bool accepted = false;
    // Checks the target again instead of relying on an earlier validateDrop, since the handlers
    // below do not test the position.
    if (validateDrop(table, row, position) != NoteDropOperation::None) {
        if (table == Table::Lists) {
            const auto* drag = dd.get<NoteListDrag>();
            accepted = drag && drag->sourceTV == this ? moveListTo(row) : dropListFromElsewhere();
        } else if (table == Table::GroupNotes) {
            accepted = dropNotesIntoGroup(row);
        }
    }
    // Ends the drag for refused drops too. It has to come last, because the handlers read the drag
    // data out of the dictionary.
    dd.reset();
    return accepted;
}

} // namespace ondrelle
