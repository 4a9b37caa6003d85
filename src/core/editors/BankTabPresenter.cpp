/*
 * Turns a synth's bank list into table rows and runs the user's commands on it. A row number is an
 * index into synth_.allBanks(), so it goes stale when banks move; the selection and the current
 * bank are therefore also kept as weak pointers, which fixSelection() turns back into rows. Bank
 * changes are reported through banksChanged(), which marks the cached rows dirty and tells the
 * view, or leaves that to the outermost Batch. Commands that run a sheet do so first, then open a
 * Batch and an undo step, and then edit the model.
 */
#include "editors/BankTabPresenter.h"

#include "editors/BankSelectSheetPresenter.h"
#include "editors/DeviceTabPresenter.h"
#include "editors/NewBankSheetPresenter.h"
#include "editors/ReassignCSSheetPresenter.h"
#include "midi/GlobalPrefs.h"
#include "midi/SynthPrefs.h"
#include "model/BankOperations.h"
#include "model/MIDIBlock.h"
#include "model/ModelNotifications.h"
#include "model/ModelUndo.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODDragDictionary.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "ui/WindowPorts.h"
#include "util/Log.h"

#include <algorithm>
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

} // namespace

// Batches nest through batchDepth_: a command may call another that opens its own, as mergeBanks()
// does with selectRows(), and the view still hears about it once, when the outermost batch is
// destroyed.
class BankTabPresenter::Batch {
public:
    explicit Batch(BankTabPresenter& vc)
        : vc_(vc) {
        ++vc_.batchDepth_;
    }
    ~Batch() {
        if (--vc_.batchDepth_ > 0) return;
        if (vc_.reloadPending_) {
            // Cleared before the callback runs. The depth is already 0 here, so a bank change made
            // by the view's own reload is handled at once by banksChanged() and is not lost.
            vc_.reloadPending_ = false;
            vc_.fixSelection();
            if (vc_.view_.reloadRows) vc_.view_.reloadRows();
        }
        if (vc_.view_.stateChanged) vc_.view_.stateChanged();
        // Scrolling and editing wait for the reload, so the view has the rows they name.
        if (vc_.pendingScroll_ >= 0 && vc_.view_.scrollToRow) vc_.view_.scrollToRow(vc_.pendingScroll_);
        if (vc_.pendingEdit_ >= 0 && vc_.view_.editCell) vc_.view_.editCell(vc_.pendingEdit_, kNameColumn);
        vc_.pendingScroll_ = vc_.pendingEdit_ = -1;
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    BankTabPresenter& vc_;
};

BankTabPresenter::BankTabPresenter(Context& context, ODSynth& synth)
    : context_(context)
    , synth_(synth) {
    auto& nc = context_.notifications();
    // These handlers rebuild the pop-up's names before the rows, since the row's channelSetIndex
    // is an index into that list of names. The two bank notifications below leave the names as
    // they are.
    auto popup = [this](const Notification&) {
        buildPopup();
        reload();
    };
    subscriptions_.push_back(nc.addObserver(notifications::channelSetUpdate, popup, &synth_));
    subscriptions_.push_back(nc.addObserver(notifications::modesUpdated, popup, &synth_));
    subscriptions_.push_back(
        nc.addObserver(notifications::banksUpdate, [this](const Notification&) { refresh(); }));
    subscriptions_.push_back(
        nc.addObserver(notifications::reloadBanks, [this](const Notification&) { reload(); }));
    subscriptions_.push_back(nc.addObserver(notifications::undoApplied, popup, &synth_));
}

BankTabPresenter::~BankTabPresenter() {
    // A drag that started here must not point at a tab that is gone.
    if (auto* dd = context_.find<ODDragDictionary>())
        if (const auto* drag = dd->get<BankDrag>(); drag && drag->sourceTV == this) dd->reset();
}

void BankTabPresenter::layoutLoaded() {
    Batch batch(*this);
    sysex_.clear();
    buttons_.deleteBank = false;
    buttons_.sibBtn = false;
    buildPopup();
    reload();
}

// --- table state ---------------------------------------------------------------------------

void BankTabPresenter::ensureRows() const {
    if (!rowsDirty_) return;
    // Inverts the sets' bank lists once, so the loop below finds a bank's set by lookup and does
    // not search the sets for each row. emplace keeps the first entry, so a bank listed in two
    // sets shows the earlier one.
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
        // The collection test comes first, so a collection without patches is still blue. Red is
        // left for a bank with no list, or with an empty list that is not a collection.
        if (list && list->isCollection())
            row.nameColor = NameColor::Blue;
        else if (list && list->hasPatches())
            row.nameColor = NameColor::Black;
        else
            row.nameColor = NameColor::Red;
        row.num = list ? std::to_string(list->count()) : "*";
        auto it = setOfBank.find(bank.get());
        row.channelSetIndex = it == setOfBank.end() ? -1 : it->second;
        // Zap and Reverse need at least one collection that has patches; an empty collection does
        // not enable them.
        if (list && list->isCollection() && list->hasPatches()) anyCustom = true;
        rows_.push_back(std::move(row));
    }
    // These four buttons follow from the rows, so a rebuild overwrites whatever a command set
    // before. A command that wants other values must call ensureRows() first, as renameBank()
    // does.
    buttons_.importBtn = buttons_.linkBtn = !rows_.empty();
    buttons_.zapBtn = buttons_.revBtn = anyCustom;
    rowsDirty_ = false;
}

