// File operations with the platform's rules: read-only files refuse deletion and writing,
// error codes as the platform numbers them, whole-file replacement that never leaves half a file.

#include "WinInternal.h"

#include <windows/FileReplace.h>

#include <runtime/Cp1250.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace win {

namespace {

// An ENOENT gets its code from missingError, which gives ERROR_FILE_NOT_FOUND when the parent
// folder exists and ERROR_PATH_NOT_FOUND when it does not; every other errno goes through
// ErrorFromErrno.
DWORD failFor(const std::string& host, int err) {
    return err == ENOENT ? detail::missingError(host) : ErrorFromErrno(err);
}

// The answer depends on the stat the caller passes. DeleteFileA and CopyFileA pass the result of
// ::stat, so a link is judged by what it names.
bool isReadOnly(const std::string& host, const struct stat& st) {
    return detail::attributesOf(host, detail::hostBaseName(host), st) & FILE_ATTRIBUTE_READONLY;
}

// Copies the bytes, mode, stored attributes and modification time of `from` onto `to`.
DWORD copyContent(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failFor(from, errno);
    struct stat st;
    ::fstat(in, &st);
    // Only the permission bits are given at creation, and the umask narrows them; the fchmod
    // further down restores the full mode, including the set-id and sticky bits.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        int err = errno;
        ::close(in);
        return failFor(to, err);
    }
    char buf[65536];
    DWORD result = ERROR_SUCCESS;
    // EINTR retries the read. A read error or a failed WriteAll ends the copy with errno's code,
    // and a zero-byte read ends it at end of file, so an empty source gives an empty target.
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !WriteAll(out, buf, static_cast<std::size_t>(n)))) {
            result = ErrorFromErrno(errno);
            break;
        }
        if (n == 0)
            break;
    }
    // The stored attributes are copied only when the source has them and they fit in 256 bytes;
    // otherwise the target is left without them.
    char attr[256];
    ssize_t an = ::fgetxattr(in, detail::kDosAttrib, attr, sizeof attr);
    if (an > 0)
        ::fsetxattr(out, detail::kDosAttrib, attr, static_cast<std::size_t>(an), 0);
    ::fchmod(out, st.st_mode & 07777);
    // futimens takes the access time first and the modification time second.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    ::close(in);
    // A close of the written file can report a delayed write error; it is kept only when nothing
    // failed earlier, so the first error wins.
    if (::close(out) != 0 && result == ERROR_SUCCESS)
        result = ErrorFromErrno(errno);
    return result;
}

} // namespace

