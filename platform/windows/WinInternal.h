#pragma once

// Pieces the Windows layer's files share: path resolution, attribute storage, the sharing
// locks and the handle table. Not for the programs: they use Windows.h.

#include <windows/Windows.h>

#include <runtime/SysUtils.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace win::detail {

// A Windows-form path resolved onto the host.
struct Resolved {
    std::string host;  // UTF-8 host path; empty when the drive is not in the table
    DWORD badPath = 0; // ERROR_PATH_NOT_FOUND for a drive the table lacks, else 0
};

Resolved resolve(std::string_view windowsPath);

// Resolves a path argument of a call; an empty, null or unmappable path sets the last error
// (path not found) and gives false.
bool resolveArgument(const char* path, Resolved& resolved);

// Host names the code page cannot carry (their Windows-1250 form reads back as another name,
// "中国.jpg" as "??.jpg") get a short name of the layer's own, as the platform gives a long
// name its 8.3 alias, so that every entry can be reached by a Windows-form name: a basis made
// from the name ("5A1C" from a hash of it, up to two letters of the name before it), "~N"
// and the first three characters of the extension ("5A1C~1.JPG"). N counts the folder's names
// of the same basis and extension in the host's byte order.
bool lossyName(std::string_view hostName);
// The short names of a folder's lossy names (all of them, each once, in any order); the
// result holds (name, short name) pairs.
std::vector<std::pair<std::string, std::string>> shortNames(std::vector<std::string> lossyNames);

// The code for a missing entry: ERROR_FILE_NOT_FOUND when its folder exists, else
// ERROR_PATH_NOT_FOUND.
DWORD missingError(const std::string& hostPath);

// A name as the platform stores it: full stops and blanks at its end dropped.
std::string_view withoutTrailingDotsAndBlanks(std::string_view name);
// ERROR_INVALID_NAME when the last component of `windowsPath` is no name a new entry may
// have (IsValidFileName), else 0. Every call that makes a file or folder asks this first.
DWORD checkNewName(std::string_view windowsPath);

// A line (or part of one) of a registry export file without its leading blanks and tabs and its
// trailing blanks, tabs and carriage returns (what is left of a CRLF end once split at LF).
inline std::string_view trimRegistryText(std::string_view text) {
    return rtl::TrimRightOf(rtl::TrimLeftOf(text, " \t"), " \t\r");
}

// An export file's bytes as the registry reads them: a file with a UTF-16LE or a UTF-8 byte
// order mark as UTF-8 text, any other as Windows-1250 text.
struct RegistryText {
    enum Mark { None, Utf16, Utf8 };
    std::string text;
    Mark mark = None;
};
RegistryText decodeRegistryFile(std::string raw);
// True for the first line (trimmed) of an export the registry reads: "REGEDIT4", or "Windows
// Registry Editor Version 5.00", whose string values in bytes are UTF-16LE (`unicodeHex`).
bool registryHeader(std::string_view line, bool& unicodeHex);

