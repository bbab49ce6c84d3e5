// The open, save and picture dialogs on real folders, driven from inside their modal loop by
// keys and clicks as a user gives them.

#include <vcl/Application.h>
#include <vcl/Button.h>
#include <vcl/CheckBox.h>
#include <vcl/DirectoryListBox.h>
#include <vcl/Edit.h>
#include <vcl/FileDialogForm.h>
#include <vcl/FileListBox.h>
#include <vcl/FilterComboBox.h>
#include <vcl/Image.h>
#include <vcl/Label.h>
#include <vcl/OpenDialog.h>
#include <vcl/OpenPictureDialog.h>
#include <vcl/Panel.h>
#include <vcl/PicturePreviewPanel.h>
#include <vcl/SaveDialog.h>
#include <vcl/testing/MessageBoxResponder.h>
#include <vcl/testing/ModalWindowResponder.h>
#include <vcl/testing/UserInput.h>

#include <windows/Windows.h>

#include <QImage>
#include <QListWidget>
#include <QWidget>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

using namespace vcl;
using namespace vcl::testing;
namespace fs = std::filesystem;

namespace {

// Each row gives the text a user types, the folder the dialog has open and the full path expected.
// Relative names join the folder. A forward slash counts as a backslash. ".." stops at the drive
// root. A leading backslash goes to the root of the folder's drive or share. A bare drive letter
// on another drive gives that drive's root. The letter comes out upper case, and a doubled or
// trailing separator is dropped.
TEST(FileDialogFullPath, TypedNamesAgainstTheOpenFolder) {
    const struct {
        const char *typed, *folder, *full;
    } cases[] = {
        {"plik.txt", "C:\\Dane", "C:\\Dane\\plik.txt"},
        {"plik.txt", "C:\\", "C:\\plik.txt"},
        {"Pod\\plik.txt", "C:\\Dane", "C:\\Dane\\Pod\\plik.txt"},
        {"Pod/plik.txt", "C:\\Dane", "C:\\Dane\\Pod\\plik.txt"},
        {"..\\plik.txt", "C:\\Dane\\Pod", "C:\\Dane\\plik.txt"},
        {"..\\..\\..\\plik.txt", "C:\\Dane", "C:\\plik.txt"}, // never above the root
        {".\\a\\.\\b", "C:\\Dane", "C:\\Dane\\a\\b"},
        {"\\plik.txt", "C:\\Dane\\Pod", "C:\\plik.txt"},
        {"/plik.txt", "D:\\Dane", "D:\\plik.txt"},
        {"D:\\Inne\\plik.txt", "C:\\Dane", "D:\\Inne\\plik.txt"},
        {"d:\\Inne\\\\plik.txt", "C:\\Dane", "D:\\Inne\\plik.txt"},
        {"D:plik.txt", "C:\\Dane", "D:\\plik.txt"},       // another drive: its root
        {"c:plik.txt", "C:\\Dane", "C:\\Dane\\plik.txt"}, // the folder's own drive: the folder
        {"D:", "C:\\Dane", "D:\\"},
        {"\\\\serwer\\udzial\\plik.txt", "C:\\Dane", "\\\\serwer\\udzial\\plik.txt"},
        {"\\plik.txt", "\\\\serwer\\udzial\\x", "\\\\serwer\\udzial\\plik.txt"},
        {"Pod\\", "C:\\Dane", "C:\\Dane\\Pod"},
    };
    // The typed text and the folder go into each failure message, so a failing row can be told
    // apart from the others in the loop.
    for (const auto& c : cases)
        EXPECT_EQ(FileDialogFullPath(c.typed, c.folder), c.full) << c.typed << " in " << c.folder;
}

// The image is 100x100, and each row gives the picture's size, the three flags and the rectangle
// expected. For example, 400x100 proportional is larger than the image, so it scales to 100x25
// with top (100-25)/2 = 37 and bottom 62. 1000x1 would scale to a height of 0.1, so it is kept at
// one pixel with top (100-1)/2 = 49.
TEST(ImageDestRect, ProportionsKeptAndCentred) {
    const struct {
        int pictureW, pictureH;
        bool stretch, proportional, center;
        TRect dest;
    } cases[] = {
        {40, 20, false, false, false, {0, 0, 40, 20}},   // natural size from the corner
        {40, 20, false, false, true, {30, 40, 70, 60}},  // natural size, centred
        {40, 20, true, false, false, {0, 0, 100, 100}},  // stretched to fill exactly
        {40, 20, true, true, true, {0, 25, 100, 75}},    // wide: fits the width
        {20, 40, true, true, true, {25, 0, 75, 100}},    // tall: fits the height
        {20, 40, true, true, false, {0, 0, 50, 100}},    // fitted, from the corner
        {40, 20, false, true, true, {30, 40, 70, 60}},   // smaller, not stretched: as it is
        {400, 100, false, true, true, {0, 37, 100, 62}}, // larger: scaled down to fit
        {1000, 1, true, true, true, {0, 49, 100, 50}},   // never thinner than a pixel
    };
    auto* form = Application->CreateForm<TForm>();
    auto* image = new TImage(form);
    image->SetBounds(0, 0, 100, 100);
    for (const auto& c : cases) {
        QImage pixels(c.pictureW, c.pictureH, QImage::Format_RGB32);
        pixels.fill(Qt::red);
        // One temporary file is reused by every row and removed at the end of each pass, so no row
        // reads an earlier row's picture.
        const std::string path = (fs::temp_directory_path() / "vcl-destrect.bmp").string();
        ASSERT_TRUE(pixels.save(QString::fromStdString(path), "BMP"));
        image->Picture().LoadFromFile(win::WindowsPath(path));
        image->SetStretch(c.stretch);
        image->SetProportional(c.proportional);
        image->SetCenter(c.center);
        EXPECT_EQ(image->DestRect(), c.dest)
            << c.pictureW << "x" << c.pictureH << " " << c.stretch << c.proportional << c.center;
        fs::remove(path);
    }
    // Clears the forms the test created, so the next test does not find this form and its image.
    Application->ResetForTesting();
}

// Builds two fake drives under a temporary folder, a "c" and a "d" tree with text files, a bitmap
// and an icon. It maps them to the letters C and D through VL_DRIVES and starts every test in
// C:\Inne, so the tests can tell whether a dialog changed the current folder.
class FileDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        oldCwd = fs::current_path();
        for (const char* folder : {"c/Dane/Pod", "c/Inne", "d/Zdjecia"})
            fs::create_directories(root + "/" + folder);
        // Each file holds "tekst " and its own path, which gives list.txt a known size that the
        // save test checks is unchanged.
        for (const char* file : {"c/Dane/list.txt", "c/Dane/raport.doc", "c/Dane/notatka.txt",
                                 "c/Dane/szkic.emf", "c/Dane/rysunek.wmf", "d/Zdjecia/opis.txt"})
            std::ofstream(root + "/" + file) << "tekst " << file;
        // A 64x32 picture, with width twice its height, is what the picture tests expect in the
        // label, the preview width and the fitted rectangle.
        QImage wide(64, 32, QImage::Format_RGB32);
        wide.fill(Qt::darkCyan);
        ASSERT_TRUE(wide.save(QString::fromStdString(root + "/c/Dane/obraz.bmp"), "BMP"));
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(Qt::darkMagenta);
        ASSERT_TRUE(icon.save(QString::fromStdString(root + "/c/Dane/ikona.ico"), "ICO"));
        // Kept in an optional so the variable can be set here, once root is known, and held for
        // the whole test.
        driveTable.emplace("VL_DRIVES", "C=" + root + "/c;D=" + root + "/d");
        fs::current_path(root + "/c/Inne");
    }
    // The current folder is restored here, before the fixture's members (the temporary folder
    // among them) are destroyed, so the process is not left inside the folder being removed.
    void TearDown() override {
        Application->ResetForTesting();
        fs::current_path(oldCwd);
    }

    // The dialog's window, seen from inside its modal loop.
    static TFileDialogForm& formOf(TOpenDialog& dialog) {
        // The dialog has a form only while Execute runs; the tests check that it is null again
        // afterwards.
        EXPECT_NE(dialog.Form(), nullptr);
        return *dialog.Form();
    }
    // Returns the index of the first line equal to text, or -1 when no line matches.
    static int row(const TListBox& list, const std::string& text) {
        for (int i = 0; i < list.Items().Count(); ++i)
            if (list.Items()[i] == text)
                return i;
        return -1;
    }
    // Where a screenshot goes: beside the test program, in the build folder.
    static std::string shotPath(const std::string& name) {
        // /proc/self/exe resolves to the running test program, so screenshots land beside it
        // whatever the current folder is.
        return (fs::canonical("/proc/self/exe").parent_path() / ("screenshot-" + name + ".png")).string();
    }
    // Types the name into the edit (selected at open, so typing replaces it) and presses Enter.
    static void typeAndEnter(ModalWindow& window, const std::string& text) {
        window.TypeText(text);
        window.PressKey(VK_RETURN);
    }

    vltest::TempDir dir{"vclfd"};
    // root is initialised from dir, which works only because dir is declared before root.
    const std::string root = dir.Path();
    std::optional<vltest::ScopedEnv> driveTable;
    fs::path oldCwd;
};

