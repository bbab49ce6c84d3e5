// Windows-form paths onto the host: drive table, separators, letter case, code page.

#include <windows/FileReplace.h>
#include <windows/Windows.h>

#include "TestSupport.h"
#include <runtime/Cp1250.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

using vltest::ScopedEnv;
using vltest::TempDir;

using namespace rtl;

namespace {

class Paths : public ::testing::Test {
  protected:
    // Readme.txt and README.TXT differ only in case, so lookups must choose between them. The
    // Polish names are stored as UTF-8, while the lookups give them through the _w literal.
    void SetUp() override {
        dir.Write("folder/FILE.TXT", "x");
        dir.Write("Readme.txt", "exact");
        dir.Write("README.TXT", "upper");
        dir.Write("Dokumenty/Łódź/Zażółć gęślą.txt", "pl"); // UTF-8 on disk
        dir.MakeFolder("data/Sub");
    }
    TempDir dir;
    // C is the temporary folder and D its data subfolder. D is written with a lowercase letter, a
    // colon and a trailing slash, and the D rows below still resolve.
    ScopedEnv drives{"VL_DRIVES", "C=" + dir.Path() + ";d:=" + dir.Path() + "/data/"};
};

struct PathCase {
    std::string windows;
    // Appended straight to dir.Path(), so it starts with "/", or is empty for the folder itself.
    std::string host; // relative to the temporary folder
};

class PathMapping : public Paths, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathMapping, FindsTheHostEntry) {
    EXPECT_EQ(win::HostPath(GetParam().windows), dir.Path() + GetParam().host);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PathMapping,
    ::testing::Values(PathCase{"C:\\folder\\FILE.TXT", "/folder/FILE.TXT"},
                      PathCase{"c:\\FOLDER\\file.txt", "/folder/FILE.TXT"},
                      PathCase{"C:/folder\\File.Txt", "/folder/FILE.TXT"},
                      PathCase{"C:\\\\folder\\\\file.txt", "/folder/FILE.TXT"},
                      PathCase{"C:\\folder\\..\\FOLDER\\.\\file.txt", "/folder/FILE.TXT"},
                      PathCase{"C:\\..\\..\\folder\\file.txt", "/folder/FILE.TXT"},
                      // exact spelling wins; otherwise the first in byte order
                      PathCase{"C:\\Readme.txt", "/Readme.txt"}, PathCase{"C:\\README.TXT", "/README.TXT"},
                      PathCase{"C:\\readme.txt", "/README.TXT"},
                      // Windows-1250 names find their UTF-8 form, letter case ignored
                      PathCase{"C:\\dokumenty\\ŁÓDŹ\\ZAŻÓŁĆ GĘŚLĄ.TXT"_w, "/Dokumenty/Łódź/Zażółć gęślą.txt"},
                      PathCase{"C:\\Dokumenty\\łódź\\nowy.txt"_w, "/Dokumenty/Łódź/nowy.txt"},
                      // what does not exist stays as written, in UTF-8
                      PathCase{"C:\\Nowy\\Łąka\\Plik.txt"_w, "/Nowy/Łąka/Plik.txt"},
                      PathCase{"D:\\sub", "/data/Sub"}, PathCase{"d:\\", "/data"}, PathCase{"C:\\", ""}));

// A drive letter without a separator after it names the current folder of that drive: the
// process's own when it lies on that drive, else the drive's root.
struct DriveRelativeCase {
    std::string current; // the process's folder, relative to the temporary folder
    std::string windows;
    std::string host; // relative to the temporary folder
};

class DriveRelative : public Paths, public ::testing::WithParamInterface<DriveRelativeCase> {};

TEST_P(DriveRelative, NamesTheDrivesCurrentFolder) {
    const DriveRelativeCase& c = GetParam();
    // The process's folder is saved and restored around the lookup, because chdir would otherwise
    // carry into later tests in the same process.
    char buf[4096];
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    ASSERT_EQ(::chdir(dir.File(c.current).c_str()), 0);
    const std::string host = win::HostPath(c.windows);
    ASSERT_EQ(::chdir(buf), 0);
    // The comparison runs only after the folder has been restored.
    EXPECT_EQ(host, dir.Path() + c.host);
}

