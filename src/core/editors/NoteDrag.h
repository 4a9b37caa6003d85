#pragma once
#include <vector>

namespace ondrelle {

/// A note drag's sender (a note window): the drop target of a move calls it to take the moved
/// notes out of the source list.
class NoteDragSource {
public:
    virtual ~NoteDragSource() = default;
    /// Removes the notes at these rows (of the drag's noteData) and marks the device edited.
    virtual void removeIndexedNotes(const std::vector<int>& rows) = 0;
};

/// Where a drop lands: on a row, or between rows (above the row; the row count for the end).
enum class NoteDropPosition { On, Above };
enum class NoteDropOperation { None, Copy, Move };

} // namespace ondrelle
