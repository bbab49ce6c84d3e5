// A read-only registry kept in registry export files, one per root key, in the folder that
// VL_REGISTRY names (by default $HOME/.config/vl-suite/registry), e.g. HKEY_CURRENT_USER.reg.
// Both export formats read: "REGEDIT4" (Windows-1250 text) and "Windows Registry Editor
// Version 5.00" (UTF-16LE with a byte order mark, as the platform writes it). Names and
// strings come back in Windows-1250, as the platform's ANSI functions give them. The programs
// only read it; the one write, the desktop wallpaper, is in RegistryWrite.cpp.

#include "WinInternal.h"

#include <runtime/Cp1250.h>
#include <runtime/SysUtils.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <set>
#include <unistd.h>
#include <vector>

namespace win {

namespace {

using detail::kRegistryRootNames;
using detail::registryKeyPath;
// The number of predefined root keys; predefinedRoot uses it to bound the range of handles that
// stand for roots.
constexpr int kRootCount = detail::kRegistryRootCount;

// One value as the ANSI query returns it: a REG_SZ keeps its terminating zero, and a REG_DWORD is
// four little-endian bytes.
struct Value {
    DWORD type = REG_NONE;
    std::string data; // as RegQueryValueExA gives it
};
using Values = std::map<std::string, Value>; // by upper-case name; "" is the default value

// The parsed content of one root's export file; a section [HKEY_CURRENT_USER\A\B] puts "", "A" and
// "A\B" in keys, so an ancestor key with no section of its own can still be opened.
struct Hive {
    std::set<std::string> keys;           // upper-case paths, ancestors included; "" is the root
    std::map<std::string, Values> values; // by upper-case path
};

} // namespace

namespace detail {
// VL_REGISTRY wins when it is set and not empty; otherwise HOME, then the passwd entry's home
// folder, then "/". For example, HOME=/home/u gives /home/u/.config/vl-suite/registry.
std::string registryFolder() {
    if (const char* env = std::getenv("VL_REGISTRY"); env && *env)
        return env;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : "/";
    }
    return std::string(home) + "/.config/vl-suite/registry";
}
// An FF FE mark has its two bytes dropped and the rest converted from UTF-16LE to UTF-8; an EF BB
// BF mark is only stripped; any other file is passed through unchanged as Windows-1250.
RegistryText decodeRegistryFile(std::string raw) {
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF &&
        static_cast<unsigned char>(raw[1]) == 0xFE)
        return {utf16leToUtf8(std::string_view(raw).substr(2)), RegistryText::Utf16};
    if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return {raw.substr(3), RegistryText::Utf8};
    return {std::move(raw), RegistryText::None};
}

// unicodeHex is set whether or not the line is a header, so it is false for REGEDIT4 and for any
// other line.
bool registryHeader(std::string_view line, bool& unicodeHex) {
    unicodeHex = line == "Windows Registry Editor Version 5.00";
    return unicodeHex || line == "REGEDIT4";
}

// Splits at backslashes and skips empty parts, so leading, trailing and doubled backslashes
// vanish: "\Software\\vl\" gives "SOFTWARE\VL", and an empty path gives "" (the root).
std::string registryKeyPath(std::string_view path) {
    std::string out;
    std::size_t i = 0;
    // The loop runs while i equals the size so that a last part with no backslash after it is
    // taken with j set to the end.
    while (i <= path.size()) {
        std::size_t j = path.find('\\', i);
        if (j == std::string_view::npos)
            j = path.size();
        if (j > i) {
            if (!out.empty())
                out += '\\';
            out += rtl::AnsiUpperCase(path.substr(i, j - i));
        }
        i = j + 1;
    }
    return out;
}

