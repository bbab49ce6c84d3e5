// Whole-file replacement: the one way the suite writes a file beside another and renames it
// into place.

#include <windows/FileReplace.h>

#include "WinInternal.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace win {

namespace {

// Temporaries of one target: ".~vl" + 16 hex digits of its name's hash + "." + a slot digit,
// 22 bytes whatever the target's length. Writers of one target at the same time take slots
// from the lowest free one.
constexpr int kSlots = 16;

std::uint64_t nameHash(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325ull; // FNV-1a: the same in every process and build
    for (unsigned char c : name) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string temporaryPrefix(const std::string& target) {
    const std::size_t slash = target.find_last_of('/');
    const std::string_view name =
        slash == std::string::npos ? std::string_view(target) : std::string_view(target).substr(slash + 1);
    char hash[24];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(nameHash(name)));
    return (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".~vl" + hash + ".";
}

std::string slotName(const std::string& prefix, int slot) {
    return prefix + "0123456789abcdef"[slot];
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A temporary whose writer is gone (no open holds its lock) is removed. 1 when removed, 0 when
// in use or no regular file, -1 when there is nothing under the name.
int removeIfStale(const std::string& path, detail::FolderEdit& edit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? -1 : 0;
    int removed = 0;
    struct stat st, now;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fcntl(fd, F_OFD_GETLK, &probe) == 0 &&
        probe.l_type == F_UNLCK && ::lstat(path.c_str(), &now) == 0 && sameFile(st, now))
        removed = ::unlink(path.c_str()) == 0 ? 1 : 0;
    ::close(fd);
    if (removed)
        edit.Removed(detail::hostBaseName(path));
    return removed;
}

void flushFolder(const std::string& target) {
    int dir = ::open(detail::hostParent(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

bool WriteAll(int fd, const void* bytes, std::size_t n) {
    const char* p = static_cast<const char*>(bytes);
    while (n > 0) {
        const ssize_t done = ::write(fd, p, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = ENOSPC;
            return false;
        }
        p += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

ReplacementFile::~ReplacementFile() {
    Abandon();
}

void ReplacementFile::Abandon() {
    if (m_fd < 0)
        return;
    detail::FolderEdit edit(detail::hostParent(m_temp));
    if (::unlink(m_temp.c_str()) == 0)
        edit.Removed(detail::hostBaseName(m_temp));
    ::close(m_fd);
    m_fd = -1;
}

DWORD ReplacementFile::Open(const std::string& hostPath, const Options& options) {
    Abandon();
    m_options = options;
    m_target = hostPath;
    if (m_target.empty() || m_target.back() == '/')
        return ERROR_INVALID_NAME;
    if (options.followLink) {
        if (char* real = ::realpath(hostPath.c_str(), nullptr)) {
            m_target = real;
            std::free(real);
        }
    }
    struct stat st {};
    const bool present =
        (options.followLink ? ::stat(m_target.c_str(), &st) : ::lstat(m_target.c_str(), &st)) == 0;
    if (present && options.exclusive)
        return ERROR_FILE_EXISTS;
    if (present && S_ISDIR(st.st_mode))
        return ERROR_ACCESS_DENIED;
    m_existed = present && S_ISREG(st.st_mode);
    m_old = st;
    m_stored = m_existed ? detail::storedAttributes(m_target) : -1;

    const std::string prefix = temporaryPrefix(m_target);
    detail::FolderEdit edit(detail::hostParent(m_target));
    // A new file takes its mode from the umask as it is made; one that replaces another is
    // private until it has the older one's mode.
    const mode_t mode = m_existed ? 0600 : 0666;
    int slot = 0;
    for (int attempts = 0; slot < kSlots && attempts < 4 * kSlots; ++attempts) {
        const std::string name = slotName(prefix, slot);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0) {
            if (errno != EEXIST)
                return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno);
            if (removeIfStale(name, edit) == 0)
                ++slot; // another writer's, still at work
            continue;
        }
        // The lock tells other writers that the file is in use; one of them may have taken it
        // for stale in the instant before, so it must still have its name once locked.
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        ::fcntl(fd, F_OFD_SETLK, &whole);
        struct stat self;
        if (::fstat(fd, &self) == 0 && self.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_temp = name;
        edit.Added(detail::hostBaseName(name));
        break;
    }
    if (m_fd < 0)
        return ERROR_SHARING_VIOLATION;
    // Leftovers of killed writers sit where the run of taken slots goes on.
    for (int s = slot + 1; s < kSlots && removeIfStale(slotName(prefix, s), edit) >= 0; ++s) {
    }
    return ERROR_SUCCESS;
}

DWORD ReplacementFile::Write(std::string_view bytes) {
    if (m_fd < 0)
        return ERROR_INVALID_HANDLE;
    return WriteAll(m_fd, bytes.data(), bytes.size()) ? ERROR_SUCCESS : ErrorFromErrno(errno);
}

DWORD ReplacementFile::Commit() {
    if (m_fd < 0)
        return ERROR_INVALID_HANDLE;
    auto abandon = [this](int err) {
        Abandon();
        return ErrorFromErrno(err);
    };
    if (m_existed) {
        if (::fchown(m_fd, m_old.st_uid, m_old.st_gid) != 0) {
            // An ordinary user cannot give the file away; it stays theirs.
        }
        ::fchmod(m_fd, m_old.st_mode & 07777);
        if (m_stored >= 0)
            detail::storeAttributes(m_fd, static_cast<DWORD>(m_stored));
    }
    if (m_options.durable && ::fsync(m_fd) != 0)
        return abandon(errno);
    // Still ours under its name: a writer that took it for stale would have removed it.
    struct stat self, there;
    if (::fstat(m_fd, &self) != 0 || ::lstat(m_temp.c_str(), &there) != 0 || !sameFile(self, there))
        return abandon(ENOENT);
    // Renamed while still open, so that the lock guards the file until it has its name.
    detail::FolderEdit edit(detail::hostParent(m_target));
    if (m_options.exclusive) {
        if (::renameat2(AT_FDCWD, m_temp.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE) != 0) {
            // File systems without the exclusive rename: a new link fails on an existing name.
            if (errno != EINVAL && errno != ENOSYS)
                return abandon(errno);
            if (::link(m_temp.c_str(), m_target.c_str()) != 0)
                return abandon(errno);
            ::unlink(m_temp.c_str());
        }
    } else if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        return abandon(errno);
    }
    edit.Removed(detail::hostBaseName(m_temp));
    edit.Added(detail::hostBaseName(m_target));
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return ErrorFromErrno(errno);
    if (m_options.durable)
        flushFolder(m_target);
    return ERROR_SUCCESS;
}

DWORD ReplaceFileContent(const std::string& hostPath, std::string_view bytes) {
    ReplacementFile file;
    if (DWORD error = file.Open(hostPath))
        return error;
    if (DWORD error = file.Write(bytes))
        return error;
    return file.Commit();
}

} // namespace win
