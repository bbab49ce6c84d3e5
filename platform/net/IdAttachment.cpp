/*
 * An attachment either names a file on disk (set by Create) or holds received content, and
 * received content wins when both are present. SaveToFile writes whichever source it has into a
 * new file through win::WriteNewFile. DecodedSize measures only received content.
 */
#include <net/IdAttachment.h>

// The Windows layer declares TRUE and FALSE as constants, so it comes before GLib's macros.
#include <windows/FileReplace.h>
#include <windows/Windows.h>

#include <net/IdException.h>
#include <net/IdMessageParts.h>
#include <net/ReceivedContent.h>

#include <runtime/FileNames.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace net {

namespace {

[[noreturn]] void saveFailed() {
    throw EIdException("Error saving attachment.");
}

} // namespace

// The new attachment takes its file name from the last component of the path, is typed
// application/octet-stream, and is owned by parts; the caller gets back the reference that Add
// returns.
TIdAttachment& TIdAttachment::Create(TIdMessageParts& parts, std::string_view path) {
    auto att = std::make_unique<TIdAttachment>();
    att->m_storedPathName = path;
    att->m_fileName = rtl::ExtractFileName(path);
    att->SetContentType("application/octet-stream");
    return parts.Add(std::move(att));
}

TIdAttachment::TIdAttachment() = default;
TIdAttachment::~TIdAttachment() = default;

void TIdAttachment::SetReceivedContent(std::shared_ptr<ReceivedContent> c) {
    m_content = std::move(c);
}

void TIdAttachment::SaveToFile(std::string_view path) const {
    const bool saved = win::WriteNewFile(path, [&](int fd) {
        if (m_content) {
            GMimeStream* out = g_mime_stream_fs_new(fd);
            // Clearing ownership keeps g_object_unref from closing fd, which WriteNewFile passed
            // in.
            g_mime_stream_fs_set_owner(GMIME_STREAM_FS(out), FALSE);
            const bool ok = m_content->WriteDecoded(out) && g_mime_stream_flush(out) == 0;
            g_object_unref(out);
            return ok;
        }
        int in = ::open(win::HostPath(m_storedPathName).c_str(), O_RDONLY | O_CLOEXEC);
        bool ok = in >= 0;
        char buf[65536];
        // The copy runs in 64 KiB blocks until end of file; an open, read or write error ends the
        // loop and makes the lambda report failure.
        while (ok) {
            ssize_t n = ::read(in, buf, sizeof buf);
            if (n == 0)
                break;
            if (n < 0 || !win::WriteAll(fd, buf, static_cast<std::size_t>(n)))
                ok = false;
        }
        if (in >= 0)
            ::close(in);
        return ok;
    });
    // Every failure, a missing stored file included, surfaces as the same generic EIdException.
    if (!saved)
        saveFailed();
}

// The result is -1 when there is no received content; otherwise the content is decoded into a null
// stream that only counts bytes, so measuring costs a full decode but keeps nothing.
std::int64_t TIdAttachment::DecodedSize() const {
    if (!m_content)
        return -1;
    GMimeStream* null = g_mime_stream_null_new();
    m_content->WriteDecoded(null);
    std::int64_t n = static_cast<std::int64_t>(GMIME_STREAM_NULL(null)->written);
    g_object_unref(null);
    return n;
}

} // namespace net
