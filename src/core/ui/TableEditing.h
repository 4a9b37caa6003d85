#pragma once
#include <string_view>

namespace ondrelle::notifications {

/// A table's cell edit ended by Return, Enter, Tab or the window losing key status (object: the
/// table). The editor windows post it; the presenters of any subsystem owning tables observe it,
/// so it is declared here, below both.
inline constexpr std::string_view tableEditEnded = "ODTableEditEnded";

} // namespace ondrelle::notifications
