#pragma once
#include "model/ModelPorts.h"
#include "ui/UserInterface.h"

#include <string>

namespace ondrelle {

class Context;
class ODSynth;

/// Examines a device for what makes a generated file wrong or incomplete: no channel name set
/// (or sets without a mode), patch name lists no bank uses, banks repeating their mode's
/// initialization, and modes without channel name sets. The report is one text, each line
/// ended by a carriage return.
class ODErrorChecker {
public:
    /// Runs the four checks. Unnamed channel name sets get their default names on the way.
    explicit ODErrorChecker(ODSynth& synth);
    [[nodiscard]] static ODErrorChecker initWithSynth(ODSynth& synth) { return ODErrorChecker(synth); }

    [[nodiscard]] bool hasProblems() const { return hasProblems_; }
    [[nodiscard]] const std::string& msgOut() const { return msgOut_; }

private:
    void cnsCheck();
    void patchlistOrphans();
    void sysexDups();
    void orphanModes();

    std::string msgOut_;
    ODSynth* currentSynth_;
    bool hasProblems_ = false;
};

/// The sheet showing the checker's report: the user stops to fix the device (cancel, the
/// default) or goes on (ignore).
class CheckSheetPresenter final : public SheetPresenter {
public:
    explicit CheckSheetPresenter(std::string msg)
        : errMsg_(std::move(msg)) {}
    [[nodiscard]] static CheckSheetPresenter initWithMsg(std::string msg) {
        return CheckSheetPresenter(std::move(msg));
    }

    [[nodiscard]] std::string sheetKind() const override { return "CheckSheetPresenter"; }
    [[nodiscard]] const std::string& errMsg() const { return errMsg_; }
    [[nodiscard]] bool stopAndFix() const { return stopAndFix_; }
    /// Ends the sheet; the user stops to fix.
    void cancel() { stopAndFix_ = true; }
    /// Ends the sheet; the user goes on despite the problems.
    void ignore() { stopAndFix_ = false; }

private:
    std::string errMsg_;
    bool stopAndFix_ = true;
};

/// The model's checker port: runs the checker and, when it found problems, the sheet through
/// the UserInterface port; answers whether the user chose to stop and fix.
class ConsistencyChecker final : public ConsistencyCheckerPort {
public:
    bool containsProblems(ODSynth& synth) override;
};

/// Installs the checker into the context's model ports (done once at start-up).
void installErrorChecker(Context& context);

} // namespace ondrelle
