/*
 * Captures the fields of model objects before an edit changes them and swaps them back for undo
 * and redo. A touch call leads to record, which asks the open recorder whether the object was
 * already met in this edit and, if not, adds an ObjectChange holding one of the State structs.
 * Each State pairs a capture with a restore, which also repairs back references and key indexes
 * where the type has them. Registry entries and single controllers have change classes of their
 * own. Every touch must come before the mutation, because the record reads the object as it
 * stands.
 */
#include "model/ModelUndo.h"

#include "model/MIDIBlock.h"
#include "model/Note.h"
#include "model/NoteGroup.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODControllerList.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace ondrelle {

namespace {

// A capacity of 15 or less is taken to fit inside the string object, which sizeof already covers:
// capacity 15 adds 0, capacity 31 adds 31.
std::size_t heap(const std::string& s) {
    return s.capacity() > 15 ? s.capacity() : 0;
}
// Counts the element storage only; memory that the elements themselves own is not followed.
template <class V> std::size_t heap(const std::vector<V>& v) {
    return v.capacity() * sizeof(V);
}

// The object kept alive while a record refers to it. An object not yet held by a shared_ptr is
// being made by this edit: nothing refers to it from before, so it needs no record.
template <class T> std::shared_ptr<T> keep(T& o) {
    return o.weak_from_this().lock();
}

/// One object's recorded fields. `State` captures them from the object and puts them back;
/// swapping the two is both undo and redo.
template <class T, class State> class ObjectChange final : public undo::Change {
public:
    // Captures at construction, so building the record after the change would store the new values
    // as the old ones.
    ObjectChange(std::shared_ptr<T> keep, T& object)
        : keep_(std::move(keep))
        , object_(object)
        , state_(State::capture(object)) {}
    // The current fields are captured before restore overwrites them, and restore may move out of
    // state_, which is then refilled. With "A" recorded and the name now "B", the first swap puts
    // back "A" and holds "B"; the second does the reverse.
    void swap() override {
        State now = State::capture(object_);
        state_.restore(object_);
        state_ = std::move(now);
    }
    [[nodiscard]] std::size_t bytes() const override { return sizeof(*this) + state_.heapBytes(); }

private:
    std::shared_ptr<T> keep_; // null for the device itself, which outlives its history
    T& object_;
    State state_;
};

// One record per object and edit is enough: the state from the first touch is the one undo has to
// return to, so later touches add nothing.
template <class State, class T> void record(T& o, std::shared_ptr<T> k) {
    undo::Recorder* r = undo::Recorder::open();
    if (!r || !r->firstTouch(&o)) return;
    r->add(std::make_unique<ObjectChange<T, State>>(std::move(k), o));
}

// Checks for a recorder first, so that outside an edit no pointer is locked. An object without a
// shared owner leaves before firstTouch is asked.
template <class State, class T> void recordShared(T& o) {
    if (!undo::Recorder::open()) return;
    auto k = keep(o);
    if (k) record<State>(o, std::move(k));
}

} // namespace

// --- the state of each object ----------------------------------------------------------------

struct ModelUndoStates {
    // The vectors hold shared pointers, so a mode or set removed by an edit lives on in the
    // record. The patch list registry is not part of this state; RegistryEntry handles it name by
    // name.
    struct Synth {
        std::string manufacturer, model;
        std::vector<std::string> models;
        std::vector<ODModePtr> modes;
        std::vector<ODChannelSetPtr> channelSets;
        std::vector<ODNoteListPtr> noteLists;
        std::vector<ODControllerListPtr> controllerLists;
        std::weak_ptr<ODChannelSet> currentChannelSet;
        std::weak_ptr<ODMode> currentMode;
        std::int32_t userSysexID = 0;

