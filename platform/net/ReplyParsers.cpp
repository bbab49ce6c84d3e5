/*
 * Parsers for the text of SMTP, POP3 and FTP replies: numbered reply lines with their code and
 * continuation mark, POP3's +OK/-ERR status, the numbers in STAT and LIST answers, POP3
 * dot-unstuffing, and the byte count in an FTP transfer reply. NumberedReplyReader collects one
 * multi-line reply fed a line at a time; in the SMTP form every line must carry its code, while in
 * the FTP form only the first and the closing line do.
 */
#include <net/ReplyParsers.h>

#include <runtime/SysUtils.h>

#include <charconv>

namespace net {

namespace {
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    // The prefix is compared against the upper-cased text, so it must be given in upper case;
    // "+ok" then matches "+OK".
    return s.size() >= prefix.size() && rtl::UpperCase(s.substr(0, prefix.size())) == prefix;
}

std::optional<std::int64_t> leadingNumber(std::string_view s) {
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Needs at least one digit at the start; a value too big for 64 bits fails here as well.
    if (ec != std::errc() || p == s.data())
        return std::nullopt;
    // The number must end the text or be followed by a blank or tab: "12 x" gives 12, "12abc"
    // gives nothing.
    if (p != s.data() + s.size() && *p != ' ' && *p != '\t')
        return std::nullopt;
    return v;
}
} // namespace

std::optional<SmtpReplyLine> ParseSmtpReplyLine(std::string_view line) {
    if (line.size() < 3)
        return std::nullopt;
    for (int i = 0; i < 3; ++i)
        if (line[i] < '0' || line[i] > '9')
            return std::nullopt;
    SmtpReplyLine r;
    r.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    // Three digits outside 100 to 599, e.g. "099", are no reply code.
    if (r.code < 100 || r.code > 599)
        return std::nullopt;
    // A bare "250" is a complete line with empty text.
    if (line.size() == 3)
        return r;
    if (line[3] != ' ' && line[3] != '-')
        return std::nullopt;
    r.more = line[3] == '-';
    // "250-SIZE 1000" gives code 250, more set, text "SIZE 1000".
    r.text = std::string(line.substr(4));
    return r;
}

std::optional<Pop3Status> ParsePop3Status(std::string_view line) {
    Pop3Status s;
    std::size_t skip;
    // Matched without regard to case; e.g. "+OK 2 320" gives ok with text "2 320".
    if (startsWithNoCase(line, "+OK")) {
        s.ok = true;
        skip = 3;
    } else if (startsWithNoCase(line, "-ERR")) {
        skip = 4;
    } else {
        return std::nullopt;
    }
    line.remove_prefix(skip);
    // Only one blank after the token is dropped.
    if (!line.empty() && line[0] == ' ')
        line.remove_prefix(1);
    s.text = std::string(line);
    return s;
}

std::optional<std::int64_t> ParseStatCount(std::string_view okText) {
    // For STAT's "2 320" this gives 2.
    return leadingNumber(okText.substr(0, okText.find(' ')));
}

// For LIST's "1 120" this gives 120; a missing or non-numeric second field gives -1.
std::int64_t ParseListSize(std::string_view okText) {
    auto blank = okText.find(' ');
    if (blank == std::string_view::npos)
        return -1;
    auto rest = okText.substr(blank + 1);
    auto v = leadingNumber(rest.substr(0, rest.find(' ')));
    return v ? *v : -1;
}

bool UnstuffPop3Line(std::string_view& line) {
    // Lines without a leading dot are left as they are.
    if (line.empty() || line[0] != '.')
        return false;
    // A lone dot ends a multi-line answer; ".." loses one dot and is data.
    if (line.size() == 1)
        return true;
    line.remove_prefix(1);
    return false;
}

std::string JoinReplyLines(const std::vector<std::string>& lines) {
    std::string t;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            t += "\r\n";
        t += lines[i];
    }
    return t;
}

std::string NumberedReply::Text() const {
    return JoinReplyLines(lines);
}

std::string NumberedReply::LineText(std::size_t i) const {
    // Throws std::out_of_range for an index past the last line.
    const std::string& line = lines.at(i);
    const auto parsed = ParseSmtpReplyLine(line);
    return parsed ? parsed->text : line;
}

std::string NumberedReply::TextAfterCodes() const {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < lines.size(); ++i)
        texts.push_back(LineText(i));
    return JoinReplyLines(texts);
}

NumberedReplyReader::Result NumberedReplyReader::Feed(std::string_view line) {
    // Once kMaxLines lines are held, any further line is refused, which bounds a reply that never
    // ends.
    if (m_reply.lines.size() >= kMaxLines)
        return NotAReply;
    const bool first = m_reply.lines.empty();
    if (first || m_form == Smtp) {
        auto parsed = ParseSmtpReplyLine(line);
        if (!parsed)
            return NotAReply;
        if (first)
            m_reply.code = parsed->code;
        m_reply.lines.emplace_back(line);
        return parsed->more ? NeedMore : Complete;
    }
    m_reply.lines.emplace_back(line);
    // Lines in between may hold anything, numbers included; only "<code> " ends the reply.
    const bool sameCode = line.size() >= 3 && line[0] - '0' == m_reply.code / 100 &&
                          line[1] - '0' == m_reply.code / 10 % 10 && line[2] - '0' == m_reply.code % 10;
    // For code 226, "226 Done" completes, "226-more" and "2265" need more, and a bare "226"
    // completes.
    return sameCode && (line.size() == 3 || line[3] == ' ') ? Complete : NeedMore;
}

std::int64_t ParseFtpTransferSize(std::string_view text) {
    // Searches from the last " bytes)" backwards: "150 Opening (1024 bytes)" gives 1024.
    for (auto close = text.rfind(" bytes)"); close != std::string_view::npos && close > 0;
         close = text.rfind(" bytes)", close - 1)) {
        // The nearest '(' before the match is used; none at all gives 0.
        const auto open = text.rfind('(', close);
        if (open == std::string_view::npos)
            return 0;
        std::string_view digits = text.substr(open + 1, close - open - 1);
        std::int64_t v = 0;
        // If the text between them is not a plain non-negative number, an earlier " bytes)" is
        // tried.
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (ec == std::errc() && p == digits.data() + digits.size() && !digits.empty() && v >= 0)
            return v;
    }
    return 0;
}

} // namespace net