const std::vector<BankTabPresenter::Row>& BankTabPresenter::rows() const {
    ensureRows();
    return rows_;
}

// Builds the rows first, because part of the button state is worked out along with them.
const BankTabPresenter::Buttons& BankTabPresenter::buttons() const {
    ensureRows();
    return buttons_;
}

std::string BankTabPresenter::cellText(int row, std::string_view column) const {
    const auto& r = rows();
    if (row < 0 || std::size_t(row) >= r.size()) return "";
    const Row& x = r[std::size_t(row)];
    if (column == "open") return x.open ? "1" : "0";
    if (column == "bs0") return x.bs0;
    if (column == "bs32") return x.bs32;
    if (column == "name") return x.name;
    if (column == "num") return x.num;
    // A bank that is in no channel set gives "-1" here.
    if (column == "channels") return std::to_string(x.channelSetIndex);
    return "";
}

// Reads the live bank list, not the cached rows, so commands can use it in the middle of a batch
// while the rows are still dirty. A row outside the list gives null.
ODBankPtr BankTabPresenter::bankAtRow(int row) const {
    const auto& banks = synth_.allBanks();
    return row >= 0 && std::size_t(row) < banks.size() ? banks[std::size_t(row)] : nullptr;
}

int BankTabPresenter::rowOfBank(const ODBank* bank) const {
    const auto& banks = synth_.allBanks();
    for (std::size_t i = 0; i < banks.size(); ++i)
        if (banks[i].get() == bank) return int(i);
    return -1;
}

// --- refreshing ----------------------------------------------------------------------------

void BankTabPresenter::banksChanged() {
    // Set even inside a batch, so a call to rows() or buttons() before the batch ends already sees
    // the new banks.
    rowsDirty_ = true;
    if (batchDepth_ > 0) {
        reloadPending_ = true;
        return;
    }
    // The selection is put right before the view reloads, so a view that reads selectedRows()
    // during the reload gets row numbers that match the new rows.
    fixSelection();
    if (view_.reloadRows) view_.reloadRows();
    if (view_.stateChanged) view_.stateChanged();
}

void BankTabPresenter::refresh() {
    banksChanged();
}

void BankTabPresenter::reload() {
    banksChanged();
}

void BankTabPresenter::closeImporter() {
    reload();
}

void BankTabPresenter::buildPopup() {
    channelSetNames_ = synth_.channelSetNames();
}

void BankTabPresenter::setSelection(std::vector<int> rows) {
    // selection_ and selectedBanks_ stay parallel: a row without a bank still adds an entry, an
    // empty weak pointer, which fixSelection() later drops.
    selection_ = std::move(rows);
    selectedBanks_.clear();
    for (int r : selection_)
        selectedBanks_.push_back(bankAtRow(r));
}