TEST_F(FileDialogsTest, OpenWindowAsTheUserSeesIt) {
    TOpenDialog dialog(nullptr);
    // Each filter is a description and a mask separated by '|'. Three pairs here give three
    // entries, and the second one holds two masks.
    dialog.SetFilter("Teksty (*.txt)|*.txt|Dokumenty (*.doc;*.txt)|*.doc;*.txt|Wszystkie|*.*");
    dialog.SetInitialDir("C:\\Dane");
    bool seen = false;
    // The responder's function runs once the modal window is up, inside Execute's loop, so
    // everything it checks is the live dialog.
    ModalWindowResponder responder([&](ModalWindow& window) {
        TFileDialogForm& form = formOf(dialog);
        seen = true;
        EXPECT_EQ(window.Caption(), "Open");
        EXPECT_EQ(form.BorderStyle(), bsDialog);
        // Equal minimum and maximum sizes are how the fixed dialog border shows on the widget.
        EXPECT_EQ(form.Widget()->minimumSize(), form.Widget()->maximumSize()); // not resizable
        EXPECT_EQ(form.FileNameLabel->Caption(), "File &name:");
        EXPECT_EQ(form.FoldersLabel->Caption(), "&Folders:");
        EXPECT_EQ(form.TypeLabel->Caption(), "List files of &type:");
        EXPECT_EQ(form.DrivesLabel->Caption(), "Dri&ves:");
        EXPECT_EQ(form.OKButton->Caption(), "OK");
        EXPECT_TRUE(form.OKButton->Default());
        EXPECT_EQ(form.CancelButton->Caption(), "Cancel");
        EXPECT_FALSE(form.ReadOnlyCheck->Visible());
        EXPECT_EQ(form.FolderLabel->Caption(), "C:\\Dane");
        EXPECT_EQ(form.DirList->Directory(), "C:\\Dane");
        // The filter list, its first entry selected and the file list listing by its mask.
        ASSERT_EQ(form.FilterCombo->Count(), 3);
        EXPECT_EQ(form.FilterCombo->Description(0), "Teksty (*.txt)");
        EXPECT_EQ(form.FilterCombo->Description(1), "Dokumenty (*.doc;*.txt)");
        EXPECT_EQ(form.FilterCombo->Description(2), "Wszystkie");
        EXPECT_EQ(form.FilterCombo->ItemIndex(), 0);
        // Only the two .txt files of C:\Dane are listed, in name order; raport.doc and the
        // pictures are filtered out by the first mask.
        EXPECT_EQ(ListLines(*form.FileList), (std::vector<std::string>{"list.txt", "notatka.txt"}));
        EXPECT_EQ(form.FileNameEdit->Text(), "*.txt");
        EXPECT_TRUE(form.FileNameEdit->Focused());
        EXPECT_TRUE(window.SaveScreenshot(shotPath("open")));
        // Choosing another filter relists the folder with both masks and puts the new mask into
        // the edit.
        form.FilterCombo->SetItemIndex(1);
        EXPECT_EQ(ListLines(*form.FileList),
                  (std::vector<std::string>{"list.txt", "notatka.txt", "raport.doc"}));
        EXPECT_EQ(form.FileNameEdit->Text(), "*.doc;*.txt");
        window.ClickButton("Cancel");
    });
    // Cancel ends Execute with false, and the form is gone once it returns.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(seen);
    EXPECT_EQ(dialog.Form(), nullptr);
}

