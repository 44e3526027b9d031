// A redirect between two runfire-rooms processes of one fleet (a real Redis) carries the target's public key from its
// signed entry: the real room client reaches the target with that key pinned, refuses an impostor that took over the
// target's port, and a sniffer on both paths of the move reads no seat, secret, nickname or room name.
#include "platform/net/wire/sealed_socket.h"
#include "server/server_key_file.h"

#include "fleet_fixture.h"
#include "raw_peer.h"
#include "recorder.h"
#include "udp_relay.h"
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>

namespace rooms::fleet_test {
namespace {

using rooms::testing::RawPeer;
using rooms::testing::Recorder;
using rt::net::MsgType;
using rt::net::wire::KeyText;
using rt::testing::UdpRelay;
using Json = nlohmann::json;

class RedirectKey : public FleetTest {
protected:
    void SetUp() override {
        FleetTest::SetUp();
        folder = std::filesystem::temp_directory_path() / ("runfire-redirect-key-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    [[nodiscard]] std::string KeyFile(const std::string& name) const { return (folder / name).string(); }

    /// A server of the fleet on `port` (0: free), with its own key file, advertised at `advertise` (empty: where it
    /// listens).
    launch::ServerProcess Server(const std::string& id, uint16_t port = 0, std::string advertise = {},
                                 std::vector<std::string> more = {}) {
        if (port == 0) port = launch::FreeUdpPort();
        if (advertise.empty()) advertise = launch::LoopbackAddress(port);
        std::vector<std::string> args{"--directory",          redis->Url(kDatabase),
                                      "--directory-key-file", redis->KeyFile(),
                                      "--advertise",          advertise,
                                      "--server-id",          id,
                                      "--key-file",           KeyFile(id + ".key")};
        args.insert(args.end(), more.begin(), more.end());
        return launch::ServerProcess(args, launch::BuiltServerBinary(), launch::ServerPlace{{}, "127.0.0.1", port});
    }
    /// The public key of server `id` as its key file holds it (made now when missing).
    [[nodiscard]] std::string PublicKey(const std::string& id) const {
        return KeyText(LoadOrMakeServerKey(KeyFile(id + ".key")).publicKey);
    }

    std::filesystem::path folder;
};

/// The host makes `room` on the server at `hostAt`, and the watcher, in the lobby of the server at `watcherAt`, sees
/// it listed; the servers register in the background, so the first creates may be refused.
bool MadeAndListed(Recorder& host, const std::string& hostAt, Recorder& watcher, const std::string& watcherAt,
                   const std::string& room) {
    if (!host.Connect(hostAt) || !watcher.Connect(watcherAt)) return false;
    const bool made = launch::PumpUntil([] {},
                                        [&] {
                                            host.joinFailures.clear();
                                            host.client.CreateRoom(room, {true, true, 2});
                                            return host.WaitInRoom();
                                        },
                                        6.0, std::chrono::milliseconds(100));
    watcher.client.JoinLobby();
    return made && launch::PumpUntil([&] { watcher.client.Poll(); },
                                     [&] {
                                         const auto& rooms = watcher.client.Rooms();
                                         return std::any_of(rooms.begin(), rooms.end(),
                                                            [&](const rt::RoomListing& r) { return r.name == room; });
                                     },
                                     kPatienceSeconds);
}

using rt::testing::Contains;

/// True when a datagram holds a run of 32 hex digits: what a seat token looks like in the clear.
bool HoldsHexRun(const std::vector<std::vector<uint8_t>>& datagrams) {
    const std::regex run("[0-9a-fA-F]{32}");
    return std::any_of(datagrams.begin(), datagrams.end(), [&](const std::vector<uint8_t>& d) {
        return std::regex_search(std::string(d.begin(), d.end()), run);
    });
}

TEST_F(RedirectKey, ARedirectCarriesTheTargetsKeyAndTheClientJoinsThereWithItPinned) {
    launch::ServerProcess first = Server("first");
    launch::ServerProcess second = Server("second");
    Recorder host("Host");
    Recorder ben("Ben");
    ASSERT_TRUE(MadeAndListed(host, first.Address(), ben, second.Address(), "duel"));

    // What the second server sends: the first's address and the key its key file holds.
    RawPeer raw(second.Port());
    ASSERT_TRUE(raw.Handshake());
    raw.Send(MsgType::JoinRoom, {{"room", "duel"}});
    const auto redirect = raw.WaitForRoomAnswer();
    ASSERT_TRUE(redirect && redirect->type == MsgType::Redirect) << (redirect ? redirect->body.dump() : "none");
    EXPECT_EQ(redirect->body["address"], first.Address());
    EXPECT_EQ(redirect->body.value("key", ""), PublicKey("first"));

    // The real client follows it and plays there.
    ben.client.JoinRoom("duel");
    ASSERT_TRUE(ben.WaitInRoom()) << ::testing::PrintToString(ben.joinFailures);
    EXPECT_EQ(ben.client.ServerAddress(), first.Address());
    EXPECT_TRUE(launch::PumpUntil([&] { host.client.Poll(); }, [&] { return host.client.Members().size() == 2; }));
}

TEST_F(RedirectKey, AnImpostorAtTheTargetsAddressIsRefusedWithASentenceAndThePlayerStaysInTheLobby) {
    // The first server's entry outlives it for a while: long enough to be redirected to a port someone else took.
    const uint16_t firstPort = launch::FreeUdpPort();
    launch::ServerProcess first = Server("first", firstPort, {}, {"--directory-ttl", "15"});
    launch::ServerProcess second = Server("second");
    // The host reaches the first server through a relay: this process trusts keys per address, and Ben, as a player
    // elsewhere would, has never seen the first server's address before the redirect.
    UdpRelay hostPath(firstPort);
    Recorder host("Host");
    Recorder ben("Ben");
    ASSERT_TRUE(MadeAndListed(host, hostPath.Address(), ben, second.Address(), "duel"));

    // The first server dies without a word to the fleet, and a server with another key takes its port.
    ASSERT_EQ(kill(first.Pid(), SIGKILL), 0);
    ASSERT_TRUE(first.Wait(std::chrono::seconds(3)));
    launch::ServerProcess impostor({"--key-file", KeyFile("impostor.key")}, launch::BuiltServerBinary(),
                                   launch::ServerPlace{{}, "127.0.0.1", firstPort});

    ben.client.JoinRoom("duel");
    ASSERT_TRUE(launch::PumpUntil([&] { ben.client.Poll(); }, [&] { return !ben.joinFailures.empty(); }, 5.0));
    EXPECT_EQ(ben.joinFailures.front(), "The room's server at " + launch::LoopbackAddress(firstPort) +
                                            " did not show the key it must show: it may not be the server it claims "
                                            "to be");
    EXPECT_EQ(ben.joined, 0);
    EXPECT_TRUE(ben.disconnects.empty());
    EXPECT_EQ(ben.client.ServerAddress(), second.Address());
    EXPECT_TRUE(ben.client.InLobby());
}

TEST_F(RedirectKey, ASnifferOnBothPathsOfAMoveReadsNoSeatSecretNicknameOrRoomName) {
    // Each server is reached through a relay that records what passes: the first is advertised at its relay's
    // address, so the redirect sends the client through it.
    const uint16_t firstPort = launch::FreeUdpPort();
    UdpRelay toFirst(firstPort);
    launch::ServerProcess first = Server("first", firstPort, toFirst.Address());
    launch::ServerProcess second = Server("second");
    UdpRelay toSecond(second.Port());
    const std::string room = "hidden-room-name";
    Recorder host("Hidden-Host-Nick");
    Recorder ben("Sniffable-Nick");
    ASSERT_TRUE(MadeAndListed(host, first.Address(), ben, toSecond.Address(), room));

    ben.client.JoinRoom(room);
    ASSERT_TRUE(ben.WaitInRoom()) << ::testing::PrintToString(ben.joinFailures);
    ASSERT_EQ(ben.client.ServerAddress(), toFirst.Address());
    const std::string secret = ben.client.Ticket().secret;
    ASSERT_GE(secret.size(), 16u);
    ASSERT_TRUE(Recorder::Barrier({&host, &ben}));

    for (const UdpRelay* relay : {&toSecond, &toFirst}) {
        const auto seen = relay->Seen();
        ASSERT_GT(seen.size(), 5u);
        EXPECT_FALSE(HoldsHexRun(seen));  // the seat, and the key the redirect carried
        EXPECT_FALSE(Contains(seen, secret.substr(0, 8)));
        EXPECT_FALSE(Contains(seen, "Sniffable-Nick"));
        EXPECT_FALSE(Contains(seen, "Hidden-Host-Nick"));
        EXPECT_FALSE(Contains(seen, room));
    }
}

}  // namespace
}  // namespace rooms::fleet_test
