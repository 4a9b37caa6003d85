/*
 * Converts, escapes, cleans and splits UTF-8 text held in byte strings. Searches for an ASCII
 * character work on single bytes, since no byte of a multi-byte UTF-8 character is below 128.
 * Functions that filter control characters step with `nextCodepoint` and copy the original bytes
 * between two positions, so kept characters pass through unaltered. Pasted text takes the longest
 * path: the delimiter comes from the settings, the bytes are decoded, line ends are unified, and
 * only then are names split off. No state is kept between calls.
 */
#include "util/StringExtensions.h"

#include "util/Log.h"
#include "util/Settings.h"
#include "util/SettingsKeys.h"
#include "util/TextDecoding.h"
#include "util/Unicode.h"

#include <algorithm>
#include <climits>

namespace ondrelle {
namespace {

constexpr std::size_t kBufferLimit = 255;

// These operations used to copy through a 256-byte buffer; the log line stays as a diagnostic
// although the whole text is now treated.
void noteBufferSize(std::string_view text) {
    // Bytes are counted, not characters: 255 ASCII letters log nothing, while 128 two-byte letters
    // make 256 bytes and do.
    if (text.size() > kBufferLimit) ODLog("string too large");
}

bool isWhite(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Replaces every occurrence of `pattern` (ASCII) from left to right, without rescanning the
// replacement. With `anyCase` letters match in either case.
void replaceAll(std::string& text, std::string_view pattern, std::string_view replacement, bool anyCase) {
    // Below 128 the only case mapping is A-Z to a-z, so ASCII lower-casing is the whole of it.
    auto lower = [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
    };
    auto same = [anyCase, &lower](unsigned char a, unsigned char b) {
        return a == b || (anyCase && a < 128 && b < 128 && lower(a) == lower(b));
    };
    auto matchesAt = [&](std::size_t i) {
        // Keeps the comparison below from reading past the end when fewer bytes remain than the
        // pattern has.
        if (i + pattern.size() > text.size()) return false;
        for (std::size_t k = 0; k < pattern.size(); ++k)
            if (!same(static_cast<unsigned char>(text[i + k]), static_cast<unsigned char>(pattern[k])))
                return false;
        return true;
    };
    std::size_t i = 0;
    while (i < text.size() && !matchesAt(i))
        ++i;
    if (i == text.size()) return; // nothing to replace: the text stays as it is, without a copy
    std::string out;
    out.reserve(text.size());
    out.append(text, 0, i);
    while (i < text.size()) {
        if (matchesAt(i)) {
            out += replacement;
            i += pattern.size();
        } else {
            out += text[i++];
        }
    }
    text = std::move(out);
}

} // namespace

bool boolValue(std::string_view text) {
    return text == "TRUE" || text == "true" || text == "YES" || text == "yes";
}

// Parsing stops at the first character that is not a digit, so "  -12abc" gives -12. No white
// space is accepted after the sign: "- 5" gives 0.
int intValue(std::string_view text) {
    std::size_t p = 0;
    while (p < text.size() && isWhite(static_cast<unsigned char>(text[p])))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '-' || text[p] == '+')) negative = text[p++] == '-';
    long long v = 0;
    // The running value saturates at INT_MAX + 1, so `v * 10` cannot overflow however many digits
    // follow. The extra one lets "-2147483648" reach INT_MIN exactly; without a minus sign the
    // final clamp brings it back to INT_MAX.
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
        v = std::min<long long>(v * 10 + (text[p] - '0'), static_cast<long long>(INT_MAX) + 1);
    if (negative) v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

std::string stringWithInt(long long value) {
    return std::to_string(value);
}

bool containsChar(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

// A miss returns the default range, whose location is `TextRange::notFound` and not `npos`, so
// callers test it with `found()`.
TextRange rangeOfChar(std::string_view text, char c) {
    const auto pos = text.find(c);
    if (pos == std::string_view::npos) return {};
    return {pos, 1};
}

std::size_t instancesOf(std::string_view text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

void indent(std::string& text, int count) {
    if (count > 0) text.append(static_cast<std::size_t>(std::min(count, 16)), '\t');
}

void replaceCharWithChar(std::string& text, char a, char b) {
    std::replace(text.begin(), text.end(), a, b);
}

void zapChars(std::string& text, char c) {
    std::erase(text, c);
}

void zap(std::string& text) {
    noteBufferSize(text);
    std::erase_if(text, [](char ch) {
        // Plain `char` may be signed, in which case bytes above 127 would be negative and pass the
        // test below. NUL, tab, line ends and the other control characters from 9 up stay.
        const auto c = static_cast<unsigned char>(ch);
        return (c >= 1 && c <= 8) || c > 127;
    });
}

// One pass over the input, so the ampersand of an entity just written is never escaped again. Text
// that is already escaped does get escaped once more: "&lt;" becomes "&amp;lt;".
void appendExpandedAmps(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
}

std::string expandAmps(std::string_view text) {
    noteBufferSize(text);
    std::string out;
    // The spare eighth is only a guess at the growth; the string still grows by itself when more
    // characters need escaping.
    out.reserve(text.size() + text.size() / 8);
    appendExpandedAmps(out, text);
    return out;
}

std::string contractAmps(std::string_view text) {
    std::string out(text);
    // Every entity below starts "&a", "&#", "&g", "&l" or "&q" (in either case); and nothing is
    // replaced unless one of them is in the text as given, so an ampersand followed by anything
    // else (a name like "Bass & Lead") leaves the text as it is without six scans.
    bool entityStart = false;
    for (std::size_t i = text.find('&'); i != std::string_view::npos && !entityStart;
         i = text.find('&', i + 1)) {
        // An ampersand at the very end has no next character; NUL stands in for it and matches
        // none of the letters.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        entityStart = next == '#' || next == 'a' || next == 'A' || next == 'g' || next == 'G' ||
                      next == 'l' || next == 'L' || next == 'q' || next == 'Q';
    }
    if (!entityStart) return out;
    // The order decides the result, because each pass sees the output of the one before:
    // "&amp;#38;" becomes "&#38;" here and "&" in the next pass.
    replaceAll(out, "&amp;", "&", true);
    replaceAll(out, "&#38;", "&", false);
    replaceAll(out, "&gt;", ">", true);
    replaceAll(out, "&lt;", "<", true);
    replaceAll(out, "&apos;", "'", true);
    replaceAll(out, "&quot;", "\"", true);
    return out;
}

std::string clean(std::string_view text) {
    noteBufferSize(text);
    std::string out;
    out.reserve(text.size());
    // False at the start and after a kept blank. In that state blanks are skipped and any other
    // character, even a control character, is copied and starts a word. Thus "  a  b  " gives "a b
    // ", with one trailing blank left.
    bool inWord = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t cp = nextCodepoint(text, pos);
        const std::string_view bytes = text.substr(start, pos - start);
        if (!inWord) {
            if (cp == U' ') continue;
            out += bytes;
            inWord = true;
        } else if (!isControlCharacter(cp)) {
            out += bytes;
            if (cp == U' ') inWord = false;
        }
    }
    return out;
}

std::optional<std::string> stringBetweenAnd(std::string_view text, char start, char end) {
    noteBufferSize(text);
    std::size_t pos = 0;
    if (start != '*') {
        const auto at = text.find(start);
        // The search for `end` begins after this position, so `start` and `end` may be the same
        // character, such as a double quote.
        if (at == std::string_view::npos) return std::nullopt;
        pos = at + 1;
    }
    while (pos < text.size() && isWhite(static_cast<unsigned char>(text[pos])))
        ++pos;
    if (pos >= text.size()) {
        // With '*' the end of the text is a valid end, so a piece of nothing but white space is an
        // empty string and not a missing one.
        if (end == '*') return std::string();
        return std::nullopt;
    }
    std::string out;
    while (pos < text.size()) {
        const std::size_t start = pos;
        char32_t cp = nextCodepoint(text, pos);
        // Tabs are folded before the test for `end`, so an `end` of blank also stops at a tab.
        if (cp == U'\t') cp = U' ';
        if (end != '*' && cp == static_cast<unsigned char>(end)) return out;
        if (cp == U' ')
            out += ' ';
        else if (!isControlCharacter(cp))
            out += text.substr(start, pos - start);
    }
    if (end == '*') return out;
    return std::nullopt;
}

// With '(' and ')', "a(b)c" gives "(b)" when inclusive and "b" when not.
std::string subStringFromCharToCharInclusive(std::string_view text, char from, char to, bool inclusive) {
    noteBufferSize(text);
    std::size_t begin = 0;
    std::size_t searchFrom = 0;
    if (from != '*') {
        const auto at = text.find(from);
        if (at == std::string_view::npos) return {};
        begin = inclusive ? at : at + 1;
        // Starts past the `from` character even when it is included, so equal `from` and `to` find
        // two separate occurrences.
        searchFrom = at + 1;
    }
    if (to == '*') return std::string(text.substr(std::min(begin, text.size())));
    const auto at = text.find(to, searchFrom);
    if (at == std::string_view::npos) return {};
    const std::size_t stop = inclusive ? at + 1 : at;
    return std::string(text.substr(begin, stop - begin));
}

// "Piano \t12" gives "Piano" and stores 12.
std::string gigaNameAndNum(std::string_view text, int& number) {
    noteBufferSize(text);
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    const auto tab = text.find('\t', pos);
    std::string name(text.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
    // Drop the last character (the blank that comes before the tab in these lists), keeping UTF-8 whole.
    if (!name.empty()) {
        std::size_t last = name.size() - 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character; stepping back over them finds its
        // first byte, so the erase removes the whole character.
        while (last > 0 && (static_cast<unsigned char>(name[last]) & 0xC0) == 0x80)
            --last;
        name.erase(last);
    }
    if (tab != std::string_view::npos) {
        // "%d" semantics: a number is stored only when digits follow (after white space and a sign).
        std::size_t p = tab + 1;
        while (p < text.size() && isWhite(static_cast<unsigned char>(text[p])))
            ++p;
        if (p < text.size() && (text[p] == '-' || text[p] == '+')) ++p;
        // The scan above only proves that a digit follows. `intValue` gets the text from just
        // after the tab, so that it sees the sign and applies its clamping.
        if (p < text.size() && text[p] >= '0' && text[p] <= '9') number = intValue(text.substr(tab + 1));
    }
    return name;
}

void plusOne(std::string& text) {
    const auto first = text.find_first_of("0123456789");
    if (first == std::string::npos) {
        text += '1';
        return;
    }
    // Counts everything from the first digit to the end of the text, not just the digits.
    // Characters after the digit run are not kept, and zeros fill their places: "A1-x" becomes
    // "A002".
    const std::size_t width = text.size() - first;
    std::size_t last = first;
    while (last < text.size() && text[last] >= '0' && text[last] <= '9')
        ++last;
    // Decimal increment on the digits themselves, so long numbers do not overflow.
    std::string digits = text.substr(first, last - first);
    std::size_t i = digits.size();
    while (i > 0) {
        --i;
        if (digits[i] == '9') {
            digits[i] = '0';
            // A carry out of the first digit widens the number: "99" turns into "00" and then
            // "100". `i` is 0 here, so the loop ends.
            if (i == 0) digits.insert(digits.begin(), '1');
        } else {
            ++digits[i];
            break;
        }
    }
    const auto nonZero = digits.find_first_not_of('0');
    digits.erase(0, std::min(nonZero, digits.size() - 1));
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    text = text.substr(0, first) + digits;
}

std::string standardizeTeminatorsTo(std::string_view text, char c) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r') {
            // Consumes the LF of a CR LF pair, so the pair yields one `c`; "\r\r\n" yields two.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += c;
        } else if (ch == '\n' || ch == 15) {
            out += c;
        } else {
            out += ch;
        }
    }
    return out;
}

