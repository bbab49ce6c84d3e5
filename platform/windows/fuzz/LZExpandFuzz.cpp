// libFuzzer target: the LZ expander. The input is a file, compressed or not; copying it must end
// with a count or an error, the count being what was written.

#include "FuzzFolder.h"

#include <windows/LZExpand.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string source = FuzzFolder() + "/source.dat_", target = FuzzFolder() + "/target.dat";
    if (std::FILE* f = std::fopen(source.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        std::abort();
    }
    win::OFSTRUCT sourceRecord, targetRecord;
    const win::INT in = win::LZOpenFileA(win::WindowsPath(source).c_str(), &sourceRecord, win::OF_READ);
    if (in < 0)
        return 0;
    const win::INT out = win::LZOpenFileA(win::WindowsPath(target).c_str(), &targetRecord, win::OF_CREATE);
    if (out < 0)
        std::abort();
    const win::LONG copied = win::LZCopy(in, out);
    win::LZClose(in);
    win::LZClose(out);
    struct stat written {};
    if (::stat(target.c_str(), &written) != 0)
        std::abort();
    if (copied >= 0 && copied != written.st_size)
        std::abort();
    return 0;
}
