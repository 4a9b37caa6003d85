#pragma once
#include <string>
#include <string_view>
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

} // namespace ondrelle
