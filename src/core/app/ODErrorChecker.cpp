/*
 * Builds a text report of problems in a device and lets the user decide whether to stop for them.
 * The constructor runs the checks in a fixed order, each appending to the shared message and
 * raising the shared flag, so the report is complete once construction ends. The model reaches
 * this through the port installed in the context, whose answer is true when the user should stop
 * and fix.
 */
#include "app/ODErrorChecker.h"

#include "model/MIDIBlock.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/SettingsKeys.h"

namespace ondrelle {

ODErrorChecker::ODErrorChecker(ODSynth& synth)
    : currentSynth_(&synth) {
    cnsCheck();
    patchlistOrphans();
    sysexDups();
    orphanModes();
}

void ODErrorChecker::cnsCheck() {
    ODSynth& synth = *currentSynth_;
    if (synth.extendsOtherDevices()) return; // its lists are for the sets of the devices it extends
    if (synth.channelSets().empty()) {
        msgOut_ += "You need a Channel Set\r";
        hasProblems_ = true;
        // Ends only this check; the constructor still runs the others, so one report can hold
        // several kinds of problem.
        return;
    }
    Context* context = synth.context();
    // A device without a context counts as having the setting off, so its sets without a mode are
    // still reported under flavor 2.
    const bool ptDefaults = context && context->settings().boolForKey(keys::ptDefaults);
    for (const auto& set : synth.channelSets()) {
        const std::string& name = set->name();
        if (synth.midnamFlavor() == 2 && !ptDefaults && !set->mode()) {
            msgOut_ += "No mode for Channel Set: " + name + "\r";
            hasProblems_ = true;
        }
    }
}

void ODErrorChecker::patchlistOrphans() {
    if (currentSynth_->midnamFlavor() == 1) return; // banks defined elsewhere use its lists
    std::vector<std::string> names;
    for (const auto& [name, list] : currentSynth_->patchLists())
        if (list->isOrphan()) names.push_back(name);
    if (names.empty()) return;
    hasProblems_ = true;
    msgOut_ += "Orphaned patch lists (they will NOT be saved) \r";
    for (const auto& n : names)
        msgOut_ += "\t " + n + "\r";
    msgOut_ += "\r";
}

void ODErrorChecker::sysexDups() {
    std::vector<std::string> names;
    for (const auto& mode : currentSynth_->modes()) {
        const std::string text = mode->midiInitialization().blockGui();
        // Without this skip, a mode with no initialization would match every bank that has none
        // either.
        if (text.empty()) continue;
        for (const auto& bank : currentSynth_->allBanks())
            if (bank->midiInitialization().blockGui() == text) names.push_back(bank->name());
    }
    if (names.empty()) return;
    hasProblems_ = true;
    msgOut_ += "The following banks duplicate the device sysex initialization\r";
    msgOut_ += "(Move initialization to the device mode level to avoid problems)\r";
    for (const auto& n : names)
        msgOut_ += "\t " + n + "\r";
    msgOut_ += "\r";
}

void ODErrorChecker::orphanModes() {
    bool any = false;
    for (const auto& mode : currentSynth_->modes()) {
        if (!mode->channelSets().empty()) continue;
        msgOut_ += "Mode: \"" + mode->name() + "\" has no channel set assignments\r";
        any = true;
    }
    if (!any) return;
    hasProblems_ = true;
    msgOut_ += "\r";
}

bool ConsistencyChecker::containsProblems(ODSynth& synth) {
    ODErrorChecker checker(synth);
    if (!checker.hasProblems()) return false;
    CheckSheetPresenter sheet(checker.msgOut());
    // The sheet starts out as "stop and fix", so a device without a context, where nobody can be
    // asked, answers true.
    if (Context* context = synth.context()) (void)context->ui().runSheet(sheet);
    return sheet.stopAndFix();
}

void installErrorChecker(Context& context) {
    context.instance<ConsistencyCheckerSlot>().setConsistencyChecker(std::make_unique<ConsistencyChecker>());
}

} // namespace ondrelle
