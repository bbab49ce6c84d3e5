// The nine operations over the library's one current archive.

#include <zip/ZipLibrary.h>

#include "EntryNames.h"
#include "Packer.h"
#include "Unpacker.h"

#include <runtime/Cp1250.h>
#include <runtime/FileNames.h>

#include <mutex>
#include <unordered_set>

namespace ziplib {

namespace {

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

struct State {
    bool packing = false;
    std::string zipName;
    std::vector<QueuedFile> queue;
    std::unordered_set<std::string> queuedKeys;  // entry names, UTF-8
    std::unordered_set<std::string> queuedHosts; // files taken for names that stand for several
    std::unique_ptr<ReadArchive> reading;
    Counters counters;

    void close() {
        packing = false;
        zipName.clear();
        queue.clear();
        queuedKeys.clear();
        queuedHosts.clear();
        reading.reset();
    }
};

State& state() {
    static State s;
    return s;
}

// One thread in the library at a time; the thread that holds it may enter again (the callback,
// a JobLock around the operations).
std::recursive_mutex& libraryLock() {
    static std::recursive_mutex lock;
    return lock;
}

using Hold = std::lock_guard<std::recursive_mutex>;

// The entry name's longest form that the name field holds.
constexpr std::size_t kMaxName = 0xFFFF;

} // namespace

JobLock::JobLock() : m_lock(libraryLock()) {}
JobLock::~JobLock() = default;

int zCreateNewZip(const char* zipName) {
    const Hold hold(libraryLock());
    State& s = state();
    s.close();
    s.counters.reset();
    s.zipName = text(zipName);
    if (s.zipName.empty())
        return ZIP_BAD_NAME;
    s.packing = true;
    return ZIP_OK;
}

int zOrderFile(const char* path, const char* name, int storeOnly) {
    const Hold hold(libraryLock());
    State& s = state();
    if (!s.packing)
        return ZIP_NO_ARCHIVE;
    QueuedFile file{text(path), text(name), storeOnly == 1, {}, {}};
    bool utf8 = false;
    if (file.path.empty() || file.name.empty())
        return ZIP_BAD_NAME;
    std::string entryName = names::toArchive(file.name, utf8);
    // "?" stands for a character the code page lacks: the file, and the entry, take the file's
    // own name, so that two files the search shows alike are both packed.
    std::string ownName;
    const int source = file.name.find('?') == std::string::npos
                           ? -1
                           : names::findSource(file.path, s.queuedHosts, file.host, ownName);
    if (source == 0)
        return ZIP_BAD_NAME; // every file that the name stands for is queued already
    if (source > 0) {
        if (rtl::ExtractFileName(file.path) == rtl::ExtractFileName(file.name)) {
            const std::size_t entryCut = entryName.rfind('/');
            entryName = entryName.substr(0, entryCut == std::string::npos ? 0 : entryCut + 1) + ownName;
        }
        file.entryName = entryName;
    }
    // Names that differ in letter case alone are different entries, as they are different files.
    if (entryName.size() > kMaxName || s.queuedKeys.contains(entryName))
        return ZIP_BAD_NAME;
    s.queuedKeys.insert(std::move(entryName));
    if (!file.host.empty())
        s.queuedHosts.insert(file.host);
    s.queue.push_back(std::move(file));
    return ZIP_OK;
}

int zCompressFiles(const char*, int level, int threads, bool storeAll, int, const char*,
                   ProgressCallback callback) {
    const Hold hold(libraryLock());
    State& s = state();
    if (!s.packing)
        return ZIP_NO_ARCHIVE;
    try {
        PackOptions options;
        options.level = storeAll ? 0 : (level >= 0 && level <= 9 ? level : 6);
        options.threads = threads;
        s.counters.reset();
        std::vector<QueuedFile> queue = std::move(s.queue);
        s.queue.clear();
        s.queuedKeys.clear();
        return Pack(s.zipName, queue, options, s.counters, callback);
    } catch (...) {
        return ZIP_WRITE_FAILED;
    }
}

int zOpenZipFile(const char* zipName) {
    const Hold hold(libraryLock());
    State& s = state();
    s.close();
    s.counters.reset();
    try {
        s.reading = ReadArchive::Open(text(zipName));
    } catch (...) {
        s.reading.reset();
    }
    return s.reading ? ZIP_OK : ZIP_NOT_AN_ARCHIVE;
}

int zGetTotalFiles() {
    const Hold hold(libraryLock());
    const State& s = state();
    return s.reading ? static_cast<int>(static_cast<std::uint32_t>(s.reading->files())) : 0;
}

int zGetTotalBytes() {
    const Hold hold(libraryLock());
    const State& s = state();
    return s.reading ? static_cast<int>(static_cast<std::uint32_t>(s.reading->bytes())) : 0;
}

int zExtractAll(const char* targetFolder, int, bool junkPaths, bool, bool keepExisting, bool,
                ProgressCallback callback) {
    const Hold hold(libraryLock());
    State& s = state();
    if (!s.reading)
        return ZIP_NO_ARCHIVE;
    try {
        s.counters.reset();
        return Unpack(*s.reading, text(targetFolder), UnpackOptions{junkPaths, keepExisting}, s.counters,
                      callback);
    } catch (...) {
        return ZIP_WRITE_FAILED;
    }
}

void zGetRunTimeInfo(std::int32_t* filesDone, std::int32_t* bytesDone) {
    const Hold hold(libraryLock());
    const State& s = state();
    if (filesDone)
        *filesDone = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.counters.files.load()));
    if (bytesDone)
        *bytesDone = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.counters.bytes.load()));
}

int zCloseZipFile() {
    const Hold hold(libraryLock());
    state().close();
    return ZIP_OK;
}

} // namespace ziplib