// Example: with banks A, B, C and C selected (row 2), deleting A makes the lookup return row 1 for
// C, and the selection becomes {1}. The current bank is looked up in the same way.
void BankTabPresenter::fixSelection() {
    // The selection follows its banks: their rows move when banks before them come or go, and a
    // bank that has gone (deleted, or taken out by an undo) leaves it.
    std::vector<int> rows;
    if (!selectedBanks_.empty()) {
        std::unordered_map<const ODBank*, int> rowOf;
        const auto& banks = synth_.allBanks();
        for (std::size_t i = 0; i < banks.size(); ++i)
            rowOf.emplace(banks[i].get(), int(i));
        // Locking alone is not enough: a removed bank may still be held elsewhere, so it must also
        // be found in the device's present list.
        for (const auto& weak : selectedBanks_)
            if (auto bank = weak.lock())
                if (auto it = rowOf.find(bank.get()); it != rowOf.end()) rows.push_back(it->second);
        std::sort(rows.begin(), rows.end());
    }
    setSelection(std::move(rows));
    buttons_.deleteBank = buttons_.sibBtn = !selection_.empty();
    buttons_.mergeBanks = selection_.size() > 1;
    auto bank = currentBank_.lock();
    currentIndex_ = bank ? rowOfBank(bank.get()) : -1;
    // Without a current bank the initialization field has nothing to show, so its text goes too.
    if (currentIndex_ < 0) {
        currentBank_.reset();
        sysex_.clear();
    }
}

void BankTabPresenter::notifyState() {
    // Inside a batch nothing is sent, because the end of the outermost batch calls stateChanged
    // anyway.
    if (batchDepth_ == 0 && view_.stateChanged) view_.stateChanged();
}

void BankTabPresenter::markModified() {
    // Changes made while the synth is starting up do not count as the user's edits, so they leave
    // the dirty flag alone.
    if (!synth_.startingUp()) synth_.prefs().setSynthDirty(true);
}

// --- selection -----------------------------------------------------------------------------

void BankTabPresenter::makeCurrent(int row) {
    auto bank = bankAtRow(row);
    if (!bank) return;
    currentIndex_ = row;
    currentBank_ = bank;
    synth_.setCurrentChannelSetFromBank(bank);
    sysex_ = bank->sysex();
}

// Expects to run inside a Batch: the scroll is merely noted here and is carried out when the batch
// ends.
void BankTabPresenter::selectAndScroll(int row) {
    setSelection({row});
    pendingScroll_ = row;
    makeCurrent(row);
}

void BankTabPresenter::selectRows(std::vector<int> rows) {
    Batch batch(*this);
    const int count = int(synth_.countOfAllBanks());
    // unique() removes equal neighbours only, so the sort must come first. With 5 banks, {4, 1, 1,
    // 9} becomes {1, 4}; commands that walk the selection then meet the banks in table order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [count](int r) { return r < 0 || r >= count; });
    setSelection(std::move(rows));

    buttons_.deleteBank = buttons_.sibBtn = !selection_.empty();
    buttons_.mergeBanks = selection_.size() > 1;
    // Turns Add back on after a refused rename, which had switched it off.
    buttons_.addBtn = true;
    buttons_.importBtn = buttons_.linkBtn = count > 0;
    // With no row or several rows selected, the current bank stays what it was, nothing is
    // transmitted and a pending open keeps waiting.
    if (selection_.size() != 1) return;

    makeCurrent(selection_.front());
    if (auto bank = currentBank(); bank && synth_.midiOn()) bank->transmit(synth_);
    // An open that was asked for before its row was selected is done now. makeCurrent() has to run
    // first, or openPatchWindow() would find that the selected row is not the current one and
    // defer again.
    if (pendingOpen_) {
        pendingOpen_ = false;
        openPatchWindow();
    }
}

// --- commands ------------------------------------------------------------------------------