TEST_F(FileDialogsTest, OpenChoosesWhatIsTypedOrClicked) {
    const struct {
        const char* typed; // "" clicks "notatka.txt" in the file list and presses OK instead
        const char* chosen;
        // The cwd column is relative to the fixture's root, not a drive path.
        const char* cwd; // the current folder afterwards, host side below the root
    } cases[] = {
        {"list.txt", "C:\\Dane\\list.txt", "c/Dane"},
        {"brak.txt", "C:\\Dane\\brak.txt", "c/Dane"}, // a missing file is accepted
        {"LIST.TXT", "C:\\Dane\\LIST.TXT", "c/Dane"},
        {"Pod\\nowy.txt", "C:\\Dane\\Pod\\nowy.txt", "c/Dane/Pod"},
        {"..\\Inne\\x.dat", "C:\\Inne\\x.dat", "c/Inne"},
        {"D:\\Zdjecia\\opis.txt", "D:\\Zdjecia\\opis.txt", "d/Zdjecia"},
        {"  list.txt  ", "C:\\Dane\\list.txt", "c/Dane"},
        {"Brak\\plik.txt", "C:\\Dane\\Brak\\plik.txt", "c/Dane"}, // a missing folder: stays
        {"", "C:\\Dane\\notatka.txt", "c/Dane"},
    };
    for (const auto& c : cases) {
        // Each row starts from C:\Inne again, so the cwd column shows what this row's choice did.
        fs::current_path(root + "/c/Inne");
        TOpenDialog dialog(nullptr);
        dialog.SetFilter("Teksty|*.txt");
        dialog.SetInitialDir("C:\\Dane");
        ModalWindowResponder responder([&](ModalWindow& window) {
            TFileDialogForm& form = formOf(dialog);
            // An empty typed text takes the click path: clicking the list line fills the edit, and
            // OK accepts it.
            if (*c.typed) {
                typeAndEnter(window, c.typed);
            } else {
                ClickListLine(*form.FileList, row(*form.FileList, "notatka.txt"));
                EXPECT_EQ(form.FileNameEdit->Text(), "notatka.txt");
                ClickControl(*form.OKButton);
            }
        });
        // A missing file or folder is still accepted when it is typed, and its letter case is kept
        // as typed.
        ASSERT_TRUE(dialog.Execute()) << c.typed;
        EXPECT_EQ(dialog.FileName(), c.chosen) << c.typed;
        // Zero means no window was still open when the responder finished.
        EXPECT_EQ(responder.LeftOpen(), 0);
        // The current folder becomes the chosen file's folder, or stays at C:\Dane when that
        // folder does not exist.
        EXPECT_EQ(fs::current_path(), fs::path(root + "/" + c.cwd)) << c.typed;
    }
}

