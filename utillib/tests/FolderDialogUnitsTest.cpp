// The folder dialogs from the inside: the directory dialog's rules as plain functions, its
// captions and its help request, and the error mode while the folder browser is open
// (offscreen).

#include "SelectDirectoryForm.h"
#include "vl_lib32.h"

#include <vcl/Application.h>
#include <vcl/testing/ModalWindowResponder.h>
#include <windows/ErrorMode.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace VL_LIB32;
using vcl::testing::ModalWindow;
using vcl::testing::ModalWindowResponder;
namespace fs = std::filesystem;

namespace {

// Each case is a design length and a screen density in dots per inch. At 96 the length is kept,
// and other densities scale it in proportion and round: 255 at 120 is 318.75, giving 319; 11 at
// 144 is 16.5, giving 17; 424 at 72 gives 318. A density of 0 returns the length unchanged.
TEST(DirectoryDialogRules, LengthsScaleWithTheScreenDensity) {
    struct Case {
        int length, dpi, scaled;
    } cases[] =
        {
            {424, 96, 424},  {255, 96, 255},  {424, 120, 530}, {255, 120, 319},
            {424, 144, 636}, {255, 144, 383}, {424, 192, 848}, {11, 120, 14},
            {11, 144, 17},   {424, 72, 318},  {424, 0, 424}, // no density known: as designed
        };
    // The streamed length and density name the failing case, since one test runs every case.
    for (const Case& c : cases)
        EXPECT_EQ(ScaledLength(c.length, c.dpi), c.scaled) << c.length << " at " << c.dpi;
}

// A relative folder is joined to the given current folder, and ".." is left in place. A root
// current folder adds no second backslash. Absolute and UNC paths come back as given, and a
// leading backslash takes the current folder's drive. "X:name" takes the current folder only when
// X is that folder's drive, and otherwise that drive's root. An empty folder gives the current
// folder itself.
TEST(DirectoryDialogRules, StartFolderIsExpandedAgainstTheCurrentFolder) {
    struct Case {
        const char *dir, *current, *full;
    } cases[] = {
        {"C:\\Data", "C:\\Work", "C:\\Data"},
        {"C:/Data", "C:\\Work", "C:/Data"},
        {"Data", "C:\\Work", "C:\\Work\\Data"},
        {"Data\\Sub", "C:\\", "C:\\Data\\Sub"},
        {"..\\Data", "C:\\Work", "C:\\Work\\..\\Data"},
        {"\\Data", "D:\\Work", "D:\\Data"},
        {"C:Data", "C:\\Work", "C:\\Work\\Data"}, // the current drive: its current folder
        {"D:Data", "C:\\Work", "D:\\Data"},       // another drive: its root
        {"\\\\server\\share", "C:\\Work", "\\\\server\\share"},
        {"", "C:\\Work", "C:\\Work"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FullFolderPath(c.dir, c.current), c.full) << c.dir << " in " << c.current;
}

// Each test gets a fresh folder under /tmp with a Data subfolder, and the drive table maps that
// folder to C:, so "C:\Data" names a real folder.
class DirectoryDialogForm : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vl_dirdlg_XXXXXX";
        // mkdtemp fills in the XXXXXX in place. A fatal failure here ends SetUp, and the test body
        // does not run.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root + "/Data");
        // The final 1 replaces any VL_DRIVES value already in the environment.
        setenv("VL_DRIVES", ("C=" + root).c_str(), 1);
        oldCwd = fs::current_path();
        fs::current_path(root);
    }
    void TearDown() override {
        // The help handler captures a local of the test by reference, so it is cleared before that
        // local goes away.
        vcl::Application->OnHelp = nullptr;
        vcl::Application->ResetForTesting();
        // The process leaves the temporary folder before remove_all deletes it.
        fs::current_path(oldCwd);
        unsetenv("VL_DRIVES");
        fs::remove_all(root);
    }
    std::string root;
    fs::path oldCwd;
};

