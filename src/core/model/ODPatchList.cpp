/*
 * Keeps an ordered sequence of shared patches together with counts of their keys and bank select
 * keys, and reconciles their bank selects with the bank that owns the list. The counts are built
 * on demand; from then on indexPatch, unindexPatch and the patches' own calls to patchKeyChanged
 * keep them in step. Those calls arrive through a raw pointer to the list that a patch stores for
 * each place it has here, so links and sequence must change together. Edits generally record undo,
 * change sequence and index, then call update(), which picks an owner, classifies the bank selects
 * as none, one or several, and moves values between patches and owner.
 */
#include "model/ODPatchList.h"

#include "model/ModelNotifications.h"
#include "model/ModelPorts.h"
#include "model/ModelUndo.h"
#include "model/ODBank.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "ui/WindowPorts.h"
#include "util/Log.h"

#include <algorithm>
#include <unordered_set>

namespace ondrelle {

// Patches are shared and may outlive the list. Their raw back pointers must go first, or a later
// key change or synth() call on a patch would follow a dangling pointer.
ODPatchList::~ODPatchList() {
    unindexAll();
}

// --- key index -------------------------------------------------------------------------------

namespace {
// An entry is erased when its count reaches zero because presence itself carries meaning:
// containsKey tests for the entry, and updateBankSelectState reads the number of entries as the
// number of distinct bank selects. A key that was not counted is ignored.
void decrement(std::unordered_map<std::int32_t, std::uint32_t>& counts, std::int32_t key) {
    auto it = counts.find(key);
    if (it != counts.end() && --it->second == 0) counts.erase(it);
}
} // namespace

// Adds one count and one link per occurrence, so a patch placed twice in the list is counted twice
// and linked twice. Counts that are not built are left alone; the later scan will include the
// patch.
void ODPatchList::indexPatch(ODPatch& p) {
    if (keyCountsBuilt_) ++keyCounts_[p.keyAsInt()];
    if (bankSelectKeyCountsBuilt_) ++bankSelectKeyCounts_[p.bankSelect().bankSelectKey()];
    p.links_.add(this);
}

// Must run while the patch still has the key it was counted under, since the counts to lower are
// found from its current values. Only one link goes, so another occurrence in this list still
// reports key changes.
void ODPatchList::unindexPatch(ODPatch& p) {
    if (keyCountsBuilt_) decrement(keyCounts_, p.keyAsInt());
    if (bankSelectKeyCountsBuilt_) decrement(bankSelectKeyCounts_, p.bankSelect().bankSelectKey());
    p.links_.removeOne(this);
}

// Each patch loses all its links to this list at once, so a repeated patch is simply visited again
// with nothing left to remove.
void ODPatchList::unindexAll() {
    for (const auto& p : patches_)
        p->links_.removeAll(this);
    dropIndexes();
}

void ODPatchList::dropIndexes() {
    // Assigning empty maps gives their buckets back, which clear() keeps.
    if (keyCountsBuilt_) keyCounts_ = {};
    if (bankSelectKeyCountsBuilt_) bankSelectKeyCounts_ = {};
    // With both flags off, patchKeyChanged does nothing, which lets the bulk setters change many
    // patches without a map update for each.
    keyCountsBuilt_ = bankSelectKeyCountsBuilt_ = false;
}

// Relies on the map being empty while the flag is off; counting on top of old entries would double
// them.
void ODPatchList::ensureKeyCounts() const {
    if (keyCountsBuilt_) return;
    keyCounts_.reserve(patches_.size());
    for (const auto& p : patches_)
        ++keyCounts_[p->keyAsInt()];
    keyCountsBuilt_ = true;
}

void ODPatchList::ensureBankSelectKeyCounts() const {
    if (bankSelectKeyCountsBuilt_) return;
    // Neighbours mostly share their bank select: a run of equal keys is counted in one step.
    std::size_t i = 0;
    while (i < patches_.size()) {
        const std::int32_t key = patches_[i]->bankSelect().bankSelectKey();
        std::size_t j = i + 1;
        while (j < patches_.size() && patches_[j]->bankSelect().bankSelectKey() == key)
            ++j;
        // Added rather than assigned, because a key can return after another run: keys 5, 5, 5, 9,
        // 5 form runs of 3, 1 and 1 and give 5 a count of 4 and 9 a count of 1.
        bankSelectKeyCounts_[key] += static_cast<std::uint32_t>(j - i);
        i = j;
    }
    bankSelectKeyCountsBuilt_ = true;
}

// Called by ODPatch after its value has changed, once per link, so a patch held twice moves two
// counts. With bank select key 1, going from program 5 to 6 moves a count from key 261 to 262,
// while the bank select count drops by one and rises again.
void ODPatchList::patchKeyChanged(std::int32_t oldKey, std::int32_t newKey, std::int32_t oldBankSelectKey,
                                  std::int32_t newBankSelectKey) {
    if (keyCountsBuilt_) {
        decrement(keyCounts_, oldKey);
        ++keyCounts_[newKey];
    }
    if (bankSelectKeyCountsBuilt_) {
        decrement(bankSelectKeyCounts_, oldBankSelectKey);
        ++bankSelectKeyCounts_[newBankSelectKey];
    }
}

bool ODPatchList::containsKey(std::int32_t key) const {
    ensureKeyCounts();
    return keyCounts_.count(key) != 0;
}

// --- plain accessors -------------------------------------------------------------------------

void ODPatchList::setName(const std::string& name) {
    ODLog("patchlist: " + name_ + " ->settingNameTo: " + name);
    // A shared list ignores the new name here; takeName applies one without this check.
    if (isShared()) return;
    takeName(name);
}

void ODPatchList::takeName(const std::string& name) {
    recordUndo(*this);
    name_ = name;
    for (const auto& owner : owners())
        owner->setPatchListName(name_);
}

ODPatchPtr ODPatchList::patchAtIndex(std::size_t i) const {
    return i < patches_.size() ? patches_[i] : nullptr;
}

std::int32_t ODPatchList::indexOfPatch(const ODPatch* patch) const {
    for (std::size_t i = 0; i < patches_.size(); ++i)
        if (patches_[i].get() == patch) return std::int32_t(i);
    return -1;
}

std::unordered_map<std::string, ODPatchPtr> ODPatchList::patchDictionary() const {
    std::unordered_map<std::string, ODPatchPtr> d;
    d.reserve(patches_.size());
    // When several patches have the same key, the last one in the sequence wins.
    for (const auto& p : patches_)
        d.insert_or_assign(p->key(), p);
    return d;
}

// --- owners ----------------------------------------------------------------------------------

ODBankArray ODPatchList::owners() const {
    ODBankArray out;
    // The raw pointer serves only for comparing identity; the bank is reached through the weak
    // pointer, which skips owners that no longer exist.
    for (const auto& [raw, weak] : owners_)
        if (auto b = weak.lock()) out.push_back(b);
    return out;
}

ODBankPtr ODPatchList::anyOwner() const {
    for (const auto& [raw, weak] : owners_)
        if (auto b = weak.lock()) return b;
    return nullptr;
}

void ODPatchList::setOwner(const ODBankPtr& bank) {
    if (!bank) return;
    bool present =
        std::any_of(owners_.begin(), owners_.end(), [&](const auto& o) { return o.first == bank.get(); });
    recordUndo(*this);
    if (!present) owners_.emplace_back(bank.get(), bank);
    assigned_ = true;
}

void ODPatchList::removeOwner(const ODBank* bank) {
    recordUndo(*this);
    // Matching by raw pointer also removes an entry whose weak pointer has already expired.
    std::erase_if(owners_, [bank](const auto& o) { return o.first == bank; });
    assigned_ = !owners_.empty();
    // A bank that no longer holds the list must not keep receiving its bank select: the next
    // update takes one of the remaining owners.
    auto current = bankOwner_.lock();
    if (!current || current.get() == bank) bankOwner_.reset();
}

ODBankSelect ODPatchList::ownerBankSelect() const {
    auto owner = bankOwner_.lock();
    return owner ? owner->bankSelect() : ODBankSelect{};
}

// --- the sequence ----------------------------------------------------------------------------

void ODPatchList::setPatches(const ODPatchArray& patches) {
    ODPatchArray incoming;
    incoming.reserve(patches.size());
    for (const auto& p : patches)
        if (p) incoming.push_back(p);
    setPatches(std::move(incoming));
}

void ODPatchList::setPatches(ODPatchArray&& patches) {
    ODPatchArray incoming = std::move(patches);
    std::erase(incoming, nullptr);
    recordUndo(*this);
    // The old patches are unlinked before the sequence is replaced, since afterwards they could no
    // longer be reached from here. This also drops the counts, so the indexPatch calls below only
    // add links.
    unindexAll();
    patches_ = std::move(incoming);
    for (const auto& p : patches_)
        indexPatch(*p);
    // The bank select state is asked for next: counted now, while the patches are at hand.
    ensureBankSelectKeyCounts();
    update();
}

void ODPatchList::addPatch(const ODPatchPtr& patch) {
    // Refuses a patch whose key is already in the list; insertPatchAtIndex and setPatches make no
    // such check.
    if (!patch || containsKey(patch->keyAsInt())) return;
    recordUndo(*this);
    patches_.push_back(patch);
    indexPatch(*patch);
    update();
}

ODPatchPtr ODPatchList::newPatch() {
    addPatch(ODPatch::create());
    return patches_.empty() ? nullptr : patches_.back();
}

void ODPatchList::insertPatchAtIndex(const ODPatchPtr& patch, std::size_t index) {
    if (!patch) return;
    recordUndo(*this);
    // An index past the end is clamped, so index 10 in a list of three patches appends.
    patches_.insert(patches_.begin() + std::ptrdiff_t(std::min(index, patches_.size())), patch);
    indexPatch(*patch);
    update();
}

// The new patches go directly in front of `before`: inserting X at B in A, B, C gives A, X, B, C.
// With null they are appended, and when `before` is not in the list nothing changes.
void ODPatchList::insertPatchArrayAfterPatch(const ODPatchArray& patches, const ODPatch* before) {
    ODPatchArray result;
    result.reserve(patches_.size() + patches.size());
    if (!before) {
        result = patches_;
        result.insert(result.end(), patches.begin(), patches.end());
    } else {
        auto it = std::find_if(patches_.begin(), patches_.end(),
                               [before](const ODPatchPtr& p) { return p.get() == before; });
        if (it == patches_.end()) return;
        result.insert(result.end(), patches_.begin(), it);
        result.insert(result.end(), patches.begin(), patches.end());
        result.insert(result.end(), it, patches_.end());
    }
    setPatches(result);
}

void ODPatchList::movePatchFromIndexToIndex(std::size_t from, std::size_t to) {
    if (from >= patches_.size() || to >= patches_.size()) return;
    recordUndo(*this);
    // The two patches trade places and those between stay put: 0 and 2 in A, B, C, D give C, B, A,
    // D. Keys and links do not depend on position, so no index needs work.
    std::swap(patches_[from], patches_[to]);
    sendUpdateNotification();
}

void ODPatchList::removePatchesInArray(const ODPatchArray& patches) {
    recordUndo(*this);
    std::unordered_set<const ODPatch*> gone;
    for (const auto& p : patches)
        gone.insert(p.get());
    ODPatchArray kept;
    kept.reserve(patches_.size());
    for (const auto& p : patches_) {
        // Every occurrence of a listed patch is dropped, each with its own unindexPatch call,
        // which keeps counts and links equal to the occurrences left.
        if (gone.count(p.get()))
            unindexPatch(*p);
        else
            kept.push_back(p);
    }
    patches_ = std::move(kept);
    update();
}

void ODPatchList::deletePatchNumber(std::int32_t n) {
    auto it = std::find_if(patches_.begin(), patches_.end(),
                           [n](const ODPatchPtr& p) { return p->patchNum() == n; });
    if (it == patches_.end()) return;
    recordUndo(*this);
    // Holds the patch alive past the erase, which may release the list's reference to it.
    ODPatchPtr p = *it;
    p->unsubscribeFromNoteList();
    unindexPatch(*p);
    patches_.erase(it);
}

void ODPatchList::deleteIndexedPatches(const std::vector<std::size_t>& indexes) {
    // Last first, so the earlier indexes still point at the patches they named.
    std::vector<bool> doomed(patches_.size(), false);
    bool any = false;
    for (auto i = indexes.rbegin(); i != indexes.rend(); ++i) {
        // Skips indexes out of range and repeats: with four patches, indexes 1, 1, 7 delete one
        // patch. Unindexing the same place twice would lower its counts twice.
        if (*i >= patches_.size() || doomed[*i]) continue;
        // Undo is recorded once, before the first change, and not at all when no index is valid.
        if (!any) recordUndo(*this);
        doomed[*i] = true;
        any = true;
        const auto& p = patches_[*i];
        p->unsubscribeFromNoteList();
        unindexPatch(*p);
    }
    if (any) {
        ODPatchArray kept;
        kept.reserve(patches_.size());
        for (std::size_t i = 0; i < patches_.size(); ++i)
            if (!doomed[i]) kept.push_back(std::move(patches_[i]));
        patches_ = std::move(kept);
    }
    if (isCollection()) update();
}

// --- bank selects ----------------------------------------------------------------------------

void ODPatchList::setAllPatchBankSelectsTo(const ODBankSelect& bs) {
    if (patches_.empty()) return;
    dropIndexes(); // not updated per patch: every patch has the one bank select afterwards
    for (const auto& p : patches_)
        p->setBankSelect(bs);
    // Every place in the sequence now has the same key, so the whole count is known without a
    // scan.
    bankSelectKeyCounts_[bs.bankSelectKey()] = static_cast<std::uint32_t>(patches_.size());
    bankSelectKeyCountsBuilt_ = true;
    recordUndo(*this);
    bankSelectState_ = kOneBankSelect;
}

void ODPatchList::setAllEmptyPatchBankSelectsTo(const ODBankSelect& bs) {
    if (patches_.empty()) return;
    // The indexes are not updated per patch: every patch without a bank select takes `bs`, so
    // their count moves over in one step; the key index is rebuilt when next asked for.
    const bool counted = bankSelectKeyCountsBuilt_;
    // Taken out before dropIndexes, which would otherwise empty the map.
    auto counts = std::move(bankSelectKeyCounts_);
    dropIndexes();
    bool changed = false;
    for (const auto& p : patches_)
        if (!p->bankSelect().assigned()) {
            p->setBankSelect(bs);
            changed = true;
        }
    if (counted) {
        if (auto it = counts.find(ODBankSelect::kNoKey); it != counts.end()) {
            const std::uint32_t moved = it->second;
            // Erased before adding, so that if `bs` itself has no key the count is put back under
            // kNoKey instead of being lost.
            counts.erase(it);
            counts[bs.bankSelectKey()] += moved;
        }
        bankSelectKeyCounts_ = std::move(counts);
        bankSelectKeyCountsBuilt_ = true;
    }
    if (changed) updateBankSelectState();
}

void ODPatchList::setNonEmptyPatchBankSelectsTo(const ODBankSelect& bs) {
    if (patches_.empty()) return;
    dropIndexes(); // rebuilt by one scan when next asked for, not updated per patch
    bool changed = false;
    for (const auto& p : patches_)
        if (p->bankSelect().assigned()) {
            p->setBankSelect(bs);
            changed = true;
        }
    if (changed) updateBankSelectState();
}

bool ODPatchList::updateBankSelectState() {
    const std::int32_t old = bankSelectState_;
    std::int32_t key = ODBankSelect::kNoKey;
    std::int32_t state = bankSelectState_;
    // An empty list keeps its state, except that kOneBankSelect becomes kNoBankSelects because
    // `key` is still kNoKey.
    if (!patches_.empty()) {
        // One bank select key among all patches, or several: the index answers without a scan.
        key = patches_.front()->bankSelect().bankSelectKey();
        ensureBankSelectKeyCounts();
        // A single entry means all patches share the first patch's key; if that key is kNoKey, the
        // next step turns the state into kNoBankSelects. Patches with and without a bank select
        // together count as a collection.
        state = bankSelectKeyCounts_.size() == 1 ? kOneBankSelect : kCollection;
    }
    if (state == kOneBankSelect && key == ODBankSelect::kNoKey) state = kNoBankSelects;
    if (state != bankSelectState_) recordUndo(*this);
    bankSelectState_ = state;
    if (auto owner = bankOwner_.lock()) owner->setCollection(state == kCollection);
    if (ODSynth* synth = this->synth()) synth->post(notifications::banksUpdate, this);
    // The owner is told and the notification posted on every call; the result only says whether
    // the state changed, which update() uses to decide if values must move.
    return bankSelectState_ != old;
}

void ODPatchList::update() {
    auto owner = bankOwner_.lock();
    // The chosen owner is kept while it lives and still holds the list. Without one the function
    // stops here, leaving the state unclassified and the window not reloaded.
    if (!owner) {
        owner = anyOwner();
        if (!owner) return;
        recordUndo(*this);
        bankOwner_ = owner;
    }
    if (updateBankSelectState()) {
        // A copy: setAllEmptyPatchBankSelectsTo may recompute the state but not the owner's value.
        const ODBankSelect b = owner->bankSelect();
        switch (bankSelectState_) {
        case kOneBankSelect:
            // All patches share one key in this state, so the last one can speak for them.
            if (!patches_.empty()) owner->setBankSelect(patches_.back()->bankSelect());
            break;
        case kNoBankSelects:
            // The owner's value fills the patches. The nested updateBankSelectState call then
            // moves the state on to kOneBankSelect.
            if (b.assigned()) setAllEmptyPatchBankSelectsTo(b);
            break;
        case kCollection:
            setAllEmptyPatchBankSelectsTo(b);
            owner->setBankSelect(ODBankSelect{});
            break;
        default:
            break;
        }
    }
    refresh();
}

void ODPatchList::refresh() {
    if (!openWindow_) return;
    if (auto w = pw_.lock()) w->reload();
}

void ODPatchList::sendUpdateNotification() {
    if (!isShared()) return;
    // While the device is starting up, owners are not told of changes.
    if (ODSynth* synth = this->synth(); synth && synth->startingUp()) return;
    for (const auto& owner : owners())
        owner->patchlistHasChanged();
}

// --- the editor window -----------------------------------------------------------------------

void ODPatchList::showWindowForBankChannel(const ODBankPtr& bank, int channel) {
    if (!openWindow_ || pw_.expired()) {
        ODSynth* device = synth();
        WindowPorts* windows = device && device->context() ? device->context()->windowPorts() : nullptr;
        if (!windows) {
            ODLog("patchlist: " + name_ + " has no window to open");
            return;
        }
        // The bank the window is opened for becomes the one that update() reconciles with.
        if (bank) bankOwner_ = bank;
        auto window = windows->makePatchListWindow(shared_from_this(), bank, channel);
        // Neither window field is set on failure, so the next call tries again.
        if (!window) return;
        pw_ = window;
        openWindow_ = true;
    }
    if (auto w = pw_.lock()) w->bringToFront();
}

void ODPatchList::moveWindowToFront() {
    if (auto w = pw_.lock(); w && w->isVisible()) w->bringToFront();
}

void ODPatchList::closingWindow() {
    pw_.reset();
    openWindow_ = false;
    if (ODSynth* synth = this->synth()) synth->post(notifications::reloadBanks, this);
}

// The registry's device comes first, then that of the first living owner that has one.
// ODPatch::synth() depends on this to find a patch's device.
ODSynth* ODPatchList::synth() const {
    if (registry_) return registry_;
    for (const auto& [raw, weak] : owners_)
        if (auto b = weak.lock(); b && b->synth()) return b->synth();
    return nullptr;
}

ODPatchListPtr ODPatchList::copy(ODSynth* dest) const {
    auto list = ODPatchList::create();
    list->name_ = name_;
    ODPatchArray copies;
    copies.reserve(patches_.size());
    // With a destination, a note list copied for one patch is found by name for the next, so
    // patches sharing a note list still share one after copying.
    for (const auto& p : patches_)
        copies.push_back(p->copy(dest));
    list->setPatches(copies);
    return list;
}

} // namespace ondrelle
