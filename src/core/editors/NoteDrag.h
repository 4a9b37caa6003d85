#pragma once
#include <vector>

namespace ondrelle {

/// What a note window puts under "sender" when notes are dragged from it: the drop target of a
/// move calls it to take the moved notes out of the source list.
class ODNoteDragSource {
public:
    virtual ~ODNoteDragSource() = default;
    /// Removes the notes at these rows (of the drag's "noteData") and marks the device edited.
    virtual void removeIndexedNotes(const std::vector<int>& rows) = 0;
};

/// The drag record's keys for note lists and notes, with their value types:
///   "kind" std::string; "sourceTV" const void* (the note list tab); "sourceSynth" ODSynth*;
///   "sourceNotelist" ODNoteListPtr; "rows" std::vector<int>; "sender" ODNoteDragSource*;
///   "noteData" std::vector<std::shared_ptr<Note>> (the source's notes when the drag began);
///   "optionDrag" bool; "destSynth" ODSynth*.
namespace notedrag {
inline constexpr const char* kNoteListType = "NoteListType";
inline constexpr const char* kNoteType = "NoteType";
} // namespace notedrag

/// Where a drop lands: on a row, or between rows (above the row; the row count for the end).
enum class NoteDropPosition { On, Above };
enum class NoteDropOperation { None, Copy, Move };

} // namespace ondrelle
