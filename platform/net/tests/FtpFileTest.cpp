// The file a TNMFTP download writes, against vsftpd on loopback in a private network namespace:
// the older copy's mode, the umask for a new one, a link at the target written through, and no
// leftover of a download that was killed.

#include "NewsFtpFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace net;
using Names = std::vector<std::string>;

namespace {

using vltest::kNews;
using FtpFile = vltest::NewsFtpFixture;

struct ModeCase {
    const char* what;
    int existingMode;  // -1: no older copy
    bool linkAtTarget; // the local name is a link to "real/ox8_news.inf"
    mode_t umask;
    mode_t expected;
};

struct FtpFileMode : FtpFile, ::testing::WithParamInterface<ModeCase> {};

TEST_P(FtpFileMode, DownloadKeepsModeAndLink) {
    const ModeCase& c = GetParam();
    const std::string file = c.linkAtTarget ? dir.File("real/ox8_news.inf") : local;
    if (c.linkAtTarget) {
        dir.MakeFolder("real");
        ASSERT_EQ(::symlink("real/ox8_news.inf", local.c_str()), 0);
    }
    if (c.existingMode >= 0) {
        vltest::WriteFile(file, "older copy");
        ASSERT_EQ(::chmod(file.c_str(), static_cast<mode_t>(c.existingMode)), 0);
    }
    const mode_t oldMask = ::umask(c.umask);
    try {
        ftp.Connect();
        ftp.Download("pub/news/ox8_news.inf", local);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    ::umask(oldMask);

    EXPECT_EQ(vltest::ReadFile(file), kNews);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected);
    ASSERT_EQ(::lstat(local.c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), c.linkAtTarget);
    EXPECT_EQ(vltest::ListFolder(dir.Path()),
              c.linkAtTarget ? (Names{"ox8_news.inf", "real"}) : Names{"ox8_news.inf"});
}

INSTANTIATE_TEST_SUITE_P(Cases, FtpFileMode,
                         ::testing::Values(ModeCase{"private_copy_stays_private", 0600, false, 022, 0600},
                                           ModeCase{"new_copy_under_umask_077", -1, false, 077, 0600},
                                           ModeCase{"new_copy_under_umask_022", -1, false, 022, 0644},
                                           ModeCase{"link_written_through", 0640, true, 022, 0640}),
                         [](const auto& info) { return std::string(info.param.what); });

// A download killed in the middle of the transfer leaves its temporary file; the next download
// of the same file removes it.
TEST_F(FtpFile, KilledDownloadsLeftoverGoesAtTheNextDownload) {
    server->AddFile("pub/news/ox8_news.inf", std::string(4 << 20, 'v'));
    vltest::WriteFile(local, "older copy");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ftp.OnPacketRecvd = [](void*) { ::kill(::getpid(), SIGKILL); };
        try {
            ftp.Connect();
            ftp.Download("pub/news/ox8_news.inf", local);
        } catch (...) {
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(vltest::ReadFile(local), "older copy");
    ASSERT_EQ(vltest::ListFolder(dir.Path()).size(), 2u) << "the killed download left its temporary file";

    server->AddFile("pub/news/ox8_news.inf", kNews);
    ftp.Connect();
    ftp.Download("pub/news/ox8_news.inf", local);
    EXPECT_EQ(vltest::ReadFile(local), kNews);
    EXPECT_EQ(vltest::ListFolder(dir.Path()), Names{"ox8_news.inf"});
}

} // namespace
