#pragma once
#include "undo/UndoHistory.h"

#include <cstddef>
#include <string>

namespace ondrelle {

class ODSynth;
class ODMode;
class ODChannelSet;
class ODBank;
class ODPatch;
class ODPatchList;
class ODNoteList;
class Note;
class NoteGroup;
class ODControllerList;

/// The model's side of undo. Each mutation point calls `recordUndo(*this)` before it changes the
/// object: while an edit is being recorded, the object's own fields (not the objects they refer
/// to) are kept, and undo swaps them back. Shared objects are kept alive by the record, so undoing
/// puts the very same objects back. Derived state (key indexes, the device's bank list) is rebuilt
/// on restore, never recorded.
struct ModelUndo {
    [[nodiscard]] static bool recording() { return undo::Recorder::open() != nullptr; }

    /// An object made during the edit being recorded: it has no earlier state, so changes to it
    /// need no record (undo takes it out of its container, redo puts the same object back).
    static void created(const void* object) {
        if (undo::Recorder* r = undo::Recorder::open()) (void)r->firstTouch(object);
    }

    static void touch(ODSynth& o);
    static void touch(ODMode& o);
    static void touch(ODChannelSet& o);
    static void touch(ODBank& o);
    static void touch(ODPatch& o);
    static void touch(ODPatchList& o);
    static void touch(ODNoteList& o);
    static void touch(Note& o);
    static void touch(NoteGroup& o);
    static void touch(ODControllerList& o);
    /// One entry of the patch list registry (present or not).
    static void touchRegistryEntry(ODSynth& synth, const std::string& name);
    /// One controller of a control name list.
    static void touchController(ODControllerList& list, std::size_t index);
};

/// One user-level edit of the device, recorded in its history (nothing is recorded without a
/// device): `auto step = editStep(synth, "Rename Patch");` around the edit.
[[nodiscard]] undo::Transaction editStep(ODSynth* synth, std::string name);

/// Records the object's state before a change, when an edit is being recorded.
template <class T> inline void recordUndo(T& object) {
    if (ModelUndo::recording()) ModelUndo::touch(object);
}

} // namespace ondrelle
