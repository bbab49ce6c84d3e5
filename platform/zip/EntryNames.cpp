/*
 * Converts entry names between the programs' Windows-1250 names and the archive's UTF-8 names,
 * takes names apart for unpacking, builds case-folded keys for comparing paths, and finds which
 * host file a displayed name stands for by scanning its folder.
 */
#include "EntryNames.h"

#include <runtime/Cp1250.h>
#include <runtime/FileNames.h>
#include <windows/Windows.h>

#include <dirent.h>
#include <sys/stat.h>

namespace ziplib::names {

// Backslashes become slashes, and only a name with a byte of 0x80 or more is converted; "a\b.txt"
// comes back as "a/b.txt" with the flag cleared.
std::string toArchive(std::string_view cp1250Name, bool& utf8Flag) {
    std::string name(cp1250Name);
    utf8Flag = false;
    for (char& c : name) {
        if (c == '\\')
            c = '/';
        if (static_cast<unsigned char>(c) >= 0x80)
            utf8Flag = true;
    }
    return utf8Flag ? rtl::cp1250ToUtf8(name) : name;
}

std::string fromArchive(std::string_view utf8Name) {
    return rtl::utf8ToCp1250(utf8Name);
}

EntryPath split(std::string_view name) {
    EntryPath path;
    if (name.empty())
        return path;
    // A leading separator makes the name absolute; a colon names a drive (or a stream).
    if (name.front() == '/' || name.front() == '\\' || name.find(':') != std::string_view::npos)
        return path;
    path.folder = name.back() == '/' || name.back() == '\\';
    std::size_t start = 0;
    // The loop runs once past the last separator so that the final component is seen; "a//b/"
    // yields the parts a and b, with folder set.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        // A single ".." anywhere rejects the whole name, including the parts already collected.
        if (part == "..")
            return EntryPath{};
        if (!part.empty() && part != ".")
            path.parts.emplace_back(part);
        start = end + 1;
    }
    path.safe = !path.parts.empty();
    return path;
}

std::string join(const std::vector<std::string>& parts, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < parts.size(); ++i) {
        if (i)
            out += '\\';
        out += parts[i];
    }
    return out;
}

std::string fileKey(std::string_view windowsPath) {
    std::string key(windowsPath);
    for (char& c : key)
        c = static_cast<char>(c == '/' ? '\\' : rtl::detail::kUpper[static_cast<unsigned char>(c)]);
    return key;
}

int findSource(std::string_view windowsPath, const std::unordered_set<std::string>& taken, std::string& host,
               std::string& ownName) {
    const std::string shown = rtl::ExtractFileName(windowsPath);
    std::string folder = rtl::ExtractFilePath(windowsPath);
    if (folder.empty())
        folder = ".";
    const std::string hostFolder = win::HostPath(folder);
    if (hostFolder.empty() || shown.empty())
        return -1;
    DIR* dir = ::opendir(hostFolder.c_str());
    if (!dir)
        return -1;
    bool found = false, shownSo = false;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        // Once a file is found, only a name that sorts lower in byte order can replace it, so the
        // result does not depend on the order in which the directory lists its files.
        if (name == "." || name == ".." || rtl::utf8ToCp1250(name) != shown || (found && name >= ownName))
            continue;
        const std::string path = (hostFolder == "/" ? std::string() : hostFolder) + "/" + std::string(name);
        struct stat st;
        if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        shownSo = true;
        // A taken file still counts as shown, which makes the result 0 rather than -1 when every
        // matching file is taken.
        if (taken.contains(path))
            continue;
        host = path;
        ownName.assign(name);
        found = true;
    }
    ::closedir(dir);
    return found ? 1 : shownSo ? 0 : -1;
}

} // namespace ziplib::names
