#include "Unpacker.h"

#include "EntryNames.h"

#include <windows/FileReplace.h>
#include <windows/Windows.h>

#include <runtime/Cp1250.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace ziplib {

namespace {

// One file to write, as planned before any worker starts.
struct Task {
    std::size_t entry = 0;
    std::string hostPath;
};

class Unpacking {
  public:
    Unpacking(const ReadArchive& archive, const UnpackOptions& options, Counters& counters,
              ProgressCallback callback)
        : m_archive(archive), m_options(options), m_results(archive.entries().size(), ZIP_OK),
          m_counters(counters), m_pacer(callback, counters) {}

    int run(const std::string& targetFolder) {
        std::string base = targetFolder;
        while (!base.empty() && (base.back() == '\\' || base.back() == '/'))
            base.pop_back();
        if (!base.empty() && !win::ForceDirectories(base))
            return ZIP_WRITE_FAILED;
        if (!base.empty())
            base += '\\';
        plan(base);
        work();
        m_pacer.Finish();
        for (int r : m_results)
            if (r != ZIP_OK)
                return r;
        return ZIP_OK;
    }

  private:
    // Decides, in archive order and before anything is written, which entry goes where: the
    // folders are made, and of several entries that reach one file only the one that would be
    // left there by unpacking them in turn is written. A name goes through the platform's
    // Windows-1250 names (letter case ignored, as there) unless that would lose a file: a name
    // the code page cannot hold, or names that differ only in letter case, are written under
    // their own names, exactly. Files that the disk cannot hold are refused here.
    void plan(const std::string& base) {
        m_baseHost = win::HostPath(base.empty() ? std::string(".") : base);
        const auto& entries = m_archive.entries();
        struct Candidate {
            std::size_t entry;
            std::string relative; // UTF-8, "/" between folders
            bool exact;           // written under its own name, not through the code page
        };
        std::vector<Candidate> candidates;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const ReadArchive::Entry& e = entries[i];
            names::EntryPath path = names::split(e.name);
            if (!path.safe) {
                m_results[i] = ZIP_UNSAFE_NAME;
                continue;
            }
            if (path.folder) {
                if (!m_options.junkPaths && !makeFolder(base, joined(path.parts, path.parts.size())))
                    m_results[i] = ZIP_WRITE_FAILED;
                continue;
            }
            if (!e.readable) {
                m_results[i] = ZIP_UNSUPPORTED_ENTRY;
                continue;
            }
            std::string relative =
                m_options.junkPaths ? path.parts.back() : joined(path.parts, path.parts.size());
            const bool exact = !rtl::utf8FitsCp1250(relative);
            candidates.push_back({i, std::move(relative), exact});
        }
        // Names that only the code page (letter case) makes one are kept apart.
        std::unordered_set<std::string> merged;
        {
            std::unordered_map<std::string, std::size_t> first; // code-page key -> candidate
            for (std::size_t k = 0; k < candidates.size(); ++k) {
                if (candidates[k].exact)
                    continue;
                auto [it, fresh] = first.try_emplace(pageKey(candidates[k].relative), k);
                if (!fresh && candidates[it->second].relative != candidates[k].relative)
                    merged.insert(it->first);
            }
        }
        std::vector<std::size_t> kept; // candidates, one per file
        {
            std::unordered_map<std::string, std::size_t> byKey; // file key -> index in kept
            for (std::size_t k = 0; k < candidates.size(); ++k) {
                Candidate& c = candidates[k];
                std::string key;
                if (!c.exact) {
                    key = pageKey(c.relative);
                    c.exact = merged.contains(key);
                }
                if (c.exact)
                    key = '\1' + c.relative;
                auto [it, fresh] = byKey.try_emplace(std::move(key), kept.size());
                if (fresh)
                    kept.push_back(k);
                else if (!m_options.keepExisting)
                    kept[it->second] = k; // a later entry of the same name replaces the earlier
            }
        }
        merged.clear();
        std::sort(kept.begin(), kept.end());
        m_tasks.reserve(kept.size());
        for (std::size_t k : kept) {
            const Candidate& c = candidates[k];
            const std::size_t cut = c.relative.rfind('/');
            const std::string folder = cut == std::string::npos ? std::string() : c.relative.substr(0, cut);
            std::string host;
            if (c.exact) {
                if (!m_options.junkPaths && !folder.empty() && !makeExactFolder(folder)) {
                    m_results[c.entry] = ZIP_WRITE_FAILED;
                    continue;
                }
                host = m_baseHost + '/' + c.relative;
            } else {
                if (!m_options.junkPaths && !folder.empty() && !makeFolder(base, folder)) {
                    m_results[c.entry] = ZIP_WRITE_FAILED;
                    continue;
                }
                host = win::HostPath(base + windowsForm(c.relative));
            }
            if (host.empty() || m_baseHost.empty()) {
                m_results[c.entry] = ZIP_WRITE_FAILED;
                continue;
            }
            struct stat st;
            if (m_options.keepExisting && ::lstat(host.c_str(), &st) == 0)
                continue;
            if (!fits(host, entries[c.entry].size)) {
                m_results[c.entry] = ZIP_WRITE_FAILED;
                continue;
            }
            m_tasks.push_back({c.entry, std::move(host)});
        }
    }