TEST_F(DirectoryDialogForm, CaptionsAndAccelerators) {
    TSelectDirectoryForm form(nullptr);
    EXPECT_EQ(form.Caption(), "Select Directory");
    // An ampersand in a caption marks the next letter as the accelerator. The labels with one also
    // name the control that takes focus, which the checks below confirm.
    const std::pair<vcl::TLabel*, const char*> labels[] = {
        {form.DirLabel, "Directory &Name:"},
        {form.DirListLabel, "&Directories:"},
        {form.FileListLabel, "&Files: (*.*)"},
        {form.DriveLabel, "D&rives:"},
    };
    for (const auto& [label, caption] : labels)
        EXPECT_EQ(label->Caption(), caption);
    EXPECT_EQ(form.DirLabel->FocusControl(), form.DirEdit);
    EXPECT_EQ(form.DirListLabel->FocusControl(), form.DirList);
    EXPECT_EQ(form.DriveLabel->FocusControl(), form.DriveList);
    const std::pair<vcl::TButton*, const char*> buttons[] = {{form.NetButton, "Ne&twork..."},
                                                             {form.OKButton, "OK"},
                                                             {form.CancelButton, "Cancel"},
                                                             {form.HelpButton, "&Help"}};
    for (const auto& [button, caption] : buttons)
        EXPECT_EQ(button->Caption(), caption);
    EXPECT_TRUE(form.OKButton->Default());
    EXPECT_TRUE(form.CancelButton->Cancel());
    EXPECT_FALSE(form.NetButton->Visible());
    // Only the file list is drawn in grey text. Its label stays enabled and keeps the form's
    // colour.
    EXPECT_EQ(form.FileList->Font().Color(), vcl::clGrayText);
    EXPECT_TRUE(form.FileListLabel->Enabled());
    EXPECT_EQ(form.FileListLabel->Font().Color(), form.Font().Color()); // only the list is grey
    // 424 by 255 are the design lengths that ScaledLength keeps at 96 dpi.
    EXPECT_EQ(form.ClientWidth(), 424);
    EXPECT_EQ(form.ClientHeight(), 255);
}

TEST_F(DirectoryDialogForm, HelpAsksForTopic1000) {
    std::vector<int> asked;
    vcl::Application->OnHelp = [&](int context) {
        asked.push_back(context);
        return true;
    };
    // The responder answers the dialog once SelectDirectory shows it modally.
    ModalWindowResponder responder([&](ModalWindow& w) {
        w.ClickButton("&Help");
        // Asking for help leaves the dialog open, so Cancel still has to close it, and
        // SelectDirectory then gives no folder.
        EXPECT_TRUE(w.Open());
        w.ClickButton("Cancel");
    });
    EXPECT_EQ(SelectDirectory("C:\\Data"), std::nullopt);
    // Exactly one help request is expected, carrying the dialog's topic.
    EXPECT_EQ(asked, std::vector<int>{SelectDirectoryHelpTopic});
    EXPECT_EQ(SelectDirectoryHelpTopic, 1000);
}

TEST_F(DirectoryDialogForm, TheBrowserRunsWithCriticalErrorsFailingQuietly) {
    // A known starting mode of 0 makes it possible to check that the mode is restored after the
    // browser closes.
    win::SetErrorMode(0);
    win::UINT during = 0;
    ModalWindowResponder responder([&](ModalWindow& w) {
        // This is read inside the responder, while the browser is still showing.
        during = win::GetErrorMode();
        w.ClickButton("OK");
    });
    EXPECT_EQ(BrowseForFolder("Katalog", "C:\\Data"), "C:\\Data");
    // Only the fail-critical-errors flag is set while the browser runs, and the earlier mode is
    // back once the call returns.
    EXPECT_EQ(during, win::SEM_FAILCRITICALERRORS);
    EXPECT_EQ(win::GetErrorMode(), 0u);
    // The module strings hold the call's texts.
    EXPECT_EQ(rtl::LStrView(CaptionText), "Katalog");
    EXPECT_EQ(rtl::LStrView(RootText), "C:\\Data");
    EXPECT_EQ(rtl::LStrView(FolderText), "C:\\Data");
}

} // namespace
