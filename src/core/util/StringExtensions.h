#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class Settings;

/// Small text operations the file readers and writers depend on, over UTF-8 `std::string`.
///
/// Characters are compared one by one; single-character arguments are one byte (ASCII).
/// "Printable" means every character that is not a control character (so accented letters and
/// other non-ASCII characters are kept in names); "white space" means blank, tab, LF, VT, FF and CR.
/// Functions taking `std::string&` change their argument; the others return a new string.
/// The operations that once worked through a 256-byte buffer log "string too large" for a text
/// of more than 255 bytes, and still treat the whole text.

/// The position of a character, or `notFound`.
struct TextRange {
    static constexpr std::size_t notFound = 2147483647;
    std::size_t location = notFound;
    std::size_t length = 0;
    [[nodiscard]] bool found() const { return location != notFound; }
};

/// True exactly for "TRUE", "true", "YES" and "yes".
[[nodiscard]] bool boolValue(std::string_view text);
/// The text's leading decimal integer (white space and a sign allowed before it), 0 when there is
/// none; clamped to the int range.
[[nodiscard]] int intValue(std::string_view text);
/// The decimal text of the integer.
[[nodiscard]] std::string stringWithInt(long long value);
[[nodiscard]] bool containsChar(std::string_view text, char c);
[[nodiscard]] TextRange rangeOfChar(std::string_view text, char c);
[[nodiscard]] std::size_t instancesOf(std::string_view text, char c);

/// Appends `count` tabs (at most 16; nothing for 0 or less).
void indent(std::string& text, int count);
void replaceCharWithChar(std::string& text, char a, char b);
/// Removes every occurrence of the character.
void zapChars(std::string& text, char c);
/// Removes the control characters 1 to 8 and every byte above 127 (so every non-ASCII character).
void zap(std::string& text);

/// XML-escaped copy: & < > " ' become &amp; &lt; &gt; &quot; &apos;.
[[nodiscard]] std::string expandAmps(std::string_view text);
/// Appends the escaped text to `out` (no copy per value; no "string too large" line).
void appendExpandedAmps(std::string& out, std::string_view text);
/// Unescaped copy. In order, each over the whole text: "&amp;" (any case) and "&#38;" become "&",
/// then "&gt;", "&lt;", "&apos;", "&quot;" (any case). So "&amp;lt;" ends as "<".
[[nodiscard]] std::string contractAmps(std::string_view text);

/// Cleaned copy: leading blanks dropped, runs of blanks shrunk to one, characters that are not
/// printable dropped inside words; a control character at the start or right after a blank stays
/// (a line feed followed by tabs cleans to a single line feed).
[[nodiscard]] std::string clean(std::string_view text);

/// The piece after the first `start` (or from the beginning for '*'), white space skipped, up to the
/// first `end` (or the end of the text for '*'); tabs count as blanks, characters that are not
/// printable are left out, trailing blanks stay. Nothing when `start` does not occur, or when the
/// text ends before an `end` other than '*'.
[[nodiscard]] std::optional<std::string> stringBetweenAnd(std::string_view text, char start, char end);

/// The piece from the first `from` (or the beginning for '*') to the first `to` after it (or the end
/// for '*'), the two characters included only when `inclusive`. Empty when `from` does not occur or
/// the text ends before a `to` other than '*'.
[[nodiscard]] std::string subStringFromCharToCharInclusive(std::string_view text, char from, char to,
                                                           bool inclusive);

/// One Gigastudio line: leading blanks skipped, the characters up to the first tab (or the end) less
/// the last one. When there is a tab, the decimal number after it is stored in `number`, which is
/// left alone otherwise (also when no number follows the tab).
[[nodiscard]] std::string gigaNameAndNum(std::string_view text, int& number);

/// Increases the text's number by one: the characters before the first digit are kept, the number
/// starting there grows by one and is written zero-filled to at least as many digits as the text had
/// characters after the prefix ("A09" -> "A10", "A99" -> "A100", "007" -> "008"). A text without a
/// digit gets "1" appended.
void plusOne(std::string& text);

/// Copy with every CR LF, lone CR, LF and character 15 replaced by `c`.
[[nodiscard]] std::string standardizeTeminatorsTo(std::string_view text, char c);

/// The names in pasted or imported plain text (UTF-8, else read as Windows-1252). `delimiter` is
/// the paste delimiter setting:
/// 0 line end, 1 comma, 2 double quote, 3 tab (other values count as 0).
[[nodiscard]] std::vector<std::string> stringsFromTextFile(std::string_view text, long long delimiter);
/// The same with the delimiter of the setting "OD_pasteDelim" of the given store (usually the
/// context's).
[[nodiscard]] std::vector<std::string> stringsFromTextFile(std::string_view text, const Settings& settings);

/// Copy with a backslash before every blank.
[[nodiscard]] std::string escapeSpacesForTaskPath(std::string_view text);

/// The bytes as text when they are valid UTF-8, else nothing.
[[nodiscard]] std::optional<std::string> stringFromData(const std::vector<unsigned char>& bytes);
[[nodiscard]] std::optional<std::string> stringFromData(std::string_view bytes);

} // namespace ondrelle
