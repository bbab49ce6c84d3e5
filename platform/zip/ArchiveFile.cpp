/*
 * Gathers archive bytes in a buffer of up to 1 MiB and sends them to the file only when the next
 * write would overflow it, before a patch, and at commit. m_offset counts every byte handed to
 * write, whether stored or not, so headers can record their positions. After the first failure,
 * writes are dropped and commit abandons the file.
 */
#include "ArchiveFile.h"

#include <fcntl.h>

#include <unistd.h>

namespace ziplib {

namespace {

constexpr std::size_t kBufferSize = std::size_t(1) << 20;

} // namespace

bool ArchiveFile::create(const std::string& finalHostPath) {
    if (m_file.Open(finalHostPath) != win::ERROR_SUCCESS)
        return false;
    m_buffer.reserve(kBufferSize);
    return true;
}

void ArchiveFile::write(const void* bytes, std::size_t n) {
    const char* p = static_cast<const char*>(bytes);
    m_offset += n;
    if (m_failed)
        return;
    // A write that does not fit flushes the buffer first and then goes straight to the file, which
    // keeps the bytes in order.
    if (m_buffer.size() + n <= kBufferSize) {
        m_buffer.append(p, n);
        return;
    }
    if (!flush() || !win::WriteAll(m_file.Descriptor(), p, n))
        m_failed = true;
    else
        startWriteback();
}

bool ArchiveFile::flush() {
    if (m_buffer.empty())
        return true;
    const bool ok = win::WriteAll(m_file.Descriptor(), m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    if (ok)
        startWriteback();
    return ok;
}

// The system starts writing what is there while packing goes on, so that flushing the whole
// archive at the end waits for little more than its last part.
void ArchiveFile::startWriteback() {
    ::sync_file_range(m_file.Descriptor(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool ArchiveFile::patch(std::uint64_t at, std::string_view bytes) {
    // Buffered bytes must reach the file first; otherwise a later flush could overwrite the
    // patched range with the old bytes.
    if (m_failed || !flush()) {
        m_failed = true;
        return false;
    }
    if (::pwrite(m_file.Descriptor(), bytes.data(), bytes.size(), static_cast<off_t>(at)) !=
        static_cast<ssize_t>(bytes.size()))
        m_failed = true;
    return !m_failed;
}

bool ArchiveFile::commit() {
    if (m_failed || !flush()) {
        m_file.Abandon();
        return false;
    }
    return m_file.Commit() == win::ERROR_SUCCESS;
}

} // namespace ziplib