TEST_F(FileDialogsTest, TypedNamesThatKeepTheWindowOpen) {
    // A 300-character name, whose edit text is not checked afterwards.
    const std::string tooLong(300, 'x');
    const struct {
        const char* typed;
        const char* folder; // open afterwards
        const char* mask;   // of the file list afterwards
        const char* edit;   // text of the edit afterwards
        // Each row gives the folder and mask the dialog shows afterwards. A mask or folder name
        // only relists, while a missing folder with a mask, a bad character or an overlong name
        // brings one message box.
        int boxes;          // message boxes shown
    } cases[] = {
        {"*.doc", "C:\\Dane", "*.doc", "*.doc", 0},
        {"r*.*", "C:\\Dane", "r*.*", "r*.*", 0},
        {"Pod", "C:\\Dane\\Pod", "*.txt", "*.txt", 0},
        {"..", "C:\\", "*.txt", "*.txt", 0},
        {"D:", "D:\\", "*.txt", "*.txt", 0},
        {"D:\\Zdjecia\\*.*", "D:\\Zdjecia", "*.*", "*.*", 0},
        {"Brak\\*.txt", "C:\\Dane", "*.txt", "Brak\\*.txt", 1},
        {"zly|plik.txt", "C:\\Dane", "*.txt", "zly|plik.txt", 1},
        {"   ", "C:\\Dane", "*.txt", "   ", 0},
        {tooLong.c_str(), "C:\\Dane", "*.txt", nullptr, 1},
    };
    for (const auto& c : cases) {
        fs::current_path(root + "/c/Inne");
        TOpenDialog dialog(nullptr);
        dialog.SetFilter("Teksty|*.txt");
        dialog.SetInitialDir("C:\\Dane");
        // Each message box is answered OK and recorded, so it cannot block the loop.
        MessageBoxResponder boxes(win::IDOK);
        ModalWindowResponder responder([&](ModalWindow& window) {
            TFileDialogForm& form = formOf(dialog);
            typeAndEnter(window, c.typed);
            // None of these inputs closes the window, so it is closed with Esc after the checks,
            // and Execute returns false.
            EXPECT_TRUE(window.Open()) << c.typed;
            EXPECT_EQ(form.DirList->Directory(), c.folder) << c.typed;
            EXPECT_EQ(form.FileList->Mask(), c.mask) << c.typed;
            if (c.edit) {
                EXPECT_EQ(form.FileNameEdit->Text(), c.edit) << c.typed;
            }
            window.PressKey(VK_ESCAPE);
        });
        EXPECT_FALSE(dialog.Execute()) << c.typed;
        EXPECT_EQ(responder.LeftOpen(), 0);
        ASSERT_EQ(boxes.Count(), c.boxes) << c.typed;
        if (c.boxes) {
            // The message box carries the dialog's own title.
            EXPECT_EQ(boxes[0].caption, "Open");
        }
    }
}

