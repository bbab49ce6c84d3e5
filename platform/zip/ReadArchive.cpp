/*
 * Reads an existing archive for unpacking. Open checks the file and has readDirectory find the end
 * record (and its ZIP64 form), parse every central directory record into m_entries, and reject
 * entries whose bytes would overlap. read then streams one entry to a sink: stored data in chunks,
 * small deflated entries in one libdeflate call, larger ones through zlib, and any other method
 * through a libzip handle opened lazily on the same descriptor. Every path checks the produced
 * size and CRC against the directory; ReadBuffers carries reusable buffers and a decompressor
 * between calls.
 */
#include "ReadArchive.h"

#include "ZipFormat.h"

#include <zip/ZipLibrary.h>

#include <windows/Windows.h>

#include <libdeflate.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ziplib {

namespace {

using namespace format;
// The extra field id of a Unicode path, which carries a UTF-8 name beside a name stored in the
// legacy code page.
constexpr std::uint16_t kUnicodePathField = 0x7075;
constexpr std::uint16_t kEncryptedFlag = 0x0001;
// Entries up to this size are inflated in one call; larger ones stream through zlib.
constexpr std::uint64_t kWholeLimit = std::uint64_t(1) << 20;
// The piece size for stored reads, zlib streaming and libzip reads.
constexpr std::size_t kChunk = std::size_t(256) << 10;

// Little-endian, as ZIP stores all numbers: the bytes 0x34 0x12 give 0x1234.
std::uint16_t get16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(get16(p)) | (static_cast<std::uint32_t>(get16(p + 2)) << 16);
}
std::uint64_t get64(const unsigned char* p) {
    return static_cast<std::uint64_t>(get32(p)) | (static_cast<std::uint64_t>(get32(p + 4)) << 32);
}

