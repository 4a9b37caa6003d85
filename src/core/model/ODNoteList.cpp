/*
 * Holds notes and groups by shared pointer and keeps their raw back references in step: what
 * enters is pointed at this list, and what leaves is cleared only if it still names this list.
 * Edits to them call undo first, then change the vectors, then mark the device edited. Messages to
 * patches go through notifyEach, which posts a task for each living subscriber to the event loop
 * found through the device. The note window is held weakly beside an open flag, and closingWindow
 * resets both.
 */
#include "model/ODNoteList.h"

#include "model/ModelUndo.h"
#include "model/Note.h"
#include "model/NoteGroup.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "ui/WindowPorts.h"
#include "util/Log.h"

#include <algorithm>
#include <map>

namespace ondrelle {

ODNoteList::~ODNoteList() {
    // Notes and groups that outlive the list (a copy in progress, an undo record) must not point
    // back.
    for (const auto& n : notes_)
        if (n->list_ == this) n->list_ = nullptr;
    for (const auto& g : noteGroups_)
        if (g->list_ == this) g->list_ = nullptr;
}

// A list without a device, such as a fresh copy, can be edited too; there is just nothing to mark.
void ODNoteList::markEdited() const {
    if (synth_) synth_->markEdited();
}

void ODNoteList::adopt(Note& note) {
    note.list_ = this;
}

// The test matters when another list has adopted the note in the meantime: that newer link must
// survive.
void ODNoteList::release(Note& note) {
    if (note.list_ == this) note.list_ = nullptr;
}

void ODNoteList::relink(const std::vector<std::shared_ptr<Note>>& before,
                        const std::vector<std::shared_ptr<NoteGroup>>& groupsBefore) {
    for (const auto& n : before)
        release(*n);
    for (const auto& g : groupsBefore)
        if (g->list_ == this) g->list_ = nullptr;
    // Runs after the releases above. A note held both before and now is cleared there and linked
    // again here; in the other order it would end without a list.
    for (const auto& n : notes_)
        adopt(*n);
    for (const auto& g : noteGroups_)
        g->list_ = this;
}

void ODNoteList::setName(std::string name) {
    if (name == name_) return;
    recordUndo(*this);
    name_ = std::move(name);
    markEdited();
    if (auto w = nw_.lock(); w && openWindow_) {
        w->setTitle(name_);
        w->redraw();
    }
}

void ODNoteList::addNote(const std::shared_ptr<Note>& note) {
    if (!note) return;
    recordUndo(*this);
    notes_.push_back(note);
    adopt(*note);
    markEdited();
}

void ODNoteList::removeNote(const std::shared_ptr<Note>& note) {
    if (!note) return;
    recordUndo(*this);
    notes_.erase(std::remove(notes_.begin(), notes_.end(), note), notes_.end());
    if (!containsNote(note.get())) release(*note);
    // Groups are written with their notes: a note removed from the list must not stay in one.
    if (auto g = note->group();
        g && std::find(noteGroups_.begin(), noteGroups_.end(), g) != noteGroups_.end())
        g->removeNote(note);
    markEdited();
}

void ODNoteList::setNotes(const std::vector<std::shared_ptr<Note>>& notes) {
    recordUndo(*this);
    if (notes_.empty()) notes_.reserve(notes.size());
    // Null entries are skipped, so the vector keeps holding real notes only, which the loops
    // elsewhere dereference without a check.
    for (const auto& n : notes)
        if (n) {
            notes_.push_back(n);
            adopt(*n);
        }
    markEdited();
}

bool ODNoteList::containsNote(const Note* note) const {
    return std::any_of(notes_.begin(), notes_.end(), [&](const auto& n) { return n.get() == note; });
}

void ODNoteList::insertNoteAtIndex(const std::shared_ptr<Note>& note, std::size_t index) {
    if (!note) return;
    recordUndo(*this);
    notes_.insert(notes_.begin() + static_cast<std::ptrdiff_t>(std::min(index, notes_.size())), note);
    adopt(*note);
    markEdited();
}

void ODNoteList::removeNotesAtIndexes(const std::vector<std::size_t>& rows) {
    std::vector<std::size_t> sorted(rows);
    std::sort(sorted.begin(), sorted.end());
    // Duplicates must go, or the second erase of a row would take the note that moved into it.
    // Rows 3, 1, 3 become 1, 3 and are erased as 3, then 1, so no erase shifts a row still to
    // come.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    bool removed = false;
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        if (*it >= notes_.size()) continue;
        // Waits for the first valid row, so a call whose rows are all past the end neither calls
        // undo nor marks an edit.
        if (!removed) recordUndo(*this);
        // This copy of the pointer keeps the note alive after the erase, for the steps that still
        // use it.
        const auto note = notes_[*it];
        notes_.erase(notes_.begin() + static_cast<std::ptrdiff_t>(*it));
        // The same note can sit in several rows, since adding does not reject duplicates; its link
        // stays while another row holds it.
        if (!containsNote(note.get())) release(*note);
        if (auto g = note->group();
            g && std::find(noteGroups_.begin(), noteGroups_.end(), g) != noteGroups_.end())
            g->removeNote(note);
        removed = true;
    }
    if (removed) markEdited();
}