        // The braces fill the fields by position, here and in the other captures. A new field must
        // take the same place in the struct and in the list; neighbours of one type, such as
        // manufacturer and model, would trade values without a compile error.
        static Synth capture(const ODSynth& s) {
            return {s.manufacturer_, s.model_,      s.models_,          s.modes_,
                    s.channelSets_,  s.noteLists_,  s.controllerLists_, s.currentChannelSet_,
                    s.currentMode_,  s.userSysexID_};
        }
        void restore(ODSynth& s) {
            s.manufacturer_ = std::move(manufacturer);
            s.model_ = std::move(model);
            s.models_ = std::move(models);
            // The relink calls need the outgoing and the incoming vector together, so they come
            // before the moves below.
            relink(s, s.modes_, modes);
            relink(s, s.channelSets_, channelSets);
            relink(s, s.noteLists_, noteLists);
            s.modes_ = std::move(modes);
            s.channelSets_ = std::move(channelSets);
            s.noteLists_ = std::move(noteLists);
            s.controllerLists_ = std::move(controllerLists);
            s.currentChannelSet_ = std::move(currentChannelSet);
            s.currentMode_ = std::move(currentMode);
            s.userSysexID_ = userSysexID;
        }
        [[nodiscard]] std::size_t heapBytes() const {
            return heap(manufacturer) + heap(model) + heap(models) + heap(modes) + heap(channelSets) +
                   heap(noteLists) + heap(controllerLists);
        }
        // The parts leaving the device forget it; those coming back know it again.
        template <class T>
        static void relink(ODSynth& s, const std::vector<std::shared_ptr<T>>& leaving,
                           const std::vector<std::shared_ptr<T>>& coming) {
            // Clears first and sets second, so a part in both vectors ends up linked. Going from
            // [A, B] to [B, C], A is left with null, B is cleared and set again, and C is set. A
            // part that already refers to another device keeps that reference.
            for (const auto& x : leaving)
                if (x->synth() == &s) x->setSynth(nullptr);
            for (const auto& x : coming)
                x->setSynth(&s);
        }
    };

    // The initialization block is held as a copy, so later edits to the mode's own block cannot
    // reach into the record.
    struct Mode {
        MIDIBlock init;
        std::string name;
        std::array<ODChannelSlot, ODMode::kSlotCount> slots;
        std::int32_t modeNum = -1;

        static Mode capture(const ODMode& m) {
            return {m.midiInitialization_->copy(), m.name_, m.channelAssignments_, m.modeNum_};
        }
        // Assigns into the block the mode already has instead of replacing the pointer, so the
        // block keeps its identity across undo.
        void restore(ODMode& m) {
            *m.midiInitialization_ = std::move(init);
            m.name_ = std::move(name);
            m.channelAssignments_ = std::move(slots);
            m.modeNum_ = modeNum;
        }
        // The slots array lies inside the record and is already counted by sizeof.
        [[nodiscard]] std::size_t heapBytes() const { return heap(init.messages()) + heap(name); }
    };

    // Banks and the note list are held strongly, the mode only weakly: this record alone does not
    // keep a removed mode alive.
    struct ChannelSet {
        std::string name;
        ODChannels channels;
        ODBankArray banks;
        std::int32_t setNum = -1;
        IndexRange range;
        std::int32_t midiChannel = 0;
        std::weak_ptr<ODMode> mode;
        ODNoteListPtr noteList;

        static ChannelSet capture(const ODChannelSet& s) {
            return {s.name_,  s.onChannels_,  s.banks_, s.setNum_,
                    s.range_, s.midiChannel_, s.mode_,  s.noteList_};
        }
        void restore(ODChannelSet& s) {
            s.name_ = std::move(name);
            s.onChannels_ = std::move(channels);
            // Banks leaving the set forget the device; the device gives its banks their back
            // reference again once the undo is applied (a bank may have moved to another set).
            for (const auto& b : s.banks_)
                if (s.synth_ && b->synth() == s.synth_) b->setSynth(nullptr);
            // The loop above needed the outgoing banks and the one below needs the incoming ones,
            // so the move sits between them. A bank in both is cleared, then linked again. For a
            // set without a device neither loop changes a bank.
            s.banks_ = std::move(banks);
            for (const auto& b : s.banks_)
                if (s.synth_) b->setSynth(s.synth_);
            s.setNum_ = setNum;
            s.range_ = range;
            s.midiChannel_ = midiChannel;
            s.mode_ = std::move(mode);
            s.noteList_ = std::move(noteList);
        }
        [[nodiscard]] std::size_t heapBytes() const {
            // Adds a flat 40 bytes for each channel number, so a set of 16 channels adds 640.
            return heap(name) + heap(banks) + channels.channelsIndexSet().size() * 40;
        }
    };

