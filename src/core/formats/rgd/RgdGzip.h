#pragma once
// The gzip container of Rosegarden device files, over zlib.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ondrelle::formats::rgd {

/// The most a device file may unpack to. The largest real ones hold a few hundred kilobytes of
/// XML; a file that claims more is taken for a gzip bomb.
inline constexpr std::size_t kMaxUnpackedBytes = 64u * 1024u * 1024u;

/// True when the bytes start with the gzip magic number.
[[nodiscard]] bool isGzip(std::string_view bytes);

/// The unpacked bytes of a gzip stream (several members are joined, as gunzip does). Nothing,
/// with `error` set, when the data is damaged, cut short or would unpack to more than `limit`.
[[nodiscard]] std::optional<std::string> gunzip(std::string_view bytes, std::string& error,
                                                std::size_t limit = kMaxUnpackedBytes);

/// At most the first `n` unpacked bytes of the first member, as far as they unpack (for sniffing).
[[nodiscard]] std::string gunzipHead(std::string_view bytes, std::size_t n);

/// The bytes as one gzip member at the best compression.
[[nodiscard]] std::string gzip(std::string_view bytes);

} // namespace ondrelle::formats::rgd
