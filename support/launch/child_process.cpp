#include "support/launch/launch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <utility>

namespace rooms::launch {

ChildProcess ChildProcess::Fork(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) _exit(body());
    return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid(std::exchange(other.pid, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        (void)Stop();
        pid = std::exchange(other.pid, -1);
    }
    return *this;
}

int ChildProcess::Stop(std::chrono::milliseconds grace) {
    if (pid <= 0) return -1;
    const pid_t child = std::exchange(pid, -1);
    kill(child, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (true) {
        const pid_t reaped = waitpid(child, &status, WNOHANG);
        if (reaped == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (reaped < 0) return -1;  // not our child any more
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

}  // namespace rooms::launch
