/*
 * Runs the bank table of one device: its rows, selection, buttons, commands and drags. The
 * device's bank list is the source of truth, and a row number is an index into it; the displayed
 * rows are a cache rebuilt on demand after banksChanged() marks it stale. A command typically asks
 * its sheet first, then opens a Batch, changes the device, marks it modified and reloads; the view
 * hears of it once, when the outermost Batch ends. Drags travel through the shared drag
 * dictionary, which writeRows fills and the drop methods read.
 */
#include "editors/PatchBankVC.h"

#include "editors/ODBankSelectSheet.h"
#include "editors/ODNewBankSheet.h"
#include "editors/ODReassignCSSheet.h"
#include "midi/GlobalPrefs.h"
#include "midi/SynthPrefs.h"
#include "model/MIDIBlock.h"
#include "model/ModelEnvironment.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODDragDictionary.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Log.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace ondrelle {

namespace {

constexpr const char* kUniqueNamesMessage = "Banks MUST have unique names";
constexpr const char* kZapMessage = "Zap Duplicates will delete any patches in Standard Banks that are also "
                                    "found in Custom Banks. Only the Custom versions will remain";
constexpr const char* kZapInfo = "This function is for DP users who experience bank problems in DP's popup "
                                 "menu when using custom banks";

std::string inUseInfo(const std::string& name) {
    return "\"" + name + "\" is already in use";
}

/// Makes a device the active one while a drop into its window is handled (the model's
/// operations mark and register on the active device), then gives the role back.
class ActiveDevice {
public:
    explicit ActiveDevice(ODSynth& synth)
        : prefs_(GlobalPrefs::sharedInstance())
        , previous_(prefs_.activeSynth()) {
        prefs_.setActiveSynth(&synth);
    }
    ~ActiveDevice() {
        // When no device was active before, there is nothing to give back and the drop's device
        // keeps the role.
        if (previous_) prefs_.setActiveSynth(previous_);
    }
    ActiveDevice(const ActiveDevice&) = delete;
    ActiveDevice& operator=(const ActiveDevice&) = delete;

private:
    GlobalPrefs& prefs_;
    MidiDevice* previous_;
};

} // namespace

