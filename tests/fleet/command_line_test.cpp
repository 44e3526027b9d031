// runfire-rooms as an operator runs it in a fleet: a command line it cannot use is refused with exit status 2
// before anything starts; a good one registers the server, and SIGUSR1 drains it out of the fleet.
#include "server/fleet_json.h"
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

/// A file of `content` in `folder` with the permission bits `mode`.
std::string WriteFile(const std::filesystem::path& folder, const std::string& name, const std::string& content,
                      std::filesystem::perms mode) {
    const std::filesystem::path path = folder / name;
    std::ofstream(path) << content;
    std::filesystem::permissions(path, mode);
    return path.string();
}

/// runfire-rooms with `args` exits 2 before it listens, and its output holds `says`; the output.
std::string ExpectRefused(const std::vector<std::string>& args, const std::string& says, const std::string& name) {
    const ServerRun run = RunServer(args, OutputFile(name));
    EXPECT_EQ(run.code, 2) << says;
    EXPECT_NE(run.output.find(says), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("listening"), std::string::npos) << run.output;
    return run.output;
}

TEST(RoomsCommandLine, UnusableFleetOptionsExitWithStatusTwoAndSayWhy) {
    const uint16_t port = launch::FreeUdpPort();
    // The secret in these URLs and files must never be shown, whatever is wrong around it.
    const std::string secret = "hunter2-secret";
    const std::filesystem::path folder = OutputFile("secrets");
    std::filesystem::create_directory(folder);
    using std::filesystem::perms;
    const std::string goodKey(64, 'a');
    const std::string openKey = WriteFile(folder, "open.key", goodKey, perms::owner_read | perms::others_read);
    const std::string shortKey = WriteFile(folder, "short.key", secret, perms::owner_read);
    const std::string fineKey = WriteFile(folder, "fine.key", goodKey + "\n", perms::owner_read);
    const std::string password = WriteFile(folder, "password", secret + "\n", perms::owner_read);
    const std::string twoLines = WriteFile(folder, "two-lines", secret + "\n" + secret, perms::owner_read);
    const std::string url = "redis://127.0.0.1:6379";
    const std::string withPassword = "redis://alice:" + secret + "@127.0.0.1:6379";
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--directory", "redis://127.0.0.1:6379"}, "--directory requires --advertise"},
        {{"--advertise", "127.0.0.1:7777"}, "--advertise requires --directory"},
        {{"--directory", "http://127.0.0.1:6379", "--advertise", "a:1"},
         "expected redis://[USER[:PASSWORD]@]HOST:PORT"},
        {{"--directory", "http://alice:" + secret + "@127.0.0.1:6379", "--advertise", "a:1"},
         "\"***@127.0.0.1:6379\": expected redis://"},
        {{"--directory", "redis://alice:" + secret + "@127.0.0.1:0", "--advertise", "a:1"},
         "\"redis://alice:***@127.0.0.1:0\": the port \"0\""},
        {{"--directory", "redis://alice:" + secret + "%zz@127.0.0.1:6379", "--advertise", "a:1"},
         "the password has a % that is not followed by two hex digits"},
        {{"--directory", "redis://al%20ice:" + secret + "@127.0.0.1:6379", "--advertise", "a:1"},
         "the user holds a space"},
        {{"--directory", "redis://alice:@127.0.0.1:6379", "--advertise", "a:1"}, "the password after ':' is empty"},
        {{"--directory", "unix://run/redis.sock", "--advertise", "a:1"}, "expected the socket's absolute path"},
        {{"--directory", "unix://alice:" + secret + "@run/redis.sock", "--advertise", "a:1"},
         "expected the socket's absolute path"},
        {{"--directory", "unix:///run/redis.sock?database=1", "--advertise", "a:1"}, "expected ?db=DB"},
        {{"--directory", "unix:///run/redis.sock?db=16", "--advertise", "a:1"}, "the database \"16\""},
        {{"--directory", "unix:///run/" + std::string(120, 'r'), "--advertise", "a:1"}, "longer than 107 bytes"},
        {{"--directory", withPassword, "--directory-password-file", password, "--advertise", "a:1"},
         "give one of them"},
        {{"--directory", url, "--directory-password-file", folder.string() + "/none", "--advertise", "a:1"},
         "the directory password " + folder.string() + "/none: No such file or directory"},
        {{"--directory", url, "--directory-password-file", twoLines, "--advertise", "a:1"}, "more than one line"},
        {{"--directory", "redis://runfire@127.0.0.1:6379", "--advertise", "a:1"},
         "names the user \"runfire\" but no password"},
        {{"--directory", url, "--directory-key-file", folder.string() + "/none", "--advertise", "a:1"},
         "the fleet key " + folder.string() + "/none: No such file or directory"},
        {{"--directory", url, "--directory-key-file", openKey, "--advertise", "a:1"},
         "other users can read or change it (chmod o-rwx"},
        {{"--directory", url, "--directory-key-file", shortKey, "--advertise", "a:1"}, "expected 64 hex digits"},
        {{"--directory", url, "--directory-key-file", folder.string(), "--advertise", "a:1"}, "not a regular file"},
        {{"--directory-key-file", fineKey}, "--directory-key-file requires --directory"},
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
        const std::string output = ExpectRefused(args, c.says, "usage" + std::to_string(index++));
        EXPECT_EQ(output.find("hunter2"), std::string::npos) << output;
    }
    std::filesystem::remove_all(folder);
}

