/*
 * Holds a device's modes, channel sets, note lists, controller lists and banks, plus a registry
 * that finds patch lists by name. The channel sets own the order of the banks: updateAllBanks
 * derives the flat bank list from them and gives each set its range in it, so whoever changes a
 * set's banks has to bring that list up to date. Edits to the stored sequences record undo before
 * they touch anything. While the start-up flag is on, markEdited does nothing and the registry
 * posts no updates. The destructor undoes the links in a fixed order: history, back references,
 * parts, settings.
 */
#include "model/ODSynth.h"

#include "midi/GlobalPrefs.h"
#include "midi/RMIDIEndpoint.h"
#include "midi/RMIDIMsg.h"
#include "midi/SynthPrefs.h"
#include "model/MIDIBlock.h"
#include "model/ModelNotifications.h"
#include "model/ModelPorts.h"
#include "model/ModelUndo.h"
#include "model/ODAssociationArray.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODControllerList.h"
#include "model/ODDragDictionary.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "ui/Context.h"
#include "ui/WindowPorts.h"

#include <algorithm>

namespace ondrelle {

namespace {

// The indexed-collection family shared by modes, channel name sets, note lists and control name
// lists. Out-of-range indexes do nothing (an insertion past the end appends). Parts with a back
// reference to their device are given it when they come in and lose it when they go.
template <class T> void attach(T& x, ODSynth* owner) {
    // The requires test is settled at compile time: for a type without a matching setSynth the
    // call drops out, so the same helpers serve parts with and without a back reference.
    if constexpr (requires { x.setSynth(owner); }) x.setSynth(owner);
}
// Clears the back reference only while it still names this owner; a part that has meanwhile been
// given to another device keeps that link.
template <class T> void detach(T& x, ODSynth* owner) {
    if constexpr (requires { x.setSynth(owner); })
        if (x.synth() == owner) x.setSynth(nullptr);
}
template <class T> std::shared_ptr<T> objectAt(const std::vector<std::shared_ptr<T>>& v, std::size_t i) {
    return i < v.size() ? v[i] : nullptr;
}
// Compares addresses, not contents: an equal copy of a part is not found.
template <class T> std::uint32_t indexOf(const std::vector<std::shared_ptr<T>>& v, const T* x) {
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == x) return std::uint32_t(i);
    return kODNotFound;
}
template <class T>
void insertAt(std::vector<std::shared_ptr<T>>& v, const std::shared_ptr<T>& x, std::size_t i,
              ODSynth* owner) {
    if (!x) return;
    // The index is clamped to the size, so with 3 parts an index of 9 becomes 3 and the part is
    // appended.
    v.insert(v.begin() + std::ptrdiff_t(std::min(i, v.size())), x);
    attach(*x, owner);
}
template <class T>
void append(std::vector<std::shared_ptr<T>>& v, const std::shared_ptr<T>& x, ODSynth* owner) {
    if (!x) return;
    v.push_back(x);
    attach(*x, owner);
}
// Takes out each occurrence of the object. The predicate detaches as it goes, while the vector
// still holds the part; for a second occurrence the back reference is already null and detach
// leaves it alone.
template <class T> void removeAll(std::vector<std::shared_ptr<T>>& v, const T* x, ODSynth* owner) {
    std::erase_if(v, [&](const std::shared_ptr<T>& e) {
        if (e.get() != x) return false;
        detach(*e, owner);
        return true;
    });
}
template <class T> void removeAt(std::vector<std::shared_ptr<T>>& v, std::size_t i, ODSynth* owner) {
    if (i >= v.size()) return;
    // Detaching comes before the erase, which may drop the last reference and destroy the part.
    detach(*v[i], owner);
    v.erase(v.begin() + std::ptrdiff_t(i));
}
template <class T>
void replaceAt(std::vector<std::shared_ptr<T>>& v, std::size_t i, const std::shared_ptr<T>& x,
               ODSynth* owner) {
    if (i >= v.size() || !x) return;
    // The old part is detached before the new one is attached. When both are the same object it
    // ends up attached; the other order would leave it in the list without its device.
    detach(*v[i], owner);
    v[i] = x;
    attach(*x, owner);
}
template <class T>
void setAll(std::vector<std::shared_ptr<T>>& v, const std::vector<std::shared_ptr<T>>& from, ODSynth* owner) {
    // Setting a sequence from itself must stop here, because the clear below would empty the
    // source as well.
    if (&v == &from) return;
    // All old parts are detached before any new one is attached, so a part found in both sequences
    // ends with its link to the device. Null entries of the source are skipped.
    for (const auto& x : v)
        detach(*x, owner);
    v.clear();
    for (const auto& x : from)
        if (x) {
            v.push_back(x);
            attach(*x, owner);
        }
}

} // namespace

