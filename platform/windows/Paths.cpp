// Windows-form paths onto the host: the drive table, separators, letter case and code page.

#include "WinInternal.h"

#include <runtime/Cp1250.h>
#include <runtime/SysUtils.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <sys/auxv.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace win {

namespace {

struct Drive {
    char letter;
    std::string root; // absolute host folder, no trailing "/" except for "/" itself
};

std::string stripTrailingSlashes(std::string p) {
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// VL_DRIVES="C=/;D=/mnt/data"; C: is the host root unless the table says otherwise.
// Read on every call so a test or a wrapper script can change it at run time.
std::vector<Drive> driveTable() {
    std::vector<Drive> drives;
    if (const char* env = std::getenv("VL_DRIVES")) {
        std::string_view rest(env);
        while (!rest.empty()) {
            std::size_t semi = rest.find(';');
            std::string_view item = rest.substr(0, semi);
            rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
            std::size_t eq = item.find('=');
            if (eq == std::string_view::npos || eq == 0)
                continue;
            std::string_view name = item.substr(0, eq);
            if (name.size() == 2 && name[1] == ':')
                name = name.substr(0, 1);
            std::string_view root = item.substr(eq + 1);
            if (name.size() != 1 || !std::isalpha(static_cast<unsigned char>(name[0])) || root.empty() ||
                root[0] != '/')
                continue;
            char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            std::erase_if(drives, [&](const Drive& d) { return d.letter == letter; });
            drives.push_back({letter, stripTrailingSlashes(std::string(root))});
        }
    }
    if (std::none_of(drives.begin(), drives.end(), [](const Drive& d) { return d.letter == 'C'; }))
        drives.push_back({'C', "/"});
    return drives;
}

// The drive a host path lies on: the one with the longest root that holds it (of equal roots,
// the first letter); null when none does.
const Drive* driveOf(const std::string& full, const std::vector<Drive>& drives) {
    const Drive* best = nullptr;
    for (const auto& d : drives) {
        bool covers = d.root == "/" || full == d.root ||
                      (full.size() > d.root.size() && full.compare(0, d.root.size(), d.root) == 0 &&
                       full[d.root.size()] == '/');
        if (covers && (!best || d.root.size() > best->root.size() ||
                       (d.root.size() == best->root.size() && d.letter < best->letter)))
            best = &d;
    }
    return best;
}

std::string currentHostFolder() {
    std::string buf(4096, '\0');
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE)
            return "/";
        buf.resize(buf.size() * 2);
    }
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

std::vector<std::string> splitHost(std::string_view p) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < p.size()) {
        std::size_t j = p.find('/', i);
        if (j == std::string_view::npos)
            j = p.size();
        if (j > i)
            parts.emplace_back(p.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// Appends components, taking "." and ".." lexically as the platform does; ".." never climbs
// above `floor` components. `known` (the leading components that need no lookup) shrinks when
// ".." climbs into them.
void appendComponents(std::vector<std::string>& out, const std::vector<std::string>& parts, std::size_t floor,
                      std::size_t* known = nullptr) {
    for (const auto& c : parts) {
        if (c == ".")
            continue;
        if (c == "..") {
            if (out.size() > floor)
                out.pop_back();
            if (known && *known > out.size())
                *known = out.size();
            continue;
        }
        out.push_back(c);
    }
}

std::string joinHost(const std::vector<std::string>& parts, std::size_t count) {
    std::string p;
    for (std::size_t i = 0; i < count; ++i)
        p += "/" + parts[i];
    return p.empty() ? "/" : p;
}

bool entryExists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// ---- Folder index ------------------------------------------------------------------------

// The names of one folder by their case-insensitive key, for names not there as written: read
// once, kept while the folder's identity and modification time say that nothing changed, and
// brought up to date by the layer's own changes there (FolderEdit), so that saving many files
// into one folder does not read it again for each.
struct FolderIndex {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime {};
    bool current = false; // false: read again before use
    // Upper-case Windows-1250 key -> the names with that key, in byte order.
    std::unordered_map<std::string, std::vector<std::string>> byKey;
    std::uint64_t editsStarted = 0;
    int editsPending = 0;
    std::uint64_t lastUse = 0;
};

constexpr std::size_t kMaxIndexes = 32;

std::mutex indexMutex;
std::unordered_map<std::string, FolderIndex> indexes;
std::uint64_t indexUses = 0;

std::string caselessKey(std::string_view name) {
    return rtl::AnsiUpperCase(rtl::utf8ToCp1250(name));
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool matches(const FolderIndex& index, const struct stat& st) {
    return index.current && index.dev == st.st_dev && index.ino == st.st_ino &&
           sameTime(index.mtime, st.st_mtim);
}

void addName(FolderIndex& index, std::string_view name) {
    auto& names = index.byKey[caselessKey(name)];
    const auto at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name)
        names.insert(at, std::string(name));
}

void removeName(FolderIndex& index, std::string_view name) {
    const auto it = index.byKey.find(caselessKey(name));
    if (it == index.byKey.end())
        return;
    std::erase(it->second, name);
    if (it->second.empty())
        index.byKey.erase(it);
}

bool readFolder(const std::string& folder, FolderIndex& index) {
    struct stat before;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    if (::fstat(::dirfd(dir), &before) != 0) {
        ::closedir(dir);
        return false;
    }
    index.byKey.clear();
    while (dirent* e = ::readdir(dir)) {
        std::string_view n(e->d_name);
        if (n != "." && n != "..")
            addName(index, n);
    }
    ::closedir(dir);
    index.dev = before.st_dev;
    index.ino = before.st_ino;
    // Its time, taken before the names are read, is older than any change made while they are,
    // and a file system stamps the first change after a look at its times with a fine-grained
    // time, so that no change goes unseen within one tick of its clock.
    index.mtime = before.st_mtim;
    index.current = true;
    return true;
}

// The entry of `folder` whose name equals `name` without regard to case (Windows-1250 rules);
// of several, the first in byte order, so the choice is stable. Failing that, the entry whose
// short name it is.
bool findCaseless(const std::string& folder, const std::string& name, std::string& found) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    std::lock_guard lock(indexMutex);
    FolderIndex& index = indexes[folder];
    index.lastUse = ++indexUses;
    if (!matches(index, st) && !readFolder(folder, index)) {
        indexes.erase(folder);
        return false;
    }
    const std::string wanted = caselessKey(name);
    const auto it = index.byKey.find(wanted);
    bool any = it != index.byKey.end() && !it->second.empty();
    if (any) {
        found = it->second.front();
    } else if (wanted.find('~') != std::string::npos) {
        std::vector<std::string> lossy;
        for (const auto& [key, names] : index.byKey)
            for (const std::string& n : names)
                if (detail::lossyName(n))
                    lossy.push_back(n);
        for (auto& [longName, shortName] : detail::shortNames(std::move(lossy)))
            if (shortName == wanted) {
                found = std::move(longName);
                any = true;
                break;
            }
    }
    if (indexes.size() > kMaxIndexes) {
        auto oldest = std::min_element(indexes.begin(), indexes.end(), [](const auto& a, const auto& b) {
            return a.second.editsPending == 0 &&
                   (b.second.editsPending != 0 || a.second.lastUse < b.second.lastUse);
        });
        if (oldest->second.editsPending == 0)
            indexes.erase(oldest);
    }
    return any;
}

} // namespace