// Loops until all n bytes arrive, retrying after EINTR; a read error or an end of file before n
// bytes gives false.
bool readAt(int fd, void* into, std::size_t n, std::uint64_t offset) {
    auto* p = static_cast<unsigned char*>(into);
    while (n > 0) {
        const ssize_t got = ::pread(fd, p, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// CP437's upper half, the code page of names stored without the UTF-8 flag.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// ASCII bytes pass through unchanged; a high byte is looked up and encoded as two UTF-8 bytes
// below 0x800 and three otherwise; for example, u = 0x0100 yields 0xC4 0x80.
std::string cp437ToUtf8(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
            continue;
        }
        const char16_t u = kCp437High[c - 0x80];
        if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        }
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
    return out;
}

// The DOS date holds years since 1980 in bits 9-15, the month in 5-8 and the day in 0-4; the time
// holds hours in 11-15, minutes in 5-10 and seconds halved in 0-4. mktime reads the fields as
// local time and decides daylight saving itself.
std::time_t fromDos(std::uint16_t time, std::uint16_t date) {
    std::tm tm{};
    tm.tm_year = ((date >> 9) & 0x7F) + 80;
    tm.tm_mon = ((date >> 5) & 0x0F) - 1;
    tm.tm_mday = date & 0x1F;
    tm.tm_hour = (time >> 11) & 0x1F;
    tm.tm_min = (time >> 5) & 0x3F;
    tm.tm_sec = (time & 0x1F) * 2;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The central directory, read front to back in large pieces.
class DirectoryReader {
  public:
    // m_next is the file offset of the next unread directory byte, and m_left is how many
    // directory bytes remain unread.
    DirectoryReader(int fd, std::uint64_t from, std::uint64_t size) : m_fd(fd), m_next(from), m_left(size) {}

    // The next `n` bytes, valid until the following call; null when the directory ends first.
    const unsigned char* take(std::size_t n) {
        // When fewer than n unconsumed bytes are buffered, the consumed prefix is dropped and at
        // least max(n, 1 MiB) more is read, but never past the directory's end.
        if (m_buffer.size() - m_at < n) {
            m_buffer.erase(0, m_at);
            m_at = 0;
            const std::uint64_t want = std::min<std::uint64_t>(m_left, std::max(n, kPiece));
            // For example, with 10 bytes buffered, n = 46 and 20 directory bytes left, 30 < 46, so
            // the record cannot be complete and null is returned before any read.
            if (m_buffer.size() + want < n)
                return nullptr;
            const std::size_t had = m_buffer.size();
            m_buffer.resize(had + want);
            if (!readAt(m_fd, m_buffer.data() + had, want, m_next))
                return nullptr;
            m_next += want;
            m_left -= want;
            if (m_buffer.size() < n)
                return nullptr;
        }
        // The pointer refers into m_buffer, which the next take may erase or resize.
        const auto* p = reinterpret_cast<const unsigned char*>(m_buffer.data() + m_at);
        m_at += n;
        return p;
    }

  private:
    static constexpr std::size_t kPiece = std::size_t(1) << 20;
    int m_fd;
    std::uint64_t m_next, m_left;
    std::string m_buffer;
    std::size_t m_at = 0;
};

// libzip reads the archive through this source: positioned reads on the shared descriptor.
struct SharedFileSource {
    int fd;
    std::uint64_t size;
    std::uint64_t position = 0;
    zip_error_t error{};
};

zip_int64_t sharedFileCallback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<SharedFileSource*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        s->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // The read is clamped to the bytes left before size; at or past the end it asks for 0 and
        // returns 0, which ends the data for libzip.
        const std::uint64_t n = std::min<std::uint64_t>(len, s->size - std::min(s->size, s->position));
        ssize_t got;
        do
            got = ::pread(s->fd, data, n, static_cast<off_t>(s->position));
        while (got < 0 && errno == EINTR);
        if (got < 0) {
            zip_error_set(&s->error, ZIP_ER_READ, errno);
            return -1;
        }
        s->position += static_cast<std::uint64_t>(got);
        return got;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s->error);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->size = s->size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
    // The source owns the state from its creation, so this is where it is deleted.
    case ZIP_SOURCE_FREE:
        zip_error_fini(&s->error);
        delete s;
        return 0;
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t to = zip_source_seek_compute_offset(s->position, s->size, data, len, &s->error);
        if (to < 0)
            return -1;
        s->position = static_cast<std::uint64_t>(to);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(s->position);
    case ZIP_SOURCE_SUPPORTS:
        // Lists every command handled above, including seek and tell.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Wraps the descriptor in a function source and opens it read-only. If creating the source fails,
// the state is freed here; once the source exists, its FREE command owns the state.
zip_t* openShared(int fd, std::uint64_t size) {
    auto* state = new SharedFileSource{fd, size, 0, {}};
    zip_error_init(&state->error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(sharedFileCallback, state, &error);
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
        zip_error_fini(&error);
        return nullptr;
    }
    zip_t* handle = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!handle)
        zip_source_free(source); // frees the state too
    zip_error_fini(&error);
    return handle;
}

} // namespace

// m_whole may be null; read then sends small deflated entries through zlib as well.
ReadBuffers::ReadBuffers() : m_whole(libdeflate_alloc_decompressor()) {}

ReadBuffers::~ReadBuffers() {
    if (m_whole)
        libdeflate_free_decompressor(m_whole);
}

// m_other exists only after readOther opened it, and is discarded without writing anything.
ReadArchive::~ReadArchive() {
    if (m_other)
        zip_discard(m_other);
    if (m_fd >= 0)
        ::close(m_fd);
}

