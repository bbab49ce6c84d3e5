/*
 * Helpers that read the program's state through the accessibility tree. ReadyWindow waits for a
 * caption and then for the check button to show. StatusText takes the first status bar, and
 * WaitForStatus polls it. ConfirmBox finds a box, waits for its label, presses Return and waits
 * for the box to close. OnlyWindow compares against the process's visible windows.
 */
#include "New32Program.h"

namespace new32test {

std::string New32Program::ReadyWindow(const std::string& title) {
    const std::string w = Window(title);
    if (w.empty())
        return w;
    // The speed button of the check shows once the window's controls are all there.
    const bool ready = vltest::WaitUntil(
        [&] {
            auto n = Named("push button", "Sprawdź");
            return n && n->showing;
        },
        20000, 100);
    // Returning "" on a timeout makes a half-built window look the same as a missing one.
    return ready ? w : "";
}

std::string New32Program::StatusText() const {
    for (const auto& n : Tree())
        if (n.role == "status bar")
            return n.name;
    return "";
}

bool New32Program::WaitForStatus(const std::string& text, int timeoutMs) const {
    return vltest::WaitUntil([&] { return StatusText() == text; }, timeoutMs, 100);
}

bool New32Program::ConfirmBox(const std::string& title, const std::string& text, std::string* why,
                              int timeoutMs) {
    const std::string box = Window(title, timeoutMs);
    if (box.empty()) {
        if (why)
            *why = "no box titled " + title;
        return false;
    }
    if (!WaitForNamed("label", text, nullptr, 10000)) {
        if (why) {
            *why = "labels:";
            for (const auto& n : Tree())
                if (n.role == "label" && n.showing)
                    *why += " [" + n.name + "]";
        }
        return false;
    }
    // The && stops early: when the key press fails, there is no wait for the box to go.
    return Display().PressKey(box, "Return") && WaitForWindowGone(box);
}

bool New32Program::OnlyWindow(const std::string& window) const {
    const auto ids = Display().VisibleWindows(Pid());
    // True only for exactly one visible window with this id; no windows gives false.
    return ids.size() == 1 && ids.front() == window;
}

} // namespace new32test