    // An optional patch list name keeps "no name" apart from an empty one. The strong patchList
    // pointer lets undo hand back the same list object after the bank has dropped it.
    struct Bank {
        std::string name;
        std::optional<std::string> patchListName;
        MIDIBlock init;
        ODPatchListPtr patchList;
        ODBankSelect bankSelect;
        unsigned flags = 0;

        static Bank capture(const ODBank& b) {
            return {b.name_,      b.patchListName_, b.midiInitialization_->copy(),
                    b.patchList_, b.bankSelect_,    b.flags_};
        }
        // As with a mode, the block's contents are assigned in place and the bank keeps its
        // MIDIBlock object.
        void restore(ODBank& b) {
            b.name_ = std::move(name);
            b.patchListName_ = std::move(patchListName);
            *b.midiInitialization_ = std::move(init);
            b.patchList_ = std::move(patchList);
            b.bankSelect_ = bankSelect;
            b.flags_ = flags;
        }
        // The patch list is shared, so its contents are not charged to this record.
        [[nodiscard]] std::size_t heapBytes() const {
            return heap(name) + (patchListName ? heap(*patchListName) : 0) + heap(init.messages());
        }
    };

    // Holds the texts as plain strings of its own; a missing displayID means the patch had none,
    // which differs from an empty one.
    struct Patch {
        std::string name;
        std::optional<std::string> displayID;
        ODBankSelect bankSelect;
        std::int32_t patchNum = 0;
        std::weak_ptr<ODNoteList> noteList;

        static Patch capture(const ODPatch& p) {
            return {p.name_.str(),
                    p.hasDisplayID_ ? std::optional<std::string>(p.displayID_.str()) : std::nullopt,
                    p.bankSelect_, p.patchNum_, p.links_.noteList()};
        }
        void restore(ODPatch& p) {
            // Both keys must be read while the old fields are in place, since the assignments to
            // bankSelect_ and patchNum_ can change them. keyChanged receives these old values once
            // the new fields are set.
            const std::int32_t oldKey = p.keyAsInt(), oldBankSelectKey = p.bankSelect_.bankSelectKey();
            p.name_ = name;
            p.hasDisplayID_ = displayID.has_value();
            // The view refers to this state's own string, which is still alive during the
            // assignment. Without a display ID the text becomes empty.
            p.displayID_ = displayID ? std::string_view(*displayID) : std::string_view();
            p.bankSelect_ = bankSelect;
            p.patchNum_ = patchNum;
            p.links_.setNoteList(std::move(noteList));
            // The lists holding the patch keep counting its key.
            p.keyChanged(oldKey, oldBankSelectKey);
        }
        [[nodiscard]] std::size_t heapBytes() const {
            return heap(name) + (displayID ? heap(*displayID) : 0);
        }
    };

    // Records which patches are in the list and their order, not the patches' own fields; those
    // need a touch of the patch. The bank references are weak, so the record does not keep owning
    // banks alive.
    struct PatchList {
        ODPatchArray patches;
        std::string name;
        std::vector<std::pair<const ODBank*, std::weak_ptr<ODBank>>> owners;
        std::weak_ptr<ODBank> bankOwner;
        std::int32_t bankSelectState = 0;
        bool assigned = false;

        static PatchList capture(const ODPatchList& l) {
            return {l.patches_, l.name_, l.owners_, l.bankOwner_, l.bankSelectState_, l.assigned_};
        }
        void restore(ODPatchList& l) {
            // The index has to be emptied while patches_ still holds the outgoing patches, then
            // built again from the incoming ones. Patches count under the key they have at this
            // moment; if a patch's own record is swapped later, its keyChanged call corrects the
            // count.
            l.unindexAll();
            l.patches_ = std::move(patches);
            for (const auto& p : l.patches_)
                l.indexPatch(*p);
            l.name_ = std::move(name);
            l.owners_ = std::move(owners);
            l.bankOwner_ = std::move(bankOwner);
            l.bankSelectState_ = bankSelectState;
            l.assigned_ = assigned;
        }
        [[nodiscard]] std::size_t heapBytes() const { return heap(patches) + heap(name) + heap(owners); }
    };