// --- creation and destruction ----------------------------------------------------------------

ODSynth::ODSynth(Context* context) {
    setContext(context);
    // Set early so that markEdited stays quiet during set-up. The constructor leaves the flag on;
    // initNewWithData turns it off for a new device.
    startingUp_ = true;
    setMidnamFlavor(2);
    prefs_ = std::make_unique<SynthPrefs>(*this);
    // Needs the settings made just above. The pool covers ten numbers from the stored start: a
    // start of 5 gives 5 to 14. The channel set pool below covers twenty in the same way.
    modeSeqNum_ = ODReusableIndex(prefs_->modeSeq(), 10);
    cSetSeqNum_ = ODReusableIndex(prefs_->cSetSeq(), 20);
    if (context) context->instance<ODDragDictionary>().reset();
    undoHistory_ = std::make_unique<undo::UndoHistory>();
    // The handler captures this device. The device owns the history and destroys it first of all
    // its parts, so the handler does not outlive what it points to.
    undoHistory_->setAppliedHandler([this] { undoApplied(); });
}

void ODSynth::undoApplied() {
    // The records hold the objects' own fields; what is derived from them is rebuilt here.
    updateAllBanks();
    // Runs after the rebuild, so banks that the undo brought back are included. A list used by two
    // banks is refreshed once for each.
    for (const auto& bank : allBanks_)
        if (const auto& list = bank->patchList()) list->refresh();
    post(notifications::undoApplied, this);
}

// --- what the parts do through their device --------------------------------------------------

void ODSynth::markEdited() {
    // Respects the start-up flag, while setDirty marks the settings at once whatever the flag
    // says.
    if (!startingUp_) setDirty();
}

void ODSynth::setDirty() {
    prefs_->setSynthDirty(true);
}

// Without a context there is nobody to tell, and the call does nothing; alert1 below behaves the
// same way.
void ODSynth::post(std::string_view name, const void* object) const {
    if (Context* c = context()) c->notifications().post(name, object);
}

void ODSynth::alert1(const std::string& message, const std::string& info) const {
    if (Context* c = context()) c->ui().alert1(message, info);
}

// Only the low eight bits of the controller and the value are passed on, so 300 goes out to the
// message builder as 44. The result of sending is dropped.
void ODSynth::sendControl(int controller, int value) {
    (void)sendMIDI(RMIDIMsg::controlValue(midiChannel(), controller & 0xFF, value & 0xFF));
}

void ODSynth::sendProgram(int program) {
    (void)sendMIDI(RMIDIMsg::programChange(midiChannel(), program & 0xFF));
}

ODSynth::~ODSynth() {
    // The history holds parts of this device; it goes before them.
    undoHistory_.reset();
    // Takes the lowest number still free and stores it where the constructor reads the start of
    // its pool. If the pool began at 5 and 5 and 6 are taken, 7 is stored. This must happen while
    // the settings still exist.
    prefs_->setModeSeq(modeSeqNum_.nextIndex());
    prefs_->setCSetSeq(cSetSeqNum_.nextIndex());
    Context* context = this->context();

    // Parts that outlive the device (held by an editor, a copy in progress) must not point back.
    for (const auto& mode : modes_)
        mode->setSynth(nullptr);
    for (const auto& set : channelSets_)
        set->setSynth(nullptr);
    for (const auto& bank : allBanks_)
        bank->setSynth(nullptr);
    // A list that another registry has taken over no longer points here, so its link is left as it
    // is.
    patchLists_.forEachUnordered([this](const std::string&, const ODPatchListPtr& list) {
        if (list->registry() == this) list->setRegistry(nullptr);
    });
    for (const auto& list : noteLists_)
        list->setSynth(nullptr);
    modes_.clear();
    channelSets_.clear();
    // The banks go first, so the lists go with the registry, in the order they came in.
    allBanks_.clear();
    patchLists_.clear();
    tempPatchLists_.clear();
    noteLists_.clear();
    controllerLists_.clear();
    noteReferences_.reset();

    if (context) {
        if (auto* drags = context->find<ODDragDictionary>()) drags->forgetSynth(this);
        if (auto* global = context->find<GlobalPrefs>(); global && global->activeSynth() == this)
            global->setActiveSynth(nullptr);
    }
    // The settings go last, saved under the model name while it can still be asked for; the
    // active device's settings must never outlive their device's turn as the active one.
    prefs_->releaseSettings();
    prefs_.reset();
}

// --- identity --------------------------------------------------------------------------------

void ODSynth::setManufacturer(const std::string& m) {
    // An unchanged name returns before the undo record, so setting the same value twice leaves no
    // step that does nothing.
    if (m == manufacturer_) return;
    recordUndo(*this);
    manufacturer_ = m;
}