bool ODNoteList::reorderNotes(const std::vector<std::shared_ptr<Note>>& order) {
    if (order.size() != notes_.size()) return false;
    std::vector<const Note*> mine, theirs;
    for (const auto& n : notes_)
        mine.push_back(n.get());
    for (const auto& n : order)
        theirs.push_back(n.get());
    // Sorting the addresses compares contents regardless of order but with repeats counted: A, B,
    // B does not match A, A, B although the sizes agree.
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    if (mine != theirs) return false;
    recordUndo(*this);
    notes_ = order;
    markEdited();
    return true;
}

void ODNoteList::addNoteGroup(const std::shared_ptr<NoteGroup>& group) {
    if (!group) return;
    recordUndo(*this);
    noteGroups_.push_back(group);
    group->list_ = this;
    markEdited();
}

void ODNoteList::removeNoteGroup(const std::shared_ptr<NoteGroup>& group) {
    if (!group) return;
    const auto it = std::find(noteGroups_.begin(), noteGroups_.end(), group);
    // A group that is not in this list is left alone, members included.
    if (it == noteGroups_.end()) return;
    recordUndo(*this);
    noteGroups_.erase(it);
    if (group->list_ == this) group->list_ = nullptr;
    // Its notes stay in the list as ungrouped notes; were they left pointing at the removed group,
    // the writers (groups first, then the ungrouped notes) would leave them out.
    const auto members = group->notes();
    // Walks a copy of the member vector, because removing notes from the group may change the one
    // it came from while the loop runs.
    for (const auto& n : members)
        group->removeNote(n);
    markEdited();
}

std::shared_ptr<NoteGroup> ODNoteList::newNoteGroup() {
    auto g = std::make_shared<NoteGroup>();
    recordUndo(*this);
    noteGroups_.push_back(g);
    g->list_ = this;
    markEdited();
    return g;
}

std::string ODNoteList::groupNameForNote(const Note& note) const {
    return note.groupName();
}

std::vector<std::shared_ptr<NoteListSubscriber>> ODNoteList::subscribers() const {
    std::vector<std::shared_ptr<NoteListSubscriber>> out;
    for (const auto& s : subscribers_)
        if (auto p = s.ref.lock()) out.push_back(std::move(p));
    return out;
}

std::size_t ODNoteList::subscriberCount() const {
    return static_cast<std::size_t>(std::count_if(subscribers_.begin(), subscribers_.end(),
                                                  [](const auto& s) { return !s.ref.expired(); }));
}

void ODNoteList::addSubscriber(const std::weak_ptr<NoteListSubscriber>& subscriber) {
    const auto p = subscriber.lock();
    if (!p) return;
    // Dead entries must go before the key comparison: a new subscriber can be allocated at the
    // address of a destroyed one, and the stale key would make it look already present.
    std::erase_if(subscribers_, [](const Subscriber& s) { return s.ref.expired(); });
    for (const auto& s : subscribers_)
        if (s.key == p.get()) return;
    recordUndo(*this);
    subscribers_.push_back({p.get(), subscriber});
}

