#pragma once

// Whole files written beside the file they replace: every writer of the suite that puts a file
// in place (profiles, the registry, downloads, archives and what is unpacked from them) writes
// through this, so that a crash, a full disk or a broken transfer leaves the older file or the
// new one, never half of one, and no leftover of a killed writer stays for long.

#include <windows/Windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace win {

// Writes all `n` bytes at the file's position, going on after short writes and interrupted
// calls. False, with errno set, when the file takes no more.
bool WriteAll(int fd, const void* bytes, std::size_t n);

// A file written under a temporary name in its target's folder, which takes the target's name
// only when Commit() is called and everything was written.
//
// The temporary name is short and fixed in length, made from the target's name, so it fits
// whatever the target's length; a temporary left by a writer that was killed (no open holds it
// any more) is removed by the next writer of the same target. An existing file keeps its mode,
// owner and stored attributes; a new one gets the mode the process's umask (or the folder's
// default ACL) gives.
class ReplacementFile {
  public:
    struct Options {
        // A symbolic link at the target: written through to the file it names (true), or
        // replaced by the new file itself (false, for writers that must stay inside a folder).
        bool followLink = true;
        // The file flushed to disk before it takes the name, and the folder after. Writers of
        // many files that flush once at the end turn it off.
        bool durable = true;
        // An existing entry at the target is not replaced: Open() and Commit() fail with
        // ERROR_FILE_EXISTS instead.
        bool exclusive = false;
    };

    ReplacementFile() = default;
    // A file not committed is removed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Creates the temporary file for `hostPath`. 0 or an error code (ERROR_PATH_NOT_FOUND for a
    // missing folder, ERROR_ACCESS_DENIED for a folder at the target, ...).
    DWORD Open(const std::string& hostPath, const Options& options);
    DWORD Open(const std::string& hostPath) { return Open(hostPath, Options{}); }

    // The open temporary file, for writers that write on their own (e.g. positioned writes).
    int Descriptor() const { return m_fd; }
    // The file the new content goes to (the one a followed link names).
    const std::string& Target() const { return m_target; }

    // Appends bytes; 0 or an error code.
    DWORD Write(std::string_view bytes);

    // Gives the whole file the target's name; 0 or an error code, and then nothing is left.
    DWORD Commit();
    // Drops the file written so far.
    void Abandon();

  private:
    Options m_options;
    std::string m_target, m_temp;
    int m_fd = -1;
    bool m_existed = false; // a regular file was at the target
    struct stat m_old {};
    long long m_stored = -1; // its stored attributes
};

// Replaces (or creates) the file `hostPath` with `bytes`, through a ReplacementFile with the
// default options. 0 or an error code.
DWORD ReplaceFileContent(const std::string& hostPath, std::string_view bytes);

} // namespace win
