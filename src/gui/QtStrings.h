#pragma once
#include <QString>

#include <string_view>

namespace ondrelle::gui {

/// The Qt string of a UTF-8 text of the core.
inline QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace ondrelle::gui