TEST_F(FileDialogsTest, CancelledEveryWayLeavesTheNameAndChoosesNothing) {
    const char* ways[] = {"Cancel", "Esc", "close box"};
    // A std::string, so way == "Cancel" compares text rather than pointers.
    for (const std::string way : ways) {
        fs::current_path(root + "/c/Inne");
        TOpenDialog dialog(nullptr);
        dialog.SetInitialDir("C:\\Dane");
        dialog.SetFileName("stary.txt");
        ModalWindowResponder responder([&](ModalWindow& window) {
            TFileDialogForm& form = formOf(dialog);
            EXPECT_EQ(form.FileNameEdit->Text(), "stary.txt");
            // Moves the dialog to another folder before cancelling, to show that the folder change
            // outlives the cancel.
            form.DirList->SetDirectory("C:\\Dane\\Pod");
            if (way == "Cancel")
                window.ClickButton("Cancel");
            else if (way == "Esc")
                window.PressKey(VK_ESCAPE);
            else
                window.ClickCloseBox();
        });
        EXPECT_FALSE(dialog.Execute()) << way;
        // Cancelling in any of the three ways keeps the name that was set before Execute.
        EXPECT_EQ(dialog.FileName(), "stary.txt") << way;
        EXPECT_EQ(responder.Count(), 1);
        // The folder list made the last folder it opened the current one.
        EXPECT_EQ(fs::current_path(), fs::path(root + "/c/Dane/Pod")) << way;
    }
}

