// A fleet that serves browsers too: a peer asking one server for a room another holds is sent to that server's
// address on the peer's own transport, a browser to its WebSocket, and a browser is not sent where it cannot go.
#include "fleet_clients.h"
#include "fleet_servers.h"
#include "raw_peer.h"
#include "tcp_relay.h"
#include "test_certificate.h"
#include "ws_peer.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace rooms::testing {
namespace {

using rt::net::ErrorCode;
using rt::net::MsgType;

TEST(Fleet, APeerIsRedirectedToTheRoomsServerOnItsOwnTransport) {
    FleetServers fleet(3, {}, 2);  // s2 serves no WebSocket
    auto ann = InRoom("ann", fleet.Address(0), "duel");
    ASSERT_TRUE(ann);
    auto lobby = InLobby("watcher", fleet.Address(1));
    ASSERT_TRUE(lobby && WaitListing(*lobby, "duel"));

    RawPeer desktop(fleet.Port(1));
    ASSERT_TRUE(desktop.Handshake());
    desktop.Send(MsgType::JoinRoom, {{"room", "duel"}});
    const auto toUdp = desktop.WaitForRoomAnswer();
    ASSERT_TRUE(toUdp && toUdp->type == MsgType::Redirect);
    EXPECT_EQ(toUdp->body["address"], fleet.Address(0));

    WsPeer browser(fleet.WebSocketPort(1));
    ASSERT_TRUE(browser.Handshake());
    browser.Send(MsgType::JoinRoom, {{"room", "duel"}});
    const auto toWebSocket = browser.WaitForRoomAnswer();
    ASSERT_TRUE(toWebSocket && toWebSocket->type == MsgType::Redirect);
    EXPECT_EQ(toWebSocket->body["address"], "ws://127.0.0.1:" + std::to_string(fleet.WebSocketPort(0)) + "/");
    // The seat admits the browser there.
    WsPeer there(fleet.WebSocketPort(0));
    ASSERT_TRUE(there.Handshake());
    there.Send(MsgType::JoinRoom, {{"room", "duel"}, {"seat", toWebSocket->body["seat"]}});
    const auto joined = there.WaitForRoomAnswer();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->type, MsgType::Joined) << joined->body.dump();
    EXPECT_TRUE(launch::PumpUntil([&] { ann->client.Poll(); }, [&] { return ann->client.Members().size() == 2; }));

    // A room on the server without a WebSocket: the browser hears it cannot get there.
    auto cid = InRoom("cid", fleet.Address(2), "native");
    ASSERT_TRUE(cid && WaitListing(*lobby, "native"));
    WsPeer stranded(fleet.WebSocketPort(1));
    ASSERT_TRUE(stranded.Handshake());
    stranded.Send(MsgType::JoinRoom, {{"room", "native"}});
    const auto refused = stranded.WaitForRoomAnswer();
    ASSERT_TRUE(refused && refused->type == MsgType::JoinFailed);
    EXPECT_EQ(refused->body["code"].get<int>(), static_cast<int>(ErrorCode::NoSuchRoom));
    EXPECT_EQ(refused->body["text"], "the server of \"native\" takes no browsers");
}

// Over wss:// a sniffer on both paths of a browser's move (TCP relays to each server) reads nothing of what the
// redirect carries or the join at the room's server shows: the seat, the room, the nickname, the secret.
TEST(Fleet, OverWssASnifferOnBothPathsOfABrowsersMoveReadsNoSeatRoomNicknameOrSecret) {
    const rt::testing::TestCertificate certificate;
    FleetServers fleet(2, {}, 2, &certificate);
    const std::string room = "hidden-duel-room";
    const std::string nick = "Sniffable-Browser";
    auto ann = InRoom("ann", fleet.Address(0), room);
    ASSERT_TRUE(ann);
    auto lobby = InLobby("watcher", fleet.Address(1));
    ASSERT_TRUE(lobby && WaitListing(*lobby, room));
    rt::testing::TcpRelay toFirst{fleet.WebSocketPort(1)};
    rt::testing::TcpRelay toRoom{fleet.WebSocketPort(0)};
    WsPeerOptions wss;
    wss.trustedCertificate = certificate.Certificate().string();
    const auto hello = [&](WsPeer& peer) {
        peer.background = [&] { ann->client.Poll(); };
        peer.Send(MsgType::Hello, {{"app", rt::net::kApplicationName}, {"build", "test"}, {"nick", nick}});
        return peer.WaitFor(MsgType::Welcome).has_value();
    };

    WsPeer browser(toFirst.Port(), wss);
    ASSERT_TRUE(hello(browser));
    browser.Send(MsgType::JoinRoom, {{"room", room}});
    const auto redirect = browser.WaitForRoomAnswer();
    ASSERT_TRUE(redirect && redirect->type == MsgType::Redirect);
    const std::string seat = redirect->body["seat"].get<std::string>();
    WsPeer there(toRoom.Port(), wss);
    ASSERT_TRUE(hello(there));
    there.Send(MsgType::JoinRoom, {{"room", room}, {"seat", seat}});
    const auto joined = there.WaitForRoomAnswer();
    ASSERT_TRUE(joined && joined->type == MsgType::Joined);
    const std::string secret = joined->body["secret"].get<std::string>();

    for (const rt::testing::TcpRelay* relay : {&toFirst, &toRoom}) {
        const auto seen = relay->Seen();
        size_t bytes = 0;
        for (const std::string& way : seen)
            bytes += way.size();
        ASSERT_GT(bytes, 1000u) << "the path to port " << relay->Port() << " carried no TLS session";
        for (const std::string& text : {seat, seat.substr(0, 8), room, nick, secret}) {
            EXPECT_FALSE(rt::testing::Contains(seen, text))
                << "the sniffer read \"" << text << "\" on the path to port " << relay->Port();
        }
    }
}

}  // namespace
}  // namespace rooms::testing
