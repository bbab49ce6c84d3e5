// Selecting a camera-sized JPEG until its thumbnail shows (decode into the shared picture,
// scale smoothly to 149 x 110, paint), against ImageMagick's `convert big.jpg -thumbnail
// 149x110` of the same file in the same run: 24 and 48 megapixels (6000 x 4000, 8000 x 6000),
// each measured in a process of its own so that peak memory is that picture's alone. Reports
// times and peak memory; the goal is no slower than ImageMagick and at most 1.5 decoded
// pictures (4 bytes a pixel) of extra memory.
// Usage: vl_pic32_thumbnail_bench [width height]   (default both sizes; needs ImageMagick)

#include <vcl/Application.h>
#include <vcl/Form.h>
#include <vcl/Image.h>
#include <vcl/Picture.h>

#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace vcl;

namespace {

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::string(field).size());
    return 0;
}

// Runs a command; its wall time and peak resident memory in kB.
bool timed(const std::vector<std::string>& argv, double& wall, long& peakKb) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    wall = seconds(std::chrono::steady_clock::now() - start);
    peakKb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One picture of width x height: made by ImageMagick, loaded, drawn, and thumbnailed by
// ImageMagick. Run in a child process; false when the picture could not be made or loaded.
bool measure(int width, int height) {
    std::string dir = (std::filesystem::temp_directory_path() / "vlpic32bench-XXXXXX").string();
    if (!::mkdtemp(dir.data()))
        return false;
    const std::string big = dir + "/big.jpg";
    const std::string make = "convert -size 600x400 -seed 3 plasma:fractal -resize " + std::to_string(width) +
                             "x" + std::to_string(height) + "! -attenuate 0.3 +noise Uniform -quality 90 " +
                             big;
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "ImageMagick could not write the test picture\n");
        std::filesystem::remove_all(dir);
        return false;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int argc = 1;
    char name[] = "vl_pic32_thumbnail_bench";
    char* argv[] = {name, nullptr};
    Application->Initialize(argc, argv);

    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 200, 150);
    auto* thumbnail = new TImage(form);
    thumbnail->SetBounds(2, 2, 149, 110);
    thumbnail->SetStretch(true);
    form->Show();
    Application->ProcessMessages();
    const long baseKb = statusKb("VmRSS:");

    bool loadedOk = true;
    const auto start = std::chrono::steady_clock::now();
    try {
        thumbnail->Picture().LoadFromFile(big);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%dx%d: %s\n", width, height, e.what());
        loadedOk = false;
    }
    const auto loaded = std::chrono::steady_clock::now();
    const QImage shown = thumbnail->Widget()->grab().toImage(); // paints the thumbnail
    const auto painted = std::chrono::steady_clock::now();
    const long peakKb = statusKb("VmHWM:");

    double imWall = 0;
    long imPeak = 0;
    const bool imOk = timed({"convert", big, "-thumbnail", "149x110", dir + "/thumb.png"}, imWall, imPeak);

    const double pictureKb = static_cast<double>(width) * height * 4 / 1024;
    const double extraKb = static_cast<double>(peakKb - baseKb);
    std::printf("picture %dx%d (%.1f megapixels), decoded %.0f MB%s\n", width, height, width * height / 1e6,
                pictureKb / 1024, loadedOk ? "" : "  (NOT LOADED)");
    std::printf("%-28s %10s %14s\n", "", "seconds", "peak memory");
    std::printf(
        "%-28s %10.3f %11.0f MB  (%.2f pictures over the %ld MB before; decode %.3f s, thumbnail %.3f s)\n",
        "VL_PIC32 picture+thumbnail", seconds(painted - start), peakKb / 1024.0, extraKb / pictureKb,
        baseKb / 1024, seconds(loaded - start), seconds(painted - loaded));
    std::printf("%-28s %10.3f %11.0f MB%s\n", "convert -thumbnail 149x110", imWall, imPeak / 1024.0,
                imOk ? "" : "  (failed)");
    std::printf("thumbnail drawn %dx%d\n\n", shown.width(), shown.height());
    std::fflush(stdout);
    form->Free();
    Application->ShutdownForTesting();
    std::filesystem::remove_all(dir);
    return loadedOk;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<int, int>> sizes = {{6000, 4000}, {8000, 6000}};
    if (argc > 2)
        sizes = {{std::atoi(argv[1]), std::atoi(argv[2])}};
    bool ok = true;
    for (const auto& [width, height] : sizes) {
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0)
            ::_exit(measure(width, height) ? 0 : 1);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::printf("goal: no slower than ImageMagick, at most 1.5 pictures over the start\n");
    return ok ? 0 : 1;
}
