#pragma once
#include "model/ModelTypes.h"
#include "model/ModelUndo.h"
#include "model/ODBankSelect.h"
#include "model/ODNoteList.h"
#include "util/CompactString.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class MidiDevice;

/// One patch: a name, a free-text display number, a program number, its own bank select and
/// optionally the note name list it uses. Patches are always held by shared_ptr (lists share
/// them, note lists keep weak references to their subscribers).
class ODPatch : public NoteListSubscriber, public std::enable_shared_from_this<ODPatch> {
public:
    ODPatch() = default;
    [[nodiscard]] static ODPatchPtr create();
    /// A new patch holding what a file gives for it: the same as create() followed by setName,
    /// setDisplayID and setPatchNum (each ignoring " " and the value the patch already has), with
    /// the device marked edited once instead of per value. For readers of large files.
    [[nodiscard]] static ODPatchPtr createWith(std::string_view name, const std::string_view* displayID,
                                               std::int32_t patchNum);
    ~ODPatch() override;
    ODPatch(const ODPatch&) = delete;
    ODPatch& operator=(const ODPatch&) = delete;

    /// The name, viewed where the patch keeps it (valid until the name changes). Names up to 23
    /// bytes, nearly all of them, are kept in the patch itself.
    [[nodiscard]] std::string_view name() const { return name_.view(); }
    /// Ignores " " and an equal name; marks the device edited.
    void setName(const std::string& name);
    /// The display number, or "" when none (a copy: the number is kept in less room than a
    /// std::string takes).
    [[nodiscard]] std::string displayID() const { return hasDisplayID_ ? displayID_.str() : std::string(); }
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
    [[nodiscard]] ODNoteListPtr noteList() const { return links_.noteList().lock(); }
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
    friend struct ModelUndo;
    friend struct ModelUndoStates;
    friend class ODPatchList;
    void keyChanged(std::int32_t oldKey, std::int32_t oldBankSelectKey);
    /// Leaves the note list's subscribers but keeps the reference (the patch is being removed).
    void unsubscribeFromNoteList();
    void markEdited() const;

    // A large device holds a hundred thousand patches or more, so the members are laid out to
    // leave no padding, and what few patches have (a note list, more than one list) lives outside
    // the object.
    CompactText<24> name_;
    CompactString displayID_; ///< meaningful only when hasDisplayID_
    ODBankSelect bankSelect_;
    bool hasDisplayID_ = false;
    std::int32_t patchNum_ = 0;
    /// The patch's note list, and the lists that hold this patch (once per occurrence) so their
    /// key index follows key changes. A patch is almost always in one list and uses no note list:
    /// that list is held in the pointer itself; any other patch has a block for both (the pointer
    /// then tagged in its low bit).
    class Links {
    public:
        Links() = default;
        Links(const Links&) = delete;
        Links& operator=(const Links&) = delete;
        ~Links() { delete rare(); }

        void add(ODPatchList* list) {
            if (auto* r = rare()) {
                r->lists.push_back(list);
            } else if (bits_ == 0) {
                bits_ = reinterpret_cast<std::uintptr_t>(list);
            } else {
                makeRare()->lists.push_back(list);
            }
        }
        /// Removes one occurrence of `list`.
        void removeOne(ODPatchList* list) {
            if (auto* r = rare()) {
                if (auto it = std::find(r->lists.begin(), r->lists.end(), list); it != r->lists.end())
                    r->lists.erase(it);
                collapse();
            } else if (single() == list) {
                bits_ = 0;
            }
        }
        /// Removes every occurrence of `list`.
        void removeAll(ODPatchList* list) {
            if (auto* r = rare()) {
                std::erase(r->lists, list);
                collapse();
            } else if (single() == list) {
                bits_ = 0;
            }
        }
        /// The first list holding the patch, or null.
        [[nodiscard]] ODPatchList* first() const {
            if (auto* r = rare()) return r->lists.empty() ? nullptr : r->lists.front();
            return single();
        }
        template <class F> void forEach(F&& f) const {
            if (auto* r = rare()) {
                for (ODPatchList* l : r->lists)
                    f(l);
            } else if (bits_ != 0) {
                f(single());
            }
        }

        [[nodiscard]] const std::weak_ptr<ODNoteList>& noteList() const {
            static const std::weak_ptr<ODNoteList> none;
            auto* r = rare();
            return r ? r->noteList : none;
        }
        void setNoteList(std::weak_ptr<ODNoteList> list) {
            const bool none = !list.owner_before(std::weak_ptr<ODNoteList>()) &&
                              !std::weak_ptr<ODNoteList>().owner_before(list);
            if (none && !rare()) return;
            makeRare()->noteList = std::move(list);
            collapse();
        }

    private:
        struct Rare {
            std::weak_ptr<ODNoteList> noteList;
            std::vector<ODPatchList*> lists;
        };
        [[nodiscard]] Rare* rare() const {
            return (bits_ & 1u) ? reinterpret_cast<Rare*>(bits_ & ~std::uintptr_t(1)) : nullptr;
        }
        [[nodiscard]] ODPatchList* single() const { return reinterpret_cast<ODPatchList*>(bits_); }
        Rare* makeRare() {
            if (auto* r = rare()) return r;
            auto* r = new Rare;
            if (bits_ != 0) r->lists.push_back(single());
            bits_ = reinterpret_cast<std::uintptr_t>(r) | 1u;
            return r;
        }
        // Back to the pointer alone once there is no note list and at most one list.
        void collapse() {
            auto* r = rare();
            if (!r || r->lists.size() > 1) return;
            if (r->noteList.owner_before(std::weak_ptr<ODNoteList>()) ||
                std::weak_ptr<ODNoteList>().owner_before(r->noteList))
                return;
            ODPatchList* left = r->lists.empty() ? nullptr : r->lists.front();
            delete r;
            bits_ = reinterpret_cast<std::uintptr_t>(left);
        }
        std::uintptr_t bits_ = 0; ///< null, an ODPatchList*, or a Rare* | 1
    };
    Links links_;
};

} // namespace ondrelle
