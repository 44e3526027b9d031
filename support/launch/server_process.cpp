#include "support/launch/launch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace rooms::launch {

namespace {

/// Reads `fd` until `marker` has been seen, the pipe closes or `timeout` passes; returns what was read.
std::string ReadUntil(int fd, const std::string& marker, std::chrono::milliseconds timeout) {
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (seen.find(marker) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<size_t>(n));
    }
    return seen;
}

}  // namespace

std::string BuiltServerBinary() {
    return RUNFIRE_ROOMS_BINARY;
}

ServerProcess::ServerProcess(std::vector<std::string> extraArgs, const std::string& binary, ServerPlace place)
    : port(place.port != 0 ? place.port : FreeUdpPort()), bindAddress(std::move(place.bindAddress)) {
    // A free port found by FreeUdpPort can be taken by another test's process before this server binds it: with no
    // port asked for, another free one is tried.
    const int attempts = place.port != 0 ? 1 : 5;
    for (int attempt = 1;; ++attempt) {
        const std::string seen = Start(place.prefix, extraArgs, binary);
        if (seen.find("listening") != std::string::npos) return;
        (void)Stop();
        if (attempt >= attempts || seen.find("Address already in use") == std::string::npos)
            throw std::runtime_error("runfire-rooms did not start: " + seen);
        port = FreeUdpPort();
    }
}

std::string ServerProcess::Start(const std::vector<std::string>& prefix, const std::vector<std::string>& extraArgs,
                                 const std::string& binary) {
    std::vector<std::string> args = prefix;
    args.insert(args.end(), {binary, "--port", std::to_string(port), "--bind", bindAddress});
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // Built before the fork: a child of a threaded process may not allocate before exec.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) {
        close(output[0]);
        close(output[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        dup2(output[1], STDERR_FILENO);  // the copy is not closed on exec
        execvp(argv[0], argv.data());
        _exit(127);
    }
    process = ChildProcess(pid);
    close(output[1]);
    // The server prints "listening" once its port is bound.
    const std::string seen = ReadUntil(output[0], "listening", std::chrono::seconds(5));
    drain = std::thread([fd = output[0]] {
        char sink[512];
        while (read(fd, sink, sizeof sink) > 0) {
        }
        close(fd);
    });
    return seen;
}

int ServerProcess::Stop() {
    const int code = process.Stop();
    if (drain.joinable()) drain.join();  // the pipe closes with the server
    return code;
}

}  // namespace rooms::launch
