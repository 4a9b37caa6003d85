/*
 * Drives an assistant that settles a manufacturer and model name, adds them to the device database
 * when they are new, and hands a dictionary to its caller. next() and back() form a state machine
 * over currentStep_: a new device walks steps 0 to 4, while checking names starts at step 5 and
 * adding an entry at step 6. validPopups turns the typed texts into the names the later steps use
 * and decides whether they are new. For a new device the database write is only marked in
 * entryPending_ and carried out by handOver; the other two modes write at once.
 */
#include "devicedb/SetupWizardPresenter.h"

#include "devicedb/ODDeviceDB.h"
#include "midi/RMIDI.h"
#include "ui/Context.h"
#include "ui/ODHelpers.h"
#include "util/Log.h"
#include "util/SettingsKeys.h"
#include "util/StringExtensions.h"
#include "util/Unicode.h"

#include <algorithm>
#include <filesystem>

namespace ondrelle {

namespace {
const std::string kM1 =
    "\n\nSequencers match the names exactly, so pick them from the lists below when they are "
    "there and type new ones only when they are not.\n\nOndrelle adds the model to the device "
    "database when it is missing.";
const std::string kM2 = "\n\nOndrelle adds the model to the device database when it is missing.";

bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}
} // namespace

SetupWizardPresenter::SetupWizardPresenter(Context& context)
    : SetupWizardPresenter(context, kNewDevice, {}, {}) {}

// An unknown mode falls back to a new device. Both strings are copied into one member and moved
// into another, and members are initialised in the order the class declares them, so each copy
// must be declared before its move.
SetupWizardPresenter::SetupWizardPresenter(Context& context, int mode, std::string manufacturer,
                                           std::string model)
    : context_(context)
    , middevDB_(context.instance<ODDeviceDB>())
    , entryModel_(model)
    , theModel_(std::move(model))
    , theManufacturer_(manufacturer)
    , entryManufacturer_(std::move(manufacturer))
    , checkSource_(mode == kCheckNames || mode == kAddEntry ? mode : kNewDevice) {
    title_ = checkSource_ == kNewDevice ? "New Device Setup Assistant" : "Locate Device in Database";
    midiSetup_ = context_.notifications().addObserver(notifications::rmidiSetupChanged,
                                                      [this](const Notification&) { midiSetupChanged(); });
    windowDidLoad();
}

// Sets the start state for the mode. Steps 5 and 6 are set directly and not through showStep, so
// page_ stays 0 and these modes share the first page.
void SetupWizardPresenter::windowDidLoad() {
    closeMatchVisible_ = false;
    chSetViewVisible_ = false;
    mfgItems_ = middevDB_.manufacturers();
    modelEnabled_ = true;
    page_ = 0;
    radio_ = 0;
    multiChSets_ = false;
    nextEnabled_ = true;
    currentStep_ = 0;

    if (checkSource_ == kNewDevice) {
        tab0msg_ = "Your sequencer shows the patch names only of a model the MIDI device database lists "
                   "under its manufacturer." +
                   kM1;
        return;
    }
    if (checkSource_ == kCheckNames) {
        tab0msg_ = "The device database has no entry for the model \"" + theModel_ + "\" of \"" +
                   theManufacturer_ + "\"." + kM1;
        // The message above is already built, so it keeps the names as given even when checkCases
        // replaces them with the database's spelling.
        if (checkCases()) {
            ODLog("found match");
            closeMatchVisible_ = true;
        }
    } else {
        tab0msg_ = "Type the name of the new manufacturer or model." + kM2;
        title_ = "Add to Device Database";
    }
    // The model to show survives choosing the manufacturer, which empties the model box.
    const std::string model = theModel_;
    mfgText_ = theManufacturer_;
    // A manufacturer the list does not hold has no models to offer, so the box stays empty and any
    // model will count as new.
    if (contains(mfgItems_, theManufacturer_)) {
        populateModelsForTheManufacturer();
    } else {
        modelItems_.clear();
    }
    modelText_ = model;
    theModel_ = model;
    currentStep_ = checkSource_ == kCheckNames ? 5 : 6;
    nextTitle_ = "OK";
}

