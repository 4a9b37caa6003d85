#pragma once
#include "devicedb/ODSetupFormatter.h"
#include "ui/UserInterface.h"
#include "util/NotificationCenter.h"
#include "util/Value.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ondrelle {

class Context;
class ODDeviceDB;

/// Who receives the assistant's answers (the document; the middev editor receives none).
class SetupWizardCaller {
public:
    virtual ~SetupWizardCaller() = default;
    /// The result dictionary: "mfg", "model", "chSets" (array of {"name", "channels"} or null),
    /// "useExisting" ("true" or "false") and, with "useExisting" "true", maybe "path".
    virtual void setNewSynthData(const Value& result) = 0;
};

/// The assistant that settles a device's manufacturer and model so they match a middev entry
/// exactly: for a new device (checkSource -1) it asks for them, adds the entry when the model
/// is new, offers an existing MIDNAM file, and asks for the channel name sets; for a device
/// file whose names match no entry (1, "Locate Device in Database") it helps pick the exact names; for the
/// middev editor (2) it adds an entry. The view shows the state below and forwards the actions.
class SetupWizardPresenter final : public SheetPresenter {
public:
    enum Mode { kNewDevice = -1, kCheckNames = 1, kAddEntry = 2 };
    struct ChannelSetRow {
        std::string name, channels;
        bool operator==(const ChannelSetRow&) const = default;
    };

    /// A new-device assistant.
    explicit SetupWizardPresenter(Context& context);
    /// A check-names (1) or add-entry (2) assistant for the given names.
    SetupWizardPresenter(Context& context, int mode, std::string manufacturer, std::string model);
    [[nodiscard]] std::string sheetKind() const override { return "SetupWizard"; }

    void setCaller(SetupWizardCaller* caller) { caller_ = caller; }
    /// The GUI's way to launch the MIDI connection tool (ams:).
    void setLaunchMidiSetup(std::function<void()> f) { launchMidiSetup_ = std::move(f); }
    /// How the routing endpoints are looked up again; run now and on every "RMIDISetupChanged".
    void setRestoreEndpoints(std::function<void()> f) {
        restoreEndpoints_ = std::move(f);
        midiSetupChanged();
    }
    void midiSetupChanged() {
        if (restoreEndpoints_) restoreEndpoints_();
    }

    // Actions.
    void next();
    /// Back one step (a new device's steps 1-4); what was typed stays.
    void back();
    [[nodiscard]] bool backEnabled() const;
    void cancel() { closed_ = true; }
    void ams();
    /// The manufacturer box's value was chosen or typed.
    void setMfg(const std::string& text);
    /// The model box's value was chosen or typed.
    void setModelText(const std::string& text) { modelText_ = text; }
    /// 0: one channel name set; 1: several.
    void setChSetRadio(int which);
    void setNumChSets(const std::string& text) { numChSets_ = text; }
    /// The channel set table's columns, in column order (the view's section numbers), and their
    /// identifiers.
    enum ChSetColumn : int { kChSetNameColumn, kChSetChannelsColumn };
    static constexpr std::array<const char*, 2> kChSetColumns = {"name", "channels"};
    /// A channel set table edit ("name" or "channels").
    void setChSetValue(std::size_t row, const std::string& column, const std::string& value);
    /// Whether a combo box may keep the value; an empty one is refused with an alert.
    bool controlIsValidObject(const std::string& value);
    [[nodiscard]] bool windowShouldClose() const { return true; }

    // Steps (public for the view and for tests).
    void populateModelsForTheManufacturer();
    bool validPopups();
    bool checkCases();
    [[nodiscard]] std::optional<std::string> midnamExists();
    /// Writes the entry of a new manufacturer or model into the device database.
    void updateMiddev();
    /// Says what Go will write, without writing yet.
    void announceMiddev();
    /// An entry waits to be written at Go.
    [[nodiscard]] bool entryPending() const { return entryPending_; }
    void prepareChSetTable();
    [[nodiscard]] Value defaultDict() const;

    // State shown by the view.
    [[nodiscard]] const std::string& title() const { return title_; }
    [[nodiscard]] int page() const { return page_; }
    [[nodiscard]] int currentStep() const { return currentStep_; }
    [[nodiscard]] int checkSource() const { return checkSource_; }
    [[nodiscard]] const std::string& tab0msg() const { return tab0msg_; }
    [[nodiscard]] bool closeMatchVisible() const { return closeMatchVisible_; }
    [[nodiscard]] bool chSetViewVisible() const { return chSetViewVisible_; }
    [[nodiscard]] const std::vector<std::string>& mfgItems() const { return mfgItems_; }
    [[nodiscard]] const std::string& mfgText() const { return mfgText_; }
    [[nodiscard]] const std::vector<std::string>& modelItems() const { return modelItems_; }
    [[nodiscard]] const std::string& modelText() const { return modelText_; }
    [[nodiscard]] bool modelBoxEnabled() const { return modelEnabled_; }
    [[nodiscard]] int chSetRadio() const { return radio_; }
    [[nodiscard]] const std::string& numChSets() const { return numChSets_; }
    [[nodiscard]] const std::vector<ChannelSetRow>& chSets() const { return chSets_; }
    [[nodiscard]] const std::string& nextTitle() const { return nextTitle_; }
    [[nodiscard]] bool nextEnabled() const { return nextEnabled_; }
    [[nodiscard]] const std::string& middevField() const { return middevField_; }
    [[nodiscard]] const std::string& middevMfg() const { return middevMfg_; }
    [[nodiscard]] const std::string& middevModel() const { return middevModel_; }
    [[nodiscard]] bool addedModel() const { return addedModel_; }
    [[nodiscard]] bool addedMfg() const { return addedMfg_; }
    [[nodiscard]] bool completed() const { return completed_; }
    [[nodiscard]] bool closed() const { return closed_; }
    [[nodiscard]] const ODSetupFormatter& modelFmt() const { return modelFmt_; }
    [[nodiscard]] const std::string& theManufacturer() const { return theManufacturer_; }
    [[nodiscard]] const std::string& theModel() const { return theModel_; }

private:
    void windowDidLoad();
    void handOver(Value result);
    void showStep(int step);

    Context& context_;
    ODDeviceDB& middevDB_;
    ODSetupFormatter modelFmt_;
    SetupWizardCaller* caller_ = nullptr;
    std::function<void()> launchMidiSetup_;
    std::function<void()> restoreEndpoints_;
    NotificationCenter::Subscription midiSetup_;

    std::string title_;
    int page_ = 0;
    std::string tab0msg_;
    bool closeMatchVisible_ = false;
    bool chSetViewVisible_ = false;
    std::vector<std::string> mfgItems_;
    std::string mfgText_;
    std::vector<std::string> modelItems_;
    std::string modelText_;
    bool modelEnabled_ = true;
    int radio_ = 0;
    std::string numChSets_ = "2";
    std::string nextTitle_ = "Next";
    bool nextEnabled_ = true;
    std::string middevField_, middevMfg_, middevModel_;

    std::string entryModel_, theModel_, theManufacturer_, entryManufacturer_;
    int currentStep_ = 0;
    int numSets_ = 0;
    int checkSource_ = kNewDevice;
    std::vector<ChannelSetRow> chSets_;
    bool multiChSets_ = false;
    bool completed_ = false;
    bool closed_ = false;
    bool addedModel_ = false;
    bool addedMfg_ = false;
    bool entryPending_ = false;
};

} // namespace ondrelle
