// Saving many new files into one folder through the Windows layer (WriteNewFile, as received
// attachments are saved): 2 500 and 10 000 files, wall-clock and processor time, beside plain
// open/write/close of the same files. Each name is resolved letter case ignored, so the cost per
// file must not grow with the folder. Run from a build without sanitizers.
//
//   windows_folder_bench [files...]    (default 2500 10000; the folder is made under $TMPDIR)

#include <windows/FileReplace.h>
#include <windows/Windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// User plus system processor time of the whole process, in seconds; the seconds and microsecond
// fields are each summed before the microseconds are scaled.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timing {
    double wall = 0, cpu = 0;
};

// Processor time is taken before the wall clock starts. steady_clock keeps the wall time
// unaffected if the system clock is changed.
template <class F> Timing timed(F f) {
    const double cpu = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    f();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            cpuSeconds() - cpu};
}

// Drive C is mapped to "/" in main, so a host path under it needs only the drive prefix and
// backslashes: "/tmp/x/a" becomes "C:\tmp\x\a".
std::string windowsForm(const std::string& host) {
    std::string p = "C:" + host;
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
}

// For example, 7 gives "Zalacznik_7.ZIP".
std::string fileName(int i) {
    return "Zalacznik_" + std::to_string(i) + ".ZIP";
}

} // namespace

// A non-numeric argument gives a count of 0, and that round saves nothing.
int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {2500, 10000};
    ::setenv("VL_DRIVES", "C=/", 1);
    const std::string content(2048, 'z');
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vl_folderbench_XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern becomes the folder's path.
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = pattern;
    std::printf("new files saved into one folder, %zu bytes each\n", content.size());
    for (int count : counts) {
        // Each count gets two new empty folders, so neither round sees files from an earlier round
        // or from the other one.
        const std::string ours = root + "/ours" + std::to_string(count);
        const std::string plain = root + "/plain" + std::to_string(count);
        std::filesystem::create_directories(ours);
        std::filesystem::create_directories(plain);
        int failed = 0;
        const Timing layer = timed([&] {
            for (int i = 0; i < count; ++i) {
                const bool saved = win::WriteNewFile(windowsForm(ours + "/" + fileName(i)), [&](int fd) {
                    return win::WriteAll(fd, content.data(), content.size());
                });
                failed += saved ? 0 : 1;
            }
        });
        // The plain baseline uses O_EXCL and an fsync per file. Its failures add to the same
        // counter, so FAILURES covers both rounds.
        const Timing direct = timed([&] {
            for (int i = 0; i < count; ++i) {
                const int fd = ::open((plain + "/" + fileName(i)).c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                failed +=
                    fd >= 0 && win::WriteAll(fd, content.data(), content.size()) && ::fsync(fd) == 0 ? 0 : 1;
                if (fd >= 0)
                    ::close(fd);
            }
        });
        // The cost per file is computed from the layer's processor time only.
        std::printf("%6d files  WriteNewFile %8.3f s (processor %7.3f s, %7.1f us per file)   "
                    "open/write/fsync %8.3f s (processor %7.3f s)%s\n",
                    count, layer.wall, layer.cpu, layer.cpu / count * 1e6, direct.wall, direct.cpu,
                    failed ? "  FAILURES" : "");
    }
    std::filesystem::remove_all(root);
    return 0;
}
