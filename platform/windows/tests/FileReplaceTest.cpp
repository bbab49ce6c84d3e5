// The replacement file on real files: the new content takes the target's name only when whole,
// with the older file's mode or the umask's, through a link or over it, whatever the name's
// length, and what killed writers left behind goes at the next write.

#include <windows/FileReplace.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using vltest::ListFolder;
using vltest::TempDir;
using Names = std::vector<std::string>;

namespace {

// Returns only the permission bits: the 07777 mask keeps the set-user, set-group, sticky and rwx
// bits and drops the file-type bits, so a regular file with mode 0640 compares equal to 0640. A
// failed stat is reported as a test failure, and the zero-initialised struct then yields 0.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The process's umask for one test.
class ScopedUmask {
  public:
    // umask installs the new mask and returns the previous one. That value is kept so the
    // destructor can put it back, which limits the mask to the scope of one test.
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }

  private:
    // The mask in force before construction, restored on destruction.
    mode_t m_old;
};

// Writers killed half-way: a child process with `count` writers of `path` at once, each with
// part of the new content, that dies without committing any.
void killedWriters(const std::string& path, int count) {
    // The writers run in a forked child, so their deaths do not touch the test process. The
    // child's _exit skips every ReplacementFile destructor, so the temporaries stay behind, as
    // they would after a crash.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // `count` ReplacementFiles are opened on the same path at once, and each leaves its own
        // temporary. Two writers of one path therefore leave two leftovers.
        std::vector<win::ReplacementFile> files(static_cast<std::size_t>(count));
        bool written = true;
        // The && short-circuits: after the first failed Open or Write, no further call runs and
        // the child exits 1.
        for (auto& file : files)
            written = written && file.Open(path) == 0 && file.Write("half") == 0;
        ::_exit(written ? 0 : 1); // no destructor runs: the temporaries stay
    }
    int status = 0;
    // The parent waits for that child. Exit status 0 proves that every Open and Write in the child
    // returned 0.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

struct ModeCase {
    const char* what;
    // The field is an int so that -1 can mean no file. It is cast to mode_t only after the >= 0
    // check.
    int existingMode; // -1: no file yet
    mode_t umask;
    // The permission bits the target must have after the replace.
    mode_t expected;
};

class ReplaceMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ReplaceMode, NewContentWithTheExpectedMode) {
    const ModeCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("news.inf");
    // Only an existing file has an older mode to carry over. Without one, the cases expect 0666
    // under the umask: 0666 & ~022 = 0644 and 0666 & ~077 = 0600.
    if (c.existingMode >= 0) {
        dir.Write("news.inf", "older");
        ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.existingMode)), 0);
    }
    // The umask is set after the older file was written and chmod'ed, so it can only affect the
    // replacement. In every case with an existing file, the umask alone would give another mode
    // (0640 under 077 would be 0600), which shows that the older mode wins.
    ScopedUmask mask(c.umask);
    ASSERT_EQ(win::ReplaceFileContent(path, "newer"), 0u);
    EXPECT_EQ(dir.Read("news.inf"), "newer");
    EXPECT_EQ(modeOf(path), c.expected);
    // The folder holds nothing but the target, so no temporary survives a successful replace.
    EXPECT_EQ(ListFolder(dir.Path()), Names{"news.inf"});
}

// The lambda names each instantiation after the case's `what`, so a failure reads e.g.
// Cases/ReplaceMode.NewContentWithTheExpectedMode/read_only_file_stays_so. gtest accepts only
// letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceMode,
                         ::testing::Values(ModeCase{"private_file_stays_private", 0600, 022, 0600},
                                           ModeCase{"group_readable_file_stays_so", 0640, 077, 0640},
                                           ModeCase{"read_only_file_stays_so", 0444, 022, 0444},
                                           ModeCase{"new_file_under_umask_077", -1, 077, 0600},
                                           ModeCase{"new_file_under_umask_022", -1, 022, 0644}),
                         [](const auto& info) { return std::string(info.param.what); });

struct LinkCase {
    const char* what;
    bool followLink;
    bool linkStays;         // the link is still a link afterwards
    const char* linkTarget; // content of the file the link named
};

class ReplaceLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ReplaceLink, LinkAtTheTarget) {
    const LinkCase& c = GetParam();
    TempDir dir;
    dir.MakeFolder("real");
    dir.Write("real/news.inf", "older");
    ASSERT_EQ(::chmod(dir.File("real/news.inf").c_str(), 0600), 0);
    // The link's text is relative. It resolves against the link's own folder to dir/real/news.inf,
    // whatever the process's current folder is.
    ASSERT_EQ(::symlink("real/news.inf", dir.File("news.inf").c_str()), 0);

    win::ReplacementFile file;
    win::ReplacementFile::Options options;
    // followLink chooses between writing through the link into real/news.inf and replacing the
    // link itself with a regular file.
    options.followLink = c.followLink;
    ASSERT_EQ(file.Open(dir.File("news.inf"), options), 0u);
    ASSERT_EQ(file.Write("newer"), 0u);
    ASSERT_EQ(file.Commit(), 0u);

    struct stat st {};
    // lstat, not stat, so the check sees the link itself rather than the file it names.
    ASSERT_EQ(::lstat(dir.File("news.inf").c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), c.linkStays);
    // "newer" is expected in both cases. With the link followed, the read goes through the
    // surviving link. Otherwise news.inf is now the new regular file.
    EXPECT_EQ(dir.Read("news.inf"), "newer");
    EXPECT_EQ(dir.Read("real/news.inf"), c.linkTarget);
    // Both folders are listed because the write may happen in either one. Neither may keep a
    // temporary.
    EXPECT_EQ(ListFolder(dir.Path()), (Names{"news.inf", "real"}));
    EXPECT_EQ(ListFolder(dir.File("real")), Names{"news.inf"});
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceLink,
                         ::testing::Values(LinkCase{"written_through", true, true, "newer"},
                                           LinkCase{"replaced_when_not_followed", false, false, "older"}),
                         [](const auto& info) { return std::string(info.param.what); });

