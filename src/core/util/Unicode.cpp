/*
 * Wraps utf8proc so that callers can decode, encode, classify and compare text without handling
 * errors. `nextCodepoint` and `appendUtf8` are the base: both substitute U+FFFD for what they
 * cannot handle, and the looping functions rely on the decoder moving forward on each call.
 * Comparisons and searches fold both sides through `caseFold` first and then work on plain bytes.
 */
#include "util/Unicode.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace ondrelle {
namespace {
// `utf8proc_map` allocates its result with malloc, so it has to go back through `free`, not
// `delete`.
struct FreeDeleter {
    void operator()(utf8proc_uint8_t* p) const { std::free(p); }
};

// Replaces undecodable bytes so utf8proc_map never refuses the text.
std::string sanitized(std::string_view text) {
    if (isValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        appendUtf8(out, nextCodepoint(text, pos));
    return out;
}
} // namespace

char32_t nextCodepoint(std::string_view text, std::size_t& pos) {
    utf8proc_int32_t cp = 0;
    const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos),
                                    static_cast<utf8proc_ssize_t>(text.size() - pos), &cp);
    // Stepping one byte past a bad sequence guarantees progress, so loops over damaged text end,
    // and decoding can resume at the next good byte.
    if (n <= 0) {
        pos += 1;
        return U'\uFFFD';
    }
    pos += static_cast<std::size_t>(n);
    return static_cast<char32_t>(cp);
}

void appendUtf8(std::string& out, char32_t codepoint) {
    utf8proc_uint8_t buf[4];
    // Surrogates and values above 0x10FFFF have no UTF-8 form; 0xD800, for example, is written as
    // EF BF BD. A valid code point needs at most the four bytes of `buf`.
    if (!utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(codepoint))) codepoint = U'\uFFFD';
    const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(codepoint), buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        utf8proc_int32_t cp = 0;
        const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(bytes.data() + pos),
                                        static_cast<utf8proc_ssize_t>(bytes.size() - pos), &cp);
        // The decoder is called directly because `nextCodepoint` would return U+FFFD both for a
        // bad byte and for a genuine U+FFFD in the text.
        if (n <= 0) return false;
        pos += static_cast<std::size_t>(n);
    }
    return true;
}

std::size_t utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count)
        nextCodepoint(text, pos);
    return count;
}

std::string caseFold(std::string_view text) {
    if (text.empty()) return {};
    const std::string clean = sanitized(text);
    utf8proc_uint8_t* raw = nullptr;
    // The length is passed explicitly, so the text need not end in a NUL. Folding can change the
    // length: "Straße" becomes "strasse".
    const auto n = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(clean.data()), static_cast<utf8proc_ssize_t>(clean.size()),
        &raw, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
    std::unique_ptr<utf8proc_uint8_t, FreeDeleter> owned(raw);
    // If the mapping fails, the sanitized text is returned unfolded, so the comparison becomes
    // case-sensitive instead of failing.
    if (n < 0 || !raw) return clean;
    return std::string(reinterpret_cast<const char*>(raw), static_cast<std::size_t>(n));
}

int caseInsensitiveCompare(std::string_view a, std::string_view b) {
    // Byte order of UTF-8 equals code point order, so this is a stable ordering but not a
    // language-aware one.
    const int c = caseFold(a).compare(caseFold(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool caseInsensitiveContains(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) return true;
    return caseFold(haystack).find(caseFold(needle)) != std::string::npos;
}

bool isControlCharacter(char32_t codepoint) {
    return codepoint < 0x20 || (codepoint >= 0x7F && codepoint <= 0x9F);
}

bool isLetter(char32_t codepoint) {
    if (!utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(codepoint))) return false;
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(codepoint))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
        return true;
    default:
        return false;
    }
}

bool startsWithLetter(std::string_view text) {
    // Keeps the precondition of `nextCodepoint`, which needs at least one byte to read.
    if (text.empty()) return false;
    std::size_t pos = 0;
    return isLetter(nextCodepoint(text, pos));
}

} // namespace ondrelle
