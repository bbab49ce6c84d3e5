/*
 * Table-driven test of the four path splitters: each PathCase gives a path with its folder part
 * including the trailing separator, that folder without it, the name and the extension. The one
 * parameterized test checks all four against every row. The rows cover drives, both separator
 * kinds, UNC roots, dots, Windows-1250 names and colons that end no drive.
 */
#include <runtime/Cp1250.h>
#include <runtime/FileNames.h>

#include <gtest/gtest.h>

#include <string>

using namespace rtl;

namespace {

// Fields are in the column order of the table rows.
struct PathCase {
    std::string path, folder, dir, name, ext;
};

class FileNamesTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(FileNamesTest, Parts) {
    const PathCase& c = GetParam();
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFileDir(c.path), c.dir) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    // The extension runs from the last dot of the name, so x.tar.gz gives .gz, .. gives a single
    // dot, and a.b:c gives .b:c because that colon ends no drive.
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
}

// path, folder part, folder without its separator, name, extension
INSTANTIATE_TEST_SUITE_P(
    Table, FileNamesTest,
    ::testing::Values(
        PathCase{"", "", "", "", ""}, PathCase{"a.txt", "", "", "a.txt", ".txt"},
        PathCase{"C:", "C:", "C:", "", ""}, PathCase{"C:\\", "C:\\", "C:\\", "", ""},
        PathCase{"c:/", "c:/", "c:/", "", ""}, PathCase{"\\", "\\", "\\", "", ""},
        PathCase{"\\\\", "\\\\", "\\\\", "", ""}, PathCase{"\\x", "\\", "\\", "x", ""},
        PathCase{"C:a.txt", "C:", "C:", "a.txt", ".txt"},
        PathCase{"C:\\a.txt", "C:\\", "C:\\", "a.txt", ".txt"},
        PathCase{"C:\\Data\\x.txt", "C:\\Data\\", "C:\\Data", "x.txt", ".txt"},
        PathCase{"C:\\Data\\", "C:\\Data\\", "C:\\Data", "", ""}, PathCase{"a.b\\c", "a.b\\", "a.b", "c", ""},
        PathCase{"a.b/c.", "a.b/", "a.b", "c.", "."},
        PathCase{"dir/x.tar.gz", "dir/", "dir", "x.tar.gz", ".gz"},
        PathCase{"a\\b/c.zip", "a\\b/", "a\\b", "c.zip", ".zip"},
        PathCase{"\\\\serwer\\udzial\\y.zip", "\\\\serwer\\udzial\\", "\\\\serwer\\udzial", "y.zip", ".zip"},
        PathCase{".zip", "", "", ".zip", ".zip"}, PathCase{"..", "", "", "..", "."},
        PathCase{"D:\\Żółć\\Łódź.TXT"_w, "D:\\Żółć\\"_w, "D:\\Żółć"_w, "Łódź.TXT"_w, ".TXT"},
        // A colon that ends no drive belongs to the name.
        PathCase{"ab:c.zip", "", "", "ab:c.zip", ".zip"}, PathCase{"1:x", "", "", "1:x", ""},
        PathCase{"x\\ab:c", "x\\", "x", "ab:c", ""}, PathCase{"a.b:c", "", "", "a.b:c", ".b:c"}));

} // namespace
