// The wallpaper call: the path stored in the user's registry export file in the file's own
// format with everything else kept, and handed to a GNOME-family desktop through GSettings.

#include <windows/Windows.h>

#include <runtime/Cp1250.h>

#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using vltest::ScopedEnv;
using vltest::TempDir;

using namespace rtl;

namespace {

class Wallpaper : public ::testing::Test {
  protected:
    // SystemParametersInfoA as the wallpaper program calls it.
    win::BOOL set(const std::string& path) {
        std::string buffer = path;
        return win::SystemParametersInfoA(win::SPI_SETDESKWALLPAPER, 0, buffer.data(),
                                          win::SPIF_UPDATEINIFILE);
    }
    std::string hive() const { return dir.Read("registry/HKEY_CURRENT_USER.reg"); }
    void putHive(const std::string& bytes) const { dir.Write("registry/HKEY_CURRENT_USER.reg", bytes); }
    // The stored value as the registry reads it back.
    std::string stored() const {
        win::HKEY key = 0;
        if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, win::KEY_READ, &key) !=
            win::ERROR_SUCCESS)
            return "<no key>";
        char buf[1024] = {};
        win::DWORD size = sizeof buf, type = 0;
        const win::LONG rc =
            win::RegQueryValueExA(key, "Wallpaper", nullptr, &type, reinterpret_cast<win::BYTE*>(buf), &size);
        win::RegCloseKey(key);
        if (rc != win::ERROR_SUCCESS || type != win::REG_SZ)
            return "<no value>";
        return std::string(buf, size - 1);
    }
    // Any string value as the registry reads it back; "<none>" when it cannot be read.
    std::string value(const char* keyPath, const char* name) const {
        win::HKEY key = 0;
        if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, keyPath, 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
            return "<none>";
        char buf[1024] = {};
        win::DWORD size = sizeof buf, type = 0;
        const win::LONG rc =
            win::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<win::BYTE*>(buf), &size);
        win::RegCloseKey(key);
        if (rc != win::ERROR_SUCCESS || type != win::REG_SZ || size == 0)
            return "<none>";
        return std::string(buf, size - 1);
    }

    TempDir dir;
    ScopedEnv registry{"VL_REGISTRY", dir.File("registry")};
    ScopedEnv noDesktop{"XDG_CURRENT_DESKTOP", std::nullopt};
};

} // namespace

TEST_F(Wallpaper, AMissingFileIsCreatedAsRegedit4) {
    ASSERT_EQ(set("C:\\Tapety\\las.bmp"), win::TRUE);
    EXPECT_EQ(hive(), "REGEDIT4\r\n"
                      "\r\n"
                      "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                      "\"Wallpaper\"=\"C:\\\\Tapety\\\\las.bmp\"\r\n"
                      "\r\n");
    EXPECT_EQ(stored(), "C:\\Tapety\\las.bmp");
    // A second call replaces the value; nothing is added.
    ASSERT_EQ(set("C:\\Inne\\morze.jpg"), win::TRUE);
    EXPECT_EQ(stored(), "C:\\Inne\\morze.jpg");
    EXPECT_EQ(hive().find("las.bmp"), std::string::npos);
    EXPECT_EQ(std::filesystem::directory_iterator(dir.File("registry"))->path().filename(),
              "HKEY_CURRENT_USER.reg");
}

