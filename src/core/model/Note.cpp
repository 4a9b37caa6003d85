/*
 * Implements the edits, display texts and audition of one named key. Each setter compares first,
 * then records undo, then changes the field and marks the device edited, which it reaches through
 * the list; a note outside a list marks nothing.
 */
#include "model/Note.h"

#include "midi/Audition.h"
#include "midi/MidiDevice.h"
#include "midi/SynthPrefs.h"
#include "model/ModelUndo.h"
#include "model/NoteGroup.h"
#include "model/ODNoteList.h"
#include "model/ODSynth.h"

#include <algorithm>

namespace ondrelle {

Note::Note(std::int32_t midiNote, std::string name)
    : name_(std::move(name))
    , midiNote_(std::clamp<std::int32_t>(midiNote, 0, 127)) {}

ODSynth* Note::synth() const {
    return list_ ? list_->synth() : nullptr;
}

void Note::markEdited() const {
    if (ODSynth* synth = this->synth()) synth->markEdited();
}

void Note::setName(std::string name) {
    if (name == name_) return;
    recordUndo(*this);
    name_ = std::move(name);
    markEdited();
}

void Note::setMidiNote(std::int32_t note) {
    note = std::clamp<std::int32_t>(note, 0, 127);
    if (note == midiNote_) return;
    recordUndo(*this);
    midiNote_ = note;
    markEdited();
}

// An expired group locks to null, so passing null then counts as no change.
void Note::setGroup(const std::shared_ptr<NoteGroup>& group) {
    if (group == group_.lock()) return;
    recordUndo(*this);
    group_ = group;
    markEdited();
}

std::string Note::groupName() const {
    const auto g = group_.lock();
    return g ? g->name() : std::string();
}

std::string Note::ascii() const {
    static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The 0-127 clamp keeps the index valid. For 61, 61 % 12 = 1 gives "C#" and 61 / 12 - 2 = 3,
    // so "C#3".
    return std::string(names[midiNote_ % 12]) + std::to_string(midiNote_ / 12 - 2);
}

std::string Note::groupDisplay() const {
    return std::to_string(midiNote_) + "\t" + ascii() + "\t" + name_;
}

void Note::sendNoteMIDI(MidiDevice& dest) const {
    // Sends nothing while the device's MIDI is off.
    if (dest.midiOn()) (void)Audition::sendNote(dest.devicePrefs().synthPort().get(), midiNote_);
}

std::shared_ptr<Note> Note::copy() const {
    return std::make_shared<Note>(midiNote_, name_);
}

} // namespace ondrelle