void ODSynth::setModel(const std::string& m) {
    if (m == model_) return;
    recordUndo(*this);
    model_ = m;
    // Each model name is kept once, and earlier names stay in the list when the model changes.
    if (std::find(models_.begin(), models_.end(), m) == models_.end()) models_.push_back(m);
}

std::uint8_t ODSynth::sysexID() const {
    // The difference is reduced to one byte by way of an unsigned type, so it wraps: a user ID of
    // 3 with a base of 1 gives 2, and 0 with a base of 1 gives 255.
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(userSysexID_ - std::int32_t(idBase_)) & 0xFF);
}

// Leaves 255 as the mark for no configured ID. A port's ID is cut to eight bits first, so 256
// becomes 0 and then 255; without a port the earlier value stays unless it is 0.
void ODSynth::cnfgCheck() {
    if (const auto& port = prefs_->synthPort()) cnfgID_ = static_cast<std::uint8_t>(port->deviceID() & 0xFF);
    if (cnfgID_ == 0) cnfgID_ = 255;
}

// The port is asked only while no configured ID is known; one found earlier is used without asking
// again. If there is still none, the default ID becomes the user ID.
void ODSynth::readSysexID() {
    if (cnfgID_ == 255) cnfgCheck();
    userSysexID_ = cnfgID_ == 255 ? defaultID_ : cnfgID_;
    if (gui_) gui_->refresh();
}

// --- indexed collections ---------------------------------------------------------------------

ODModePtr ODSynth::objectInModesAtIndex(std::size_t i) const {
    return objectAt(modes_, i);
}
std::uint32_t ODSynth::indexOfMode(const ODMode* m) const {
    return indexOf(modes_, m);
}
// The undo record has to come before the change, as it must hold the earlier sequence. It is made
// even when the helper then does nothing, for example for a null part. The other sequence edits in
// this section follow the same order.
void ODSynth::insertObjectInModesAtIndex(const ODModePtr& m, std::size_t i) {
    recordUndo(*this);
    insertAt(modes_, m, i, this);
}
void ODSynth::addObjectToModes(const ODModePtr& m) {
    recordUndo(*this);
    append(modes_, m, this);
}
void ODSynth::removeObjectFromModes(const ODMode* m) {
    recordUndo(*this);
    removeAll(modes_, m, this);
}
void ODSynth::removeObjectFromModesAtIndex(std::size_t i) {
    recordUndo(*this);
    removeAt(modes_, i, this);
}
void ODSynth::replaceObjectInModesAtIndexWithObject(std::size_t i, const ODModePtr& m) {
    recordUndo(*this);
    replaceAt(modes_, i, m, this);
}
void ODSynth::setModes(const std::vector<ODModePtr>& modes) {
    recordUndo(*this);
    setAll(modes_, modes, this);
}

ODChannelSetPtr ODSynth::objectInChannelSetsAtIndex(std::size_t i) const {
    return objectAt(channelSets_, i);
}
std::uint32_t ODSynth::indexOfChannelSet(const ODChannelSet* s) const {
    return indexOf(channelSets_, s);
}
// Changes the sequence of sets only. The flat bank list and the sets' ranges follow when
// updateAllBanks runs.
void ODSynth::insertObjectInChannelSetsAtIndex(const ODChannelSetPtr& s, std::size_t i) {
    recordUndo(*this);
    insertAt(channelSets_, s, i, this);
}
void ODSynth::addObjectToChannelSets(const ODChannelSetPtr& s) {
    recordUndo(*this);
    append(channelSets_, s, this);
}
void ODSynth::removeObjectFromChannelSets(const ODChannelSet* s) {
    recordUndo(*this);
    removeAll(channelSets_, s, this);
}
void ODSynth::removeObjectFromChannelSetsAtIndex(std::size_t i) {
    recordUndo(*this);
    removeAt(channelSets_, i, this);
}
void ODSynth::replaceObjectInChannelSetsAtIndexWithObject(std::size_t i, const ODChannelSetPtr& s) {
    recordUndo(*this);
    replaceAt(channelSets_, i, s, this);
}
void ODSynth::setChannelSets(const std::vector<ODChannelSetPtr>& sets) {
    recordUndo(*this);
    setAll(channelSets_, sets, this);
}

