// The browsing window on the offscreen platform: the states after start and after each kind
// of selection, the key table, the boxes when nothing is loaded, the wallpaper call.

#include "BrowsingForms.h"

#include <vcl/Application.h>
#include <vcl/testing/MessageBoxResponder.h>
#include <vcl/testing/UserInput.h>

#include <TestSupport.h>
#include <runtime/Cp1250.h>

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace vcl;
using namespace vl_pic32;
using rtl::operator""_w;

namespace {

// The fixture builds the pictures folder. las.bmp is 800 x 600, and a.bmpx is a byte copy of it
// under an extension the loader does not take. morze.jpg is 8 x 8, with a.jpeg as its copy.
// notatka.txt is not a picture.
class ImageFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The steps are joined by &&, so any step that fails makes the exit status non-zero and
        // stops the test before the forms are made.
        ASSERT_EQ(std::system(("mkdir -p " + dir.File("pics") + " && convert -size 800x600 xc:navy " +
                               dir.File("pics/las.bmp") + " && cp " + dir.File("pics/las.bmp") + " " +
                               dir.File("pics/a.bmpx") + " && convert -size 8x8 xc:red " +
                               dir.File("pics/morze.jpg") + " && cp " + dir.File("pics/morze.jpg") + " " +
                               dir.File("pics/a.jpeg"))
                                  .c_str()),
                  0);
        vltest::WriteFile(dir.File("pics/notatka.txt"), "x");
        pic32test::CreateBrowsingForms(dir.File("pics"));
    }
    void TearDown() override { pic32test::DestroyBrowsingForms(); }
    // The tests rely on SetItemIndex running FileListBox1Change, because the captions they check
    // change right after it.
    void select(const std::string& name) {
        TFileListBox* list = ImageForm->FileListBox1;
        const int index = list->Items().IndexOf(name);
        ASSERT_GE(index, 0) << name;
        list->SetItemIndex(index);
    }
    bool itemsEnabled() const {
        return ImageForm->Podglad1->Enabled() && ImageForm->Ustaw1->Enabled() &&
               ImageForm->Podglad2->Enabled() && ImageForm->Ustaw2->Enabled();
    }
    // This is not the negation of itemsEnabled: a mix of enabled and disabled items fails both
    // checks.
    bool itemsDisabled() const {
        return !ImageForm->Podglad1->Enabled() && !ImageForm->Ustaw1->Enabled() &&
               !ImageForm->Podglad2->Enabled() && !ImageForm->Ustaw2->Enabled();
    }

    vltest::TempDir dir{"vlpic32main"};
    // This member is declared after dir so that dir.File can name the folder where SetWallpaper
    // writes HKEY_CURRENT_USER.reg.
    vltest::ScopedEnv registry{"VL_REGISTRY", dir.File("registry")};
};

} // namespace

TEST_F(ImageFormTest, SelectionsMoveBetweenNoPictureAndPictureLoaded) {
    vcl::testing::MessageBoxResponder boxes;
    ImageForm->Show();
    EXPECT_EQ(ImageForm->Caption(), "VELT: ...");
    EXPECT_TRUE(itemsDisabled());
    // The 496 comes from SetClientWidth in TImageForm's constructor.
    EXPECT_EQ(ImageForm->ClientWidth(), 496);

    select("las.bmp");
    EXPECT_EQ(ImageForm->Caption(), "VELT: las.bmp (800 x 600) - 24bit color");
    EXPECT_EQ(ViewForm->Caption(), ImageForm->Caption());
    EXPECT_EQ(ViewForm->Image1->Picture().Graphic()->Image().constBits(),
              ImageForm->Image1->Picture().Graphic()->Image().constBits());
    EXPECT_TRUE(itemsEnabled());

    // A failed load keeps everything as it was; the dialog adds no full stop after ")".
    ImageForm->FilterComboBox1->SetItemIndex(1);
    // Index 1 is "All files (*.*)", so a.bmpx is listed. Selecting las.bmp first means the failed
    // load starts from a loaded picture.
    select("las.bmp");
    select("a.bmpx");
    // There is exactly one box, and the caption and menu items are still those of las.bmp, so the
    // failed load changed nothing.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes[0].text, "Unknown picture file extension (.bmpx)");
    EXPECT_EQ(boxes[0].caption, "vl_pic32");
    EXPECT_EQ(ImageForm->Caption(), "VELT: las.bmp (800 x 600) - 24bit color");
    EXPECT_TRUE(itemsEnabled());

    select("morze.jpg");
    EXPECT_EQ(ImageForm->Caption(), "VELT: morze.jpg");

    // Each name starts from morze.jpg being loaded, so the check shows that the selection clears
    // Image1, the preview and the menu items. The .jpeg extension is not taken as a picture here.
    for (const char* name : {"a.jpeg", "notatka.txt"}) {
        select("morze.jpg");
        select(name);
        EXPECT_EQ(ImageForm->Caption(), "VELT: ...") << name;
        EXPECT_EQ(ImageForm->Image1->Picture().Width(), 0);
        EXPECT_EQ(ViewForm->Image1->Picture().Width(), 0);
        EXPECT_TRUE(itemsDisabled());
    }
}

