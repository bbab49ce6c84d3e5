#pragma once

// The archive being written: a replacement file (the Windows layer's) beside its final name,
// buffered, that takes the final name only when it is whole. Dropped without commit, it is
// removed.

#include <windows/FileReplace.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace ziplib {

class ArchiveFile {
  public:
    ArchiveFile() = default;
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    // Creates the temporary file for the archive `finalHostPath`.
    bool create(const std::string& finalHostPath);

    void write(const void* bytes, std::size_t n);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
    // Overwrites bytes already written.
    bool patch(std::uint64_t at, std::string_view bytes);
    std::uint64_t offset() const { return m_offset; }
    bool failed() const { return m_failed; }

    // Flushes, closes and renames the file to its final name.
    bool commit();

  private:
    bool flush();
    void startWriteback();

    win::ReplacementFile m_file;
    std::string m_buffer;
    std::uint64_t m_offset = 0;
    bool m_failed = false;
};

} // namespace ziplib
