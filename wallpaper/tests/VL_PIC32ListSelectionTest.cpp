// VL_PIC32's file list handled by a user with keys and the mouse on a virtual display: the
// selection moves only where the program hears of it, so the wallpaper stored is always the
// picture on show, and every file listed is reached. Each path starts the program once.

#include "support/Pic32Program.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

using pic32test::Pic32Program;

constexpr const char* kLas = "VELT: las.bmp (800 x 600) - 24bit color";
constexpr const char* kMorze = "VELT: morze.jpg";

const std::string kRegistryBefore = "REGEDIT4\r\n"
                                    "\r\n"
                                    "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                                    "\"Wallpaper\"=\"C:\\\\stara.bmp\"\r\n";

// The registry file with the Wallpaper value set to the Windows form of `hostPath` (drive C:
// is the host's root).
std::string registryWith(const std::string& hostPath) {
    std::string value = "C:";
    for (char c : hostPath)
        value += c == '/' ? std::string("\\\\") : std::string(1, c);
    std::string after = kRegistryBefore;
    const std::string old = "C:\\\\stara.bmp";
    after.replace(after.find(old), old.size(), value);
    return after;
}

class ListSelectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(program.Display().Started()) << program.Display().Why();
        program.TwoPictures();
        std::filesystem::create_directories(program.RegistryFolder());
        vltest::WriteFile(program.RegistryFile(), kRegistryBefore);
        ASSERT_TRUE(program.Start()) << program.Log();
        ASSERT_TRUE(program.Press({"Tab", "Down"}));
        ASSERT_TRUE(program.WaitForCaption(kLas)) << program.Caption();
    }

    // The file list's line that shows `name`, as the screen has it.
    vltest::AccessibleNode line(const std::string& name) {
        vltest::AccessibleNode found;
        vltest::WaitUntil(
            [&] {
                for (const vltest::AccessibleNode& node : program.Display().AccessibleTree(program.Pid()))
                    if (node.role == "list item" && node.name == name && node.showing && node.width > 0) {
                        found = node;
                        return true;
                    }
                return false;
            },
            10000, 200);
        return found;
    }

    // A press with `button` (holding `holding`) in the middle of the list's line that shows
    // `name`; `pressed` is false when the line or the press did not come.
    struct LinePress {
        vltest::AccessibleNode line;
        int x = 0, y = 0;
        bool pressed = false;
    };
    LinePress pressOnLine(const std::string& name, int button, const std::string& holding = "") {
        LinePress press{line(name)};
        if (press.line.width <= 0)
            return press;
        press.x = press.line.x + press.line.width / 2;
        press.y = press.line.y + press.line.height / 2;
        press.pressed =
            program.Display().PressButton(program.MainWindow(), press.x, press.y, button, holding);
        return press;
    }

    // The registry file once the program has written it.
    std::string storedRegistry() const {
        vltest::WaitUntil([&] { return vltest::ReadFile(program.RegistryFile()) != kRegistryBefore; }, 10000);
        return vltest::ReadFile(program.RegistryFile());
    }

    Pic32Program program;
};

TEST_F(ListSelectionTest, CtrlSpaceLeavesThePictureToBeStored) {
    ASSERT_TRUE(program.Press({"ctrl+space", "ctrl+u"}));
    EXPECT_EQ(storedRegistry(), registryWith(program.File("Tapety/las.bmp")));
    EXPECT_EQ(program.Caption(), kLas);
}

TEST_F(ListSelectionTest, ARightPressOpensTheMenuOnThePictureShown) {
    const LinePress morze = pressOnLine("morze.jpg", 3);
    ASSERT_TRUE(morze.pressed);
    ASSERT_TRUE(program.Display().ReleaseButton(morze.x, morze.y, 3));
    ASSERT_TRUE(vltest::WaitUntil([&] { return program.Display().VisibleWindows(program.Pid()).size() > 1; },
                                  10000, 50));
    ASSERT_TRUE(program.Display().PressKeyOnFocus("u")); // "&Ustaw jako tapetę"
    EXPECT_EQ(storedRegistry(), registryWith(program.File("Tapety/las.bmp")));
    EXPECT_EQ(program.Caption(), kLas);
}

