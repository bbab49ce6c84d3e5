// Every text the five deliverables carry is Windows-1250, as their hosts and windows read it. A
// literal written without its "_w" suffix reaches the built file as UTF-8, so a Polish letter
// turns into two bytes (0xC5 0x82 for "ł"), which Windows-1250 shows as "Ĺ‚". This reads the
// constant data of each built program and library and finds every text holding such a pair.

#include <gtest/gtest.h>

#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes of the ELF file's read-only data sections (.rodata and its kin).
std::vector<std::string_view> constantData(const std::string& image) {
    std::vector<std::string_view> out;
    if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0 ||
        image[EI_CLASS] != ELFCLASS64)
        return out;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    auto section = [&](std::size_t i) {
        Elf64_Shdr s{};
        const std::size_t at = header.e_shoff + i * header.e_shentsize;
        if (at + sizeof s <= image.size())
            std::memcpy(&s, image.data() + at, sizeof s);
        return s;
    };
    const Elf64_Shdr names = section(header.e_shstrndx);
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr s = section(i);
        if (s.sh_type != SHT_PROGBITS || names.sh_offset + s.sh_name >= image.size() ||
            s.sh_offset + s.sh_size > image.size())
            continue;
        const std::string_view name(image.data() + names.sh_offset + s.sh_name);
        if (name.starts_with(".rodata"))
            out.emplace_back(image.data() + s.sh_offset, s.sh_size);
    }
    return out;
}

// A letter of the Latin-1 and Latin Extended-A blocks (Polish letters among them) written as
// UTF-8: a lead byte 0xC3 to 0xC5 and a continuation byte.
bool utf8LetterAt(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const auto next = static_cast<unsigned char>(s[i + 1]);
    return lead >= 0xC3 && lead <= 0xC5 && next >= 0x80 && next <= 0xBF;
}

// The zero-ended texts of `data` (runs of text bytes with a letter or more) that hold a letter
// written as UTF-8.
std::vector<std::string> misencodedTexts(std::string_view data) {
    std::vector<std::string> found;
    std::size_t start = 0;
    for (std::size_t end = 0; end <= data.size(); ++end) {
        if (end < data.size() && data[end] != '\0')
            continue;
        const std::string_view text = data.substr(start, end - start);
        start = end + 1;
        bool isText = text.size() >= 2, hasLetter = false, slip = false;
        for (std::size_t i = 0; i < text.size() && isText; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            isText = c >= 0x20 || c == '\t' || c == '\n' || c == '\r';
            hasLetter = hasLetter || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            slip = slip || (i + 1 < text.size() && utf8LetterAt(text, i));
        }
        if (isText && hasLetter && slip)
            found.emplace_back(text);
    }
    return found;
}

TEST(BuiltTexts, FindsALetterWrittenAsUtf8) {
    struct Case {
        std::string data;
        std::vector<std::string> found;
    } cases[] = {
        {std::string("Przerwano po\xC5\x82\xC4\x85"
                     "czenie\0",
                     23),
         {"Przerwano po\xC5\x82\xC4\x85"
          "czenie"}},
        {std::string("Przerwano po\xB3\xB9"
                     "czenie\0B\xB3\xB9"
                     "d\0",
                     26),
         {}},                                       // Windows-1250
        {std::string("\x01\xC5\x82\x02\0", 5), {}}, // binary data, no text
        {std::string("x\0Zako\xC5\x84"
                     "czono\0",
                     14),
         {"Zako\xC5\x84"
          "czono"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(misencodedTexts(c.data), c.found);
}

TEST(BuiltTexts, EveryDeliverableCarriesWindows1250Only) {
    const char* bin = std::getenv("VL_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    for (const char* file : {"VL_PAK32", "VL_NEW32", "VL_PIC32", "libVL_LIB32.so", "libVelt_b64.so"}) {
        const std::string image = readFile(std::string(bin) + "/" + file);
        const std::vector<std::string_view> sections = constantData(image);
        ASSERT_FALSE(sections.empty()) << file << " was not built or holds no constant data";
        for (std::string_view data : sections)
            for (const std::string& text : misencodedTexts(data))
                ADD_FAILURE() << file << " holds a text with a UTF-8 letter: \"" << text << "\"";
    }
}

} // namespace
