#pragma once

// One of the suite's programs as a user meets it: a copy of the executable in a folder of its
// own, started on a virtual display of its own with a window manager and an accessibility
// tree. Its windows are found and driven from outside (titles and keys through xdotool), what
// its widgets show is read through the accessibility tree. Each program's tests add what is
// particular to it (its windows, its files) in a class of their own on top of this one.

#include <TestSupport.h>
#include <VirtualDisplay.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vltest {

// Where a test keeps its screenshots for people to look at: screenshots/PROGRAM/ in the build
// folder (beside bin/), made when missing.
std::string ScreenshotFolder(const std::string& program);

class ProgramUnderTest {
  public:
    // Copies build's bin/PROGRAM into a new folder.
    explicit ProgramUnderTest(const std::string& program, const VirtualDisplay::Options& options = {});
    virtual ~ProgramUnderTest();
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    // The program's folder (host path) and a path in it.
    const std::string& Folder() const { return m_dir.Path(); }
    std::string File(const std::string& name) const { return m_dir.File(name); }
    // A file, or a folder with its parents, in the program's folder.
    void Write(const std::string& name, const std::string& bytes) const;
    void MakeFolder(const std::string& name) const;

    pid_t Pid() const { return m_process ? m_process->Pid() : -1; }
    VirtualDisplay& Display() { return m_display; }
    const VirtualDisplay& Display() const { return m_display; }
    // What the program wrote to its standard output and error.
    std::string Log() const { return ReadFile(m_logFile); }
    const std::string& LogFile() const { return m_logFile; }

    // Waits for the program to end; its exit code then (-1 while it runs).
    bool WaitForEnd(int timeoutMs = 10000);
    bool Running() { return m_process && m_process->Running(); }
    int ExitCode() const { return m_process ? m_process->ExitCode() : -1; }
    // Ends the program now, if it runs.
    void Stop() { m_process.reset(); }

    // A shown window of the program by its exact title (UTF-8), "" when none came in time.
    std::string Window(const std::string& titleUtf8, int timeoutMs = 20000) const;
    // Waits until the window no longer shows.
    bool WaitForWindowGone(const std::string& window, int timeoutMs = 10000) const;

    // The accessibility tree now, and the first object with the role whose name (or text)
    // holds `part`; waits up to timeoutMs for it to appear.
    std::vector<AccessibleNode> Tree() const;
    bool WaitForNode(const std::string& role, const std::string& part, AccessibleNode* found = nullptr,
                     int timeoutMs = 10000) const;
    // The first object with the role and exactly this name; false when none came in time.
    bool WaitForNamed(const std::string& role, const std::string& name, AccessibleNode* found = nullptr,
                      int timeoutMs = 10000) const;
    // The object with the role and name now, if any.
    std::optional<AccessibleNode> Named(const std::string& role, const std::string& name) const;
    // Waits for a shown label whose name or text is exactly `textUtf8`.
    bool WaitForLabel(const std::string& textUtf8, int timeoutMs = 10000) const;

  protected:
    // Starts the program in its folder (or by `path`, e.g. a link to it) with the display's
    // environment and `extraEnv`, its output going to `logFile`; false when the display did not
    // come up.
    bool Launch(const std::vector<std::string>& extraEnv, const std::string& logFile,
                const std::string& path = "");

  private:
    std::string m_program;
    TempDir m_dir;
    VirtualDisplay m_display;
    std::string m_logFile;
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace vltest
