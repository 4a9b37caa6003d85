#pragma once
#include "editors/ODBankNameFormatter.h"
#include "editors/ODBankSelectFormatter.h"
#include "model/ODBankSelect.h"
#include "ui/UserInterface.h"

#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class ODSynth;

/// The sheet that asks for a new bank: its name, its bank select and its channel name set. The
/// name field carries a bank name formatter, the two bank select fields a bank select formatter
/// each; OK is enabled while all three leave it enabled (so a new bank always gets a new name).
class NewBankSheetPresenter : public SheetPresenter {
public:
    /// Lists the device's channel name sets and selects its current one.
    explicit NewBankSheetPresenter(ODSynth& synth);
    [[nodiscard]] std::string sheetKind() const override { return "NewBankSheetPresenter"; }
    NewBankSheetPresenter(const NewBankSheetPresenter&) = delete;
    NewBankSheetPresenter& operator=(const NewBankSheetPresenter&) = delete;

    // Channel name set pop-up (chSetPU).
    [[nodiscard]] const std::vector<std::string>& channelSetNames() const { return chSetNames_; }
    /// -1 when the device has no channel name set.
    [[nodiscard]] int chSetIndex() const { return chSetIndex_; }
    void selectChSetAtIndex(int index);

    // Fields. A refused text leaves the field as it was.
    [[nodiscard]] const std::string& nameText() const { return name_; }
    FormatterResult setNameText(std::string_view text);
    [[nodiscard]] const std::string& bs0Text() const { return bs0_; }
    FormatterResult setBs0Text(std::string_view text);
    [[nodiscard]] const std::string& bs32Text() const { return bs32_; }
    FormatterResult setBs32Text(std::string_view text);

    [[nodiscard]] SheetButton okButton() const;
    /// Confirms when OK is enabled; false (the sheet stays open) otherwise.
    bool ok();
    void cancel() { valid_ = false; }

    [[nodiscard]] bool isValid() const { return valid_; }

    /// Runs the sheet through the port; true when the user confirmed a bank name the device does
    /// not use yet. A name in use is refused with "Banks MUST have unique names".
    bool runForUniqueName(UserInterface& ui);
    /// False, after the alert that banks must belong to a channel name set, when the device has
    /// none; true otherwise.
    static bool deviceCanHoldBanks(UserInterface& ui, const ODSynth& synth);
    [[nodiscard]] const std::string& name() const { return name_; }
    /// The two fields' values ("-" leaves a value unset).
    [[nodiscard]] ODBankSelect bankSelect() const;

protected:
    bool valid_ = false;

private:
    ODSynth& synth_;
    std::vector<std::string> chSetNames_;
    int chSetIndex_ = -1;
    std::string name_;
    std::string bs0_ = "-";
    std::string bs32_ = "-";
    SheetButton nameOk_;
    SheetButton bs0Ok_{true, false};
    SheetButton bs32Ok_{true, false};
    ODBankNameFormatter nameFormatter_;
    ODBankSelectFormatter bs0Formatter_;
    ODBankSelectFormatter bs32Formatter_;
};

/// The sheet of Merge: a new bank sheet that also asks whether the merged banks go afterwards.
class MergeSheetPresenter final : public NewBankSheetPresenter {
public:
    explicit MergeSheetPresenter(ODSynth& synth)
        : NewBankSheetPresenter(synth) {}
    [[nodiscard]] std::string sheetKind() const override { return "MergeSheetPresenter"; }

    [[nodiscard]] bool replace() const { return replace_; }
    void setReplace(bool r) { replace_ = r; }
    /// OK with the option key held keeps the merged banks (replace off) before confirming.
    bool okWithOption(bool optionHeld);

private:
    bool replace_ = false;
};

/// Reads a bank select from the two field texts: "-" leaves a value unset, other text gives its
/// integer value.
[[nodiscard]] ODBankSelect bankSelectFromTexts(std::string_view bs0, std::string_view bs32);

} // namespace ondrelle
