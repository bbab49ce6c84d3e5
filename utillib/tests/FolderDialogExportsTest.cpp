// The folder dialogs as a host calls them: the library loaded with dlopen into a program that
// runs Qt (on the offscreen platform), each dialog driven as a user drives it while the export
// waits, on real folders behind the drive table.

#include "HostLibrary.h"

#include <vcl/testing/ModalWindowResponder.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTreeWidget>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace hosttest;
using vcl::testing::ModalWindow;
using vcl::testing::ModalWindowResponder;
namespace fs = std::filesystem;

namespace {

// Windows virtual-key codes for Enter, Esc and the Down arrow, which ModalWindow::PressKey takes
// in place of Qt key values.
constexpr vcl::WORD VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_DOWN = 0x28;

// A picture's place under the build folder (build/<kind>/screenshots).
std::string Screenshot(const std::string& name) {
    // With VL_BIN_DIR unset the pictures go to ../screenshots relative to the current folder; the
    // fixture changes that folder, so the place then depends on which test runs.
    const char* bin = std::getenv("VL_BIN_DIR");
    const fs::path dir = fs::path(bin ? bin : ".") / ".." / "screenshots";
    // The folder must exist before SaveScreenshot writes into it; this std::filesystem overload
    // throws when it cannot be made.
    fs::create_directories(dir);
    return (dir / name).string();
}

// Two drives in a temporary folder, C: the current one.
class FolderDialogs : public ::testing::Test {
  protected:
    // Each test gets a fresh tree from mkdtemp, so tests never see each other's folders; VL_DRIVES
    // maps C: and D: onto its c and d subfolders, and the current folder is set to c so that
    // relative and empty start folders resolve below C:\.
    void SetUp() override {
        char pattern[] = "/tmp/vl_dialogs_XXXXXX";
        // A fatal failure here ends SetUp, and the test body is then not run.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Data holds .hidden, Inny and Sub in that byte order; the cases below reach Inny with one
        // Down and Sub with two, so they expect .hidden not to appear in either list.
        for (const char* folder : {"c/Data/Sub/Deep", "c/Data/Inny", "c/Data/.hidden", "c/Temp", "d/Dane"})
            fs::create_directories(root + "/" + folder);
        // Each file holds its own relative path; only the names matter, for the directory dialog's
        // file list.
        for (const char* file : {"c/Data/plik.txt", "c/Data/obraz.bmp"})
            std::ofstream(root + "/" + file) << file;
        // Overwrite is 1, so a VL_DRIVES value inherited from the environment is replaced, giving
        // "C=<root>/c;D=<root>/d".
        ASSERT_EQ(setenv("VL_DRIVES", ("C=" + root + "/c;D=" + root + "/d").c_str(), 1), 0);
        // The tests and the library both move the process's current folder, so it is saved here
        // and put back in TearDown.
        oldCwd = fs::current_path();
        fs::current_path(root + "/c");
    }
    // The current folder is restored before remove_all, because it may still lie inside the tree
    // being deleted.
    void TearDown() override {
        fs::current_path(oldCwd);
        unsetenv("VL_DRIVES");
        fs::remove_all(root);
    }
    // Turns a drive-relative path such as "c/Data" into the real folder under the temporary root.
    std::string Host(const std::string& relative) const { return root + "/" + relative; }
    std::string Cwd() const { return fs::current_path().string(); }