namespace detail {

bool lossyName(std::string_view hostName) {
    bool ascii = true;
    for (char c : hostName)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    return !ascii && rtl::cp1250ToUtf8(rtl::utf8ToCp1250(hostName)) != hostName;
}

std::vector<std::pair<std::string, std::string>> shortNames(std::vector<std::string> lossyNames) {
    std::sort(lossyNames.begin(), lossyNames.end());
    // The characters a short name keeps: letters and digits of the code page, upper-cased.
    auto kept = [](std::string_view text, std::size_t most) {
        std::string out;
        for (char c : rtl::AnsiUpperCase(std::string(text))) {
            const auto u = static_cast<unsigned char>(c);
            if (out.size() < most && (std::isalnum(u) || u >= 0xC0))
                out += c;
        }
        return out;
    };
    std::vector<std::pair<std::string, std::string>> out;
    std::vector<std::pair<std::string, int>> counts; // basis with extension, names so far
    for (std::string& name : lossyNames) {
        const std::string shown = rtl::utf8ToCp1250(name);
        const std::size_t dot = shown.rfind('.');
        const std::string stem = shown.substr(0, dot);
        const std::string extension = dot == std::string::npos ? "" : kept(shown.substr(dot + 1), 3);
        std::uint32_t hash = 2166136261u; // FNV-1a over the host name
        for (char c : name)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        char hex[5];
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>((hash ^ (hash >> 16)) & 0xFFFF));
        const std::string basis = kept(stem, 2) + hex + (extension.empty() ? "" : "." + extension);
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == basis; });
        if (it == counts.end())
            it = counts.insert(counts.end(), {basis, 0});
        const int n = ++it->second;
        const std::size_t cut = basis.find('.');
        std::string shortName = basis.substr(0, cut) + "~" + std::to_string(n) +
                                (cut == std::string::npos ? "" : basis.substr(cut));
        out.emplace_back(std::move(name), std::move(shortName));
    }
    return out;
}

