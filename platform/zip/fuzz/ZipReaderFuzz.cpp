// libFuzzer target: the zip reader. The input is an archive, unpacked into a folder of its own;
// nothing may be written outside that folder, and no temporary file may be left in it.

#include "FuzzFolder.h"

#include <windows/Windows.h>
#include <zip/ZipLibrary.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path work = fs::path(FuzzFolder()) / "zip";
    fs::remove_all(work);
    fs::create_directories(work / "target");
    const fs::path archive = work / "input.zip";
    if (std::FILE* f = std::fopen(archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        std::abort();
    }
    if (ziplib::zOpenZipFile(win::WindowsPath(archive.string()).c_str()) == ziplib::ZIP_OK) {
        ziplib::zExtractAll(win::WindowsPath((work / "target").string()).c_str(), 0, false, false, false, false,
                            nullptr);
        ziplib::zCloseZipFile();
    }
    // Beside the target only the archive, as it was.
    for (const fs::directory_entry& e : fs::directory_iterator(work))
        if (e.path() != archive && e.path() != work / "target")
            std::abort();
    if (fs::file_size(archive) != size)
        std::abort();
    // In the target no link and no temporary of a file being written (".~vl", 16 hex digits of
    // the target's name, ".", a slot digit).
    static const std::regex temporary(R"(\.~vl[0-9a-f]{16}\.[0-9a-f])");
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(work / "target")) {
        if (e.is_symlink())
            std::abort();
        if (std::regex_match(e.path().filename().string(), temporary))
            std::abort();
    }
    return 0;
}