    std::string root;
    fs::path oldCwd;
    // Declared before the export pointers: members are initialised in declaration order, so the
    // library is loaded before their initialisers call Export.
    HostLibrary library;
    // decltype of the header's declaration keeps its calling convention, so each call through the
    // pointer matches the export as the header declares it.
    decltype(&::SelectFolder) selectFolder = library.Export<decltype(::SelectFolder)>("SelectFolder");
    decltype(&::SelectFolderVB) selectFolderVB = library.Export<decltype(::SelectFolderVB)>("SelectFolderVB");
    decltype(&::SelectFolderExt) selectFolderExt =
        library.Export<decltype(::SelectFolderExt)>("SelectFolderExt");
    decltype(&::GetLongPath) getLongPath = library.Export<decltype(::GetLongPath)>("GetLongPath");
};

// Gives the captions of the top-level items of the child named "Tree", or an empty vector when the
// window has no such child.
std::vector<std::string> TopTexts(ModalWindow& w) {
    std::vector<std::string> out;
    if (auto* tree = w.Child<QTreeWidget>("Tree"))
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out.push_back(tree->topLevelItem(i)->text(0).toStdString());
    return out;
}

// ---- The folder browser ----

TEST_F(FolderDialogs, SelectFolderReturnsTheChosenFolderOrNothing) {
    // One row per way of using the browser: the Root argument, the top items the tree must show,
    // what the user does, and the text the export must return.
    struct Case {
        const char* how;
        const char* root;
        std::vector<std::string> tops;
        std::function<void(ModalWindow&)> act;
        const char* result;
    } cases[] = {
        {"OK on the root", "C:\\Data", {"Data"}, [](ModalWindow& w) { w.ClickButton("OK"); }, "C:\\Data"},
        {"a subfolder by keys, Enter",
         "c:\\data",
         {"Data"},
         [](ModalWindow& w) {
             // With Root "C:\Data" the Data item is current, so one Down moves to its first listed
             // subfolder, Inny, and Enter accepts it.
             w.PressKey(VK_DOWN);
             w.PressKey(VK_RETURN);
         },
         "C:\\Data\\Inny"},
        {"the drives for an empty root",
         "",
         {"c (C:)", "d (D:)"},
         [](ModalWindow& w) {
             // One Down already lands on "c (C:)", as the next case shows, so no drive is current
             // when the drive list opens; the second Down reaches "d (D:)", giving "D:\".
             w.PressKey(VK_DOWN);
             w.PressKey(VK_DOWN);
             w.ClickButton("OK");
         },
         "D:\\"},
        {"the drives for a root that names no folder",
         "Data",
         {"c (C:)", "d (D:)"},
         [](ModalWindow& w) {
             // "Data" is relative and names no folder as a root, so the browser falls back to the
             // drive list, just as it does for "".
             w.PressKey(VK_DOWN);
             w.ClickButton("OK");
         },
         "C:\\"},
        {"Esc", "C:\\Data", {"Data"}, [](ModalWindow& w) { w.PressKey(VK_ESCAPE); }, ""},
        {"Cancel", "C:\\Data", {"Data"}, [](ModalWindow& w) { w.ClickButton("Cancel"); }, ""},
        {"close box", "C:\\Data", {"Data"}, [](ModalWindow& w) { w.ClickCloseBox(); }, ""},
    };
    // A new responder for each case, so its captions and counts cover one call only.
    for (const Case& c : cases) {
        std::vector<std::string> tops;
        std::string text;
        // The callback runs while the export is blocked in its modal dialog; it records the tree
        // before acting, and checks that the tree holds the focus when the dialog opens.
        ModalWindowResponder responder([&](ModalWindow& w) {
            tops = TopTexts(w);
            if (auto* tree = w.Child<QTreeWidget>("Tree")) {
                EXPECT_EQ(w.FocusWidget(), tree) << c.how;
            }
            c.act(w);
        });
        // Kept as a pointer, not copied: the last check in this loop calls GetLongPath, which
        // writes into the same buffer and overwrites this text, so every check of the text must
        // come before it.
        const char* result = selectFolder("Wybierz katalog danych", c.root);
        ASSERT_NE(result, nullptr) << c.how;
        EXPECT_STREQ(result, c.result) << c.how;
        EXPECT_EQ(tops, c.tops) << c.how;
        // Exactly one caption means the browser opened once and raised no other window.
        EXPECT_EQ(responder.Captions(), std::vector<std::string>{"Browse for Folder"}) << c.how;
        // No window the responder saw may still be open once the export has returned.
        EXPECT_EQ(responder.LeftOpen(), 0) << c.how;
        // The result lies in the buffer that the path exports share.
        EXPECT_EQ(getLongPath("C:\\x\\y", 1), result) << c.how;
    }
}

// Checks the one documented way the buffer changes: the folder and its 0 byte on a choice, and not
// a single byte otherwise.
TEST_F(FolderDialogs, SelectFolderVBFillsTheBufferOnlyWhenChosen) {
    struct Case {
        const char* how;
        std::function<void(ModalWindow&)> act;
        std::uint8_t result;
        const char* folder;
    } cases[] = {
        {"chosen",
         [](ModalWindow& w) {
             w.PressKey(VK_DOWN);
             w.PressKey(VK_DOWN);
             w.ClickButton("OK");
         },
         1, "C:\\Data\\Sub"},
        {"Esc", [](ModalWindow& w) { w.PressKey(VK_ESCAPE); }, 0, nullptr},
        {"Cancel", [](ModalWindow& w) { w.ClickButton("Cancel"); }, 0, nullptr},
        {"close box", [](ModalWindow& w) { w.ClickCloseBox(); }, 0, nullptr},
    };
    for (const Case& c : cases) {
        // 300 bytes is more than the 260 the export may write, so a write past that limit would
        // also show.
        std::array<char, 300> buffer;
        // XOR with the index gives neighbouring bytes different values, so a stray write of any
        // single value is unlikely to match the byte it lands on.
        for (std::size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<char>(0xA5 ^ i);
        const std::array<char, 300> before = buffer;
        ModalWindowResponder responder([&](ModalWindow& w) { c.act(w); });
        // The mask keeps only the low byte of the result, the only part the export defines.
        EXPECT_EQ(selectFolderVB("Katalog", "C:\\Data", buffer.data()) & 0xFF, c.result) << c.how;
        // One window per call: the browser, with no message box.
        EXPECT_EQ(responder.Count(), 1) << c.how;
        if (!c.folder) {
            EXPECT_EQ(buffer, before) << c.how; // byte for byte
            continue;
        }
        const std::size_t n = std::strlen(c.folder);
        // n + 1 bytes are compared, so the closing 0 byte is checked too; from Data, Down Down
        // passes Inny and stops on Sub.
        EXPECT_EQ(std::string(buffer.data(), n + 1), std::string(c.folder, n + 1)) << c.how;
        // Nothing after the text's 0 byte is written.
        EXPECT_TRUE(std::equal(buffer.begin() + static_cast<long>(n + 1), buffer.end(),
                               before.begin() + static_cast<long>(n + 1)))
            << c.how;
    }
}

// Equal minimum and maximum sizes mean the window cannot be resized; the screenshot keeps a
// picture of the browser for inspection.
TEST_F(FolderDialogs, TheBrowserLooksAsItShould) {
    ModalWindowResponder responder([&](ModalWindow& w) {
        QWidget* window = w.Widget();
        EXPECT_EQ(window->minimumSize(), window->maximumSize()); // not resizable
        EXPECT_TRUE(w.Button("OK")->isEnabled());
        EXPECT_TRUE(w.Button("Cancel")->isEnabled());
        EXPECT_TRUE(w.SaveScreenshot(Screenshot("SelectFolder.png")));
        w.PressKey(VK_ESCAPE);
    });
    EXPECT_STREQ(selectFolder("Wybierz katalog, do kt\xF3rego zostan\xB9 zapisane pliki:", "C:\\Data"), "");
    EXPECT_EQ(responder.Count(), 1);
}

// ---- Modal to the calling thread ----

TEST_F(FolderDialogs, TheHostsOtherWindowsAreDisabledWhileADialogIsOpen) {
    // hiddenWindow is never shown and disabledWindow is disabled by the host beforehand; the
    // dialogs may disable only shown, enabled windows, and must leave both of these as they found
    // them.
    QWidget mainWindow, toolWindow, disabledWindow, hiddenWindow;
    mainWindow.setWindowTitle("host");
    mainWindow.show();
    toolWindow.show();
    disabledWindow.show();
    disabledWindow.setEnabled(false);
    // One call per dialog export, each closed with Cancel; SelectFolderVB gets an empty Root,
    // which brings up the drive list.
    const std::function<void()> dialogs[] = {
        [&] { selectFolder("", "C:\\Data"); },
        [&] {
            char buffer[260];
            selectFolderVB("", "", buffer);
        },
        [&] { selectFolderExt("C:\\Data"); },
    };
    for (const auto& open : dialogs) {
        bool mainDuring = true, toolDuring = true, dialogDuring = false;
        ModalWindowResponder responder([&](ModalWindow& w) {
            mainDuring = mainWindow.isEnabled();
            toolDuring = toolWindow.isEnabled();
            // The modal dialog itself must stay enabled while the host's windows are disabled.
            dialogDuring = w.Widget()->isEnabled();
            w.ClickButton("Cancel");
        });
        open();
        EXPECT_EQ(responder.Count(), 1);
        EXPECT_FALSE(mainDuring);
        EXPECT_FALSE(toolDuring);
        EXPECT_TRUE(dialogDuring);
        EXPECT_TRUE(mainWindow.isEnabled());
        EXPECT_TRUE(toolWindow.isEnabled());
        EXPECT_FALSE(disabledWindow.isEnabled()); // the host's own choice stays
        EXPECT_TRUE(hiddenWindow.isEnabled());
        // The dialog is gone: only the host's windows are left.
        int windows = 0;
        // Any top-level widget other than the host's four would be a dialog that outlived its
        // export call.
        for (QWidget* w : QApplication::topLevelWidgets())
            windows +=
                w == &mainWindow || w == &toolWindow || w == &disabledWindow || w == &hiddenWindow ? 0 : 1;
        EXPECT_EQ(windows, 0);
    }
}

// ---- The directory dialog ----

std::string EditText(ModalWindow& w) {
    // The fallback text cannot equal any expected folder, so a missing edit makes the comparison
    // fail with a readable value.
    auto* edit = w.Child<QLineEdit>("DirEdit");
    return edit ? edit->text().toStdString() : "<no edit>";
}

// Types into the "Directory &Name:" edit, reached by its label's accelerator.
void TypeName(ModalWindow& w, const std::string& text) {
    // Alt+N is the accelerator of the "Directory &Name:" label; the asserts confirm it moved the
    // focus to the edit before typing.
    w.PressKey('N', {vcl::ssAlt});
    ASSERT_NE(w.FocusWidget(), nullptr);
    ASSERT_EQ(w.FocusWidget()->objectName().toStdString(), "DirEdit");
    auto* edit = w.Child<QLineEdit>("DirEdit");
    // With the old text selected, the typed text replaces it instead of being added to it.
    edit->selectAll();
    w.TypeText(text);
}

// Each row gives InitialDir, the folder the edit must show and the export must return, and where
// the host's current folder must end up.
TEST_F(FolderDialogs, SelectFolderExtStartsWhereItCan) {
    struct Case {
        const char* initialDir;
        const char* shown; // in the edit, and the current folder
        const char* hostCwd;
    } cases[] = {
        {"C:\\Data", "C:\\Data", "c/Data"},
        {"c:\\data\\sub\\", "C:\\Data\\Sub", "c/Data/Sub"},
        {"Data\\Sub", "C:\\Data\\Sub", "c/Data/Sub"}, // relative to the current folder
        {"D:\\Dane", "D:\\Dane", "d/Dane"},           // another drive
        {"D:\\brak\\nic", "D:\\", "d"},               // a missing folder: its drive's root
        {"Q:\\Data", "C:\\", "c"},                    // a drive the table lacks: where it was
        {"", "C:\\", "c"},                            // the current folder
        {"\\\\server\\share", "C:\\", "c"},           // no drive letter
    };
    for (const Case& c : cases) {
        // The previous case's dialog left the current folder where it opened, so each case starts
        // again from C:\.
        fs::current_path(root + "/c");
        std::string shown, focused;
        ModalWindowResponder responder([&](ModalWindow& w) {
            shown = EditText(w);
            focused = w.FocusWidget() ? w.FocusWidget()->objectName().toStdString() : "";
            w.ClickButton("OK");
        });
        const char* result = selectFolderExt(c.initialDir);
        EXPECT_EQ(shown, c.shown) << c.initialDir;
        EXPECT_STREQ(result, c.shown) << c.initialDir;
        EXPECT_EQ(focused, "DirList") << c.initialDir;
        // current_path comes back with links resolved, so the expected folder is made canonical
        // too, in case the temporary root lies behind a link.
        EXPECT_EQ(Cwd(), fs::canonical(Host(c.hostCwd)).string()) << c.initialDir;
        EXPECT_EQ(responder.Captions(), std::vector<std::string>{"Select Directory"}) << c.initialDir;
    }
}

// A folder the library returned, handed straight back in, is where the dialog starts.
TEST_F(FolderDialogs, ADialogStartsAtAFolderTheLibraryReturned) {
    // Each row opens a dialog on text the library returned, reads where the dialog started, and
    // cancels.
    struct Case {
        const char* how;
        std::function<const char*()> open;
        std::function<std::string(ModalWindow&)> start;
        const char* start_;
    } cases[] = {
        {"directory dialog", [&] { return selectFolderExt(getLongPath("C:\\Data\\Sub\\plik.txt", 1)); },
         [](ModalWindow& w) { return EditText(w); }, "C:\\Data\\Sub"},
        {"folder browser's root",
         [&] { return selectFolder("Katalog", getLongPath("C:\\Data\\Sub\\plik.txt", 1)); },
         [](ModalWindow& w) {
             const std::vector<std::string> tops = TopTexts(w);
             return tops.size() == 1 ? tops[0] : std::string("<several>");
         },
         "Sub"},
    };
    // GetLongPath with Mode 1 returns "C:\Data\Sub" in the buffer the dialogs themselves write to;
    // the export must read that argument before its own result overwrites the buffer.
    for (const Case& c : cases) {
        fs::current_path(root + "/c");
        std::string start;
        ModalWindowResponder responder([&](ModalWindow& w) {
            start = c.start(w);
            w.ClickButton("Cancel");
        });
        // Cancelled, both exports return "", which is the text at the library's own address.
        EXPECT_STREQ(c.open(), "") << c.how;
        EXPECT_EQ(start, c.start_) << c.how;
    }
}

TEST_F(FolderDialogs, SelectFolderExtLeavesTheCurrentFolderWhereTheListWent) {
    // The folder list has the focus: Down and Enter open the line below the open folder.
    struct Case {
        const char* how;
        const char* button;
        const char* result;
    } cases[] = {{"OK", "OK", "C:\\Data\\Inny"}, {"Cancel", "Cancel", ""}};
    // The dialog is closed by OK in one case and by Cancel in the other; the current folder must
    // end in Inny both times.
    for (const Case& c : cases) {
        fs::current_path(root + "/c");
        std::string shown;
        ModalWindowResponder responder([&](ModalWindow& w) {
            // From C:\Data, Down selects the line below the open folder, Inny, and Enter opens it;
            // opening is what moves the process's current folder.
            w.PressKey(VK_DOWN);
            w.PressKey(VK_RETURN);
            shown = EditText(w);
            w.ClickButton(c.button);
        });
        EXPECT_STREQ(selectFolderExt("C:\\Data"), c.result) << c.how;
        EXPECT_EQ(shown, "C:\\Data\\Inny") << c.how;
        // Not put back, whichever way the dialog closed.
        EXPECT_EQ(Cwd(), fs::canonical(Host("c/Data/Inny")).string()) << c.how;
    }
}

// The callback is reached twice: first for the directory dialog, then for the Confirm box that OK
// raises while that dialog is still open; the caption tells the two apart.
TEST_F(FolderDialogs, SelectFolderExtCreatesATypedFolderAfterYes) {
    std::vector<std::string> boxTexts;
    ModalWindowResponder responder([&](ModalWindow& w) {
        if (w.Caption() == "Confirm") {
            boxTexts.push_back(w.Text());
            EXPECT_NE(w.Button("&Yes"), nullptr);
            EXPECT_NE(w.Button("&No"), nullptr);
            EXPECT_TRUE(w.SaveScreenshot(Screenshot("SelectFolderExt-Confirm.png")));
            w.ClickButton("&Yes");
            return;
        }
        // Both Nowy and Dalej are missing, so Yes must create the folder together with its missing
        // parent.
        TypeName(w, "C:\\Data\\Nowy\\Dalej");
        // Enter here reaches OK as the default button, not as a press in the folder list.
        w.PressKey(VK_RETURN); // OK is the default button
    });
    EXPECT_STREQ(selectFolderExt("C:\\Data"), "C:\\Data\\Nowy\\Dalej");
    EXPECT_EQ(boxTexts, std::vector<std::string>{"The specified directory does not exist. Create it?"});
    EXPECT_EQ(responder.Captions(), (std::vector<std::string>{"Select Directory", "Confirm"}));
    EXPECT_TRUE(fs::is_directory(Host("c/Data/Nowy/Dalej")));
}

// After "&No" the dialog must still be open with the typed text kept; Cancel then returns "" and
// nothing is created.
TEST_F(FolderDialogs, SelectFolderExtStaysOpenAfterNo) {
    bool openAfterNo = false;
    int boxes = 0;
    ModalWindowResponder responder([&](ModalWindow& w) {
        if (w.Caption() == "Confirm") {
            ++boxes;
            w.ClickButton("&No");
            return;
        }
        TypeName(w, "C:\\Data\\Nowy");
        w.ClickButton("OK");
        // ClickButton returns only after the nested Confirm box has been answered, so this reads
        // the dialog's state after No.
        openAfterNo = w.Open();
        EXPECT_EQ(EditText(w), "C:\\Data\\Nowy"); // what the user typed is still there
        w.ClickButton("Cancel");
    });
    EXPECT_STREQ(selectFolderExt("C:\\Data"), "");
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(openAfterNo);
    EXPECT_FALSE(fs::exists(Host("c/Data/Nowy")));
}

// An empty name still raises the Confirm box (two windows in all), and answering Yes must create
// nothing and return "".
TEST_F(FolderDialogs, SelectFolderExtWithAnEmptyNameCreatesNothing) {
    ModalWindowResponder responder([&](ModalWindow& w) {
        if (w.Caption() == "Confirm") {
            w.ClickButton("&Yes");
            return;
        }
        TypeName(w, "");
        // The edit is cleared explicitly as well, so it is surely empty when OK is clicked.
        w.Child<QLineEdit>("DirEdit")->clear();
        w.ClickButton("OK");
    });
    // Counts every entry under the root before the call, so any file or folder created by it
    // changes the count afterwards.
    const auto before = std::distance(fs::recursive_directory_iterator(root), {});
    EXPECT_STREQ(selectFolderExt("C:\\Data"), "");
    EXPECT_EQ(responder.Count(), 2);
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(root), {}), before);
}

