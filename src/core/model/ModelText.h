#pragma once
#include <string>
#include <string_view>

namespace ondrelle::model_text {

/// The text case-folded (Unicode, through utf8proc), for comparing without regard to case.
/// Bytes that are not valid UTF-8 are folded as ASCII so nothing is lost.
[[nodiscard]] std::string foldCase(std::string_view text);

/// Whether `text` contains `needle` without regard to case; `foldedNeedle` is foldCase(needle).
[[nodiscard]] bool containsFolded(std::string_view text, std::string_view foldedNeedle);

/// Whether the code point at `text[i]` is a Unicode letter; `length` receives its byte length.
[[nodiscard]] bool isLetterAt(std::string_view text, std::size_t i, std::size_t& length);
/// Whether the code point at `text[i]` is a Unicode letter or decimal digit.
[[nodiscard]] bool isLetterOrDigitAt(std::string_view text, std::size_t i, std::size_t& length);

} // namespace ondrelle::model_text
