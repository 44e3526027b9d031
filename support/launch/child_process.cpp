/*
 * Starts children with fork and reaps them with waitpid, keeping the one pid the object owns; -1
 * means none. Wait and Stop poll without blocking, pausing 5 ms between tries, until their
 * deadline. Both drop the pid once the child is reaped, because the kernel may give that number to
 * another process.
 */
#include "support/launch/launch.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <utility>

namespace rooms::launch {

ChildProcess ChildProcess::Fork(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // _exit skips the exit handlers and stdio flushing inherited from the parent, so body must
    // flush its own output.
    if (pid == 0) _exit(body());
    return ChildProcess(pid);
}

ChildProcess ChildProcess::Spawn(const std::vector<std::string>& command, const std::filesystem::path& output) {
    if (command.empty()) throw std::runtime_error("no command to run");
    // Everything the child needs is made before the fork: a child of a threaded process may not allocate.
    std::vector<std::string> args = command;
    // These pointers lead into args, which must stay unchanged until execvp.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string outputPath = output.empty() ? std::string("/dev/null") : output.string();
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0) throw std::runtime_error("cannot open " + outputPath + " for the output of " + command.front());
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = fork();
    if (pid == 0) {
        if (in >= 0) dup2(in, STDIN_FILENO);
        // The dup2 copies do not carry O_CLOEXEC, so they survive execvp while out and in are
        // closed by it.
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execvp(argv[0], argv.data());
        // Reached when execvp fails; the caller has a valid ChildProcess and sees the failure as
        // exit code 127.
        _exit(127);
    }
    close(out);
    if (in >= 0) close(in);
    if (pid < 0) throw std::runtime_error("fork failed");
    return ChildProcess(pid);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (pid <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        const pid_t reaped = waitpid(pid, &status, WNOHANG);
        if (reaped == pid || reaped < 0) {
            const bool exited = reaped == pid && WIFEXITED(status);
            pid = -1;
            return exited ? WEXITSTATUS(status) : -1;
        }
        // Tested after waitpid, so a zero timeout still checks the child once.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The source is left with -1, so its destructor stops nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid(std::exchange(other.pid, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    // Without this test a self-move would stop the object's own child.
    if (this != &other) {
        (void)Stop();
        pid = std::exchange(other.pid, -1);
    }
    return *this;
}

int ChildProcess::Stop(std::chrono::milliseconds grace) {
    if (pid <= 0) return -1;
    // Cleared before signalling, so a second Stop returns -1 and sends nothing.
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
    // Blocks until the killed child is reaped, so no zombie remains.
    waitpid(child, &status, 0);
    return -1;
}

}  // namespace rooms::launch
