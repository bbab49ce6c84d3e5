// Packing and unpacking 97 MB in 200 files (half text, half random bytes) through VELTZip and
// VELTUnZip, side by side with Info-ZIP's zip -6 -q -j and unzip -q in the same run, with the
// peak memory of each side.
//
//   vl_lib32_zip_bench [scale]    scale multiplies every file's size (default 1)

#include "BenchHost.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ZipFn = std::int32_t VL_LIB32_CALL(const char*, const char*, const char*, std::int32_t, std::int32_t,
                                         std::int32_t, std::int32_t, std::int32_t*);
using UnZipFn = std::int32_t VL_LIB32_CALL(const char*, const char*, std::int32_t, std::int32_t, std::int32_t,
                                           std::int32_t, std::int32_t*);

// The Windows form of a host path under C: (the host root).
std::string windowsPath(const std::string& host) {
    // The host root stands for drive C:, so /tmp/x becomes C:\tmp\x.
    std::string p = "C:" + host;
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
}

// 200 files of 485 000 bytes on average: even ones text, odd ones random, written in pieces so
// that making them costs the benchmark no memory.
std::uint64_t makeFiles(const std::string& folder, double scale) {
    // Repeated words make the text files compressible, while the random files are not.
    static const char* words[] = {"paczka ", "wysylka ",     "faktura ", "2026-12-09 ", "kontrahent\n",
                                  "NIP ",    "suma netto; ", "VAT 23% ", "magazyn ",    "towar "};
    // A fixed seed makes every run write the same bytes.
    std::mt19937_64 rng(42);
    std::uint64_t total = 0;
    std::string piece;
    for (int i = 0; i < 200; ++i) {
        // Because 7919 and 200 share no factor, i * 7919 mod 200 visits each slot 0..199 once, so
        // sizes run from 100 000 to 868 140 bytes before scaling; i = 1 gives slot 119, that is
        // 559 340 bytes.
        const auto size = static_cast<std::size_t>((100'000 + (i * 7919 % 200) * 3'860) * scale);
        std::ofstream out(folder + "/file" + std::to_string(i) + (i % 2 ? ".bin" : ".txt"), std::ios::binary);
        std::size_t left = size;
        while (left > 0) {
            piece.clear();
            // At most 1 MiB is built at a time, so the piece bounds memory and the file size does
            // not.
            const std::size_t n = std::min<std::size_t>(left, 1 << 20);
            if (i % 2) {
                piece.resize(n);
                for (char& c : piece)
                    c = static_cast<char>(rng());
            } else {
                // Whole words are appended past n, and the last one is cut at n.
                while (piece.size() < n)
                    piece += words[rng() % 10];
                piece.resize(n);
            }
            out.write(piece.data(), static_cast<std::streamsize>(n));
            left -= n;
        }
        // The total counts requested sizes, and every throughput figure divides by it.
        total += size;
    }
    return total;
}

long peakKb(int who) {
    rusage usage{};
    getrusage(who, &usage);
    // On Linux ru_maxrss is the peak resident set in KB, so a later reading is never lower than an
    // earlier one.
    return usage.ru_maxrss;
}

