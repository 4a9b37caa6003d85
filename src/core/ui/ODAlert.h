#pragma once
#include <string>

namespace ondrelle {

/// The one way core shows a message: through the current context's `UserInterface`.
class ODAlert {
public:
    /// A modal alert with the message, the informative text (shown literally) and one OK button.
    static void alert1Info(const std::string& message, const std::string& info);
    /// A modal alert with "OK" (the default) and "Cancel"; true when OK was chosen.
    [[nodiscard]] static bool alertInfo(const std::string& message, const std::string& info);
};

} // namespace ondrelle
