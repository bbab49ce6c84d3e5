#pragma once

// Pure parsers of server replies, shared by the command engine and the fuzz target.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// The lines of a reply joined by CR LF, as a failure's text shows them.
std::string JoinReplyLines(const std::vector<std::string>& lines);

// One line of an SMTP reply: "250-text" (more lines follow) or "250 text" (last line).
struct SmtpReplyLine {
    int code = 0;      // 100..599
    bool more = false; // '-' after the code
    std::string text;  // after the separator
};
// nullopt when the line does not start with three digits followed by ' ', '-' or nothing.
std::optional<SmtpReplyLine> ParseSmtpReplyLine(std::string_view line);

// A POP3 status line: "+OK text" or "-ERR text" (the text may be empty).
struct Pop3Status {
    bool ok = false;
    std::string text; // after "+OK " / "-ERR "
};
// nullopt for a line that starts with neither "+OK" nor "-ERR" (letter case ignored).
std::optional<Pop3Status> ParsePop3Status(std::string_view line);

// STAT's count: the number before the first blank of the text after "+OK" ("2 320" -> 2);
// nullopt when it is not a number.
std::optional<std::int64_t> ParseStatCount(std::string_view okText);
// LIST n's size: the number after the first blank ("1 120" -> 120); -1 when there is none.
std::int64_t ParseListSize(std::string_view okText);

// Removes the transparency dot of one POP3 data line; true for the terminating ".".
bool UnstuffPop3Line(std::string_view& line);

// One reply of a numbered protocol (SMTP, FTP): "250 text", or "250-text" and the lines that
// follow up to the last one.
struct NumberedReply {
    int code = 0;
    std::vector<std::string> lines; // every line as the server sent it, codes included
    // The lines joined by CR LF ("550 Failed to open file."), as FTP shows a refusal.
    std::string Text() const;
    // The text of line i after its code and separator ("5.1.1 User unknown"); a line that does
    // not start with a code, whole.
    std::string LineText(std::size_t i) const;
    // Every LineText joined by CR LF, as SMTP shows a refusal.
    std::string TextAfterCodes() const;
};

// Builds one numbered reply from the lines fed to it, in either protocol's form.
class NumberedReplyReader {
  public:
    enum Form {
        Smtp, // every line "<code>-text" up to the last "<code> text" (or only "<code>")
        Ftp   // "<code>-text", then lines holding anything up to one that starts "<code> " (or is "<code>")
    };
    enum Result { NeedMore, Complete, NotAReply };
    // A reply longer than this many lines counts as no reply.
    static constexpr std::size_t kMaxLines = 1000;

    explicit NumberedReplyReader(Form form) : m_form(form) {}

    // Takes the next line (without its line break). NotAReply for a line that does not start
    // with a code from 100 to 599 and ' ', '-' or nothing (any line in the SMTP form, the first
    // in the FTP form), and for an endless reply.
    Result Feed(std::string_view line);
    const NumberedReply& Reply() const { return m_reply; }

  private:
    Form m_form;
    NumberedReply m_reply;
};

// The size a transfer reply announces: the number in the last "(<n> bytes)" of the text
// ("150 Opening BINARY mode data connection for a.inf (43 bytes)." -> 43); 0 when none.
std::int64_t ParseFtpTransferSize(std::string_view text);

} // namespace net
