#pragma once
#include "model/ModelTypes.h"

#include <string>
#include <string_view>

namespace ondrelle {

/// How the patch tables (the patch list editor and the patch finder) sort by a column header.
/// Sorting is ascending and stable; keys are computed once per patch, so a long list sorts in
/// n log n comparisons of plain values.
namespace patch_sort {

/// The column's sort, with or without the modifier key.
enum class Rule {
    None,               ///< the column does not sort
    Name,               ///< the name without regard to case
    KeyThenName,        ///< decimal bank select key followed by the name, as text without regard to case
    PatchNum,           ///< the program number
    BankSelectKey,      ///< the bank select key (MSB * 256 + LSB; unset counts 255)
    KeyTimes256PlusNum, ///< bank select key * 256 + program number (patch list editor)
    KeyTimes128PlusNum, ///< bank select key * 128 + program number (patch finder)
};

/// The patch list editor's rule for a column ("name", "patchNum", "displayID", "bs0", "bs32").
[[nodiscard]] Rule editorRule(std::string_view column, bool modifier);
/// The patch finder's rule for the same columns.
[[nodiscard]] Rule finderRule(std::string_view column, bool modifier);

/// The patches sorted by the rule (unchanged order for Rule::None).
[[nodiscard]] ODPatchArray sorted(const ODPatchArray& patches, Rule rule);

/// The case-folded form used for comparisons and searches; ASCII text folds without utf8proc.
[[nodiscard]] std::string foldedKey(std::string_view text);

} // namespace patch_sort
} // namespace ondrelle
