#pragma once
#include "model/ModelTypes.h"
#include "model/ModelUndo.h"
#include "model/ODBankSelect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ondrelle {

class PatchListWindowPort;

/// A patch name list: the patches one or more banks use. It knows its owner banks (weakly) and
/// summarises its patches' bank selects, which decides whether its banks are plain banks or
/// collections.
class ODPatchList : public std::enable_shared_from_this<ODPatchList> {
public:
    enum BankSelectState : std::int32_t {
        kNotComputed = 65278,
        kNoBankSelects = 0,
        kOneBankSelect = 1,
        kCollection = 2,
    };

    ODPatchList() = default;
    [[nodiscard]] static ODPatchListPtr create() {
        auto made = std::make_shared<ODPatchList>();
        ModelUndo::created(made.get());
        return made;
    }
    ~ODPatchList();
    ODPatchList(const ODPatchList&) = delete;
    ODPatchList& operator=(const ODPatchList&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    /// Logs the rename; a shared list keeps its name; otherwise every owner bank records the new
    /// name as its patch list name.
    void setName(const std::string& name);
    /// Renames even a shared list, and every owner bank records the name: for the device's
    /// registry only, which gives a list a free name when its own is taken.
    void takeName(const std::string& name);

    [[nodiscard]] const ODPatchArray& patches() const { return patches_; }
    [[nodiscard]] std::size_t count() const { return patches_.size(); }
    [[nodiscard]] bool hasPatches() const { return !patches_.empty(); }
    /// The patch at the index, null outside the list.
    [[nodiscard]] ODPatchPtr patchAtIndex(std::size_t i) const;
    [[nodiscard]] std::int32_t indexOfPatch(const ODPatch* patch) const;
    /// Key string to patch; of patches sharing a key the last one in list order wins.
    [[nodiscard]] std::unordered_map<std::string, ODPatchPtr> patchDictionary() const;
    /// Whether a patch with this key is in the list (constant time).
    [[nodiscard]] bool containsKey(std::int32_t key) const;

    [[nodiscard]] std::int32_t bankSelectState() const { return bankSelectState_; }
    [[nodiscard]] bool isCollection() const { return bankSelectState_ == kCollection; }

    // Owners.
    [[nodiscard]] bool isAssigned() const { return assigned_; }
    [[nodiscard]] bool isShared() const { return owners_.size() > 1; }
    [[nodiscard]] bool isOrphan() const { return owners_.empty(); }
    [[nodiscard]] std::size_t ownerCount() const { return owners_.size(); }
    [[nodiscard]] ODBankArray owners() const;
    [[nodiscard]] ODBankPtr anyOwner() const;
    /// Ignores null; assigned becomes true.
    void setOwner(const ODBankPtr& bank);
    /// assigned = owners remain; when the bank was the bank owner, the list has none until the
    /// next update takes a remaining owner.
    void removeOwner(const ODBank* bank);
    [[nodiscard]] ODBankPtr bankOwner() const { return bankOwner_.lock(); }
    void setBankOwner(const ODBankPtr& bank) { bankOwner_ = bank; }
    /// The bank owner's bank select (not set without one).
    [[nodiscard]] ODBankSelect ownerBankSelect() const;

    // The patch sequence.
    /// The list holds exactly these patch objects, then `update`.
    void setPatches(const ODPatchArray& patches);
    /// The same, taking the array over (a reader's patches are not copied one by one).
    void setPatches(ODPatchArray&& patches);
    /// Appends unless a patch with the same key is there, then `update`.
    void addPatch(const ODPatchPtr& patch);
    /// Adds a new empty patch; returns the last patch of the list (an existing patch of key
    /// 16776960 when there was one).
    ODPatchPtr newPatch();
    /// Inserts at the index (clamped to the end), then `update`.
    void insertPatchAtIndex(const ODPatchPtr& patch, std::size_t index);
    /// With null, appends; otherwise inserts in front of `before`; nothing when `before` is not
    /// in the list. Goes through setPatches.
    void insertPatchArrayAfterPatch(const ODPatchArray& patches, const ODPatch* before);
    /// Swaps the two patches, then sendUpdateNotification. Nothing when an index is outside.
    void movePatchFromIndexToIndex(std::size_t from, std::size_t to);
    /// Removes every patch of the array, then `update`.
    void removePatchesInArray(const ODPatchArray& patches);
    /// Removes the first patch with this program number (leaving its note list first); no update.
    void deletePatchNumber(std::int32_t n);
    /// Removes the patches at the indexes (ascending), last first, each leaving its note list;
    /// then `update` when the list is a collection.
    void deleteIndexedPatches(const std::vector<std::size_t>& indexes);

    // Bank selects.
    /// Every patch gets the values; state 1. No notification.
    void setAllPatchBankSelectsTo(const ODBankSelect& bs);
    /// Every patch without a bank select gets the values; the state is recomputed when any changed.
    void setAllEmptyPatchBankSelectsTo(const ODBankSelect& bs);
    /// Every patch with a bank select gets the values; the state is recomputed when any changed.
    void setNonEmptyPatchBankSelectsTo(const ODBankSelect& bs);
    /// Recomputes the state, sets the bank owner's collection flag, posts "BanksUpdate" with the
    /// list. True when the state changed.
    bool updateBankSelectState();
    /// After a change of the sequence: keeps the bank owner's bank select in step, then refresh.
    void update();
    /// The editor window reloads (when open).
    void refresh();
    /// Unless its device is starting up, tells the owners of a shared list it changed.
    void sendUpdateNotification();

    // The device.
    /// The device whose registry holds the list (set and cleared by that registry); not owned.
    [[nodiscard]] ODSynth* registry() const { return registry_; }
    void setRegistry(ODSynth* synth) { registry_ = synth; }
    /// The list's device: the registry holding it, else the device of a bank that uses it; null
    /// for a detached list. Its patches reach their device through it.
    [[nodiscard]] ODSynth* synth() const;

    // The editor window.
    [[nodiscard]] bool openWindow() const { return openWindow_; }
    [[nodiscard]] std::shared_ptr<PatchListWindowPort> pw() const { return pw_.lock(); }
    /// Opens the editor for `bank` on the 0-based `channel` when none is open, then brings it front.
    void showWindowForBankChannel(const ODBankPtr& bank, int channel);
    void moveWindowToFront();
    /// Forgets the editor and posts "ReloadBanks" with the list.
    void closingWindow();

    /// A list of the same name holding copies of the patches (`ODPatch::copy` into `dest`); no
    /// owners, not registered.
    [[nodiscard]] ODPatchListPtr copy(ODSynth* dest) const;

private:
    friend struct ModelUndo;
    friend struct ModelUndoStates;
    friend class ODPatch;
    void indexPatch(ODPatch& p);
    void unindexPatch(ODPatch& p);
    void unindexAll();
    void patchKeyChanged(std::int32_t oldKey, std::int32_t newKey, std::int32_t oldBankSelectKey,
                         std::int32_t newBankSelectKey);

    ODPatchArray patches_;
    std::string name_;
    std::vector<std::pair<const ODBank*, std::weak_ptr<ODBank>>> owners_;
    std::weak_ptr<PatchListWindowPort> pw_;
    bool openWindow_ = false;
    std::weak_ptr<ODBank> bankOwner_;
    std::int32_t bankSelectState_ = kNotComputed;
    bool assigned_ = false;
    ODSynth* registry_ = nullptr;
    // Key -> number of patches of the list with that key (addPatch's duplicate check), and bank
    // select key -> number of patches with it (the bank select state without a scan). Each is
    // built by one scan when first asked for and then kept in step patch by patch; a change of
    // the whole sequence or of many patches' bank selects drops it instead, so reading a large
    // device never builds the key index and never updates an index per patch.
    void ensureKeyCounts() const;
    void ensureBankSelectKeyCounts() const;
    void dropIndexes();
    mutable std::unordered_map<std::int32_t, std::uint32_t> keyCounts_;
    mutable std::unordered_map<std::int32_t, std::uint32_t> bankSelectKeyCounts_;
    mutable bool keyCountsBuilt_ = false;
    mutable bool bankSelectKeyCountsBuilt_ = false;
};

} // namespace ondrelle
