// Short names of the names the code page cannot carry: two files shown alike ("??.jpg") are
// each reached by a short name of their own, whatever the search's mask.

#include <windows/Windows.h>

#include "TestSupport.h"
#include <runtime/SysUtils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

using vltest::TempDir;

namespace {

struct Listed {
    std::string name, shortName;
    bool operator==(const Listed&) const = default;
};

// What the toolkit's search gives for `pattern`, in its order.
std::vector<Listed> search(const std::string& pattern) {
    std::vector<Listed> out;
    win::TSearchRec rec;
    for (int rc = win::FindFirst(pattern, win::faAnyFile & ~win::faDirectory, rec); rc == 0;
         rc = win::FindNext(rec))
        out.push_back({rec.Name, rec.FindData.cAlternateFileName});
    win::FindClose(rec);
    return out;
}

TEST(ShortNames, EveryNameTheCodePageCannotCarryIsReachedByItsOwn) {
    TempDir dir("vlshort");
    const std::map<std::string, std::string> files = {{"中国.jpg", "cn"},
                                                      {"日本.jpg", "jp"},
                                                      {"日本.txt", "jp-txt"},
                                                      {"zwykły.jpg", "pl"},
                                                      {"plain.jpg", "en"}};
    for (const auto& [name, bytes] : files)
        dir.Write(name, bytes);
    const std::string folder = win::WindowsPath(dir.Path()) + "\\";

    for (const char* mask : {"*.jpg", "*.*"}) {
        SCOPED_TRACE(mask);
        const std::vector<Listed> listed = search(folder + mask);
        std::map<std::string, std::string> reached; // host file by the name that reaches it
        int unreadable = 0;
        for (const Listed& l : listed) {
            const bool shownWithQuestionMarks = l.name.find('?') != std::string::npos;
            EXPECT_EQ(!l.shortName.empty(), shownWithQuestionMarks) << l.name;
            const std::string reach = l.shortName.empty() ? l.name : l.shortName;
            EXPECT_EQ(reach.find('?'), std::string::npos);
            EXPECT_LE(reach.size(), 12u) << reach;
            const std::string host = win::HostPath(folder + reach);
            EXPECT_TRUE(reached.emplace(host, reach).second) << reach << " reaches a file reached already";
            // Letter case does not matter, as for every name.
            EXPECT_EQ(win::HostPath(folder + rtl::AnsiLowerCase(reach)), host);
            unreadable += shownWithQuestionMarks;
        }
        EXPECT_EQ(unreadable, std::string(mask) == "*.jpg" ? 2 : 3);
        for (const auto& [name, bytes] : files) {
            if (std::string(mask) == "*.*" || name.ends_with(".jpg")) {
                EXPECT_EQ(reached.count(dir.File(name)), 1u) << name;
            }
        }
    }
    // The same file keeps its short name whatever the mask.
    const std::vector<Listed> jpg = search(folder + "*.jpg"), all = search(folder + "*.*");
    for (const Listed& l : jpg)
        EXPECT_NE(std::find(all.begin(), all.end(), l), all.end()) << l.name << " " << l.shortName;
}

} // namespace
