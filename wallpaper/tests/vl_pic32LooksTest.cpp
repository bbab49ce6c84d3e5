// How the two windows look on the offscreen platform: an icon of each window's own, the folder
// list in whole lines, the menu's separator and bar, the file list's rows.

#include "BrowsingForms.h"

#include <vcl/Application.h>
#include <vcl/Graphic.h>

#include <TestSupport.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

using namespace vcl;
using namespace vl_pic32;

namespace {

class LooksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // More folders and files than the lists can show at once.
        for (int i = 0; i < 40; ++i) {
            dir.MakeFolder("pics/folder" + std::to_string(100 + i));
            vltest::WriteFile(dir.File("pics/p" + std::to_string(100 + i) + ".bmp"), "x");
        }
        pic32test::CreateBrowsingForms(dir.File("pics"));
        ImageForm->Show();
    }
    void TearDown() override { pic32test::DestroyBrowsingForms(); }

    vltest::TempDir dir{"vlpic32looks"};
};

TEST_F(LooksTest, EachWindowHasAnIconOfItsOwn) {
    ASSERT_NE(ImageForm->Icon(), nullptr);
    ASSERT_NE(ViewForm->Icon(), nullptr);
    const QImage browsing = ImageForm->Icon()->Image();
    const QImage preview = ViewForm->Icon()->Image();
    EXPECT_GE(browsing.width(), 16);
    EXPECT_GE(preview.width(), 16);
    EXPECT_NE(browsing, preview);
    EXPECT_FALSE(ImageForm->Widget()->windowIcon().isNull());
    EXPECT_FALSE(ViewForm->Widget()->windowIcon().isNull());
}

TEST_F(LooksTest, TheFolderListShowsWholeLines) {
    auto* folders = ImageForm->DirectoryListBox1->WidgetAs<QListWidget>();
    const int line = ImageForm->DirectoryListBox1->ItemHeight();
    ASSERT_GT(folders->count() * line, 260); // the list scrolls
    EXPECT_EQ(folders->viewport()->height() % line, 0) << folders->viewport()->height() << " / " << line;
    EXPECT_LE(ImageForm->DirectoryListBox1->Height(), 260);
    EXPECT_GT(ImageForm->DirectoryListBox1->Height(), 260 - line);
}

TEST_F(LooksTest, TheSeparatorIsALineWithoutText) {
    QAction* line = ImageForm->N1->QtAction();
    EXPECT_TRUE(line->isSeparator());
    EXPECT_EQ(line->text(), "");
}

TEST_F(LooksTest, TheMenuBarKeepsTheSystemsFontAndTheFormItsBoldOne) {
    EXPECT_TRUE(ImageForm->Widget()->font().bold());
    EXPECT_FALSE(ImageForm->MainMenu1->MenuBar()->font().bold());
    EXPECT_EQ(ImageForm->MainMenu1->MenuBar()->font().family(), QApplication::font("QMenuBar").family());
}

TEST_F(LooksTest, FileListRowsAreSmallIconRows) {
    ASSERT_GT(ImageForm->FileListBox1->Items().Count(), 20);
    const int row = ImageForm->FileListBox1->ItemHeight();
    EXPECT_GE(row, 15);
    EXPECT_LE(row, 18);
    // So about sixteen entries show in the list's height.
    EXPECT_GE(260 / row, 14);
}

} // namespace
