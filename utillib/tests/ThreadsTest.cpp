// Every export from eight threads at once: a plain C host (thread_host.c) loads the library and
// calls each export in turn on every thread, on files of the thread's own, checking each answer.
// The same host built with ThreadSanitizer is tsan-threads.sh.

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(HostThreads, EveryExportFromEightThreadsAnswersRight) {
    const char* bin = std::getenv("VL_BIN_DIR");
    const std::string dir = bin ? bin : ".";
    vltest::TempDir work{"vl_threads"};
    std::string output;
    const int status = vltest::RunProgram(
        {dir + "/vl_lib32_thread_host", dir + "/libVL_LIB32.so", work.Path(), "8", "10"}, &output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("8 threads, 10 rounds: 0 wrong answers"), std::string::npos) << output;
}

} // namespace
