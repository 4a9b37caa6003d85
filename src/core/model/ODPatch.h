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

class FileReader;
struct FreeMIDIBankInfo;
struct FreeMIDIBankEntry;
struct FreeMIDIPatchState;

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
    [[nodiscard]] bool hasDisplayID() const { return hasDisplayID_; }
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
    /// Index of the patch's note list among the active device's note lists; kODNotFound when none.
    [[nodiscard]] std::uint32_t noteListIndex() const;

    /// With MIDI output on: the bank select (controller 0, then 32, the values that are set), then
    /// the program change, to the routed synth port. The argument is ignored.
    void sendPatchChange(ODNoteList* ignored = nullptr) override;

    /// One FreeMIDI patch line: (msb lsb program Nk) [display] "name".
    [[nodiscard]] std::string
    freeMIDIdescription(bool writeBankSelect, const std::vector<const ODNoteList*>& writtenNoteLists) const;
    /// Reads one patch line for the bank; false when the data ends before its name.
    bool readFreeMIDIInBank(FileReader& reader, const ODBank& bank, FreeMIDIPatchState& state,
                            ODSynth& synth);

    /// Writes the Patch element; a patch of a collection list carries its own MIDI commands
    /// (defined in midnam/).
    void XMLdescription(bool collection) const;

    /// A new patch with the same values; its note list is looked up by name in the drag record's
    /// "destSynth", or copied into that device when it has none of that name.
    [[nodiscard]] ODPatchPtr copy() const;
    /// "%@ noteList: %@" with the name and the note list's name.
    [[nodiscard]] std::string description() const;

private:
    friend struct ODUndo;
    friend struct ODUndoStates;
    friend class ODPatchList;
    void keyChanged(std::int32_t oldKey, std::int32_t oldBankSelectKey);
    /// Leaves the note list's subscribers but keeps the reference (the patch is being removed).
    void unsubscribeFromNoteList();

    // A large device holds a hundred thousand patches or more, so the members are laid out to
    // leave no padding, and what few patches have (more than one list) lives outside the object.
    std::string name_;
    std::string displayID_; ///< meaningful only when hasDisplayID_
    ODBankSelect bankSelect_;
    bool hasDisplayID_ = false;
    std::int32_t patchNum_ = 0;
    std::weak_ptr<ODNoteList> noteList_;
    /// The lists that hold this patch (once per occurrence), so their key index follows key
    /// changes. A patch is almost always in one list: that one is held in the pointer itself, and
    /// only a patch in several lists has a block for them (the pointer then tagged in its low bit).
    class KeyIndexes {
    public:
        KeyIndexes() = default;
        KeyIndexes(const KeyIndexes&) = delete;
        KeyIndexes& operator=(const KeyIndexes&) = delete;
        ~KeyIndexes() { delete more(); }

        void add(ODPatchList* list) {
            if (bits_ == 0) {
                bits_ = reinterpret_cast<std::uintptr_t>(list);
            } else if (auto* m = more()) {
                m->push_back(list);
            } else {
                auto* lists = new std::vector<ODPatchList*>{single(), list};
                bits_ = reinterpret_cast<std::uintptr_t>(lists) | 1u;
            }
        }
        /// Removes one occurrence of `list`.
        void removeOne(ODPatchList* list) {
            if (auto* m = more()) {
                if (auto it = std::find(m->begin(), m->end(), list); it != m->end()) m->erase(it);
                shrink();
            } else if (single() == list) {
                bits_ = 0;
            }
        }
        /// Removes every occurrence of `list`.
        void removeAll(ODPatchList* list) {
            if (auto* m = more()) {
                std::erase(*m, list);
                shrink();
            } else if (single() == list) {
                bits_ = 0;
            }
        }
        template <class F> void forEach(F&& f) const {
            if (auto* m = more()) {
                for (ODPatchList* l : *m)
                    f(l);
            } else if (bits_ != 0) {
                f(single());
            }
        }

    private:
        [[nodiscard]] std::vector<ODPatchList*>* more() const {
            return (bits_ & 1u) ? reinterpret_cast<std::vector<ODPatchList*>*>(bits_ & ~std::uintptr_t(1))
                                : nullptr;
        }
        [[nodiscard]] ODPatchList* single() const { return reinterpret_cast<ODPatchList*>(bits_); }
        // Back to the pointer alone once at most one list is left.
        void shrink() {
            auto* m = more();
            if (!m || m->size() > 1) return;
            ODPatchList* left = m->empty() ? nullptr : m->front();
            delete m;
            bits_ = reinterpret_cast<std::uintptr_t>(left);
        }
        std::uintptr_t bits_ = 0; ///< null, an ODPatchList*, or a vector of them | 1
    };
    KeyIndexes keyIndexes_;
};

} // namespace ondrelle