// With the process in /folder on C, "C:out.zip" is relative to it, while "D:out.zip" goes to D's
// root. ".." climbs from there but stops at the drive root, so "C:..\..\..\x.zip" gives /x.zip.
// With the process in data/Sub, which lies on D, D's relative names start there, while "C:out.zip"
// uses C's root.
INSTANTIATE_TEST_SUITE_P(Table, DriveRelative,
                         ::testing::Values(DriveRelativeCase{"folder", "C:out.zip", "/folder/out.zip"},
                                           DriveRelativeCase{"folder", "c:file.txt", "/folder/FILE.TXT"},
                                           DriveRelativeCase{"folder", "C:", "/folder"},
                                           DriveRelativeCase{"folder", "C:..\\readme.txt", "/README.TXT"},
                                           DriveRelativeCase{"folder", "C:..\\..\\..\\x.zip", "/x.zip"},
                                           DriveRelativeCase{"folder", "C:\\out.zip", "/out.zip"},
                                           DriveRelativeCase{"folder", "D:out.zip", "/data/out.zip"},
                                           DriveRelativeCase{"data/Sub", "D:out.zip", "/data/Sub/out.zip"},
                                           DriveRelativeCase{"data/Sub", "d:..\\..\\x.zip", "/data/x.zip"},
                                           DriveRelativeCase{"data/Sub", "C:out.zip", "/out.zip"}));

// Names found letter case ignored stay right while the folder changes, through this layer or
// behind its back: each step changes the folder "box", then a name is looked up there.
TEST_F(Paths, NamesFollowTheFolderAsItChanges) {
    // The change applied to "box" before each lookup: a host write (Outside), a host unlink or
    // rename, a file made through WriteNewFile, or a ReplaceFileContent of the mapped path.
    enum Change { None, Outside, RemoveOutside, RenameOutside, NewFile, Replace };
    // An empty box gives the name as asked (first row). After Plik.ZIP is renamed outside to
    // inny.zip, PLIK.zip no longer finds it, and it finds it again once renamed back. With both
    // A.TXT and a.TXT present, a.txt finds A.TXT, first in byte order. After A.TXT is unlinked, it
    // finds a.TXT.
    struct Step {
        Change change;
        const char* name;  // what the change makes or removes
        const char* other; // the new name of a rename
        const char* lookUp;
        const char* found; // host name below "box"
    } steps[] = {
        {None, "", "", "a.txt", "a.txt"},
        {Outside, "A.TXT", "", "a.txt", "A.TXT"},
        {Outside, "Nowy.zip", "", "NOWY.ZIP", "Nowy.zip"},
        {NewFile, "Plik.ZIP", "", "plik.zip", "Plik.ZIP"},
        {RenameOutside, "Plik.ZIP", "inny.zip", "PLIK.zip", "PLIK.zip"},
        {RenameOutside, "inny.zip", "Plik.ZIP", "PLIK.zip", "Plik.ZIP"},
        {Outside, "a.TXT", "", "a.txt", "A.TXT"},
        {RemoveOutside, "A.TXT", "", "a.txt", "a.TXT"},
        {Replace, "nowy.zip", "", "NOWY.zip", "Nowy.zip"},
        {NewFile, "B.txt", "", "b.TXT", "B.txt"},
        {RemoveOutside, "B.txt", "", "b.TXT", "b.TXT"},
        {RemoveOutside, "a.TXT", "", "A.txt", "A.txt"},
    };
    dir.MakeFolder("box");
    for (const Step& s : steps) {
        // All steps run in one test, so each failure is labelled with the step's name and lookup.
        SCOPED_TRACE(std::string(s.name) + " then " + s.lookUp);
        const std::string host = dir.File(std::string("box/") + s.name);
        switch (s.change) {
        case None:
            break;
        case Outside:
            vltest::WriteFile(host, "made outside");
            break;
        case RemoveOutside:
            ASSERT_EQ(::unlink(host.c_str()), 0);
            break;
        case RenameOutside:
            ASSERT_EQ(::rename(host.c_str(), dir.File(std::string("box/") + s.other).c_str()), 0);
            break;
        case NewFile:
            // The callback takes an int, does nothing and returns true. The file is still made
            // through this layer, so the next lookup must see it.
            ASSERT_TRUE(win::WriteNewFile(std::string("C:\\box\\") + s.name, [](int) { return true; }));
            break;
        case Replace:
            // ReplaceFileContent takes a host path, so the Windows name is resolved first.
            // "nowy.zip" finds the existing Nowy.zip, which is why the box ends with Nowy.zip
            // holding "replaced" and no second spelling.
            ASSERT_EQ(win::ReplaceFileContent(win::HostPath(std::string("C:\\box\\") + s.name), "replaced"),
                      0u);
            break;
        }
        EXPECT_EQ(win::HostPath(std::string("C:\\box\\") + s.lookUp),
                  dir.File(std::string("box/") + s.found));
    }
    EXPECT_EQ(vltest::ListFolder(dir.File("box")), (std::vector<std::string>{"Nowy.zip", "Plik.ZIP"}));
    EXPECT_EQ(dir.Read("box/Nowy.zip"), "replaced");
}