    // Group membership of the notes is not stored here; it lies in the records of the notes and
    // groups.
    struct NoteList {
        std::string name;
        std::vector<std::shared_ptr<Note>> notes;
        std::vector<std::shared_ptr<NoteGroup>> groups;
        std::int32_t index = 0;
        std::vector<ODNoteList::Subscriber> subscribers;

        static NoteList capture(const ODNoteList& l) {
            return {l.name_, l.notes_, l.noteGroups_, l.index_, l.subscribers_};
        }
        void restore(ODNoteList& l) {
            l.name_ = std::move(name);
            // Swapping instead of moving leaves the outgoing notes and groups in this state, which
            // is what relink is given on the next step. Calling relink before the swaps would pass
            // it the incoming ones.
            std::swap(l.notes_, notes);
            std::swap(l.noteGroups_, groups);
            l.relink(notes, groups);
            l.index_ = index;
            l.subscribers_ = std::move(subscribers);
        }
        [[nodiscard]] std::size_t heapBytes() const {
            return heap(name) + heap(notes) + heap(groups) + heap(subscribers);
        }
    };

    // The weak group reference does not keep a removed group alive; a record of the group or of
    // its list does. The note's list_ pointer is not captured.
    struct NoteState {
        std::string name;
        std::weak_ptr<NoteGroup> group;
        std::int32_t midiNote = 0;

        static NoteState capture(const Note& n) { return {n.name_, n.group_, n.midiNote_}; }
        void restore(Note& n) {
            n.name_ = std::move(name);
            n.group_ = std::move(group);
            n.midiNote_ = midiNote;
        }
        [[nodiscard]] std::size_t heapBytes() const { return heap(name); }
    };

    // Holds one side of the membership; the note's reference to the group is the other and has its
    // own record. An edit that changes both must touch both, as NoteGroup::addNote does through
    // setGroup.
    struct Group {
        std::string name;
        std::vector<std::shared_ptr<Note>> notes;

        static Group capture(const NoteGroup& g) { return {g.name_, g.notes_}; }
        void restore(NoteGroup& g) {
            g.name_ = std::move(name);
            g.notes_ = std::move(notes);
        }
        [[nodiscard]] std::size_t heapBytes() const { return heap(name) + heap(notes); }
    };

    struct ControllerList {
        std::string name;
        std::vector<ODController> controllers;

        static ControllerList capture(const ODControllerList& l) { return {l.name_, l.controllers_}; }
        void restore(ODControllerList& l) {
            l.name_ = std::move(name);
            l.controllers_ = std::move(controllers);
        }
        [[nodiscard]] std::size_t heapBytes() const {
            // Goes beyond the vector's storage and adds the three texts of each controller, which
            // the general vector count leaves out.
            std::size_t n = heap(name) + heap(controllers);
            for (const auto& c : controllers)
                n += heap(c.type()) + heap(c.number()) + heap(c.name());
            return n;
        }
    };

    // One registry entry: the list registered under a name, or none.
    class RegistryEntry final : public undo::Change {
    public:
        // The lookup uses name_, since the parameter has been moved from by then; this relies on
        // name_ being declared before list_. A null list_ means nothing was registered under the
        // name.
        RegistryEntry(ODSynth& synth, std::string name)
            : synth_(synth)
            , name_(std::move(name))
            , list_(synth.patchListNamed(name_)) {}
        // If list L was added under a free name, the record holds null: undo erases the entry,
        // clears L's registry and keeps L, and redo assigns L again. The local pointer now keeps
        // the outgoing list alive while its entry is replaced.
        void swap() override {
            ODPatchListPtr now = synth_.patchListNamed(name_);
            if (list_) {
                synth_.patchLists_.assign(name_, list_);
                list_->setRegistry(&synth_);
            } else {
                synth_.patchLists_.erase(name_);
            }
            // The list taken out forgets the registry unless another entry still holds it.
            if (now && now != list_ && now->registry() == &synth_ && !synth_.patchLists_.holds(now))
                now->setRegistry(nullptr);
            list_ = std::move(now);
        }
        [[nodiscard]] std::size_t bytes() const override { return sizeof(*this) + heap(name_); }