TEST(RoomsCommandLine, UnusableServerOptionsExitWithStatusTwoAndSayWhy) {
    const uint16_t port = launch::FreeUdpPort();
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--bind", "::1"}, "runfire-rooms speaks IPv4 only"},
        {{"--bind", "[::1]"}, "runfire-rooms speaks IPv4 only"},
        {{"--bind", "no-such-host.invalid"}, "--bind no-such-host.invalid: no IPv4 address"},
        {{"--metrics", "9100"}, "--metrics 9100: expected ADDRESS:PORT"},
        {{"--metrics", "127.0.0.1:99999"}, "the port must be a number 0..65535"},
        {{"--no-such-option"}, "--no-such-option (see runfire-rooms --help)"},
        {{"--probe", "nowhere"}, "--probe: bad address nowhere (HOST:PORT)"},
        {{"--websocket", "7443"}, "--websocket 7443: expected ADDRESS:PORT"},
        {{"--websocket", "[::1]:7443"}, "runfire-rooms speaks IPv4 only"},
        {{"--websocket-cert", "/none.pem", "--websocket-key", "/none.pem"}, "--websocket-cert requires --websocket"},
        {{"--websocket", "127.0.0.1:0", "--websocket-cert", "/none.pem"}, "--websocket-cert requires --websocket-key"},
        {{"--websocket", "127.0.0.1:0", "--websocket-cert", "/none.pem", "--websocket-key", "/none.pem"},
         "cannot read the WebSocket certificate /none.pem"},
        {{"--websocket-origin", "https://play.example.org"}, "--websocket-origin requires --websocket"},
        {{"--directory", "redis://127.0.0.1:6379", "--advertise", "a:1", "--advertise-websocket", "wss://a:2/"},
         "--advertise-websocket needs --websocket"},
        {{"--directory", "redis://127.0.0.1:6379", "--advertise", "a:1", "--websocket", "127.0.0.1:0",
          "--advertise-websocket", "https://a:2/"},
         "expected ws://HOST:PORT/ or wss://HOST:PORT/"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--port", std::to_string(port)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ExpectRefused(args, c.says, "server-usage");
    }
}

TEST(RoomsCommandLine, ATakenWebSocketPortIsNamedWithItsCause) {
    const uint16_t tcp = launch::FreeTcpPort();
    launch::ServerProcess holder({"--websocket", "127.0.0.1:" + std::to_string(tcp)});
    const ServerRun second = RunServer({"--port", std::to_string(launch::FreeUdpPort()), "--bind", "127.0.0.1",
                                        "--websocket", "127.0.0.1:" + std::to_string(tcp)},
                                       OutputFile("tcp-taken"));
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.output.find("cannot listen on TCP 127.0.0.1:" + std::to_string(tcp)), std::string::npos)
        << second.output;
}

