#pragma once

// The one UTF-8 decoder of the system: host names, Qt's texts and UTF-16 files on their way
// through UTF-8 all pass here.

#include <cstddef>
#include <string_view>

namespace rtl {

// Decodes the UTF-8 sequence at `i` into `cp` and moves `i` past it. A malformed sequence (a
// stray or missing continuation byte, a truncated form) gives false and moves `i` by one byte;
// an overlong form or a value beyond U+10FFFF gives false and moves past the whole sequence.
// The surrogates U+D800..U+DFFF are malformed too, unless `surrogates` admits them: the form a
// lone UTF-16 surrogate takes on its way through UTF-8. Usable at compile time.
constexpr bool decodeUtf8(std::string_view s, std::size_t& i, char32_t& cp, bool surrogates = false) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t least = 0;
    if (c < 0x80) {
        cp = c;
        ++i;
        return true;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        extra = 1;
        least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        extra = 2;
        least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        extra = 3;
        least = 0x10000;
    } else {
        ++i;
        return false;
    }
    if (i + extra >= s.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += 1 + extra;
    return cp >= least && cp <= 0x10FFFF && (surrogates || cp < 0xD800 || cp > 0xDFFF);
}

} // namespace rtl