// Holds back the view's callbacks while a command runs, then delivers them in a fixed order: rows,
// state, scroll, edit. Code inside a batch must not expect the view to have caught up.
class PatchBankVC::Batch {
public:
    explicit Batch(PatchBankVC& vc)
        : vc_(vc) {
        ++vc_.batchDepth_;
    }
    ~Batch() {
        // Batches nest and only the outermost one reports. mergeBanks, for instance, calls
        // selectRows: the inner batch takes the depth from 2 to 1 and returns here, and the outer
        // one takes it to 0 and informs the view.
        if (--vc_.batchDepth_ > 0) return;
        if (vc_.reloadPending_) {
            // Cleared before the view is called, and the depth is already 0, so a change made from
            // inside the callback causes its own reload.
            vc_.reloadPending_ = false;
            vc_.fixSelection();
            if (vc_.view_.reloadRows) vc_.view_.reloadRows();
        }
        if (vc_.view_.stateChanged) vc_.view_.stateChanged();
        // Scrolling and editing wait for the reload, so the view has the rows they name.
        if (vc_.pendingScroll_ >= 0 && vc_.view_.scrollToRow) vc_.view_.scrollToRow(vc_.pendingScroll_);
        if (vc_.pendingEdit_ >= 0 && vc_.view_.editCell) vc_.view_.editCell(vc_.pendingEdit_, kNameColumn);
        // Reset even if the view lacks the callbacks; a row number kept for a later batch could
        // name a different bank by then.
        vc_.pendingScroll_ = vc_.pendingEdit_ = -1;
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    PatchBankVC& vc_;
};

PatchBankVC::PatchBankVC(Context& context, ODSynth& synth)
    : context_(context)
    , synth_(synth) {
    auto& nc = context_.notifications();
    // The popup's names are a copy, so they are fetched before reload() informs the view. In the
    // other order the view could read the old names during its callback.
    auto popup = [this](const Notification&) {
        buildPopup();
        reload();
    };
    subscriptions_.push_back(nc.addObserver("ChannelSetUpdate", popup, &synth_));
    subscriptions_.push_back(nc.addObserver("ModesUpdated", popup, &synth_));
    subscriptions_.push_back(nc.addObserver("BanksUpdate", [this](const Notification&) { refresh(); }));
    subscriptions_.push_back(nc.addObserver("ReloadBanks", [this](const Notification&) { reload(); }));
}

PatchBankVC::~PatchBankVC() {
    if (!Context::hasCurrent()) return;
    // A drag that started here must not point at a tab that is gone.
    auto& dd = ODDragDictionary::sharedInstance();
    // Only a drag recorded with this tab's address is dropped; one begun in another tab goes on.
    if (const auto* tv = dd.get<const void*>("sourceTV"); tv && *tv == this) dd.reset();
}

void PatchBankVC::awakeFromNib() {
    Batch batch(*this);
    sysex_.clear();
    buttons_.deleteBank = false;
    buttons_.sibBtn = false;
    buildPopup();
    reload();
}

// --- table state ---------------------------------------------------------------------------

void PatchBankVC::ensureRows() const {
    // Rows and the four buttons that depend on them are rebuilt together, and only after a change.
    // That is why buttons() comes through here too, not just rows().
    if (!rowsDirty_) return;
    // Maps each bank to its channel set once, which spares a search through the sets for every
    // row. emplace keeps the first entry, so a bank listed by two sets shows the lower index.
    std::unordered_map<const ODBank*, int> setOfBank;
    const auto& sets = synth_.channelSets();
    for (std::size_t i = 0; i < sets.size(); ++i)
        for (const auto& b : sets[i]->banks())
            setOfBank.emplace(b.get(), int(i));

    const auto& banks = synth_.allBanks();
    rows_.clear();
    rows_.reserve(banks.size());
    bool anyCustom = false;
    for (const auto& bank : banks) {
        Row row;
        const auto& list = bank->patchList();
        row.open = list && list->openWindow();
        row.bs0 = bank->bankSelect().bankSelectString(0);
        row.bs32 = bank->bankSelect().bankSelectString(32);
        row.name = bank->name();
        // The collection test comes first, so a collection is blue even when empty. Red covers
        // both a bank without a list and one whose list has no patches; the count column tells
        // them apart, "*" for the first and "0" for the second.
        if (list && list->isCollection())
            row.nameColor = NameColor::Blue;
        else if (list && list->hasPatches())
            row.nameColor = NameColor::Black;
        else
            row.nameColor = NameColor::Red;
        row.num = list ? std::to_string(list->count()) : "*";
        auto it = setOfBank.find(bank.get());
        row.channelSetIndex = it == setOfBank.end() ? -1 : it->second;
        // An empty collection does not count here: Zap and Reverse work from patches of custom
        // banks and would have nothing to do.
        if (list && list->isCollection() && list->hasPatches()) anyCustom = true;
        rows_.push_back(std::move(row));
    }
    buttons_.importBtn = buttons_.linkBtn = !rows_.empty();
    buttons_.zapBtn = buttons_.revBtn = anyCustom;
    rowsDirty_ = false;
}

const std::vector<PatchBankVC::Row>& PatchBankVC::rows() const {
    ensureRows();
    return rows_;
}

const PatchBankVC::Buttons& PatchBankVC::buttons() const {
    ensureRows();
    return buttons_;
}

std::string PatchBankVC::cellText(int row, std::string_view column) const {
    const auto& r = rows();
    if (row < 0 || std::size_t(row) >= r.size()) return "";
    const Row& x = r[std::size_t(row)];
    if (column == "open") return x.open ? "1" : "0";
    if (column == "bs0") return x.bs0;
    if (column == "bs32") return x.bs32;
    if (column == "name") return x.name;
    if (column == "num") return x.num;
    if (column == "channels") return std::to_string(x.channelSetIndex);
    return "";
}

ODBankPtr PatchBankVC::bankAtRow(int row) const {
    const auto& banks = synth_.allBanks();
    // Reads the device's live list and not rows_, so it answers correctly even while the row cache
    // is stale. Any row outside the list gives null, which callers use as their range check.
    return row >= 0 && std::size_t(row) < banks.size() ? banks[std::size_t(row)] : nullptr;
}

int PatchBankVC::rowOfBank(const ODBank* bank) const {
    const auto& banks = synth_.allBanks();
    // Compares by identity, not by name, so a bank is found again after a rename or a move.
    for (std::size_t i = 0; i < banks.size(); ++i)
        if (banks[i].get() == bank) return int(i);
    return -1;
}

// --- refreshing ----------------------------------------------------------------------------

void PatchBankVC::banksChanged() {
    rowsDirty_ = true;
    // Inside a batch only the flags are set. Until the batch ends, selection_ and currentIndex_
    // may hold row numbers from before the change, so a command that moves banks has to look rows
    // up with rowOfBank.
    if (batchDepth_ > 0) {
        reloadPending_ = true;
        return;
    }
    // The selection is put in range before the view reloads, since the view may ask for it from
    // the callback.
    fixSelection();
    if (view_.reloadRows) view_.reloadRows();
    if (view_.stateChanged) view_.stateChanged();
}

void PatchBankVC::refresh() {
    banksChanged();
}

void PatchBankVC::reload() {
    banksChanged();
}

void PatchBankVC::closeImporter() {
    reload();
}

void PatchBankVC::buildPopup() {
    channelSetNames_ = synth_.channelSetNames();
}

void PatchBankVC::fixSelection() {
    const int count = int(synth_.countOfAllBanks());
    std::erase_if(selection_, [count](int r) { return r < 0 || r >= count; });
    // The current bank is followed by identity: if it stood at row 4 and the bank at row 1 went,
    // currentIndex_ becomes 3. If it has expired or left the device, the index, the pointer and
    // the sysex text are cleared together.
    auto bank = currentBank_.lock();
    currentIndex_ = bank ? rowOfBank(bank.get()) : -1;
    if (currentIndex_ < 0) {
        currentBank_.reset();
        sysex_.clear();
    }
}

void PatchBankVC::notifyState() {
    // Silent inside a batch, because the end of the batch calls stateChanged anyway.
    if (batchDepth_ == 0 && view_.stateChanged) view_.stateChanged();
}

void PatchBankVC::markModified() {
    // Changes made while the device is still starting up do not count as edits, so they leave the
    // dirty flag alone.
    if (!synth_.startingUp()) synth_.prefs().setSynthDirty(true);
}

// --- selection -----------------------------------------------------------------------------

void PatchBankVC::makeCurrent(int row) {
    auto bank = bankAtRow(row);
    // A row without a bank leaves the previous current bank in place.
    if (!bank) return;
    currentIndex_ = row;
    currentBank_ = bank;
    // The device's current channel set follows the bank. openPatchWindow takes its MIDI channel
    // from that set, and classifyDrop takes the range a bank may move within.
    synth_.setCurrentChannelSetFromBank(bank);
    sysex_ = bank->sysex();
}

// Call this inside a Batch, as pendingScroll_ is read only when one ends. Unlike selectRows it
// neither sets buttons nor transmits, so the caller sees to both.
void PatchBankVC::selectAndScroll(int row) {
    selection_ = {row};
    pendingScroll_ = row;
    makeCurrent(row);
}

void PatchBankVC::selectRows(std::vector<int> rows) {
    Batch batch(*this);
    const int count = int(synth_.countOfAllBanks());
    // Puts the rows in order, once each and in range: {5, 2, 2, 9} with 6 banks becomes {2, 5}.
    // Later code relies on this, for example when mergeBanks joins patches in table order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [count](int r) { return r < 0 || r >= count; });
    selection_ = std::move(rows);

    buttons_.deleteBank = buttons_.sibBtn = !selection_.empty();
    buttons_.mergeBanks = selection_.size() > 1;
    // A refused rename turns Add, Import and Link off. They come back here on the next selection,
    // without waiting for the rows to be rebuilt.
    buttons_.addBtn = true;
    buttons_.importBtn = buttons_.linkBtn = count > 0;
    // With no row or several rows the current bank stays what it was; only a single row replaces
    // it.
    if (selection_.size() != 1) return;

    makeCurrent(selection_.front());
    if (auto bank = currentBank(); bank && model_env::midiOn()) bank->transmit();
    // Carries out an open request that came before its row was selected. The row is now both the
    // selection and the current bank, so openPatchWindow passes its check instead of deferring
    // again.
    if (pendingOpen_) {
        pendingOpen_ = false;
        openPatchWindow();
    }
}

// --- commands ------------------------------------------------------------------------------

void PatchBankVC::openPatchWindow() {
    auto bank = currentBank();
    // Opening needs the one selected row to be the current bank. Otherwise the request is
    // remembered, and the next selectRows with a single row completes it.
    const bool selectedIsCurrent = bank && selection_.size() == 1 && selection_.front() == currentIndex_;
    if (!selectedIsCurrent) {
        pendingOpen_ = true;
        return;
    }
    Batch batch(*this);
    if (!bank->patchList()) {
        auto list = synth_.newPatchNameListForBank(bank);
        // A list registered under the bank's name that the bank did not use yet: bind it.
        if (!bank->patchList() && list) bank->setPatchList(list);
    }
    const auto& list = bank->patchList();
    if (!list) return;
    // The set's channel counts from 1 and the window's from 0, so channel 10 is passed as 9.
    // Without a set, or with a channel outside 1 to 16, the window gets 0.
    int channel = 0;
    if (auto set = synth_.currentChannelSet(); set && set->midiChannel() >= 1 && set->midiChannel() <= 16)
        channel = set->midiChannel() - 1;
    list->showWindowForBankChannel(bank, channel);
    // The "open" column is read from the list's window, so the rows must be built again now that
    // one is shown.
    reload();
}

void PatchBankVC::addBank() {
    auto& ui = context_.ui();
    if (!ODNewBankSheet::deviceCanHoldBanks(ui, synth_)) return;
    ODNewBankSheet sheet(synth_);
    if (!sheet.runForUniqueName(ui)) return;
    Batch batch(*this);
    // newUserBankNamed is given only a name, so the chosen channel set has to be made current
    // first.
    synth_.setCurrentChannelSetToIndex(std::size_t(sheet.chSetIndex()));
    auto bank = synth_.newUserBankNamed(sheet.name());
    bank->setBankSelect(sheet.bankSelect());
    markModified();
    refresh();
    const int row = rowOfBank(bank.get());
    if (row < 0) return;
    selectAndScroll(row);
    buttons_.deleteBank = buttons_.sibBtn = true;
    buttons_.mergeBanks = false;
    if (model_env::midiOn()) bank->transmit();
    // selectAndScroll has just made this row the sole selection and the current bank, so the
    // window opens now and is not left pending.
    openPatchWindow();
}

void PatchBankVC::deleteBank() {
    // The banks are collected before any is deleted, because row numbers stop matching once the
    // list shrinks: after row 1 goes, the former row 2 is row 1.
    ODBankArray banks;
    for (int r : selection_)
        if (auto b = bankAtRow(r)) banks.push_back(b);
    if (banks.empty()) return;
    Batch batch(*this);
    for (const auto& b : banks)
        synth_.deletePatchBank(b);
    // Deleting leaves the sets' shares of the bank list as they were; rebuild them.
    synth_.updateAllBanks();
    markModified();
    // Cleared by hand, because fixSelection only drops rows that are out of range. With row 1 of 5
    // deleted, row 1 still exists and the next bank would appear selected.
    currentBank_.reset();
    currentIndex_ = -1;
    sysex_.clear();
    selection_.clear();
    buttons_.deleteBank = buttons_.sibBtn = buttons_.mergeBanks = false;
    refresh();
}

void PatchBankVC::renameBank(const std::string& text) {
    auto bank = currentBank();
    // The unchanged name has to be turned away before the uniqueness test, where the bank could
    // clash with itself and raise the alert.
    if (!bank || text == bank->name() || text.empty()) return;
    Batch batch(*this);
    if (synth_.bankNameIsUnique(text)) {
        bank->setName(text);
        buttons_.addBtn = buttons_.importBtn = buttons_.linkBtn = true;
        buttons_.deleteBank = buttons_.sibBtn = true;
        reload();
        return;
    }
    context_.ui().alert1(kUniqueNamesMessage, inUseInfo(text));
    // Reopens the name cell for editing once the batch ends, so the user can correct the refused
    // name.
    pendingEdit_ = currentIndex_;
    // Bring the cache up to date before switching buttons off. A rebuild sets Import and Link from
    // the row count, so a later one caused by a stale cache would turn them straight back on.
    ensureRows();
    buttons_.addBtn = buttons_.importBtn = buttons_.linkBtn = false;
    buttons_.deleteBank = buttons_.sibBtn = true;
    buttons_.mergeBanks = false;
}

void PatchBankVC::editBankSelect() {
    auto bank = currentBank();
    if (!bank) return;
    ODBankSelectSheet sheet(bank->bankSelect());
    if (!context_.ui().runSheet(sheet) || !sheet.isValid()) return;
    Batch batch(*this);
    bank->setBankSelectWithOption(sheet.bankSelect(), sheet.option());
    markModified();
    reload();
}

void PatchBankVC::setChannelSetForRow(int row, int channelSetIndex) {
    auto bank = bankAtRow(row);
    if (!bank || channelSetIndex < 0 || std::size_t(channelSetIndex) >= synth_.countOfChannelSets()) return;
    // Choosing the set the bank is already in must not mark the device modified.
    if (synth_.channelSetIndexFoBank(bank.get()) == channelSetIndex) return;
    Batch batch(*this);
    synth_.moveBankToChannelSet(bank, std::size_t(channelSetIndex));
    markModified();
    reload();
}

void PatchBankVC::headerClicked(std::string_view column) {
    if (selection_.size() <= 1) return;
    ODBankArray banks;
    for (int r : selection_)
        if (auto b = bankAtRow(r)) banks.push_back(b);
    auto& ui = context_.ui();
    if (column == "channels") {
        ODReassignCSSheet sheet("Reassign all selected banks to a different Channel Set",
                                synth_.channelSets());
        if (!ui.runSheet(sheet) || !sheet.isValid()) return;
        auto set = sheet.selectedChSet();
        const std::uint32_t index = set ? synth_.indexOfChannelSet(set.get()) : kODNotFound;
        if (index == kODNotFound) return;
        Batch batch(*this);
        selection_.clear();
        for (const auto& b : banks)
            synth_.moveBankToChannelSet(b, index);
        // Moving banks between sets changes their rows, so the selection is rebuilt from the bank
        // pointers: rows {2, 5} might come back as {6, 7}. Sorting makes the front the topmost
        // row, which is the one scrolled to.
        for (const auto& b : banks)
            if (int r = rowOfBank(b.get()); r >= 0) selection_.push_back(r);
        std::sort(selection_.begin(), selection_.end());
        if (!selection_.empty()) pendingScroll_ = selection_.front();
        markModified();
        reload();
    } else if (column == "bs0" || column == "bs32") {
        // The sheet starts from a default bank select, as the chosen banks may differ; its one
        // answer is applied to each of them.
        ODBankSelectSheet sheet{ODBankSelect()};
        if (!ui.runSheet(sheet) || !sheet.isValid()) return;
        Batch batch(*this);
        for (const auto& b : banks)
            b->setBankSelectWithOption(sheet.bankSelect(), sheet.option());
        markModified();
        reload();
    }
}

std::string PatchBankVC::uniqueName(const std::string& base) const {
    // A name must be free among both banks and patch lists, because copyBankIntoThisDevice gives
    // the bank and its list the same one. If "Pads" is taken, "Pads 2" is tried, then "Pads 3".
    auto free = [this](const std::string& n) {
        return synth_.bankNameIsUnique(n) && !synth_.patchListNamed(n);
    };
    if (free(base)) return base;
    for (int n = 2;; ++n)
        if (std::string candidate = base + " " + std::to_string(n); free(candidate)) return candidate;
}

void PatchBankVC::mergeBanks() {
    if (selection_.size() <= 1) return;
    ODBankArray banks;
    ODPatchArray patches;
    for (int r : selection_)
        if (auto b = bankAtRow(r)) {
            banks.push_back(b);
            const auto& p = b->patches();
            patches.insert(patches.end(), p.begin(), p.end());
        }
    auto& ui = context_.ui();
    ODMergeSheet sheet(synth_);
    if (!sheet.runForUniqueName(ui)) return;
    Batch batch(*this);
    // Banks that stay keep their own patches; the new bank gets copies, so editing one never
    // changes the other. When the merged banks go, their patches simply move.
    if (!sheet.replace()) {
        auto& dd = ODDragDictionary::sharedInstance();
        // copy() takes no device argument, so the destination is set in the drag dictionary before
        // the first copy is made.
        dd.setDestSynth(&synth_);
        for (auto& p : patches)
            p = p->copy();
    }
    synth_.setCurrentChannelSetToIndex(std::size_t(sheet.chSetIndex()));
    auto bank = synth_.newBankNamedFromPatchArray(sheet.name(), patches);
    bank->setBankSelect(sheet.bankSelect());
    // The old banks go only after the new one has been built from their patches. The rows are
    // looked up after updateAllBanks, when the list has its final order.
    if (sheet.replace()) {
        for (const auto& b : banks)
            synth_.deletePatchBank(b);
        synth_.updateAllBanks();
    }
    refresh();
    if (int row = rowOfBank(bank.get()); row >= 0) {
        pendingScroll_ = row;
        // selectRows is used here, not selectAndScroll, because it also sets the buttons and
        // transmits the bank. Its own batch is nested, so the scroll waits for the outer one.
        selectRows({row});
    }
    markModified();
}

void PatchBankVC::zapDups() {
    const ODBankArray custom = synth_.customBanks();
    if (custom.empty()) return;
    if (!context_.ui().alert(kZapMessage, kZapInfo)) return;
    Batch batch(*this);
    const ODBankArray standard = synth_.standardBanks();
    std::vector<ODPatchList*> touched;
    // A custom patch removes its counterpart by bank select and patch number: for a custom patch
    // numbered 12, each standard bank with the same bank select loses its patch 12. The patches
    // are walked through a copy of the array, so deletions cannot disturb the loop.
    for (const auto& c : custom)
        for (const auto& p : ODPatchArray(c->patches()))
            for (const auto& s : standard)
                if (s->bankSelect().equals(p->bankSelect())) {
                    const auto before = s->patches().size();
                    s->deletePatchNumber(p->patchNum());
                    // Comparing sizes shows whether a patch really went, so only lists that lost
                    // one are refreshed.
                    if (s->patches().size() != before) touched.push_back(s->patchList().get());
                }
    for (auto* list : touched)
        list->refresh();
    markModified();
    synth_.updateAllBanks();
}

void PatchBankVC::customReverse() {
    Batch batch(*this);
    ODDragDictionary::sharedInstance().setDestSynth(&synth_);
    std::map<std::string, ODBankPtr, std::less<>> table;
    std::map<std::int32_t, int> counters; // per channel name set index
    auto prefixOf = [this](const ODBank& b, std::int32_t& setIndex) -> std::optional<std::string> {
        auto set = synth_.channelSetForBank(&b);
        if (!set) return std::nullopt;
        setIndex = std::int32_t(synth_.indexOfChannelSet(set.get()));
        return "OD " + set->name();
    };
    // Collects the banks that can receive patches, keyed by prefix and bank select key. For a set
    // named "Drums" and key 129 the entry is "OD Drums129". Standard banks without the prefix are
    // left out, so they are not written to.
    for (const auto& b : synth_.standardBanks()) {
        std::int32_t setIndex = 0;
        auto prefix = prefixOf(*b, setIndex);
        if (!prefix || b->name().rfind(*prefix, 0) != 0) continue;
        table[*prefix + std::to_string(b->bankSelect().bankSelectKey())] = b;
        ++counters[setIndex];
    }
    bool changed = false;
    for (const auto& c : synth_.customBanks()) {
        std::int32_t setIndex = 0;
        auto prefix = prefixOf(*c, setIndex);
        if (!prefix) continue;
        for (const auto& p : ODPatchArray(c->patches())) {
            const std::string key = *prefix + std::to_string(p->bankSelect().bankSelectKey());
            auto it = table.find(key);
            if (it == table.end()) {
                synth_.setCurrentChannelSetFromBank(c);
                // A bank of that name may exist already (one that holds no patches, say): take the
                // next number rather than a second bank of one name.
                std::string name;
                do {
                    // The counter starts at the number of prefixed banks found in the set: with
                    // two of them the first name tried is "OD Drums 2", with none "OD Drums 0". It
                    // rises on each try, so a taken name leads to the next number.
                    name = *prefix + " " + std::to_string(counters[setIndex]++);
                } while (!synth_.bankNameIsUnique(name) || synth_.patchListNamed(name));
                auto bank = synth_.newUserBankNamed(name);
                bank->setBankSelect(p->bankSelect());
                // Entered in the table at once, so later patches with the same set and bank select
                // join this bank.
                it = table.emplace(key, bank).first;
                changed = true;
            }
            const ODBankPtr& found = it->second;
            const std::string q = c->name() + ":" + p->name();
            // The copy's name joins bank and patch, as in "Keys:Piano". A match counts as already
            // copied, so running the command again does not add it twice.
            if (!found->patchesContaining(q).empty()) continue;
            auto copy = p->copy();
            copy->setName(q);
            // Setting an empty patch array is tried first so that the bank may gain a list; if it
            // still has none, the patch is skipped.
            if (!found->patchList()) found->setPatches({});
            if (const auto& list = found->patchList()) {
                list->addPatch(copy);
                changed = true;
            }
        }
    }
    if (changed) markModified();
    synth_.updateAllBanks();
}

void PatchBankVC::transmit() {
    // Sends the bank's MIDI initialization alone, whereas selecting a row calls the bank's own
    // transmit().
    if (auto bank = currentBank()) bank->midiInitialization().transmit();
}

void PatchBankVC::editSysex(const std::string& text) {
    auto bank = currentBank();
    if (!bank) {
        sysex_.clear();
        notifyState();
        return;
    }
    bank->setMIDIInitialization(text);
    // Read back from the bank, so the field shows what the bank holds and not simply what was
    // typed.
    sysex_ = bank->sysex();
    markModified();
    notifyState();
}

void PatchBankVC::setChannelSet(int index) {
    if (index >= 0) synth_.setCurrentChannelSetToIndex(std::size_t(index));
    // The view is told even for a negative index, so its popup can return to the set that is
    // really current.
    if (view_.stateChanged) view_.stateChanged();
}

int PatchBankVC::currentChannelSetIndex() const {
    const auto current = synth_.currentChannelSet();
    const auto& sets = synth_.channelSets();
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (sets[i] == current) return int(i);
    return -1;
}

void PatchBankVC::import() {
    if (synth_.countOfAllBanks() == 0) return;
    ODTabWindowFactory* factory = EditorPorts::sharedInstance().tabWindowFactory();
    if (!factory) {
        ODLog("bank tab: no import browser to open");
        return;
    }
    TableData params = TableData::cols({"manufacturer", "model"});
    params.addRow();
    params.setObjectForField(Value(synth_.manufacturer()), "manufacturer");
    params.setObjectForField(Value(synth_.model()), "model");
    // The browser can outlive this tab. Its callback captures a raw this, so it first checks that
    // the tab's lifetime token still exists.
    std::weak_ptr<int> alive = lifetime_;
    auto window = factory->makeImportBrowser(synth_, params, [this, alive] {
        if (!alive.expired()) closeImporter();
    });
    importBrowser_ = window;
    if (window) window->makeKeyAndOrderFront();
}

void PatchBankVC::sibeliusExport() {
    ODBankArray banks;
    for (int r : selection_)
        if (auto b = bankAtRow(r)) banks.push_back(b);
    if (banks.empty()) return;
    ODTabWindowFactory* factory = EditorPorts::sharedInstance().tabWindowFactory();
    if (!factory) {
        ODLog("bank tab: no Sibelius exporter to open");
        return;
    }
    if (auto window = factory->makeSibeliusExporter(synth_, banks)) window->makeKeyAndOrderFront();
}

// --- drag and drop -------------------------------------------------------------------------

std::optional<PatchBankVC::DragData> PatchBankVC::writeRows(const std::vector<int>& rowsIn) {
    std::vector<int> rows = rowsIn;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) return std::nullopt;
    auto current = currentBank();
    // A single dragged row must be the current bank, because the current bank is what gets stored
    // as "sourceBank" below.
    if (!current || (rows.size() == 1 && rows.front() != currentIndex_)) return std::nullopt;
    ODBankArray banks;
    for (int r : rows)
        if (auto b = bankAtRow(r)) banks.push_back(b);
    if (banks.size() != rows.size()) return std::nullopt;

