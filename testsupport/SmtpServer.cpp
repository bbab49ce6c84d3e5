/*
 * Runs an aiosmtpd server on loopback as a child process and reads back what it received. The
 * constructor writes a config.json with the store folder, the recipients to refuse with their
 * replies and a refuse_hello string, which it hands to the smtp_store.Store handler, and then
 * waits for the port. Messages expects each message as mail/N.eml with a JSON envelope in
 * mail/N.env. It passes each .eml to mail_inspect.py, whose tab-separated lines inspectFile turns
 * into a ParsedMail.
 */
#include "SmtpServer.h"

#include <cstdio>
#include <sstream>

#include <sys/stat.h>

namespace vltest {

namespace {

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto tab = line.find('\t', start);
        // Splits at every tab, keeping empty fields: "a\tb\t" gives {"a", "b", ""}, and an empty
        // line gives one empty field.
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return out;
        start = tab + 1;
    }
}

// Pulls a string field out of the handler's small envelope JSON.
std::string jsonField(const std::string& json, const std::string& key) {
    auto k = json.find("\"" + key + "\"");
    if (k == std::string::npos)
        return {};
    // The value starts at the first quote after the colon that follows the key; a backslash is
    // dropped and the next character kept as it is. A missing key gives "".
    auto q = json.find('"', json.find(':', k) + 1);
    std::string out;
    for (std::size_t i = q + 1; i < json.size() && json[i] != '"'; ++i) {
        if (json[i] == '\\' && i + 1 < json.size())
            ++i;
        out += json[i];
    }
    return out;
}

std::vector<std::string> jsonArray(const std::string& json, const std::string& key) {
    std::vector<std::string> out;
    auto k = json.find("\"" + key + "\"");
    if (k == std::string::npos)
        return out;
    // Takes each quoted string between the key's '[' and the next ']', without unescaping: ["x",
    // "y"] gives {"x", "y"}, and [] gives none.
    auto open = json.find('[', k);
    auto close = json.find(']', open);
    std::size_t i = open + 1;
    while (true) {
        auto q = json.find('"', i);
        if (q == std::string::npos || q > close)
            break;
        auto e = json.find('"', q + 1);
        out.push_back(json.substr(q + 1, e - q - 1));
        i = e + 1;
    }
    return out;
}

} // namespace

SmtpServer::SmtpServer(SmtpServerOptions options) : m_options(std::move(options)) {
    const std::string mailFolder = m_dir.File("mail");
    ::mkdir(mailFolder.c_str(), 0755);
    std::string refuse;
    // Each refused recipient becomes one "address": "reply" pair joined by ", " inside the refuse
    // object, which is {} when there are none.
    for (const auto& [addr, reply] : m_options.refuseRecipients)
        refuse += (refuse.empty() ? "" : ", ") + JsonString(addr) + ": " + JsonString(reply);
    WriteFile(m_dir.File("config.json"),
              "{\"folder\": " + JsonString(mailFolder) + ", \"refuse\": {" + refuse +
                  "}, \"refuse_hello\": " + JsonString(m_options.refuseHello) + "}\n");
    std::vector<std::string> argv = {
        "/usr/bin/python3", "-m", "aiosmtpd", "-n", "-l", "127.0.0.1:" + std::to_string(m_options.port)};
    if (m_options.sizeLimit > 0) {
        argv.push_back("-s");
        argv.push_back(std::to_string(m_options.sizeLimit));
    }
    argv.push_back("-c");
    argv.push_back("smtp_store.Store");
    argv.push_back(m_dir.File("config.json"));
    // PYTHONPATH lets python import smtp_store from the support folder; the server's output goes
    // to server.log, which Log() returns.
    m_process = std::make_unique<ChildProcess>(argv, m_dir.File("server.log"),
                                               std::vector<std::string>{"PYTHONPATH=" VLTEST_SUPPORT_DIR});
    m_started = WaitForPort("127.0.0.1", m_options.port, 15000);
}

SmtpServer::~SmtpServer() {
    // The next server may take the same port at once.
    m_process.reset();
    if (m_started)
        WaitForPortFree("127.0.0.1", m_options.port, 5000);
}

std::string SmtpServer::Log() const {
    return ReadFile(m_dir.File("server.log"));
}

std::size_t SmtpServer::MessageCount() const {
    std::size_t n = 0;
    for (const auto& name : ListFolder(m_dir.File("mail")))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".eml") == 0)
            ++n;
    return n;
}

bool SmtpServer::WaitForMessages(std::size_t n, int timeoutMs) const {
    return WaitUntil([&] { return MessageCount() >= n; }, timeoutMs);
}

std::vector<ReceivedMail> SmtpServer::Messages() const {
    std::vector<ReceivedMail> out;
    const std::size_t n = MessageCount();
    // Reads mail/1 through mail/N, where N is the .eml count, so messages must be numbered from 1
    // without gaps; a missing file reads as "".
    for (std::size_t i = 1; i <= n; ++i) {
        const std::string base = m_dir.File("mail/" + std::to_string(i));
        ReceivedMail m;
        m.raw = ReadFile(base + ".eml");
        const std::string env = ReadFile(base + ".env");
        m.mailFrom = jsonField(env, "mail_from");
        m.rcptTos = jsonArray(env, "rcpt_tos");
        m.heloName = jsonField(env, "helo");
        m.parsed = inspectFile(base + ".eml");
        out.push_back(std::move(m));
    }
    return out;
}

ParsedMail SmtpServer::Inspect(const std::string& raw) {
    // The raw text goes into a throwaway folder so the same script can read it as a file; the
    // folder is removed on return.
    TempDir dir("vlinspect");
    WriteFile(dir.File("m.eml"), raw);
    return inspectFile(dir.File("m.eml"));
}

ParsedMail SmtpServer::inspectFile(const std::string& path) {
    std::string output;
    RunProgram({"/usr/bin/python3", VLTEST_SUPPORT_DIR "/mail_inspect.py", path}, &output);
    ParsedMail p;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        auto f = splitTabs(line);
        if (f.size() < 2)
            continue;
        const std::string& key = f[0];
        // An attachment needs at least five fields: the fourth is parsed with stoll, the fifth is
        // kept undecoded and the sixth is optional. Any other key, and a short attachment line,
        // becomes a defect that quotes the line.
        if (key == "subject")
            p.subject = PercentDecode(f[1]);
        else if (key == "from")
            p.from = PercentDecode(f[1]);
        else if (key == "to")
            p.to = PercentDecode(f[1]);
        else if (key == "reply-to")
            p.replyTo = PercentDecode(f[1]);
        else if (key == "content-type")
            p.contentType = PercentDecode(f[1]);
        else if (key == "defect")
            p.defects.push_back(PercentDecode(f[1]));
        else if (key == "text")
            ++p.textParts;
        else if (key == "attachment" && f.size() >= 5)
            p.attachments.push_back({PercentDecode(f[1]), PercentDecode(f[2]), std::stoll(f[3]), f[4],
                                     f.size() > 5 ? PercentDecode(f[5]) : ""});
        else
            p.defects.push_back("unreadable output: " + line);
    }
    return p;
}

} // namespace vltest