    private:
        ODSynth& synth_;
        std::string name_;
        ODPatchListPtr list_;
    };

    // One controller of a control name list, when the list keeps its length.
    class Controller final : public undo::Change {
    public:
        // The index must be in range, which touchController checks before building the record.
        Controller(std::shared_ptr<ODControllerList> keep, ODControllerList& list, std::size_t index)
            : keep_(std::move(keep))
            , list_(list)
            , index_(index)
            , value_(list.controllers_[index]) {}
        void swap() override {
            // The bound is tested again because the list may be shorter by now; the swap then does
            // nothing.
            if (index_ < list_.controllers_.size()) std::swap(list_.controllers_[index_], value_);
        }
        [[nodiscard]] std::size_t bytes() const override {
            return sizeof(*this) + heap(value_.type()) + heap(value_.number()) + heap(value_.name());
        }

    private:
        std::shared_ptr<ODControllerList> keep_;
        ODControllerList& list_;
        std::size_t index_;
        ODController value_;
    };
};

undo::Transaction editStep(ODSynth* synth, std::string name) {
    return undo::Transaction(synth ? &synth->undoHistory() : nullptr, std::move(name));
}

// Calls record directly with an empty pointer, since a change in the device's own history need not
// keep the device alive.
void ModelUndo::touch(ODSynth& o) {
    record<ModelUndoStates::Synth>(o, std::shared_ptr<ODSynth>());
}
// This overload and those below only pair a type with its State; the recording logic is in
// recordShared.
void ModelUndo::touch(ODMode& o) {
    recordShared<ModelUndoStates::Mode>(o);
}
void ModelUndo::touch(ODChannelSet& o) {
    recordShared<ModelUndoStates::ChannelSet>(o);
}
void ModelUndo::touch(ODBank& o) {
    recordShared<ModelUndoStates::Bank>(o);
}
void ModelUndo::touch(ODPatch& o) {
    recordShared<ModelUndoStates::Patch>(o);
}
void ModelUndo::touch(ODPatchList& o) {
    recordShared<ModelUndoStates::PatchList>(o);
}
void ModelUndo::touch(ODNoteList& o) {
    recordShared<ModelUndoStates::NoteList>(o);
}
void ModelUndo::touch(Note& o) {
    recordShared<ModelUndoStates::NoteState>(o);
}
void ModelUndo::touch(NoteGroup& o) {
    recordShared<ModelUndoStates::Group>(o);
}
// Copies all the controllers; touchController is the cheaper record when one value changes and the
// length stays.
void ModelUndo::touch(ODControllerList& o) {
    recordShared<ModelUndoStates::ControllerList>(o);
}

// Has to run before the registry changes, as the record looks up the list now under the name. An
// edit that moves a list from one name to another involves two entries and needs a call for each.
void ModelUndo::touchRegistryEntry(ODSynth& synth, const std::string& name) {
    // Not deduplicated: a second record of the same entry in one edit is still correct, as undo
    // swaps the records back last first.
    if (undo::Recorder* r = undo::Recorder::open())
        r->add(std::make_unique<ModelUndoStates::RegistryEntry>(synth, name));
}

// Does not ask firstTouch, so several controllers of one list can each get a record in the same
// edit. An index past the end records nothing.
void ModelUndo::touchController(ODControllerList& list, std::size_t index) {
    undo::Recorder* r = undo::Recorder::open();
    if (!r || index >= list.controllers_.size()) return;
    if (auto k = keep(list)) r->add(std::make_unique<ModelUndoStates::Controller>(std::move(k), list, index));
}

} // namespace ondrelle
