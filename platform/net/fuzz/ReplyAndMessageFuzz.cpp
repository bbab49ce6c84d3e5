// libFuzzer target: the reply parsers (SMTP, POP3, FTP) and the MIME parsing of received messages.

#include <net/IdAttachment.h>
#include <net/IdException.h>
#include <net/MessageParser.h>
#include <net/ReplyParsers.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Runs one input through the reply parsers and the message parser, discarding every result. The
// first line goes to the SMTP and POP3 line parsers, then the whole input is fed line by line to a
// numbered-reply reader in FTP and then SMTP form, and finally the bytes are parsed as a message.
// EIdException from message parsing is swallowed, while any other exception escapes to the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    // Without a newline, find gives npos and substr keeps the whole input as the first line.
    std::string_view first = in.substr(0, in.find('\n'));
    net::ParseSmtpReplyLine(first);
    if (auto s = net::ParsePop3Status(first)) {
        net::ParseStatCount(s->text);
        net::ParseListSize(s->text);
    }
    std::string_view line = first;
    net::UnstuffPop3Line(line);

    // The input as the lines of one numbered reply in each form, as the command channel feeds them.
    for (auto form : {net::NumberedReplyReader::Ftp, net::NumberedReplyReader::Smtp}) {
        net::NumberedReplyReader reader(form);
        for (std::string_view rest = in; !rest.empty();) {
            const auto nl = rest.find('\n');
            std::string_view l = rest.substr(0, nl);
            // A last piece without a newline empties `rest` and ends the loop, and a trailing
            // newline also ends it without feeding an empty line.
            rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
            if (!l.empty() && l.back() == '\r')
                l.remove_suffix(1);
            const auto r = reader.Feed(l);
            if (r == net::NumberedReplyReader::NotAReply)
                break;
            if (r == net::NumberedReplyReader::Complete) {
                net::ParseFtpTransferSize(reader.Reply().Text());
                reader.Reply().TextAfterCodes();
                break;
            }
        }
    }

    net::TIdMessage msg;
    try {
        // The size's parity picks the flag, so both settings are exercised without spending input
        // bytes on it.
        net::ParseMessageBytes(in, msg, size % 2 == 0);
        for (int i = 0; i < msg.MessageParts().Count(); ++i)
            if (msg.MessageParts().Items(i).IsAttachment())
                static_cast<net::TIdAttachment&>(msg.MessageParts().Items(i)).DecodedSize();
    } catch (const net::EIdException&) {
    }
    return 0;
}