// The root is the text between "[" and the first backslash, upper-cased and matched against the
// long or short name; "[HKCU\Software\X]" under root 1 gives "SOFTWARE\X", and
// "[HKEY_CURRENT_USER]" gives "".
bool registrySectionKey(std::string_view line, int root, std::string& key) {
    const std::size_t close = line.rfind(']');
    if (line.size() < 2 || line[0] != '[' || close == std::string_view::npos || line[1] == '-')
        return false;
    const std::string_view path = line.substr(1, close - 1);
    const std::size_t slash = path.find('\\');
    const std::string rootName = rtl::UpperCase(path.substr(0, slash));
    // An empty short name never matches, because then only the comparison with the long name
    // decides.
    if (rootName != kRegistryRootNames[root] &&
        (!*kRegistryRootShort[root] || rootName != kRegistryRootShort[root]))
        return false;
    key = registryKeyPath(slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1));
    return true;
}

} // namespace detail

namespace {

using detail::registryFolder;

// A quoted text with \\ and \" escapes starting at s[0] == '"'; `used` is how much was read.
bool parseQuoted(std::string_view s, std::string& out, std::size_t& used) {
    out.clear();
    for (std::size_t i = 1; i < s.size(); ++i) {
        // A backslash takes the next character as it is; a backslash at the very end is kept as
        // text.
        if (s[i] == '\\' && i + 1 < s.size()) {
            out += s[++i];
        } else if (s[i] == '"') {
            used = i + 1;
            return true;
        } else {
            out += s[i];
        }
    }
    // With no closing quote the caller skips the whole line.
    return false;
}

// Each run of one or two hex digits makes one byte, and any separator ends the run: "41,00" gives
// 'A' and a zero, and "4, 1" gives 04 01. A run of three digits, or any other character, fails the
// whole value.
bool parseHexBytes(std::string_view s, std::string& out) {
    out.clear();
    int digits = 0, cur = 0;
    for (char c : s) {
        int d = rtl::HexDigitValue(c);
        if (d < 0) {
            if (c != ',' && c != ' ' && c != '\t' && c != '\\' && c != '\r' && c != '\n')
                return false;
            if (digits > 0)
                out += static_cast<char>(cur);
            digits = cur = 0;
            continue;
        }
        if (++digits > 2)
            return false;
        cur = cur * 16 + d;
    }
    if (digits > 0)
        out += static_cast<char>(cur);
    return true;
}

// Reads the export file of one root key; a missing or unreadable file is an empty hive.
Hive loadHive(int root) {
    Hive hive;
    // The root key always exists, so the root opens even with no file or a file that is not an
    // export.
    hive.keys.insert("");
    std::string raw;
    if (!detail::readWholeFile(registryFolder() + "/" + kRegistryRootNames[root] + ".reg", raw))
        return hive;
    const detail::RegistryText file = detail::decodeRegistryFile(std::move(raw));
    const std::string& text = file.text;
    // Both kinds of mark have already been decoded to UTF-8, so text taken from such a file is
    // converted back to Windows-1250 before it is compared or stored.
    const bool utf8 = file.mark != detail::RegistryText::None;
    auto ansi = [&](std::string_view s) { return utf8 ? rtl::utf8ToCp1250(s) : std::string(s); };

    // Lines are split at LF only; the CR of a CRLF end stays and is removed by trimRegistryText.
    std::vector<std::string_view> lines;
    std::string_view all(text);
    for (std::size_t pos = 0; pos < all.size();) {
        std::size_t nl = all.find('\n', pos);
        if (nl == std::string_view::npos)
            nl = all.size();
        lines.push_back(all.substr(pos, nl - pos));
        pos = nl + 1;
    }
    // The header must be the first line that is not blank; otherwise the hive holds only the root.
    std::size_t i = 0;
    while (i < lines.size() && detail::trimRegistryText(lines[i]).empty())
        ++i;
    if (i == lines.size())
        return hive;
    bool unicodeHex = false;
    if (!detail::registryHeader(detail::trimRegistryText(lines[i++]), unicodeHex))
        return hive;

    // Values that appear before any section, or under a section that does not open a key of this
    // root, are dropped.
    Values* current = nullptr;
    for (; i < lines.size(); ++i) {
        std::string_view line = detail::trimRegistryText(lines[i]);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // The reset happens at every "[" line, so values after a deletion or another root's
            // section are never attached to the key before it.
            current = nullptr;
            std::string key;
            if (!detail::registrySectionKey(ansi(line), root, key))
                continue;
            for (std::size_t p = key.find('\\'); p != std::string::npos; p = key.find('\\', p + 1))
                hive.keys.insert(key.substr(0, p));
            hive.keys.insert(key);
            // operator[] also gives an empty map to a section with no values. A key that has
            // several sections collects all their values, and a later line of the same name
            // replaces an earlier one.
            current = &hive.values[key];
            continue;
        }
        if (!current)
            continue;
        std::string name;
        std::size_t used = 0;
        // "@" is the default value, whose name stays "".
        if (line[0] == '@') {
            used = 1;
        } else if (line[0] == '"') {
            if (!parseQuoted(line, name, used))
                continue;
        } else {
            continue;
        }
        std::string_view rest = detail::trimRegistryText(line.substr(used));
        if (rest.empty() || rest[0] != '=')
            continue;
        rest = detail::trimRegistryText(rest.substr(1));
        Value v;
        if (!rest.empty() && rest[0] == '"') {
            std::string s;
            if (!parseQuoted(rest, s, used))
                continue;
            v.type = REG_SZ;
            // For example, "abc" becomes four bytes, the terminating zero included.
            v.data = ansi(s) + '\0';
        } else if (rest.substr(0, 6) == "dword:") {
            std::string_view digits = rest.substr(6);
            if (digits.empty() || digits.size() > 8)
                continue;
            std::uint32_t n = 0;
            bool ok = true;
            for (char c : digits) {
                const int d = rtl::HexDigitValue(c);
                if (d < 0) {
                    ok = false;
                    break;
                }
                n = n * 16 + static_cast<std::uint32_t>(d);
            }
            if (!ok)
                continue;
            v.type = REG_DWORD;
            for (int b = 0; b < 4; ++b)
                v.data += static_cast<char>((n >> (8 * b)) & 0xFF);
        } else if (rest.substr(0, 3) == "hex") {
            // "hex:" is REG_BINARY; "hex(N):" takes N in hex as the type, so "hex(2):" gives
            // REG_EXPAND_SZ and "hex(7):" gives REG_MULTI_SZ.
            std::size_t colon = rest.find(':');
            if (colon == std::string_view::npos)
                continue;
            std::string_view kind = rest.substr(3, colon - 3);
            if (kind.empty()) {
                v.type = REG_BINARY;
            } else if (kind.size() >= 3 && kind.front() == '(' && kind.back() == ')') {
                v.type = static_cast<DWORD>(
                    std::strtoul(std::string(kind.substr(1, kind.size() - 2)).c_str(), nullptr, 16));
            } else {
                continue;
            }
            // Data that goes on ends its line with a backslash; a key's line is never data.
            std::string hex(rest.substr(colon + 1));
            while (!hex.empty() && hex.back() == '\\' && i + 1 < lines.size() &&
                   detail::trimRegistryText(lines[i + 1]).substr(0, 1) != "[") {
                hex.pop_back();
                hex += detail::trimRegistryText(lines[++i]);
            }
            if (!parseHexBytes(hex, v.data))
                continue;
            // Text types of a version 5 export are UTF-16LE; the ANSI query gives Windows-1250.
            if (unicodeHex && (v.type == REG_SZ || v.type == REG_EXPAND_SZ || v.type == REG_MULTI_SZ))
                v.data = rtl::utf8ToCp1250(detail::utf16leToUtf8(v.data));
        } else {
            continue; // "-" deletes in an import; here it is simply absent
        }
        (*current)[rtl::AnsiUpperCase(ansi(name))] = std::move(v);
    }
    return hive;
}