TEST_F(ImageFormTest, EnterWithNothingLoadedShowsTheNoticeAndTheWallpaperIsStored) {
    vcl::testing::MessageBoxResponder boxes;
    ImageForm->Show();
    // MyKeyDown takes the key by reference, so it needs a variable it can set to 0.
    WORD key = VK_RETURN;
    ImageForm->MyKeyDown(ImageForm->FileListBox1, key, {});
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes[0].text, "Najpierw wybierz tapetę (plik)"_w);
    EXPECT_EQ(boxes[0].caption, "Uwaga");
    // Type 0 is the plain box that ViewWallPaper asks for.
    EXPECT_EQ(boxes[0].type, 0u);

    // SetWallpaper needs a loaded picture, because with Width() 0 it shows the notice instead of
    // writing.
    select("las.bmp");
    ImageForm->SetWallpaper();
    EXPECT_NE(vltest::ReadFile(dir.File("registry/HKEY_CURRENT_USER.reg")).find("las.bmp"),
              std::string::npos);
}

TEST_F(ImageFormTest, KeyTable) {
    vcl::testing::MessageBoxResponder boxes;
    ImageForm->Show();
    select("las.bmp");
    struct Case {
        TWinControl* sender;
        WORD key;
        TShiftState shift;
        bool preview, consumed;
    };
    TWinControl* files = ImageForm->FileListBox1;
    // Shift plus Ctrl with Enter still opens the preview, because MyKeyDown turns away only Shift
    // alone and Ctrl alone. Alt alone makes it return before looking at the key.
    const Case cases[] = {
        {files, VK_RETURN, {}, true, true},
        {files, VK_RETURN, {ssShift}, false, false},
        {files, VK_RETURN, {ssCtrl}, false, false},
        {files, VK_RETURN, {ssShift, ssCtrl}, true, true},
        {files, VK_RETURN, {ssAlt}, false, false},
        {ImageForm->DirectoryListBox1, VK_RETURN, {}, false, false},
        {files, VK_ESCAPE, {ssAlt}, false, false},
        {files, 'G', {}, false, false},
    };
    for (const Case& c : cases) {
        // The preview is hidden before each case, so Visible reflects only that case's key.
        ViewForm->Hide();
        WORD key = c.key;
        ImageForm->MyKeyDown(c.sender, key, c.shift);
        EXPECT_EQ(ViewForm->Visible(), c.preview) << c.key;
        // A key set to 0 counts as consumed, and a key left as it was goes on to the control.
        EXPECT_EQ(key == 0, c.consumed) << c.key;
    }
    // None of the cases above reached Close.
    EXPECT_FALSE(Application->Terminated());
    // Esc with Shift is still handled, because only Alt alone is ignored.
    WORD esc = VK_ESCAPE;
    ImageForm->MyKeyDown(files, esc, {ssShift});
    EXPECT_EQ(esc, 0);
    EXPECT_EQ(boxes.Count(), 0);
}