// Runs a command under /usr/bin/time for its own peak memory (a forked child would otherwise
// count the benchmark's pages as its own).
double timedCommand(const std::string& command, long& peak) {
    const std::string peakFile = fs::temp_directory_path().string() + "/vl_zip_bench.peak";
    const auto start = std::chrono::steady_clock::now();
    // GNU time's %M writes the command's own maximum resident set in KB to the file named by -o.
    const int status = std::system(("/usr/bin/time -f %M -o '" + peakFile + "' " + command).c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A failed command is reported and still timed.
    if (status != 0)
        std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::ifstream in(peakFile);
    // kb stays 0 when the file is missing or unreadable.
    long kb = 0;
    in >> kb;
    // The peak is the largest over every call that shares it.
    peak = std::max(peak, kb);
    return seconds;
}

void put16(std::string& out, std::uint32_t v) {
    // Written low byte first, as ZIP fields are.
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void put64(std::string& out, std::uint64_t v) {
    put32(out, static_cast<std::uint32_t>(v));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}

// An archive of `count` empty stored entries "e0000000.txt"..., with ZIP64 end records (the count
// passes 65 535), written record by record.
void writeManyEntries(const std::string& path, std::uint32_t count) {
    std::string local, central;
    for (std::uint32_t i = 0; i < count; ++i) {
        char name[16];
        // Names are 12 characters for counts below 10 000 000, which matches the name length of 12
        // written below, and name holds them with the terminator.
        std::snprintf(name, sizeof name, "e%07u.txt", i);
        // With 42 bytes per local entry (a 30-byte header and a 12-byte name), entry 1000 starts
        // at 42 000.
        const auto offset = static_cast<std::uint32_t>(local.size());
        // Local header fields: version 10, no flags, stored, the date, a zero CRC and zero sizes,
        // name length 12 and no extra field.
        put32(local, 0x04034b50);
        put16(local, 10);
        put16(local, 0);
        put16(local, 0);
        put32(local, 0x00210000); // 1980-01-01
        put32(local, 0);
        put32(local, 0);
        put32(local, 0);
        put16(local, 12);
        put16(local, 0);
        local += name;
        // The 58-byte central entry repeats those fields, adds an empty comment and disk 0, and
        // points back at offset; with the local entry that makes 100 bytes, so 100 000 entries
        // take about 10 MB.
        put32(central, 0x02014b50);
        put16(central, 10);
        put16(central, 10);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0x00210000);
        put32(central, 0);
        put32(central, 0);
        put32(central, 0);
        put16(central, 12);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0x20);
        put32(central, offset);
        central += name;
    }
    std::string end;
    // The central directory follows the last local entry, and the ZIP64 end record follows the
    // directory.
    const std::uint64_t centralAt = local.size(), end64At = centralAt + central.size();
    // ZIP64 end record: 44 is its size after the first 12 bytes, then version 45, disks 0, the
    // count twice, and the directory's size and start.
    put32(end, 0x06064b50);
    put64(end, 44);
    put16(end, 45);
    put16(end, 45);
    put32(end, 0);
    put32(end, 0);
    put64(end, count);
    put64(end, count);
    put64(end, central.size());
    put64(end, centralAt);
    // The locator points at the ZIP64 end record, on disk 0 of 1.
    put32(end, 0x07064b50);
    put32(end, 0);
    put64(end, end64At);
    put32(end, 1);
    // The classic end record's 0xFFFF counts send readers to the ZIP64 counts; its own size and
    // offset fit in 32 bits here.
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, 0xFFFF);
    put16(end, 0xFFFF);
    put32(end, static_cast<std::uint32_t>(central.size()));
    put32(end, static_cast<std::uint32_t>(centralAt));
    put16(end, 0);
    std::ofstream(path, std::ios::binary) << local << central << end;
}

// Unpacks in a child process, for the peak memory of the unpacking alone (KB above the child's
// start); the seconds it took come back in `seconds`.
long unpackPeak(UnZipFn* VELTUnZip, const std::string& archive, const std::string& target, double& seconds,
                std::int32_t& result) {
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    // The child does the unpacking, so its rusage peak reflects that work alone.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        long startKb = 0;
        // statm's second field, read over the first, is the resident page count.
        std::ifstream("/proc/self/statm") >> startKb >> startKb;
        // Pages become KB: with 4096-byte pages, 1000 pages are 4000 KB.
        startKb *= ::sysconf(_SC_PAGESIZE) / 1024;
        const auto start = std::chrono::steady_clock::now();
        const double r =
            VELTUnZip(windowsPath(archive).c_str(), windowsPath(target).c_str(), 0, 0, 0, 0, nullptr);
        // Seconds, peak growth and the export's result travel over the pipe as three doubles.
        const double report[3] = {
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            static_cast<double>(peakKb(RUSAGE_SELF) - startKb), r};
        (void)!::write(fds[1], report, sizeof report);
        ::_exit(0);
    }
    ::close(fds[1]);
    // These defaults stand if the child writes nothing: peak -1 and result -1.
    double report[3] = {0, -1, -1};
    (void)!::read(fds[0], report, sizeof report);
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    seconds = report[0];
    result = static_cast<std::int32_t>(report[2]);
    return static_cast<long>(report[1]);
}

} // namespace

