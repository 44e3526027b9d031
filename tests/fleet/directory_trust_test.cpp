// runfire-rooms processes and a Redis that players cannot use against them: the fleet logs in as the ACL user of
// docs/deploy.md (password from a file or the URL, over TCP or the Unix socket), a wrong or missing password is
// refused with a clear line, and what one without the fleet's key writes into Redis sends no player anywhere.
#include "server/fleet_json.h"
#include "server/fleet_keys.h"
#include "server/room_server.h"

#include "fleet_fixture.h"
#include "raw_peer.h"
#include <sodium.h>

#include <fstream>
#include <sstream>

namespace rooms::fleet_test {
namespace {

using rooms::testing::RawPeer;
using rt::net::Message;
using rt::net::MsgType;
using Json = nlohmann::json;

/// runfire-rooms on a free port of 127.0.0.1 with its log in a file of its own (removed with it).
class LoggedServer {
public:
    explicit LoggedServer(const std::string& name, std::vector<std::string> args) : port(launch::FreeUdpPort()) {
        output = std::filesystem::temp_directory_path() /
                 ("runfire-rooms-" + name + "-" + std::to_string(getpid()) + ".log");
        std::filesystem::remove(output);
        std::vector<std::string> command{launch::BuiltServerBinary(),
                                         "--port",
                                         std::to_string(port),
                                         "--bind",
                                         "127.0.0.1",
                                         "--advertise",
                                         Address(),
                                         "--server-id",
                                         name};
        command.insert(command.end(), args.begin(), args.end());
        process = launch::ChildProcess::Spawn(command, output);
    }
    ~LoggedServer() {
        (void)process.Stop();
        std::filesystem::remove(output);
    }
    LoggedServer(const LoggedServer&) = delete;
    LoggedServer& operator=(const LoggedServer&) = delete;

