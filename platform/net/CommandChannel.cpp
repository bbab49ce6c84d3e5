/*
 * Wraps a line-based command channel with the request-and-reply steps of SMTP and POP3: send one
 * command line, read the reply, and turn a refused reply into EIdProtocolReplyError. SMTP replies
 * may span several lines and are gathered by a NumberedReplyReader. A POP3 status is one line, and
 * POP3 multi-line data goes line by line to a caller's sink.
 */
#include <net/CommandChannel.h>

#include <net/IdException.h>

namespace net {

NumberedReply CommandChannel::ReadReply(NumberedReplyReader::Form form) {
    NumberedReplyReader reader(form);
    for (;;) {
        std::string_view line = ReadLine();
        switch (reader.Feed(line)) {
        case NumberedReplyReader::Complete:
            return reader.Reply();
        case NumberedReplyReader::NotAReply:
            // A line that cannot be part of a numbered reply ends the read, reported with code 0
            // and the raw line.
            throw EIdProtocolReplyError(0, std::string(line));
        case NumberedReplyReader::NeedMore:
            break;
        }
    }
}

NumberedReply CommandChannel::SmtpCommand(std::string_view command, std::initializer_list<int> accepted) {
    // An empty command sends nothing and only reads a reply, which lets the caller take the
    // server's greeting.
    if (!command.empty())
        SendLine(command);
    NumberedReply reply = ReadReply(NumberedReplyReader::Smtp);
    for (int code : accepted)
        if (reply.code == code)
            return reply;
    throw EIdProtocolReplyError(reply.code, reply.TextAfterCodes());
}

Pop3Status CommandChannel::ReadPop3Status() {
    std::string_view line = ReadLine();
    auto status = ParsePop3Status(line);
    // A line that does not parse as a status counts as a failure whose text is the whole line.
    if (!status)
        return Pop3Status{false, std::string(line)};
    return *status;
}

std::string CommandChannel::Pop3Command(std::string_view command) {
    if (!command.empty())
        SendLine(command);
    Pop3Status status = ReadPop3Status();
    if (!status.ok)
        throw EIdProtocolReplyError(2, status.text);
    return status.text;
}

void CommandChannel::ReadPop3Data(const std::function<void(std::string_view line)>& sink) {
    TcpClient::DataFlow flowing(m_socket);
    for (;;) {
        std::string_view line = ReadLine();
        // A true result marks the end of the data, and that line never reaches the sink.
        if (UnstuffPop3Line(line))
            return;
        sink(line);
    }
}

} // namespace net
