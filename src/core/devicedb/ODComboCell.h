#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

/// Completion of the application's combo boxes.
class ODComboCell {
public:
    /// With the box's own item list: the first item that begins with the typed text, compared
    /// without regard to case, or the empty string when none does. Nothing when the box uses a
    /// data source: the front end then completes as its toolkit does.
    [[nodiscard]] static std::optional<std::string> completedString(std::string_view typed,
                                                                    const std::vector<std::string>* items);
};

} // namespace ondrelle
