#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace ondrelle {

/// One embedded application resource (a file of resources/).
struct ResourceEntry {
    const char* name;
    const char* bytes;
    std::size_t size;
};

/// The generated table of embedded resources.
const ResourceEntry* resourceTable(std::size_t& count);

/// Bytes of the resource file `name` (for example "Defaults.plist"), or nothing.
[[nodiscard]] std::optional<std::string_view> resource(std::string_view name);

} // namespace ondrelle
