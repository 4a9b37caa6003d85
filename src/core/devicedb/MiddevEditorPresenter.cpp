/*
 * Keeps the editor's fields in step with the entry of the selected manufacturer and model.
 * Choosing a model fetches its entry through the database and setFieldsFromEntry spreads it over
 * the field and flag arrays; entryFromFields gathers them again for saving, copying and the paste
 * snapshot. Edits run inside an undo transaction and record the old fields before changing them.
 * The database's update notification comes back through buildPopups, which is how entries added or
 * deleted elsewhere reach the window. windowDidLoad must run first, since the constructor fills no
 * pop-up.
 */
#include "devicedb/MiddevEditorPresenter.h"

#include "devicedb/ODDeviceDB.h"
#include "ui/Context.h"

#include <algorithm>

namespace ondrelle {

namespace {
using E = ODMiddevEntry;
// Indexed by device matrix row, so the order must match the rows the view shows; entries are read
// and written through the same table.
constexpr E::MIDIDeviceType::Flag kDeviceFlags[] = {
    E::MIDIDeviceType::supportsGeneralMIDI, E::MIDIDeviceType::supportsMMCock, E::MIDIDeviceType::canRoute,
    E::MIDIDeviceType::isSampler,           E::MIDIDeviceType::isDrumMachine,  E::MIDIDeviceType::isMixer,
    E::MIDIDeviceType::isEffectUnit};
// Transmits and Receives share their first six bits (MTC, Clock, Notes, ProgramChanges, MSB,
// LSB); Receives adds PanDisruptsStereo.
constexpr std::uint32_t bit(int row) {
    // Row and bit number are the same here: row 2, Notes, is bit value 4, and the receive-only row
    // 6, PanDisruptsStereo, is 64.
    return 1u << row;
}

bool anyFilled(std::initializer_list<const std::string*> fields) {
    return std::any_of(fields.begin(), fields.end(), [](const std::string* s) { return !s->empty(); });
}
} // namespace

MiddevEditorPresenter::MiddevEditorPresenter(Context& context, std::string synthManufacturer,
                                             std::string synthModel)
    : context_(context)
    , middevUtils_(context.instance<ODDeviceDB>())
    , synthManufacturer_(std::move(synthManufacturer))
    , synthModel_(std::move(synthModel)) {
    // The payload pointer is used only during the callback. A payload that is no dictionary
    // becomes null, which makes buildPopups fall back to the manufacturer the editor was opened
    // for.
    updates_ =
        context_.notifications().addObserver(ODDeviceDB::kUpdateMiddevs, [this](const Notification& n) {
            buildPopups(n.payload.isDict() ? &n.payload : nullptr);
        });
}

void MiddevEditorPresenter::windowDidLoad() {
    // The order matters: buildPopups leaves the first model selected, so the device's own model is
    // chosen after it. The flags are reset last, as nothing has been edited yet.
    buildPopups(nullptr);
    selectModel(synthModel_);
    fetchAndShow(synthManufacturer_ + synthModel_);
    saveEnabled_ = false;
    pasteEnabled_ = false;
    undoVisible_ = false;
}

void MiddevEditorPresenter::selectMfg(const std::string& m) {
    // A pop-up selects nothing for a title it does not hold.
    selectedMfg_ = std::find(mfgItems_.begin(), mfgItems_.end(), m) != mfgItems_.end() ? m : std::string();
}

void MiddevEditorPresenter::selectModel(const std::string& m) {
    selectedModel_ =
        std::find(modelItems_.begin(), modelItems_.end(), m) != modelItems_.end() ? m : std::string();
}

// Starts from blank fields and refills both pop-ups. The manufacturer named by the notification
// wins over the one the editor was opened with, and it has to be selected before the model list,
// which depends on it.
void MiddevEditorPresenter::buildPopups(const Value* notification) {
    wipeFields();
    mfgItems_ = middevUtils_.manufacturers();
    const Value* mfg = notification ? notification->find("mfg") : nullptr;
    selectMfg(mfg ? mfg->toString() : synthManufacturer_);
    buildModelPopup(notification);
}

// Selects the first model by default. Only a notification that names a model also fetches its
// entry, through setModel; windowDidLoad and setMfg pass null and fetch for themselves afterwards.
void MiddevEditorPresenter::buildModelPopup(const Value* notification) {
    modelItems_ = middevUtils_.modelsForMfg(selectedMfg_).value_or(std::vector<std::string>{});
    selectedModel_ = modelItems_.empty() ? std::string() : modelItems_.front();
    if (const Value* model = notification ? notification->find("model") : nullptr) {
        selectModel(model->toString());
        setModel(selectedModel_);
    }
}

void MiddevEditorPresenter::fetchAndShow() {
    fetchAndShow(selectedMfg_ + selectedModel_);
}

void MiddevEditorPresenter::fetchAndShow(const std::string& key) {
    // Cleared before each fetch, so an unreadable entry blocks saving only while it is the one
    // selected.
    unreadable_ = false;
    if (auto e = middevUtils_.entryForKey(key)) {
        setFieldsFromEntry(*e);
    } else if (middevUtils_.currentUserEntryUnreadable()) {
        // The read has shown its XML alert; empty fields must not be saved over the entry.
        wipeFields();
        unreadable_ = true;
    }
    // Without an entry the fields keep what they showed, so saving writes them for this model.
}

// The model pop-up is rebuilt before the fetch, because the key is made from both selections. The
// history is cleared since its steps hold the fields of the entry shown before.
void MiddevEditorPresenter::setMfg(const std::string& manufacturer) {
    selectMfg(manufacturer);
    buildModelPopup(nullptr);
    title_ = selectedMfg_;
    fetchAndShow();
    undoVisible_ = false;
    history_.clear();
}

void MiddevEditorPresenter::setModel(const std::string& model) {
    selectModel(model);
    fetchAndShow();
    undoVisible_ = false;
    history_.clear();
}

// The editor's fields, swapped back and forth by undo and redo.
class MiddevEditorPresenter::FieldsChange final : public undo::Change {
public:
    // Copies the fields as they are now, so it must be created before the edit. The reference to
    // the editor stays valid because the history holding this change is a member of that editor.
    explicit FieldsChange(MiddevEditorPresenter& e)
        : editor_(e)
        , fields_(e.fields_)
        , device_(e.device_)
        , transmit_(e.transmit_)
        , receive_(e.receive_) {}
    // One exchange serves both directions. If a field went from "1" to "16", this object holds
    // "1"; undo puts "1" in the editor and keeps "16" here, and redo swaps them back. Either way
    // the fields may differ from the saved entry, so saving is enabled.
    void swap() override {
        std::swap(fields_, editor_.fields_);
        std::swap(device_, editor_.device_);
        std::swap(transmit_, editor_.transmit_);
        std::swap(receive_, editor_.receive_);
        editor_.saveEnabled_ = true;
    }
    [[nodiscard]] std::size_t bytes() const override {
        std::size_t n = sizeof(*this);
        // A capacity up to 15 is taken to lie inside the string object, which sizeof already
        // counts; a string with capacity 40 adds 40 bytes.
        for (const auto& f : fields_)
            n += f.capacity() > 15 ? f.capacity() : 0;
        return n;
    }

private:
    MiddevEditorPresenter& editor_;
    std::array<std::string, kFieldCount> fields_;
    std::array<bool, kDeviceRows> device_;
    std::array<bool, kTransmitRows> transmit_;
    std::array<bool, kReceiveRows> receive_;
};

// One snapshot covers all the fields, so only the first touch within a transaction adds one.
// Without an open recorder nothing is recorded.
void MiddevEditorPresenter::recordFields() {
    if (auto* r = undo::Recorder::open(); r && r->firstTouch(this))
        r->add(std::make_unique<FieldsChange>(*this));
}

void MiddevEditorPresenter::setField(Field f, const std::string& text) {
    if (f < 0 || f >= kFieldCount) return;
    // The transaction has to be open before recordFields, which looks for the open recorder.
    // Setting an equal text records nothing but still enables saving.
    undo::Transaction step(&history_, "Typing");
    if (fields_[f] != text) recordFields();
    fields_[f] = text;
    setDirty();
}

void MiddevEditorPresenter::setDeviceFlag(int row, bool on) {
    // Rows outside the matrix are ignored, which also keeps the cast to an unsigned index valid.
    if (row < 0 || row >= kDeviceRows) return;
    undo::Transaction step(&history_, "Change Device Type");
    if (device_[static_cast<std::size_t>(row)] != on) recordFields();
    device_[static_cast<std::size_t>(row)] = on;
    setDirty();
}

void MiddevEditorPresenter::setTransmitFlag(int row, bool on) {
    if (row < 0 || row >= kTransmitRows) return;
    undo::Transaction step(&history_, "Change Transmits");
    if (transmit_[static_cast<std::size_t>(row)] != on) recordFields();
    transmit_[static_cast<std::size_t>(row)] = on;
    setDirty();
}

void MiddevEditorPresenter::setReceiveFlag(int row, bool on) {
    if (row < 0 || row >= kReceiveRows) return;
    undo::Transaction step(&history_, "Change Receives");
    if (receive_[static_cast<std::size_t>(row)] != on) recordFields();
    receive_[static_cast<std::size_t>(row)] = on;
    setDirty();
}

void MiddevEditorPresenter::wipeFields() {
    for (auto& f : fields_)
        f.clear();
    device_.fill(false);
    transmit_.fill(false);
    receive_.fill(false);
}

void MiddevEditorPresenter::setFieldsFromEntry(const ODMiddevEntry& e) {
    // Needed because fill skips values the entry does not have; without the wipe those fields
    // would keep the text of the entry shown before.
    wipeFields();
    for (int r = 0; r < kDeviceRows; ++r)
        device_[static_cast<std::size_t>(r)] = e.midiDeviceType().has(kDeviceFlags[r]);
    for (int r = 0; r < kTransmitRows; ++r)
        transmit_[static_cast<std::size_t>(r)] = (e.transmits().flags & bit(r)) != 0;
    for (int r = 0; r < kReceiveRows; ++r)
        receive_[static_cast<std::size_t>(r)] = (e.receives().flags & bit(r)) != 0;
    currentKey_ = e.key();
    auto fill = [&](Field f, const std::optional<std::string>& v) {
        if (v) fields_[f] = *v;
    };
    fill(kMfgInq, e.enquiryResponse().manufacturer);
    fill(kFamInq, e.enquiryResponse().family);
    fill(kMemberInq, e.enquiryResponse().member);
    fill(kRcvCh, e.receives().maxChannels);
    fill(kTransmitCh, e.transmits().maxChannels);
    fill(kIdMax, e.deviceID().maxVal);
    fill(kIdMin, e.deviceID().minVal);
    fill(kIdDefault, e.deviceID().defaultVal);
    fill(kIdBase, e.deviceID().baseVal);
}

// The reverse of setFieldsFromEntry, except that the names come from the pop-up selection and not
// from the entry last shown.
ODMiddevEntry MiddevEditorPresenter::entryFromFields() const {
    ODMiddevEntry e;
    e.midiDeviceType().manufacturer = selectedMfg_;
    e.midiDeviceType().model = selectedModel_;
    for (int r = 0; r < kDeviceRows; ++r)
        e.midiDeviceType().set(kDeviceFlags[r], device_[static_cast<std::size_t>(r)]);
    for (int r = 0; r < kTransmitRows; ++r)
        if (transmit_[static_cast<std::size_t>(r)]) e.transmits().flags |= bit(r);
    for (int r = 0; r < kReceiveRows; ++r)
        if (receive_[static_cast<std::size_t>(r)]) e.receives().flags |= bit(r);
    // The enquiry response and the device ID are each set as a whole, and only when one of their
    // fields has text, so a blank group stays as a new entry has it.
    if (anyFilled({&fields_[kMfgInq], &fields_[kFamInq], &fields_[kMemberInq]}))
        e.enquiryResponse() = {fields_[kMfgInq], fields_[kFamInq], fields_[kMemberInq]};
    // Minimum comes before maximum here, the reverse of their order in Field.
    if (anyFilled({&fields_[kIdMin], &fields_[kIdMax], &fields_[kIdDefault], &fields_[kIdBase]}))
        e.deviceID() = {fields_[kIdMin], fields_[kIdMax], fields_[kIdDefault], fields_[kIdBase]};
    e.receives().maxChannels = fields_[kRcvCh];
    e.transmits().maxChannels = fields_[kTransmitCh];
    return e;
}

void MiddevEditorPresenter::save() {
    // Checked here as well as in saveEnabled, so a direct call cannot write blank fields over an
    // entry that did not read.
    if (unreadable_) {
        context_.ui().alert1("Could not write to middev file",
                             "The entry of " + selectedMfg_ + " " + selectedModel_ +
                                 " does not read, so it was left as it is.");
        return;
    }
    if (selectedMfg_.empty() || selectedModel_.empty()) {
        context_.ui().alert1("Choose a manufacturer and a model first.",
                             "The settings are saved for one model of one manufacturer.");
        return;
    }
    if (middevUtils_.setEntryForManufacturerModel(entryFromFields(), selectedMfg_, selectedModel_)) {
        saveEnabled_ = false;
        // What was saved is in the database: the edits before it are no longer taken back here.
        history_.clear();
        return;
    }
    // The device file was changed or removed by something else since it was read: read the
    // folder again so the next save goes to the file as it is now; the settings shown stay.
    context_.ui().alert1("The settings of \"" + selectedModel_ + "\" could not be saved.",
                         "Its device file changed on disk since Ondrelle read it, or cannot be written. "
                         "Ondrelle has read the device files again: check the settings and save once more.");
    // Gathered before the rescan, so what is put back does not depend on what the rescan does to
    // the fields.
    const ODMiddevEntry typed = entryFromFields();
    middevUtils_.scanForMiddevFiles();
    setFieldsFromEntry(typed);
    saveEnabled_ = true;
}

void MiddevEditorPresenter::addEntry() {
    SetupWizardPresenter wizard(context_, SetupWizardPresenter::kAddEntry, selectedMfg_, selectedModel_);
    wizard.setCaller(this);
    (void)context_.ui().runSheet(wizard);
}

// Nothing is refreshed here: after a successful deletion the database posts the model to show next
// and the observer rebuilds the pop-ups. A failed deletion posts nothing and leaves the editor as
// it is.
void MiddevEditorPresenter::deleteEntry() {
    (void)middevUtils_.deleteEntryForKey(selectedMfg_ + selectedModel_);
}

void MiddevEditorPresenter::copySettings() {
    copySettings_ = entryFromFields();
    pasteEnabled_ = true;
    pasteSource_ = "(" + selectedModel_ + ")";
}

void MiddevEditorPresenter::pasteSettings() {
    if (!copySettings_) return;
    // Taken before the paste changes anything; undoSettings puts this snapshot back.
    undoSettings_ = entryFromFields();
    undo::Transaction step(&history_, "Paste Settings");
    recordFields();
    // The copied entry takes the selected names, so it describes the model pasted onto and not the
    // one it was copied from.
    copySettings_->midiDeviceType().manufacturer = selectedMfg_;
    copySettings_->midiDeviceType().model = selectedModel_;
    setFieldsFromEntry(*copySettings_);
    undoVisible_ = true;
    saveEnabled_ = true;
}

void MiddevEditorPresenter::undoSettings() {
    if (undoSettings_) {
        // Putting the snapshot back is itself a recorded step, so the history can reverse it like
        // any other edit.
        undo::Transaction step(&history_, "Undo Paste Settings");
        recordFields();
        setFieldsFromEntry(*undoSettings_);
    }
    undoVisible_ = false;
}

} // namespace ondrelle
