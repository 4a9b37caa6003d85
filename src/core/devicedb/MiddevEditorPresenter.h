#pragma once
#include "devicedb/ODMiddevEntry.h"
#include "devicedb/SetupWizardPresenter.h"
#include "undo/UndoHistory.h"
#include "util/NotificationCenter.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ondrelle {

class Context;
class ODDeviceDB;

/// The middev editor: shows and changes the device type entry of any known manufacturer and
/// model, only through the device database. The selected manufacturer and model, not the
/// device, decide which entry is shown and saved.
class MiddevEditorPresenter final : public SetupWizardCaller {
public:
    enum Field {
        kImage, ///< neither filled nor read
        kMfgInq,
        kFamInq,
        kMemberInq,
        kRcvCh,
        kTransmitCh,
        kIdMax,
        kIdMin,
        kIdDefault,
        kIdBase,
        kFieldCount
    };
    /// Rows of the device matrix: SupportsGeneralMIDI, SupportsMMC, CanRoute, IsSampler,
    /// IsDrumMachine, IsMixer, IsEffectUnit. Transmit: MTC, Clock, Notes, ProgramChanges,
    /// BankSelectMSB, BankSelectLSB; receive: the same and PanDisruptsStereo.
    static constexpr int kDeviceRows = 7, kTransmitRows = 6, kReceiveRows = 7;

    /// An editor opened for the device with these names (the active device when it opens).
    MiddevEditorPresenter(Context& context, std::string synthManufacturer, std::string synthModel);
    ~MiddevEditorPresenter() override = default;

    /// The title the device tab gives the window: "<manufacturer>.middev".
    [[nodiscard]] static std::string windowTitleFor(const std::string& manufacturer) {
        return manufacturer + ".middev";
    }

    // Actions.
    void windowDidLoad();
    void setMfg(const std::string& manufacturer);
    void setModel(const std::string& model);
    void setDirty() { saveEnabled_ = true; }
    void setField(Field f, const std::string& text);
    void setDeviceFlag(int row, bool on);
    void setTransmitFlag(int row, bool on);
    void setReceiveFlag(int row, bool on);
    void save();
    void cancel() { closed_ = true; }
    /// Runs the assistant in its add-entry mode for the selected names (through runSheet).
    void addEntry();
    void deleteEntry();
    void copySettings();
    void pasteSettings();
    void undoSettings();

    void buildPopups(const Value* notification);
    void buildModelPopup(const Value* notification);
    void wipeFields();
    void setFieldsFromEntry(const ODMiddevEntry& e);
    [[nodiscard]] ODMiddevEntry entryFromFields() const;

    /// The assistant's answers: the editor takes none (the database's notification updates it).
    void setNewSynthData(const Value&) override {}

    // State shown by the view.
    [[nodiscard]] const std::vector<std::string>& mfgPopup() const { return mfgItems_; }
    [[nodiscard]] const std::vector<std::string>& modelPopup() const { return modelItems_; }
    [[nodiscard]] const std::string& selectedMfg() const { return selectedMfg_; }
    [[nodiscard]] const std::string& selectedModel() const { return selectedModel_; }
    [[nodiscard]] const std::string& field(Field f) const { return fields_[f]; }
    [[nodiscard]] bool deviceFlag(int row) const { return row >= 0 && row < kDeviceRows && device_[row]; }
    [[nodiscard]] bool transmitFlag(int row) const {
        return row >= 0 && row < kTransmitRows && transmit_[row];
    }
    [[nodiscard]] bool receiveFlag(int row) const { return row >= 0 && row < kReceiveRows && receive_[row]; }
    [[nodiscard]] const std::string& pasteSource() const { return pasteSource_; }
    /// Save needs changes to save, a manufacturer and model to save them for, and an entry that
    /// read (one that could not be read is never written over).
    [[nodiscard]] bool saveEnabled() const {
        return saveEnabled_ && !unreadable_ && !selectedMfg_.empty() && !selectedModel_.empty();
    }
    /// Whether the selected model's entry exists but could not be read (its fields are empty).
    [[nodiscard]] bool entryUnreadable() const { return unreadable_; }
    [[nodiscard]] bool pasteEnabled() const { return pasteEnabled_; }
    [[nodiscard]] bool undoVisible() const { return undoVisible_; }
    [[nodiscard]] const std::string& title() const { return title_; }
    [[nodiscard]] const std::string& currentKey() const { return currentKey_; }
    [[nodiscard]] bool closed() const { return closed_; }
    /// The field edits since the entry was shown or saved (the window's Edit menu); choosing
    /// another entry or saving starts it afresh.
    [[nodiscard]] undo::UndoHistory& undoHistory() { return history_; }

private:
    class FieldsChange;
    /// Records the fields before an edit of them, when the history records one.
    void recordFields();
    void selectMfg(const std::string& m);
    void selectModel(const std::string& m);
    void fetchAndShow();
    void fetchAndShow(const std::string& key);

    Context& context_;
    ODDeviceDB& middevUtils_;
    std::string synthManufacturer_, synthModel_;
    NotificationCenter::Subscription updates_;

    std::vector<std::string> mfgItems_, modelItems_;
    std::string selectedMfg_, selectedModel_;
    std::array<std::string, kFieldCount> fields_;
    std::array<bool, kDeviceRows> device_{};
    std::array<bool, kTransmitRows> transmit_{};
    std::array<bool, kReceiveRows> receive_{};
    std::string pasteSource_;
    bool saveEnabled_ = false, pasteEnabled_ = false, undoVisible_ = false, closed_ = false;
    bool unreadable_ = false;
    std::string title_;
    std::optional<ODMiddevEntry> copySettings_, undoSettings_;
    std::string currentKey_;
    undo::UndoHistory history_;
};

} // namespace ondrelle
