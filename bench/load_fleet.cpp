/*
 * Turns a core list into numbers, pins threads, and runs the processes of a load run. LoadFleet
 * starts the redis-server first, since its URL and key file go into each server's arguments, then
 * the servers one by one. Stop takes them down in the opposite order, and the destructor calls it
 * too.
 */
#include "load_fleet.h"

#include <sched.h>

#include <algorithm>
#include <stdexcept>

namespace bench {

std::vector<int> ParseCores(const std::string& text) {
    const auto bad = [&text] { return std::invalid_argument("not a list of processors like 8,9,12-14: " + text); };
    // A processor number: digits only, below CPU_SETSIZE.
    const auto number = [&](const std::string& digits) {
        // Digits only, because stoi would also accept signs and leading spaces; at most four of
        // them keeps it from overflowing.
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
            throw bad();
        const int value = std::stoi(digits);
        // CPU_SET can only hold numbers below this bound.
        if (value >= CPU_SETSIZE) throw bad();
        return value;
    };
    std::vector<int> cores;
    size_t at = 0;
    // With `<=`, an empty text or a trailing comma still yields an empty item, which `number`
    // refuses: for "8," the second pass starts at 2, the text's size.
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        const size_t dash = item.find('-');
        const int first = number(item.substr(0, dash));
        // "12-14" gives 12, 13 and 14. In "1-2-3" the part after the first dash is "2-3", which is
        // refused. Order and duplicates are kept.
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
    // Pid 0 means the calling thread. An empty list is refused by the kernel and so throws.
    if (sched_setaffinity(0, sizeof set, &set) != 0) throw std::runtime_error("the processors asked for are not ours");
}

LoadFleet::LoadFleet(const FleetSettings& settings) {
    // Checked before any process is started. An empty list is allowed and leaves the servers
    // unpinned.
    if (!settings.serverCores.empty() && settings.serverCores.size() < static_cast<size_t>(settings.servers))
        throw std::runtime_error("fewer --server-cores than --servers: each server takes a core of its own");
    if (settings.directory) {
        redis = std::make_unique<rooms::launch::RedisProcess>();
        directoryUrl = redis->Url();
    }
    for (int i = 0; i < settings.servers; ++i) {
        rooms::launch::ServerPlace place;
        // Picked here rather than by the server, because the advertised address below must already
        // name it.
        place.port = rooms::launch::FreeUdpPort();
        if (!settings.serverCores.empty())
            place.prefix = {"taskset", "-c", std::to_string(settings.serverCores[static_cast<size_t>(i)])};
        std::vector<std::string> args;
        if (settings.maxPeers > 0) args = {"--max-peers", std::to_string(settings.maxPeers)};
        if (settings.directory) {
            const std::string advertised = rooms::launch::LoopbackAddress(place.port);
            // Every server takes the rooms made on it: the load stays where the bench put it.
            args.insert(args.end(),
                        {"--directory", directoryUrl, "--directory-key-file", redis->KeyFile(), "--advertise",
                         advertised, "--server-id", "load-" + std::to_string(i), "--redirect-load", "1"});
        }
        if (settings.websocket) {
            // One port is added per server, so the index in this list matches the index in
            // `servers`.
            webSocketPorts.push_back(rooms::launch::FreeTcpPort());
            args.insert(args.end(), {"--websocket", rooms::launch::LoopbackAddress(webSocketPorts.back())});
        }
        servers.push_back(std::make_unique<rooms::launch::ServerProcess>(args, settings.binary, place));
    }
}

LoadFleet::~LoadFleet() {
    Stop();
}

// The servers go first so that their directory is still there while they shut down. The objects
// stay in the list, so Count() does not change.
void LoadFleet::Stop() {
    for (auto& server : servers)
        (void)server->Stop();
    if (redis) redis->Stop();
}

}  // namespace bench
