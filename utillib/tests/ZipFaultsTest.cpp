// VELTZip and VELTUnZip as a host calls them, on what used to lose files or fill disks: names a
// code page cannot hold, archives whose directory lies, small disks and many entries.

#include "ZipHost.h"

#include <TestSupport.h>
#include <ZipTool.h>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using hosttest::HostLibrary;

using hosttest::UnZipFn;

// Every file below `folder` (host names, "/" between folders), sorted.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file())
            out.push_back(fs::relative(e.path(), folder).string());
    std::sort(out.begin(), out.end());
    return out;
}

class ZipFaults : public hosttest::ZipHost {
  protected:
    ZipFaults() : ZipHost("vlzipf") {}

    // An archive written record by record from a JSON recipe (see craft_zip.py).
    void craft(const std::string& name, const std::string& recipe) {
        const char* source = std::getenv("VL_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        vltest::WriteFile(host(name + ".json"), recipe);
        std::string says;
        ASSERT_EQ(vltest::RunProgram({"/usr/bin/python3", std::string(source) + "/utillib/tests/craft_zip.py",
                                      host(name), host(name + ".json")},
                                     &says),
                  0)
            << says;
    }
};

// Names that the Windows-1250 side shows alike (letters it lacks, or letter case alone) still
// give a file each, under its own name, whichever way they go.
TEST_F(ZipFaults, NamesShownAlikeKeepAFileEach) {
    const std::vector<std::string> cases[] = {
        {"отчет.txt", "ответ.txt"},
        {"日本.txt", "中国.txt"},
        {"Data.txt", "data.txt"},
        {"папка/a.txt", "пакет/a.txt"},
    };
    for (const auto& names : cases) {
        SCOPED_TRACE(names[0]);
        fs::remove_all(host("t"));
        fs::create_directories(host("t/src"));
        // Unpacking an archive Python made.
        std::vector<vltest::ZipRecipeEntry> recipe;
        for (const std::string& n : names)
            recipe.emplace_back(n, "bytes of " + n);
        ASSERT_TRUE(vltest::MakeZip(host("t/in.zip"), recipe));
        EXPECT_EQ(VELTUnZip("C:\\t\\in.zip", "C:\\t\\out", 0, 0, 0, 0, nullptr), 0);
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(FilesBelow(host("t/out")), sorted);
        for (const std::string& n : names)
            EXPECT_EQ(vltest::ReadFile(host("t/out/" + n)), "bytes of " + n);

        // Packing a folder that holds them (the files of one folder only).
        if (names[0].find('/') != std::string::npos)
            continue;
        for (const std::string& n : names)
            vltest::WriteFile(host("t/src/" + n), "bytes of " + n);
        EXPECT_EQ(VELTZip("C:\\t\\src\\*.*", "C:\\t\\p.zip", "N", 6, 0, 0, 0, nullptr), 0);
        const vltest::ZipListing listing = vltest::ListZip(host("t/p.zip"));
        EXPECT_EQ(listing.test, "ok");
        std::vector<std::string> packed;
        for (const vltest::ZipEntryInfo& e : listing.entries) {
            packed.push_back(e.name);
            EXPECT_EQ(e.sha256, vltest::Sha256Hex("bytes of " + e.name)) << e.name;
        }
        std::sort(packed.begin(), packed.end());
        EXPECT_EQ(packed, sorted);
    }
}

// An archive whose directory promises less than its data holds, or lets entries share their
// bytes, writes nothing of those entries.
TEST_F(ZipFaults, LyingOrOverlappingEntriesWriteNothingOfThem) {
    struct Case {
        const char* what;
        std::string recipe;
        std::int32_t result;
        std::int32_t counted; // VELTNoFilesInZip
        std::vector<std::string> written;
    } cases[] = {
        {"ten entries over one local header of 20 MiB of zeros",
         R"([{"name": "bomb0", "zeros": 20971520, "size": 1000},
             {"name": "bomb{}", "sameAs": 0, "size": 1000, "repeat": 9}])",
         -1,
         -1,
         {}},
        {"an entry declared 10 bytes holding 100 000 (deflated)",
         R"([{"name": "a.txt", "text": "fine"}, {"name": "b.bin", "zeros": 100000, "size": 10}])",
         7,
         2,
         {"a.txt"}},
        {"an entry declared 10 bytes holding 100 000 (stored)",
         R"([{"name": "a.txt", "text": "fine"}, {"name": "b.bin", "zeros": 100000, "size": 10, "method": 0}])",
         7,
         2,
         {"a.txt"}},
        {"an entry declared 5000 bytes holding 1000",
         R"([{"name": "a.txt", "text": "fine"}, {"name": "b.bin", "zeros": 1000, "size": 5000}])",
         7,
         2,
         {"a.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(host("out"));
        craft("lie.zip", c.recipe);
        EXPECT_EQ(VELTNoFilesInZip("C:\\lie.zip"), c.counted);
        EXPECT_EQ(VELTUnZip("C:\\lie.zip", "C:\\out", 0, 0, 0, 0, nullptr), c.result);
        EXPECT_EQ(FilesBelow(host("out")), c.written);
        if (!c.written.empty()) {
            EXPECT_EQ(vltest::ReadFile(host("out/a.txt")), "fine");
        }
    }
}

// A file that cannot fit on the target's disk is refused before a byte of it is written; the
// ones that fit are written whole.
TEST_F(ZipFaults, FilesLargerThanTheFreeSpaceAreRefusedBeforeWriting) {
    struct Case {
        const char* what;
        unsigned diskMegabytes;
        std::string recipe;
        std::vector<std::string> written;
    } cases[] = {
        {"an honest 64 MiB entry before a small one, 16 MiB free",
         16,
         R"([{"name": "big.bin", "zeros": 67108864}, {"name": "small.txt", "text": "fits"}])",
         {"small.txt"}},
        {"three stored files of 30 MB, 50 MB free",
         50,
         R"([{"name": "f{}.bin", "zeros": 30000000, "method": 0, "repeat": 3}])",
         {"f0.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        craft("big.zip", c.recipe);
        VLTEST_SMALL_DISK(disk, host("disk"), c.diskMegabytes);
        fs::create_directories(host("disk/out"));
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, host("disk/out").c_str(), IN_CREATE), 0);

        EXPECT_EQ(VELTUnZip("C:\\big.zip", "C:\\disk\\out", 0, 0, 0, 0, nullptr), 5);
        EXPECT_EQ(FilesBelow(host("disk/out")), c.written);
        for (const std::string& name : c.written)
            EXPECT_EQ(fs::file_size(host("disk/out/" + name)), name == "small.txt" ? 4u : 30'000'000u);
        // Only the files written were ever made (under whatever temporary name).
        std::size_t created = 0;
        alignas(inotify_event) char events[64 * 1024];
        for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
            for (char* p = events; p < events + n;
                 p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                ++created;
        ::close(watch);
        EXPECT_EQ(created, c.written.size());
    }
}

// Unpacking many small entries takes memory for the entries, once, whatever the number of
// workers: measured in a process of its own (this program again, running the case below, with
// freed memory given back at once under the address sanitizer), against a bound per entry far
// below one copy of the directory per worker.
TEST_F(ZipFaults, ManyEntriesUnpackWithoutADirectoryPerWorker) {
    constexpr int kEntries = 100'000;
    craft("many.zip",
          R"([{"name": "e{}.txt", "text": "", "method": 0, "repeat": )" + std::to_string(kEntries) + "}]");
    ASSERT_EQ(VELTNoFilesInZip("C:\\many.zip"), kEntries);
    std::string says;
    const int status = vltest::RunProgram(
        {"/proc/self/exe", "--gtest_also_run_disabled_tests",
         "--gtest_filter=ZipFaultsChild.DISABLED_UnpackMany"},
        &says, {"ASAN_OPTIONS=quarantine_size_mb=0:detect_leaks=0", "VLTEST_MANY_ROOT=" + dir.Path()});
    ASSERT_EQ(status, 0) << says;
    const std::size_t at = says.find("peak+");
    ASSERT_NE(at, std::string::npos) << says;
    const long grewKb = std::atol(says.c_str() + at + 5);
    EXPECT_EQ(FilesBelow(host("out")).size(), static_cast<std::size_t>(kEntries));
    // Kilobytes of peak growth: under 1 KB per entry, sanitizer overhead included.
    EXPECT_LT(grewKb, kEntries) << says;
}

// The unpacking measured by the case above, in its own process.
TEST(ZipFaultsChild, DISABLED_UnpackMany) {
    const char* root = std::getenv("VLTEST_MANY_ROOT");
    ASSERT_NE(root, nullptr);
    vltest::ScopedEnv drives{"VL_DRIVES", std::string("C=") + root};
    HostLibrary lib;
    auto* VELTUnZip = lib.Export<UnZipFn>("VELTUnZip");
    long startKb = 0;
    std::ifstream("/proc/self/statm") >> startKb >> startKb;
    startKb *= ::sysconf(_SC_PAGESIZE) / 1024;
    EXPECT_EQ(VELTUnZip("C:\\many.zip", "C:\\out", 0, 0, 0, 0, nullptr), 0);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    std::printf("peak+%ld KB\n", after.ru_maxrss - startKb);
}

} // namespace