// Gives null for a path with no host form, a non-regular or too short file, or a directory that
// fails the checks; on those returns the unique_ptr destroys the object, which closes the
// descriptor.
std::unique_ptr<ReadArchive> ReadArchive::Open(const std::string& zipPath) {
    const std::string host = win::HostPath(zipPath);
    if (host.empty())
        return nullptr;
    std::unique_ptr<ReadArchive> a(new ReadArchive);
    a->m_fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    // The smallest archive is its 22-byte end record.
    if (a->m_fd < 0 || ::fstat(a->m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 22)
        return nullptr;
    a->m_fileSize = static_cast<std::uint64_t>(st.st_size);
    if (!a->readDirectory())
        return nullptr;
    return a;
}

bool ReadArchive::readDirectory() {
    // The end record lies in the last 22 bytes plus a comment of up to 65535.
    const std::uint64_t tailSize = std::min<std::uint64_t>(m_fileSize, 22 + 0xFFFF);
    const std::uint64_t tailStart = m_fileSize - tailSize;
    std::vector<unsigned char> tail(tailSize);
    if (!readAt(m_fd, tail.data(), tail.size(), tailStart))
        return false;
    std::size_t end = std::string::npos;
    // Scans backwards from the last place a 22-byte record fits. A signature counts only if its
    // declared comment length also fits in the tail, so a match whose comment would run past the
    // end is passed over: in a 100-byte tail, a match at 70 with a 10-byte comment needs 102 bytes
    // and is skipped.
    for (std::size_t i = tail.size() - 22 + 1; i-- > 0;) {
        if (get32(&tail[i]) != kEndSignature)
            continue;
        if (i + 22 + get16(&tail[i + 20]) <= tail.size()) {
            end = i;
            break;
        }
    }
    if (end == std::string::npos)
        return false;
    const unsigned char* e = &tail[end];
    const std::uint64_t endAt = tailStart + end;
    // The total entry count, the directory size and the directory offset sit at bytes 10, 12 and
    // 16 of the end record.
    std::uint64_t count = get16(e + 10);
    std::uint64_t directorySize = get32(e + 12);
    std::uint64_t directoryAt = get32(e + 16);
    std::uint64_t directoryEnd = endAt; // where the directory's records must stop
    // A ZIP64 locator takes the 20 bytes just before the end record. When its signature is there,
    // the ZIP64 end record must lie wholly before the end record, and its 64-bit count, size and
    // offset replace the 32-bit ones; a locator that cannot be read is treated as absent.
    if (endAt >= 20) {
        unsigned char locator[20];
        if (readAt(m_fd, locator, sizeof locator, endAt - 20) && get32(locator) == kEnd64LocatorSignature) {
            const std::uint64_t end64At = get64(locator + 8);
            unsigned char end64[56];
            if (end64At + 56 > endAt || !readAt(m_fd, end64, sizeof end64, end64At) ||
                get32(end64) != kEnd64Signature)
                return false;
            count = get64(end64 + 32);
            directorySize = get64(end64 + 40);
            directoryAt = get64(end64 + 48);
            directoryEnd = end64At;
        }
    }
    // The directory cannot be longer than the bytes before the point where it must stop.
    if (directorySize > directoryEnd)
        return false;
    // Bytes put before the archive (a self-extractor's program) move every offset by as much.
    std::uint64_t shift = 0;
    // For example, a directory declared at 1000 with size 200 that must stop at 1500 really starts
    // at 1300, so shift is 300. A directory that would start before its declared offset is
    // rejected.
    if (directoryAt + directorySize != directoryEnd) {
        const std::uint64_t actual = directoryEnd - directorySize;
        if (actual < directoryAt)
            return false;
        shift = actual - directoryAt;
    }
    directoryAt += shift;
    // Each record takes at least 46 bytes: a count beyond that is a lie, not a reason to allocate.
    if (count > directorySize / 46)
        return false;
    m_entries.reserve(static_cast<std::size_t>(count));

    DirectoryReader reader(m_fd, directoryAt, directorySize);
    for (std::uint64_t n = 0; n < count; ++n) {
        // The fixed 46-byte part of a central record; the variable-length name, extra field and
        // comment follow it in that order.
        const unsigned char* r = reader.take(46);
        if (!r || get32(r) != kCentralSignature)
            return false;
        const std::uint16_t flags = get16(r + 8), method = get16(r + 10);
        const std::uint16_t dosTime = get16(r + 12), dosDate = get16(r + 14);
        Entry entry;
        entry.crc = get32(r + 16);
        entry.compressedSize = get32(r + 20);
        entry.size = get32(r + 24);
        // A 32-bit value of 0xFFFFFFFF here means the real value is in the ZIP64 extra field
        // parsed below.
        entry.offset = get32(r + 42);
        const std::size_t nameLength = get16(r + 28), extraLength = get16(r + 30),
                          commentLength = get16(r + 32);
        entry.method = method;
        entry.modified = fromDos(dosTime, dosDate);

        const unsigned char* nameBytes = reader.take(nameLength);
        if (!nameBytes)
            return false;
        const std::string raw(reinterpret_cast<const char*>(nameBytes), nameLength);
        const unsigned char* extra = reader.take(extraLength);
        if (!extra)
            return false;
        std::string unicodeName;
        // Each extra field is a 2-byte id, a 2-byte length and its data; a field that would
        // overrun the extra area ends the walk and keeps what was already parsed.
        for (std::size_t at = 0; at + 4 <= extraLength;) {
            const std::uint16_t id = get16(extra + at), length = get16(extra + at + 2);
            const unsigned char* field = extra + at + 4;
            if (at + 4 + length > extraLength)
                break;
            if (id == kZip64Field) {
                // Only the values whose 32-bit field is full are here, in this order.
                std::size_t f = 0;
                // f advances past every full value even when the field is too short, so the later
                // values keep their positions. For example, if only compressedSize is full, it is
                // read from the field's bytes 0-7.
                auto take64 = [&](std::uint64_t& value) {
                    if (value != kMax32)
                        return;
                    if (f + 8 <= length)
                        value = get64(field + f);
                    f += 8;
                };
                take64(entry.size);
                take64(entry.compressedSize);
                take64(entry.offset);
            } else if (id == kTimeField && length >= 5 && (field[0] & 1)) {
                // Bit 0 of the flags byte says a modification time follows, as signed 32-bit
                // seconds.
                entry.modified = static_cast<std::time_t>(static_cast<std::int32_t>(get32(field + 1)));
            } else if (id == kUnicodePathField && length > 5 && field[0] == 1 &&
                       get32(field + 1) ==
                           static_cast<std::uint32_t>(crc32(0, nameBytes, static_cast<uInt>(nameLength)))) {
                // Used only with version 1 and a CRC that matches the raw name, so a field left
                // over from a renamed entry is ignored; the UTF-8 name follows the 5-byte header.
                unicodeName.assign(reinterpret_cast<const char*>(field + 5), length - 5);
            }
            at += 4 + length;
        }
        // The comment is only stepped over; take(0) never gives null, and the guard keeps an empty
        // comment from counting as a failure.
        if (!reader.take(commentLength) && commentLength > 0)
            return false;

        // The UTF-8 flag wins, then a matching Unicode path field, and only otherwise the name is
        // read as CP437.
        if (flags & kUtf8Flag)
            entry.name = raw;
        else if (!unicodeName.empty())
            entry.name = std::move(unicodeName);
        else
            entry.name = cp437ToUtf8(raw);
        // A name ends at a 0 byte, as a text does: nothing after one can reach a path.
        if (const std::size_t zero = entry.name.find('\0'); zero != std::string::npos)
            entry.name.resize(zero);
        // Applied after the ZIP64 values, so every offset is measured from the real start of the
        // archive.
        entry.offset += shift;
        entry.folder = !entry.name.empty() && (entry.name.back() == '/' || entry.name.back() == '\\');
        // Stored and deflated are read directly; any other method counts as known when libzip
        // reports it can decompress it. An encrypted entry is never readable.
        const bool known = method == kStored || method == kDeflated ||
                           zip_compression_method_supported(static_cast<zip_int32_t>(method), 0);
        entry.readable = !(flags & kEncryptedFlag) && known;
        // Folder entries are not added to the file and byte totals.
        if (!entry.folder) {
            ++m_files;
            m_bytes += entry.size;
        }
        m_entries.push_back(std::move(entry));
    }

    // Entries may not share bytes: in the order of their local headers, each one's header and
    // declared data end before the next one begins.
    std::vector<std::uint32_t> order(m_entries.size());
    // Indices sorted by local header offset. Each entry's limit is the next entry's offset, or the
    // directory's start for the last one, and it must fit its 30-byte fixed header and compressed
    // data. Offset 100, next at 150 and 25 compressed bytes leave 20 < 25, so this is rejected;
    // two entries at one offset leave 0 < 30.
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t x, std::uint32_t y) { return m_entries[x].offset < m_entries[y].offset; });
    for (std::size_t k = 0; k < order.size(); ++k) {
        Entry& entry = m_entries[order[k]];
        entry.limit = k + 1 < order.size() ? m_entries[order[k + 1]].offset : directoryAt;
        if (entry.offset > entry.limit || entry.limit - entry.offset < 30 ||
            entry.limit - entry.offset - 30 < entry.compressedSize)
            return false;
    }
    return true;
}

