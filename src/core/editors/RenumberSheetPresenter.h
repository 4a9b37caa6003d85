#pragma once
#include "ui/UserInterface.h"

#include <string>

namespace ondrelle {

class Context;

/// The sheet that renumbers patches: program start, display start, and all patches or only the
/// selected ones. The context holds one; the all/selected choice keeps its last state.
class RenumberSheetPresenter final : public SheetPresenter {
public:
    /// Applies `setDefaults`; the choice starts at all patches.
    explicit RenumberSheetPresenter(Context& context);
    RenumberSheetPresenter(const RenumberSheetPresenter&) = delete;
    RenumberSheetPresenter& operator=(const RenumberSheetPresenter&) = delete;
    [[nodiscard]] std::string sheetKind() const override { return "RenumberSheetPresenter"; }

    /// Program start 0, display start "001", not confirmed; the all/selected choice is kept.
    void setDefaults();
    /// Runs over the editor's window; each run starts unconfirmed; true when OK ended it.
    bool runInWindow();

    [[nodiscard]] const std::string& patchStartText() const { return patchStart_; }
    void setPatchStartText(std::string text) { patchStart_ = std::move(text); }
    [[nodiscard]] const std::string& ascii() const { return ascii_; }
    void setAscii(std::string text) { ascii_ = std::move(text); }
    /// The radio rows: 0 all patches, 1 the selected ones.
    [[nodiscard]] int choiceRow() const { return renumberAll_ ? 0 : 1; }
    void setChoiceRow(int row) { renumberAll_ = row == 0; }

    void ok() { valid_ = true; }
    void cancel() { valid_ = false; }

    [[nodiscard]] bool isValid() const { return valid_; }
    [[nodiscard]] int patchStart() const;
    [[nodiscard]] bool renumberAll() const { return renumberAll_; }

private:
    Context& context_;
    std::string patchStart_;
    std::string ascii_;
    bool renumberAll_ = true;
    bool valid_ = false;
};

} // namespace ondrelle