TEST_F(FolderDialogs, TheDirectoryDialogLooksAsItShould) {
    ModalWindowResponder responder([&](ModalWindow& w) {
        QWidget* window = w.Widget();
        // The expected size holds for 96 dpi, the offscreen platform's resolution.
        EXPECT_EQ(window->size(), QSize(424, 255)); // at the offscreen platform's 96 dpi
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Centred, give or take the frame the window system adds around it.
        EXPECT_LE(std::abs(window->geometry().center().x() - screen.center().x()), 4);
        // The tolerance of 4 pixels allows for a frame the window system may add around the
        // dialog.
        EXPECT_LE(std::abs(window->geometry().center().y() - screen.center().y()), 4);
        // "Ne&twork..." exists but is hidden; the file list is for looking only.
        ASSERT_NE(w.Button("Ne&twork..."), nullptr);
        EXPECT_TRUE(w.Button("Ne&twork...")->isHidden());
        for (const char* caption : {"OK", "Cancel", "&Help"})
            EXPECT_TRUE(w.Button(caption) && w.Button(caption)->isVisible()) << caption;
        auto* files = w.Child<QListWidget>("FileList");
        ASSERT_NE(files, nullptr);
        // The file list is disabled and lists only Data's files, sorted by name; the folder
        // .hidden is not among them.
        EXPECT_FALSE(files->isEnabled());
        std::vector<std::string> names;
        for (int i = 0; i < files->count(); ++i)
            names.push_back(files->item(i)->text().toStdString());
        EXPECT_EQ(names, (std::vector<std::string>{"obraz.bmp", "plik.txt"}));
        auto* drives = w.Child<QComboBox>("DriveList");
        ASSERT_NE(drives, nullptr);
        EXPECT_EQ(drives->count(), 2);
        // Two entries, one for each drive in VL_DRIVES, with C: current because the start folder
        // lies on it.
        EXPECT_EQ(drives->currentText().toStdString(), "c: [c]");
        EXPECT_TRUE(w.SaveScreenshot(Screenshot("SelectFolderExt.png")));

        // "&Help" asks for its topic; with no help file nothing opens and the dialog stays.
        const int windowsBefore = static_cast<int>(QApplication::topLevelWidgets().size());
        w.ClickButton("&Help");
        EXPECT_TRUE(w.Open());
        // Counts the visible top-level windows other than the dialog: zero means Help opened no
        // viewer or message box; together with the unchanged widget count, no hidden window was
        // left behind either.
        int visible = 0;
        for (QWidget* other : QApplication::topLevelWidgets())
            visible += other != window && other->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, 0);
        EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), windowsBefore);
        w.PressKey(VK_ESCAPE);
    });
    // Closed with Esc, the export returns "".
    EXPECT_STREQ(selectFolderExt("C:\\Data"), "");
    EXPECT_EQ(responder.Count(), 1);
    EXPECT_EQ(responder.LeftOpen(), 0);
}

} // namespace
