// The text operations the file readers run over outside text.
#include "util/StringExtensions.h"
#include "util/Unicode.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace ondrelle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const char a = static_cast<char>(data[0]), b = static_cast<char>(data[1]);
    const int delim = data[2] % 5;
    std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

    // Unescaping replaces entity by entity, so only a text without "&" must come back unchanged.
    if (!containsChar(text, '&') && contractAmps(expandAmps(text)) != text) std::abort();
    const std::string c = clean(text);
    if (c.size() > text.size()) std::abort();
    (void)stringBetweenAnd(text, a, b);
    (void)subStringFromCharToCharInclusive(text, a, b, delim & 1);
    int n = 0;
    (void)gigaNameAndNum(text, n);
    std::string p = text;
    plusOne(p);
    (void)standardizeTeminatorsTo(text, a);
    (void)stringsFromTextFile(text, delim);
    (void)caseFold(text);
    (void)caseInsensitiveCompare(text, c);
    (void)utf8Length(text);
    std::string z = text;
    zap(z);
    for (char ch : z)
        if (static_cast<unsigned char>(ch) > 127) std::abort();
    return 0;
}