    auto& dd = ODDragDictionary::sharedInstance();
    // All checks are done, so a refused drag leaves the dictionary untouched. The reset also
    // removes an old "lastWindow", which validateDrop would otherwise keep.
    dd.reset();
    dd.set("kind", std::string(dragkeys::kPatchBankType));
    // Stored as const void*, the exact type the destructor and classifyDrop ask for when reading
    // it back.
    dd.set("sourceTV", static_cast<const void*>(this));
    dd.set("sourceSynth", &synth_);
    if (rows.size() == 1) {
        dd.set("sourceBank", current);
        dd.set("single", std::string("true"));
    } else {
        dd.set("sourceBanks", banks);
        dd.set("single", std::string("false"));
    }
    return DragData{rows.front(), current->name()};
}

PatchBankVC::DropValidation PatchBankVC::classifyDrop(int row, DropPosition position) const {
    const auto& dd = ODDragDictionary::sharedInstance();
    // Changes nothing itself, so validateDrop can call it repeatedly during a drag and acceptDrop
    // can apply the same rules at the end.
    const auto* kind = dd.get<std::string>("kind");
    if (!kind) return {};
    const int count = int(synth_.countOfAllBanks());
    if (*kind == dragkeys::kPatchType) {
        if (count == 0) return {};
        // A drop past either end lands on the nearest bank: with 5 banks, row 5 becomes 4 and row
        // -1 becomes 0.
        const int r = std::clamp(row, 0, count - 1);
        auto target = bankAtRow(r);
        const auto* data = dd.get<ODPatchListPtr>("patchData");
        if (!data || !*data || (target->patchList() && target->patchList() == *data)) return {};
        return {DropOperation::Copy, r, DropPosition::On, false};
    }
    if (*kind != dragkeys::kPatchBankType) return {};
    const auto* tv = dd.get<const void*>("sourceTV");
    if (tv && *tv == this) {
        // Only the current bank moves, within its own channel name set.
        const auto* single = dd.get<std::string>("single");
        if (position != DropPosition::Above || !single || *single != "true") return {};
        auto set = synth_.currentChannelSet();
        auto bank = currentBank();
        if (!set || !bank || !set->containsBank(bank.get())) return {};
        const auto range = set->range();
        // A drop goes above a row, so the row just past the set is allowed and means its end. A
        // set at location 3 with length 4 takes rows 3 to 7.
        if (row < int(range.location) || row > int(range.location + range.length) || row == currentIndex_)
            return {};
        return {DropOperation::Move, row, DropPosition::Above, false};
    }
    // Banks of another device are copied into this one; they need a channel name set to go to.
    const auto* source = dd.get<ODSynth*>("sourceSynth");
    if (!source || *source == &synth_ || synth_.countOfChannelSets() == 0) return {};
    const auto* single = dd.get<std::string>("single");
    if (!single) return {};
    if (*single == "true" ? !dd.get<ODBankPtr>("sourceBank") : !dd.get<ODBankArray>("sourceBanks")) return {};
    return {DropOperation::Copy, -1, DropPosition::On, true};
}

