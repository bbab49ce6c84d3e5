/*
 * Checks the code page helpers: the _w and _wv literals that turn UTF-8 source text into
 * Windows-1250 bytes, the conversions both ways between that page and UTF-8, the UTF-8 decoder
 * they share, and the lookup of single-byte code page tables. The literal tests compare against
 * hand-written byte strings, and the round trip covers all 256 byte values. The table-driven tests
 * pair each input with its expected result, and each failure message names that input.
 */
#include <runtime/Cp1250.h>
#include <runtime/Utf8.h>

#include <gtest/gtest.h>

using namespace rtl;

TEST(Cp1250, LiteralGivesWindows1250Bytes) {
    // The expected string is split after the escape so that the next letter is not read as more
    // hex digits of the escape, since d and c are hex digits too.
    EXPECT_EQ("Błąd"_w, std::string("B\xB3\xB9"
                                    "d"));
    EXPECT_EQ("Łączenie się z serwerem, proszę czekać ..."_w,
              std::string("\xA3\xB9"
                          "czenie si\xEA z serwerem, prosz\xEA czeka\xE6 ..."));
    EXPECT_EQ("ŚŻŹĆŃÓĘĄŁ śżźćńóęął"_w,
              std::string("\x8C\xAF\x8F\xC6\xD1\xD3\xCA\xA5\xA3 \x9C\xBF\x9F\xE6\xF1\xF3\xEA\xB9\xB3"));
    // Being constexpr, this line compiles only if the _wv literal is built at compile time.
    constexpr std::string_view v = "Plików"_wv;
    EXPECT_EQ(v, std::string_view("Plik\xF3w"));
    EXPECT_EQ(""_w, std::string());
}

TEST(Cp1250, EveryDefinedByteRoundTripsThroughUtf8) {
    // Every byte value from 0 to 255 must survive the trip to UTF-8 and back, including those the
    // page leaves undefined, which the table test below shows mapping to their C1 control.
    for (int b = 0; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        // Streaming b adds the failing byte's value to the failure message.
        EXPECT_EQ(utf8ToCp1250(cp1250ToUtf8(one)), one) << b;
    }
}

TEST(Cp1250, Utf8ConversionTable) {
    struct Case {
        const char* utf8;
        const char* cp1250;
    } cases[] = {
        {"zażółć", "za\xBF\xF3\xB3\xE6"},
        {"€", "\x80"},
        {"日本", "??"}, // characters the code page lacks
        {"a\xFF"
         "b",
         "a?b"},       // malformed UTF-8
        {"\xC5", "?"}, // truncated sequence
        {"ö ü ß", "\xF6 \xFC \xDF"},
    };
    // Characters outside the page, a malformed byte and a truncated sequence each become one '?',
    // and conversion goes on after it, so "a", invalid byte, "b" gives "a?b".
    for (const auto& c : cases)
        EXPECT_EQ(utf8ToCp1250(c.utf8), std::string(c.cp1250)) << c.utf8;
    EXPECT_TRUE(utf8FitsCp1250("Wysyłka"));
    EXPECT_FALSE(utf8FitsCp1250("日"));
    EXPECT_EQ(cp1250ToUtf8("\xB3\xF3"), "łó");
}

TEST(Cp1250, Utf8DecoderTable) {
    struct Case {
        std::string_view bytes;
        bool surrogates;
        bool ok;
        char32_t cp;      // when ok
        std::size_t next; // where the next sequence starts
    } cases[] = {
        {"A", false, true, U'A', 1},
        {"\xC5\x82", false, true, U'ł', 2},
        {"\xE2\x82\xAC", false, true, U'€', 3},
        {"\xF0\x9F\x98\x80", false, true, U'\U0001F600', 4},
        {"\x80", false, false, 0, 1},     // a stray continuation byte
        {"\xFF", false, false, 0, 1},     // no lead byte
        {"\xC5", false, false, 0, 1},     // truncated
        {"\xE2\x82", false, false, 0, 1}, // truncated
        {"\xC5"
         "A",
         false, false, 0, 1},                     // the continuation missing
        {"\xC0\x80", false, false, 0, 2},         // overlong
        {"\xE0\x80\xAF", false, false, 0, 3},     // overlong
        {"\xF4\x90\x80\x80", false, false, 0, 4}, // beyond U+10FFFF
        {"\xED\xA0\x80", false, false, 0, 3},     // a surrogate
        {"\xED\xA0\x80", true, true, 0xD800, 3},  // admitted
        {"\xED\xBF\xBF", true, true, 0xDFFF, 3},
    };
    // i starts at 0 for each case and must end where the next sequence starts: a stray, missing or
    // truncated byte moves it by one, while an overlong, out-of-range or refused surrogate
    // sequence is skipped whole, as the next column shows.
    for (const Case& c : cases) {
        std::size_t i = 0;
        char32_t cp = 0;
        // The fourth argument admits surrogates, so the same three bytes fail without it and
        // decode to 0xD800 with it.
        EXPECT_EQ(decodeUtf8(c.bytes, i, cp, c.surrogates), c.ok) << testing::PrintToString(c.bytes);
        EXPECT_EQ(i, c.next) << testing::PrintToString(c.bytes);
        if (c.ok) {
            EXPECT_EQ(cp, c.cp) << testing::PrintToString(c.bytes);
        }
    }
    // The same decoder reads the "..."_w literals at compile time.
    constexpr bool compileTime = [] {
        std::size_t i = 0;
        char32_t cp = 0;
        // Calling decodeUtf8 in a constexpr lambda shows it can run in constant evaluation, and
        // the call without the surrogate flag shows that argument has a default.
        return decodeUtf8("\xC5\x82", i, cp) && cp == U'ł' && i == 2;
    }();
    EXPECT_TRUE(compileTime);
}

TEST(Cp1250, CodePageTables) {
    struct Case {
        int codePage;
        unsigned char byte;
        char32_t character;
    } cases[] = {
        {1250, 'A', U'A'},  {1250, 0xA5, U'Ą'}, {1250, 0x81, 0x81}, // undefined: its C1 control
        {1251, 0xC0, U'А'}, {1252, 0x80, U'€'}, {1252, 0x81, 0xFFFD},
        {1253, 0xC1, U'Α'}, {1257, 0xC0, U'Ą'}, {10000, 0x80, U'Ä'},
    };
    for (const Case& c : cases) {
        // codePageTable gives a table indexed by byte, or nullptr for pages with two-byte
        // characters and for unknown numbers.
        const CodePageTable* table = codePageTable(c.codePage);
        ASSERT_NE(table, nullptr) << c.codePage;
        EXPECT_EQ((*table)[c.byte], c.character) << c.codePage << " " << int(c.byte);
        EXPECT_EQ(codePageTable(c.codePage), table) << c.codePage; // built once
    }
    // Pages with characters of two bytes, and pages nobody knows.
    for (int codePage : {932, 936, 949, 950, 1361, 0, -1, 99999, 100000})
        EXPECT_EQ(codePageTable(codePage), nullptr) << codePage;
}