void SetupWizardPresenter::populateModelsForTheManufacturer() {
    modelItems_ = middevDB_.modelsForMfg(theManufacturer_).value_or(std::vector<std::string>{});
    modelEnabled_ = true;
}

void SetupWizardPresenter::setMfg(const std::string& text) {
    modelEnabled_ = true;
    mfgText_ = text;
    // Choosing the same manufacturer again must not reset the model the user has picked.
    if (text == theManufacturer_) return;
    theManufacturer_ = text;
    modelItems_.clear();
    modelText_.clear();
    if (contains(mfgItems_, text)) {
        populateModelsForTheManufacturer();
        // Preselects the first known model; for a new manufacturer the box stays empty and
        // validPopups asks for a name.
        if (!modelItems_.empty()) modelText_ = modelItems_.front();
    }
}

void SetupWizardPresenter::setChSetRadio(int which) {
    // Any value but 1 means a single channel set.
    radio_ = which == 1 ? 1 : 0;
    multiChSets_ = radio_ == 1;
    chSetViewVisible_ = radio_ == 1;
}

void SetupWizardPresenter::setChSetValue(std::size_t row, const std::string& column,
                                         const std::string& value) {
    // Rows outside the table are ignored, and so are column names other than the two below.
    if (row >= chSets_.size()) return;
    if (column == "name")
        chSets_[row].name = value;
    else if (column == "channels")
        chSets_[row].channels = value;
}

bool SetupWizardPresenter::controlIsValidObject(const std::string& value) {
    if (!value.empty()) return true;
    context_.ui().alert1("Enter values for Manufacturer and Model", "");
    return false;
}

void SetupWizardPresenter::ams() {
    if (launchMidiSetup_) launchMidiSetup_();
}

// Must succeed before theManufacturer_ and theModel_ are relied on. On a refusal the names and the
// added flags keep their previous values.
bool SetupWizardPresenter::validPopups() {
    if (modelText_.empty()) {
        context_.ui().alert1("Enter a name for the model", "");
        return false;
    }
    if (mfgText_.empty()) {
        context_.ui().alert1("Enter a name for the manufacturer", "");
        return false;
    }
    theModel_ = modelText_;
    theManufacturer_ = mfgText_;
    // The comparison is exact, so a name that differs only in case counts as new. The lists are
    // those loaded earlier, not a new look into the database.
    addedModel_ = !contains(modelItems_, theModel_);
    addedMfg_ = !contains(mfgItems_, theManufacturer_);
    return true;
}

// Looks for the names without regard to case and adopts the database's spelling. The manufacturer
// is replaced as soon as it matches, so it may have changed even when the model is not found and
// the result is false.
bool SetupWizardPresenter::checkCases() {
    bool found = false;
    for (const auto& mfg : middevDB_.manufacturers())
        if (caseInsensitiveEquals(mfg, theManufacturer_)) {
            theManufacturer_ = mfg;
            found = true;
            break;
        }
    if (!found) return false;
    for (const auto& model : middevDB_.modelsForMfg(theManufacturer_).value_or(std::vector<std::string>{}))
        if (caseInsensitiveEquals(model, theModel_)) {
            theModel_ = model;
            return true;
        }
    return false;
}

