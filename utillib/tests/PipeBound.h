#pragma once

// Calls that meet a named pipe, bounded in time: a call that waits on the pipe is let go (the
// pipe opened for writing and closed, so that its reader sees the end) and the test fails
// instead of hanging.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace hosttest {

// A named pipe at `path`; false when it cannot be made.
inline bool MakePipe(const std::string& path) {
    return ::mkfifo(path.c_str(), 0644) == 0;
}

// The result of `call`, or nothing when it did not end within `seconds`.
template <typename R>
std::optional<R> WithinTime(const std::string& pipe, std::function<R()> call, int seconds = 20) {
    std::packaged_task<R()> task(std::move(call));
    std::future<R> result = task.get_future();
    std::thread worker(std::move(task));
    if (result.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready) {
        worker.join();
        return result.get();
    }
    // A writer that comes and goes ends the reader's wait (in its open, and then in its reads).
    for (int i = 0; i < 100 && result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready;
         ++i) {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        worker.join();
    else
        worker.detach();
    return std::nullopt;
}

} // namespace hosttest