Resolved resolve(std::string_view windowsPath) {
    std::string s(windowsPath);
    std::replace(s.begin(), s.end(), '\\', '/');

    std::vector<std::string> parts;
    std::size_t floor = 0;
    std::string_view rest(s);
    if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
        auto drives = driveTable();
        auto it =
            std::find_if(drives.begin(), drives.end(), [&](const Drive& d) { return d.letter == letter; });
        if (it == drives.end())
            return {{}, ERROR_PATH_NOT_FOUND};
        parts = splitHost(it->root);
        floor = parts.size();
        rest = rest.substr(2);
        // "C:name" names a file in the current folder of drive C:, which is the process's own
        // when it lies on C:, and C:'s root otherwise.
        if (rest.empty() || rest[0] != '/') {
            const std::string current = currentHostFolder();
            const Drive* own = driveOf(current, drives);
            if (own && own->letter == letter)
                parts = splitHost(current);
        }
    } else if (s.empty() || s[0] != '/') {
        parts = splitHost(currentHostFolder());
    }
    // The program's side is Windows-1250; host names are its UTF-8 form.
    std::vector<std::string> given = splitHost(rest);
    for (auto& c : given) {
        if (c != "." && c != "..") {
            const std::string_view kept = withoutTrailingDotsAndBlanks(c);
            if (!kept.empty())
                c.resize(kept.size());
        }
        c = rtl::cp1250ToUtf8(c);
    }
    std::size_t known = parts.size();
    appendComponents(parts, given, floor, &known);

    std::string whole = joinHost(parts, parts.size());
    if (entryExists(whole))
        return {whole, 0};

    // Walk from the first given component, matching each one that is not there as written.
    auto child = [](const std::string& folder, const std::string& name) {
        return (folder == "/" ? "" : folder) + "/" + name;
    };
    std::string cur = joinHost(parts, known);
    for (std::size_t i = known; i < parts.size(); ++i) {
        std::string next = child(cur, parts[i]);
        if (!entryExists(next)) {
            std::string found;
            if (!findCaseless(cur, parts[i], found)) {
                // Not there: the rest is kept as written.
                for (std::size_t k = i; k < parts.size(); ++k)
                    cur = child(cur, parts[k]);
                return {cur, 0};
            }
            next = child(cur, found);
        }
        cur = std::move(next);
    }
    return {cur, 0};
}

namespace {

// Runs `use` on the index kept of `folder`, under the index lock, with the folder's state as
// looked at just before (null when the folder is gone); nothing when the folder has no index.
template <typename Use> void withIndex(const std::string& folder, Use use) {
    struct stat st;
    const bool there = ::stat(folder.c_str(), &st) == 0;
    std::lock_guard lock(indexMutex);
    const auto it = indexes.find(folder);
    if (it != indexes.end())
        use(it->second, there ? &st : nullptr);
}

} // namespace