// Gives the path only when the file exists and the user agrees to use it; no folder, no file and
// "No" all give nothing. With manufacturer "Mfg" and model "Mod", the setting selects between
// "Mfg/Mfg Mod.midnam" and "Mfg/Mod.midnam", if safeFileName leaves those names as they are.
std::optional<std::string> SetupWizardPresenter::midnamExists() {
    const std::string folder = ODHelpers::fmtPath(context_.settings());
    if (folder.empty()) return std::nullopt;
    // Names become path parts the way new middev files are named, so they stay in the folder.
    const std::string mfg = ODDeviceDB::safeFileName(theManufacturer_);
    const std::string name = context_.settings().boolForKey(keys::includeMfgInFilename)
                                 ? theManufacturer_ + " " + theModel_
                                 : theModel_;
    const std::filesystem::path path =
        std::filesystem::path(folder) / mfg / (ODDeviceDB::safeFileName(name) + ".midnam");
    // With an error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const int choice = context_.ui().choose("Ondrelle found a midnam file for this device",
                                            "Do you want to use it? Its location is: " + path.string(),
                                            {"Yes, use it", "No"});
    if (choice != 0) return std::nullopt;
    return path.string();
}

// Only shows what will happen and marks the entry as pending; the database is not touched until
// handOver.
void SetupWizardPresenter::announceMiddev() {
    std::string message =
        addedMfg_ ? "Go adds to the device database:" : "Go updates the device database for:";
    middevField_ = message + "\n           " + theManufacturer_;
    middevMfg_ = theManufacturer_;
    middevModel_ = theModel_;
    entryPending_ = true;
}

void SetupWizardPresenter::updateMiddev() {
    // Cleared first, so a later handOver does not write the same entry again.
    entryPending_ = false;
    std::string message = addedMfg_ ? "Ondrelle has added to the device database:"
                                    : "Ondrelle has updated the device database for:";
    message += "\n           " + theManufacturer_;
    // An entry is written only for a new model, so an existing record is not overwritten with
    // these defaults: one transmit channel, 16 receive channels, and program changes with both
    // bank select bytes.
    if (addedModel_) {
        ODMiddevEntry e;
        e.midiDeviceType().manufacturer = theManufacturer_;
        e.midiDeviceType().model = theModel_;
        e.transmits().maxChannels = "1";
        e.receives().maxChannels = "16";
        e.transmits().flags = ODMiddevEntry::Transmits::programChanges | ODMiddevEntry::Transmits::MSB |
                              ODMiddevEntry::Transmits::LSB;
        e.receives().flags = ODMiddevEntry::Receives::programChanges | ODMiddevEntry::Receives::MSB |
                             ODMiddevEntry::Receives::LSB;
        // A failed write is reported by the database; the assistant goes on.
        (void)middevDB_.setEntryForManufacturerModel(e, theManufacturer_, theModel_);
    }
    middevField_ = message;
    middevMfg_ = theManufacturer_;
    middevModel_ = theModel_;
}

// Rebuilds the table from scratch, so edits made before going back to step 2 are lost. With
// numSets_ at 3 the rows are "ChannelSet 1" to "ChannelSet 3".
void SetupWizardPresenter::prepareChSetTable() {
    chSets_.clear();
    if (radio_ == 1) {
        for (int i = 1; i <= numSets_; ++i)
            chSets_.push_back({"ChannelSet " + std::to_string(i), "Enter Channels Here"});
    } else {
        chSets_.push_back({"Presets", "1-16"});
    }
}

Value SetupWizardPresenter::defaultDict() const {
    Value::Dict d;
    d["mfg"] = Value(theManufacturer_);
    d["model"] = Value(theModel_);
    // The table is still empty when the assistant ends before step 2 is completed; the receiver
    // then gets an empty value instead of an array.
    if (chSets_.empty()) {
        d["chSets"] = Value();
    } else {
        Value::Array rows;
        for (const auto& r : chSets_) {
            Value::Dict row;
            row["name"] = Value(r.name);
            row["channels"] = Value(r.channels);
            rows.emplace_back(std::move(row));
        }
        d["chSets"] = Value(std::move(rows));
    }
    // The flag is the text "false" or "true", not a boolean. Callers that use an existing file or
    // entry overwrite it.
    d["useExisting"] = Value("false");
    return Value(std::move(d));
}

