/*
 * Provides caseless comparison and letter tests for UTF-8 text through utf8proc. Folding takes a
 * short path for pure ASCII and falls back to ASCII rules when the library rejects the bytes. The
 * letter tests decode one code point, report its length and then look at its Unicode category.
 */
#include "model/ModelText.h"

#include <cstdlib>
#include <utf8proc.h>

namespace ondrelle::model_text {

std::string foldCase(std::string_view text) {
    bool ascii = true;
    for (unsigned char c : text)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    utf8proc_uint8_t* folded = nullptr;
    // Composing as well as folding makes an "e" followed by a combining accent equal to the single
    // accented letter. The library allocates the result, which is why it is released with free
    // below.
    auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                          static_cast<utf8proc_ssize_t>(text.size()), &folded,
                          utf8proc_option_t(UTF8PROC_CASEFOLD | UTF8PROC_COMPOSE | UTF8PROC_STABLE));
    // A negative count is an error such as invalid UTF-8; only A-Z change here and the other bytes
    // stay as they are.
    if (n < 0) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    std::string out(reinterpret_cast<const char*>(folded), static_cast<std::size_t>(n));
    std::free(folded);
    return out;
}

bool containsFolded(std::string_view text, std::string_view foldedNeedle) {
    // An empty needle matches nothing, although find would report it at position 0.
    if (foldedNeedle.empty()) return false;
    return foldCase(text).find(foldedNeedle) != std::string::npos;
}

namespace {
utf8proc_int32_t codePointAt(std::string_view text, std::size_t i, std::size_t& length) {
    utf8proc_int32_t cp = -1;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                              static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
    // Bytes that do not decode count as one byte long, so a caller stepping by length still moves
    // forward. The code point is then -1, which both tests answer with false.
    length = n > 0 ? static_cast<std::size_t>(n) : 1;
    return n > 0 ? cp : -1;
}
bool isLetterCategory(utf8proc_category_t c) {
    return c == UTF8PROC_CATEGORY_LU || c == UTF8PROC_CATEGORY_LL || c == UTF8PROC_CATEGORY_LT ||
           c == UTF8PROC_CATEGORY_LM || c == UTF8PROC_CATEGORY_LO;
}
} // namespace

bool isLetterAt(std::string_view text, std::size_t i, std::size_t& length) {
    auto cp = codePointAt(text, i, length);
    return cp >= 0 && isLetterCategory(utf8proc_category(cp));
}

bool isLetterOrDigitAt(std::string_view text, std::size_t i, std::size_t& length) {
    auto cp = codePointAt(text, i, length);
    if (cp < 0) return false;
    auto cat = utf8proc_category(cp);
    // Only decimal digits count; a character such as ½ belongs to another number category and is
    // refused.
    return isLetterCategory(cat) || cat == UTF8PROC_CATEGORY_ND;
}

} // namespace ondrelle::model_text
