#include "load_fleet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace bench {

namespace {

/// A TCP port free on 127.0.0.1 right now (bound and released at once).
uint16_t FreeTcpPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("no TCP socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(fd);
    if (!ok) throw std::runtime_error("no free TCP port on 127.0.0.1");
    return ntohs(address.sin_port);
}

/// True once a redis-server on 127.0.0.1:`port` answers PING with PONG, polled for up to `seconds`.
bool RedisAnswers(uint16_t port, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        bool pong = false;
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            constexpr char kPing[] = "PING\r\n";
            if (write(fd, kPing, sizeof kPing - 1) == static_cast<ssize_t>(sizeof kPing - 1)) {
                pollfd readable{fd, POLLIN, 0};
                char answer[16] = {};
                pong = poll(&readable, 1, 500) == 1 && read(fd, answer, sizeof answer - 1) > 0 &&
                       std::string(answer).rfind("+PONG", 0) == 0;
            }
        }
        if (fd >= 0) close(fd);
        if (pong) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

std::vector<int> ParseCores(const std::string& text) {
    const auto bad = [&text] { return std::invalid_argument("not a list of processors like 8,9,12-14: " + text); };
    // A processor number: digits only, below CPU_SETSIZE.
    const auto number = [&](const std::string& digits) {
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
            throw bad();
        const int value = std::stoi(digits);
        if (value >= CPU_SETSIZE) throw bad();
        return value;
    };
    std::vector<int> cores;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        const size_t dash = item.find('-');
        const int first = number(item.substr(0, dash));
        const int last = dash == std::string::npos ? first : number(item.substr(dash + 1));
        if (last < first) throw bad();
        for (int core = first; core <= last; ++core)
            cores.push_back(core);
        at = comma + 1;
    }
    return cores;
}

void PinThisThread(const std::vector<int>& cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int core : cores)
        CPU_SET(core, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) throw std::runtime_error("the processors asked for are not ours");
}

LoadFleet::LoadFleet(const FleetSettings& settings) {
    if (!settings.serverCores.empty() && settings.serverCores.size() < static_cast<size_t>(settings.servers))
        throw std::runtime_error("fewer --server-cores than --servers: each server takes a core of its own");
    if (settings.directory) {
        const uint16_t port = FreeTcpPort();
        // A throwaway directory: nothing saved, loopback only.
        const auto log = std::filesystem::temp_directory_path() / ("room_load_redis_" + std::to_string(getpid()));
        redis = rooms::launch::ChildProcess::Spawn(
            {"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no",
             "--dir", std::filesystem::temp_directory_path().string()},
            log);
        if (!RedisAnswers(port, 5.0)) throw std::runtime_error("redis-server did not answer; its log: " + log.string());
        directoryUrl = "redis://127.0.0.1:" + std::to_string(port);
    }
    for (int i = 0; i < settings.servers; ++i) {
        rooms::launch::ServerPlace place;
        place.port = rooms::launch::FreeUdpPort();
        if (!settings.serverCores.empty())
            place.prefix = {"taskset", "-c", std::to_string(settings.serverCores[static_cast<size_t>(i)])};
        std::vector<std::string> args;
        if (settings.maxPeers > 0) args = {"--max-peers", std::to_string(settings.maxPeers)};
        if (settings.directory) {
            const std::string advertised = rooms::launch::LoopbackAddress(place.port);
            // Every server takes the rooms made on it: the load stays where the bench put it.
            args.insert(args.end(), {"--directory", directoryUrl, "--advertise", advertised, "--server-id",
                                     "load-" + std::to_string(i), "--redirect-load", "1"});
        }
        servers.push_back(std::make_unique<rooms::launch::ServerProcess>(args, settings.binary, place));
    }
}

LoadFleet::~LoadFleet() {
    Stop();
}

void LoadFleet::Stop() {
    for (auto& server : servers)
        (void)server->Stop();
    if (redis) (void)redis->Stop();
}

}  // namespace bench
