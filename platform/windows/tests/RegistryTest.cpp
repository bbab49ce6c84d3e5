// The read-only registry over export files in both formats.

#include <windows/Windows.h>

#include "TestSupport.h"
#include <runtime/Cp1250.h>

#include <filesystem>
#include <gtest/gtest.h>

using vltest::ScopedEnv;
using vltest::TempDir;

using namespace rtl;

namespace {

using win::DWORD;
using win::HKEY;
using win::LONG;

// The CURRENT_USER export covers each value form the reader must parse: the default "@" value,
// doubled backslashes and escaped quotes in strings, hex(2), dword, hex data carried onto the next
// line by a trailing backslash, hex(1) with zeros inside, and hex(7). It also has a nested key
// whose parent has no section of its own, and a LOCAL_MACHINE section that the table expects to be
// ignored because it sits in the CURRENT_USER file.
const std::string kRegedit4 = "REGEDIT4\r\n"
                              "\r\n"
                              "[HKEY_CURRENT_USER\\Software\\Velt\\VL_PAK32]\r\n"
                              "@=\"" +
                              "domyślny"_w +
                              "\"\r\n"
                              "\"Katalog\"=\"C:\\\\Program Files\\\\VELT\"\r\n"
                              "\"Cytat\"=\"" +
                              "powiedział"_w +
                              " \\\"tak\\\"\"\r\n"
                              "\"ExpandPath\"=hex(2):25,53,79,73,74,65,6d,52,6f,6f,74,25,5c,78,00\r\n"
                              "\"Licznik\"=dword:0000002a\r\n"
                              "\"Dane\"=hex:01,02,03,\\\r\n"
                              "  04,05\r\n"
                              "\"ZeroInside\"=hex(1):61,62,00,63,64,00\r\n"
                              "\"Lista\"=hex(7):61,00,62,00,00\r\n"
                              "\r\n"
                              "[HKEY_CURRENT_USER\\Software\\Velt\\Deep\\Deeper]\r\n"
                              "\"x\"=\"y\"\r\n"
                              "\r\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"
                              "\"wrong\"=\"root\"\r\n";

// The LOCAL_MACHINE export uses the version 5 header and is built with vltest::Utf16leFile. Its
// hex(2) data takes two bytes per character. The table expects the strings to come back in the
// ANSI code page, with characters the page cannot hold, as in "Japanese", read as "?".
const std::string kVersion5 =
    vltest::Utf16leFile("Windows Registry Editor Version 5.00\r\n"
                        "\r\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velt]\r\n"
                        "@=\"Zażółć\"\r\n"
                        "\"Nazwa\"=\"Łódź \\\"cytat\\\"\"\r\n"
                        "\"Expand\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,42,01,\\\r\n"
                        "  00,00\r\n"
                        "\"Japanese\"=\"日本\"\r\n"
                        "\"Num\"=dword:00000001\r\n"
                        "\"Bin\"=hex:ff,00\r\n");

// Each test gets its own temporary folder holding one export per root, each file named after its
// root. The VL_REGISTRY variable points at that folder for the test's lifetime.
class Registry : public ::testing::Test {
  protected:
    // The file name alone ties an export to its root, so HKEY_USERS, which has no file here, finds
    // no keys.
    void SetUp() override {
        dir.Write("HKEY_CURRENT_USER.reg", kRegedit4);
        dir.Write("HKEY_LOCAL_MACHINE.reg", kVersion5);
    }
    TempDir dir;
    // Members are initialised in declaration order, so dir must stay above folder: dir.Path() has
    // to exist before the variable is set to it.
    ScopedEnv folder{"VL_REGISTRY", dir.Path()};

    // One open-and-query round trip. data holds the bytes exactly as returned, including the
    // terminating zero of string types.
    struct Read {
        LONG result;
        DWORD type;
        std::string data;
    };
    // The value is queried twice: first with no buffer to learn its size, then into a buffer of
    // exactly that size, checking that the second call reports the same size. If the open fails,
    // its code comes back with REG_NONE and empty data, so a row can expect an open error
    // directly.
    Read read(HKEY root, const char* path, const char* name) {
        HKEY key = 0;
        LONG r = win::RegOpenKeyExA(root, path, 0, win::KEY_READ, &key);
        if (r != win::ERROR_SUCCESS)
            return {r, win::REG_NONE, {}};
        // type starts at 99 and the buffer is filled with 0x7F, so a call that leaves them
        // untouched shows up as a mismatch instead of matching by chance.
        DWORD type = 99, size = 0;
        r = win::RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
        std::string data(size, '\x7F');
        // With a size of 0 the second query is skipped and data stays empty. If the first query
        // failed, its code is what gets returned.
        if (r == win::ERROR_SUCCESS && size > 0) {
            DWORD size2 = size;
            r = win::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<win::BYTE*>(data.data()),
                                      &size2);
            EXPECT_EQ(size2, size);
        }
        // The close is checked after every successful open, so a bad close fails the row and not
        // only a wrong value.
        EXPECT_EQ(win::RegCloseKey(key), win::ERROR_SUCCESS);
        return {r, type, data};
    }
    // Joins name=content for every file in the folder. Comparing two listings therefore shows any
    // file that was created, changed or deleted.
    std::string listing() {
        std::string all;
        for (auto& e : std::filesystem::directory_iterator(dir.Path()))
            all += e.path().filename().string() + "=" + dir.Read(e.path().filename().string()) + ";";
        return all;
    }
};

