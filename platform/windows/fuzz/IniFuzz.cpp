// libFuzzer target: the profile (INI) reader and writer. The input is a key to write and the file
// it is written into; a write must read back as written and leave every other value as it was.

#include "FuzzFolder.h"

#include <runtime/SysUtils.h>
#include <windows/Windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Every read gets a buffer of 1 << 17 = 131072 bytes, which holds the longest value or name list
// the test compares.
constexpr win::DWORD kBuffer = 1 << 17;

std::string read(const char* section, const char* key, const std::string& file) {
    std::string out(kBuffer, '\0');
    // The default begins with byte 0x01, which plain() never puts into a value, so a key that is
    // missing can never read back equal to a written value. The buffer is then cut to the length
    // the call reports.
    const win::DWORD n = win::GetPrivateProfileStringA(section, key, "\x01" "default", out.data(), kBuffer, file.c_str());
    out.resize(n);
    return out;
}

// Splits a list of names, each ended by a 0 byte, into those names: "a\0b\0" gives "a" and "b". A
// last piece with no 0 byte is kept, and an empty string gives no names.
std::vector<std::string> list(const std::string& zeroSeparated) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < zeroSeparated.size();) {
        const std::size_t end = zeroSeparated.find('\0', at);
        out.push_back(zeroSeparated.substr(at, end - at));
        at = end == std::string::npos ? zeroSeparated.size() : end + 1;
    }
    return out;
}

// A text the file can hold as it is: letters, digits and blanks inside, from the input's bytes.
std::string plain(std::string_view bytes, bool value) {
    // With value false, every byte becomes one of these 67 characters through c % 67, so 0 and 67
    // both give 'a'. With value true, printable bytes other than '"' are kept as they are.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.\xB9\xEA\xB3";
    std::string out;
    for (unsigned char c : bytes)
        out += value && c >= 0x20 && c < 0x7F && c != '"' ? static_cast<char>(c) : letters[c % (sizeof letters - 1)];
    return std::string(rtl::Trim(out));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    // The section and key are 1 to 8 bytes long and the value 0 to 15. For example, data[0] = 10
    // gives 1 + 10 % 8 = 3.
    const std::size_t sectionLength = 1 + data[0] % 8, keyLength = 1 + data[1] % 8, valueLength = data[2] % 16;
    if (size < 3 + sectionLength + keyLength + valueLength)
        return 0;
    const std::string section = plain(in.substr(3, sectionLength), false);
    const std::string key = plain(in.substr(3 + sectionLength, keyLength), false);
    const std::string value = plain(in.substr(3 + sectionLength + keyLength, valueLength), true);
    // Trimming can empty a name. The profile calls give a null or empty name a meaning of its own,
    // so such inputs are skipped.
    if (section.empty() || key.empty())
        return 0;
    const std::string file = FuzzFolder() + "/fuzz.ini";
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        // Whatever follows the three texts becomes the file's content, byte for byte.
        const std::string_view content = in.substr(3 + sectionLength + keyLength + valueLength);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    } else {
        std::abort();
    }
    // The profile calls take Windows-form paths, so the host path is turned into one.
    const std::string windowsFile = win::WindowsPath(file);

    // Snapshot of every section, key and value before the write, read through the null-section and
    // null-key listings.
    std::vector<std::pair<std::pair<std::string, std::string>, std::string>> before;
    for (const std::string& s : list(read(nullptr, nullptr, windowsFile)))
        for (const std::string& k : list(read(s.c_str(), nullptr, windowsFile)))
            before.push_back({{s, k}, read(s.c_str(), k.c_str(), windowsFile)});

    if (!win::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), windowsFile.c_str()))
        std::abort();
    if (read(section.c_str(), key.c_str(), windowsFile) != value)
        std::abort();
    // Every other key must keep its old value. The written pair is skipped when both names match
    // it under rtl::AnsiSameText.
    for (const auto& [name, old] : before) {
        if (rtl::AnsiSameText(name.first, section) && rtl::AnsiSameText(name.second, key))
            continue;
        if (read(name.first.c_str(), name.second.c_str(), windowsFile) != old)
            std::abort();
    }
    return 0;
}