TEST_F(Wallpaper, InARegedit4FileOnlyTheValueChanges) {
    const std::string before = "REGEDIT4\r\n\r\n"
                               "[HKEY_CURRENT_USER\\Software\\Velt]\r\n\"Wallpaper\"=\"not this one\"\r\n\r\n"
                               "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                               "\"TileWallpaper\"=\"0\"\r\n"
                               "\"WALLPAPER\"=hex(2):43,00,3a,00,5c,00,\\\r\n  61,00,00,00\r\n"
                               "\"WallpaperStyle\"=\"2\"\r\n"
                               "\r\n"
                               "[HKEY_CURRENT_USER\\Control Panel\\Mouse]\r\n\"Speed\"=\"1\"\r\n";
    putHive(before);
    const std::string path = "C:\\Moje \"tapety\"\\"_w + "łąka"_w + ".bmp";
    ASSERT_EQ(set(path), win::TRUE);
    const std::string after = "REGEDIT4\r\n\r\n"
                              "[HKEY_CURRENT_USER\\Software\\Velt]\r\n\"Wallpaper\"=\"not this one\"\r\n\r\n"
                              "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                              "\"TileWallpaper\"=\"0\"\r\n"
                              "\"Wallpaper\"=\"C:\\\\Moje \\\"tapety\\\"\\\\" +
                              "łąka"_w +
                              ".bmp\"\r\n"
                              "\"WallpaperStyle\"=\"2\"\r\n"
                              "\r\n"
                              "[HKEY_CURRENT_USER\\Control Panel\\Mouse]\r\n\"Speed\"=\"1\"\r\n";
    EXPECT_EQ(hive(), after);
    EXPECT_EQ(stored(), path);
}

TEST_F(Wallpaper, AVersion5FileStaysUtf16AndGainsTheValue) {
    const std::string head = "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                             "\"Pattern\"=\"Żółw\"\r\n";
    const std::string tail = "\r\n[HKEY_CURRENT_USER\\Software\\日本]\r\n\"x\"=dword:00000001\r\n";
    putHive(vltest::Utf16leFile(head + tail));
    const std::string path = "D:\\Zdjęcia\\"_w + std::string(259 - 11, 'a');
    ASSERT_EQ(path.size(), 259u);
    ASSERT_EQ(set(path), win::TRUE);
    EXPECT_EQ(hive(), vltest::Utf16leFile(head + "\"Wallpaper\"=\"D:\\\\Zdjęcia\\\\" + std::string(248, 'a') +
                                          "\"\r\n" + tail));
    EXPECT_EQ(stored(), path);
}

TEST_F(Wallpaper, AFileWithoutTheKeyGetsItAtTheEnd) {
    putHive("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Velt]\n\"a\"=\"b\"");
    ASSERT_EQ(set("C:\\x.bmp"), win::TRUE);
    EXPECT_EQ(hive(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Velt]\n\"a\"=\"b\"\n\n"
                      "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"Wallpaper\"=\"C:\\\\x.bmp\"\n\n");
    EXPECT_EQ(stored(), "C:\\x.bmp");
}

TEST_F(Wallpaper, OnlyTheWallpaperActionIsKnownAndWithoutTheFlagNothingIsStored) {
    win::SetLastError(0);
    EXPECT_EQ(win::SystemParametersInfoA(99, 0, nullptr, win::SPIF_UPDATEINIFILE), win::FALSE);
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
    std::string path = "C:\\a.bmp";
    EXPECT_EQ(win::SystemParametersInfoA(win::SPI_SETDESKWALLPAPER, 0, path.data(), 0), win::TRUE);
    EXPECT_FALSE(std::filesystem::exists(dir.File("registry/HKEY_CURRENT_USER.reg")));
}

TEST_F(Wallpaper, AControlCharacterInThePathIsStoredAsTextBytesAndReadsBack) {
    putHive("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n\"Wallpaper\"=\"C:\\\\a.bmp\"\r\n"
            "\"TileWallpaper\"=\"0\"\r\n");
    ASSERT_EQ(set("C:\\a\nb.bmp"), win::TRUE);
    // A string value in bytes, as the registry editor writes one it cannot quote, with the
    // terminating zero.
    EXPECT_EQ(hive(), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                      "\"Wallpaper\"=hex(1):43,3a,5c,61,0a,62,2e,62,6d,70,00\r\n"
                      "\"TileWallpaper\"=\"0\"\r\n");
    EXPECT_EQ(stored(), "C:\\a\nb.bmp");
}

