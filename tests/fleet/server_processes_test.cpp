// Two runfire-rooms processes sharing a real Redis act as one service: one lobby, names unique across them, a join
// sent to the server that holds the room, and creates refused while the directory is out of reach.
#include "server/room_server.h"

#include "fleet_fixture.h"
#include "raw_peer.h"

namespace rooms::fleet_test {
namespace {

using rooms::testing::RawPeer;
using rt::net::ErrorCode;
using rt::net::Message;
using rt::net::MsgType;
using Json = nlohmann::json;

/// runfire-rooms on a free port of 127.0.0.1, one of the fleet in `url` with the key in `keyFile`, advertised where it
/// listens.
launch::ServerProcess FleetServer(const std::string& url, const std::string& keyFile, const std::string& id) {
    const uint16_t port = launch::FreeUdpPort();
    return launch::ServerProcess({"--directory", url, "--directory-key-file", keyFile, "--advertise",
                                  launch::LoopbackAddress(port), "--server-id", id},
                                 launch::BuiltServerBinary(), launch::ServerPlace{{}, "127.0.0.1", port});
}

/// Sends a room request and waits for its answer: a Joined, a JoinFailed or a Redirect.
std::optional<Message> Answer(RawPeer& peer, MsgType type, const Json& body) {
    peer.Send(type, body);
    return peer.WaitForRoomAnswer();
}

Json Create(const std::string& room) {
    return {{"room", room}, {"listed", true}, {"open", true}, {"max", 2}};
}

/// Whether the lobby's room lists so far name `room`.
bool Listed(RawPeer& lobby, const std::string& room) {
    lobby.Pump(0.02);
    for (const Message& message : lobby.received)
        if (message.type == MsgType::RoomList)
            for (const Json& listing : message.body["rooms"])
                if (listing["room"] == room && !listing.value("removed", false)) return true;
    return false;
}

TEST_F(FleetTest, TwoServerProcessesAreOneServiceThroughRedis) {
    launch::ServerProcess first = FleetServer(redis->Url(kDatabase), redis->KeyFile(), "first");
    launch::ServerProcess second = FleetServer(redis->Url(kDatabase), redis->KeyFile(), "second");

    RawPeer creator(first.Port());
    ASSERT_TRUE(creator.Handshake());
    // The servers register in the background: the first create may come before the directory answers.
    std::optional<Message> made;
    ASSERT_TRUE(launch::PumpUntil([] {},
                                  [&] {
                                      made = Answer(creator, MsgType::CreateRoom, Create("duel"));
                                      return made && made->type == MsgType::Joined;
                                  },
                                  6.0, std::chrono::milliseconds(100)))
        << (made ? made->body.dump() : "no answer");

    RawPeer lobby(second.Port());
    ASSERT_TRUE(lobby.Handshake());
    lobby.Send(MsgType::JoinLobby, Json::object());
    ASSERT_TRUE(launch::PumpUntil([] {}, [&] { return Listed(lobby, "duel"); }, kPatienceSeconds));

    // The name is the fleet's: the other server will not make a second "duel".
    RawPeer rival(second.Port());
    ASSERT_TRUE(rival.Handshake());
    const auto refused = Answer(rival, MsgType::CreateRoom, Create("duel"));
    ASSERT_TRUE(refused && refused->type == MsgType::JoinFailed);
    EXPECT_EQ(refused->body["code"], static_cast<int>(ErrorCode::RoomExists)) << refused->body.dump();

    // A join on the other server is sent to the first, whose seat admits the player there.
    const auto redirect = Answer(rival, MsgType::JoinRoom, {{"room", "duel"}});
    ASSERT_TRUE(redirect && redirect->type == MsgType::Redirect) << (redirect ? redirect->body.dump() : "none");
    EXPECT_EQ(redirect->body["address"], first.Address());
    RawPeer arriving(first.Port());  // the same nickname as the rival's ("raw")
    ASSERT_TRUE(arriving.Handshake());
    const auto joined = Answer(arriving, MsgType::JoinRoom, {{"room", "duel"}, {"seat", redirect->body["seat"]}});
    ASSERT_TRUE(joined && joined->type == MsgType::Joined) << (joined ? joined->body.dump() : "none");

    // Without Redis the running room goes on, and a new one cannot be made.
    redis->Stop();
    const auto down = Answer(rival, MsgType::CreateRoom, Create("later"));
    ASSERT_TRUE(down && down->type == MsgType::JoinFailed);
    EXPECT_EQ(down->body["code"], static_cast<int>(ErrorCode::DirectoryDown)) << down->body.dump();
    EXPECT_EQ(down->body["text"], kDirectoryDownText);
}

}  // namespace
}  // namespace rooms::fleet_test
