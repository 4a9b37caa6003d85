#pragma once
#include "midi/GlobalPrefs.h"
#include "model/ModelTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

/// The text forms patch names arrive in (Gigastudio instrument lists, Cakewalk-style numbered
/// lists, plain names) and the text Copy writes. Pure functions over text: the patch list editor
/// runs the sheets and changes the list. Line ends are CR here (the editor standardizes first).
namespace patch_text {

/// The placeholder of a program number a Gigastudio list skips.
inline constexpr const char* kNoName = "< no name >";
/// A gap in a Gigastudio list's numbers is filled only up to this many names in all, so a wild
/// number cannot make millions of placeholders; a line past it takes the next position.
inline constexpr std::size_t kMaxGigaNames = 16384;

/// The text holds both "Bank" and "============" (case counts).
[[nodiscard]] bool isGigaList(std::string_view text);
/// One name per program number from 0 upward, "< no name >" in the gaps; lines without a tab
/// are skipped. `text` is split at CR.
[[nodiscard]] std::vector<std::string> gigaNames(std::string_view text);

/// One line of a Cakewalk list.
struct CakewalkEntry {
    int number = 0;
    std::string name;
};
/// The entries of a Cakewalk list, or nothing when the text is not one: split at CR, the piece
/// after the last CR ignored, every other line exactly two parts around one "=".
[[nodiscard]] std::optional<std::vector<CakewalkEntry>> cakewalkEntries(std::string_view text);

/// The number in decimal with at least three digits, zero-padded ("%03d"): 1 -> "001", -5 -> "-05".
[[nodiscard]] std::string paddedNumber(std::int64_t n);

/// The copy text of the patches under the export bytes: the list name and two CRs first when
/// byte 4 is set, then one CR-ended line per patch with the fields of bytes 11-15 (up to the first
/// 0) joined by the delimiter of byte 6 (0 comma, 1 tab, 2 space; others comma).
[[nodiscard]] std::string copyText(const std::string& listName, const ODPatchArray& patches,
                                   const GlobalPrefs::ExportBytes& bytes);

/// The local path of a `file:` URL (percent-escapes decoded; host empty or "localhost"), or
/// nothing for any other URL: dropped addresses are never fetched.
[[nodiscard]] std::optional<std::string> localPathOfURL(std::string_view url);

/// Text from dropped or read bytes: valid UTF-8 as it is; anything else read as Windows-1252, so
/// a list saved in a legacy encoding still imports (every byte becomes one character).
[[nodiscard]] std::string textFromBytes(std::string_view bytes);

/// The largest file a drop reads as text.
inline constexpr std::uintmax_t kMaxDroppedFileBytes = 32u * 1024u * 1024u;
/// The text of a dropped file, or nothing (with a log line) when it cannot be read as one.
[[nodiscard]] std::optional<std::string> readDroppedFile(const std::string& path);

} // namespace patch_text
} // namespace ondrelle