std::vector<std::string> stringsFromTextFile(std::string_view text, long long delimiter) {
    static constexpr char kSeparators[] = {'\n', ',', '"', '\t'};
    // The range check guards the array index, as the value may come straight from the settings.
    const char sep = (delimiter >= 0 && delimiter <= 3) ? kSeparators[delimiter] : '\n';
    // Dropped or pasted files may be in a classic single-byte encoding.
    const std::string t = standardizeTeminatorsTo(decodeText(text), '\n');
    std::vector<std::string> names;
    // With at least two quotes, the names are the pieces between pairs, copied as they are, empty
    // ones included; text outside the pairs and an unpaired last quote are ignored. A single quote
    // falls through to the general loop and splits the text there.
    if (sep == '"' && instancesOf(t, '"') > 1) {
        std::size_t pos = 0;
        while (true) {
            const auto open = t.find('"', pos);
            if (open == std::string::npos) break;
            const auto close = t.find('"', open + 1);
            if (close == std::string::npos) break;
            names.push_back(t.substr(open + 1, close - open - 1));
            pos = close + 1;
        }
        return names;
    }
    std::string current;
    for (std::size_t pos = 0; pos < t.size();) {
        const std::size_t start = pos;
        const char32_t cp = nextCodepoint(t, pos);
        // Tested first because line feed and tab are control characters themselves and would
        // otherwise be dropped, and a quote would become an apostrophe. With a comma as separator,
        // line feeds are dropped: "a,b\nc" gives "a" and "bc".
        if (cp == static_cast<unsigned char>(sep)) {
            // Empty pieces are skipped, so blank lines and doubled separators add no names.
            if (!current.empty()) names.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next name
            // is collected.
            current.clear();
        } else if (cp == U'"') {
            current += '\'';
        } else if (!isControlCharacter(cp)) {
            current += std::string_view(t).substr(start, pos - start);
        }
    }
    if (!current.empty()) names.push_back(std::move(current));
    return names;
}

std::vector<std::string> stringsFromTextFile(std::string_view text, const Settings& settings) {
    return stringsFromTextFile(text, settings.integerForKey(keys::pasteDelim));
}

std::string escapeSpacesForTaskPath(std::string_view text) {
    noteBufferSize(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == ' ') out += '\\';
        out += c;
    }
    return out;
}

std::optional<std::string> stringFromData(std::string_view bytes) {
    if (!isValidUtf8(bytes)) return std::nullopt;
    return std::string(bytes);
}

std::optional<std::string> stringFromData(const std::vector<unsigned char>& bytes) {
    // `data()` may be null for an empty vector; a `string_view` accepts that with length zero.
    return stringFromData(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace ondrelle