ODNoteListPtr ODSynth::objectInNoteListsAtIndex(std::size_t i) const {
    return objectAt(noteLists_, i);
}
std::uint32_t ODSynth::indexOfNoteList(const ODNoteList* l) const {
    return indexOf(noteLists_, l);
}
void ODSynth::insertObjectInNoteListsAtIndex(const ODNoteListPtr& l, std::size_t i) {
    recordUndo(*this);
    insertAt(noteLists_, l, i, this);
}
void ODSynth::addObjectToNoteLists(const ODNoteListPtr& l) {
    recordUndo(*this);
    append(noteLists_, l, this);
}
// Only takes the list out of the sequence. Patches and channel sets that use it are not told here;
// deleteNoteNameList does that before it calls this.
void ODSynth::removeObjectFromNoteLists(const ODNoteList* l) {
    recordUndo(*this);
    removeAll(noteLists_, l, this);
}
void ODSynth::removeObjectFromNoteListsAtIndex(std::size_t i) {
    recordUndo(*this);
    removeAt(noteLists_, i, this);
}
void ODSynth::replaceObjectInNoteListsAtIndexWithObject(std::size_t i, const ODNoteListPtr& l) {
    recordUndo(*this);
    replaceAt(noteLists_, i, l, this);
}
void ODSynth::setNoteLists(const std::vector<ODNoteListPtr>& lists) {
    recordUndo(*this);
    setAll(noteLists_, lists, this);
}

ODControllerListPtr ODSynth::objectInControllerListsAtIndex(std::size_t i) const {
    return objectAt(controllerLists_, i);
}
std::uint32_t ODSynth::indexOfControllerList(const ODControllerList* l) const {
    return indexOf(controllerLists_, l);
}
void ODSynth::insertObjectInControllerListsAtIndex(const ODControllerListPtr& l, std::size_t i) {
    recordUndo(*this);
    insertAt(controllerLists_, l, i, this);
}
void ODSynth::addObjectToControllerLists(const ODControllerListPtr& l) {
    recordUndo(*this);
    append(controllerLists_, l, this);
}
void ODSynth::removeObjectFromControllerLists(const ODControllerList* l) {
    recordUndo(*this);
    removeAll(controllerLists_, l, this);
}
void ODSynth::removeObjectFromControllerListsAtIndex(std::size_t i) {
    recordUndo(*this);
    removeAt(controllerLists_, i, this);
}
void ODSynth::replaceObjectInControllerListsAtIndexWithObject(std::size_t i, const ODControllerListPtr& l) {
    recordUndo(*this);
    replaceAt(controllerLists_, i, l, this);
}
// The helper drops null entries, so the stored sequence can be shorter than the one passed in.
void ODSynth::setControllerLists(const std::vector<ODControllerListPtr>& lists) {
    recordUndo(*this);
    setAll(controllerLists_, lists, this);
}

// --- banks -----------------------------------------------------------------------------------

void ODSynth::addPatchBank(const ODBankPtr& bank) {
    // The bank goes into the current channel set; with none, the user gets an alert and the device
    // is unchanged. Outside a read the flat list is rebuilt from all sets, while during a read the
    // bank is simply appended if the checks below allow it.
    if (!bank) return;
    auto set = currentChannelSet();
    if (!set) {
        alert1("\rNo channel set to put the new bankinto", bank->name());
        return;
    }
    // While a file is read, banks arrive in the last set: appending keeps adding linear where a
    // rebuild per bank would make reading quadratic. A last set still empty (one just made for a
    // new mode) starts where the set before it ends.
    IndexRange r = set->range();
    // If the set before covers {0, 3}, really has three banks and the flat list has three entries,
    // the empty last set is treated as {3, 0}. The length check rejects a range that no longer
    // matches its set.
    if (reading_ && set == channelSets_.back() && set->banks().empty()) {
        const ODChannelSet* before =
            channelSets_.size() > 1 ? channelSets_[channelSets_.size() - 2].get() : nullptr;
        const IndexRange b = before ? before->range() : IndexRange{};
        if ((!before || b.length == before->banks().size()) && b.location + b.length == allBanks_.size())
            r = {std::uint32_t(allBanks_.size()), 0};
    }
    // Appending is right only when the set is the last one, its range ends exactly where the flat
    // list ends, and that range agrees with its bank count. If one of these fails, the full
    // rebuild restores the order.
    const bool appends = reading_ && set == channelSets_.back() &&
                         r.location + r.length == allBanks_.size() && r.length == set->banks().size();
    set->addBank(bank);
    if (!appends) {
        updateAllBanks();
        return;
    }
    allBanks_.push_back(bank);
    // Uses the range worked out before the bank was added: {3, 0} becomes {3, 1}, with the new
    // bank at position 3 of the flat list.
    set->setRange({r.location, r.length + 1});
    post(notifications::banksUpdate, this);
}

// A patch list shared with other banks stays registered. An unshared one leaves the registry while
// the bank still holds it, so the list and the name passed by reference stay alive during the
// call.
void ODSynth::deletePatchBank(const ODBankPtr& bank) {
    if (!bank) return;
    std::erase(allBanks_, bank);
    // The entry that goes is the one of the bank's own list, found by the list: another bank's
    // list that happens to carry this bank's name stays registered.
    if (const auto& list = bank->patchList();
        list && !list->isShared() && patchListNamed(list->name()) == list)
        deletePatchNameList(list->name());
    // When no set holds the bank, the lookup shows an alert and the removal is skipped.
    if (auto set = channelSetForBank(bank.get())) set->removeBank(bank.get());
    if (bank->synth() == this) bank->setSynth(nullptr);
}

