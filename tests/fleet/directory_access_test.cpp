// Who may use the fleet's directory: a server reaches it as an ACL user limited to the fleet's keys, over a Unix
// socket or TCP, with a password it never shows; entries someone else wrote into Redis without the fleet's key are
// ignored, so a forged entry cannot send players to an address outside the fleet.
#include "server/fleet_json.h"
#include "server/fleet_keys.h"
#include "server/fleet_signature.h"
#include "server/redis_url.h"

#include "fleet_fixture.h"
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace rooms::fleet_test {
namespace {

using launch::RedisProcess;

class DirectoryAccess : public FleetTest {
protected:
    std::string AclUrl(const std::string& password = RedisProcess::kAclPassword) const {
        return "unix://" + std::string(RedisProcess::kAclUser) + ":" + password + "@" + redis->SocketPath() +
               "?db=" + std::to_string(kDatabase);
    }
    /// A key file of `contents`, readable by its owner only (unless `mode` says otherwise).
    std::string KeyFile(const std::string& name, const std::string& contents, mode_t mode = 0600) {
        const auto path = std::filesystem::path(::testing::TempDir()) / (name + std::to_string(getpid()));
        std::ofstream(path) << contents;
        chmod(path.c_str(), mode);
        files.push_back(path);
        return path.string();
    }
    void TearDown() override {
        for (const auto& path : files)
            std::filesystem::remove(path);
    }
    std::vector<std::filesystem::path> files;
};

TEST_F(DirectoryAccess, AServerReachesItsDirectoryAsAnAclUserOverAUnixSocketAndTheUserReachesNothingElse) {
    Start("alpha", 1.0, 1.0, [&](RedisDirectoryOptions& o) { o.url = AclUrl(); });
    Start("beta");  // over TCP as the default user, the same database
    ASSERT_TRUE(AllAvailable());
    EXPECT_TRUE(PumpUntil([&] { return FleetIds("alpha") == std::vector<std::string>{"beta"}; }));
    EXPECT_TRUE(PumpUntil([&] { return FleetIds("beta") == std::vector<std::string>{"alpha"}; }));
    const auto registered = LinesOf("alpha", "registered as alpha");
    ASSERT_FALSE(registered.empty());
    EXPECT_EQ(registered.front().find(RedisProcess::kAclPassword), std::string::npos) << registered.front();

    // The user the operator's guide sets up may touch the fleet's keys only.
    RedisLink link(ParseRedisUrl(AclUrl()), 1.0);
    EXPECT_FALSE(IsErrorReply(link.Command({"SET", "runfire:probe", "1"}).get()));
    for (const std::vector<std::string>& outside : {std::vector<std::string>{"SET", "other:key", "1"},
                                                    {"GET", "session:1"},
                                                    {"FLUSHDB"},
                                                    {"CONFIG", "GET", "*"},
                                                    {"KEYS", "*"},
                                                    {"PUBLISH", "other", "x"}})
        EXPECT_TRUE(IsErrorReply(link.Command(outside).get())) << outside.front();
}

TEST_F(DirectoryAccess, AWrongPasswordIsRefusedAndNoPasswordIsEverShown) {
    const std::string wrong = "not-the-password";
    Start("alpha", 1.0, 1.0, [&](RedisDirectoryOptions& o) { o.url = AclUrl(wrong); });
    PumpFor(1.0);
    EXPECT_FALSE(Of("alpha").Available());
    const auto refused = LinesOf("alpha", "AUTH refused");
    ASSERT_FALSE(refused.empty());
    for (const std::string& line : LinesOf("alpha", ""))
        EXPECT_EQ(line.find(wrong), std::string::npos) << line;
    EXPECT_NE(refused.front().find("runfire:***@"), std::string::npos) << refused.front();

    // The password from a file, out of the process list, works; a file others may read is refused.
    Destroy("alpha");
    const std::string file = KeyFile("password", std::string(RedisProcess::kAclPassword) + "\n");
    Start("gamma", 1.0, 1.0, [&](RedisDirectoryOptions& o) {
        o.url = "unix://runfire@" + redis->SocketPath() + "?db=" + std::to_string(kDatabase);
        o.passwordFile = file;
    });
    EXPECT_TRUE(PumpUntil([&] { return Of("gamma").Available(); }));
    const std::string open = KeyFile("open-password", "x\n", 0644);
    EXPECT_THROW(Start("delta", 1.0, 1.0, [&](RedisDirectoryOptions& o) { o.passwordFile = open; }),
                 std::invalid_argument);
}

TEST_F(DirectoryAccess, EntriesNotSignedWithTheFleetsKeyAreIgnored) {
    const std::string key = KeyFile("fleet-key", "0123456789abcdef0123456789abcdef0123456789abcdef");
    const auto signedWith = [&](const std::string& file) {
        return [file](RedisDirectoryOptions& o) { o.keyFile = file; };
    };
    Start("alpha", 1.0, 1.0, signedWith(key));
    Start("beta", 1.0, 1.0, signedWith(key));
    ASSERT_TRUE(AllAvailable());
    ASSERT_TRUE(PumpUntil([&] { return FleetIds("alpha") == std::vector<std::string>{"beta"}; }));

    // Entries written behind the fleet's back: unsigned, and signed with another key, each offering a room whose
    // players it would send elsewhere.
    ServerReport bait;
    bait.capacity = 1024;
    bait.rooms = {{"bait", 1, 2, true, true}};
    const std::string forged = EncodeServer("evil", "203.0.113.9:7777", bait, 1);
    const std::string otherKey = KeyFile("other-key", "another fleet's key, 32 bytes or more");
    const std::string signedElsewhere =
        FleetSigner::FromKeyFile(otherKey).Sign(EncodeServer("evil2", "203.0.113.9:7777", bait, 1));
    (void)Raw({"SET", KeyOf(kServerKeyPrefix, "evil"), forged, "PX", "5000"});
    (void)Raw({"SET", KeyOf(kServerKeyPrefix, "evil2"), signedElsewhere, "PX", "5000"});
    (void)Raw({"PUBLISH", std::string(kFleetChannel), forged});
    (void)Raw({"PUBLISH", std::string(kFleetChannel), signedElsewhere});
    Start("gamma", 1.0, 1.0, signedWith(key));  // reads every entry afresh
    ASSERT_TRUE(PumpUntil([&] { return Of("gamma").Available() && FleetIds("gamma").size() == 2; }));
    PumpFor(0.5);
    for (const char* id : {"alpha", "beta", "gamma"}) {
        for (const FleetServer& server : Of(id).Fleet())
            EXPECT_NE(server.address, "203.0.113.9:7777") << id << " follows " << server.id;
    }
    EXPECT_FALSE(LinesOf("gamma", "not signed with the fleet's key").empty());
    EXPECT_FALSE(LinesOf("alpha", "not signed with the fleet's key").empty());

    // A key file that is short or that others may read is refused before anything connects.
    for (const std::string& bad : {KeyFile("short-key", "too short"), KeyFile("open-key", std::string(40, 'k'), 0644)})
        EXPECT_THROW(Start("delta", 1.0, 1.0, signedWith(bad)), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace rooms::fleet_test