// Names up to the system's limit of 255 bytes, new and replaced.
TEST(ReplaceName, LongestNamesFit) {
    TempDir dir;
    // Each length counts the whole name: 255 gives 251 'n' bytes plus ".txt". At every length,
    // both the first write (a new file) and the second (a replacement) must succeed.
    for (std::size_t length : {200u, 246u, 250u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".txt";
        ASSERT_EQ(win::ReplaceFileContent(dir.File(name), "first"), 0u) << length;
        ASSERT_EQ(win::ReplaceFileContent(dir.File(name), "second"), 0u) << length;
        EXPECT_EQ(dir.Read(name), "second") << length;
    }
    // Four lengths give exactly four files, so no temporary is left, even beside a 255-byte name.
    EXPECT_EQ(ListFolder(dir.Path()).size(), 4u);
}

TEST(ReplaceStale, KilledWritersLeftoversGoAtTheNextWriteOfTheSameFile) {
    TempDir dir;
    dir.Write("news.inf", "older");
    dir.Write("other.inf", "other");
    // Two killed writers of news.inf and one of other.inf leave three temporaries beside the two
    // files: 2 + 3 = 5 entries.
    killedWriters(dir.File("news.inf"), 2);
    killedWriters(dir.File("other.inf"), 1);
    ASSERT_EQ(ListFolder(dir.Path()).size(), 5u) << "each killed writer leaves its temporary";

    // A writer still at work keeps its file, and finishes after the next one.
    win::ReplacementFile working;
    ASSERT_EQ(working.Open(dir.File("news.inf")), 0u);
    ASSERT_EQ(working.Write("from the slower writer"), 0u);

    // This write removes news.inf's two leftovers but not other.inf's, which belongs to another
    // name. That leaves 5 − 2 = 4 entries, counting the working writer's temporary.
    ASSERT_EQ(win::ReplaceFileContent(dir.File("news.inf"), "newer"), 0u);
    EXPECT_EQ(dir.Read("news.inf"), "newer");
    EXPECT_EQ(ListFolder(dir.Path()).size(), 4u) << "the two leftovers went, the working writer's stayed";

    // The later Commit wins over the write that finished before it. Its temporary becomes
    // news.inf, leaving 3 entries.
    ASSERT_EQ(working.Commit(), 0u);
    EXPECT_EQ(dir.Read("news.inf"), "from the slower writer");
    EXPECT_EQ(dir.Read("other.inf"), "other");
    EXPECT_EQ(ListFolder(dir.Path()).size(), 3u) << "only other.inf's leftover beside the two files";

    // Only a write of other.inf clears other.inf's leftover, which leaves just the two files.
    ASSERT_EQ(win::ReplaceFileContent(dir.File("other.inf"), "other, newer"), 0u);
    EXPECT_EQ(ListFolder(dir.Path()), (Names{"news.inf", "other.inf"}));
}

struct FailureCase {
    const char* what;
    const char* existing; // file at the target, or null
    bool exclusive;
    bool commit;
    win::DWORD error; // of Open, or of Commit when Open succeeds
    const char* left; // the target's content afterwards ("" for none)
};

class ReplaceFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ReplaceFailure, NothingHalfWrittenIsLeft) {
    const FailureCase& c = GetParam();
    TempDir dir;
    if (c.existing)
        dir.Write("a.txt", c.existing);
    win::ReplacementFile file;
    win::ReplacementFile::Options options;
    options.exclusive = c.exclusive;
    // With exclusive set, an existing target is refused. When Open fails, Write and Commit never
    // run, so the older content must still be there.
    win::DWORD error = file.Open(dir.File("a.txt"), options);
    if (error == 0) {
        ASSERT_EQ(file.Write("new"), 0u);
        // Abandon drops the new content: the older file stays, or nothing at all remains when
        // there was none.
        if (c.commit)
            error = file.Commit();
        else
            file.Abandon();
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(dir.Read("a.txt"), c.left);
    // a.txt must be listed if it existed before or content is expected after. Otherwise the folder
    // must be empty, so an abandoned new file leaves not even a temporary.
    EXPECT_EQ(ListFolder(dir.Path()), c.existing || *c.left ? Names{"a.txt"} : Names{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceFailure,
    ::testing::Values(FailureCase{"abandoned_keeps_the_older_file", "old", false, false, 0, "old"},
                      FailureCase{"abandoned_new_file_leaves_nothing", nullptr, false, false, 0, ""},
                      FailureCase{"exclusive_refuses_an_existing_file", "old", true, true,
                                  win::ERROR_FILE_EXISTS, "old"},
                      FailureCase{"exclusive_makes_a_new_file", nullptr, true, true, 0, "new"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ReplaceRefused, MissingFolderAndFolderAtTheTarget) {
    TempDir dir;
    dir.MakeFolder("box");
    // A target under a missing folder gives ERROR_PATH_NOT_FOUND, and a folder at the target gives
    // ERROR_ACCESS_DENIED. The listings after show that neither call created anything, not even
    // inside "box".
    EXPECT_EQ(win::ReplaceFileContent(dir.File("none/a.txt"), "x"), win::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(win::ReplaceFileContent(dir.File("box"), "x"), win::ERROR_ACCESS_DENIED);
    EXPECT_EQ(ListFolder(dir.Path()), Names{"box"});
    EXPECT_EQ(ListFolder(dir.File("box")), Names{});
}

} // namespace
