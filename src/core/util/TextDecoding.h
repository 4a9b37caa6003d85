#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrelle {

/// The bytes of a text file as UTF-8: unchanged when they are valid UTF-8, else decoded as
/// Windows-1252 (classic Mac and Windows patch files, hand-edited XML). Never fails.
[[nodiscard]] std::string decodeText(std::string_view bytes);
/// The bytes decoded as Windows-1252 whatever they hold (the five bytes it leaves undefined keep
/// their C1 code points).
[[nodiscard]] std::string decodeWindows1252(std::string_view bytes);

/// The lines of a text: when it holds a line feed, carriage returns are removed and it is split
/// at line feeds; otherwise it is split at carriage returns. A text without any line break is one
/// line; a line break at the very end gives an empty last line.
[[nodiscard]] std::vector<std::string> splitLines(std::string_view text);

/// Calls `fn(std::string_view line)` with each line of `splitLines(text)` in order, without
/// making a string of every line (a line is copied only when it holds a break to remove).
template <class F> void forEachLine(std::string_view text, F&& fn);

/// The same for a caller that has already looked whether the text holds a line feed (`lf`), so
/// a long text is not searched for one twice.
template <class F> void forEachLine(std::string_view text, bool lf, F&& fn) {
    const char sep = lf ? '\n' : '\r';
    const char drop = lf ? '\r' : '\n';
    std::string cleaned;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(sep, start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A text without a line feed has none to remove from its lines.
        if (!lf || line.find(drop) == std::string_view::npos) {
            fn(line);
        } else {
            cleaned.assign(line);
            std::erase(cleaned, drop);
            fn(std::string_view(cleaned));
        }
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

template <class F> void forEachLine(std::string_view text, F&& fn) {
    forEachLine(text, text.find('\n') != std::string_view::npos, std::forward<F>(fn));
}

} // namespace ondrelle