    [[nodiscard]] std::string Address() const { return launch::LoopbackAddress(port); }
    [[nodiscard]] std::string Log() const {
        std::ifstream in(output);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    /// Waits until its log holds `part`.
    bool Says(const std::string& part, double seconds = kPatienceSeconds) const {
        return launch::PumpUntil([] {}, [&] { return Log().find(part) != std::string::npos; }, seconds,
                                 std::chrono::milliseconds(20));
    }
    /// How many lines of its log hold `part`.
    [[nodiscard]] size_t LinesWith(const std::string& part) const {
        std::istringstream lines(Log());
        size_t count = 0;
        for (std::string line; std::getline(lines, line);)
            count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    }

    uint16_t port;

private:
    std::filesystem::path output;
    launch::ChildProcess process;
};

/// Sends a room request and waits for its answer: a Joined, a JoinFailed or a Redirect.
std::optional<Message> Answer(RawPeer& peer, MsgType type, const Json& body) {
    peer.Send(type, body);
    return peer.WaitForRoomAnswer();
}

/// Asks to join `room` until the answer is a Redirect (the servers hear of each other's rooms within milliseconds);
/// the last answer.
std::optional<Message> RedirectOfJoin(RawPeer& peer, const std::string& room) {
    std::optional<Message> answer;
    (void)launch::PumpUntil([] {},
                            [&] {
                                answer = Answer(peer, MsgType::JoinRoom, {{"room", room}});
                                return answer && answer->type == MsgType::Redirect;
                            },
                            kPatienceSeconds, std::chrono::milliseconds(100));
    return answer;
}

Json Create(const std::string& room) {
    return {{"room", room}, {"listed", true}, {"open", true}, {"max", 2}};
}

/// The rules of the `ACL SETUSER runfire` line of docs/deploy.md, its "#$hash" given as the SHA-256 of `password`.
std::vector<std::string> DocumentedAclUser(const std::string& password) {
    std::ifstream doc(std::string(RUNFIRE_SOURCE_DIR) + "/docs/deploy.md");
    std::string line;
    while (std::getline(doc, line) && line.find("redis-cli ACL SETUSER runfire ") == std::string::npos) {
    }
    std::vector<std::string> words;
    std::istringstream split(line.substr(line.find("ACL SETUSER")));
    for (std::string word; split >> word;) {
        std::erase(word, '\'');
        std::erase(word, '"');
        if (word == "#$hash") {
            unsigned char digest[crypto_hash_sha256_BYTES];
            crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(password.data()), password.size());
            char hex[2 * sizeof digest + 1];
            sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
            word = std::string("#") + hex;
        }
        words.push_back(word);
    }
    return words;
}

TEST_F(FleetTest, FleetLogsInAsTheDocumentedAclUserAndAWrongPasswordIsRefused) {
    const std::string password = "pass-" + std::to_string(getpid()) + "-word";
    const std::vector<std::string> acl = DocumentedAclUser(password);
    ASSERT_GT(acl.size(), 4U) << "no `redis-cli ACL SETUSER runfire` line in docs/deploy.md";
    ASSERT_FALSE(IsErrorReply(Raw(acl).get())) << Raw(acl)->str;
    // The default user, which a local user's redis-cli would be, needs a password from now on.
    ASSERT_FALSE(IsErrorReply(Raw({"CONFIG", "SET", "requirepass", "admin-" + password}).get()));
    rawUrl =
        "redis://:admin-" + password + "@127.0.0.1:" + std::to_string(redis->Port()) + "/" + std::to_string(kDatabase);

    const std::filesystem::path passwordFile = redis->KeyFile() + ".password";
    std::ofstream(passwordFile) << password << "\n";
    std::filesystem::permissions(passwordFile, std::filesystem::perms::owner_read);
    const std::string tcp = "127.0.0.1:" + std::to_string(redis->Port()) + "/" + std::to_string(kDatabase);
    const std::vector<std::string> key = redis->KeyArgs();
    const auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), key.begin(), key.end());
        return args;
    };
    LoggedServer first(
        "first", with({"--directory", "redis://runfire@" + tcp, "--directory-password-file", passwordFile.string()}));
    LoggedServer second("second", with({"--directory", "unix://runfire:" + password + "@" + redis->SocketPath() +
                                                           "?db=" + std::to_string(kDatabase)}));
    LoggedServer wrong("wrong", with({"--directory", "redis://runfire:not-" + password + "@" + tcp}));
    LoggedServer none("none", with({"--directory", "redis://" + tcp}));
    ASSERT_TRUE(first.Says("registered as first")) << first.Log();
    ASSERT_TRUE(second.Says("registered as second")) << second.Log();
    EXPECT_NE(second.Log().find("carries a password, which ps shows"), std::string::npos) << second.Log();
    ASSERT_TRUE(wrong.Says("refused this server (Redis refused the login of user \"runfire\": WRONGPASS"))
        << wrong.Log();
    ASSERT_TRUE(none.Says("refused this server (Redis asks for a password (NOAUTH)")) << none.Log();

    // The two that logged in are one fleet: a room made on one is joined through the other.
    RawPeer creator(first.port);
    ASSERT_TRUE(creator.Handshake());
    const auto made = Answer(creator, MsgType::CreateRoom, Create("duel"));
    ASSERT_TRUE(made && made->type == MsgType::Joined) << (made ? made->body.dump() : "no answer");
    RawPeer joiner(second.port);
    ASSERT_TRUE(joiner.Handshake());
    const auto redirect = RedirectOfJoin(joiner, "duel");
    ASSERT_TRUE(redirect && redirect->type == MsgType::Redirect) << (redirect ? redirect->body.dump() : "no answer");
    EXPECT_EQ(redirect->body["address"], first.Address());
    RawPeer arriving(first.port);
    ASSERT_TRUE(arriving.Handshake());
    const auto joined = Answer(arriving, MsgType::JoinRoom, {{"room", "duel"}, {"seat", redirect->body["seat"]}});
    ASSERT_TRUE(joined && joined->type == MsgType::Joined) << (joined ? joined->body.dump() : "none");

    // The refused server serves its own rooms only.
    RawPeer lonely(wrong.port);
    ASSERT_TRUE(lonely.Handshake());
    const auto down = Answer(lonely, MsgType::CreateRoom, Create("alone"));
    ASSERT_TRUE(down && down->type == MsgType::JoinFailed);
    EXPECT_EQ(down->body["code"], static_cast<int>(rt::net::ErrorCode::DirectoryDown)) << down->body.dump();

    // The documented user reaches nothing but the fleet's keys and channel.
    RedisLink asFleet(ParseRedisUrl("redis://runfire:" + password + "@" + tcp), 1.0);
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"GET", "other:key"},
                                               {"SET", "other:key", "x"},
                                               {"PUBLISH", "other", "x"},
                                               {"FLUSHALL"},
                                               {"CONFIG", "GET", "*"},
                                               {"KEYS", "*"},
                                               {"EVAL", "return redis.call('GET', KEYS[1])", "1", "other"}})
        EXPECT_TRUE(IsErrorReply(asFleet.Command(command).get())) << command[0] << " " << command.back();
    EXPECT_FALSE(IsErrorReply(asFleet.Command({"GET", KeyOf(kServerKeyPrefix, "first")}).get()));

    for (const LoggedServer* server : {&first, &second, &wrong, &none})
        EXPECT_EQ(server->Log().find(password), std::string::npos) << server->Log();
    std::filesystem::remove(passwordFile);
}