// Matches by the stored address and never locks the weak reference, which has already expired once
// the subscriber's destructor runs.
void ODNoteList::removeSubscriber(const NoteListSubscriber* subscriber) {
    if (std::none_of(subscribers_.begin(), subscribers_.end(),
                     [&](const Subscriber& s) { return s.key == subscriber; }))
        return;
    recordUndo(*this);
    std::erase_if(subscribers_, [&](const Subscriber& s) { return s.key == subscriber; });
}

void ODNoteList::notifySubscribers(Operation op) {
    if (!op) return;
    notifyEach([op](NoteListSubscriber& s, ODNoteList* list) { (s.*op)(list); });
}

void ODNoteList::notifyEach(Task task) {
    if (!task) return;
    // The task keeps the list alive: a list being deleted is still there for the patches to
    // compare with their own on the next turn.
    auto self = weak_from_this().lock();
    if (!self) {
        ODLog("note list not held by a shared pointer: subscribers not told");
        return;
    }
    // The device is consulted at the moment of the call, so notify before clearing the list's
    // device; afterwards there is no loop to post to.
    Context* context = synth_ ? synth_->context() : nullptr;
    if (!context) {
        ODLog("note list without a device in a context: subscribers not told");
        return;
    }
    // The posted tasks share one copy of the callable, so any state it carries is common to the
    // subscribers.
    auto shared = std::make_shared<Task>(std::move(task));
    auto& loop = context->eventLoop();
    for (const auto& s : subscribers_) {
        if (s.ref.expired()) continue;
        // The subscriber is held weakly until its turn: one destroyed in between is skipped, while
        // one merely removed from the list after posting is still called.
        loop.post([ref = s.ref, self, shared] {
            if (auto sub = ref.lock()) (*shared)(*sub, self.get());
        });
    }
}

void ODNoteList::transmit() {
    // MIDI output is checked now, not again when the posted tasks run.
    if (synth_ && synth_->midiOn()) notifySubscribers(&NoteListSubscriber::sendPatchChange);
}

void ODNoteList::showWindowWithChannel(int channel) {
    auto w = nw_.lock();
    // Both conditions count: if the window died without calling closingWindow, the flag is still
    // set but the reference is empty, and a new window is made. When a window is already open, the
    // channel argument has no effect.
    if (!openWindow_ || !w) {
        WindowPorts* windows = synth_ && synth_->context() ? synth_->context()->windowPorts() : nullptr;
        auto self = weak_from_this().lock();
        if (!windows || !self) {
            ODLog("notelist: " + name_ + " has no window to open");
            return;
        }
        w = windows->makeNoteWindow(self, channel);
        // The reference and flag are still untouched here, so a failed creation leaves the list
        // ready for another try.
        if (!w) return;
        nw_ = w;
        openWindow_ = true;
        w->setNotes(notes_);
    }
    w->bringToFront();
}

void ODNoteList::moveWindowToFront() {
    if (auto w = nw_.lock(); w && w->isVisible()) w->raiseWindow();
}

void ODNoteList::closingWindow() {
    nw_.reset();
    openWindow_ = false;
}

std::shared_ptr<ODNoteList> ODNoteList::copy() const {
    auto list = std::make_shared<ODNoteList>(name_);
    // Maps each original group to its copy, so that the note loop can find the new group a copied
    // note belongs to.
    std::map<const NoteGroup*, std::shared_ptr<NoteGroup>> groupCopies;
    for (const auto& g : noteGroups_) {
        auto c = std::make_shared<NoteGroup>(g->name());
        groupCopies.emplace(g.get(), c);
        c->list_ = list.get();
        list->noteGroups_.push_back(std::move(c));
    }
    for (const auto& n : notes_) {
        auto c = n->copy();
        if (auto g = n->group()) {
            // A note whose group is not among this list's groups finds no entry and is not added
            // to a copied group.
            if (auto it = groupCopies.find(g.get()); it != groupCopies.end()) it->second->addNote(c);
        }
        // Linking and appending directly, rather than through addNote, avoids an undo call for
        // each note of a list still being built.
        list->adopt(*c);
        list->notes_.push_back(std::move(c));
    }
    return list;
}

} // namespace ondrelle
