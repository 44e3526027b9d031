/*
 * Starts the real rooms server as a child process on a loopback port and talks to it through a
 * bare ENet client. ServerProcess forks and execs the binary, holds its constructor until the
 * server reports that it listens, and ends it with signals. RawPeer only makes progress inside
 * Pump, which services the ENet host and stores the connection state, the disconnect reason and
 * the decoded messages. The Wait methods call Pump in short slices and look at that stored state,
 * so a test connects first, then sends, then waits for the reply.
 */
#include "server_process.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <thread>

namespace rooms::testing {

using Clock = std::chrono::steady_clock;

// Binding to port 0 makes the kernel pick an unused port, which getsockname then reads back.
// Closing the socket frees the number for the server to bind.
uint16_t FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// Calls poll before each check of done. The loop ends at the deadline or after 100000 rounds, and
// done gets one last look, so a condition met during the final sleep still counts. With zero
// seconds poll is not called.
bool PumpUntil(const std::function<void()>& poll, const std::function<bool()>& done, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (int i = 0; i < 100000 && Clock::now() < deadline; ++i) {
        poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

ServerProcess::ServerProcess(std::vector<std::string> extraArgs) {
    port = FreeUdpPort();
    std::vector<std::string> args{RUNFIRE_ROOMS_BINARY, "--port", std::to_string(port), "--bind", "127.0.0.1"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    int ready[2];
    if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
    pid = fork();
    // In the child, standard error becomes the pipe, so the parent can read the server's start-up
    // line.
    if (pid == 0) {
        dup2(ready[1], STDERR_FILENO);
        close(ready[0]);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv failed; _exit skips the exit handlers and buffered output copied
        // from the parent.
        _exit(127);
    }
    // Without this the parent would itself hold a write end, and read would not report end of file
    // when the server exits.
    close(ready[1]);
    // The server writes "listening" once its port is bound; wait for that line (bounded), then let it run.
    std::string seen;
    char buffer[256];
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // The word may be split between two reads, so the search covers all text gathered so far.
    while (seen.find("listening") == std::string::npos && Clock::now() < deadline) {
        const ssize_t n = read(ready[0], buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<size_t>(n));
    }
    // Keep draining its diagnostics so that it never blocks on a full pipe.
    std::thread([fd = ready[0]] {
        // The thread owns its copy of the descriptor, and leaves the loop to close it once the
        // server's end is gone.
        char sink[512];
        while (read(fd, sink, sizeof sink) > 0) {
        }
        close(fd);
    }).detach();
    if (seen.find("listening") == std::string::npos) throw std::runtime_error("runfire-rooms did not start: " + seen);
}

ServerProcess::~ServerProcess() {
    Stop();
}

// Returns the exit code only when the server ends normally within about 3 s (300 tries of 10 ms)
// of SIGTERM. A killed server, or a second call, gives -1.
int ServerProcess::Stop() {
    if (pid <= 0) return -1;
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    // Collects the killed child so that no zombie remains.
    waitpid(pid, &status, 0);
    pid = -1;
    return -1;
}

RawPeer::RawPeer(uint16_t port, uint32_t version) {
    enet_initialize();
    // No local address makes this a client host: one peer, two channels, no bandwidth limits.
    host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    // Only starts the connection; it completes while Pump runs. The version travels as the connect
    // data.
    peer = enet_host_connect(host, &address, 2, version);
}

RawPeer::~RawPeer() {
    if (host) enet_host_destroy(host);
}

// Runs at least one pass even for zero seconds, and each pass drains the events that are ready.
void RawPeer::Pump(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    ENetEvent event;
    do {
        if (background) background();
        while (enet_host_service(host, &event, 1) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) disconnectReason = event.data;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                auto decoded = rt::net::Decode(
                    std::string_view(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength),
                    rt::net::Direction::ToClient);
                if (decoded.message) received.push_back(std::move(*decoded.message));
                // A received packet belongs to the receiver, and Decode reads straight from its
                // bytes, so it is released only afterwards.
                enet_packet_destroy(event.packet);
            }
        }
    } while (Clock::now() < deadline);
}

bool RawPeer::WaitConnected() {
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (!connected && !disconnectReason && Clock::now() < deadline)
        Pump(0.002);
    return connected;
}

bool RawPeer::Handshake(const std::string& app) {
    if (!WaitConnected()) return false;
    Send(rt::net::MsgType::Hello, {{"app", app}, {"build", "test"}, {"nick", "raw"}});
    return WaitFor(rt::net::MsgType::Welcome).has_value();
}

void RawPeer::Send(rt::net::MsgType type, nlohmann::json body) {
    const int channel = rt::net::ChannelOf(type);
    SendBytes(rt::net::Encode({type, std::move(body)}), channel, channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
}

void RawPeer::SendBytes(const std::vector<uint8_t>& bytes, int channel, uint32_t flags) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    // ENet takes over the packet only when the send succeeds; otherwise it is still ours to
    // destroy.
    if (enet_peer_send(peer, static_cast<uint8_t>(channel), packet) != 0) enet_packet_destroy(packet);
    // Sends now instead of at the next Pump.
    enet_host_flush(host);
}

// Takes the oldest stored message of this type and leaves the others in order. The store is
// searched before the disconnect check, so a message that came just before a disconnect is still
// returned.
std::optional<rt::net::Message> RawPeer::WaitFor(rt::net::MsgType type, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        for (auto it = received.begin(); it != received.end(); ++it) {
            if (it->type == type) {
                rt::net::Message m = std::move(*it);
                received.erase(it);
                return m;
            }
        }
        if (Clock::now() >= deadline || disconnectReason) return std::nullopt;
        Pump(0.002);
    }
}

std::optional<uint32_t> RawPeer::WaitDisconnected(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!disconnectReason && Clock::now() < deadline)
        Pump(0.002);
    return disconnectReason;
}

}  // namespace rooms::testing
