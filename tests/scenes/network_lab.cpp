/*
 * Builds a star of network namespaces, one per host, with a switch in each and a wire from every
 * later host to the first. Outside commands do the work: Execute runs them with a time limit and
 * their output in a file, and Run turns a non-zero exit code into an exception. Names carry the
 * tag and the process id, which lets a new lab recognise and remove what dead processes left. The
 * constructor checks its arguments, sweeps, then builds; TearDown undoes a partial build as well
 * as a whole one. Loss and cuts live in separate nft tables, so one can be lifted without the
 * other.
 */
#include "network_lab.h"

#include "support/launch/launch.h"

#include "text_file.h"
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace rt::testing {
namespace {

// The closing '-' matters: OwnerOf takes the next '-' after this prefix as the end of the tag.
constexpr const char* kPrefix = "rfchaos-";
constexpr const char* kSubnet = "10.213.0.";
// This bounds pings too: count times interval has to stay below 20 s, or the ping is stopped
// early.
constexpr auto kCommandTimeout = std::chrono::seconds(20);
constexpr auto kStopGrace = std::chrono::seconds(2);

/// The full path of a tool on PATH or in the system folders, or "" when there is none.
std::string Tool(const std::string& name) {
    // An unset PATH gives "", and the text then starts with ':', which yields an empty folder that
    // the loop skips.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::stringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        // Joined to an empty folder, the name would be looked up in the current directory.
        if (folder.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return "";
}

/// The tool's full path; throws when it is missing.
std::string Need(const std::string& name) {
    std::string path = Tool(name);
    if (path.empty()) throw std::runtime_error(name + " is missing");
    return path;
}

/// Runs `command` with its output in `outputFile`, at most kCommandTimeout; the exit code (-1: killed) and output.
std::pair<int, std::string> Execute(const std::vector<std::string>& command, const std::filesystem::path& outputFile) {
    std::error_code ignored;
    // Callers reuse the same output file, so the old one goes first and cannot be read as this
    // command's output.
    std::filesystem::remove(outputFile, ignored);
    rooms::launch::ChildProcess child = rooms::launch::ChildProcess::Spawn(command, outputFile);
    std::optional<int> code = child.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(kCommandTimeout));
    // No code means the time ran out; Stop then ends the child and supplies the code.
    if (!code) code = child.Stop();
    return {*code, ReadText(outputFile)};
}

std::string Joined(const std::vector<std::string>& command) {
    std::string text;
    for (const std::string& part : command)
        text += (text.empty() ? "" : " ") + part;
    return text;
}

bool Alive(pid_t pid) {
    // Signal 0 delivers nothing and only checks that the process exists. EPERM means that it does
    // exist but belongs to someone else.
    return kill(pid, 0) == 0 || errno == EPERM;
}

/// Ends every process inside a namespace (SIGTERM, SIGKILL after a grace period) and deletes the namespace.
void RemoveNamespace(const std::string& ns, const std::filesystem::path& outputFile) {
    const std::string ip = Tool("ip");
    if (ip.empty()) return;
    const auto [code, listed] = Execute({ip, "netns", "pids", ns}, outputFile);
    std::vector<pid_t> pids;
    if (code == 0) {
        std::stringstream lines(listed);
        // Reading stops at the first word that is not a number. Ids of 1 and below are left out
        // because kill gives 0 and negative ids a group meaning, and 1 is init.
        for (long pid = 0; lines >> pid;)
            if (pid > 1) pids.push_back(static_cast<pid_t>(pid));
    }
    for (pid_t pid : pids)
        kill(pid, SIGTERM);
    // All processes share one deadline: three stubborn ones cost 2 s together, not 6.
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    while (std::chrono::steady_clock::now() < deadline &&
           std::any_of(pids.begin(), pids.end(), [](pid_t pid) { return Alive(pid); }))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (pid_t pid : pids) {
        if (Alive(pid)) kill(pid, SIGKILL);
    }
    (void)Execute({ip, "netns", "delete", ns}, outputFile);
}

/// The process id in a name "rfchaos-<tag>-<pid>[-<host>]", or 0.
pid_t OwnerOf(const std::string& name) {
    if (!name.starts_with(kPrefix)) return 0;
    // For "rfchaos-loss-4711-hub" the search starts at 8 and finds the '-' at 12; atol then reads
    // from 13 and stops at the next '-', giving 4711. Text without leading digits gives 0, which
    // callers take as no owner.
    const size_t tagEnd = name.find('-', std::string(kPrefix).size());
    if (tagEnd == std::string::npos) return 0;
    return static_cast<pid_t>(std::atol(name.c_str() + tagEnd + 1));
}

/// Removes the namespaces and folders that labs of processes no longer running left behind.
void SweepStale(const std::filesystem::path& outputFile) {
    const std::string ip = Tool("ip");
    if (!ip.empty()) {
        const auto [code, listed] = Execute({ip, "netns", "list"}, outputFile);
        std::stringstream lines(listed);
        for (std::string line; code == 0 && std::getline(lines, line);) {
            // The listing may add an id after the name, as in "name (id: 3)"; without a space the
            // whole line is the name.
            const std::string ns = line.substr(0, line.find(' '));
            const pid_t owner = OwnerOf(ns);
            // Labs of this process and of running ones stay. Reusing the output file here is fine,
            // since the listing is already in memory.
            if (owner > 0 && owner != getpid() && !Alive(owner)) RemoveNamespace(ns, outputFile);
        }
    }
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ignored)) {
        const pid_t owner = OwnerOf(entry.path().filename().string());
        if (owner > 0 && owner != getpid() && !Alive(owner)) std::filesystem::remove_all(entry.path(), ignored);
    }
}

}  // namespace

