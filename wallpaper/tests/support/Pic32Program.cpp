/*
 * Holds the helpers behind Pic32Program: pictures are made by running ImageMagick's convert, the
 * program is started with its registry, settings and home inside the test's own folder, and its
 * windows are then found, read and driven through the display. Start must run first, because it
 * finds the browsing window by the start caption and keeps its id in m_main. Every later key
 * press, caption read and window count uses m_main. The waiting helpers poll with WaitUntil every
 * 50 ms.
 */
#include "Pic32Program.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <sys/stat.h>

namespace pic32test {

namespace {

constexpr const char* kStartCaption = "VELT: ...";

} // namespace

void Pic32Program::Picture(const std::string& name, const std::string& arguments) const {
    // The file name is put in single quotes so that a path with spaces stays one argument to
    // convert.
    const std::string command = "convert " + arguments + " '" + File(name) + "'";
    // Both convert's exit code and the file's presence are checked, so a picture that was not made
    // fails the test's setup at once.
    if (std::system(command.c_str()) != 0 || !vltest::PathExists(File(name)))
        throw std::runtime_error("ImageMagick did not write " + name);
}

void Pic32Program::TwoPictures() const {
    MakeFolder("Tapety");
    Picture("Tapety/las.bmp", "-size 800x600 xc:navy");
    Picture("Tapety/morze.jpg", "-size 300x200 xc:lime");
}

bool Pic32Program::Start() {
    // The pointer starts in the middle of the screen, over the file list, whose tooltip would
    // show as a window of its own.
    Display().MovePointer(0, 0);
    // These variables send the wallpaper call into the test's own files: the registry folder goes
    // to VL_REGISTRY, and GSettings uses its keyfile backend under XDG_CONFIG_HOME as a GNOME
    // desktop would. RegistryFile() and GSettingsFile() read those same files.
    if (!Launch({"VL_REGISTRY=" + m_home.File("registry"), "XDG_CONFIG_HOME=" + m_home.File("config"),
                 "GSETTINGS_BACKEND=keyfile", "XDG_CURRENT_DESKTOP=GNOME", "HOME=" + m_home.Path()},
                m_home.File("program.log"))) // out of the folders the program lists
        return false;
    // The caption FormCreate sets before any selection identifies the browsing window. If no such
    // window appears within 30000 ms, m_main stays empty and Start returns false.
    m_main = Window(kStartCaption, 30000);
    return !m_main.empty();
}

std::string Pic32Program::Caption() const {
    return Display().WindowName(m_main);
}

bool Pic32Program::WaitForCaption(const std::string& caption, int timeoutMs) const {
    return vltest::WaitUntil([&] { return Caption() == caption; }, timeoutMs, 50);
}

bool Pic32Program::Press(const std::vector<std::string>& keys) const {
    for (const std::string& key : keys)
        if (!Display().PressKey(m_main, key))
            return false;
    return true;
}

bool Pic32Program::ChooseFromMenu(const std::string& open, const std::string& item) const {
    if (!Press({open}))
        return false;
    // The menu holds the keyboard; activating a window now would close it.
    if (!vltest::WaitUntil([&] { return Display().VisibleWindows(Pid()).size() > 1; }, 10000, 50))
        return false;
    // The item's letter goes to whatever has the keyboard focus, which is the open menu, and not
    // to m_main.
    return Display().PressKeyOnFocus(item);
}

std::string Pic32Program::WaitForPreview(int timeoutMs) const {
    std::string found;
    // WaitUntil's result is not needed, because found stays empty when time runs out.
    vltest::WaitUntil(
        [&] {
            // The preview is told apart by its title, which showInPreview copies from the browsing
            // window.
            const std::string caption = Caption();
            for (const std::string& id : Display().VisibleWindows(Pid()))
                if (id != m_main && Display().WindowName(id) == caption) {
                    found = id;
                    return true;
                }
            return false;
        },
        timeoutMs, 50);
    return found;
}

bool Pic32Program::WaitForOnlyMainWindow(int timeoutMs) const {
    return vltest::WaitUntil(
        [&] {
            const std::vector<std::string> shown = Display().VisibleWindows(Pid());
            // A preview, menu or box that is still shown keeps this false, as does a shown window
            // that is not the browsing one.
            return shown.size() == 1 && shown[0] == m_main;
        },
        timeoutMs, 50);
}

int Pic32Program::ShowingWindows() const {
    const std::vector<vltest::AccessibleNode> tree = Display().AccessibleTree(Pid());
    if (tree.empty())
        return -1;
    // Only depth-1 nodes are counted, so only top-level windows count and their controls do not.
    // For example, the browsing window plus an open preview gives 2.
    int showing = 0;
    for (const vltest::AccessibleNode& node : tree)
        if (node.depth == 1 && node.showing)
            ++showing;
    return showing;
}

long PixelAt(const std::string& pngFile, int x, int y) {
    const QImage image(QString::fromStdString(pngFile));
    if (image.isNull() || !image.valid(x, y))
        return -1;
    // The alpha byte is masked off, so the result compares directly with 0xRRGGBB constants such
    // as kNavy.
    return static_cast<long>(image.pixel(x, y) & 0xFFFFFF);
}

} // namespace pic32test