PatchBankVC::DropValidation PatchBankVC::validateDrop(int row, DropPosition position,
                                                      const ODWindowHandle& keyWindow) {
    DropValidation v = classifyDrop(row, position);
    const auto* kind = ODDragDictionary::sharedInstance().get<std::string>("kind");
    if (v.operation == DropOperation::Copy && kind && *kind == dragkeys::kPatchType) {
        auto& dd = ODDragDictionary::sharedInstance();
        // Only the first call of a drag records the key window. Once this window has come to the
        // front, a later call could record it instead of the one to return to.
        if (!dd.contains("lastWindow")) dd.set("lastWindow", keyWindow);
        if (view_.bringToFront) view_.bringToFront();
        // Checked first because selectRows transmits the bank, which should not happen again for
        // each movement over the same row.
        if (selection_ != std::vector<int>{v.row}) selectRows({v.row});
    }
    return v;
}

bool PatchBankVC::acceptDrop(int row, DropPosition position) {
    const DropValidation v = classifyDrop(row, position);
    auto& dd = ODDragDictionary::sharedInstance();
    if (v.operation == DropOperation::None) return false;
    // Safe to dereference: classifyDrop answers None when there is no kind.
    const std::string kind = *dd.get<std::string>("kind");
    dd.setDestSynth(&synth_);
    {
        // Declared before the batch so that it is destroyed after it: the view is updated while
        // this device is still the active one, and the drag data is reset only after both.
        ActiveDevice active(synth_);
        Batch batch(*this);
        if (kind == dragkeys::kPatchType) {
            addDroppedPatchesToRow(v.row);
        } else if (v.operation == DropOperation::Move) {
            auto bank = currentBank();
            auto set = synth_.currentChannelSet();
            // Taking the bank out moves the rows below it up by one. With the current bank at row
            // 4 in a set starting at 3, a drop above row 7 gives row 6, index 3 within the set; a
            // drop above row 5 gives 4 again and moves nothing.
            const int d = v.row > currentIndex_ ? 1 : 0;
            const int newRow = v.row - d;
            if (newRow != currentIndex_) {
                synth_.moveBankToIndex(bank, std::size_t(newRow - int(set->range().location)));
                markModified();
            }
            currentIndex_ = newRow;
            selection_ = {newRow};
            reload();
        } else {
            copyBanksFromElsewhere();
        }
    }
    dd.reset();
    return true;
}

