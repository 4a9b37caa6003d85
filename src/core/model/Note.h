#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace ondrelle {

class MidiDevice;
class NoteGroup;
class ODNoteList;
class ODSynth;

/// One named key of a note name list (a drum kit or split patch). Notes are shared by the list
/// and the group they belong to; the note refers to its group weakly.
class Note : public std::enable_shared_from_this<Note> {
public:
    /// Name "*", note 0, no group.
    Note() = default;
    Note(std::int32_t midiNote, std::string name);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] std::int32_t midiNote() const { return midiNote_; }
    /// The group, or null when the note is ungrouped (or its group is gone).
    [[nodiscard]] std::shared_ptr<NoteGroup> group() const { return group_.lock(); }

    /// The setters ignore a value equal to the current one and mark the device edited.
    void setName(std::string name);
    /// Kept to 0-127.
    void setMidiNote(std::int32_t note);
    void setGroup(const std::shared_ptr<NoteGroup>& group);

    /// The group's name, or "" without a group.
    [[nodiscard]] std::string groupName() const;
    /// The pitch name: C3 for 60, C-2 for 0, G8 for 127.
    [[nodiscard]] std::string ascii() const;
    /// "note<TAB>pitch<TAB>name".
    [[nodiscard]] std::string groupDisplay() const;

    /// Plays the note on the device: note-on velocity 127, note-off 10 ms later.
    void sendNoteMIDI(MidiDevice& dest) const;

    /// The note name list holding the note (set and cleared by the list); not owned.
    [[nodiscard]] ODNoteList* list() const { return list_; }
    /// The list's device, or null.
    [[nodiscard]] ODSynth* synth() const;

    /// A new note with the same name and number, without group.
    [[nodiscard]] std::shared_ptr<Note> copy() const;

private:
    friend struct ModelUndo;
    friend struct ModelUndoStates;
    friend class ODNoteList;
    void markEdited() const;
    std::string name_ = "*";
    std::weak_ptr<NoteGroup> group_;
    std::int32_t midiNote_ = 0;
    ODNoteList* list_ = nullptr;
};

} // namespace ondrelle
