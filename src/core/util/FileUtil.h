#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ondrelle {

/// The whole file, or nothing when it cannot be read.
[[nodiscard]] std::optional<std::string> readFileBytes(const std::filesystem::path& path);

/// Writes the bytes whole and atomically: a temporary file in the same folder, flushed, then
/// renamed over the target. The target's permission bits are kept when it existed.
/// Returns false (and leaves the target untouched) on any failure.
[[nodiscard]] bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

/// "~" or "~/..." expanded with $HOME; other paths unchanged.
[[nodiscard]] std::string expandTilde(std::string_view path);

/// The user's folders, from the XDG variables with their usual fallbacks under $HOME.
namespace xdg {
[[nodiscard]] std::string home();
[[nodiscard]] std::string configHome();
[[nodiscard]] std::string dataHome();
[[nodiscard]] std::string cacheHome();
[[nodiscard]] std::string documentsDir();
/// Replaces ${HOME}, ${XDG_CONFIG_HOME}, ${XDG_DATA_HOME}, ${XDG_CACHE_HOME} and
/// ${XDG_DOCUMENTS_DIR} in the text (used for the registered default folders).
[[nodiscard]] std::string substitute(std::string_view text);
} // namespace xdg

} // namespace ondrelle
