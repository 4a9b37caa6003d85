#pragma once
#include "editors/SheetControls.h"

#include <string_view>

namespace ondrelle {

class ODSynth;

/// Checks a bank name on every keystroke: it must start with a letter or a digit, may not hold a
/// double quote, and OK is enabled only for a name no bank of the device has (case counts).
class ODBankNameFormatter {
public:
    /// `synth` is the device whose bank names must stay unique (may be null: every name is new).
    ODBankNameFormatter(const ODSynth* synth, SheetButton& okButton)
        : synth_(synth)
        , okButton_(okButton) {}

    [[nodiscard]] FormatterResult isPartialStringValid(std::string_view text) const;
    /// A string value is shown unchanged, and the text itself is the value.
    [[nodiscard]] static std::string_view stringForObjectValue(std::string_view v) { return v; }

private:
    const ODSynth* synth_;
    SheetButton& okButton_;
};

} // namespace ondrelle
