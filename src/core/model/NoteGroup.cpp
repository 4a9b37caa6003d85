/*
 * Keeps a group's note vector and each note's weak reference to its group in step. Adding or
 * removing a note records the group before changing it and goes through Note::setGroup, which
 * records the note, so undo restores both sides.
 */
#include "model/NoteGroup.h"

#include "model/ModelUndo.h"
#include "model/Note.h"
#include "model/ODNoteList.h"
#include "model/ODSynth.h"

#include <algorithm>

namespace ondrelle {

NoteGroup::~NoteGroup() = default;

void NoteGroup::markEdited() const {
    if (list_ && list_->synth()) list_->synth()->markEdited();
}

bool NoteGroup::containsNote(const Note* note) const {
    return std::any_of(notes_.begin(), notes_.end(), [&](const auto& n) { return n.get() == note; });
}

void NoteGroup::setName(std::string name) {
    if (name == name_) return;
    recordUndo(*this);
    name_ = std::move(name);
    markEdited();
}

void NoteGroup::addNote(const std::shared_ptr<Note>& note) {
    if (!note) return;
    recordUndo(*this);
    markEdited();
    if (containsNote(note.get())) {
        // Already a member: only the note's back reference is renewed.
        note->setGroup(weak_from_this().lock());
        return;
    }
    // A note belongs to one group: the writers list each group's notes, so a note in two groups
    // would be written twice.
    if (auto old = note->group(); old && old.get() != this) old->removeNote(note);
    notes_.push_back(note);
    note->setGroup(weak_from_this().lock());
}

void NoteGroup::removeNote(const std::shared_ptr<Note>& note) {
    if (!note) return;
    recordUndo(*this);
    notes_.erase(std::remove(notes_.begin(), notes_.end(), note), notes_.end());
    // Leaves the reference alone when the note names another group.
    if (note->group().get() == this) note->setGroup(nullptr);
    markEdited();
}

std::shared_ptr<NoteGroup> NoteGroup::copy() const {
    auto g = std::make_shared<NoteGroup>(name_);
    // addNote links each copy to the new group, which has no list yet and so marks no device
    // edited.
    for (const auto& n : notes_)
        g->addNote(n->copy());
    return g;
}

} // namespace ondrelle