// The root keys in their order from HKEY_CLASSES_ROOT on: the export file's name (and a key
// path's first part), and the short form a key path may start with instead ("" for none).
inline constexpr const char* kRegistryRootNames[] = {
    "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};
inline constexpr const char* kRegistryRootShort[] = {"HKCR", "HKCU", "HKLM", "HKU", "", "HKCC", ""};
inline constexpr int kRegistryRootCount = 7;

// A key path as the registry compares it: upper case, single backslashes, none at either end.
std::string registryKeyPath(std::string_view path);
// The key a trimmed line of an export file (Windows-1250) opens under root `root` (0 for
// HKEY_CLASSES_ROOT, ...), as registryKeyPath gives it; false for a line that opens no key of
// that root (any other line, a deletion "[-...]" included). A line that starts with "[" ends
// the values of the key before it, whether or not it opens one.
bool registrySectionKey(std::string_view line, int root, std::string& key);

// A change the layer makes in one host folder (entries added or removed), told to the index
// that case-insensitive lookups keep of that folder, so that it stays current without reading
// the folder again. Made before the change, with the names given as they change; the index
// takes them when the edit ends. An edit that overlaps another, or finds the folder changed by
// someone else, leaves the index to be read again.
class FolderEdit {
  public:
    explicit FolderEdit(std::string folder);
    ~FolderEdit();
    FolderEdit(const FolderEdit&) = delete;
    FolderEdit& operator=(const FolderEdit&) = delete;
    void Added(std::string_view name);
    void Removed(std::string_view name);

  private:
    std::string m_folder;
    bool m_tracked = false; // the folder has an index
    bool m_current = false; // it was current when the edit began
    std::uint64_t m_edit = 0;
    std::vector<std::pair<bool, std::string>> m_changes; // added?, name
};

// The host folder part (without the last component) and the last component.
std::string hostParent(const std::string& hostPath);
std::string hostBaseName(const std::string& hostPath);

// The drive table: each letter with its host folder, C: always among them.
struct DriveRoot {
    char letter;
    std::string root; // absolute host folder, no trailing "/" except for "/" itself
};
std::vector<DriveRoot> drives();

// Is this host folder the root of a drive in the table (where "." and ".." are not listed)?
bool isDriveRoot(const std::string& hostPath);

// Attributes of an entry whose stat is known; `name` is its host name (for the full-stop rule).
DWORD attributesOf(const std::string& hostPath, std::string_view name, const struct stat& st);

// The same from stored bits (-1: none) already read.
DWORD attributesFrom(long long stored, std::string_view name, const struct stat& st);

// The extended attribute that keeps the attribute bits, as Wine and Samba name it.
inline constexpr const char* kDosAttrib = "user.DOSATTRIB";

// Attribute bits kept in user.DOSATTRIB, or -1 when the entry has none (or it cannot be read).
long long storedAttributes(const std::string& hostPath);
// The same for the entry `name` of an open folder whose host path, with its final "/", is
// `prefix`; links are followed as by storedAttributes.
long long storedAttributesAt(int dirFd, const std::string& prefix, const char* name);
bool storeAttributes(const std::string& hostPath, DWORD attributes);
// The same onto an open file.
bool storeAttributes(int fd, DWORD attributes);

// Is there, on the open file, a lock of the given kind held by another open?
enum ShareByte : long long { kHasRead = 0, kHasWrite = 1, kDeniesRead = 2, kDeniesWrite = 3 };
bool otherHolds(int fd, ShareByte which);

// Whole-file read into bytes; false with errno set when it cannot be read.
bool readWholeFile(const std::string& hostPath, std::string& out);
// The same from an open file, from its current position to its end.
bool readWholeFile(int fd, std::string& out);

// UTF-16LE text (without its byte-order mark) as UTF-8, and back; a lone surrogate is kept as
// it is, so a round trip gives the same bytes.
std::string utf16leToUtf8(std::string_view bytes);
std::string utf8ToUtf16le(std::string_view text);

// The registry's folder (VL_REGISTRY, by default $HOME/.config/vl-suite/registry).
std::string registryFolder();
// Sets a string value (REG_SZ) in the export file of `root`, creating the key, the file
// (REGEDIT4) and the folder as needed; everything else in the file stays as it was, in its
// own format. Returns 0 or an error code.
DWORD writeRegistryString(HKEY root, std::string_view keyPath, std::string_view name, std::string_view value);

// The live objects behind one kind of handle, so that a stale or foreign handle is refused
// rather than followed.
template <typename T> class HandleTable {
  public:
    HANDLE add(T* object) {
        std::lock_guard lock(m_mutex);
        m_live.insert(object);
        return object;
    }
    // The object of a live handle, or null.
    T* find(HANDLE h) {
        std::lock_guard lock(m_mutex);
        auto* object = static_cast<T*>(h);
        return m_live.count(object) ? object : nullptr;
    }
    // Takes a live handle's object out of the table (the caller frees it), or gives null.
    T* take(HANDLE h) {
        std::lock_guard lock(m_mutex);
        return m_live.erase(static_cast<T*>(h)) ? static_cast<T*>(h) : nullptr;
    }

  private:
    std::mutex m_mutex;
    std::unordered_set<T*> m_live;
};

// Sets the last error and returns `result`, for one-line failure exits.
template <typename T> T fail(DWORD code, T result) {
    SetLastError(code);
    return result;
}

} // namespace win::detail
