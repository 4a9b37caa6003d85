/*
 * Turns imported text into patch names and patches into copy text, and gets text out of dropped
 * files and URLs. The two list parsers share forEachPiece(), which splits at CR and flags the
 * final piece. For drops, localPathOfURL() yields a path and readDroppedFile() turns a path into
 * decoded text. The functions keep no state between calls; failures come back as an empty
 * optional.
 */
#include "editors/PatchText.h"

#include "model/ODPatch.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/StringExtensions.h"
#include "util/TextDecoding.h"
#include "util/Unicode.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ondrelle::patch_text {

bool isGigaList(std::string_view text) {
    return text.find("Bank") != std::string_view::npos && text.find("============") != std::string_view::npos;
}

namespace {
// The final piece is reported even when empty: "a\r" gives "a" and then "" with the flag set, and
// empty text gives one empty final piece.
template <class Fn> void forEachPiece(std::string_view text, char sep, Fn&& fn) {
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(sep, start);
        if (end == std::string_view::npos) {
            fn(text.substr(start), true);
            return;
        }
        fn(text.substr(start, end - start), false);
        start = end + 1;
    }
}
} // namespace

// A name's index in the result is its program number, and `running` is the index last filled.
// After program 0, a line numbered 3 expects 1, so two placeholders go in and the name lands at
// index 3. A number that repeats or runs backward adds no gap, and its name simply takes the next
// position.
std::vector<std::string> gigaNames(std::string_view text) {
    std::vector<std::string> names;
    int running = -1;
    int number = -1;
    forEachPiece(text, '\r', [&](std::string_view line, bool) {
        if (line.find('\t') == std::string_view::npos) return;
        std::string name = gigaNameAndNum(line, number);
        // Widened to 64 bits so that the subtraction cannot overflow for extreme program numbers.
        const std::int64_t expected = std::int64_t(running) + 1;
        std::int64_t missing = std::int64_t(number) - expected;
        if (missing > 0) {
            // The limit holds back placeholders only; lines that leave no gap are still added
            // beyond it.
            const auto room = kMaxGigaNames > names.size() ? std::int64_t(kMaxGigaNames - names.size()) : 0;
            if (missing > room) {
                ODLogf("Gigastudio list: program %d leaves too large a gap; it takes the next position",
                       number);
                missing = 0;
            }
            names.insert(names.end(), std::size_t(missing), kNoName);
        }
        names.push_back(std::move(name));
        running = int(std::max<std::int64_t>(expected, missing > 0 ? number : expected));
    });
    return names;
}

// One bad line rejects the whole text, even a blank line in the middle. Since the final piece is
// dropped unread, "1=A\r2=B" yields only entry 1, and text without a CR yields nothing.
std::optional<std::vector<CakewalkEntry>> cakewalkEntries(std::string_view text) {
    std::vector<CakewalkEntry> entries;
    bool ok = true;
    forEachPiece(text, '\r', [&](std::string_view line, bool last) {
        if (last || !ok) return;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos || line.find('=', eq + 1) != std::string_view::npos) {
            ok = false;
            return;
        }
        entries.push_back({intValue(line.substr(0, eq)), std::string(line.substr(eq + 1))});
    });
    if (!ok || entries.empty()) return std::nullopt;
    return entries;
}

std::string paddedNumber(std::int64_t n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03lld", static_cast<long long>(n));
    return buf;
}

// With bytes 11 to 13 set to 2, 1, 0, quoting on and a comma as delimiter, program 5 named "Piano"
// becomes 5,"Piano" and a CR. Quotes go around names only.
std::string copyText(const std::string& listName, const ODPatchArray& patches,
                     const GlobalPrefs::ExportBytes& bytes) {
    std::string out;
    if (bytes[4] != 0) out += listName + "\r\r";
    const bool quote = bytes[5] != 0;
    const char delimiter = bytes[6] == 1 ? '\t' : (bytes[6] == 2 ? ' ' : ',');
    std::vector<std::uint8_t> codes;
    for (int i = 11; i <= 15 && bytes[std::size_t(i)] != 0; ++i)
        codes.push_back(bytes[std::size_t(i)]);
    // A value above 127 counts as unset and gives an empty field. Its delimiter is still written,
    // so the later columns stay in place.
    auto bankSelectText = [](unsigned v) { return v > 127 ? std::string() : std::to_string(v); };
    for (const auto& p : patches) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            switch (codes[i]) {
            case 1:
                if (quote) out += '"';
                out += p->name();
                if (quote) out += '"';
                break;
            case 2:
                out += std::to_string(p->patchNum());
                break;
            case 3:
                out += bankSelectText(p->bankSelect().bs0());
                break;
            case 4:
                out += bankSelectText(p->bankSelect().bs32());
                break;
            case 5:
                out += p->displayID();
                break;
            default:
                break;
            }
            if (i + 1 < codes.size()) out += delimiter;
        }
        out += '\r';
    }
    return out;
}

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only the text is lowered, so the prefix has to be passed in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}
} // namespace

std::optional<std::string> localPathOfURL(std::string_view url) {
    if (!startsWithNoCase(url, "file:")) return std::nullopt;
    std::string_view rest = url.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        // The length test is needed because startsWithNoCase() alone would also accept a longer
        // host such as "localhost.example".
        if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost"))) return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    // A query or fragment is not part of the path.
    rest = rest.substr(0, std::min(rest.find('?'), rest.find('#')));
    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // A "%" without two hex digits after it is no escape and is copied as it stands.
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 &&
            hexValue(rest[i + 2]) >= 0) {
            const char c = char(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            // A zero byte would end the path early wherever it is used as a C string.
            if (c == '\0') return std::nullopt;
            path += c;
            i += 2;
        } else if (static_cast<unsigned char>(rest[i]) < 0x20) {
            return std::nullopt; // control characters never appear in a URL
        } else {
            path += rest[i];
        }
    }
    return path;
}

std::string textFromBytes(std::string_view bytes) {
    return decodeText(bytes);
}

std::optional<std::string> readDroppedFile(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p(path);
    if (!std::filesystem::is_regular_file(p, ec)) {
        ODLog("patch list drop: not a readable file: " + path);
        return std::nullopt;
    }
    // The size is checked before reading, so an oversized file is never loaded into memory. The
    // error_code overloads report failures through ec instead of throwing.
    const auto size = std::filesystem::file_size(p, ec);
    if (ec || size > kMaxDroppedFileBytes) {
        ODLog("patch list drop: file too large to read as names: " + path);
        return std::nullopt;
    }
    auto bytes = readFileBytes(p);
    if (!bytes) {
        ODLog("patch list drop: could not read " + path);
        return std::nullopt;
    }
    return textFromBytes(*bytes);
}

} // namespace ondrelle::patch_text
