/*
 * Parses a MIME message with GMime into a TIdMessage. ParseMessageBytes spools the bytes into an
 * anonymous temporary file and passes its descriptor to ParseMessageFile, which builds the
 * GMimeMessage and copies out the subject, sender, recipients, reply-to list and date. Unless only
 * headers are wanted, it then walks the MIME tree depth first, making each leaf a TIdText (text in
 * code page 1250) or a TIdAttachment whose content stays with GMime. Parser warnings that mean a
 * cut-short or unfollowable structure fail the whole parse instead of yielding partial parts.
 */
#include <net/MessageParser.h>

// The Windows layer declares TRUE and FALSE as constants, so it comes before GLib's macros.
#include <windows/FileReplace.h>

#include "HeaderDecoding.h"

#include <net/IdAttachment.h>
#include <net/IdException.h>
#include <net/IdText.h>
#include <net/ReceivedContent.h>

#include <runtime/Cp1250.h>
#include <runtime/DateTime.h>
#include <runtime/SysUtils.h>

#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace net {

namespace {

// call_once makes g_mime_init run a single time per process, even when two threads start their
// first parse together.
void initGMime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// A missing value (null) becomes an empty string, so callers never pass null to the conversion.
std::string toCp1250(const char* utf8) {
    return utf8 ? rtl::utf8ToCp1250(utf8) : std::string();
}

// Problems that mean the message did not arrive whole or cannot be followed: its parts would
// be cut short, so none of them is offered.
void onParserWarning(gint64, GMimeParserWarning code, const gchar*, gpointer data) {
    // Only these codes set the flag; every other warning leaves it as it was and the parse is
    // accepted.
    switch (code) {
    case GMIME_WARN_TRUNCATED_MESSAGE:
    case GMIME_CRIT_MULTIPART_WITHOUT_BOUNDARY:
    case GMIME_CRIT_NESTING_OVERFLOW:
    case GMIME_CRIT_PART_WITHOUT_HEADERS_OR_CONTENT:
        *static_cast<bool*>(data) = true;
        break;
    default:
        break;
    }
}

// The name and, for a mailbox (not a group), the address.
void fillItem(InternetAddress* a, TIdEmailAddressItem& item) {
    item.SetName(toCp1250(internet_address_get_name(a)));
    // A group carries a display name but no address of its own, so for it only the name is set.
    if (INTERNET_ADDRESS_IS_MAILBOX(a))
        item.SetAddress(toCp1250(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a))));
}

void fillAddress(InternetAddressList* list, TIdEmailAddressItem& item) {
    // Only the list's first address is used; a null or empty list leaves the item untouched.
    if (list && internet_address_list_length(list) > 0)
        fillItem(internet_address_list_get_address(list, 0), item);
}

void fillList(InternetAddressList* list, TIdEmailAddressList& out) {
    if (!list)
        return;
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress* a = internet_address_list_get_address(list, i);
        // Groups are skipped, not opened, so mailboxes listed inside a group are not added.
        if (INTERNET_ADDRESS_IS_MAILBOX(a))
            fillItem(a, out.Add());
    }
}

std::string contentTypeOf(GMimeObject* o) {
    GMimeContentType* ct = g_mime_object_get_content_type(o);
    // Without a content type the part counts as text/plain; a missing half defaults alone, and the
    // result is lower-cased, e.g. "TEXT/HTML" gives "text/html".
    if (!ct)
        return "text/plain";
    const char* type = g_mime_content_type_get_media_type(ct);
    const char* subtype = g_mime_content_type_get_media_subtype(ct);
    return rtl::LowerCase(std::string(type ? type : "text") + "/" + (subtype ? subtype : "plain"));
}

std::string textOf(GMimeObject* o) {
    // Anything but a text part yields an empty body.
    if (!GMIME_IS_TEXT_PART(o))
        return {};
    // GMime hands back its own allocated copy, which is freed once converted.
    char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(o));
    std::string s = toCp1250(text);
    g_free(text);
    return s;
}

bool isAttachment(GMimeObject* o) {
    // An embedded message is always taken as an attachment.
    if (GMIME_IS_MESSAGE_PART(o))
        return true;
    if (!GMIME_IS_PART(o))
        return false;
    GMimePart* p = GMIME_PART(o);
    // An attachment disposition or any file name wins even for a text part; otherwise only
    // non-text leaves are attachments, so inline text stays a text part.
    if (g_mime_part_is_attachment(p) || g_mime_part_get_filename(p))
        return true;
    return !GMIME_IS_TEXT_PART(o);
}

// A header's raw value, or null when the object has no such header.
const char* rawHeader(GMimeObject* o, const char* name) {
    GMimeHeader* h = g_mime_header_list_get_header(g_mime_object_get_header_list(o), name);
    return h ? g_mime_header_get_raw_value(h) : nullptr;
}

// The attachment's file name (UTF-8). An RFC 2231 name is decoded here, as GMime's C string
// would end at a NUL inside it and so hide a name that is no valid file name.
std::string fileNameOf(GMimeObject* o) {
    // Content-Disposition's filename is tried before Content-Type's name; the first one that
    // decodes as an RFC 2231 parameter gives the name.
    for (auto [header, parameter] :
         {std::pair{"Content-Disposition", "filename"}, std::pair{"Content-Type", "name"}})
        if (const char* raw = rawHeader(o, header))
            if (auto name = detail::Rfc2231Parameter(raw, parameter))
                return *name;
    // The fallback is GMime's own lookup for a part, or the disposition parameter for other
    // objects such as a message part; with neither, the name is empty.
    const char* name = GMIME_IS_PART(o) ? g_mime_part_get_filename(GMIME_PART(o))
                                        : g_mime_object_get_content_disposition_parameter(o, "filename");
    return name ? name : "";
}