// The bank gets the wanted name as it is, but its list may not: with a list "Strings" already
// registered, the bank is "Strings" and its new list enters the registry as "Strings 2". The list
// is named before it is registered, because the registry files it under the name it has then.
ODBankPtr ODSynth::newUserBankNamed(const std::string& name) {
    auto list = ODPatchList::create();
    auto bank = newDefaultPatchBank();
    bank->setName(name);
    bank->setUser(1);
    addPatchBank(bank);
    // The bank is this device's even when no channel set could take it.
    bank->setSynth(this);
    // A list of another bank may carry this name: the new one takes a free name beside it.
    list->setName(freePatchListName(name));
    addPatchList(list);
    bank->setPatchList(list);
    // addPatchBank has brought the list of all banks up to date (rebuilding it again per new bank
    // made reading a script of many groups quadratic); without a channel set it added nothing.
    if (!currentChannelSet()) updateAllBanks();
    post(notifications::updateBanks, this);
    return bank;
}

ODBankPtr ODSynth::newBankNamedFromPatchArray(const std::string& name, const ODPatchArray& patches) {
    auto bank = newUserBankNamed(name);
    bank->setPatches(patches);
    if (gui_) gui_->refresh();
    return bank;
}

ODBankPtr ODSynth::newDefaultPatchBank() {
    return ODBank::create();
}

// Counts every bank in the flat list, so a bank that is already there makes its own name not
// unique. For a rename use bankNameIsFree, which can leave one bank out.
bool ODSynth::bankNameIsUnique(const std::string& name) const {
    return std::none_of(allBanks_.begin(), allBanks_.end(),
                        [&](const ODBankPtr& b) { return b->name() == name; });
}

// A name is free only if neither another bank nor a registered patch list has it. The bank being
// renamed may keep its own name and that of its own list; with null no bank is exempt.
bool ODSynth::bankNameIsFree(const std::string& name, const ODBank* renamed) const {
    for (const auto& b : allBanks_)
        if (b.get() != renamed && b->name() == name) return false;
    const auto list = patchListNamed(name);
    return !list || (renamed && list == renamed->patchList());
}

std::string ODSynth::freeBankName(const std::string& base, const ODBank* renamed) const {
    if (bankNameIsFree(base, renamed)) return base;
    // Numbering starts at 2: with "Bass" and "Bass 2" taken, the answer is "Bass 3". The loop ends
    // because only finitely many names are in use.
    for (int n = 2;; ++n)
        if (std::string candidate = base + " " + std::to_string(n); bankNameIsFree(candidate, renamed))
            return candidate;
}

// Banks without patches are left out here and in customBanks too, so the two results together need
// not cover the whole device.
ODBankArray ODSynth::standardBanks() const {
    ODBankArray out;
    for (const auto& b : allBanks_)
        if (!b->isCollection() && !b->patches().empty()) out.push_back(b);
    return out;
}

std::vector<std::string> ODSynth::standardBankNames() const {
    std::vector<std::string> out;
    for (const auto& b : standardBanks())
        out.push_back(b->name());
    return out;
}

ODBankArray ODSynth::customBanks() const {
    ODBankArray out;
    for (const auto& b : allBanks_)
        if (b->isCollection() && !b->patches().empty()) out.push_back(b);
    return out;
}

// Rebuilds the flat list in channel set order. Sets with 2, 0 and 3 banks get the ranges {0, 2},
// {2, 0} and {2, 3}; an empty set still gets a position.
void ODSynth::updateAllBanks() {
    allBanks_.clear();
    std::size_t total = 0;
    for (const auto& set : channelSets_)
        total += set->banks().size();
    allBanks_.reserve(total);
    for (const auto& set : channelSets_) {
        const auto& banks = set->banks();
        // Must come before the insertion, since the size of the list so far is where this set
        // starts.
        set->setRange({std::uint32_t(allBanks_.size()), std::uint32_t(banks.size())});
        allBanks_.insert(allBanks_.end(), banks.begin(), banks.end());
    }
    // Every bank of the device knows it, whichever way it came in (an undo puts banks back).
    for (const auto& bank : allBanks_)
        bank->setSynth(this);
    post(notifications::banksUpdate, this);
}

void ODSynth::moveBankToIndex(const ODBankPtr& bank, std::size_t index) {
    if (auto set = currentChannelSet()) set->moveBankToIndex(bank, index);
    updateAllBanks();
}