TEST_F(ListSelectionTest, APressOnALineReleasedOutsideTheListShowsItsPicture) {
    const LinePress morze = pressOnLine("morze.jpg", 1);
    ASSERT_TRUE(morze.pressed);
    // Over the thumbnail, right of the list.
    ASSERT_TRUE(program.Display().ReleaseButton(morze.line.x + morze.line.width + 60, morze.y, 1));
    ASSERT_TRUE(program.WaitForCaption(kMorze)) << program.Caption();
    ASSERT_TRUE(program.Press({"ctrl+u"}));
    EXPECT_EQ(storedRegistry(), registryWith(program.File("Tapety/morze.jpg")));
}

TEST_F(ListSelectionTest, CtrlClickOnThePictureAndAClickBelowTheLastLineLeaveItShown) {
    const LinePress las = pressOnLine("las.bmp", 1, "ctrl");
    ASSERT_TRUE(las.pressed);
    ASSERT_TRUE(program.Display().ReleaseButton(las.x, las.y, 1));
    const int below = las.y + 8 * las.line.height; // the list holds two lines
    ASSERT_TRUE(program.Display().PressButton(program.MainWindow(), las.x, below, 1));
    ASSERT_TRUE(program.Display().ReleaseButton(las.x, below, 1));
    ASSERT_TRUE(program.Press({"ctrl+u"}));
    EXPECT_EQ(storedRegistry(), registryWith(program.File("Tapety/las.bmp")));
    EXPECT_EQ(program.Caption(), kLas);
}

// Two pictures whose names the code page shows alike ("??.jpg") are both listed; each entry
// shows its own picture, named by its short name, and hands that picture over as the wallpaper.
TEST(ListNamesTest, TwoPicturesShownAlikeAreEachListedAndReached) {
    if (!vltest::PathExists("/usr/share/glib-2.0/schemas/org.gnome.desktop.background.gschema.xml"))
        GTEST_SKIP() << "needs gsettings-desktop-schemas";
    Pic32Program program;
    ASSERT_TRUE(program.Display().Started()) << program.Display().Why();
    program.MakeFolder("Tapety");
    program.Picture("Tapety/中国.jpg", "-size 300x200 xc:red");
    program.Picture("Tapety/日本.jpg", "-size 200x100 xc:blue");
    std::filesystem::create_directories(program.RegistryFolder());
    vltest::WriteFile(program.RegistryFile(), kRegistryBefore);
    ASSERT_TRUE(program.Start()) << program.Log();

    int listed = 0;
    vltest::WaitUntil(
        [&] {
            listed = 0;
            for (const vltest::AccessibleNode& node : program.Display().AccessibleTree(program.Pid()))
                listed += node.role == "list item" && node.name == "??.jpg" && node.showing;
            return listed == 2;
        },
        10000, 200);
    ASSERT_EQ(listed, 2);

    std::set<std::string> handedOver;
    std::string caption = program.Caption();
    for (const std::vector<std::string>& keys : {std::vector<std::string>{"Tab", "Down"}, {"Down"}}) {
        ASSERT_TRUE(program.Press(keys));
        const std::string before = caption;
        ASSERT_TRUE(vltest::WaitUntil([&] { return (caption = program.Caption()) != before; }, 10000, 50));
        const std::string name = caption.substr(std::string("VELT: ").size());
        EXPECT_NE(name.find('~'), std::string::npos) << caption;
        ASSERT_TRUE(program.Press({"ctrl+u"}));
        const std::string expected = registryWith(program.File("Tapety/" + name));
        EXPECT_TRUE(
            vltest::WaitUntil([&] { return vltest::ReadFile(program.RegistryFile()) == expected; }, 10000))
            << vltest::ReadFile(program.RegistryFile());
        std::string uri;
        vltest::WaitUntil(
            [&] {
                const std::string keyfile = vltest::ReadFile(program.GSettingsFile());
                const std::size_t at = keyfile.find("\npicture-uri='");
                if (at == std::string::npos)
                    return false;
                const std::size_t start = at + std::string("\npicture-uri='").size();
                uri = keyfile.substr(start, keyfile.find('\'', start) - start);
                return !handedOver.count(uri);
            },
            10000);
        handedOver.insert(uri);
    }
    auto uriOf = [&](const std::string& name) {
        return QUrl::fromLocalFile(QString::fromStdString(program.File(name))).toEncoded().toStdString();
    };
    EXPECT_EQ(handedOver, (std::set<std::string>{uriOf("Tapety/中国.jpg"), uriOf("Tapety/日本.jpg")}));
}

} // namespace