int main(int argc, char** argv) {
    // atof gives 0 for text that is not a number, and every file is then empty.
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    void* library = bench::LoadLibrary(argv[0]);
    auto* VELTZip = bench::Export<ZipFn>(library, "VELTZip");
    auto* VELTUnZip = bench::Export<UnZipFn>(library, "VELTUnZip");

    const std::string root = fs::temp_directory_path().string() + "/vl_zip_bench";
    // Any tree left by a previous run is removed first.
    fs::remove_all(root);
    fs::create_directories(root + "/src");
    const std::uint64_t bytes = makeFiles(root + "/src", scale);
    std::printf("data: %.1f MB in 200 files (half text, half random), %u cores\n", bytes / 1e6,
                std::thread::hardware_concurrency());
    // This peak, taken before any export runs, is the baseline for the two later readings.
    const long peakBefore = peakKb(RUSAGE_SELF);

    const std::string ours = root + "/ours.zip", theirs = root + "/infozip.zip";
    std::int32_t result = 0;
    // A null window means VELTZip opens no progress window, and 6 is the level the report names.
    const double packOurs = bench::Best(3, [&] {
        result = VELTZip((windowsPath(root + "/src") + "\\*.*").c_str(), windowsPath(ours).c_str(), "", 6, 0,
                         0, 0, nullptr);
    });
    // This peak covers the whole process, so it includes the packing.
    const long peakPack = peakKb(RUSAGE_SELF);
    long zipPeak = 0, unzipPeak = 0;
    double packZip = 1e300;
    for (int i = 0; i < 3; ++i) {
        // zip adds to an existing archive, so each run starts without one.
        fs::remove(theirs);
        packZip =
            std::min(packZip, timedCommand("zip -6 -q -j '" + theirs + "' '" + root + "/src/'*", zipPeak));
    }
    std::printf("pack   VELTZip (level 6, all cores): %6.3f s  %7.1f MB/s  archive %.1f MB  result %d\n",
                packOurs, bytes / 1e6 / packOurs, fs::file_size(ours) / 1e6, result);
    std::printf(
        "pack   zip -6 -q -j                : %6.3f s  %7.1f MB/s  archive %.1f MB   -> %.1fx faster\n",
        packZip, bytes / 1e6 / packZip, fs::file_size(theirs) / 1e6, packZip / packOurs);

    const double unpackOurs = bench::Best(3, [&] {
        // Each run unpacks into an empty folder, and out1 keeps the last run's tree.
        fs::remove_all(root + "/out1");
        result =
            VELTUnZip(windowsPath(ours).c_str(), windowsPath(root + "/out1").c_str(), 0, 0, 0, 0, nullptr);
    });
    const long peakUnpack = peakKb(RUSAGE_SELF);
    double unpackZip = 1e300;
    for (int i = 0; i < 3; ++i) {
        fs::remove_all(root + "/out2");
        unpackZip =
            std::min(unpackZip, timedCommand("unzip -q '" + ours + "' -d '" + root + "/out2'", unzipPeak));
    }
    std::printf("unpack VELTUnZip (all cores)       : %6.3f s  %7.1f MB/s  result %d\n", unpackOurs,
                bytes / 1e6 / unpackOurs, result);
    std::printf("unpack unzip -q                    : %6.3f s  %7.1f MB/s   -> %.1fx faster\n", unpackZip,
                bytes / 1e6 / unpackZip, unpackZip / unpackOurs);
    // diff -r -q prints nothing and exits 0 on identical trees, and only then does "same" appear.
    const std::string same = bench::Run("diff -r -q '" + root + "/out1' '" + root + "/out2' && echo same");
    std::printf("unpacked trees: %s", same.c_str());
    std::printf("peak memory (RSS): this program %ld KB before the work, %ld KB after packing, %ld KB after "
                "unpacking; zip %ld KB, unzip %ld KB\n",
                peakBefore, peakPack, peakUnpack, zipPeak, unzipPeak);

    // Counts above 65 535 need the ZIP64 records, and arguments from the second on replace these
    // defaults.
    std::vector<std::uint32_t> counts = {100'000, 300'000};
    if (argc > 2) {
        counts.clear();
        for (int i = 2; i < argc; ++i)
            counts.push_back(static_cast<std::uint32_t>(std::atol(argv[i])));
    }
    for (std::uint32_t count : counts) {
        const std::string many = root + "/many.zip";
        writeManyEntries(many, count);
        double ours = 0;
        fs::remove_all(root + "/m1");
        // The unpacking runs in a child, so the benchmark's own pages are not counted.
        const long oursKb = unpackPeak(VELTUnZip, many, root + "/m1", ours, result);
        // Counts the entries VELTUnZip created in m1 before the folder is removed.
        const std::size_t files = static_cast<std::size_t>(
            std::distance(fs::directory_iterator(root + "/m1"), fs::directory_iterator()));
        fs::remove_all(root + "/m1");
        fs::remove_all(root + "/m2");
        long unzipKb = 0;
        const double theirs = timedCommand("unzip -q '" + many + "' -d '" + root + "/m2'", unzipKb);
        fs::remove_all(root + "/m2");
        std::printf("many   %u empty entries (%.1f MB archive): VELTUnZip %6.3f s, peak +%ld KB, %zu files, "
                    "result %d; unzip -q %6.3f s, peak %ld KB\n",
                    count, fs::file_size(many) / 1e6, ours, oursKb, files, result, theirs, unzipKb);
    }
    fs::remove_all(root);
    return 0;
}
