#pragma once
#include "editors/SheetControls.h"

#include <string_view>

namespace ondrelle {

/// Checks a bank select field on every keystroke, so that it holds "-" (not set), nothing yet, or
/// a number from 0 to 127.
class ODBankSelectFormatter {
public:
    explicit ODBankSelectFormatter(SheetButton& okButton)
        : okButton_(okButton) {}

    [[nodiscard]] FormatterResult isPartialStringValid(std::string_view text) const;

private:
    SheetButton& okButton_;
};

} // namespace ondrelle
