/*
 * Tests the string helpers: case mapping and comparison of Windows-1250 text, the sort order of
 * names, trimming, hex digits, integer parsing and printing, Format and replacement. Polish text
 * is written with the _w literal so the bytes under test are in page 1250. kNameOrder and the
 * CompareCase table carry the ordering rules. The name test checks every pair of the list both
 * ways and that sorting a scrambled copy rebuilds it.
 */
#include <runtime/Cp1250.h>
#include <runtime/Exceptions.h>
#include <runtime/SysUtils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace rtl;

TEST(SysUtils, CaseRules) {
    EXPECT_EQ(AnsiUpperCase("tak"), "TAK");
    EXPECT_EQ(AnsiUpperCase("zażółć gęślą jaźń"_w), "ZAŻÓŁĆ GĘŚLĄ JAŹŃ"_w);
    EXPECT_EQ(AnsiLowerCase("ZAŻÓŁĆ"_w), "zażółć"_w);
    EXPECT_EQ(AnsiUpperCase("ß÷µ"_w), "ß÷µ"_w); // no single-byte upper case
    // UpperCase and LowerCase change only ASCII letters, so ą and Ą pass unchanged where
    // AnsiUpperCase and AnsiLowerCase map them.
    EXPECT_EQ(UpperCase("ząb.zip"_w), "ZąB.ZIP"_w);
    EXPECT_EQ(LowerCase("C:\\ĄB\\X.ZIP"_w), "c:\\Ąb\\x.zip"_w);
    EXPECT_TRUE(AnsiSameText("Łódź"_w, "ŁÓDŹ"_w));
    EXPECT_FALSE(AnsiSameText("abc", "abd"));
}

TEST(SysUtils, CollationIgnoresCaseAndPlacesPolishLetters) {
    EXPECT_EQ(AnsiCompareText("A.ZIP", "a.zip"), 0);
    EXPECT_LT(AnsiCompareText("A.ZIP", "b.zip"), 0);
    EXPECT_LT(AnsiCompareText("b.zip", "c.Zip"), 0);
    EXPECT_LT(AnsiCompareText("a", "ą"_w), 0);
    EXPECT_LT(AnsiCompareText("ą"_w, "b"), 0);
    EXPECT_LT(AnsiCompareText("z", "ż"_w), 0);
    EXPECT_LT(AnsiCompareText("1.zip", "a.zip"), 0);
    EXPECT_LT(AnsiCompareText("ab", "abc"), 0);
    // AnsiCompareStr heeds case and puts lower before upper, so a sorts before A.
    EXPECT_LT(AnsiCompareStr("a", "A"), 0);
}

// Names in the order a sorted list shows them: digits before letters, Polish letters after their
// base letter, hyphens and apostrophes passed over until all else is equal, case twins lower first.
const std::vector<std::string> kNameOrder = {
    "!.zip",      "1.zip",     "10.zip",     "1-2.zip",   "2.zip",     "a.zip",      "A.ZIP",
    "ab.zip",     "ą.zip"_w,   "b.zip",      "can't.zip", "cant.zip",  "co.zip",     "co-op.zip",
    "coop.zip",   "cop.zip",   "czapka.zip", "Ćma.zip"_w, "d.zip",     "lody.zip",   "lzy.zip",
    "Łódź.zip"_w, "łza.zip"_w, "z.zip",      "zaba.zip",  "źle.zip"_w, "żaba.zip"_w, "ŻABA.ZIP"_w,
};