// A null bank, an index without a set or a bank in no set changes nothing. Moving a bank to the
// set it is already in only rebuilds the flat list.
void ODSynth::moveBankToChannelSet(const ODBankPtr& bank, std::size_t channelSetIndex) {
    if (!bank) return;
    auto dest = objectInChannelSetsAtIndex(channelSetIndex);
    if (!dest) return;
    auto source = channelSetForBank(bank.get());
    if (!source) return;
    // Appending to its own set and then removing it from the source would lose the bank.
    if (source != dest) {
        dest->addBank(bank);
        source->removeBank(bank.get());
    }
    updateAllBanks();
}

// --- channel name sets -----------------------------------------------------------------------

void ODSynth::addChannelNameSet() {
    addChannelNameSet(std::make_shared<ODChannelSet>());
    post(notifications::channelSetUpdate, this);
}

// The new set also becomes the current one and its mode the current mode, so a caller should give
// the set its mode first. This overload posts nothing; the one without arguments does.
void ODSynth::addChannelNameSet(const ODChannelSetPtr& set) {
    if (!set) return;
    recordUndo(*this);
    set->setSynth(this);
    channelSets_.push_back(set);
    setCurrentChannelSet(set);
}

void ODSynth::removeChannelNameSet(const ODChannelSetPtr& set) {
    if (!set) return;
    if (auto mode = set->mode()) {
        // The slots are numbered 1 to 16, one per channel. A slot that used the set receives a
        // placeholder instead of being removed, so the other channels keep their positions.
        for (std::size_t c = 1; c <= 16; ++c)
            if (slotChannelSet(mode->objectInChNameSetAssignsAtIndex(c)) == set)
                mode->replaceObjectInChNameSetAssignsAtIndexWithObject(c, EmptyPlaceholder{});
    }
    recordUndo(*this);
    removeObjectFromChannelSets(set.get());
    // The stored choice is dropped whichever set was removed, not only when it was the current
    // one.
    currentChannelSet_.reset();
    post(notifications::channelSetUpdate, this);
}

// The current mode always follows the set here; null clears both, after which currentMode falls
// back to the first mode.
void ODSynth::setCurrentChannelSet(const ODChannelSetPtr& set) {
    recordUndo(*this);
    currentChannelSet_ = set;
    currentMode_ = set ? set->mode() : nullptr;
}

// The first set in order that contains all the channels wins. Both choices are cleared beforehand,
// so when no set fits neither the old set nor its mode remains stored.
bool ODSynth::setCurrentChannelSetFromSet(const ODIndexSet& channels) {
    currentChannelSet_.reset();
    currentMode_.reset();
    for (const auto& set : channelSets_)
        if (set->containsSetOfChannels(channels)) {
            setCurrentChannelSet(set);
            return true;
        }
    return false;
}

void ODSynth::setCurrentChannelSetToIndex(std::size_t index) {
    if (auto set = objectInChannelSetsAtIndex(index)) setCurrentChannelSet(set);
}

// On failure the current choice stays as it was, though the lookup has already shown an alert.
bool ODSynth::setCurrentChannelSetFromBank(const ODBankPtr& bank) {
    auto set = channelSetForBank(bank.get());
    if (!set) return false;
    setCurrentChannelSet(set);
    return true;
}

// The mode is held weakly and may be gone. The first mode is then taken and remembered; the result
// is null only when the device has no modes.
ODModePtr ODSynth::currentMode() {
    auto mode = currentMode_.lock();
    if (!mode) {
        mode = objectInModesAtIndex(0);
        currentMode_ = mode;
    }
    return mode;
}

std::vector<std::string> ODSynth::channelSetNames() const {
    std::vector<std::string> out;
    for (const auto& set : channelSets_)
        out.push_back(set->name());
    return out;
}

std::vector<std::string> ODSynth::channelSetStrings() const {
    std::vector<std::string> out;
    for (const auto& set : channelSets_)
        out.push_back(set->channelsString());
    return out;
}

ODChannelSetPtr ODSynth::channelSetForBank(const ODBank* bank) {
    std::int32_t i = channelSetIndexForBank(bank);
    return i < 0 ? nullptr : channelSets_[std::size_t(i)];
}

// Not a silent test: a bank that no set contains brings up an alert as well as the answer -1,
// which channelSetForBank turns into null.
std::int32_t ODSynth::channelSetIndexForBank(const ODBank* bank) {
    for (std::size_t i = 0; i < channelSets_.size(); ++i)
        if (channelSets_[i]->containsBank(bank)) return std::int32_t(i);
    alert1("Could not find a channel set for bank:", bank ? bank->name() : std::string());
    return -1;
}

void ODSynth::transmitModeInitialization() {
    if (auto mode = currentMode()) mode->transmit(*this);
}

// --- patch list registry ---------------------------------------------------------------------

std::vector<std::string> ODSynth::patchListNames() const {
    std::vector<std::string> out;
    out.reserve(patchLists_.size());
    for (const auto& [name, list] : patchLists_)
        out.push_back(name);
    return out;
}