TEST(RoomsCommandLine, BindTakesAHostNameAndATakenPortIsNamedWithItsCause) {
    launch::ServerPlace place;
    place.bindAddress = "localhost";  // resolved to 127.0.0.1
    launch::ServerProcess first({}, launch::BuiltServerBinary(), place);
    const ServerRun second =
        RunServer({"--port", std::to_string(first.Port()), "--bind", "127.0.0.1"}, OutputFile("taken"));
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.output.find("cannot listen on UDP 127.0.0.1:" + std::to_string(first.Port()) +
                                 ": Address already in use"),
              std::string::npos)
        << second.output;
}

TEST_F(FleetTest, ServerJoinsTheFleetAndDrainsOutOfItOnSigusr1) {
    const uint16_t port = launch::FreeUdpPort();
    const std::string advertise = "127.0.0.1:" + std::to_string(port);
    const auto output = OutputFile("drain");
    launch::ChildProcess server =
        launch::ChildProcess::Spawn({launch::BuiltServerBinary(), "--port", std::to_string(port), "--bind", "127.0.0.1",
                                     "--directory", redis->Url(kDatabase), "--directory-key-file", redis->KeyFile(),
                                     "--advertise", advertise, "--server-id", "rooms-1", "--directory-ttl", "30"},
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

TEST_F(FleetTest, ASecondServerGivenTheSameAdvertiseRefusesToRegisterUntilTheFirstHasGone) {
    const std::string advertise = "127.0.0.1:" + std::to_string(launch::FreeUdpPort());
    const auto firstOutput = OutputFile("first");
    const auto secondOutput = OutputFile("second");
    // serve PORT, OUTPUT: a server of the fleet on PORT that advertises `advertise`.
    const auto serve = [&](uint16_t port, const std::filesystem::path& output) {
        return launch::ChildProcess::Spawn({launch::BuiltServerBinary(), "--port", std::to_string(port), "--bind",
                                            "127.0.0.1", "--directory", redis->Url(kDatabase), "--directory-key-file",
                                            redis->KeyFile(), "--advertise", advertise, "--directory-ttl", "1"},
                                           output);
    };
    const std::string key = KeyOf(kServerKeyPrefix, advertise);
    launch::ChildProcess first = serve(launch::FreeUdpPort(), firstOutput);
    ASSERT_TRUE(PumpUntil([&] { return Get(key).has_value(); }));
    const std::string firstEntry = EntryOf(advertise).value_or("");
    launch::ChildProcess second = serve(launch::FreeUdpPort(), secondOutput);
    const auto said = [](const std::filesystem::path& output, const std::string& part) {
        std::ifstream in(output);
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return log.find(part) != std::string::npos;
    };
    // Past one time to live of the first's renewed entry it says why, once, and the entry stays the first's.
    EXPECT_TRUE(PumpUntil([&] { return said(secondOutput, "another server is registered as"); }, 4.0));
    EXPECT_FALSE(said(secondOutput, "registered as " + advertise));
    EXPECT_EQ(InstanceOfEntry(EntryOf(advertise).value_or("")), InstanceOfEntry(firstEntry));
    EXPECT_EQ(first.Stop(), 0);  // its goodbye deletes its entry
    EXPECT_TRUE(PumpUntil([&] { return said(secondOutput, "registered as " + advertise); }, 4.0));
    EXPECT_NE(InstanceOfEntry(EntryOf(advertise).value_or("")), InstanceOfEntry(firstEntry));
    (void)second.Stop();
    std::filesystem::remove(firstOutput);
    std::filesystem::remove(secondOutput);
}

}  // namespace
}  // namespace rooms::fleet_test
