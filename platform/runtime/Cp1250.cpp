/*
 * Converts text between Windows-1250 and UTF-8 using a 128-entry table for the bytes 0x80 to 0xFF;
 * ASCII passes through unchanged. The reverse direction reads a second table, built from the first
 * on first use, so every conversion and check agrees on one mapping. codePageTable builds and
 * caches a 256-entry table for one code page and returns a pointer to it. It builds code page 1250
 * from the same mapping and asks iconv for the others. All these tables live until the program
 * ends.
 */
#include <runtime/Cp1250.h>
#include <runtime/Utf8.h>

#include <iconv.h>

#include <map>
#include <memory>
#include <mutex>

namespace rtl {

char32_t cp1250ToUnicode(unsigned char b) {
    return b < 0x80 ? b : detail::kHighToUnicode[b - 0x80];
}

// Writes 1 to 4 bytes, depending on the range of cp; for example, U+0141 (0x141 < 0x800) gives
// 0xC0|5 = 0xC5 and then 0x80|0x01 = 0x81.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string cp1250ToUtf8(std::string_view text) {
    std::string out;
    // Each byte of 0x80 or above grows to two or three bytes, so the buffer is reserved with an
    // extra quarter.
    out.reserve(text.size() + text.size() / 4);
    for (char c : text)
        appendUtf8(out, cp1250ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

static int reverseByte(char32_t cp) {
    if (cp < 0x80)
        return static_cast<int>(cp);
    // No code point above U+FFFF is in the table, so none of them has a Windows-1250 byte.
    if (cp > 0xFFFF)
        return -1;
    // A small direct table, built once, keeps host listings of large folders cheap.
    static const std::array<short, 0x10000> table = [] {
        std::array<short, 0x10000> t{};
        t.fill(-1);
        for (int b = 0x80; b < 0x100; ++b)
            t[detail::kHighToUnicode[b - 0x80]] = static_cast<short>(b);
        return t;
    }();
    return table[cp];
}

std::string utf8ToCp1250(std::string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp;
        // decodeUtf8 has already moved i on a failure, so the loop always advances. A bad sequence
        // becomes one replacement per failed step.
        if (!decodeUtf8(text, i, cp)) {
            out += replacement;
            continue;
        }
        int b = reverseByte(cp);
        out += b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}

// Gives true for empty text. Gives false at the first malformed sequence or the first character
// with no byte.
bool utf8FitsCp1250(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp;
        if (!decodeUtf8(text, i, cp) || reverseByte(cp) < 0)
            return false;
    }
    return true;
}

// Returns null for code pages that are refused or that iconv cannot open. The null is also cached,
// so iconv is not asked again. The mutex guards the map, and each pointer stays valid because the
// tables never move.
const CodePageTable* codePageTable(int codePage) {
    static std::mutex lock;
    static std::map<int, std::unique_ptr<CodePageTable>> tables;
    std::lock_guard<std::mutex> guard(lock);
    auto found = tables.find(codePage);
    if (found != tables.end())
        return found->second.get();
    std::unique_ptr<CodePageTable> table;
    if (codePage == 1250) {
        table = std::make_unique<CodePageTable>();
        for (int b = 0; b < 256; ++b)
            (*table)[b] = cp1250ToUnicode(static_cast<unsigned char>(b));
    } else if (codePage != 932 && codePage != 936 && codePage != 949 && codePage != 950 && codePage != 1361 &&
               codePage > 0 && codePage < 100000) {
        const std::string name = codePage == 10000 ? "MACINTOSH" : "CP" + std::to_string(codePage);
        iconv_t cd = iconv_open("UTF-32LE", name.c_str());
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            table = std::make_unique<CodePageTable>();
            for (int b = 0; b < 256; ++b) {
                char in = static_cast<char>(b);
                unsigned char out[8] = {};
                char* inp = &in;
                char* outp = reinterpret_cast<char*>(out);
                std::size_t inLeft = 1, outLeft = sizeof out;
                // Resets the conversion state before each byte, so one byte's result cannot depend
                // on the byte before it.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                // A mapped byte must produce exactly one 4-byte UTF-32 unit. No output, or more
                // than one unit, gives U+FFFD.
                if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1) ||
                    outLeft != sizeof out - 4)
                    (*table)[b] = 0xFFFD;
                else
                    (*table)[b] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
            }
            iconv_close(cd);
        }
    }
    return (tables[codePage] = std::move(table)).get();
}

} // namespace rtl