ODPatchListPtr ODSynth::patchListNamed(std::string_view name) const {
    const ODPatchListPtr* entry = patchLists_.find(name);
    return entry ? *entry : nullptr;
}

// Looks only at the registry, not at bank names. With "Piano" taken it tries "Piano 2", then
// "Piano 3" and so on.
std::string ODSynth::freePatchListName(const std::string& base) const {
    if (!patchListExists(base)) return base;
    for (int n = 2;; ++n)
        if (std::string candidate = base + " " + std::to_string(n); !patchListExists(candidate))
            return candidate;
}

// A free name is simply registered, and a list already registered under its name is left in place.
// When a different list has the name, either the newcomer replaces it or the newcomer is renamed,
// as decided below.
void ODSynth::addPatchList(const ODPatchListPtr& list) {
    if (!list) return;
    ODPatchListPtr* entry = patchLists_.find(list->name());
    if (entry && *entry != list) {
        if (reading_ && (*entry)->isOrphan()) {
            // A MIDNAM file that lists a name twice means the later list (banks are bound to
            // their lists after the read, so no bank holds the earlier one yet).
            ModelUndo::touchRegistryEntry(*this, list->name());
            // The earlier list has to be unlinked before the entry is overwritten, since the entry
            // may hold its last reference.
            if ((*entry)->registry() == this) (*entry)->setRegistry(nullptr);
            *entry = list;
            list->setRegistry(this);
        } else {
            // Another bank's list has the name: this one takes a free name, neither is lost.
            list->takeName(freePatchListName(list->name()));
            ModelUndo::touchRegistryEntry(*this, list->name());
            patchLists_.insert(list->name(), list);
            list->setRegistry(this);
        }
    } else if (!entry) {
        ModelUndo::touchRegistryEntry(*this, list->name());
        patchLists_.insert(list->name(), list);
        list->setRegistry(this);
    }
    if (!startingUp_) post(notifications::patchlistUpdate, this);
}

void ODSynth::renamePatchList(const std::optional<std::string>& oldName, const std::string& newName) {
    if (!oldName || *oldName == newName) return;
    const ODPatchListPtr* entry = patchLists_.find(*oldName);
    if (!entry) return;
    // A copy of the pointer is needed: the erase below ends the entry and might otherwise destroy
    // the list.
    ODPatchListPtr list = *entry;
    // A shared list keeps its name, and so its entry: the key is always the list's name.
    if (list->isShared()) return;
    ModelUndo::touchRegistryEntry(*this, *oldName);
    // The old entry goes before the free name is sought, so the list's own name counts as free.
    // Renaming "Bass 2" to "Bass" while another list is "Bass" gives "Bass 2" back rather than
    // "Bass 3".
    patchLists_.erase(*oldName);
    const std::string freeName = freePatchListName(newName);
    ModelUndo::touchRegistryEntry(*this, freeName);
    list->setName(freeName);
    patchLists_.insert(list->name(), list);
    if (!startingUp_) post(notifications::patchlistUpdate, this);
}

// Removes the entry only; a bank that holds the list keeps it. The update is posted even when no
// list had the name.
void ODSynth::deletePatchNameList(const std::string& name) {
    if (const ODPatchListPtr* entry = patchLists_.find(name)) {
        ModelUndo::touchRegistryEntry(*this, name);
        // The link is cleared while the entry still exists, as the erase makes the pointer to it
        // unusable.
        if ((*entry)->registry() == this) (*entry)->setRegistry(nullptr);
        patchLists_.erase(name);
    }
    if (!startingUp_) post(notifications::patchlistUpdate, this);
}

// Returns the bank's list, finding or making one if needed. A bank "Drums" that records no list
// name, beside another bank's list "Drums", gets a new list "Drums 2"; if it did record "Drums",
// it joins the existing list.
ODPatchListPtr ODSynth::newPatchNameListForBank(const ODBankPtr& bank) {
    if (!bank) return nullptr;
    if (bank->patchList()) return bank->patchList();
    const std::string wanted = bank->patchListName() ? *bank->patchListName() : bank->name();
    // The registered list of that name is the bank's when the bank names it, or when no bank
    // holds it; a list of another bank that merely carries the bank's name is never taken over.
    if (auto list = patchListNamed(wanted); list && (bank->patchListName() || list->isOrphan())) {
        bank->setPatchList(list);
        return list;
    }
    auto list = ODPatchList::create();
    list->setName(freePatchListName(wanted));
    addPatchList(list);
    bank->setPatchList(list);
    return list;
}

// --- note name lists -------------------------------------------------------------------------

