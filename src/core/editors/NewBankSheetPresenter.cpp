/*
 * Gathers the name, bank select and channel set of a new bank and decides whether the sheet may be
 * confirmed. Each setter asks its formatter first and stores only accepted text, while okButton
 * combines the button states tied to the three formatters. runForUniqueName shows the sheet and
 * then checks the name against the device once more.
 */
#include "editors/NewBankSheetPresenter.h"

#include "model/ODChannelSet.h"
#include "model/ODSynth.h"

namespace ondrelle {

ODBankSelect bankSelectFromTexts(std::string_view bs0, std::string_view bs32) {
    ODBankSelect bs;
    // 0 and 32 are the MIDI controller numbers of bank select, coarse and fine.
    bs.setBankSelectFromString(0, bs0);
    bs.setBankSelectFromString(32, bs32);
    return bs;
}

NewBankSheetPresenter::NewBankSheetPresenter(ODSynth& synth)
    : synth_(synth)
    , nameFormatter_(&synth, nameOk_)
    , bs0Formatter_(bs0Ok_)
    , bs32Formatter_(bs32Ok_) {
    chSetNames_ = synth.channelSetNames();
    if (!chSetNames_.empty()) chSetIndex_ = 0;
    if (auto current = synth.currentChannelSet()) {
        const std::string& currentName = current->name();
        // The search goes by name and stops at the first match: with sets A, B, B and the third
        // one current, index 1 is selected.
        for (std::size_t i = 0; i < chSetNames_.size(); ++i)
            if (chSetNames_[i] == currentName) {
                chSetIndex_ = int(i);
                break;
            }
    }
}

void NewBankSheetPresenter::selectChSetAtIndex(int index) {
    if (index >= 0 && std::size_t(index) < chSetNames_.size()) chSetIndex_ = index;
}

FormatterResult NewBankSheetPresenter::setNameText(std::string_view text) {
    auto r = nameFormatter_.isPartialStringValid(text);
    if (r.accepted) name_ = std::string(text);
    return r;
}

FormatterResult NewBankSheetPresenter::setBs0Text(std::string_view text) {
    auto r = bs0Formatter_.isPartialStringValid(text);
    if (r.accepted) bs0_ = std::string(text);
    return r;
}

FormatterResult NewBankSheetPresenter::setBs32Text(std::string_view text) {
    auto r = bs32Formatter_.isPartialStringValid(text);
    if (r.accepted) bs32_ = std::string(text);
    return r;
}

SheetButton NewBankSheetPresenter::okButton() const {
    return {nameOk_.enabled && bs0Ok_.enabled && bs32Ok_.enabled, nameOk_.isDefault};
}

bool NewBankSheetPresenter::ok() {
    // A device without channel sets leaves the index at -1, which blocks confirming even when all
    // three fields are fine.
    if (!okButton().enabled || chSetIndex_ < 0) return false;
    valid_ = true;
    return true;
}

ODBankSelect NewBankSheetPresenter::bankSelect() const {
    return bankSelectFromTexts(bs0_, bs32_);
}

bool MergeSheetPresenter::okWithOption(bool optionHeld) {
    // Without the option key, replace keeps whatever setReplace gave it.
    if (optionHeld) replace_ = false;
    return ok();
}

bool NewBankSheetPresenter::runForUniqueName(UserInterface& ui) {
    if (!ui.runSheet(*this) || !isValid()) return false;
    // A second bank of one name, or a bank named like another bank's patch list, is refused.
    if (!synth_.bankNameIsFree(name())) {
        ui.alert1("Banks MUST have unique names", "\"" + name() + "\" is already in use");
        return false;
    }
    return true;
}

bool NewBankSheetPresenter::deviceCanHoldBanks(UserInterface& ui, const ODSynth& synth) {
    if (synth.countOfChannelSets() != 0) return true;
    ui.alert1("Banks must belong to a Channel Set", "Click on the Device Tab to create one");
    return false;
}

} // namespace ondrelle