void addPart(GMimeObject* o, TIdMessage& msg) {
    // Multiparts add nothing themselves; their children are added in order, so nested structure is
    // flattened into one part list.
    if (GMIME_IS_MULTIPART(o)) {
        GMimeMultipart* mp = GMIME_MULTIPART(o);
        for (int i = 0; i < g_mime_multipart_get_count(mp); ++i)
            addPart(g_mime_multipart_get_part(mp, i), msg);
        return;
    }
    if (isAttachment(o)) {
        auto att = std::make_unique<TIdAttachment>();
        att->SetContentType(contentTypeOf(o));
        att->SetFileName(rtl::utf8ToCp1250(fileNameOf(o)));
        // The content is not copied here; the ReceivedContent is built from the GMime object.
        att->SetReceivedContent(std::make_shared<ReceivedContent>(o));
        msg.MessageParts().Add(std::move(att));
        return;
    }
    auto text = std::make_unique<TIdText>();
    text->SetContentType(contentTypeOf(o));
    text->SetBody(textOf(o));
    msg.MessageParts().Add(std::move(text));
}

} // namespace

void ParseMessageFile(int fd, TIdMessage& msg, bool headersOnly) {
    initGMime();
    msg.Clear();
    // From here the stream owns the descriptor, so the caller must not close it, not even on
    // failure.
    GMimeStream* stream = g_mime_stream_fs_new(fd); // owns fd from here
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    g_object_unref(stream);
    // Part contents stay in the file and are read from the stream when needed instead of being
    // loaded into memory.
    g_mime_parser_set_persist_stream(parser, TRUE);
    GMimeParserOptions* options = g_mime_parser_options_new();
    bool broken = false;
    // The callback is set only for a full parse, so a headers-only read accepts a message with a
    // broken body.
    if (!headersOnly)
        g_mime_parser_options_set_warning_callback(options, onParserWarning, &broken);
    GMimeMessage* message = g_mime_parser_construct_message(parser, options);
    g_object_unref(parser);
    g_mime_parser_options_free(options);
    // On either failure msg has already been cleared, so the caller is left with an empty message,
    // not a partial one.
    if (!message || broken) {
        if (message)
            g_object_unref(message);
        throw EIdMessageError("Message is malformed.");
    }

    // From the raw header: GMime's decoded subject loses the blanks at its end, and the title
    // comparison counts them.
    if (const char* subject = rawHeader(GMIME_OBJECT(message), "Subject"))
        msg.SetSubject(rtl::utf8ToCp1250(detail::DecodeHeaderText(subject)));
    fillAddress(g_mime_message_get_from(message), msg.From());
    fillList(g_mime_message_get_to(message), msg.Recipients());
    fillList(g_mime_message_get_reply_to(message), msg.ReplyTo());
    // The date is converted to local time before its fields are taken; if the conversion fails,
    // the date stays unset.
    if (GDateTime* date = g_mime_message_get_date(message)) {
        GDateTime* local = g_date_time_to_local(date);
        if (local) {
            msg.SetDate(rtl::EncodeDateTime(g_date_time_get_year(local), g_date_time_get_month(local),
                                            g_date_time_get_day_of_month(local), g_date_time_get_hour(local),
                                            g_date_time_get_minute(local), g_date_time_get_second(local)));
            g_date_time_unref(local);
        }
    }

    GMimeObject* body = g_mime_message_get_mime_part(message);
    if (!headersOnly && body) {
        // A single leaf that is no attachment becomes the message body itself; anything else is
        // turned into parts by addPart.
        if (!GMIME_IS_MULTIPART(body) && !isAttachment(body))
            msg.SetBody(textOf(body));
        else
            addPart(body, msg);
    }
    g_object_unref(message); // the parts keep what they need
}

int OpenSpoolFile() {
    // TMPDIR is used only when it is set and not empty; otherwise /tmp.
    const char* dir = std::getenv("TMPDIR");
    std::string folder = dir && *dir ? dir : "/tmp";
    // O_TMPFILE gives a file with no name. Where the file system refuses it, a named file is made
    // and unlinked at once, so either way the data vanishes when the descriptor closes.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    std::string name = folder + "/vlnet-spool-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.c_str());
    return fd;
}

void WriteSpool(int fd, std::string_view bytes) {
    if (!win::WriteAll(fd, bytes.data(), bytes.size()))
        throw EIdException("Cannot write a temporary file.");
}

void ParseMessageBytes(std::string_view bytes, TIdMessage& msg, bool headersOnly) {
    // A negative descriptor means neither way could create a file.
    int fd = OpenSpoolFile();
    if (fd < 0)
        throw EIdException("Cannot create a temporary file.");
    try {
        // The descriptor is closed here on a write failure, because only ParseMessageFile takes it
        // over.
        WriteSpool(fd, bytes);
    } catch (const EIdException&) {
        ::close(fd);
        throw;
    }
    ::lseek(fd, 0, SEEK_SET);
    // After the rewind, the parser reads from the first byte, and it owns the descriptor from the
    // call on.
    ParseMessageFile(fd, msg, headersOnly);
}

} // namespace net