void ODSynth::addNoteList(const ODNoteListPtr& list) {
    if (!list) return;
    recordUndo(*this);
    // The list itself is recorded too, because it is about to be given its device.
    recordUndo(*list);
    noteLists_.push_back(list);
    list->setSynth(this);
    if (!reading_) post(notifications::noteListUpdate, this);
}

void ODSynth::deleteNoteNameList(const ODNoteListPtr& list) {
    if (!list) return;
    // The patches drop the list on the next turn, after this edit's recording: they are recorded
    // now, so undo gives them their list back.
    if (ModelUndo::recording())
        for (const auto& s : list->subscribers())
            if (auto* patch = dynamic_cast<ODPatch*>(s.get())) ModelUndo::touch(*patch);
    list->notifySubscribers(&NoteListSubscriber::removeNoteList);
    // The channel sets let go of the list before it leaves the sequence, so none goes on naming a
    // list the device no longer has.
    for (const auto& set : channelSets_)
        if (set->noteList() == list) set->setNoteList(nullptr);
    removeObjectFromNoteLists(list.get());
    if (!reading_) post(notifications::noteListUpdate, this);
}

// addNoteList appends, so the last entry is the list just made.
ODNoteListPtr ODSynth::newNoteNameList() {
    addNoteList(std::make_shared<ODNoteList>());
    return noteLists_.back();
}

// When several lists carry the name, the first in order is returned.
ODNoteListPtr ODSynth::noteListWithName(const std::string& name) const {
    for (const auto& l : noteLists_)
        if (l->name() == name) return l;
    return nullptr;
}

// Made on first use. The reference is good only until discardNoteReferences or the end of the
// device; a later call starts with an empty table.
ODAssociationArray& ODSynth::noteReferences() {
    if (!noteReferences_) noteReferences_ = std::make_unique<ODAssociationArray>();
    return *noteReferences_;
}

void ODSynth::discardNoteReferences() {
    noteReferences_.reset();
}

// --- whole device ----------------------------------------------------------------------------

void ODSynth::initNewWithData(const Value& data) {
    // Keeps the name changes and additions below from counting as edits of an existing device.
    startingUp_ = true;
    auto mode = std::make_shared<ODMode>();
    mode->setName("Mode 1");
    mode->setModeNum(1);
    if (const Value* v = data.find("model"); v && v->isString()) setModel(v->toString());
    if (const Value* v = data.find("mfg"); v && v->isString()) setManufacturer(v->toString());
    ODChannelSetPtr first;
    if (const Value* sets = data.find("chSets"); sets && sets->isArray()) {
        for (const Value& entry : sets->asArray()) {
            if (!entry.isDict()) continue;
            auto set = std::make_shared<ODChannelSet>();
            if (const Value* ch = entry.find("channels")) set->setChannels(ch->toString());
            if (const Value* nm = entry.find("name")) set->setName(nm->toString());
            // The mode is set before the set is added, because adding it makes the set's mode the
            // current one.
            set->setMode(mode);
            mode->addChannelsFromSet(set);
            addChannelNameSet(set);
            if (!first) first = set;
        }
    }
    addObjectToModes(mode);
    currentMode_ = mode;
    // Each added set became current in turn, so without this line the last would stay chosen. If
    // the data had no usable set, no set is current.
    currentChannelSet_ = first;
    // The flag goes off first, then the device is marked as changed directly, so a new device
    // starts out with unsaved changes.
    startingUp_ = false;
    setDirty();
}

// A key that is missing or not a string leaves its field alone, yet the device is marked as edited
// in every case once it has started up.
void ODSynth::setNewSynthData(const Value& data) {
    if (const Value* v = data.find("mfg"); v && v->isString()) setManufacturer(v->toString());
    if (const Value* v = data.find("model"); v && v->isString()) setModel(v->toString());
    markEdited();
}

ODPatchArray ODSynth::findAllPatchesContaining(const std::string& text) const {
    ODPatchArray found;
    // An empty text finds nothing rather than every patch. Results are joined in bank order, and
    // duplicates are not removed.
    if (text.empty()) return found;
    for (const auto& bank : allBanks_) {
        auto part = bank->patchesContaining(text);
        found.insert(found.end(), part.begin(), part.end());
    }
    return found;
}

void ODSynth::showFinder() {
    WindowPorts* windows = context() ? context()->windowPorts() : nullptr;
    if (!windows) return;
    auto window = windows->makeFinderWindow(*this);
    if (!window) return;
    fwc_ = window;
    window->setTitle("Find Patches");
    window->bringToFront();
}

bool ODSynth::containsProblems() {
    auto* ports = context() ? context()->find<ConsistencyCheckerSlot>() : nullptr;
    ConsistencyCheckerPort* checker = ports ? ports->consistencyChecker() : nullptr;
    // False also means that no checker was available, so it does not prove that the device has no
    // problems.
    return checker ? checker->containsProblems(*this) : false;
}

} // namespace ondrelle