std::string NetworkLab::Unavailable() {
    if (geteuid() != 0) return "network namespaces need root, and this test runs as user " + std::to_string(getuid());
    const std::pair<const char*, const char*> tools[] = {{"ip", "iproute2"},
                                                         {"nft", "nftables"},
                                                         {"vde_switch", "vde2"},
                                                         {"wirefilter", "vde2"},
                                                         {"ping", "iputils-ping"}};
    for (const auto& [tool, package] : tools) {
        if (Tool(tool).empty())
            return std::string(tool) + " is missing (Debian package " + package + ", which scripts/deps.sh installs)";
    }
    // Being root does not guarantee the right to make namespaces, for instance in a container, so
    // one is really made and deleted. "probe" stands where a tag would, so SweepStale can read the
    // owner from the name.
    const std::string probe = std::string(kPrefix) + "probe-" + std::to_string(getpid());
    const std::filesystem::path output =
        std::filesystem::temp_directory_path() / (std::string(kPrefix) + "probe-" + std::to_string(getpid()) + ".txt");
    const auto [code, said] = Execute({Tool("ip"), "netns", "add", probe}, output);
    if (code == 0) (void)Execute({Tool("ip"), "netns", "delete", probe}, output);
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    if (code != 0) return "ip netns add fails here: " + said;
    return "";
}

NetworkLab::NetworkLab(const std::string& tag, const std::vector<std::string>& hostNames, const std::string& delay)
    : prefix(kPrefix + tag + "-" + std::to_string(getpid()) + "-"),
      dir(std::filesystem::temp_directory_path() / (kPrefix + tag + "-" + std::to_string(getpid()))) {
    // With the tag "a-b" OwnerOf would read the id from "b-4711" and get 0, so such a lab would
    // never be swept.
    if (tag.empty() || tag.find('-') != std::string::npos) throw std::invalid_argument("a lab's tag has no '-'");
    // A wire needs two ends, and the position plus one must fit the last part of an address.
    if (hostNames.size() < 2 || hostNames.size() > 200) throw std::invalid_argument("a lab has 2 to 200 hosts");
    std::filesystem::create_directories(dir);
    SweepStale(dir / "sweep.txt");
    // Set before Build, because Namespace and Address look hosts up in this list.
    hosts = hostNames;
    try {
        Build(hostNames, delay);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the partial lab is removed here.
        TearDown();
        throw;
    }
}

NetworkLab::~NetworkLab() {
    TearDown();
}

void NetworkLab::Build(const std::vector<std::string>& hostNames, const std::string& delay) {
    // Looking the tools up first makes a missing one fail before any namespace exists.
    const std::string ip = Need("ip");
    const std::string vdeSwitch = Need("vde_switch");
    const std::string wirefilter = Need("wirefilter");
    for (const std::string& host : hostNames) {
        const std::string ns = Namespace(host);
        (void)Run({ip, "netns", "add", ns});
        // Noted right after it was made and before the next step, so that a failure further on
        // still gets it deleted.
        made.push_back(ns);
        (void)Run({ip, "-n", ns, "link", "set", "lo", "up"});
        // The switch's tap interface is the host's network card; the switch daemon lives in the namespace.
        (void)Run({ip, "netns", "exec", ns, vdeSwitch, "--tap", "tap0", "--sock", (dir / host).string(), "--daemon",
                   "--pidfile", (dir / (host + ".pid")).string()});
        (void)Run({ip, "-n", ns, "addr", "add", Address(host) + "/24", "dev", "tap0"});
        (void)Run({ip, "-n", ns, "link", "set", "tap0", "up"});
    }
    const std::string& hub = hostNames.front();
    for (size_t i = 1; i < hostNames.size(); ++i) {
        const std::string& host = hostNames[i];
        // The wire between the host's switch and the hub's; it runs in the host's namespace, so it goes with it.
        (void)Run({ip, "netns", "exec", Namespace(host), wirefilter, "-v",
                   (dir / host).string() + ":" + (dir / hub).string(), "-d", delay, "--daemon", "--pidfile",
                   (dir / (host + "-wire.pid")).string()});
    }
}

