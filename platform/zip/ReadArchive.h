#pragma once

// An archive opened for reading: its central directory read once, into one list of entries that
// every unpacking worker shares, and each entry's bytes read on demand, never more of them than
// the directory declares.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct zip zip_t;
struct libdeflate_decompressor;

namespace ziplib {

// A worker's decompressor and buffers, kept from one entry to the next.
class ReadBuffers {
  public:
    ReadBuffers();
    ~ReadBuffers();
    ReadBuffers(const ReadBuffers&) = delete;
    ReadBuffers& operator=(const ReadBuffers&) = delete;

  private:
    friend class ReadArchive;
    libdeflate_decompressor* m_whole = nullptr;
    std::vector<unsigned char> m_in, m_out;
};

class ReadArchive {
  public:
    struct Entry {
        std::string name; // UTF-8 (a name stored without the UTF-8 flag is CP437)
        bool folder = false;
        bool readable = true; // not encrypted, and of a method this library reads
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
        std::uint64_t size = 0;           // declared, uncompressed
        std::uint64_t compressedSize = 0; // declared
        std::uint64_t offset = 0;         // of the local header
        std::uint64_t limit = 0;          // where the next entry (or the directory) begins
        std::time_t modified = 0;
    };

    ~ReadArchive();
    ReadArchive(const ReadArchive&) = delete;
    ReadArchive& operator=(const ReadArchive&) = delete;

    // The archive at `zipPath` (Windows form), or null when it is not a readable archive. An
    // archive whose entries share bytes (one local header or data under two entries) is refused.
    static std::unique_ptr<ReadArchive> Open(const std::string& zipPath);

    const std::vector<Entry>& entries() const { return m_entries; }
    std::uint64_t files() const { return m_files; }
    std::uint64_t bytes() const { return m_bytes; }

    // Reads entry `index` and hands its bytes, in order, to `sink` (false from it stops the read
    // with ZIP_WRITE_FAILED). ZIP_OK when exactly the declared bytes came with the declared check
    // sum; ZIP_DAMAGED_ENTRY for more or fewer bytes, a wrong check sum or broken data (the sink
    // may have had some of it by then); ZIP_UNSUPPORTED_ENTRY for what cannot be read at all.
    // Safe to call from several threads at once.
    int read(std::size_t index, ReadBuffers& buffers,
             const std::function<bool(const char*, std::size_t)>& sink) const;

  private:
    ReadArchive() = default;
    bool readDirectory();
    int readOther(std::size_t index, const std::function<bool(const char*, std::size_t)>& sink) const;

    int m_fd = -1;
    std::uint64_t m_fileSize = 0;
    std::vector<Entry> m_entries;
    std::uint64_t m_files = 0;
    std::uint64_t m_bytes = 0;
    // Methods other than stored and deflated go through libzip, one entry at a time.
    mutable std::mutex m_otherMutex;
    mutable zip_t* m_other = nullptr;
    mutable bool m_otherTried = false;
};

} // namespace ziplib