int ReadArchive::read(std::size_t index, ReadBuffers& buffers,
                      const std::function<bool(const char*, std::size_t)>& sink) const {
    // index must be below the number of entries; it is not checked here.
    const Entry& e = m_entries[index];
    if (!e.readable)
        return ZIP_UNSUPPORTED_ENTRY;
    unsigned char local[30];
    if (!readAt(m_fd, local, sizeof local, e.offset) || get32(local) != kLocalSignature)
        return ZIP_DAMAGED_ENTRY;
    // The data starts after the local header's own name and extra lengths, which need not match
    // the central ones, and must still leave compressedSize bytes before the limit.
    const std::uint64_t dataAt = e.offset + 30 + get16(local + 26) + get16(local + 28);
    if (dataAt > e.limit || e.limit - dataAt < e.compressedSize)
        return ZIP_DAMAGED_ENTRY;
    // Other methods go to libzip only after the same bounds check.
    if (e.method != kStored && e.method != kDeflated)
        return readOther(index, sink);

    std::uint32_t crc = 0;
    std::uint64_t produced = 0;
    // Every byte given to the sink also feeds the running CRC and count that are checked at the
    // end; a sink that refuses stops the read as ZIP_WRITE_FAILED.
    auto give = [&](const unsigned char* bytes, std::size_t n) {
        crc = static_cast<std::uint32_t>(libdeflate_crc32(crc, bytes, n));
        produced += n;
        return sink(reinterpret_cast<const char*>(bytes), n);
    };

    // The final check still compares the CRC of no data with the declared one.
    if (e.size == 0 && e.compressedSize == 0) {
        // Nothing to read (some writers give an empty file no deflate stream at all).
    } else if (e.method == kStored) {
        // A stored entry's two sizes must agree, since its data is copied unchanged.
        if (e.compressedSize != e.size)
            return ZIP_DAMAGED_ENTRY;
        // The buffer is no larger than the entry: a 10-byte file gets a 10-byte buffer, and a
        // large one 256 KiB.
        buffers.m_in.resize(
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, std::max<std::uint64_t>(e.size, 1))));
        for (std::uint64_t at = 0; at < e.size;) {
            const auto n =
                static_cast<std::size_t>(std::min<std::uint64_t>(buffers.m_in.size(), e.size - at));
            if (!readAt(m_fd, buffers.m_in.data(), n, dataAt + at))
                return ZIP_DAMAGED_ENTRY;
            if (!give(buffers.m_in.data(), n))
                return ZIP_WRITE_FAILED;
            at += n;
        }
    } else if (e.size <= kWholeLimit && e.compressedSize <= 2 * kWholeLimit && buffers.m_whole) {
        // One call into an output of exactly the declared size: more data does not fit.
        buffers.m_in.resize(static_cast<std::size_t>(std::max<std::uint64_t>(e.compressedSize, 1)));
        buffers.m_out.resize(static_cast<std::size_t>(std::max<std::uint64_t>(e.size, 1)));
        if (!readAt(m_fd, buffers.m_in.data(), static_cast<std::size_t>(e.compressedSize), dataAt))
            return ZIP_DAMAGED_ENTRY;
        std::size_t got = 0;
        if (libdeflate_deflate_decompress(buffers.m_whole, buffers.m_in.data(),
                                          static_cast<std::size_t>(e.compressedSize), buffers.m_out.data(),
                                          static_cast<std::size_t>(e.size), &got) != LIBDEFLATE_SUCCESS ||
            got != e.size)
            return ZIP_DAMAGED_ENTRY;
        if (!give(buffers.m_out.data(), got))
            return ZIP_WRITE_FAILED;
    } else {
        // Raw deflate, with no zlib header, as ZIP stores it.
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return ZIP_DAMAGED_ENTRY;
        buffers.m_in.resize(kChunk);
        buffers.m_out.resize(kChunk);
        std::uint64_t consumed = 0;
        int result = ZIP_DAMAGED_ENTRY;
        for (;;) {
            // Input is refilled only after zlib has used all of the previous piece.
            if (z.avail_in == 0 && consumed < e.compressedSize) {
                const auto n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, e.compressedSize - consumed));
                if (!readAt(m_fd, buffers.m_in.data(), n, dataAt + consumed))
                    break;
                consumed += n;
                z.next_in = buffers.m_in.data();
                z.avail_in = static_cast<uInt>(n);
            }
            // Never room for more than the declared size and one byte to notice what is beyond.
            const auto space =
                static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, e.size - produced + 1));
            z.next_out = buffers.m_out.data();
            z.avail_out = static_cast<uInt>(space);
            const int ret = inflate(&z, Z_NO_FLUSH);
            const std::size_t n = space - z.avail_out;
            // Leaving the loop here keeps the result ZIP_DAMAGED_ENTRY.
            if (produced + n > e.size)
                break; // more than declared
            if (n > 0 && !give(buffers.m_out.data(), n)) {
                result = ZIP_WRITE_FAILED;
                break;
            }
            // Compressed bytes left after the stream's end are not read.
            if (ret == Z_STREAM_END) {
                result = produced == e.size ? ZIP_OK : ZIP_DAMAGED_ENTRY;
                break;
            }
            // No progress is possible once the data is used up before its stream ends.
            const bool moreInput = z.avail_in == 0 && consumed < e.compressedSize;
            // Z_BUF_ERROR while compressed bytes remain only means a refill is due; with none
            // left, the data ended before its stream did.
            if (ret != Z_OK && !(ret == Z_BUF_ERROR && moreInput))
                break;
        }
        inflateEnd(&z);
        if (result != ZIP_OK)
            return result;
    }
    // Checked for all three paths above; the libzip path returns before this point.
    if (produced != e.size || crc != e.crc)
        return ZIP_DAMAGED_ENTRY;
    return ZIP_OK;
}

