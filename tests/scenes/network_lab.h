// A private network for one test, made of network namespaces: a hub host (the server's) and hosts wired to it
// through virtual switches and a wire filter that delays each packet, with packet loss and link cuts by nftables.
// Everything it makes carries the prefix "rfchaos-" and the test process's id, and goes when the lab is destroyed;
// a lab first sweeps what labs of ended processes left behind.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rt::testing {

/// What a ping between two hosts of a lab measured.
struct PingFigures {
    int sent = 0;
    int received = 0;
    double minMs = 0, averageMs = 0, maxMs = 0;  ///< round-trip times, milliseconds

    /// The share of pings without an answer, percent.
    [[nodiscard]] double LossPercent() const { return sent > 0 ? 100.0 * (sent - received) / sent : 0.0; }
};

class NetworkLab {
public:
    /// Why no lab can be made here ("" when one can): not root, a tool missing, or no network namespaces.
    [[nodiscard]] static std::string Unavailable();

    /// Makes a host per name of `hosts`; the first is the hub, every other one is wired to it with `delay`
    /// (wirefilter's syntax, milliseconds each way: "80+20" is 60 to 100 ms). `tag` tells the labs of a test
    /// process apart. Throws std::runtime_error, with what failed, when a step fails (what was made is removed).
    NetworkLab(const std::string& tag, const std::vector<std::string>& hosts, const std::string& delay);
    ~NetworkLab();
    NetworkLab(const NetworkLab&) = delete;
    NetworkLab& operator=(const NetworkLab&) = delete;

    /// The host's IPv4 address in the lab's subnet.
    [[nodiscard]] std::string Address(const std::string& host) const;
    /// The command that runs what follows it inside the host's network.
    [[nodiscard]] std::vector<std::string> Enter(const std::string& host) const;

    /// Drops `percent` of the packets the host sends and of those it receives, at random.
    void DropAtRandom(const std::string& host, int percent);
    /// Cuts the host's link: every packet in and out is dropped until Mend.
    void Cut(const std::string& host);
    /// Ends a Cut.
    void Mend(const std::string& host);
    /// Pings `to` from `from` `count` times, `intervalSeconds` apart, waiting up to 2 s for the last answer.
    [[nodiscard]] PingFigures Ping(const std::string& from, const std::string& to, int count, double intervalSeconds);

private:
    [[nodiscard]] size_t IndexOf(const std::string& host) const;
    [[nodiscard]] std::string Namespace(const std::string& host) const;
    /// Runs a command (bounded in time); its output; throws when it fails.
    std::string Run(const std::vector<std::string>& command) const;
    /// Runs an nft script inside the host's network.
    void Nft(const std::string& host, const std::string& script) const;
    void Build(const std::vector<std::string>& hosts, const std::string& delay);
    void TearDown() noexcept;

    std::string prefix;              // rfchaos-<tag>-<pid>-
    std::filesystem::path dir;       // the switches' sockets, scripts and command output
    std::vector<std::string> hosts;  // in the order of their addresses
    std::vector<std::string> made;   // namespaces made so far
};

}  // namespace rt::testing