// A copy of a key's values taken when the key is opened; later changes to the file are not seen
// through this handle. The root and path are kept so that subkeys can be opened relative to it.
struct OpenKey {
    int root;
    std::string path;
    Values values;
};

// Guards both the handle table and g_nextKey.
std::mutex g_keysMutex;
std::map<HKEY, OpenKey>& openKeys() {
    static std::map<HKEY, OpenKey> keys;
    return keys;
}
// Each open takes the next handle, counting up in steps of four from here; the counter only grows.
HKEY g_nextKey = 0x1000;

// The seven predefined handles are taken as consecutive values from HKEY_CLASSES_ROOT, so the
// offset is the index into kRegistryRootNames; -1 sends the caller to the handle table.
int predefinedRoot(HKEY key) {
    if (key >= HKEY_CLASSES_ROOT && key < HKEY_CLASSES_ROOT + kRootCount)
        return static_cast<int>(key - HKEY_CLASSES_ROOT);
    return -1;
}

} // namespace

// The whole file is read again on every open, and a key exists only if some section names it or
// one of its descendants.
LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD /*options*/, REGSAM access, HKEY* result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    // This registry is never written.
    if (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK))
        return ERROR_ACCESS_DENIED;
    // Key names never begin with a backslash nor hold an empty part, as the platform insists.
    if (subKey && (subKey[0] == '\\' || std::string_view(subKey).find("\\\\") != std::string_view::npos))
        return ERROR_BAD_PATHNAME;
    int rootIndex = predefinedRoot(root);
    std::string base;
    if (rootIndex < 0) {
        std::lock_guard lock(g_keysMutex);
        auto it = openKeys().find(root);
        if (it == openKeys().end())
            return ERROR_INVALID_HANDLE;
        rootIndex = it->second.root;
        base = it->second.path;
    }
    // The base and the subkey are joined and then normalized, so an empty base or a null subKey
    // gives the key itself; base "SOFTWARE" with "vl\Mail" gives "SOFTWARE\VL\MAIL".
    std::string path = registryKeyPath(base + "\\" + (subKey ? subKey : ""));
    // The file is read outside the lock; only the table is touched under it.
    Hive hive = loadHive(rootIndex);
    if (!hive.keys.count(path))
        return ERROR_FILE_NOT_FOUND;
    OpenKey k{rootIndex, path, std::move(hive.values[path])};
    std::lock_guard lock(g_keysMutex);
    HKEY h = g_nextKey;
    g_nextKey += 4;
    openKeys().emplace(h, std::move(k));
    *result = h;
    return ERROR_SUCCESS;
}

