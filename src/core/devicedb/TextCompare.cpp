/*
 * Folds text with utf8proc and then compares or prefix-matches the resulting bytes, so order
 * follows byte values, not a language's alphabet.
 */
#include "devicedb/TextCompare.h"

#include <utf8proc.h>

#include <cstdlib>

namespace ondrelle::devicedb {

std::string caseFold(std::string_view s) {
    utf8proc_uint8_t* out = nullptr;
    const auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                                static_cast<utf8proc_ssize_t>(s.size()), &out,
                                static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_STABLE));
    if (n < 0 || !out) {
        // A negative result is an error such as invalid UTF-8; returning the input unfolded still
        // gives callers something to compare.
        std::free(out);
        return std::string(s);
    }
    std::string folded(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
    // utf8proc_map allocates the buffer with malloc, hence free.
    std::free(out);
    return folded;
}

int compareNoCase(std::string_view a, std::string_view b) {
    const int c = caseFold(a).compare(caseFold(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool hasPrefixNoCase(std::string_view s, std::string_view prefix) {
    return caseFold(s).starts_with(caseFold(prefix));
}

} // namespace ondrelle::devicedb
