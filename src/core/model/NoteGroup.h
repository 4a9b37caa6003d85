#pragma once
#include <memory>
#include <string>
#include <vector>

namespace ondrelle {

class Note;
class ODNoteList;

/// A named group of notes of one note name list (kick drums, cymbals). Always held by
/// `std::shared_ptr`: its notes refer back to it weakly.
class NoteGroup : public std::enable_shared_from_this<NoteGroup> {
public:
    NoteGroup() = default;
    explicit NoteGroup(std::string name)
        : name_(std::move(name)) {}
    ~NoteGroup();
    NoteGroup(const NoteGroup&) = delete;
    NoteGroup& operator=(const NoteGroup&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::vector<std::shared_ptr<Note>>& notes() const { return notes_; }
    [[nodiscard]] bool containsNote(const Note* note) const;

    /// Ignores an equal value; marks the device edited.
    void setName(std::string name);
    /// Appends the note and makes this its group; marks the device edited. A note already in the
    /// group is not added twice, and a note of another group leaves that group first.
    void addNote(const std::shared_ptr<Note>& note);
    /// Removes the note and clears its group; marks the device edited.
    void removeNote(const std::shared_ptr<Note>& note);

    /// The note name list holding the group (set and cleared by the list); not owned.
    [[nodiscard]] ODNoteList* list() const { return list_; }

    /// A new group with the same name holding copies of the notes.
    [[nodiscard]] std::shared_ptr<NoteGroup> copy() const;

private:
    friend struct ModelUndo;
    friend struct ModelUndoStates;
    friend class ODNoteList;
    void markEdited() const;
    std::string name_;
    std::vector<std::shared_ptr<Note>> notes_;
    ODNoteList* list_ = nullptr;
};

} // namespace ondrelle