int ReadArchive::readOther(std::size_t index,
                           const std::function<bool(const char*, std::size_t)>& sink) const {
    // read is const and may run on several threads, so the lazily opened libzip handle is guarded
    // here. m_otherTried keeps a failed open from being retried.
    std::lock_guard lock(m_otherMutex);
    if (!m_otherTried) {
        m_otherTried = true;
        m_other = openShared(m_fd, m_fileSize);
    }
    // libzip's entry count must match ours, so that index names the same entry in both.
    if (!m_other || zip_get_num_entries(m_other, 0) != static_cast<zip_int64_t>(m_entries.size()))
        return ZIP_UNSUPPORTED_ENTRY;
    zip_file_t* in = zip_fopen_index(m_other, index, 0);
    if (!in) {
        const int code = zip_error_code_zip(zip_get_error(m_other));
        // A missing method, encryption or password makes the entry unsupported; any other libzip
        // error counts as damage.
        return code == ZIP_ER_COMPNOTSUPP || code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_NOPASSWD
                   ? ZIP_UNSUPPORTED_ENTRY
                   : ZIP_DAMAGED_ENTRY;
    }
    const Entry& e = m_entries[index];
    std::vector<char> buffer(kChunk);
    std::uint64_t produced = 0;
    int result = ZIP_OK;
    for (;;) {
        const zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
        if (n < 0) {
            result = ZIP_DAMAGED_ENTRY;
            break;
        }
        if (n == 0)
            break;
        produced += static_cast<std::uint64_t>(n);
        // More bytes than declared count as damage at once; fewer are caught after the loop.
        if (produced > e.size) {
            result = ZIP_DAMAGED_ENTRY;
            break;
        }
        if (!sink(buffer.data(), static_cast<std::size_t>(n))) {
            result = ZIP_WRITE_FAILED;
            break;
        }
    }
    zip_fclose(in);
    if (result == ZIP_OK && produced != e.size)
        result = ZIP_DAMAGED_ENTRY;
    return result;
}

} // namespace ziplib
