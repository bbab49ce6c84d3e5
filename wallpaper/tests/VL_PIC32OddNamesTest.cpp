// VL_PIC32 setting as the wallpaper a picture whose name holds a line feed, as a Linux file
// name may: Ctrl+U stores the path so that the user's registry file reads back to it, and
// every other value of the file stays where it was.

#include "support/Pic32Program.h"

#include <windows/Windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using pic32test::Pic32Program;

const std::string kRegistryBefore = "REGEDIT4\r\n"
                                    "\r\n"
                                    "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                                    "\"Wallpaper\"=\"C:\\\\stara.bmp\"\r\n"
                                    "\"TileWallpaper\"=\"0\"\r\n"
                                    "\r\n"
                                    "[HKEY_CURRENT_USER\\Software\\Velt]\r\n"
                                    "\"Wersja\"=\"8\"\r\n";

// A string value as the registry gives it back; "<none>" when it cannot be read.
std::string readBack(const char* key, const char* name) {
    win::HKEY h = 0;
    if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, key, 0, win::KEY_READ, &h) != win::ERROR_SUCCESS)
        return "<none>";
    char buf[1024] = {};
    win::DWORD size = sizeof buf, type = 0;
    const win::LONG rc =
        win::RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<win::BYTE*>(buf), &size);
    win::RegCloseKey(h);
    if (rc != win::ERROR_SUCCESS || type != win::REG_SZ || size == 0)
        return "<none>";
    return std::string(buf, size - 1);
}

TEST(OddNamesTest, ALineFeedInTheNameReadsBackFromTheRegistryFile) {
    Pic32Program program;
    ASSERT_TRUE(program.Display().Started()) << program.Display().Why();
    program.MakeFolder("Tapety");
    const std::string name = "linia\ndruga.bmp";
    program.Picture("Tapety/" + name, "-size 8x8 xc:navy");
    std::filesystem::create_directories(program.RegistryFolder());
    vltest::WriteFile(program.RegistryFile(), kRegistryBefore);
    ASSERT_TRUE(program.Start()) << program.Log();

    ASSERT_TRUE(program.Press({"Tab", "Down"}));
    const std::string size = " (8 x 8) - 24bit color";
    ASSERT_TRUE(vltest::WaitUntil(
        [&] {
            const std::string caption = program.Caption();
            return caption.size() > size.size() && caption.ends_with(size);
        },
        10000))
        << program.Caption();
    const std::string before = vltest::ReadFile(program.RegistryFile());
    ASSERT_TRUE(program.Press({"ctrl+u"}));
    ASSERT_TRUE(vltest::WaitUntil([&] { return vltest::ReadFile(program.RegistryFile()) != before; }, 10000));

    std::string path = "C:" + program.File("Tapety/" + name);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    vltest::ScopedEnv registry("VL_REGISTRY", program.RegistryFolder());
    const std::string file = vltest::ReadFile(program.RegistryFile());
    EXPECT_EQ(readBack("Control Panel\\Desktop", "Wallpaper"), path) << file;
    EXPECT_EQ(readBack("Control Panel\\Desktop", "TileWallpaper"), "0") << file;
    EXPECT_EQ(readBack("Software\\Velt", "Wersja"), "8") << file;
    // Nothing lands under the root key, and the file still begins as it did.
    EXPECT_EQ(readBack("", "Wallpaper"), "<none>") << file;
    EXPECT_TRUE(
        file.starts_with("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n\"Wallpaper\"="))
        << file;
    EXPECT_TRUE(file.ends_with("\"TileWallpaper\"=\"0\"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Velt]\r\n"
                               "\"Wersja\"=\"8\"\r\n"))
        << file;
}

} // namespace