    static std::string joined(const std::vector<std::string>& parts, std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count && i < parts.size(); ++i) {
            if (i)
                out += '/';
            out += parts[i];
        }
        return out;
    }
    // The Windows-1250 form below the target, backslashes between folders.
    static std::string windowsForm(const std::string& relative) {
        std::string out = rtl::utf8ToCp1250(relative);
        std::replace(out.begin(), out.end(), '/', '\\');
        return out;
    }
    // The key under which the platform's names make two relative names one file.
    static std::string pageKey(const std::string& relative) { return names::fileKey(windowsForm(relative)); }

    bool makeFolder(const std::string& base, const std::string& relative) {
        const std::string windowsPath = base + windowsForm(relative);
        if (!rtl::utf8FitsCp1250(relative))
            return makeExactFolder(relative);
        if (m_folders.contains(windowsPath))
            return true;
        if (!win::ForceDirectories(windowsPath))
            return false;
        m_folders.insert(windowsPath);
        return true;
    }

    // A folder below the target under its own (UTF-8) names, each level made as needed.
    bool makeExactFolder(const std::string& relative) {
        if (m_baseHost.empty())
            return false;
        if (m_exactFolders.contains(relative))
            return true;
        for (std::size_t at = 0; at != std::string::npos;) {
            at = relative.find('/', at + 1);
            const std::string level = relative.substr(0, at);
            if (m_exactFolders.contains(level))
                continue;
            const std::string host = m_baseHost + '/' + level;
            struct stat st;
            if (::mkdir(host.c_str(), 0777) != 0 &&
                !(errno == EEXIST && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
                return false;
            m_exactFolders.insert(level);
        }
        return true;
    }

    // Whether the file system the file goes to still has room for `size` bytes of it, as the
    // files planned before it leave it; the room is then counted as taken.
    bool fits(const std::string& hostFile, std::uint64_t size) {
        const std::string folder = hostFile.substr(0, hostFile.rfind('/'));
        if (folder != m_lastFolder) {
            struct stat st;
            if (::stat(folder.empty() ? "/" : folder.c_str(), &st) != 0)
                return true; // the write itself will tell
            m_lastFolder = folder;
            auto [it, fresh] = m_room.try_emplace(st.st_dev);
            if (fresh) {
                struct statvfs vfs;
                // A file system that gives no sizes at all (f_blocks 0) is not judged.
                if (::statvfs(folder.empty() ? "/" : folder.c_str(), &vfs) == 0 && vfs.f_blocks > 0) {
                    it->second.block = std::max<std::uint64_t>(vfs.f_frsize, 1);
                    it->second.left = static_cast<std::uint64_t>(vfs.f_bavail) * it->second.block;
                } else {
                    it->second.left = UINT64_MAX;
                }
            }
            m_lastRoom = &it->second;
        }
        const std::uint64_t block = m_lastRoom->block;
        const std::uint64_t needed = size / block * block + (size % block ? block : 0);
        if (needed > m_lastRoom->left)
            return false;
        m_lastRoom->left -= needed;
        return true;
    }

    void work() {
        if (m_tasks.empty())
            return;
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t workers = std::min<std::size_t>(cores, m_tasks.size());
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < workers; ++i)
            threads.emplace_back([this] { worker(); });
        {
            std::unique_lock lock(m_mutex);
            while (m_finished < workers) {
                m_changed.wait_for(lock, std::chrono::milliseconds(33));
                lock.unlock();
                m_pacer.Tick();
                lock.lock();
            }
        }
        for (std::thread& t : threads)
            t.join();
    }

    void worker() {
        ReadBuffers buffers;
        for (;;) {
            const std::size_t next = m_nextTask.fetch_add(1);
            if (next >= m_tasks.size())
                break;
            const Task& task = m_tasks[next];
            int result = ZIP_DAMAGED_ENTRY;
            try {
                result = extract(task, buffers);
            } catch (...) {
                result = ZIP_WRITE_FAILED;
            }
            m_results[task.entry] = result;
        }
        std::lock_guard lock(m_mutex);
        ++m_finished;
        m_changed.notify_all();
    }

    // Writes one file under a temporary name beside its own, which it takes once it is whole.
    int extract(const Task& task, ReadBuffers& buffers) {
        win::ReplacementFile file;
        win::ReplacementFile::Options options;
        // A link at an entry's place is replaced, never written through: nothing lands outside
        // the target folder. The files are flushed by the system in its own time, as any
        // unpacker's are.
        options.followLink = false;
        options.durable = false;
        if (file.Open(task.hostPath, options) != win::ERROR_SUCCESS)
            return ZIP_WRITE_FAILED;
        const int out = file.Descriptor();
        const int result = m_archive.read(task.entry, buffers, [&](const char* bytes, std::size_t n) {
            if (!win::WriteAll(out, bytes, n))
                return false;
            m_counters.bytes += n;
            return true;
        });
        if (result != ZIP_OK)
            return result; // the file goes with `file`
        const std::time_t modified = m_archive.entries()[task.entry].modified;
        if (modified > 0) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, {modified, 0}};
            ::futimens(out, times);
        }
        if (file.Commit() != win::ERROR_SUCCESS)
            return ZIP_WRITE_FAILED;
        m_counters.files += 1;
        return ZIP_OK;
    }

    const ReadArchive& m_archive;
    UnpackOptions m_options;
    std::vector<int> m_results; // per entry, in archive order
    Counters& m_counters;
    CallbackPacer m_pacer;
    std::vector<Task> m_tasks;
    std::unordered_set<std::string> m_folders;      // made through the platform's names
    std::unordered_set<std::string> m_exactFolders; // made under their own names, below the target
    std::string m_baseHost;
    struct Room {
        std::uint64_t left = 0;
        std::uint64_t block = 1;
    };
    std::unordered_map<dev_t, Room> m_room;
    std::string m_lastFolder;
    Room* m_lastRoom = nullptr;
    std::atomic<std::size_t> m_nextTask{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_finished = 0;
};

} // namespace

int Unpack(const ReadArchive& archive, const std::string& targetFolder, const UnpackOptions& options,
           Counters& counters, ProgressCallback callback) {
    Unpacking unpacking(archive, options, counters, callback);
    return unpacking.run(targetFolder);
}

} // namespace ziplib
