/*
 * Turns bytes of unknown encoding into UTF-8 and cuts text into lines. Input that passes the UTF-8
 * check is copied as it stands; anything else is mapped byte by byte, which gives every byte a
 * code point and so cannot fail.
 */
#include "util/TextDecoding.h"

#include "util/Unicode.h"

namespace ondrelle {

namespace {
// Code points of 0x80-0x9F in Windows-1252; the five bytes it leaves undefined keep their C1 value.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

std::string decodeText(std::string_view bytes) {
    if (isValidUtf8(bytes)) return std::string(bytes);
    return decodeWindows1252(bytes);
}

std::string decodeWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // From 0xA0 up the byte is its own code point: 0xE9 gives U+00E9. Below that the table
        // decides: 0x80 reads entry 0, U+20AC.
        if (b < 0x80)
            out += ch;
        else if (b < 0xA0)
            appendUtf8(out, kCp1252High[b - 0x80]);
        else
            appendUtf8(out, char32_t(b));
    }
    return out;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    forEachLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

} // namespace ondrelle