TEST(SysUtils, NamesSortInTheWordSortOrder) {
    for (std::size_t i = 0; i < kNameOrder.size(); ++i) {
        // No name may be less than itself, and each must compare equal to itself.
        EXPECT_FALSE(AnsiNameLess(kNameOrder[i], kNameOrder[i])) << i;
        EXPECT_EQ(AnsiCompareStr(kNameOrder[i], kNameOrder[i]), 0) << i;
        // For every later name, both AnsiNameLess and AnsiCompareStr must order the pair the same
        // way; AnsiCompareText, which ignores case, must give 0 for twins such as a.zip and A.ZIP
        // and below 0 otherwise.
        for (std::size_t j = i + 1; j < kNameOrder.size(); ++j) {
            EXPECT_TRUE(AnsiNameLess(kNameOrder[i], kNameOrder[j])) << i << " " << j;
            EXPECT_FALSE(AnsiNameLess(kNameOrder[j], kNameOrder[i])) << i << " " << j;
            EXPECT_LT(AnsiCompareStr(kNameOrder[i], kNameOrder[j]), 0) << i << " " << j;
            const int text = AnsiCompareText(kNameOrder[i], kNameOrder[j]);
            if (AnsiSameText(kNameOrder[i], kNameOrder[j]))
                EXPECT_EQ(text, 0) << i << " " << j;
            else
                EXPECT_LT(text, 0) << i << " " << j;
            // Swapping the arguments must give exactly the negated result.
            EXPECT_EQ(AnsiCompareText(kNameOrder[j], kNameOrder[i]), -text) << i << " " << j;
        }
    }
    // Any reading order gives the same list.
    std::vector<std::string> names(kNameOrder.rbegin(), kNameOrder.rend());
    // Reversing and then rotating by 11 leaves a start far from sorted order before std::sort
    // rebuilds it.
    std::rotate(names.begin(), names.begin() + 11, names.end());
    std::sort(names.begin(), names.end(), AnsiNameLess);
    EXPECT_EQ(names, kNameOrder);
}

struct CompareCase {
    std::string a, b;
    int text; // AnsiCompareText
    int str;  // AnsiCompareStr
};

// Hyphens and apostrophes weigh less than letters, so co-op and coop differ only there and the
// hyphenated form comes first; in AnsiCompareStr case outranks the hyphen, so Co-op sorts after
// coop there but before it in AnsiCompareText.
TEST(SysUtils, HyphenApostropheAndCaseLevels) {
    const CompareCase cases[] = {
        {"co-op", "coop", -1, -1},  {"coop", "co-op", 1, 1},  {"CO-OP", "co-op", 0, 1},
        {"co-op", "Coop", -1, -1},  {"Co-op", "coop", -1, 1}, {"-a", "a", -1, -1},
        {"a-", "a", 1, 1},          {"'", "", 1, 1},          {"-", "'", 1, 1},
        {"a-b", "a'b", 1, 1},       {"a-c", "ab", 1, 1},      {"", "", 0, 0},
        {"źle"_w, "żle"_w, -1, -1}, {"ŻLE"_w, "żle"_w, 0, 1}, {"šum"_w, "śum"_w, 1, 1},
        {"ść"_w, "ŚĆ"_w, 0, -1},    {"a b", "a-b", -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiCompareText(c.a, c.b), c.text) << c.a << " / " << c.b;
        EXPECT_EQ(AnsiCompareStr(c.a, c.b), c.str) << c.a << " / " << c.b;
    }
}

TEST(SysUtils, Trim) {
    // The string is built with length 10 so its leading 0 byte is kept; Trim strips codes 0 to 32
    // from both ends and keeps the inner blank.
    EXPECT_EQ(Trim(std::string("\0\t a b \r\n ", 10)), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(TrimLeft("  x "), "x ");
    EXPECT_EQ(TrimRight("  x "), "  x");
    EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0"); // only codes 0 to 32
}

TEST(SysUtils, TrimOfAGivenSet) {
    struct Case {
        std::string_view text, chars, both, left, right;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"", " \t", "", "", ""},
        {" \t ", " \t", "", "", ""},
        {"x", " \t", "x", "x", "x"},
        {" \tKatalog_TRN = C:\\in\t ", " \t", "Katalog_TRN = C:\\in", "Katalog_TRN = C:\\in\t ",
         " \tKatalog_TRN = C:\\in"},
        {"\r a \r", " \t", "\r a \r", "\r a \r", "\r a \r"}, // only the given characters
        {"x.zip. . ", ". ", "x.zip", "x.zip. . ", "x.zip"},
        {". .x", ". ", "x", "x", ". .x"},
        {"\0a\0"sv, "\0"sv, "a", "a\0"sv, "\0a"sv},       // a 0 byte is a character like any other
        {"  a b  ", "", "  a b  ", "  a b  ", "  a b  "}, // an empty set removes nothing
    };
    // Each function strips any character of chars: TrimOf from both ends, TrimLeftOf from the
    // start, TrimRightOf from the end.
    for (const Case& c : cases) {
        EXPECT_EQ(TrimOf(c.text, c.chars), c.both) << c.text;
        EXPECT_EQ(TrimLeftOf(c.text, c.chars), c.left) << c.text;
        EXPECT_EQ(TrimRightOf(c.text, c.chars), c.right) << c.text;
    }
    // The result is a view into the text, not a copy.
    const std::string_view line = "  name = value";
    EXPECT_EQ(TrimLeftOf(line, " ").data(), line.data() + 2);
}

