#pragma once
#include "editors/ODBankSelectFormatter.h"
#include "model/ODBankSelect.h"
#include "ui/UserInterface.h"

#include <string>
#include <string_view>

namespace ondrelle {

/// The sheet that sets a bank select on one or more banks, with the choice of which of their
/// patches take it (the option of ODBank::setBankSelectWithOption).
class BankSelectSheetPresenter final : public SheetPresenter {
public:
    /// The radio buttons' options.
    enum Option : int { kAllPatches = 0, kAlsoEmptyPatches = 1, kOnlySetPatches = 2 };

    /// Shows the values of the given bank select ("-" for an unset one).
    explicit BankSelectSheetPresenter(const ODBankSelect& bs);
    [[nodiscard]] std::string sheetKind() const override { return "BankSelectSheetPresenter"; }
    BankSelectSheetPresenter(const BankSelectSheetPresenter&) = delete;
    BankSelectSheetPresenter& operator=(const BankSelectSheetPresenter&) = delete;

    [[nodiscard]] const std::string& bs0Text() const { return bs0_; }
    FormatterResult setBs0Text(std::string_view text);
    [[nodiscard]] const std::string& bs32Text() const { return bs32_; }
    FormatterResult setBs32Text(std::string_view text);
    [[nodiscard]] int option() const { return option_; }
    /// Selects the radio button 0, 1 or 2 (other values are ignored).
    void setOption(int option);
    [[nodiscard]] SheetButton okButton() const { return {bs0Ok_.enabled && bs32Ok_.enabled, true}; }

    /// Ignored (false, the sheet stays open) while a field is empty.
    bool ok();
    void cancel() { valid_ = false; }

    [[nodiscard]] bool isValid() const { return valid_; }
    [[nodiscard]] ODBankSelect bankSelect() const;

private:
    std::string bs0_;
    std::string bs32_;
    int option_ = kAllPatches;
    bool valid_ = false;
    SheetButton bs0Ok_{true, false};
    SheetButton bs32Ok_{true, false};
    ODBankSelectFormatter bs0Formatter_;
    ODBankSelectFormatter bs32Formatter_;
};

} // namespace ondrelle