void PatchBankVC::addDroppedPatchesToRow(int row) {
    auto bank = bankAtRow(row);
    if (!bank) return;
    ODLog("adding DroppedPatches to " + bank->name());
    auto& dd = ODDragDictionary::sharedInstance();
    const auto* data = dd.get<ODPatchListPtr>("patchData");
    const auto* rows = dd.get<std::vector<int>>("rows");
    if (!data || !*data || !rows) return;
    if (!bank->patchList()) {
        // As Open does: a bank without a list gets one, so the patches have somewhere to go.
        auto list = synth_.newPatchNameListForBank(bank);
        if (!bank->patchList() && list) bank->setPatchList(list);
    }
    const auto& list = bank->patchList();
    if (!list) return;
    const auto* source = dd.get<ODSynth*>("sourceSynth");
    const bool otherDevice = source && *source && *source != &synth_;
    std::vector<int> added;
    for (int r : *rows) {
        auto p = (*data)->patchAtIndex(std::size_t(std::max(r, 0)));
        // A patch whose key the list already has is skipped and left out of added, so it also
        // stays in the source list. The max() above only keeps a negative row from turning into a
        // huge index before this test.
        if (r < 0 || !p || list->containsKey(p->keyAsInt())) continue;
        // A patch of another device is copied, so its note list is this device's.
        list->addPatch(otherDevice ? p->copy() : p);
        added.push_back(r);
    }
    const auto* option = dd.get<bool>("optionDrag");
    // Without the option key the drop is a move. The source rows are removed after the loop, since
    // removing them earlier would shift the rows still to be read.
    if (!(option && *option) && !added.empty())
        if (const auto* sender = dd.get<ODPatchDragSource*>("sender"); sender && *sender)
            (*sender)->removeIndexedPatches(added);
    markModified();
    synth_.updateAllBanks();
    if (const auto* last = dd.get<ODWindowHandle>("lastWindow"); last && last->bringToFront)
        last->bringToFront();
}