void NetworkLab::TearDown() noexcept {
    try {
        // Reverse order ends the wired hosts before the hub their wires lead to. The folder goes
        // last, as the commands write their output there.
        for (auto ns = made.rbegin(); ns != made.rend(); ++ns)
            RemoveNamespace(*ns, dir / "teardown.txt");
        made.clear();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "network lab %s: cleaning up failed: %s\n", prefix.c_str(), e.what());
    }
}

size_t NetworkLab::IndexOf(const std::string& host) const {
    const auto found = std::find(hosts.begin(), hosts.end(), host);
    if (found == hosts.end()) throw std::invalid_argument("the lab has no host " + host);
    return static_cast<size_t>(found - hosts.begin());
}

std::string NetworkLab::Namespace(const std::string& host) const {
    (void)IndexOf(host);
    // The lookup before this is only a check: an unknown host throws instead of yielding a name
    // that no namespace has.
    return prefix + host;
}

std::string NetworkLab::Address(const std::string& host) const {
    return kSubnet + std::to_string(IndexOf(host) + 1);
}

std::vector<std::string> NetworkLab::Enter(const std::string& host) const {
    return {Need("ip"), "netns", "exec", Namespace(host)};
}

std::string NetworkLab::Run(const std::vector<std::string>& command) const {
    auto [code, output] = Execute(command, dir / "command.txt");
    if (code != 0) throw std::runtime_error(Joined(command) + " failed (exit " + std::to_string(code) + "): " + output);
    return output;
}

void NetworkLab::Nft(const std::string& host, const std::string& script) const {
    const std::filesystem::path file = dir / (host + ".nft");
    std::ofstream(file) << script;
    std::vector<std::string> command = Enter(host);
    command.insert(command.end(), {Need("nft"), "-f", file.string()});
    (void)Run(command);
}

void NetworkLab::DropAtRandom(const std::string& host, int percent) {
    if (percent < 0 || percent > 100) throw std::invalid_argument("a loss is 0 to 100 percent");
    // The generator gives 0 to 99, so 5 drops on 0 to 4, 0 drops nothing and 100 everything. The
    // rule acts on input and output separately: at 10 percent a ping and its answer both pass with
    // 0.9 × 0.9 = 0.81, so about 19 percent of pings fail.
    const std::string rule = "numgen random mod 100 < " + std::to_string(percent) + " drop";
    Nft(host,
        "table inet rfchaos_loss {\n"
        "  chain input { type filter hook input priority 0; policy accept; " +
            rule +
            "; }\n"
            "  chain output { type filter hook output priority 0; policy accept; " +
            rule + "; }\n}\n");
}

void NetworkLab::Cut(const std::string& host) {
    // The chains hold no rules, so every packet meets the drop policy. Priority -10 puts them
    // ahead of the loss chains at 0.
    Nft(host,
        "table inet rfchaos_cut {\n"
        "  chain input { type filter hook input priority -10; policy drop; }\n"
        "  chain output { type filter hook output priority -10; policy drop; }\n}\n");
}

void NetworkLab::Mend(const std::string& host) {
    // Deleting a table that does not exist is an error in nft, so Mend without a Cut before it
    // throws.
    Nft(host, "delete table inet rfchaos_cut\n");
}

PingFigures NetworkLab::Ping(const std::string& from, const std::string& to, int count, double intervalSeconds) {
    std::vector<std::string> command = Enter(from);
    char interval[32];
    std::snprintf(interval, sizeof interval, "%.3f", intervalSeconds);
    command.insert(command.end(),
                   {Need("ping"), "-q", "-n", "-c", std::to_string(count), "-i", interval, "-W", "2", Address(to)});
    // ping exits 1 when some answers are missing: the figures tell that.
    const auto [code, output] = Execute(command, dir / "ping.txt");
    PingFigures figures;
    const size_t summary = output.find(" packets transmitted, ");
    if (summary == std::string::npos)
        throw std::runtime_error(Joined(command) + " failed (exit " + std::to_string(code) + "): " + output);
    // The match lies inside the line, after the first number, so the scan steps back to the line's
    // start: "10 packets transmitted, 8 received" gives 10 and 8.
    const size_t lineStart = output.rfind('\n', summary);
    std::sscanf(output.c_str() + (lineStart == std::string::npos ? 0 : lineStart + 1),
                "%d packets transmitted, %d received", &figures.sent, &figures.received);
    // With no answers ping prints no such line, and the times stay 0. From "min/avg/max/mdev =
    // 60.1/80.4/99.8/9.7 ms" the scan starts after "= " and takes the first three values.
    const size_t rtt = output.find("min/avg/max");
    if (rtt != std::string::npos) {
        const size_t values = output.find("= ", rtt);
        if (values != std::string::npos)
            std::sscanf(output.c_str() + values + 2, "%lf/%lf/%lf", &figures.minMs, &figures.averageMs, &figures.maxMs);
    }
    return figures;
}

}  // namespace rt::testing
