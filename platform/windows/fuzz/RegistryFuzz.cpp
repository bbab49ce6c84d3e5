// libFuzzer target: the registry file reader, and the wallpaper value written into such a file.
// Every key the input names is opened and its values read; a wallpaper path written must read
// back as written.

#include "FuzzFolder.h"

#include <windows/Windows.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace {

// Made once: VL_REGISTRY points every registry call at this folder, so they read the hive each
// input writes. A folder left by an earlier run is accepted.
const std::string& registryFolder() {
    static const std::string folder = [] {
        const std::string f = FuzzFolder() + "/registry";
        if (::mkdir(f.c_str(), 0700) != 0 && errno != EEXIST)
            std::abort();
        ::setenv("VL_REGISTRY", f.c_str(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP"); // the wallpaper is only stored
        return f;
    }();
    return folder;
}

// Sets *found from the call's result and returns text only for REG_SZ. The 0 bytes at the end of
// the data are dropped, so a stored "C:\a" plus its 0 byte compares equal to "C:\a".
std::string query(win::HKEY key, const std::string& name, bool* found) {
    win::BYTE data[4096];
    win::DWORD type = 0, size = sizeof data;
    *found = win::RegQueryValueExA(key, name.c_str(), nullptr, &type, data, &size) == win::ERROR_SUCCESS;
    if (!*found || type != win::REG_SZ)
        return {};
    std::string text(reinterpret_cast<const char*>(data), size);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// Every quoted value name of the lines after a key's line, up to the next key.
void readKey(std::string_view keyName, std::string_view lines) {
    // Keys are opened under HKEY_CURRENT_USER. A key that fails to open is skipped silently, since
    // fuzzed files often name keys the reader rejects.
    win::HKEY key = 0;
    if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, std::string(keyName).c_str(), 0, win::KEY_READ, &key) !=
        win::ERROR_SUCCESS)
        return;
    for (std::size_t at = 0; at < lines.size();) {
        std::size_t end = lines.find('\n', at);
        if (end == std::string_view::npos)
            end = lines.size();
        const std::string_view line = lines.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line[0] == '[')
            break;
        // A line such as "Name"=... queries the value Name. Only the read is exercised, and its
        // result is dropped.
        if (line.size() > 2 && line[0] == '"') {
            const std::size_t close = line.find('"', 1);
            if (close != std::string_view::npos) {
                bool found = false;
                query(key, std::string(line.substr(1, close - 1)), &found);
            }
        }
    }
    win::RegCloseKey(key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    // The first byte: how long the wallpaper path is, taken from the input's end.
    const std::size_t pathLength = std::min<std::size_t>(data[0] % 64, size - 1);
    const std::string_view file = in.substr(1, size - 1 - pathLength);
    const std::string path = std::string("C:\\") + std::string(in.substr(size - pathLength));
    const std::string hive = registryFolder() + "/HKEY_CURRENT_USER.reg";
    if (std::FILE* f = std::fopen(hive.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    } else {
        std::abort();
    }

    // Each "[HKEY_CURRENT_USER\Software\X]" line opens "Software\X" with the lines after it. The
    // root part up to the first backslash is dropped, and a '\r' is removed from CRLF lines. After
    // the last line, `at` can be file.size() + 1, hence the std::min.
    for (std::size_t at = 0; at < file.size();) {
        std::size_t end = file.find('\n', at);
        if (end == std::string_view::npos)
            end = file.size();
        std::string_view line = file.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            std::string_view name = line.substr(1, line.size() - 2);
            if (const std::size_t slash = name.find('\\'); slash != std::string_view::npos)
                readKey(name.substr(slash + 1), file.substr(std::min(at, file.size())));
        }
    }

    // c_str() would cut the path at its first 0 byte, so such a path cannot read back as written.
    if (path.find('\0') != std::string::npos)
        return 0;
    // A refused store is allowed. Only a successful one must show up as the Wallpaper value, read
    // back exactly.
    if (!win::SystemParametersInfoA(win::SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.c_str()),
                                    win::SPIF_UPDATEINIFILE))
        return 0;
    win::HKEY desktop = 0;
    if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, win::KEY_READ, &desktop) !=
        win::ERROR_SUCCESS)
        std::abort();
    bool found = false;
    if (query(desktop, "Wallpaper", &found) != path || !found)
        std::abort();
    win::RegCloseKey(desktop);
    return 0;
}
