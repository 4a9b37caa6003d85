/*
 * Decides on each keystroke whether a typed bank name is accepted and, separately, whether OK may
 * be pressed. A taken or empty name is accepted as text but leaves OK off, so typing can go on
 * through it.
 */
#include "editors/ODBankNameFormatter.h"

#include "model/ODSynth.h"
#include "util/Unicode.h"

#include <utf8proc.h>

namespace ondrelle {

namespace {

bool isLetterOrDigit(char32_t c) {
    if (isLetter(c)) return true;
    auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    return cat == UTF8PROC_CATEGORY_ND || cat == UTF8PROC_CATEGORY_NL || cat == UTF8PROC_CATEGORY_NO;
}

} // namespace

FormatterResult ODBankNameFormatter::isPartialStringValid(std::string_view text) const {
    const bool wasEnabled = okButton_.enabled;
    okButton_.enabled = false;
    if (utf8Length(text) == 1) {
        std::size_t pos = 0;
        if (!isLetterOrDigit(nextCodepoint(text, pos)))
            return {false, "Name must start with an alpha/numeric character"};
    }
    if (text.find('"') != std::string_view::npos) {
        // The rejected text does not count as an edit, so OK goes back to what it was.
        okButton_.enabled = wasEnabled;
        return {false, "Name cannot contain a quote"};
    }
    if (text.empty()) return {};
    if (synth_ && !synth_->bankNameIsFree(std::string(text))) return {};
    okButton_.enabled = true;
    okButton_.isDefault = true;
    return {};
}

} // namespace ondrelle