void SetupWizardPresenter::handOver(Value result) {
    // What the assistant announced for the device database is written when it hands over.
    if (entryPending_) updateMiddev();
    completed_ = true;
    closed_ = true;
    // The state is closed before the call, so a next() or back() made from inside it does nothing.
    if (caller_) caller_->setNewSynthData(result);
}

void SetupWizardPresenter::showStep(int step) {
    currentStep_ = step;
    page_ = step;
}

// Steps 5 and 6 belong to the other modes, which have no way back because they may already have
// written to the database.
bool SetupWizardPresenter::backEnabled() const {
    return !closed_ && checkSource_ == kNewDevice && currentStep_ >= 1 && currentStep_ <= 4;
}

void SetupWizardPresenter::back() {
    if (!backEnabled()) return;
    nextTitle_ = "Next";
    switch (currentStep_) {
    case 1:
        showStep(0);
        break;
    case 2:
        // Step 1 was shown only if an entry was announced, so the way back skips it otherwise.
        showStep(entryPending_ ? 1 : 0);
        break;
    case 3:
        showStep(2);
        break;
    case 4:
        showStep(radio_ == 1 ? 3 : 2);
        if (currentStep_ == 3) nextTitle_ = "Next";
        break;
    default:
        break;
    }
    // Step 0 lets the names change, so the announcement made for the old ones is dropped; next()
    // decides afresh.
    if (currentStep_ == 0) entryPending_ = false;
}

void SetupWizardPresenter::next() {
    if (closed_) return;
    switch (currentStep_) {
    case 0: {
        if (!validPopups()) return;
        entryPending_ = false;
        // A new device's database entry waits for Go (Cancel and Back leave the database alone).
        if (addedModel_ || addedMfg_) {
            announceMiddev();
            showStep(1);
        } else {
            showStep(2);
        }
        // The page has already moved on, so answering "No" leaves the user on step 1 or 2.
        // Accepting the file ends the assistant here and skips the channel sets; handOver still
        // writes a pending entry.
        if (auto path = midnamExists()) {
            Value r = defaultDict();
            r["useExisting"] = Value("true");
            r["path"] = Value(*path);
            handOver(std::move(r));
        }
        return;
    }
    case 1:
        // Reached from step 5 after the entry was written, so there is nothing left to ask.
        if (checkSource_ == kCheckNames) {
            Value r = defaultDict();
            r["useExisting"] = Value("true");
            handOver(std::move(r));
            return;
        }
        showStep(2);
        return;
    case 2:
        if (radio_ == 1) {
            const int count = intValue(numChSets_);
            // A count outside 2 to 16 is replaced and the step stays: "20" becomes "2", and the
            // next press goes on with two sets.
            if (count < 2 || count > 16) {
                numChSets_ = "2";
                return;
            }
            // Must be set before prepareChSetTable, which takes the number of rows from it.
            numSets_ = count;
            prepareChSetTable();
            showStep(3);
        } else {
            prepareChSetTable();
            nextTitle_ = "Go";
            showStep(4);
        }
        return;
    case 3:
        nextTitle_ = "Go";
        showStep(4);
        return;
    case 4:
        handOver(defaultDict());
        return;
    case 5: {
        if (!validPopups()) return;
        // Here the write happens at once, and step 1 then reports it; the hand-over follows on the
        // next press.
        if (addedModel_ || addedMfg_) {
            updateMiddev();
            showStep(1);
            return;
        }
        Value r = defaultDict();
        r["useExisting"] = Value("true");
        // The path is optional: without a file, the result still says to use the existing entry.
        if (auto path = midnamExists()) r["path"] = Value(*path);
        handOver(std::move(r));
        return;
    }
    case 6:
        if (!validPopups()) return;
        if (addedModel_ || addedMfg_) updateMiddev();
        // This mode only maintains the database, so it closes without passing a result to caller_.
        completed_ = true;
        closed_ = true;
        return;
    default:
        return;
    }
}

} // namespace ondrelle