void BankTabPresenter::openPatchWindow() {
    auto bank = currentBank();
    // Opening needs exactly one selected row, and that row must be the current one. Otherwise the
    // request is remembered in pendingOpen_ and the next selection of a single row carries it out.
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
    // Converts the set's MIDI channel from 1..16 to 0..15, so channel 10 is passed as 9. With no
    // current set, or a channel outside that range, 0 is used.
    int channel = 0;
    if (auto set = synth_.currentChannelSet(); set && set->midiChannel() >= 1 && set->midiChannel() <= 16)
        channel = set->midiChannel() - 1;
    list->showWindowForBankChannel(bank, channel);
    reload();
}

void BankTabPresenter::addBank() {
    auto& ui = context_.ui();
    if (!NewBankSheetPresenter::deviceCanHoldBanks(ui, synth_)) return;
    NewBankSheetPresenter sheet(synth_);
    if (!sheet.runForUniqueName(ui)) return;
    Batch batch(*this);
    // Declared after the batch and so destroyed before it: bank changes announced while the step
    // ends are still held back, and the view reloads after that.
    auto step = editStep(&synth_, "New Bank");
    // The chosen set must be current before the bank is created, since new banks go into the
    // current channel set.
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
    if (synth_.midiOn()) bank->transmit(synth_);
    openPatchWindow();
}

void BankTabPresenter::deleteBank() {
    // Collects the banks before the first deletion, because each deletion can shift the rows that
    // follow.
    ODBankArray banks;
    for (int r : selection_)
        if (auto b = bankAtRow(r)) banks.push_back(b);
    if (banks.empty()) return;
    Batch batch(*this);
    auto step = editStep(&synth_, undo::countedName("Delete", banks.size(), "Bank", "Banks"));
    for (const auto& b : banks)
        synth_.deletePatchBank(b);
    // Deleting leaves the sets' shares of the bank list as they were; rebuild them.
    synth_.updateAllBanks();
    markModified();
    // The current bank and the selection are dropped by hand, so the reload at the end of the
    // batch has no deleted bank to look up.
    currentBank_.reset();
    currentIndex_ = -1;
    sysex_.clear();
    setSelection({});
    buttons_.deleteBank = buttons_.sibBtn = buttons_.mergeBanks = false;
    refresh();
}

void BankTabPresenter::renameBank(const std::string& text) {
    auto bank = currentBank();
    if (!bank || text == bank->name() || text.empty()) return;
    Batch batch(*this);
    auto step = editStep(&synth_, "Rename Bank");

    // The bank itself is passed along with the name, so that its own entry can be told apart from
    // another bank's.
    if (synth_.bankNameIsFree(text, bank.get())) {
        bank->setName(text);
        buttons_.addBtn = buttons_.importBtn = buttons_.linkBtn = true;
        buttons_.deleteBank = buttons_.sibBtn = true;
        reload();
        return;
    }
    context_.ui().alert1(kUniqueNamesMessage, inUseInfo(text));
    // The name was taken, so the bank is left unchanged and the end of the batch reopens its name
    // cell for another try.
    pendingEdit_ = currentIndex_;
    // Must come before the buttons are set: a rebuild of dirty rows would switch Import and Link
    // on again. With the rows built now, the values below last until the next bank change or
    // selection.
    ensureRows();
    buttons_.addBtn = buttons_.importBtn = buttons_.linkBtn = false;
    buttons_.deleteBank = buttons_.sibBtn = true;
    buttons_.mergeBanks = false;
}

void BankTabPresenter::editBankSelect() {
    auto bank = currentBank();
    if (!bank) return;
    // The sheet runs before the batch and the undo step are opened, so cancelling it leaves no
    // step behind and does not hold back the view while it is open.
    BankSelectSheetPresenter sheet(bank->bankSelect());
    if (!context_.ui().runSheet(sheet) || !sheet.isValid()) return;
    Batch batch(*this);
    auto step = editStep(&synth_, "Change Bank Select");
    bank->setBankSelectWithOption(sheet.bankSelect(), sheet.option());
    markModified();
    reload();
}