FolderEdit::FolderEdit(std::string folder) : m_folder(std::move(folder)) {
    withIndex(m_folder, [&](FolderIndex& index, const struct stat* st) {
        m_tracked = true;
        m_current = st && matches(index, *st);
        m_edit = ++index.editsStarted;
        ++index.editsPending;
    });
}

FolderEdit::~FolderEdit() {
    if (!m_tracked)
        return;
    withIndex(m_folder, [&](FolderIndex& index, const struct stat* st) {
        --index.editsPending;
        // Only an edit alone in the folder knows every change between its two looks at it.
        if (!st || !m_current || index.editsStarted != m_edit || index.editsPending != 0) {
            index.current = false;
            return;
        }
        for (const auto& [added, name] : m_changes) {
            if (added)
                addName(index, name);
            else
                removeName(index, name);
        }
        index.mtime = st->st_mtim;
    });
}

void FolderEdit::Added(std::string_view name) {
    if (m_tracked)
        m_changes.emplace_back(true, std::string(name));
}

void FolderEdit::Removed(std::string_view name) {
    if (m_tracked)
        m_changes.emplace_back(false, std::string(name));
}

bool resolveArgument(const char* path, Resolved& resolved) {
    if (!path || !*path)
        return fail(ERROR_PATH_NOT_FOUND, false);
    resolved = resolve(path);
    if (resolved.badPath)
        return fail(resolved.badPath, false);
    return true;
}

std::string hostParent(const std::string& hostPath) {
    std::size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return hostPath.substr(0, slash);
}

std::string hostBaseName(const std::string& hostPath) {
    std::size_t slash = hostPath.find_last_of('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

DWORD missingError(const std::string& hostPath) {
    struct stat st;
    if (::stat(hostParent(hostPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

std::vector<DriveRoot> drives() {
    std::vector<DriveRoot> out;
    for (const auto& d : driveTable())
        out.push_back({d.letter, d.root});
    return out;
}

bool isDriveRoot(const std::string& hostPath) {
    std::string p = stripTrailingSlashes(hostPath);
    for (const auto& d : driveTable())
        if (d.root == p)
            return true;
    return false;
}

} // namespace detail

std::string HostPath(std::string_view windowsPath) {
    return detail::resolve(windowsPath).host;
}

std::string WindowsPath(std::string_view hostPath) {
    std::vector<std::string> parts;
    if (hostPath.empty() || hostPath[0] != '/')
        parts = splitHost(currentHostFolder());
    appendComponents(parts, splitHost(hostPath), 0);
    std::string full = joinHost(parts, parts.size());

    const std::vector<Drive> drives = driveTable();
    const Drive* best = driveOf(full, drives);
    std::string out;
    if (best) {
        out = std::string(1, best->letter) + ":";
        std::string tail = best->root == "/" ? full : full.substr(best->root.size());
        out += tail.empty() ? "/" : tail;
    } else {
        out = full;
    }
    std::replace(out.begin(), out.end(), '/', '\\');
    return rtl::utf8ToCp1250(out);
}

namespace {
// The folder the process started in, for a program started by a relative path.
const std::string g_startFolder = [] {
    std::string buf(4096, '\0');
    return ::getcwd(buf.data(), buf.size()) ? std::string(buf.c_str()) : std::string();
}();
} // namespace

std::string ProgramPath() {
    // The path the program was started by, as the platform names a module by the path it was
    // loaded from: started through a symbolic link, the link's folder is the program's.
    if (const char* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN)); started && *started) {
        std::string path = started;
        if (path[0] != '/' && !g_startFolder.empty())
            path = g_startFolder + "/" + path;
        if (path[0] == '/' && ::access(path.c_str(), F_OK) == 0)
            return WindowsPath(path);
    }
    std::string buf(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0)
        return {};
    buf.resize(static_cast<std::size_t>(n));
    return WindowsPath(buf);
}

std::string GetCurrentDirectory() {
    return WindowsPath(currentHostFolder());
}

} // namespace win