// A single table row. type and data are compared only when result is ERROR_SUCCESS.
struct ValueCase {
    HKEY root;
    const char* path;
    const char* name;
    LONG result;
    DWORD type;
    std::string data;
};

// Deriving from the fixture means each row runs against a freshly written folder.
class RegistryValue : public Registry, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(RegistryValue, ReadsAsThePlatformGivesIt) {
    const ValueCase& c = GetParam();
    Read r = read(c.root, c.path, c.name);
    EXPECT_EQ(r.result, c.result);
    if (c.result == win::ERROR_SUCCESS) {
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.data, c.data);
    }
}

const HKEY CU = win::HKEY_CURRENT_USER;
const HKEY LM = win::HKEY_LOCAL_MACHINE;
const char* kPak = "Software\\Velt\\VL_PAK32";

// The rows show that key and value names match regardless of letter case, and that a null and an
// empty name both reach "@". A key that exists only as a parent of a section ("Deep") is not
// found. A dword is four little-endian bytes: 0000002a reads as 2A 00 00 00. hex(1) keeps its
// inner zeros and reads as REG_SZ.
INSTANTIATE_TEST_SUITE_P(
    Table, RegistryValue,
    ::testing::Values(
        ValueCase{CU, kPak, "", win::ERROR_SUCCESS, win::REG_SZ, "domyślny"_w + '\0'},
        ValueCase{CU, kPak, nullptr, win::ERROR_SUCCESS, win::REG_SZ, "domyślny"_w + '\0'},
        ValueCase{CU, kPak, "katalog", win::ERROR_SUCCESS, win::REG_SZ,
                  std::string("C:\\Program Files\\VELT") + '\0'},
        ValueCase{CU, "software\\VELT\\vl_pak32", "Katalog", win::ERROR_SUCCESS, win::REG_SZ,
                  std::string("C:\\Program Files\\VELT") + '\0'},
        ValueCase{CU, "\\Software\\Velt\\VL_PAK32", "Katalog", win::ERROR_BAD_PATHNAME, win::REG_NONE, ""},
        ValueCase{CU, kPak, "Cytat", win::ERROR_SUCCESS, win::REG_SZ, "powiedział \"tak\""_w + '\0'},
        ValueCase{CU, kPak, "ExpandPath", win::ERROR_SUCCESS, win::REG_EXPAND_SZ,
                  std::string("%SystemRoot%\\x") + '\0'},
        ValueCase{CU, kPak, "Licznik", win::ERROR_SUCCESS, win::REG_DWORD, std::string("\x2A\0\0\0", 4)},
        ValueCase{CU, kPak, "Dane", win::ERROR_SUCCESS, win::REG_BINARY, std::string("\1\2\3\4\5", 5)},
        ValueCase{CU, kPak, "ZeroInside", win::ERROR_SUCCESS, win::REG_SZ, std::string("ab\0cd\0", 6)},
        ValueCase{CU, kPak, "Lista", win::ERROR_SUCCESS, win::REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
        ValueCase{CU, kPak, "Brak", win::ERROR_FILE_NOT_FOUND, win::REG_NONE, ""},
        ValueCase{CU, "Software\\Velt\\Deep", "x", win::ERROR_FILE_NOT_FOUND, win::REG_NONE, ""},
        ValueCase{CU, "Software\\Velt\\Deep\\DEEPER", "X", win::ERROR_SUCCESS, win::REG_SZ,
                  std::string("y") + '\0'},
        ValueCase{CU, "Software\\Velt\\Brak", "", win::ERROR_FILE_NOT_FOUND, win::REG_NONE, ""},
        ValueCase{CU, "Software\\Other", "wrong", win::ERROR_FILE_NOT_FOUND, win::REG_NONE, ""},
        ValueCase{LM, "Software\\Other", "wrong", win::ERROR_FILE_NOT_FOUND, win::REG_NONE, ""},
        ValueCase{LM, "software\\velt", "", win::ERROR_SUCCESS, win::REG_SZ, "Zażółć"_w + '\0'},
        ValueCase{LM, "SOFTWARE\\Velt", "nazwa", win::ERROR_SUCCESS, win::REG_SZ, "Łódź \"cytat\""_w + '\0'},
        ValueCase{LM, "SOFTWARE\\Velt", "Expand", win::ERROR_SUCCESS, win::REG_EXPAND_SZ,
                  "%TEMP%\\ł"_w + '\0'},
        ValueCase{LM, "SOFTWARE\\Velt", "Japanese", win::ERROR_SUCCESS, win::REG_SZ,
                  std::string("??") + '\0'},
        ValueCase{LM, "SOFTWARE\\Velt", "Num", win::ERROR_SUCCESS, win::REG_DWORD,
                  std::string("\1\0\0\0", 4)},
        ValueCase{LM, "SOFTWARE\\Velt", "Bin", win::ERROR_SUCCESS, win::REG_BINARY, std::string("\xFF\0", 2)},
        ValueCase{win::HKEY_USERS, "", "x", win::ERROR_FILE_NOT_FOUND, win::REG_NONE, ""}));

// A missing key, whether under a root with a file or under HKEY_CLASSES_ROOT, which has none,
// gives ERROR_FILE_NOT_FOUND and must leave the folder unchanged byte for byte.
TEST_F(Registry, MissingKeyCreatesNothing) {
    const std::string before = listing();
    HKEY key = 0;
    EXPECT_EQ(win::RegOpenKeyExA(CU, "Software\\Nowy\\Klucz", 0, win::KEY_READ, &key),
              win::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(win::RegOpenKeyExA(win::HKEY_CLASSES_ROOT, "Nowy", 0, win::KEY_READ, &key),
              win::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(listing(), before);
    // Nor can a key be opened for writing.
    EXPECT_EQ(win::RegOpenKeyExA(CU, kPak, 0, win::KEY_WRITE, &key), win::ERROR_ACCESS_DENIED);
    // The refused write open must leave the files untouched as well.
    EXPECT_EQ(listing(), before);
}

// An empty path component, from a leading or a doubled backslash, is rejected, while the same path
// without it opens. That handle is then closed.
TEST_F(Registry, LeadingOrDoubledBackslashIsABadPath) {
    HKEY key = 0;
    EXPECT_EQ(win::RegOpenKeyExA(CU, "\\Software\\Velt", 0, win::KEY_READ, &key), win::ERROR_BAD_PATHNAME);
    EXPECT_EQ(win::RegOpenKeyExA(CU, "Software\\\\Velt", 0, win::KEY_READ, &key), win::ERROR_BAD_PATHNAME);
    EXPECT_EQ(win::RegOpenKeyExA(CU, "Software\\Velt", 0, win::KEY_READ, &key), win::ERROR_SUCCESS);
    win::RegCloseKey(key);
}

TEST_F(Registry, BufferTooSmallAndRelativeOpen) {
    HKEY velt = 0, pak = 0;
    ASSERT_EQ(win::RegOpenKeyExA(CU, "Software\\Velt", 0, win::KEY_READ, &velt), win::ERROR_SUCCESS);
    // The name is resolved relative to an already opened key, and the differing letter case must
    // still match.
    ASSERT_EQ(win::RegOpenKeyExA(velt, "vl_pak32", 0, win::KEY_READ, &pak), win::ERROR_SUCCESS);
    char buf[4] = {'x', 'x', 'x', 'x'};
    // 3 bytes is too small for "C:\Program Files\VELT". That is 21 characters plus the terminating
    // zero, so the call gives ERROR_MORE_DATA and still reports 22 bytes and the value's type.
    DWORD size = 3, type = 0;
    EXPECT_EQ(win::RegQueryValueExA(pak, "Katalog", nullptr, &type, reinterpret_cast<win::BYTE*>(buf), &size),
              win::ERROR_MORE_DATA);
    EXPECT_EQ(size, 22u);
    EXPECT_EQ(type, win::REG_SZ);
    // Passing a buffer with no size pointer is rejected outright.
    EXPECT_EQ(
        win::RegQueryValueExA(pak, "Katalog", nullptr, &type, reinterpret_cast<win::BYTE*>(buf), nullptr),
        win::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(win::RegCloseKey(pak), win::ERROR_SUCCESS);
    EXPECT_EQ(win::RegCloseKey(velt), win::ERROR_SUCCESS);
    // A second close of the same handle gives ERROR_INVALID_HANDLE, and a closed handle can no
    // longer be queried.
    EXPECT_EQ(win::RegCloseKey(velt), win::ERROR_INVALID_HANDLE);
    EXPECT_EQ(win::RegQueryValueExA(velt, "", nullptr, nullptr, nullptr, &size), win::ERROR_INVALID_HANDLE);
}

// With VL_REGISTRY empty, the registry folder is taken as .config/vl-suite/registry under HOME.
// This export uses bare LF line ends, and its key "A" and value "b" are reached as "a" and "B".
TEST(RegistryFolder, DefaultIsUnderTheHomeFolder) {
    TempDir home;
    home.Write(".config/vl-suite/registry/HKEY_CURRENT_USER.reg",
               "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"b\"=\"c\"\n");
    ScopedEnv noFolder{"VL_REGISTRY", ""};
    ScopedEnv homeEnv{"HOME", home.Path()};
    HKEY key = 0;
    ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_CURRENT_USER, "a", 0, win::KEY_READ, &key), win::ERROR_SUCCESS);
    char buf[8] = {};
    // size goes in as the buffer's 8 bytes and comes back as 2: "c" plus its zero.
    DWORD size = sizeof buf;
    EXPECT_EQ(win::RegQueryValueExA(key, "B", nullptr, nullptr, reinterpret_cast<win::BYTE*>(buf), &size),
              win::ERROR_SUCCESS);
    EXPECT_EQ(std::string(buf, size), std::string("c\0", 2));
    win::RegCloseKey(key);
}

} // namespace