TEST(SysUtils, HexDigitValue) {
    const std::pair<char, int> cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15},  {'A', 10},
                                          {'F', 15}, {'g', -1}, {'G', -1}, {'/', -1},  {':', -1},
                                          {'@', -1}, {'`', -1}, {' ', -1}, {'\0', -1}, {'\xB9', -1}};
    // Digits and both cases of a to f give their value; every other character, including the ASCII
    // neighbours of those ranges and a high byte, gives -1.
    for (const auto& [c, value] : cases)
        EXPECT_EQ(HexDigitValue(c), value) << int(c);
}

TEST(SysUtils, StrToInt) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},
        {"-1", true, -1},
        {"+17", true, 17},
        {"  42", true, 42},
        {"$FF", true, 255},
        {"0x10", true, 16},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"$FFFFFFFF", true, -1},
        {"2147483648", false, 0},
        {"42 ", false, 0},
        {"", false, 0},
        {"1a", false, 0},
        {"-", false, 0},
    };
    // Failing texts must throw EConvertError quoting the text. The cases show that a sign and
    // leading blanks are accepted and $ or 0x mark hex. A trailing blank is refused. Hex is read
    // as 32 bits, so $FFFFFFFF gives -1, while decimal 2147483648 overflows.
    for (const auto& c : cases) {
        if (c.ok) {
            EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
        } else {
            try {
                StrToInt(c.text);
                ADD_FAILURE() << c.text;
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), std::string("'") + c.text + "' is not a valid integer value");
            }
        }
    }
    // StrToIntDef returns the default where StrToInt would throw.
    EXPECT_EQ(StrToIntDef("x", 7), 7);
    EXPECT_EQ(IntToStr(-10061), "-10061");
    // INT64_MIN prints in full, so IntToStr takes 64-bit values.
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
}

TEST(SysUtils, Format) {
    // A width pads on the left with blanks and never cuts, as 12345 under %4d shows; %% gives one
    // percent sign.
    EXPECT_EQ(Format("%4d %%", {12}), "  12 %");
    EXPECT_EQ(Format("%4d", {12345}), "12345");
    // With a precision, x pads with zeros to that many digits in upper-case hex, so 9998 gives
    // 270E.
    EXPECT_EQ(Format("%4.4x", {255}), "00FF");
    EXPECT_EQ(Format("%4.4x", {9998}), "270E");
    EXPECT_EQ(Format("%d", {-5}), "-5");
    // A negative value prints in hex as its 32-bit two's complement.
    EXPECT_EQ(Format("%x", {-1}), "FFFFFFFF");
    EXPECT_EQ(Format("Unable to write to %s", {"C:\\a.ini"}), "Unable to write to C:\\a.ini");
    // A minus flag pads on the right instead.
    EXPECT_EQ(Format("[%-3s]", {"a"}), "[a  ]");
    EXPECT_EQ(Format("Socket Error # %d", {10061}), "Socket Error # 10061");
    // An argument of the wrong type and too few arguments both throw EConvertError.
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    EXPECT_THROW(Format("%d %d", {1}), EConvertError);
}

TEST(SysUtils, StringReplaceAll) {
    EXPECT_EQ(StringReplaceAll("a\r\nb\r\n", "\r\n", ", "), "a, b, ");
    // Only the whole CR LF pair is replaced, so a lone CR or LF stays.
    EXPECT_EQ(StringReplaceAll("a\rb\n", "\r\n", ", "), "a\rb\n");
}
