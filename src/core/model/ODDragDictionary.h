#pragma once
#include "model/ModelTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace ondrelle {

class Context;
class Note;
class NoteDragSource;
class PatchDragSource;
class ODSynth;

/// Patch rows dragged from a patch list editor or the patch finder.
struct PatchDrag {
    ODPatchListPtr patchData;          ///< the list dragged from (the finder's: of its matches)
    std::vector<int> rows;             ///< the dragged rows of patchData
    PatchDragSource* sender = nullptr; ///< removes moved patches from the source
    ODSynth* sourceSynth = nullptr;    ///< null when the source has no device
    bool optionDrag = false;           ///< copy, never move
    /// Brings back the window that was in front when the drag first reached a bank tab (which
    /// comes to the front itself); set once per drag.
    std::optional<std::function<void()>> lastWindow;
};

/// Banks dragged from a bank tab: the current bank alone, or several selected ones.
struct BankDrag {
    const void* sourceTV = nullptr; ///< the bank tab dragged from
    ODSynth* sourceSynth = nullptr;
    bool single = true;
    ODBankPtr sourceBank;    ///< the bank when single
    ODBankArray sourceBanks; ///< the banks otherwise
};

/// The current note list dragged from a note list tab.
struct NoteListDrag {
    const void* sourceTV = nullptr; ///< the note list tab dragged from
    ODSynth* sourceSynth = nullptr;
    ODNoteListPtr sourceNotelist;
};

/// Note rows dragged from a note window.
struct NoteDrag {
    std::vector<int> rows;                       ///< the dragged rows of noteData
    NoteDragSource* sender = nullptr;            ///< removes moved notes from the source
    std::vector<std::shared_ptr<Note>> noteData; ///< the source's notes when the drag began
    bool optionDrag = false;                     ///< copy, never move
};

using DragRecord = std::variant<std::monostate, PatchDrag, BankDrag, NoteListDrag, NoteDrag>;

/// The record of the drag or copy in progress, shared by every window of the process. A drag
/// source begins it afresh; drop targets set the destination device before copying, and the
/// model's copy operations register what they copy with that device. A device being destroyed is
/// taken out of the record so a later copy never reaches it.
class ODDragDictionary {
public:
    explicit ODDragDictionary(Context&) {}

    /// Replaces the record by a new drag (no destination yet).
    template <class Drag> void begin(Drag drag) {
        drag_ = std::move(drag);
        destSynth_ = nullptr;
    }
    /// The drag in progress when it is of this kind, else nullptr.
    template <class Drag> [[nodiscard]] Drag* get() { return std::get_if<Drag>(&drag_); }
    template <class Drag> [[nodiscard]] const Drag* get() const { return std::get_if<Drag>(&drag_); }
    [[nodiscard]] const DragRecord& drag() const { return drag_; }
    /// No drag and no destination.
    [[nodiscard]] bool empty() const { return std::holds_alternative<std::monostate>(drag_) && !destSynth_; }
    /// Empties the record.
    void reset() {
        drag_ = std::monostate{};
        destSynth_ = nullptr;
    }
    void startup() { reset(); }

    /// The device a drop copies into, or nullptr.
    [[nodiscard]] ODSynth* destSynth() const { return destSynth_; }
    void setDestSynth(ODSynth* synth) { destSynth_ = synth; }
    /// Clears every field that names this device.
    void forgetSynth(const ODSynth* synth);

private:
    DragRecord drag_;
    ODSynth* destSynth_ = nullptr;
};

} // namespace ondrelle
