/*
 * Runs a private redis-server for tests. The constructor picks a port, makes the folder and key
 * file, then calls Start, which spawns the server and polls it with PING until it replies, exits
 * or runs out of time. Stop ends only the process: port, folder and key stay for a later Start,
 * and the destructor removes the folder.
 */
#include "support/launch/launch.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>
#include <stdexcept>

namespace rooms::launch {

namespace {

/// True when a Redis on 127.0.0.1:`port` answers PING within `timeoutMs`.
bool AnswersPing(uint16_t port, int timeoutMs) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bool pong = false;
    // MSG_NOSIGNAL makes a connection closed by the peer a failed send instead of a SIGPIPE that
    // would end the test process.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, "PING\r\n", 6, MSG_NOSIGNAL) == 6) {
        pollfd readable{fd, POLLIN, 0};
        // The read leaves the last zeroed byte alone, so the reply is always terminated; "+PONG"
        // needs 5 bytes, so a shorter read counts as no answer.
        char reply[16] = {};
        // A Redis that asks for a password (a test locked it) answers too.
        pong = poll(&readable, 1, timeoutMs) == 1 && read(fd, reply, sizeof reply - 1) >= 5 &&
               (std::string_view(reply).starts_with("+PONG") || std::string_view(reply).starts_with("-NOAUTH"));
    }
    close(fd);
    return pong;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::istringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) return true;
    return false;
}

RedisProcess::RedisProcess() : port(FreeTcpPort()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "runfire-redis-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for redis-server");
    folder = pattern;
    // 32 random bytes as 64 hex digits, as an operator makes the key with od.
    std::random_device entropy;
    std::ostringstream key;
    // Eight draws of 8 digits make the 64. The width applies to one output only, so it is set each
    // time; a draw of 0x1f becomes 0000001f.
    for (int i = 0; i < 8; ++i)
        key << std::hex << std::setw(8) << std::setfill('0') << entropy();
    // O_EXCL refuses a file that already exists, and mode 0600 applies from creation, before the
    // key is written.
    const int fd = open(KeyFile().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, key.str().data(), key.str().size()) != static_cast<ssize_t>(key.str().size()))
        throw std::runtime_error("cannot write the fleet key file " + KeyFile());
    close(fd);
    Start();
}

RedisProcess::~RedisProcess() {
    Stop();
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string RedisProcess::Url(int database) const {
    return "redis://127.0.0.1:" + std::to_string(port) + "/" + std::to_string(database);
}

void RedisProcess::Stop() {
    (void)process.Stop();
}

void RedisProcess::Start() {
    if (process.Running()) return;
    const std::filesystem::path log = folder / "redis.log";
    process = ChildProcess::Spawn(
        {"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no",
         "--dir", folder.string(), "--unixsocket", SocketPath(), "--unixsocketperm", "700"},
        log);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!AnswersPing(port, 200)) {
        // A zero wait notices a server that has already exited, so that failure is reported at
        // once instead of after 5 s.
        if (process.Wait(std::chrono::milliseconds(0)).has_value() || std::chrono::steady_clock::now() >= deadline) {
            Stop();
            // The log is appended to across restarts, so this text can include output from earlier
            // runs.
            throw std::runtime_error("redis-server did not answer on port " + std::to_string(port) + ": " +
                                     ReadAll(log));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace rooms::launch
