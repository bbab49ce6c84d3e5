// The progress window as a user sees it during a long job: a plain C host packs a large file
// with the window asked for, on a virtual display, and screenshots taken while the job runs
// show the text and the bar.

#include <TestSupport.h>
#include <VirtualDisplay.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

std::string BinDir() {
    const char* bin = std::getenv("VL_BIN_DIR");
    return bin ? bin : ".";
}

// A picture's place under the build folder (build/<kind>/screenshots/VL_LIB32).
std::string Screenshot(const std::string& name) {
    const fs::path dir = fs::path(BinDir()) / ".." / "screenshots" / "VL_LIB32";
    fs::create_directories(dir);
    return (dir / name).string();
}

// What a picture of the window's client area (292 x 46) shows.
struct Look {
    int light = 0, dark = 0; // in the text's band (the upper 29 rows)
    int barColours = 0;      // distinct colours in the bar's band (the lower 15 rows)
    QImage textBand;

    // Painted: the face colour over most of the text's band, with letters on it, and a bar drawn.
    bool Painted() const {
        return light * 2 > textBand.width() * textBand.height() && dark >= 20 && barColours >= 2;
    }
};

Look LookAt(const QImage& shot) {
    Look look;
    // The client area is the lower-right 292 x 46 of a picture that may hold a frame too.
    const QImage client = shot.copy(shot.width() - 292, shot.height() - 46, 292, 46);
    look.textBand = client.copy(0, 0, 292, 29);
    for (int y = 0; y < look.textBand.height(); ++y)
        for (int x = 0; x < look.textBand.width(); ++x) {
            const int v = QColor(look.textBand.pixel(x, y)).value();
            look.light += v > 180 ? 1 : 0;
            look.dark += v < 100 ? 1 : 0;
        }
    std::vector<QRgb> colours;
    for (int y = 31; y < 46; ++y)
        for (int x = 0; x < 292; ++x)
            if (std::find(colours.begin(), colours.end(), client.pixel(x, y)) == colours.end())
                colours.push_back(client.pixel(x, y));
    look.barColours = static_cast<int>(colours.size());
    return look;
}

TEST(ZipWindowOnADisplay, ShowsTextAndBarWhileALongJobRuns) {
    vltest::VirtualDisplay display;
    ASSERT_TRUE(display.Started()) << display.Why();
    vltest::TempDir dir{"vl_zipwindow"};
    // Bytes deflate cannot shrink, packed at the highest level on one worker: a job of seconds.
    fs::create_directories(dir.File("src"));
    {
        std::mt19937_64 random(23);
        std::ofstream out(dir.File("src/duzy.dat"), std::ios::binary);
        std::vector<std::uint64_t> block(1 << 17);
        for (int i = 0; i < 96; ++i) { // 96 MiB
            for (auto& word : block)
                word = random();
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(block.size() * 8));
        }
        ASSERT_TRUE(out.good());
    }
    std::vector<std::string> env = display.ProgramEnvironment();
    env.push_back("VL_DRIVES=C=" + dir.Path());
    const std::string log = dir.File("host.log");
    vltest::ChildProcess host({BinDir() + "/vl_lib32_window_host", BinDir() + "/libVL_LIB32.so",
                               "C:\\SRC\\*.dat", "C:\\Out\\DUZA.ZIP", dir.File("quit")},
                              log, env);
    const std::string window = display.WaitForWindow(host.Pid(), "c:\\out\\duza.zip", 30000);
    ASSERT_NE(window, "") << vltest::ReadFile(log);

    // Pictures while the job runs: a picture counts when the job had not ended once it was taken.
    std::vector<Look> during;
    int taken = 0;
    while (vltest::ReadFile(log).find("result=") == std::string::npos && host.Running() && taken < 400) {
        const std::string file = Screenshot("progress-" + std::to_string(taken++) + ".png");
        if (!display.Screenshot(window, file))
            continue;
        if (vltest::ReadFile(log).find("result=") != std::string::npos)
            break;
        QImage shot(QString::fromStdString(file));
        ASSERT_FALSE(shot.isNull()) << file;
        during.push_back(LookAt(shot));
    }
    ASSERT_TRUE(vltest::WaitUntil(
        [&] { return vltest::ReadFile(log).find("result=0 ") != std::string::npos; }, 300000, 100))
        << vltest::ReadFile(log);
    // The window may be seen on the screen a moment before its first picture reaches it; from
    // then on every picture taken during the job shows it painted, and the text changes as the
    // work goes on ("Wykonano:" and then the percentage).
    const auto first = std::find_if(during.begin(), during.end(), [](const Look& l) { return l.Painted(); });
    ASSERT_NE(first, during.end()) << "the window stayed black during the whole job";
    ASSERT_GE(during.end() - first, 2) << "the job ended before two pictures were taken";
    for (auto look = first; look != during.end(); ++look)
        EXPECT_TRUE(look->Painted()) << "picture " << (look - during.begin()) << " of " << during.size();
    bool changed = false;
    for (auto look = first; look != during.end(); ++look)
        changed = changed || look->textBand != first->textBand;
    EXPECT_TRUE(changed) << "the text stayed as it was during the whole job";

    // After the job the host's loop serves the window: its text tells the totals.
    const std::string end = "Gotowe: \nPlików = 1, Bajtów = 100 663 296";
    EXPECT_TRUE(vltest::WaitUntil(
        [&] {
            for (const auto& n : display.AccessibleTree(host.Pid()))
                if (n.showing && (n.name == end || n.text == end))
                    return true;
            return false;
        },
        30000, 200));
    const std::string last = Screenshot("progress-end.png");
    ASSERT_TRUE(display.Screenshot(window, last));
    EXPECT_TRUE(LookAt(QImage(QString::fromStdString(last))).Painted());
    vltest::WriteFile(dir.File("quit"), "");
    EXPECT_TRUE(vltest::WaitUntil([&] { return !host.Running(); }, 20000, 50));
}

} // namespace