namespace detail {

bool readWholeFile(int fd, std::string& out) {
    // On a read error `out` keeps the bytes read before it, and errno holds the read's error.
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

bool readWholeFile(const std::string& hostPath, std::string& out) {
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = readWholeFile(fd, out);
    // errno is saved across close so that the caller sees the open or read error, not one from
    // close.
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

} // namespace detail

namespace {

// The path resolved and what is there (a link itself, not what it names); false, with the
// error set, when nothing is.
bool resolveExisting(const char* path, detail::Resolved& r, struct stat& st) {
    if (!detail::resolveArgument(path, r))
        return false;
    // lstat describes a link itself, so callers see S_ISLNK for a link and never the type of what
    // it names.
    if (::lstat(r.host.c_str(), &st) != 0)
        return detail::fail(failFor(r.host, errno), false);
    return true;
}

// Both paths of a move or a copy resolved, the new one checked as a file name.
bool resolveSourceAndTarget(const char* from, const char* to, detail::Resolved& a, detail::Resolved& b) {
    if (!detail::resolveArgument(from, a) || !detail::resolveArgument(to, b))
        return false;
    // Only the last component of the Windows-form `to` is checked, so existing folders along the
    // way may have any name.
    if (DWORD bad = detail::checkNewName(to))
        return detail::fail(bad, false);
    return true;
}

} // namespace

BOOL DeleteFileA(const char* path) {
    detail::Resolved r;
    struct stat st;
    if (!resolveExisting(path, r, st))
        return FALSE;
    // Because resolveExisting uses lstat, a link to a folder is not refused here and is unlinked
    // as a link.
    if (S_ISDIR(st.st_mode))
        return detail::fail(ERROR_ACCESS_DENIED, FALSE);
    struct stat target;
    // The read-only test looks at the entry that ::stat follows. It is skipped for a link, and for
    // an entry ::stat cannot reach.
    if (::stat(r.host.c_str(), &target) == 0 && !S_ISLNK(st.st_mode) && isReadOnly(r.host, target))
        return detail::fail(ERROR_ACCESS_DENIED, FALSE);
    if (::unlink(r.host.c_str()) != 0)
        return detail::fail(failFor(r.host, errno), FALSE);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL CreateDirectoryA(const char* path, void* /*securityAttributes*/) {
    detail::Resolved r;
    if (!detail::resolveArgument(path, r))
        return FALSE;
    if (DWORD bad = detail::checkNewName(path))
        return detail::fail(bad, FALSE);
    // EEXIST becomes ERROR_ALREADY_EXISTS whatever kind of entry is there; ENOENT means a missing
    // parent, hence ERROR_PATH_NOT_FOUND.
    if (::mkdir(r.host.c_str(), 0777) != 0) {
        int err = errno;
        if (err == EEXIST)
            return detail::fail(ERROR_ALREADY_EXISTS, FALSE);
        return detail::fail(err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err), FALSE);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL RemoveDirectoryA(const char* path) {
    detail::Resolved r;
    struct stat st;
    if (!resolveExisting(path, r, st))
        return FALSE;
    // lstat makes a link to a folder fail here with ERROR_DIRECTORY.
    if (!S_ISDIR(st.st_mode))
        return detail::fail(ERROR_DIRECTORY, FALSE);
    if (::rmdir(r.host.c_str()) != 0)
        return detail::fail(ErrorFromErrno(errno), FALSE);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL MoveFileA(const char* from, const char* to) {
    detail::Resolved a, b;
    if (!resolveSourceAndTarget(from, to, a, b))
        return FALSE;
    struct stat st;
    // The source is looked at first, so that a missing source reports the file or path as not
    // found and the cross-device case knows its type.
    if (::lstat(a.host.c_str(), &st) != 0)
        return detail::fail(failFor(a.host, errno), FALSE);
    // RENAME_NOREPLACE makes an existing target fail with EEXIST instead of being replaced.
    if (::renameat2(AT_FDCWD, a.host.c_str(), AT_FDCWD, b.host.c_str(), RENAME_NOREPLACE) == 0) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    int err = errno;
    if (err == EEXIST)
        return detail::fail(ERROR_ALREADY_EXISTS, FALSE);
    if (err == EXDEV && S_ISREG(st.st_mode)) {
        // Another file system: the platform copies a file and removes the original.
        struct stat there;
        // copyContent truncates and does not refuse an existing file, so the target is checked
        // again here to keep the no-replace rule.
        if (::lstat(b.host.c_str(), &there) == 0)
            return detail::fail(ERROR_ALREADY_EXISTS, FALSE);
        DWORD copied = copyContent(a.host, b.host);
        if (copied != ERROR_SUCCESS) {
            ::unlink(b.host.c_str());
            return detail::fail(copied, FALSE);
        }
        ::unlink(a.host.c_str());
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    return detail::fail(err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err), FALSE);
}

BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists) {
    detail::Resolved a, b;
    if (!resolveSourceAndTarget(from, to, a, b))
        return FALSE;
    struct stat st;
    // stat follows links, so the copy takes what a link names.
    if (::stat(a.host.c_str(), &st) != 0)
        return detail::fail(failFor(a.host, errno), FALSE);
    if (S_ISDIR(st.st_mode))
        return detail::fail(ERROR_ACCESS_DENIED, FALSE);
    struct stat there;
    if (::stat(b.host.c_str(), &there) == 0) {
        if (failIfExists)
            return detail::fail(ERROR_FILE_EXISTS, FALSE);
        if (S_ISDIR(there.st_mode) || isReadOnly(b.host, there))
            return detail::fail(ERROR_ACCESS_DENIED, FALSE);
        // Source and target are the same file by another name; copying would truncate the source
        // before reading it.
        if (there.st_dev == st.st_dev && there.st_ino == st.st_ino)
            return detail::fail(ERROR_SHARING_VIOLATION, FALSE);
    }
    DWORD result = copyContent(a.host, b.host);
    if (result != ERROR_SUCCESS)
        return detail::fail(result, FALSE);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

bool WriteNewFile(std::string_view windowsPath, const std::function<bool(int fd)>& write) {
    const std::string target = HostPathForNewFile(windowsPath);
    // HostPathForNewFile has already set the last error for an empty result.
    if (target.empty())
        return false;
    if (target.back() == '/')
        return detail::fail(ERROR_INVALID_NAME, false);
    ReplacementFile file;
    ReplacementFile::Options options;
    options.followLink = false;
    options.exclusive = true;
    if (DWORD error = file.Open(target, options))
        return detail::fail(error, false);
    // errno is cleared so that a callback that fails without setting it is reported as
    // ERROR_WRITE_FAULT, not as a stale code.
    errno = 0;
    if (!write(file.Descriptor())) {
        const DWORD error = errno ? ErrorFromErrno(errno) : ERROR_WRITE_FAULT;
        // The replacement is abandoned on a failed write; Commit is reached only after the
        // callback succeeds.
        file.Abandon();
        return detail::fail(error, false);
    }
    if (DWORD error = file.Commit())
        return detail::fail(error, false);
    SetLastError(ERROR_SUCCESS);
    return true;
}

namespace {

// The kind of an existing entry: 1 a folder, 0 anything else, -1 nothing there.
int entryKind(std::string_view path) {
    // stat follows links: a link to a folder counts as a folder, and a link that leads nowhere
    // counts as nothing.
    if (path.empty())
        return -1;
    auto r = detail::resolve(path);
    struct stat st;
    if (r.badPath || ::stat(r.host.c_str(), &st) != 0)
        return -1;
    return S_ISDIR(st.st_mode) ? 1 : 0;
}

} // namespace

bool FileExists(std::string_view path) {
    return entryKind(path) == 0;
}

bool DirectoryExists(std::string_view path) {
    return entryKind(path) == 1;
}

bool ForceDirectories(std::string_view path) {
    if (path.empty())
        return false;
    auto r = detail::resolve(path);
    if (r.badPath)
        return detail::fail(r.badPath, false);
    // Existing components were matched by the resolution; the missing ones are made in turn.
    std::string cur;
    std::size_t i = 0;
    const std::string& p = r.host;
    // Each pass takes the next prefix ending before a slash. For "/a/b", the search starts at 1 so
    // the leading slash is passed over: "/a" with i=3, then "/a/b" with i=5, which ends the loop.
    while (i <= p.size()) {
        std::size_t j = p.find('/', i == 0 ? 1 : i);
        if (j == std::string::npos)
            j = p.size();
        cur = p.substr(0, j);
        i = j + 1;
        if (cur.empty() || cur == "/")
            continue;
        struct stat st;
        if (::stat(cur.c_str(), &st) == 0) {
            // A non-folder in the way makes the rest impossible to create.
            if (!S_ISDIR(st.st_mode))
                return detail::fail(ERROR_PATH_NOT_FOUND, false);
            continue;
        }
        // Only the components being created are checked as names, in their code-page form;
        // existing ones are accepted as they are.
        if (!IsValidFileName(rtl::utf8ToCp1250(detail::hostBaseName(cur))))
            return detail::fail(ERROR_INVALID_NAME, false);
        // EEXIST is tolerated, so a folder made by someone else between the stat and the mkdir
        // does not fail the call.
        if (::mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST)
            return detail::fail(ErrorFromErrno(errno), false);
    }
    SetLastError(ERROR_SUCCESS);
    return true;
}

} // namespace win
