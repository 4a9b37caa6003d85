#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace ondrelle {

/// Unicode helpers through utf8proc for every rule that says "without regard to case" or
/// "letter". Invalid UTF-8 never fails: bytes that do not decode count as U+FFFD.

/// The case-folded (and NFC-composed) form of the text, for case-insensitive keys and lookups.
[[nodiscard]] std::string caseFold(std::string_view text);

/// Three-way comparison of the case-folded texts: negative, 0 or positive.
[[nodiscard]] int caseInsensitiveCompare(std::string_view a, std::string_view b);
[[nodiscard]] inline bool caseInsensitiveEquals(std::string_view a, std::string_view b) {
    return caseInsensitiveCompare(a, b) == 0;
}
/// Whether `needle` occurs in `haystack` without regard to case (an empty needle always does).
[[nodiscard]] bool caseInsensitiveContains(std::string_view haystack, std::string_view needle);

/// Whether the code point is a letter (Unicode categories Lu, Ll, Lt, Lm, Lo).
[[nodiscard]] bool isLetter(char32_t codepoint);
/// Whether the code point is a control character (Unicode category Cc: C0, DEL and C1). Every
/// other character, accented letters and symbols included, belongs in a name.
[[nodiscard]] bool isControlCharacter(char32_t codepoint);
/// Whether the text's first character is a letter.
[[nodiscard]] bool startsWithLetter(std::string_view text);

/// Whether the bytes are well-formed UTF-8.
[[nodiscard]] bool isValidUtf8(std::string_view bytes);
/// Number of code points (invalid bytes count one each).
[[nodiscard]] std::size_t utf8Length(std::string_view text);

/// Decodes the code point at `pos` and advances `pos` past it; invalid bytes give U+FFFD and
/// advance by one. Call only with pos < text.size().
char32_t nextCodepoint(std::string_view text, std::size_t& pos);
/// Appends the UTF-8 encoding of the code point.
void appendUtf8(std::string& out, char32_t codepoint);

} // namespace ondrelle