// Every name a file may have, written and read back in both formats, one after another in the
// same file (each replacing the last, long byte lists over several lines included), with the
// values around it kept.
TEST_F(Wallpaper, EveryPathReadsBackAsWrittenInBothFormats) {
    const std::string polish = "Zdjęcia łąka ŻÓŁW"_w;
    const std::string paths[] = {
        "C:\\Moje \"tapety\"\\a.bmp",
        "C:\\linia\ndruga.bmp",
        "C:\\powrot\rkaretki.bmp",
        "C:\\oba\r\nkonce.bmp\r\n",
        "C:\\tab\tulator\t.bmp",
        "C:\\del\x7F.bmp",
        "C:\\" + polish + "\\x.bmp",
        "C:\\" + polish + "\\\x01\x1f\n\"\\" + std::string(200, 'p') + ".bmp",
        "C:\\koniec\\",
        " C:\\blanks around.bmp ",
        "C:\\plain.bmp",
    };
    const std::string before = "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                               "\"Wallpaper\"=\"C:\\\\a.bmp\"\r\n"
                               "\"TileWallpaper\"=\"0\"\r\n"
                               "\r\n"
                               "[HKEY_CURRENT_USER\\Software\\Velt]\r\n"
                               "\"Wersja\"=\"8\"\r\n";
    // Each encoding the reader takes (by the byte order mark) with each header it takes.
    struct Format {
        const char* name;
        std::function<std::string(const std::string&)> file; // Windows-1250 text -> the file's bytes
    };
    const Format formats[] = {
        {"REGEDIT4", [](const std::string& t) { return "REGEDIT4\r\n\r\n" + t; }},
        {"version 5.00, UTF-16",
         [](const std::string& t) {
             return vltest::Utf16leFile("Windows Registry Editor Version 5.00\r\n\r\n" + cp1250ToUtf8(t));
         }},
        {"version 5.00, UTF-8",
         [](const std::string& t) {
             return "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n" + cp1250ToUtf8(t);
         }},
        {"REGEDIT4, UTF-16",
         [](const std::string& t) { return vltest::Utf16leFile("REGEDIT4\r\n\r\n" + cp1250ToUtf8(t)); }},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        putHive(format.file(before));
        for (const std::string& path : paths) {
            SCOPED_TRACE(path);
            ASSERT_EQ(set(path), win::TRUE);
            EXPECT_EQ(stored(), path) << hive();
            EXPECT_EQ(value("Control Panel\\Desktop", "TileWallpaper"), "0") << hive();
            EXPECT_EQ(value("Software\\Velt", "Wersja"), "8") << hive();
        }
        // The last, plain path leaves the file as it was but for that value.
        std::string after = before;
        after.replace(after.find("a.bmp"), 5, "plain.bmp");
        EXPECT_EQ(hive(), format.file(after));
    }
}

