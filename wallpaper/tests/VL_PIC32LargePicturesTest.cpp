// VL_PIC32 with the pictures a camera gives: an 8000 x 6000 photo as JPEG and as a 24-bit
// bitmap loads with its caption and thumbnail, and a JPEG cut short in copying fails in the
// default error dialog with the decoder's message, the window keeping the picture it had.

#include "support/Pic32Program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using pic32test::Pic32Program;
using pic32test::PixelAt;

TEST(LargePicturesTest, CameraSizedPhotosLoadAndACutJpegFails) {
    Pic32Program program;
    ASSERT_TRUE(program.Display().Started()) << program.Display().Why();
    program.MakeFolder("Tapety");
    program.Picture("Tapety/duzy.bmp", "-size 8000x6000 xc:navy");
    program.Picture("Tapety/duzy.jpg", "-size 8000x6000 xc:white"); // a JPEG keeps white exact
    // A photo whose copy stopped half-way: the header and half of the picture's data.
    program.Picture("Tapety/urwany.jpg", "-size 300x200 -seed 5 plasma:fractal -quality 90");
    const std::string cut = program.File("Tapety/urwany.jpg");
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    ASSERT_TRUE(program.Start()) << program.Log();

    long last = -1;
    // The middle of the thumbnail in a screenshot of the browsing window, once it is `colour`.
    auto thumbnailIs = [&](long colour, const std::string& shotName) {
        const std::string shot = pic32test::ScreenshotFolder() + "/" + shotName;
        return vltest::WaitUntil(
            [&] {
                last = program.Display().Screenshot(program.MainWindow(), shot) ? PixelAt(shot, 401, 95) : -1;
                return last == colour;
            },
            20000, 200);
    };

    ASSERT_TRUE(program.Press({"Tab", "Down"}));
    EXPECT_TRUE(program.WaitForCaption("VELT: duzy.bmp (8000 x 6000) - 24bit color", 60000))
        << program.Caption() << "\n"
        << program.Log();
    EXPECT_TRUE(thumbnailIs(0x000080, "duzy-bmp.png")) << std::hex << last;

    ASSERT_TRUE(program.WaitForOnlyMainWindow());
    ASSERT_TRUE(program.Press({"Down"}));
    EXPECT_TRUE(program.WaitForCaption("VELT: duzy.jpg", 60000)) << program.Caption() << "\n"
                                                                 << program.Log();
    EXPECT_TRUE(thumbnailIs(0xFFFFFF, "duzy-jpg.png")) << std::hex << last;

    // The cut JPEG: the selection runs the handler twice (click, change), each time a box with
    // the decoder's message and the added full stop.
    ASSERT_TRUE(program.WaitForOnlyMainWindow());
    ASSERT_TRUE(program.Press({"Down"}));
    for (int box = 1; box <= 2; ++box) {
        const std::string error = program.WaitForBox("vl_pic32");
        ASSERT_NE(error, "") << "box " << box << ", caption " << program.Caption();
        EXPECT_TRUE(program.WaitForLabel("JPEG error: Premature end of JPEG file.")) << "box " << box;
        ASSERT_TRUE(program.Display().PressKey(error, "Return"));
        ASSERT_TRUE(program.WaitForWindowGone(error)) << "box " << box;
    }
    ASSERT_TRUE(program.WaitForOnlyMainWindow());
    EXPECT_EQ(program.Caption(), "VELT: duzy.jpg") << "the window keeps the picture it had";
    EXPECT_TRUE(thumbnailIs(0xFFFFFF, "po-urwanym.png")) << std::hex << last;
}

} // namespace
