#pragma once

// VL_NEW32 as a user meets it: a copy of the executable in a folder of its own beside the host
// product's INI file, started on a virtual display with its accessibility tree; what its
// widgets show is read through that tree.

#include <ProgramUnderTest.h>

#include <string>

namespace new32test {

// Where a test keeps a screenshot for people to look at: screenshots/VL_NEW32/NAME.png in the
// build folder (beside bin/).
inline std::string ScreenshotFile(const std::string& name) {
    return vltest::ScreenshotFolder("VL_NEW32") + "/" + name + ".png";
}

class New32Program : public vltest::ProgramUnderTest {
  public:
    New32Program() : ProgramUnderTest("VL_NEW32") {}

    // Starts the program (by `path`, when given, e.g. a link to it); false when the display did
    // not come up.
    bool Start(const std::string& path = "") { return Launch({}, File("program.log"), path); }

    // The main window by its title, once its controls are in the accessibility tree (so that
    // keys pressed on it reach them).
    std::string ReadyWindow(const std::string& titleUtf8);
    // The text of the status bar now ("" when none).
    std::string StatusText() const;
    // Waits for the status bar to show exactly `text`.
    bool WaitForStatus(const std::string& text, int timeoutMs = 15000) const;
    // The box titled `titleUtf8` whose label shows `textUtf8`, confirmed with Return, and the
    // box gone afterwards; false (with the tree's labels in *why) when it did not come.
    bool ConfirmBox(const std::string& titleUtf8, const std::string& textUtf8, std::string* why = nullptr,
                    int timeoutMs = 20000);
    // True when no box of the program is open now besides `window`.
    bool OnlyWindow(const std::string& window) const;
};

} // namespace new32test