void BankTabPresenter::setChannelSetForRow(int row, int channelSetIndex) {
    auto bank = bankAtRow(row);
    if (!bank || channelSetIndex < 0 || std::size_t(channelSetIndex) >= synth_.countOfChannelSets()) return;
    // Choosing the set the bank is already in makes no undo step and does not mark the synth as
    // modified.
    if (synth_.channelSetIndexForBank(bank.get()) == channelSetIndex) return;
    Batch batch(*this);
    auto step = editStep(&synth_, "Move Bank to Channel Set");

    synth_.moveBankToChannelSet(bank, std::size_t(channelSetIndex));
    markModified();
    reload();
}

void BankTabPresenter::headerClicked(std::string_view column) {
    if (selection_.size() <= 1) return;
    // The banks are taken before the sheet runs and before any move. The moves renumber rows, so
    // the selection could not be walked by row afterwards.
    ODBankArray banks;
    for (int r : selection_)
        if (auto b = bankAtRow(r)) banks.push_back(b);
    auto& ui = context_.ui();
    if (column == "channels") {
        ReassignCSSheetPresenter sheet("Reassign all selected banks to a different Channel Set",
                                       synth_.channelSets());
        if (!ui.runSheet(sheet) || !sheet.isValid()) return;
        auto set = sheet.selectedChSet();
        const std::uint32_t index = set ? synth_.indexOfChannelSet(set.get()) : kODNotFound;
        if (index == kODNotFound) return;
        Batch batch(*this);
        auto step =
            editStep(&synth_, undo::countedName("Move", banks.size(), "Bank", "Banks") + " to Channel Set");

        for (const auto& b : banks)
            synth_.moveBankToChannelSet(b, index);
        // The moved banks have new rows. They are looked up again here so the table can scroll to
        // the topmost of them; the selection goes on covering the same banks.
        std::vector<int> moved;
        for (const auto& b : banks)
            if (int r = rowOfBank(b.get()); r >= 0) moved.push_back(r);
        std::sort(moved.begin(), moved.end());
        setSelection(std::move(moved));
        if (!selection_.empty()) pendingScroll_ = selection_.front();
        markModified();
        reload();
    } else if (column == "bs0" || column == "bs32") {
        // The selected banks may differ, so the sheet starts from an unset bank select and not
        // from one bank's values.
        BankSelectSheetPresenter sheet{ODBankSelect()};
        if (!ui.runSheet(sheet) || !sheet.isValid()) return;
        Batch batch(*this);
        auto step = editStep(&synth_, "Change Bank Selects");
        for (const auto& b : banks)
            b->setBankSelectWithOption(sheet.bankSelect(), sheet.option());
        markModified();
        reload();
    }
}

void BankTabPresenter::mergeBanks() {
    if (selection_.size() <= 1) return;
    // Patches are gathered in selection order: rows 1 and 4 give the patches of row 1 followed by
    // those of row 4.
    ODBankArray banks;
    ODPatchArray patches;
    for (int r : selection_)
        if (auto b = bankAtRow(r)) {
            banks.push_back(b);
            const auto& p = b->patches();
            patches.insert(patches.end(), p.begin(), p.end());
        }
    auto& ui = context_.ui();
    MergeSheetPresenter sheet(synth_);
    if (!sheet.runForUniqueName(ui)) return;
    Batch batch(*this);
    auto step = editStep(&synth_, undo::countedName("Merge", banks.size(), "Bank", "Banks"));
    // Banks that stay keep their own patches; the new bank gets copies, so editing one never
    // changes the other. When the merged banks go, their patches simply move.
    if (!sheet.replace()) {
        auto& dd = context_.instance<ODDragDictionary>();
        dd.setDestSynth(&synth_);
        for (auto& p : patches)
            p = p->copy(&synth_);
    }
    synth_.setCurrentChannelSetToIndex(std::size_t(sheet.chSetIndex()));
    auto bank = synth_.newBankNamedFromPatchArray(sheet.name(), patches);
    bank->setBankSelect(sheet.bankSelect());
    // The old banks go after the new one has been built from their patches, and before its row is
    // looked up, so that row already allows for the deletions.
    if (sheet.replace()) {
        for (const auto& b : banks)
            synth_.deletePatchBank(b);
        synth_.updateAllBanks();
    }
    refresh();
    if (int row = rowOfBank(bank.get()); row >= 0) {
        pendingScroll_ = row;
        // Makes the merged bank current as a click on its row would, including the transmit when
        // MIDI is on. Its own batch is nested, so the view is still updated once.
        selectRows({row});
    }
    markModified();
}

