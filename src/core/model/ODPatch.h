#pragma once
#include "model/ModelTypes.h"
#include "model/ODBankSelect.h"
#include "model/ODNoteList.h"
#include "model/ODUndo.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ondrelle {

class MidiDevice;

/// One patch: a name, a free-text display number, a program number, its own bank select and
/// optionally the note name list it uses. Patches are always held by shared_ptr (lists share
/// them, note lists keep weak references to their subscribers).
class ODPatch : public ODNoteListSubscriber, public std::enable_shared_from_this<ODPatch> {
public:
    ODPatch() = default;
    [[nodiscard]] static ODPatchPtr create() {
        auto made = std::make_shared<ODPatch>();
        ODUndo::created(made.get());
        return made;
    }
    ~ODPatch() override;
    ODPatch(const ODPatch&) = delete;
    ODPatch& operator=(const ODPatch&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    /// Ignores " " and an equal name; marks the device edited.
    void setName(const std::string& name);
    /// The display number, or "" when none.
    [[nodiscard]] const std::string& displayID() const;
    [[nodiscard]] bool hasDisplayID() const { return displayID_.has_value(); }
    /// Same rules as setName.
    void setDisplayID(const std::string& id);
    [[nodiscard]] std::int32_t patchNum() const { return patchNum_; }
    /// Ignores an equal value; marks the device edited.
    void setPatchNum(std::int32_t n);
    [[nodiscard]] const ODBankSelect& bankSelect() const { return bankSelect_; }
    /// Copies the two values; does not mark edits.
    void setBankSelect(const ODBankSelect& bs);

    /// Bank select key * 256 + program number.
    [[nodiscard]] std::int32_t keyAsInt() const {
        // Unsigned arithmetic: a program number outside 0-127 must not overflow.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(bankSelect_.bankSelectKey()) * 256u +
                                         static_cast<std::uint32_t>(patchNum_));
    }
    [[nodiscard]] std::string key() const { return std::to_string(keyAsInt()); }

    /// The note name list the patch uses (null when none or when it is gone).
    [[nodiscard]] ODNoteListPtr noteList() const { return noteList_.lock(); }
    /// Unsubscribes from the old list, subscribes to the new one. Does not mark edits.
    void setNoteList(const ODNoteListPtr& list);
    /// Sent by a note list that is being deleted: with null or the patch's own list, the patch
    /// forgets its list (the subscription is left alone); any other list changes nothing.
    void removeNoteList(ODNoteList* list) override;
    /// Index of the patch's note list among its device's note lists (the note list's own device
    /// for a patch outside any device); kODNotFound when none.
    [[nodiscard]] std::uint32_t noteListIndex() const;

    /// The device of the (first) patch list holding the patch, or null: the patch needs no
    /// pointer of its own for it.
    [[nodiscard]] ODSynth* synth() const;

    /// With MIDI output on: the bank select (controller 0, then 32, the values that are set), then
    /// the program change, to the device's synth port.
    void sendPatchChange(MidiDevice& dest);
    /// The same to the list's device (nothing for a list without one).
    void sendPatchChange(ODNoteList* list) override;

    /// A new patch with the same values; its note list is looked up by name in `dest` (the device
    /// copied into), or copied into that device when it has none of that name. Without `dest` the
    /// copy keeps the patch's note list.
    [[nodiscard]] ODPatchPtr copy(ODSynth* dest) const;
    /// "%@ noteList: %@" with the name and the note list's name.
    [[nodiscard]] std::string description() const;

private:
    friend struct ODUndo;
    friend struct ODUndoStates;
    friend class ODPatchList;
    void keyChanged(std::int32_t oldKey, std::int32_t oldBankSelectKey);
    /// Leaves the note list's subscribers but keeps the reference (the patch is being removed).
    void unsubscribeFromNoteList();
    void markEdited() const;

    std::string name_;
    std::optional<std::string> displayID_;
    ODBankSelect bankSelect_;
    std::int32_t patchNum_ = 0;
    std::weak_ptr<ODNoteList> noteList_;
    /// The lists that hold this patch (once per occurrence), so their key index follows key
    /// changes. A patch is almost always in one list: that one needs no block of its own.
    class KeyIndexes {
    public:
        void add(ODPatchList* list) {
            if (!first_)
                first_ = list;
            else
                more_.push_back(list);
        }
        /// Removes one occurrence of `list`.
        void removeOne(ODPatchList* list) {
            if (first_ == list) {
                takeFirstFromMore();
            } else if (auto it = std::find(more_.begin(), more_.end(), list); it != more_.end()) {
                more_.erase(it);
            }
        }
        /// Removes every occurrence of `list`.
        void removeAll(ODPatchList* list) {
            std::erase(more_, list);
            if (first_ == list) takeFirstFromMore();
        }
        [[nodiscard]] ODPatchList* first() const { return first_; }
        template <class F> void forEach(F&& f) const {
            if (first_) f(first_);
            for (ODPatchList* l : more_)
                f(l);
        }

    private:
        void takeFirstFromMore() {
            first_ = nullptr;
            if (more_.empty()) return;
            first_ = more_.front();
            more_.erase(more_.begin());
        }
        ODPatchList* first_ = nullptr;
        std::vector<ODPatchList*> more_;
    };
    KeyIndexes keyIndexes_;
};

} // namespace ondrelle