TEST_F(FileDialogsTest, NoChangeDirPutsTheCurrentFolderBack) {
    TOpenDialog dialog(nullptr);
    dialog.SetInitialDir("C:\\Dane");
    // With ofNoChangeDir the dialog still makes the initial folder current while it is open, then
    // puts the old folder back on return.
    dialog.SetOptions({ofHideReadOnly, ofNoChangeDir});
    ModalWindowResponder responder([&](ModalWindow& window) {
        EXPECT_EQ(fs::current_path(), fs::path(root + "/c/Dane"));
        typeAndEnter(window, "Pod\\a.txt");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "C:\\Dane\\Pod\\a.txt");
    EXPECT_EQ(fs::current_path(), fs::path(root + "/c/Inne"));
}

TEST_F(FileDialogsTest, StartFolderAndTitle) {
    // An empty title gives the default "Open" caption. An initial folder that cannot be found
    // gives the current folder.
    const struct {
        const char *initialDir, *title, *caption, *folder;
    } cases[] = {
        {"", "", "Open", "C:\\Inne"},                   // the current folder
        {"C:\\Brak", "Wczytaj", "Wczytaj", "C:\\Inne"}, // missing: the current folder
        {"d:\\zdjecia", "", "Open", "D:\\Zdjecia"},     // letter case as on disk
        {"..\\Dane", "", "Open", "C:\\Dane"},           // against the current folder
    };
    for (const auto& c : cases) {
        fs::current_path(root + "/c/Inne");
        TOpenDialog dialog(nullptr);
        dialog.SetInitialDir(c.initialDir);
        dialog.SetTitle(c.title);
        ModalWindowResponder responder([&](ModalWindow& window) {
            EXPECT_EQ(window.Caption(), c.caption);
            EXPECT_EQ(formOf(dialog).DirList->Directory(), c.folder) << c.initialDir;
            window.PressKey(VK_ESCAPE);
        });
        EXPECT_FALSE(dialog.Execute());
        EXPECT_EQ(responder.Count(), 1);
    }
}

TEST_F(FileDialogsTest, SaveAsksBeforeAnExistingFile) {
    // answer is what the message box responder replies, chosen is whether Execute should succeed,
    // and boxes is how many questions are expected.
    const struct {
        const char* typed;
        int answer;
        bool chosen;
        int boxes;
    } cases[] = {
        {"list.txt", win::IDYES, true, 1},
        {"list.txt", win::IDNO, false, 1}, // the window stays open; Esc then
        {"nowy.txt", win::IDNO, true, 0},  // a new file: no question
    };
    for (const auto& c : cases) {
        TSaveDialog dialog(nullptr);
        dialog.SetOptions({ofOverwritePrompt, ofHideReadOnly});
        dialog.SetInitialDir("C:\\Dane");
        dialog.SetFileName("propozycja.txt");
        MessageBoxResponder boxes(c.answer);
        ModalWindowResponder responder([&](ModalWindow& window) {
            TFileDialogForm& form = formOf(dialog);
            EXPECT_EQ(window.Caption(), "Save As");
            EXPECT_EQ(form.TypeLabel->Caption(), "Save file as &type:");
            EXPECT_EQ(form.FileNameEdit->Text(), "propozycja.txt");
            // The proposed name starts fully selected, so the typed text replaces it instead of
            // being appended.
            EXPECT_EQ(form.FileNameEdit->SelText(), "propozycja.txt");
            typeAndEnter(window, c.typed);
            // Chosen, the window closes once its loop has control again; "No" keeps it open.
            EXPECT_EQ(form.ModalResult(), c.chosen ? mrOk : mrNone);
            if (!c.chosen)
                window.PressKey(VK_ESCAPE);
        });
        EXPECT_EQ(dialog.Execute(), c.chosen) << c.typed << " " << c.answer;
        if (c.chosen) {
            EXPECT_EQ(dialog.FileName(), std::string("C:\\Dane\\") + c.typed);
        }
        ASSERT_EQ(boxes.Count(), c.boxes);
        if (c.boxes) {
            // The question names the full path of the existing file and takes the dialog's
            // caption.
            EXPECT_EQ(boxes[0].text, "C:\\Dane\\list.txt already exists.\nDo you want to replace it?");
            EXPECT_EQ(boxes[0].caption, "Save As");
            EXPECT_EQ(boxes[0].type, win::MB_YESNO | win::MB_ICONWARNING);
        }
        // Nothing was written.
        EXPECT_EQ(fs::file_size(root + "/c/Dane/list.txt"), std::string("tekst c/Dane/list.txt").size());
        EXPECT_FALSE(fs::exists(root + "/c/Dane/nowy.txt"));
    }
}

TEST_F(FileDialogsTest, SaveProposesANameWithItsFolder) {
    TSaveDialog dialog(nullptr);
    dialog.SetTitle("Zapisz raport");
    // A name that carries its own folder wins over the initial folder: the dialog opens D:\Zdjecia
    // and the edit holds only the file's name.
    dialog.SetFileName("D:\\Zdjecia\\raport.txt");
    dialog.SetInitialDir("C:\\Dane");
    ModalWindowResponder responder([&](ModalWindow& window) {
        EXPECT_EQ(window.Caption(), "Zapisz raport");
        EXPECT_EQ(formOf(dialog).DirList->Directory(), "D:\\Zdjecia");
        EXPECT_EQ(formOf(dialog).FileNameEdit->Text(), "raport.txt");
        EXPECT_TRUE(window.SaveScreenshot(shotPath("save")));
        // Enter accepts the proposed name as it is.
        window.PressKey(VK_RETURN);
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "D:\\Zdjecia\\raport.txt");
    // Accepting makes the chosen file's folder current, so the host folder is d/Zdjecia.
    EXPECT_EQ(fs::current_path(), fs::path(root + "/d/Zdjecia"));
}

TEST_F(FileDialogsTest, PicturePanelFollowsTheSelection) {
    // label is the picture label's caption after the click, and picture is whether a picture
    // loaded. The .emf and .wmf files hold only text, so like notatka.txt they give no picture.
    const struct {
        const char* file;
        const char* label;
        bool picture;
    } cases[] = {
        {"obraz.bmp", " (64x32)", true},    {"ikona.ico", " (32x32)", true},
        {"notatka.txt", "Picture:", false}, {"szkic.emf", "Picture:", false},
        {"rysunek.wmf", "Picture:", false}, {"aparat.bmp", " (8000x6000)", true},
    };
    // A camera's 48 megapixels as a 24-bit bitmap (black): the header, then the rows.
    {
        // A standard 54-byte BMP header, with 32-bit values written little-endian by put32, as the
        // format requires.
        std::string head(54, '\0');
        auto put32 = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                head[at + i] = static_cast<char>(v >> (8 * i));
        };
        // 8000 pixels of 3 bytes make rows of 24000 bytes, already a multiple of 4, so there is no
        // row padding: 144,000,000 bytes, which fits in 32 bits.
        const std::uint32_t pixelBytes = 8000 * 3 * 6000;
        head[0] = 'B', head[1] = 'M';
        // These are the file size, pixel data offset, info header size, width and height, at their
        // standard BMP offsets.
        put32(2, 54 + pixelBytes), put32(10, 54), put32(14, 40), put32(18, 8000), put32(22, 6000);
        // One plane, 24 bits per pixel.
        head[26] = 1, head[28] = 24;
        put32(34, pixelBytes);
        const std::string path = root + "/c/Dane/aparat.bmp";
        std::ofstream(path, std::ios::binary) << head;
        // Extending the file with zeros supplies all the black rows without building them in
        // memory.
        fs::resize_file(path, 54 + pixelBytes);
    }
    TOpenPictureDialog dialog(nullptr);
    dialog.SetFilter("Wszystkie|*.*");
    dialog.SetInitialDir("C:\\Dane");
    ModalWindowResponder responder([&](ModalWindow& window) {
        TFileDialogForm& form = formOf(dialog);
        TPicturePreviewPanel* panel = dialog.PreviewPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(window.Caption(), "Open");
        // Nothing selected yet.
        EXPECT_EQ(panel->PictureLabel->Caption(), "Picture:");
        EXPECT_EQ(panel->PaintPanel->Caption(), "(None)");
        EXPECT_FALSE(panel->PreviewButton->Enabled());
        // The preview panel sits to the right of the OK button.
        EXPECT_GE(panel->Left(), form.OKButton->Left() + form.OKButton->Width());
        for (const auto& c : cases) {
            // Each click selects a file, and the panel is read right after, with no wait.
            ClickListLine(*form.FileList, row(*form.FileList, c.file));
            EXPECT_EQ(panel->PictureLabel->Caption(), c.label) << c.file;
            EXPECT_EQ(panel->PaintPanel->Caption(), c.picture ? "" : "(None)") << c.file;
            EXPECT_EQ(panel->PreviewButton->Enabled(), c.picture) << c.file;
            EXPECT_EQ(panel->HasPicture(), c.picture) << c.file;
            if (std::string(c.file) == "obraz.bmp") {
                // Scaled to the area's width, proportions kept, centred.
                const TRect dest = panel->Image->DestRect();
                // A 64x32 picture fitted to the area's width gets half that width as its height,
                // centred vertically.
                EXPECT_EQ(dest.Width(), panel->Image->Width());
                EXPECT_EQ(dest.Height(), panel->Image->Width() / 2);
                EXPECT_EQ(dest.Top, (panel->Image->Height() - dest.Height()) / 2);
                EXPECT_TRUE(window.SaveScreenshot(shotPath("picture")));
            }
        }
        // A folder change lists anew: nothing selected, no picture.
        ClickListLine(*form.FileList, row(*form.FileList, "obraz.bmp"));
        // Changing the folder while obraz.bmp is selected must clear the label and disable Preview
        // again.
        form.DirList->SetDirectory("C:\\Dane\\Pod");
        EXPECT_EQ(panel->PictureLabel->Caption(), "Picture:");
        EXPECT_FALSE(panel->PreviewButton->Enabled());
        window.PressKey(VK_ESCAPE);
    });
    EXPECT_FALSE(dialog.Execute());
    // The panel exists only while the dialog runs.
    EXPECT_EQ(dialog.PreviewPanel(), nullptr);
}

TEST_F(FileDialogsTest, PreviewOpensThePictureInAWindowOfItsOwn) {
    TOpenPictureDialog dialog(nullptr);
    dialog.SetFilter("Bitmaps (*.bmp)|*.bmp");
    dialog.SetInitialDir("C:\\Dane");
    bool previewed = false;
    ModalWindowResponder responder([&](ModalWindow& window) {
        // The responder is called for every modal window, so the Preview window arrives here
        // nested inside the Open dialog's own call.
        if (window.Caption() == "Preview") {
            TForm* preview = dialog.PreviewPanel()->PreviewForm();
            ASSERT_NE(preview, nullptr);
            // The picture is taken as the preview form's first component.
            auto* image = dynamic_cast<TImage*>(preview->Components(0));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->Picture().Width(), 64);
            EXPECT_EQ(image->DestRect().Width(), image->Width()); // fitted to the window
            EXPECT_FALSE(formOf(dialog).Widget()->isEnabled());   // the dialog waits below it
            EXPECT_TRUE(window.SaveScreenshot(shotPath("preview")));
            previewed = true;
            window.PressKey(VK_ESCAPE);
            return;
        }
        TFileDialogForm& form = formOf(dialog);
        ClickListLine(*form.FileList, row(*form.FileList, "obraz.bmp"));
        // The click returns only after the nested Preview window has been closed by Esc, so
        // previewed is already true and the preview form is gone.
        ClickControl(*dialog.PreviewPanel()->PreviewButton);
        EXPECT_TRUE(previewed);
        EXPECT_TRUE(form.Widget()->isEnabled());
        EXPECT_EQ(dialog.PreviewPanel()->PreviewForm(), nullptr);
        window.PressKey(VK_RETURN);
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "C:\\Dane\\obraz.bmp");
    // Open came first and Preview second, and both were closed.
    EXPECT_EQ(responder.Captions(), (std::vector<std::string>{"Open", "Preview"}));
    EXPECT_EQ(responder.LeftOpen(), 0);
}

} // namespace