void BankTabPresenter::zapDups() {
    if (synth_.customBanks().empty()) return;
    // Asks before anything is opened; declining leaves the banks and the undo history as they
    // were.
    if (!context_.ui().alert(kZapMessage, kZapInfo)) return;
    Batch batch(*this);
    auto step = editStep(&synth_, "Zap Duplicates");
    zapDuplicatePatches(synth_);
    markModified();
}

void BankTabPresenter::customReverse() {
    Batch batch(*this);
    auto step = editStep(&synth_, "Custom Reverse");
    // The copies take their note lists from this device.
    context_.instance<ODDragDictionary>().setDestSynth(&synth_);
    // The qualified name is needed: inside this member, plain customReverse would find the member
    // itself and not the free function that takes a synth. The synth is marked as modified only if
    // that function reports a change.
    if (ondrelle::customReverse(synth_)) markModified();
}

void BankTabPresenter::transmit() {
    // Sends just the bank's MIDI initialization, unlike selecting a row, which transmits the bank.
    if (auto bank = currentBank()) bank->midiInitialization().transmit(synth_);
}

void BankTabPresenter::editSysex(const std::string& text) {
    auto bank = currentBank();
    if (!bank) {
        sysex_.clear();
        notifyState();
        return;
    }
    auto step = editStep(&synth_, "Change Bank Initialization");
    bank->setMIDIInitialization(text);
    // Read back from the bank, so the field shows what the bank now reports and not simply what
    // was typed. No row displays this text, so a state change is enough and the rows are not
    // rebuilt.
    sysex_ = bank->sysex();
    markModified();
    notifyState();
}

void BankTabPresenter::setChannelSet(int index) {
    if (index >= 0) synth_.setCurrentChannelSetToIndex(std::size_t(index));
    // The view is told even for a negative index, so a chooser that reads currentChannelSetIndex()
    // can return to the real choice.
    if (view_.stateChanged) view_.stateChanged();
}

int BankTabPresenter::currentChannelSetIndex() const {
    const auto current = synth_.currentChannelSet();
    const auto& sets = synth_.channelSets();
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (sets[i] == current) return int(i);
    return -1;
}

void BankTabPresenter::import() {
    if (synth_.countOfAllBanks() == 0) return;
    WindowPorts* windows = context_.windowPorts();
    if (!windows) {
        ODLog("bank tab: no import browser to open");
        return;
    }
    TableData params = TableData::cols({"manufacturer", "model"});
    params.addRow();
    params.setObjectForField(Value(synth_.manufacturer()), "manufacturer");
    params.setObjectForField(Value(synth_.model()), "model");
    // The browser can outlive this tab. Its close callback holds a weak pointer to lifetime_,
    // which expires with the presenter, and checks it before touching any member.
    std::weak_ptr<int> alive = lifetime_;
    auto window = windows->makeImportBrowser(synth_, params, [this, alive] {
        if (!alive.expired()) closeImporter();
    });
    importBrowser_ = window;
    if (window) window->bringToFront();
}

void BankTabPresenter::sibeliusExport() {
    ODBankArray banks;
    for (int r : selection_)
        if (auto b = bankAtRow(r)) banks.push_back(b);
    if (banks.empty()) return;
    WindowPorts* windows = context_.windowPorts();
    if (!windows) {
        ODLog("bank tab: no Sibelius exporter to open");
        return;
    }
    if (auto window = windows->makeSibeliusExporter(synth_, banks)) window->bringToFront();
}

// --- drag and drop -------------------------------------------------------------------------