// Names are compared upper-cased, and a null name means the default value. A predefined root reads
// its file again and looks at the root key's values. With data null, only the size is reported. If
// the buffer is too small, nothing is copied, the call returns ERROR_MORE_DATA and the needed size
// is written back: "abc" needs 4 bytes, so *dataSize 3 becomes 4.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* /*reserved*/, DWORD* type, BYTE* data,
                      DWORD* dataSize) {
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    const std::string name = rtl::AnsiUpperCase(valueName ? valueName : "");
    // Returns a copy, so the result stays valid after the lock is released.
    auto lookUp = [&](const Values& values) -> std::optional<Value> {
        auto v = values.find(name);
        return v == values.end() ? std::nullopt : std::optional<Value>(v->second);
    };
    std::optional<Value> found;
    if (int rootIndex = predefinedRoot(key); rootIndex >= 0) {
        found = lookUp(loadHive(rootIndex).values[""]);
    } else {
        std::lock_guard lock(g_keysMutex);
        auto it = openKeys().find(key);
        if (it == openKeys().end())
            return ERROR_INVALID_HANDLE;
        found = lookUp(it->second.values);
    }
    if (!found)
        return ERROR_FILE_NOT_FOUND;
    const std::string& bytes = found->data;
    if (type)
        *type = found->type;
    const auto needed = static_cast<DWORD>(bytes.size());
    if (data) {
        if (*dataSize < needed) {
            *dataSize = needed;
            return ERROR_MORE_DATA;
        }
        std::copy(bytes.begin(), bytes.end(), data);
    }
    if (dataSize)
        *dataSize = needed;
    return ERROR_SUCCESS;
}

// Predefined handles are not in the table, so closing one succeeds and changes nothing; a second
// close of the same handle gives ERROR_INVALID_HANDLE.
LONG RegCloseKey(HKEY key) {
    if (predefinedRoot(key) >= 0)
        return ERROR_SUCCESS;
    std::lock_guard lock(g_keysMutex);
    return openKeys().erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace win