TEST_F(FleetTest, EntriesWrittenWithoutTheFleetKeySendNoPlayerOutsideTheFleet) {
    // One who can write to this Redis but has no key lists a server of its own, low on load, holding "trap", with
    // a claim of that name, before the fleet starts; then speaks as a server of the fleet on the channel.
    const std::string outside = launch::LoopbackAddress(launch::FreeUdpPort());
    const Json trap = {{"room", "trap"}, {"count", 1}, {"max", 2}, {"open", true}, {"listed", true}};
    const auto entryAt = [&](const std::string& id, const std::string& address) {
        return Json{{"id", id},          {"address", address},           {"load", 0}, {"capacity", 4000},
                    {"draining", false}, {"rooms", Json::array({trap})}, {"seq", 1}}
            .dump();
    };
    (void)Raw({"SET", KeyOf(kServerKeyPrefix, "outside"), entryAt("outside", outside)});
    (void)Raw({"SET", KeyOf(kRoomKeyPrefix, "trap"), "outside"});
    // Every create of the first server goes to the least loaded server of the fleet.
    LoggedServer first("first", {"--directory", redis->Url(kDatabase), "--directory-key-file", redis->KeyFile(),
                                 "--redirect-load", "0"});
    LoggedServer second("second", {"--directory", redis->Url(kDatabase), "--directory-key-file", redis->KeyFile()});
    ASSERT_TRUE(first.Says("registered as first")) << first.Log();
    ASSERT_TRUE(second.Says("registered as second")) << second.Log();
    for (int round = 0; round < 2; ++round)
        for (const std::string& message :
             {entryAt("outside", outside), entryAt("second", outside), EncodeGone("second")})
            (void)Raw({"PUBLISH", std::string(kFleetChannel), message});

    RawPeer player(first.port);
    ASSERT_TRUE(player.Handshake());
    player.Send(MsgType::JoinLobby, Json::object());
    const auto early = Answer(player, MsgType::JoinRoom, {{"room", "trap"}});
    ASSERT_TRUE(early && early->type == MsgType::JoinFailed) << (early ? early->body.dump() : "no answer");
    // A create goes to the second server (the first knows it within a few milliseconds of its registration), never
    // to the forged one.
    player.Pump(0.3);
    const auto made = Answer(player, MsgType::CreateRoom, Create("trap"));
    ASSERT_TRUE(made && made->type == MsgType::Redirect) << (made ? made->body.dump() : "no answer");
    EXPECT_EQ(made->body["address"], second.Address());
    // "trap" is the second server's now (its seat taken) ...
    RawPeer arriving(second.port);
    ASSERT_TRUE(arriving.Handshake());
    Json seated = Create("trap");
    seated["seat"] = made->body["seat"];
    const auto created = Answer(arriving, MsgType::CreateRoom, seated);
    ASSERT_TRUE(created && created->type == MsgType::Joined) << (created ? created->body.dump() : "none");
    // ... and a join of it through the first is sent there, and nowhere else.
    RawPeer joiner(first.port);
    ASSERT_TRUE(joiner.Handshake());
    const auto joined = RedirectOfJoin(joiner, "trap");
    ASSERT_TRUE(joined && joined->type == MsgType::Redirect) << (joined ? joined->body.dump() : "no answer");
    EXPECT_EQ(joined->body["address"], second.Address());
    player.Pump(0.2);
    for (const Message& message : player.received)
        EXPECT_EQ(message.body.dump().find(outside), std::string::npos) << message.body.dump();

    EXPECT_EQ(first.LinesWith("ignored the entry of server \"outside\": it is not signed"), 1U) << first.Log();
    EXPECT_EQ(first.LinesWith("message on the fleet channel that is not signed"), 1U) << first.Log();
    EXPECT_EQ(first.LinesWith("replaced a claim of the room \"trap\""), 1U) << first.Log();
}

}  // namespace
}  // namespace rooms::fleet_test