std::optional<BankTabPresenter::DragData> BankTabPresenter::writeRows(const std::vector<int>& rowsIn) {
    std::vector<int> rows = rowsIn;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) return std::nullopt;
    auto current = currentBank();
    // A single row can be dragged only if it is the current one, because acceptDrop() moves the
    // current bank and not a row named by the drag. Several rows may be dragged as long as there
    // is a current bank.
    if (!current || (rows.size() == 1 && rows.front() != currentIndex_)) return std::nullopt;
    ODBankArray banks;
    for (int r : rows)
        if (auto b = bankAtRow(r)) banks.push_back(b);
    // Refuses the whole drag if one of the rows has no bank, so no drag starts with part of the
    // rows.
    if (banks.size() != rows.size()) return std::nullopt;

    auto& dd = context_.instance<ODDragDictionary>();
    BankDrag drag;
    drag.sourceTV = this;
    drag.sourceSynth = &synth_;
    if (rows.size() == 1) {
        drag.sourceBank = current;
        drag.single = true;
    } else {
        drag.sourceBanks = banks;
        drag.single = false;
    }
    dd.begin(std::move(drag));
    return DragData{rows.front(), current->name()};
}

// Decides what a drop would do without changing anything. validateDrop() and acceptDrop() both use
// it, so the feedback during the drag and the final drop follow the same rules.
BankTabPresenter::DropValidation BankTabPresenter::classifyDrop(int row, DropPosition position) const {
    const auto& dd = context_.instance<ODDragDictionary>();
    const int count = int(synth_.countOfAllBanks());
    if (const auto* patches = dd.get<PatchDrag>()) {
        if (count == 0) return {};
        // Patches land on a bank, never between two, so the row is pulled into the table: with 5
        // banks, -1 becomes 0 and 9 becomes 4. The clamp also guarantees that the target exists.
        const int r = std::clamp(row, 0, count - 1);
        auto target = bankAtRow(r);
        // A bank that already uses the dragged list is refused, since the patches would be dropped
        // onto their own list.
        if (!patches->patchData || (target->patchList() && target->patchList() == patches->patchData))
            return {};
        return {DropOperation::Copy, r, DropPosition::On, false};
    }
    const auto* drag = dd.get<BankDrag>();
    if (!drag) return {};
    if (drag->sourceTV == this) {
        // Only the current bank moves, within its own channel name set.
        if (position != DropPosition::Above || !drag->single) return {};
        auto set = synth_.currentChannelSet();
        auto bank = currentBank();
        if (!set || !bank || !set->containsBank(bank.get())) return {};
        const auto range = set->range();
        // The end of the range is included, because dropping above the row after the set means
        // last place. A set at location 3 with length 3 accepts rows 3 to 6.
        if (row < int(range.location) || row > int(range.location + range.length) || row == currentIndex_)
            return {};
        return {DropOperation::Move, row, DropPosition::Above, false};
    }
    // Banks of another device are copied into this one; they need a channel name set to go to.
    if (!drag->sourceSynth || drag->sourceSynth == &synth_ || synth_.countOfChannelSets() == 0) return {};
    return {DropOperation::Copy, -1, DropPosition::On, true};
}

BankTabPresenter::DropValidation BankTabPresenter::validateDrop(int row, DropPosition position,
                                                                const WindowHandle& keyWindow) {
    DropValidation v = classifyDrop(row, position);
    auto* patches = context_.instance<ODDragDictionary>().get<PatchDrag>();
    if (v.operation == DropOperation::Copy && patches) {
        // Stored once per drag: later calls find it set and keep the window that was in front at
        // first, which addDroppedPatchesToRow() raises again after the drop.
        if (!patches->lastWindow) patches->lastWindow = keyWindow.bringToFront;
        if (view_.bringToFront) view_.bringToFront();
        // Selects the bank under the drag so the user sees the target. The comparison matters
        // because selecting can transmit the bank, and that must not repeat on each validation
        // over the same row.
        if (selection_ != std::vector<int>{v.row}) selectRows({v.row});
    }
    return v;
}

