/*
 * Runs one executable of the suite as a test subject. The constructor copies it from the build's
 * bin folder into a fresh temporary folder and makes its display, and a subclass then calls Launch
 * to start it there. Every window and accessibility query keys on Pid(), so none can find anything
 * before Launch has succeeded. Each Wait method polls through WaitUntil, fetching the windows or
 * the tree afresh on every step, and gives false once the timeout passes.
 */
#include "ProgramUnderTest.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

namespace vltest {

namespace {

std::filesystem::path binFolder() {
    const char* bin = std::getenv("VL_BIN_DIR");
    return bin ? bin : ".";
}

// "VL_PIC32" -> "vlpic32inst": the program's folder tells whose it is.
std::string folderPrefix(const std::string& program) {
    // With no underscore, rfind gives npos and npos + 1 wraps to 0, so the whole name is used:
    // "viewer" becomes "vlviewerinst".
    std::string prefix = "vl";
    for (char c : program.substr(program.rfind('_') + 1))
        prefix += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return prefix + "inst";
}

} // namespace

std::string ScreenshotFolder(const std::string& program) {
    // The ".." steps from bin up to the build folder; weakly_canonical then drops it from the
    // returned path.
    const std::filesystem::path folder = binFolder() / ".." / "screenshots" / program;
    std::filesystem::create_directories(folder);
    return std::filesystem::weakly_canonical(folder).string();
}

// Members initialise in declaration order, so m_dir exists before m_logFile asks it for a path;
// program.log in the folder is the log until Launch names another.
ProgramUnderTest::ProgramUnderTest(const std::string& program, const VirtualDisplay::Options& options)
    : m_program(program), m_dir(folderPrefix(program)), m_display(options),
      m_logFile(m_dir.File("program.log")) {
    std::filesystem::copy_file(binFolder() / program, m_dir.File(program));
    ::chmod(m_dir.File(program).c_str(), 0755);
}

// The program ends before its display does.
ProgramUnderTest::~ProgramUnderTest() {
    Stop();
}

void ProgramUnderTest::Write(const std::string& name, const std::string& bytes) const {
    WriteFile(m_dir.File(name), bytes);
}

void ProgramUnderTest::MakeFolder(const std::string& name) const {
    std::filesystem::create_directories(m_dir.File(name));
}

bool ProgramUnderTest::Launch(const std::vector<std::string>& extraEnv, const std::string& logFile,
                              const std::string& path) {
    if (!m_display.Started())
        return false;
    // The extra entries come after the display's, and the child applies them in order with putenv,
    // so an extra entry overrides a display variable of the same name.
    std::vector<std::string> env = m_display.ProgramEnvironment();
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    m_logFile = logFile;
    // Assigning replaces any earlier ChildProcess, which is stopped only after the new one has
    // started; an empty path runs the constructor's copy.
    m_process = std::make_unique<ChildProcess>(
        std::vector<std::string>{path.empty() ? m_dir.File(m_program) : path}, m_logFile, env);
    return true;
}

bool ProgramUnderTest::WaitForEnd(int timeoutMs) {
    // False at once when Launch never ran; Running() reaps the ended program, which is what makes
    // ExitCode() valid afterwards.
    return m_process && WaitUntil([&] { return !m_process->Running(); }, timeoutMs, 50);
}

std::string ProgramUnderTest::Window(const std::string& title, int timeoutMs) const {
    return m_display.WaitForWindow(Pid(), title, timeoutMs);
}

bool ProgramUnderTest::WaitForWindowGone(const std::string& window, int timeoutMs) const {
    return WaitUntil(
        [&] {
            const std::vector<std::string> shown = m_display.VisibleWindows(Pid());
            return std::find(shown.begin(), shown.end(), window) == shown.end();
        },
        timeoutMs, 50);
}

std::vector<AccessibleNode> ProgramUnderTest::Tree() const {
    return m_display.AccessibleTree(Pid());
}

bool ProgramUnderTest::WaitForNode(const std::string& role, const std::string& part, AccessibleNode* found,
                                   int timeoutMs) const {
    return WaitUntil(
        [&] {
            // The first node in tree order with exactly the role and with part inside its name or
            // text wins, so an empty part matches any node of the role; found is written only on
            // success.
            for (const AccessibleNode& n : Tree()) {
                if (n.role == role &&
                    (n.name.find(part) != std::string::npos || n.text.find(part) != std::string::npos)) {
                    if (found)
                        *found = n;
                    return true;
                }
            }
            return false;
        },
        timeoutMs, 200);
}

bool ProgramUnderTest::WaitForNamed(const std::string& role, const std::string& name, AccessibleNode* found,
                                    int timeoutMs) const {
    return WaitUntil(
        [&] {
            // Unlike WaitForNode, only an exact name counts, not the text.
            auto n = Named(role, name);
            if (n && found)
                *found = *n;
            return n.has_value();
        },
        timeoutMs, 200);
}

std::optional<AccessibleNode> ProgramUnderTest::Named(const std::string& role,
                                                      const std::string& name) const {
    for (AccessibleNode& n : Tree())
        if (n.role == role && n.name == name)
            return n;
    return std::nullopt;
}

bool ProgramUnderTest::WaitForLabel(const std::string& text, int timeoutMs) const {
    return WaitUntil(
        [&] {
            for (const AccessibleNode& node : Tree())
                if (node.role == "label" && node.showing && (node.name == text || node.text == text))
                    return true;
            return false;
        },
        timeoutMs, 200);
}

} // namespace vltest
