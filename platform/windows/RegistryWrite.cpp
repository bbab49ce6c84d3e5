// The registry's one write path: a string value set in a root key's export file, edited as
// text so that every other line stays byte for byte, in the file's own format (REGEDIT4 in
// Windows-1250, or version 5.00 in UTF-16LE), and replaced atomically.

#include "WinInternal.h"

#include <windows/FileReplace.h>

#include <runtime/Cp1250.h>
#include <runtime/SysUtils.h>

#include <cerrno>
#include <filesystem>
#include <vector>

namespace win::detail {

namespace {

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The value name a line sets ("@" for the default value), or nothing for other lines.
bool valueNameOf(std::string_view line, std::string& name) {
    line = trimRegistryText(line);
    if (line.substr(0, 1) == "@") {
        name.clear();
        return true;
    }
    if (line.substr(0, 1) != "\"")
        return false;
    name.clear();
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size())
            name += line[++i];
        else if (line[i] == '"')
            return true;
        else
            name += line[i];
    }
    return false;
}

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// A line of the file can hold any character but the control ones: a line feed or a carriage
// return would end the line, and the registry editor reads none of them within quotes.
bool quotable(std::string_view s) {
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

// The line that sets string value `name` (both Windows-1250), in the file's own text: quoted,
// or, for a value no quotes can carry, as the string type's bytes ("hex(1):"), terminating
// zero included (Windows-1250 in a REGEDIT4 file, UTF-16LE in a version 5.00 file), wrapped
// as the registry editor wraps them, so that the file reads back to the same value.
std::string valueLine(std::string_view name, std::string_view value, bool utf8, bool unicodeHex,
                      const std::string& eol) {
    auto own = [&](std::string_view cp1250) {
        return utf8 ? rtl::cp1250ToUtf8(cp1250) : std::string(cp1250);
    };
    const std::string head = quoted(name) + "=";
    if (quotable(value))
        return own(head + quoted(value)) + eol;
    const std::string bytes = unicodeHex ? utf8ToUtf16le(rtl::cp1250ToUtf8(value)) + std::string(2, '\0')
                                         : std::string(value) + '\0';
    std::string line = own(head) + "hex(1):";
    std::size_t column = head.size() + 7;
    static constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        line += digits[b >> 4];
        line += digits[b & 15];
        column += 2;
        if (i + 1 == bytes.size())
            break;
        line += ',';
        if (++column > 76) {
            line += "\\" + eol + "  ";
            column = 2;
        }
    }
    return line + eol;
}

} // namespace

DWORD writeRegistryString(HKEY root, std::string_view keyPath, std::string_view name,
                          std::string_view value) {
    if (root < HKEY_CLASSES_ROOT || root > HKEY_DYN_DATA)
        return ERROR_INVALID_HANDLE;
    const int index = static_cast<int>(root - HKEY_CLASSES_ROOT);
    const std::string folder = registryFolder();
    const std::string file = folder + "/" + kRegistryRootNames[index] + ".reg";

    std::string raw;
    bool missing = false;
    if (!readWholeFile(file, raw)) {
        if (errno != ENOENT)
            return ErrorFromErrno(errno);
        missing = true;
    }
    // The lines in a text of one encoding, as the reader takes them: UTF-16LE and UTF-8 files
    // (by their byte order mark) as UTF-8, any other as Windows-1250.
    RegistryText content = decodeRegistryFile(std::move(raw));
    std::string& text = content.text;
    const bool utf8 = content.mark != RegistryText::None;
    auto own = [&](std::string_view cp1250) {
        return utf8 ? rtl::cp1250ToUtf8(cp1250) : std::string(cp1250);
    };
    if (missing || trimRegistryText(text).empty())
        text = "REGEDIT4\r\n\r\n";
    // A file the reader does not take as an export would not give the value back: it is left
    // as it is and the write fails, rather than reported done.
    std::string_view header;
    for (std::size_t pos = 0; pos < text.size() && header.empty();) {
        const std::size_t nl = std::min(text.find('\n', pos), text.size());
        header = trimRegistryText(std::string_view(text).substr(pos, nl - pos));
        pos = nl + 1;
    }
    bool unicodeHex = false;
    if (!registryHeader(header, unicodeHex))
        return ERROR_INVALID_DATA;
    const std::string eol =
        text.find("\r\n") != std::string::npos || text.find('\n') == std::string::npos ? "\r\n" : "\n";

    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    if (!lines.empty() && lines.back().back() != '\n')
        lines.back() += eol;

    const std::string wantedKey = registryKeyPath(keyPath);
    const std::string wantedName = rtl::AnsiUpperCase(name);
    const std::string newLine = valueLine(name, value, utf8, unicodeHex, eol);
    // Every section of the key: the reader takes them all, a later value of a name over an
    // earlier one, so the value is set in the first and no other keeps one of that name.
    std::vector<std::size_t> sections;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trimRegistryText(rtl::TrimRightOf(lines[i], "\n"));
        std::string key;
        if (registrySectionKey(utf8 ? rtl::utf8ToCp1250(line) : std::string(line), index, key) &&
            key == wantedKey)
            sections.push_back(i);
    }

    if (sections.empty()) {
        if (!lines.empty() && !blank(lines.back()))
            lines.push_back(eol);
        std::string key = std::string(kRegistryRootNames[index]);
        if (!wantedKey.empty())
            key += "\\" + std::string(keyPath);
        lines.push_back(own("[" + key + "]") + eol);
        lines.push_back(newLine);
        lines.push_back(eol);
    }
    // From the last section to the first, so that the lines of those before stay where they are.
    for (auto section = sections.rbegin(); section != sections.rend(); ++section) {
        const bool first = section + 1 == sections.rend();
        // The value's lines in the section, first to last (hex data may go on over lines that
        // end in a backslash), and the section's last value line.
        std::vector<std::pair<std::size_t, std::size_t>> found;
        std::size_t lastValue = *section;
        auto continues = [&](std::size_t k) {
            const std::string_view l = rtl::TrimRightOf(trimRegistryText(lines[k]), "\n\r");
            return !l.empty() && l.back() == '\\';
        };
        for (std::size_t end = *section + 1;
             end < lines.size() && trimRegistryText(lines[end]).substr(0, 1) != "["; ++end) {
            std::string n;
            if (!valueNameOf(lines[end], n))
                continue;
            std::size_t last = end;
            while (continues(last) && last + 1 < lines.size() &&
                   trimRegistryText(lines[last + 1]).substr(0, 1) != "[")
                ++last;
            lastValue = last;
            if (rtl::AnsiUpperCase(utf8 ? rtl::utf8ToCp1250(n) : n) == wantedName)
                found.push_back({end, last});
            end = last;
        }
        for (std::size_t k = found.size(); k-- > 0;) {
            const auto [from, to] = found[k];
            lines.erase(lines.begin() + static_cast<long>(from) + (first && k == 0),
                        lines.begin() + static_cast<long>(to) + 1);
            if (first && k == 0)
                lines[from] = newLine;
        }
        if (first && found.empty())
            lines.insert(lines.begin() + static_cast<long>(lastValue) + 1, newLine);
    }

    std::string out;
    for (const std::string& l : lines)
        out += l;
    if (content.mark == RegistryText::Utf16)
        out = "\xFF\xFE" + utf8ToUtf16le(out);
    else if (content.mark == RegistryText::Utf8)
        out = "\xEF\xBB\xBF" + out;
    std::error_code ec;
    if (missing && !std::filesystem::create_directories(folder, ec) && ec)
        return ERROR_PATH_NOT_FOUND;
    return ReplaceFileContent(file, out);
}

} // namespace win::detail