TEST_F(Paths, HostAbsolutePathIsTakenAsItIs) {
    EXPECT_EQ(win::HostPath(dir.Path() + "/folder/FILE.TXT"), dir.Path() + "/folder/FILE.TXT");
    EXPECT_EQ(win::HostPath(dir.Path() + "/FOLDER/file.txt"), dir.Path() + "/folder/FILE.TXT");
}

TEST_F(Paths, RelativePathIsTakenAgainstTheCurrentFolder) {
    char buf[4096];
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    ASSERT_EQ(::chdir(dir.File("folder").c_str()), 0);
    // The relative name resolves against the process's folder. GetCurrentDirectory gives that
    // folder back in Windows form through the drive table, as C:\folder.
    std::string rel = win::HostPath("..\\FOLDER\\file.txt");
    std::string cur = win::GetCurrentDirectory();
    ASSERT_EQ(::chdir(buf), 0);
    EXPECT_EQ(rel, dir.Path() + "/folder/FILE.TXT");
    EXPECT_EQ(cur, "C:\\folder");
}

TEST_F(Paths, UnknownDriveIsPathNotFound) {
    // An unmapped letter gives an empty host path, and a file call on it fails with
    // ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(win::HostPath("Q:\\x"), "");
    EXPECT_EQ(win::GetFileAttributesA("Q:\\x"), win::INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
}

TEST_F(Paths, WindowsFormOfHostPaths) {
    // WindowsPath maps host paths back: data/Sub becomes D:\Sub, not C:\data\Sub. Each of the two
    // characters Windows-1250 lacks in "日本" becomes one '?'.
    EXPECT_EQ(win::WindowsPath(dir.Path() + "/folder/FILE.TXT"), "C:\\folder\\FILE.TXT");
    EXPECT_EQ(win::WindowsPath(dir.Path()), "C:\\");
    EXPECT_EQ(win::WindowsPath(dir.Path() + "/data/Sub"), "D:\\Sub");
    EXPECT_EQ(win::WindowsPath(dir.Path() + "/Dokumenty/Łódź"), "C:\\Dokumenty\\Łódź"_w);
    EXPECT_EQ(win::WindowsPath(dir.Path() + "/日本.txt"), "C:\\??.txt");
}

TEST(PathsDefault, ProgramPathInWindowsForm) {
    // With VL_DRIVES unset, the expectations below put C at the host root: a host path becomes
    // "C:" plus the path with '/' turned to '\', and "C:\" maps to "/".
    ScopedEnv defaultTable("VL_DRIVES", std::nullopt);
    char exe[4096];
    // readlink writes no terminating NUL and returns -1 on failure. Hence the sizeof - 1 bound and
    // the explicit length n.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    std::string host(exe, static_cast<std::size_t>(n));
    std::string expected = "C:" + host;
    std::replace(expected.begin(), expected.end(), '/', '\\');
    std::string program = win::ProgramPath();
    EXPECT_EQ(program, expected);
    EXPECT_EQ(win::HostPath(program), host);
    // The folder is everything up to the last backslash.
    std::string folder = program.substr(0, program.rfind('\\'));
    EXPECT_EQ(win::HostPath(folder), host.substr(0, host.rfind('/')));
    EXPECT_EQ(win::WindowsPath("/"), "C:\\");
    EXPECT_EQ(win::HostPath("C:\\"), "/");
}

} // namespace
