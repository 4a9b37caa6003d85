#include "model/Note.h"

#include "midi/Audition.h"
#include "model/ModelEnvironment.h"
#include "model/NoteGroup.h"
#include "model/ODUndo.h"
#include "ui/Context.h"

#include <algorithm>

namespace ondrelle {

Note::Note(std::int32_t midiNote, std::string name)
    : name_(std::move(name))
    , midiNote_(std::clamp<std::int32_t>(midiNote, 0, 127)) {}

void Note::setName(std::string name) {
    if (name == name_) return;
    recordUndo(*this);
    name_ = std::move(name);
    model_env::markEdited();
}

void Note::setMidiNote(std::int32_t note) {
    note = std::clamp<std::int32_t>(note, 0, 127);
    if (note == midiNote_) return;
    recordUndo(*this);
    midiNote_ = note;
    model_env::markEdited();
}

void Note::setGroup(const std::shared_ptr<NoteGroup>& group) {
    if (group == group_.lock()) return;
    recordUndo(*this);
    group_ = group;
    model_env::markEdited();
}

std::string Note::groupName() const {
    const auto g = group_.lock();
    return g ? g->name() : std::string();
}

std::string Note::ascii() const {
    static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return std::string(names[midiNote_ % 12]) + std::to_string(midiNote_ / 12 - 2);
}

std::string Note::groupDisplay() const {
    return std::to_string(midiNote_) + "\t" + ascii() + "\t" + name_;
}

void Note::sendNoteMIDI() const {
    if (Context::hasCurrent())
        Audition::sendNote(Audition::activeSynthPort(Context::current()).get(), midiNote_);
}

std::shared_ptr<Note> Note::copy() const {
    return std::make_shared<Note>(midiNote_, name_);
}

} // namespace ondrelle