bool BankTabPresenter::acceptDrop(int row, DropPosition position) {
    // Classified again from the present state, so a drop that is not allowed returns before the
    // drag record or the model is touched.
    const DropValidation v = classifyDrop(row, position);
    auto& dd = context_.instance<ODDragDictionary>();
    if (v.operation == DropOperation::None) return false;
    const bool patchDrop = dd.get<PatchDrag>() != nullptr;
    dd.setDestSynth(&synth_);
    {
        Batch batch(*this);
        auto step = editStep(&synth_, patchDrop                            ? "Drop Patches"
                                      : v.operation == DropOperation::Move ? "Move Bank"
                                                                           : "Drop Banks");
        if (patchDrop) {
            addDroppedPatchesToRow(v.row);
        } else if (v.operation == DropOperation::Move) {
            auto bank = currentBank();
            auto set = synth_.currentChannelSet();
            // Taking the bank out shifts the rows below it up by one, so a move downwards lands
            // one row earlier. Current row 3 dropped above row 6 gives newRow 5; in a set starting
            // at row 2 that is index 3. Dropping above row 4 gives 3 again, so nothing moves.
            const int d = v.row > currentIndex_ ? 1 : 0;
            const int newRow = v.row - d;
            if (newRow != currentIndex_) {
                synth_.moveBankToIndex(bank, std::size_t(newRow - int(set->range().location)));
                markModified();
            }
            currentIndex_ = newRow;
            setSelection({newRow});
            reload();
        } else {
            copyBanksFromElsewhere();
        }
    }
    dd.reset();
    return true;
}

void BankTabPresenter::addDroppedPatchesToRow(int row) {
    auto bank = bankAtRow(row);
    if (!bank) return;
    ODLog("adding DroppedPatches to " + bank->name());
    const auto* drag = context_.instance<ODDragDictionary>().get<PatchDrag>();
    if (!drag || !drag->patchData) return;
    if (!bank->patchList()) {
        // As Open does: a bank without a list gets one, so the patches have somewhere to go.
        auto list = synth_.newPatchNameListForBank(bank);
        if (!bank->patchList() && list) bank->setPatchList(list);
    }
    const auto& list = bank->patchList();
    if (!list) return;
    const bool otherDevice = drag->sourceSynth && drag->sourceSynth != &synth_;
    std::vector<int> added;
    for (int r : drag->rows) {
        // A negative row would turn into a huge index when converted, so it is raised to 0 for the
        // lookup and then skipped by the test below. Patches whose key the list already holds are
        // skipped too.
        auto p = drag->patchData->patchAtIndex(std::size_t(std::max(r, 0)));
        if (r < 0 || !p || list->containsKey(p->keyAsInt())) continue;
        // A patch of another device is copied, so its note list is this device's.
        list->addPatch(otherDevice ? p->copy(&synth_) : p);
        added.push_back(r);
    }
    // Without the option key the drag is a move, so the source gives up its patches. Only the rows
    // really added are removed; a patch skipped for its key stays where it was.
    if (!drag->optionDrag && !added.empty() && drag->sender) drag->sender->removeIndexedPatches(added);
    markModified();
    synth_.updateAllBanks();
    if (drag->lastWindow && *drag->lastWindow) (*drag->lastWindow)();
}

void BankTabPresenter::copyBanksFromElsewhere() {
    const auto* drag = context_.instance<ODDragDictionary>().get<BankDrag>();
    ODSynth* source = drag ? drag->sourceSynth : nullptr;
    // The source synth's dirty flag is saved here and put back at the end, because copying out of
    // a device must not leave it marked as modified.
    const bool sourceDirty = source && source->prefs().synthDirty();
    ODBankArray banks;
    if (drag && drag->single) {
        if (drag->sourceBank) banks.push_back(drag->sourceBank);
    } else if (drag) {
        banks = drag->sourceBanks;
    }
    // A copied bank needs a set to go into. classifyDrop() has already refused a device without
    // channel sets, so index 0 exists.
    if (!synth_.currentChannelSet()) synth_.setCurrentChannelSetToIndex(0);
    for (const auto& b : banks) {
        if (!b) continue;
        auto copy = copyBankIntoDevice(synth_, *b);
        synth_.addPatchBank(copy);
        // Each copy replaces the selection and the pending scroll of the one before, so after
        // several banks the last copy is selected, current and scrolled to.
        if (int row = rowOfBank(copy.get()); row >= 0) selectAndScroll(row);
    }
    markModified();
    refresh();
    if (source) source->prefs().setSynthDirty(sourceDirty);
}

} // namespace ondrelle
