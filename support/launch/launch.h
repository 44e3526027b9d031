// Starting the room server from tests and benchmarks: free loopback ports, a child process that ends with its
// owner, the built runfire-rooms on such a port, a redis-server of its own for a fleet, and bounded polling while
// waiting for an answer.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace rooms::launch {

/// A UDP port that is free on 127.0.0.1 right now (bound and released at once, so it may be taken again).
[[nodiscard]] uint16_t FreeUdpPort();

/// A TCP port that is free on 127.0.0.1 right now (bound and released at once, so it may be taken again).
[[nodiscard]] uint16_t FreeTcpPort();

/// "127.0.0.1:<port>".
[[nodiscard]] std::string LoopbackAddress(uint16_t port);

/// The runfire-rooms executable of this build.
[[nodiscard]] std::string BuiltServerBinary();

/// A child process owned by this object: stopped (SIGTERM, SIGKILL after a grace period) when destroyed.
class ChildProcess {
public:
    /// Takes ownership of the child `pid` (-1: none).
    explicit ChildProcess(pid_t pid = -1) : pid(pid) {}
    /// Forks; the child runs `body` and exits with what it returns. Fork before this process starts threads that
    /// hold locks the child would need.
    [[nodiscard]] static ChildProcess Fork(const std::function<int()>& body);
    /// Runs `command` (the program, looked up on PATH, then its arguments) with standard input from /dev/null and
    /// standard output and error appended to `output` (empty: /dev/null); throws std::runtime_error when the
    /// output file cannot be opened or the fork fails.
    [[nodiscard]] static ChildProcess Spawn(const std::vector<std::string>& command,
                                            const std::filesystem::path& output = {});
    ~ChildProcess() { (void)Stop(); }
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    [[nodiscard]] pid_t Pid() const { return pid; }
    [[nodiscard]] bool Running() const { return pid > 0; }
    /// Gives up ownership without stopping the child (it has been reaped); the pid it had.
    pid_t Release() { return std::exchange(pid, -1); }
    /// Sends SIGTERM and waits up to `grace`, then kills; returns the exit code, or -1 when it was killed, died of
    /// a signal or was not running.
    int Stop(std::chrono::milliseconds grace = std::chrono::seconds(3));
    /// Waits up to `timeout` for the child to end; its exit code (-1 when it died of a signal), or nothing while it
    /// still runs. An ended child is reaped and no longer owned.
    [[nodiscard]] std::optional<int> Wait(std::chrono::milliseconds timeout);

private:
    pid_t pid = -1;
};

/// Where a server runs: the command it is started through, its address and its port.
struct ServerPlace {
    std::vector<std::string> prefix;  ///< runs `prefix... binary ...` (prefix[0] looked up on PATH); empty: directly
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 0;  ///< 0: a port free on 127.0.0.1
};

/// runfire-rooms serving a free port on 127.0.0.1 (or the place given), its diagnostics drained; stopped when
/// destroyed.
class ServerProcess {
public:
    /// Starts `binary --port P --bind ADDRESS extraArgs...` and waits up to 5 s until it listens; throws
    /// std::runtime_error with what it printed when it does not.
    explicit ServerProcess(std::vector<std::string> extraArgs = {}, const std::string& binary = BuiltServerBinary(),
                           ServerPlace place = {});
    ~ServerProcess() { (void)Stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    [[nodiscard]] uint16_t Port() const { return port; }
    [[nodiscard]] std::string Address() const { return bindAddress + ":" + std::to_string(port); }
    [[nodiscard]] pid_t Pid() const { return process.Pid(); }
    /// Waits up to `timeout` for the server to end by itself; its exit code (-1 when a signal ended it), or nothing
    /// while it still runs.
    [[nodiscard]] std::optional<int> Wait(std::chrono::milliseconds timeout) { return process.Wait(timeout); }
    /// Stops the server (SIGTERM, SIGKILL after 3 s); returns its exit code, -1 when it had to be killed.
    int Stop();

private:
    /// Starts the process on `port` and reads its output until it listens, exits or 5 s pass; returns what it said.
    std::string Start(const std::vector<std::string>& prefix, const std::vector<std::string>& extraArgs,
                      const std::string& binary);

    uint16_t port = 0;
    std::string bindAddress;
    std::thread drain;  // reads the server's stderr until it closes, so the server never blocks on a full pipe
    ChildProcess process;
};

/// True when `program` is an executable file on PATH.
[[nodiscard]] bool OnPath(const std::string& program);

/// A redis-server of its own on a free port of 127.0.0.1 and a Unix socket in a temporary folder, keeping nothing on
/// disk; stopped (and the folder removed) when destroyed. The folder also holds a fleet key file for the servers
/// that share it.
class RedisProcess {
public:
    /// Starts it and waits up to 5 s until it answers PING; throws std::runtime_error with its output when it does
    /// not (see OnPath("redis-server") first).
    RedisProcess();
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    [[nodiscard]] uint16_t Port() const { return port; }
    /// "redis://127.0.0.1:<port>/<database>".
    [[nodiscard]] std::string Url(int database = 0) const;
    /// The path of its Unix socket (only its owner may connect).
    [[nodiscard]] std::string SocketPath() const { return (folder / "redis.sock").string(); }
    /// A file holding a fleet key made at random for this Redis's fleet, readable by its owner only.
    [[nodiscard]] std::string KeyFile() const { return (folder / "fleet.key").string(); }
    /// `{"--directory-key-file", KeyFile()}`, for a server's command line.
    [[nodiscard]] std::vector<std::string> KeyArgs() const { return {"--directory-key-file", KeyFile()}; }
    [[nodiscard]] bool Running() const { return process.Running(); }
    /// Its process id (-1 while stopped).
    [[nodiscard]] pid_t Pid() const { return process.Pid(); }
    /// Stops it (SIGTERM, SIGKILL after 3 s); everything it held is lost.
    void Stop();
    /// Starts it again on the same port, empty, and waits until it answers as the constructor does.
    void Start();

private:
    uint16_t port = 0;
    std::filesystem::path folder;
    ChildProcess process;
};

/// Calls `poll` until `done` holds or `seconds` pass, pausing `pause` after each call (zero: only yields the
/// processor); returns `done()`.
bool PumpUntil(const std::function<void()>& poll, const std::function<bool()>& done, double seconds = 3.0,
               std::chrono::microseconds pause = std::chrono::milliseconds(1));

}  // namespace rooms::launch
