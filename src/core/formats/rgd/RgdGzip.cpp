#include "formats/rgd/RgdGzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace ondrelle::formats::rgd {

namespace {

// zlib counts in uInt; feed and drain it in pieces that fit.
constexpr std::size_t kChunk = 1u << 16;

/// Gives zlib the next piece of the input once it has taken the last one.
void feed(z_stream& z, std::string_view bytes, std::size_t& pos) {
    if (z.avail_in != 0 || pos >= bytes.size()) return;
    const std::size_t n = std::min(kChunk, bytes.size() - pos);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + pos));
    z.avail_in = static_cast<uInt>(n);
    pos += n;
}

} // namespace

bool isGzip(std::string_view bytes) {
    // The size is tested first so that short input is not indexed. The casts matter where char is
    // signed: 0x8b would compare as -117.
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

std::optional<std::string> gunzip(std::string_view bytes, std::string& error, std::size_t limit) {
    if (!isGzip(bytes)) {
        error = "not gzip-compressed";
        return std::nullopt;
    }
    std::string out;
    std::size_t pos = 0;
    char buffer[kChunk];
    // Each gzip member is inflated in turn; anything but another member after one is ignored, as
    // gunzip does with trailing garbage after a complete member.
    while (pos < bytes.size() && isGzip(bytes.substr(pos))) {
        z_stream z{};
        // 16 + MAX_WBITS: a gzip header and trailer, nothing else.
        if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
            error = "cannot start decompression";
            return std::nullopt;
        }
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            if (z.avail_in == 0 && pos >= bytes.size()) break;
            feed(z, bytes, pos);
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = static_cast<uInt>(kChunk);
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                error =
                    std::string("damaged compressed data") + (z.msg ? std::string(" (") + z.msg + ")" : "");
                inflateEnd(&z);
                return std::nullopt;
            }
            const std::size_t produced = kChunk - z.avail_out;
            if (out.size() + produced > limit) {
                inflateEnd(&z);
                error = "unpacks to more than " + std::to_string(limit / (1024 * 1024)) +
                        " MB; not read (a device file is far smaller)";
                return std::nullopt;
            }
            out.append(buffer, produced);
            if (rc == Z_BUF_ERROR && z.avail_in == 0 && pos >= bytes.size()) break;
        }
        // Input given to zlib but not used belongs to the next member.
        pos -= z.avail_in;
        inflateEnd(&z);
        if (rc != Z_STREAM_END) {
            error = "the compressed data is cut short";
            return std::nullopt;
        }
    }
    return out;
}

std::string gunzipHead(std::string_view bytes, std::size_t n) {
    if (!isGzip(bytes)) return {};
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return {};
    std::string out(n, '\0');
    const std::size_t in = std::min(bytes.size(), std::size_t(UINT_MAX));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(in);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(n);
    (void)inflate(&z, Z_SYNC_FLUSH);
    // Whatever inflate managed to write is kept, so short or damaged data gives a shorter string.
    out.resize(n - z.avail_out);
    inflateEnd(&z);
    return out;
}

std::string gzip(std::string_view bytes) {
    z_stream z{};
    // The same header gzip writes; level 9 as Rosegarden's own files use.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out;
    char buffer[kChunk];
    std::size_t pos = 0;
    int rc = Z_OK;
    do {
        feed(z, bytes, pos);
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = static_cast<uInt>(kChunk);
        rc = deflate(&z, pos >= bytes.size() ? Z_FINISH : Z_NO_FLUSH);
        out.append(buffer, kChunk - z.avail_out);
    } while (rc != Z_STREAM_END);
    deflateEnd(&z);
    return out;
}

} // namespace ondrelle::formats::rgd