ODBankPtr PatchBankVC::copyBankIntoThisDevice(const ODBank& source) {
    const auto& sourceList = source.patchList();
    // Must be looked up before the copy, whose registration can replace this device's list of the
    // same name.
    ODPatchListPtr before = sourceList ? synth_.patchListNamed(sourceList->name()) : nullptr;
    ODBankPtr copy = source.copy(); // registers its list here under the source list's name
    const auto& list = copy->patchList();
    const bool nameTaken = !synth_.bankNameIsUnique(copy->name());
    if (!before && !nameTaken) return copy;
    // The names are taken here: give bank and list a free name, and put back the list the copy's
    // registration replaced, so no bank of this device loses its list.
    const std::string name = uniqueName(copy->name());
    if (list) {
        // The order matters because lists are registered by name: take the copy's list out,
        // restore the earlier one, then rename and register the copy's list. If "Pads" exists
        // here, it keeps its name and list, and the copy ends up as "Pads 2".
        if (synth_.patchListNamed(list->name()) == list) synth_.deletePatchNameList(list->name());
        if (before) synth_.addPatchList(before);
        list->setName(name);
        synth_.addPatchList(list);
    }
    copy->setName(name);
    return copy;
}

void PatchBankVC::copyBanksFromElsewhere() {
    auto& dd = ODDragDictionary::sharedInstance();
    ODSynth* source = nullptr;
    if (const auto* s = dd.get<ODSynth*>("sourceSynth")) source = *s;
    // Copying should not leave the source device looking edited, so its dirty flag is saved here
    // and put back at the end.
    const bool sourceDirty = source && source->prefs().synthDirty();
    ODBankArray banks;
    if (const auto* single = dd.get<std::string>("single"); single && *single == "true") {
        if (const auto* b = dd.get<ODBankPtr>("sourceBank"); b && *b) banks.push_back(*b);
    } else if (const auto* bs = dd.get<ODBankArray>("sourceBanks")) {
        banks = *bs;
    }
    // Index 0 exists, because classifyDrop refuses the drop when the device has no channel set.
    if (!synth_.currentChannelSet()) synth_.setCurrentChannelSetToIndex(0);
    for (const auto& b : banks) {
        if (!b) continue;
        auto copy = copyBankIntoThisDevice(*b);
        synth_.addPatchBank(copy);
        // Each copy replaces the selection and the pending scroll, so after several banks the last
        // one found in the table is selected and shown.
        if (int row = rowOfBank(copy.get()); row >= 0) selectAndScroll(row);
    }
    markModified();
    refresh();
    if (source) source->prefs().setSynthDirty(sourceDirty);
}

} // namespace ondrelle