// The reader takes every section of a key, a later value of a name over an earlier one: the
// new value stands in the first section and no other line of the name is left to hide it.
TEST_F(Wallpaper, TheValueReplacesEveryLineOfItsNameInEverySectionOfTheKey) {
    putHive("REGEDIT4\r\n\r\n"
            "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
            "\"Wallpaper\"=\"C:\\\\a.bmp\"\r\n"
            "\"Pattern\"=hex:01,02,\\\r\n"
            "  03\r\n"
            "\"WALLPAPER\"=\"C:\\\\b.bmp\"\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software]\r\n"
            "\"Wallpaper\"=\"C:\\\\c.bmp\"\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\control panel\\desktop]\r\n"
            "\"Wallpaper\"=hex(1):43,00\r\n"
            "\"TileWallpaper\"=\"0\"\r\n");
    ASSERT_EQ(set("C:\\d.bmp"), win::TRUE);
    EXPECT_EQ(hive(), "REGEDIT4\r\n\r\n"
                      "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                      "\"Wallpaper\"=\"C:\\\\d.bmp\"\r\n"
                      "\"Pattern\"=hex:01,02,\\\r\n"
                      "  03\r\n"
                      "\r\n"
                      "[HKEY_CURRENT_USER\\Software]\r\n"
                      "\"Wallpaper\"=\"C:\\\\c.bmp\"\r\n"
                      "\r\n"
                      "[HKEY_CURRENT_USER\\control panel\\desktop]\r\n"
                      "\"TileWallpaper\"=\"0\"\r\n");
    EXPECT_EQ(stored(), "C:\\d.bmp");
    EXPECT_EQ(value("Software", "Wallpaper"), "C:\\c.bmp");
    // A new value goes after the section's last line, hex data that goes on over lines included.
    putHive(
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n\"Pattern\"=hex:01,\\\r\n  02\r\n");
    ASSERT_EQ(set("C:\\e.bmp"), win::TRUE);
    EXPECT_EQ(
        hive(),
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n\"Pattern\"=hex:01,\\\r\n  02\r\n"
        "\"Wallpaper\"=\"C:\\\\e.bmp\"\r\n");
    EXPECT_EQ(stored(), "C:\\e.bmp");
    // A key line is what the reader takes for one: text after its "]" and the short root name too.
    putHive("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n\"Wallpaper\"=\"C:\\\\a.bmp\"\r\n"
            "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\x13\r\n\"Wallpaper\"=\"C:\\\\b.bmp\"\r\n"
            "[HKCU\\\\Control Panel\\Desktop\\]\r\n\"Wallpaper\"=\"C:\\\\c.bmp\"\r\n");
    ASSERT_EQ(set("C:\\f.bmp"), win::TRUE);
    EXPECT_EQ(stored(), "C:\\f.bmp") << hive();
    EXPECT_EQ(hive().find("b.bmp"), std::string::npos);
    EXPECT_EQ(hive().find("c.bmp"), std::string::npos);
    // Hex data that ends in a backslash goes on over the next lines, but never over a key's line.
    putHive("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\"Dir\"=hex:41,\\\r\n\r\n"
            "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n\"TileWallpaper\"=\"0\"\r\n");
    EXPECT_EQ(value("Control Panel\\Desktop", "TileWallpaper"), "0");
    ASSERT_EQ(set("C:\\g.bmp"), win::TRUE);
    EXPECT_EQ(stored(), "C:\\g.bmp") << hive();
}

// A file the registry cannot read (no export header) would not give the value back: it stays as
// it is and the call fails.
TEST_F(Wallpaper, AFileThatIsNoExportIsLeftAndTheCallFails) {
    const std::string files[] = {
        "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n\"Wallpaper\"=\"C:\\\\a.bmp\"\r\n",
        vltest::Utf16leFile("Windows Registry Editor Version 4.00\r\n\r\n"),
        "REGEDIT5\r\n",
    };
    for (const std::string& file : files) {
        putHive(file);
        EXPECT_EQ(set("C:\\b.bmp"), win::FALSE);
        EXPECT_EQ(hive(), file);
    }
}

// Runs last in this program: GSettings picks its backend once per process.
TEST_F(Wallpaper, GnomeDesktopsGetBothPicturesThroughGSettings) {
    if (!std::filesystem::exists("/usr/share/glib-2.0/schemas/org.gnome.desktop.background.gschema.xml"))
        GTEST_SKIP() << "needs gsettings-desktop-schemas";
    dir.Write("pics/las.bmp", "BM");
    const std::string config = dir.File("config");
    ScopedEnv backend("GSETTINGS_BACKEND", "keyfile");
    ScopedEnv configHome("XDG_CONFIG_HOME", config);
    const std::string keyfile = config + "/glib-2.0/settings/keyfile";

    std::optional<ScopedEnv> desktop(std::in_place, "XDG_CURRENT_DESKTOP", "KDE");
    ASSERT_EQ(set(dir.File("pics/las.bmp")), win::TRUE);
    EXPECT_FALSE(std::filesystem::exists(keyfile)) << "only stored on other desktops";

    desktop.emplace("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    ASSERT_EQ(set(dir.File("pics/las.bmp")), win::TRUE);
    const std::string text = vltest::ReadFile(keyfile);
    const std::string uri = "'file://" + dir.File("pics/las.bmp") + "'";
    EXPECT_NE(text.find("[org/gnome/desktop/background]"), std::string::npos) << text;
    EXPECT_NE(text.find("picture-uri=" + uri), std::string::npos) << text;
    EXPECT_NE(text.find("picture-uri-dark=" + uri), std::string::npos) << text;
    EXPECT_EQ(stored(), dir.File("pics/las.bmp"));
}
