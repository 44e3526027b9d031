// runfire-rooms as an operator runs it in a fleet: a command line it cannot use is refused with exit status 2
// before anything starts; a good one registers the server, and SIGUSR1 drains it out of the fleet.
#include "server/fleet_keys.h"

#include "fleet_fixture.h"

#include <csignal>
#include <fstream>
#include <sstream>

namespace rooms::fleet_test {
namespace {

struct ServerRun {
    std::optional<int> code;
    std::string output;
};

/// Runs the built runfire-rooms with `args` until it exits (at most 5 s); its output is read and the file removed
/// (a failing check prints the output itself).
ServerRun RunServer(const std::vector<std::string>& args, const std::filesystem::path& output) {
    std::vector<std::string> command{launch::BuiltServerBinary()};
    command.insert(command.end(), args.begin(), args.end());
    launch::ChildProcess server = launch::ChildProcess::Spawn(command, output);
    ServerRun run;
    run.code = server.Wait(std::chrono::seconds(5));
    std::ifstream in(output);
    std::ostringstream text;
    text << in.rdbuf();
    run.output = text.str();
    in.close();
    std::filesystem::remove(output);
    return run;
}

std::filesystem::path OutputFile(const std::string& name) {
    const auto path =
        std::filesystem::temp_directory_path() / ("runfire-rooms-" + name + "-" + std::to_string(getpid()) + ".log");
    std::filesystem::remove(path);
    return path;
}

TEST(RoomsCommandLine, UnusableFleetOptionsExitWithStatusTwoAndSayWhy) {
    const uint16_t port = launch::FreeUdpPort();
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--directory", "redis://127.0.0.1:6379"}, "--directory requires --advertise"},
        {{"--advertise", "127.0.0.1:7777"}, "--advertise requires --directory"},
        {{"--directory", "http://127.0.0.1:6379", "--advertise", "a:1"}, "expected redis://HOST:PORT[/DB]"},
        {{"--directory", "redis://127.0.0.1", "--advertise", "a:1"}, "the port is missing"},
        {{"--directory", "redis://127.0.0.1:0", "--advertise", "a:1"},
         "the port \"0\" is not a number from 1 to 65535"},
        {{"--directory", "redis://127.0.0.1:70000", "--advertise", "a:1"}, "the port \"70000\""},
        {{"--directory", "redis://127.0.0.1:6379/16", "--advertise", "a:1"}, "the database \"16\""},
        {{"--directory", "redis://127.0.0.1:6379/x", "--advertise", "a:1"}, "the database \"x\""},
        {{"--directory", "redis://bad host:6379", "--advertise", "a:1"}, "the host \"bad host\""},
        {{"--directory", "redis://127.0.0.1:6379", "--advertise", "a:1", "--server-id", "no spaces"},
         "server id \"no spaces\""},
        {{"--directory", "redis://127.0.0.1:6379", "--advertise", "nowhere"}, "advertised address \"nowhere\""},
        {{"--directory", "redis://127.0.0.1:6379", "--advertise", "a:1", "--directory-ttl", "0.1"}, "--directory-ttl"},
        {{"--directory", "redis://127.0.0.1:6379", "--advertise", "a:1", "--redirect-load", "1.5"}, "--redirect-load"},
    };
    int index = 0;
    for (const auto& c : cases) {
        std::vector<std::string> args{"--port", std::to_string(port), "--bind", "127.0.0.1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ServerRun run = RunServer(args, OutputFile("usage" + std::to_string(index++)));
        EXPECT_EQ(run.code, 2) << c.says;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("listening"), std::string::npos) << run.output;
    }
}

TEST_F(FleetTest, ServerJoinsTheFleetAndDrainsOutOfItOnSigusr1) {
    const uint16_t port = launch::FreeUdpPort();
    const std::string advertise = "127.0.0.1:" + std::to_string(port);
    const auto output = OutputFile("drain");
    launch::ChildProcess server = launch::ChildProcess::Spawn(
        {launch::BuiltServerBinary(), "--port", std::to_string(port), "--bind", "127.0.0.1", "--directory",
         redis->Url(kDatabase), "--advertise", advertise, "--server-id", "rooms-1", "--directory-ttl", "30"},
        output);
    Start("watcher", 30.0);
    ASSERT_TRUE(PumpUntil([&] { return FleetIds("watcher") == std::vector<std::string>{"rooms-1"}; }, 5.0));
    EXPECT_EQ(Of("watcher").Fleet()[0].address, advertise);
    EXPECT_FALSE(Of("watcher").Fleet()[0].draining);

    ASSERT_EQ(kill(server.Pid(), SIGUSR1), 0);
    const std::optional<int> code = server.Wait(std::chrono::seconds(5));
    EXPECT_EQ(code, 0);
    // It said goodbye: gone from the fleet at once (its entry would have lived 30 s), its entry deleted.
    EXPECT_TRUE(PumpUntil([&] { return Of("watcher").Fleet().empty(); }));
    EXPECT_EQ(Get(KeyOf(kServerKeyPrefix, "rooms-1")), std::nullopt);
    std::ifstream in(output);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("registered as rooms-1"), std::string::npos) << log;
    EXPECT_NE(log.find("draining"), std::string::npos) << log;
    std::filesystem::remove(output);
}

}  // namespace
}  // namespace rooms::fleet_test
