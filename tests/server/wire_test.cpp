// What an attacker on the path or beside it can do to a real runfire-rooms: read what a member sends and is sent
// (a sniffer on loopback: the test's relay), and forge ENet's goodbye and disconnect from a member's own address
// and port (the relay's socket for that member, which the server takes for the member).
#include "platform/net/wire/sealed_socket.h"
#include "server/server_key_file.h"
#include "support/launch/launch.h"

#include "attack_transport.h"
#include "raw_peer.h"
#include "recorder.h"
#include "tcp_relay.h"
#include "test_certificate.h"
#include "udp_relay.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace rooms::testing {
namespace {

using launch::PumpUntil;
using launch::ServerProcess;
using rt::net::MsgType;
using rt::testing::Contains;
using rt::testing::UdpRelay;

TEST(SealedWire, ASnifferOnThePathReadsNoNicknameRoomNameOrSecret) {
    ServerProcess server;
    UdpRelay relay{server.Port()};
    const std::string nick = "Sniffable-Nick";
    const std::string room = "hidden-room-name";

    RawPeer ben(relay.Port());
    ASSERT_TRUE(ben.WaitConnected());
    ben.Send(MsgType::Hello, {{"app", rt::net::kApplicationName}, {"build", "test"}, {"nick", nick}});
    ASSERT_TRUE(ben.WaitFor(MsgType::Welcome));
    ben.Send(MsgType::CreateRoom, {{"room", room}, {"listed", false}, {"open", true}, {"max", 2}});
    const auto joined = ben.WaitFor(MsgType::Joined);
    ASSERT_TRUE(joined);
    const std::string secret = joined->body.at("secret").get<std::string>();
    ASSERT_GE(secret.size(), 16u);

    // The secret also travels towards the server: a second connection takes the seat back with it.
    RawPeer again(relay.Port());
    ASSERT_TRUE(again.WaitConnected());
    again.Send(MsgType::Hello, {{"app", rt::net::kApplicationName}, {"build", "test"}, {"nick", nick}});
    ASSERT_TRUE(again.WaitFor(MsgType::Welcome));
    again.Send(MsgType::RejoinRoom, {{"room", room}, {"actor", joined->body.at("actor")}, {"secret", secret}});
    again.background = [&] { ben.Pump(0.0); };
    EXPECT_TRUE(again.WaitFor(MsgType::Joined));

    const auto seen = relay.Seen();
    ASSERT_GT(seen.size(), 10u);
    EXPECT_FALSE(Contains(seen, nick));
    EXPECT_FALSE(Contains(seen, room));
    EXPECT_FALSE(Contains(seen, secret));
    EXPECT_FALSE(Contains(seen, secret.substr(0, 8)));
}

// A busy server's datagrams of acknowledgements alone wait up to 16 ms for the next datagram to their peer: with
// nothing else to send that peer, they still leave. Held for good, only the server's ping would carry them, half a
// second after the member last sent anything (ENet resending the message meanwhile).
TEST(SealedWire, WhatAMemberSendsIsAcknowledgedWhenTheServerHasNothingToAnswer) {
    ServerProcess server;
    RawPeer ben(server.Port());
    ASSERT_TRUE(ben.WaitConnected());
    ASSERT_TRUE(ben.Handshake());
    ASSERT_TRUE(ben.WaitAcknowledged());
    for (int i = 0; i < 3; ++i) {
        ben.Send(MsgType::SetNickname, {{"nick", "Ben" + std::to_string(i)}});  // answered with nothing
        EXPECT_TRUE(ben.WaitAcknowledged(0.3)) << i;
    }
    EXPECT_TRUE(ben.received.empty());
    EXPECT_FALSE(ben.Disconnected());
}

// ENet's disconnect command as an attacker makes it: the peer id with a session guessed, no sent time, and the
// disconnect data (10 bytes).
std::vector<uint8_t> ForgedDisconnect(uint16_t peerId, uint16_t session, uint32_t data) {
    const uint16_t header = static_cast<uint16_t>(peerId | (session << 12));
    return {static_cast<uint8_t>(header >> 8),
            static_cast<uint8_t>(header),
            4,  // disconnect
            0xFF,
            0,
            0,
            static_cast<uint8_t>(data >> 24),
            static_cast<uint8_t>(data >> 16),
            static_cast<uint8_t>(data >> 8),
            static_cast<uint8_t>(data)};
}

struct ForgeryCase {
    const char* name;
    uint32_t data;
    friend void PrintTo(const ForgeryCase& c, std::ostream* os) { *os << c.name; }
};

class ForgedEnd : public ::testing::TestWithParam<ForgeryCase> {};

TEST_P(ForgedEnd, FromTheMembersAddressAndPortLeavesItInTheRoom) {
    ServerProcess server;
    UdpRelay relay{server.Port()};
    Recorder ann("Ann");
    Recorder ben("Ben");
    const auto pump = [&](const std::function<bool()>& done, double seconds) {
        return PumpUntil(
            [&] {
                ann.client.Poll();
                ben.client.Poll();
            },
            done, seconds);
    };
    ASSERT_TRUE(ann.Connect(server.Address()));
    ASSERT_TRUE(ben.Connect(relay.Address()));
    ann.client.CreateRoom("forged", {true, true, 2});
    ASSERT_TRUE(ann.WaitInRoom());
    ben.client.JoinRoom("forged");
    ASSERT_TRUE(ben.WaitInRoom());
    ASSERT_TRUE(pump([&] { return ann.client.Members().size() == 2; }, 3.0));

    // Every peer id a small server hands out, with every session: 256 datagrams.
    for (uint16_t peerId = 0; peerId < 64; ++peerId) {
        for (uint16_t session = 0; session < 4; ++session)
            relay.SendAsClient(0, ForgedDisconnect(peerId, session, GetParam().data));
    }
    pump([] { return false; }, 2.0);

    EXPECT_TRUE(ann.playerLeft.empty());
    EXPECT_EQ(ann.client.Members().size(), 2u);
    EXPECT_TRUE(ben.client.InRoom());
    EXPECT_TRUE(ben.disconnects.empty());
    // Still a member both ways: a property Ben sets reaches Ann.
    ben.client.SetPlayerProperties({{"itemIndex", 4}});
    EXPECT_TRUE(pump([&] { return !ann.playerProps.empty(); }, 3.0));
}

// A server with a key file: a client that pins its key gets in, one that pins another key never finishes the
// handshake and is told so; the file is made owner-only on the first start and read again on the next.
TEST(SealedWire, AClientPinningTheServersKeyGetsInAndOnePinningAnotherDoesNot) {
    const auto folder = std::filesystem::temp_directory_path() / ("runfire-key-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string keyFile = (folder / "server.key").string();
    const auto key = LoadOrMakeServerKey(keyFile);
    EXPECT_EQ(std::filesystem::status(keyFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ServerProcess server({"--key-file", keyFile});
    struct Case {
        const char* name;
        rt::net::wire::PublicKey pinned;
        bool in;
    };
    for (const Case& c : {Case{"another key", rt::net::wire::ServerKey::Generate().publicKey, false},
                          Case{"its key", key.publicKey, true}}) {
        rt::RoomClientOptions options = Recorder::Options();
        options.serverKey = rt::net::wire::KeyText(c.pinned);
        Recorder client("pinner", options);
        ASSERT_TRUE(client.client.Connect(server.Address(), "test")) << c.name;
        EXPECT_TRUE(PumpUntil([&] { client.client.Poll(); },
                              [&] { return client.client.IsConnected() || !client.disconnects.empty(); }, 2.0))
            << c.name;
        EXPECT_EQ(client.client.IsConnected(), c.in) << c.name;
        // Refused at once, in a sentence: the connect does not wait for its timeout.
        EXPECT_EQ(client.disconnects,
                  c.in ? std::vector<std::string>{} : std::vector<std::string>{rt::net::kServerKeyRefusedText})
            << c.name;
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(SealedWire, ForgedEnd,
                         ::testing::Values(ForgeryCase{"Goodbye", rt::net::kGoodbye}, ForgeryCase{"Disconnect", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// How a client trusts the test's certificate, and the options of a server that serves wss:// with it.
rt::net::WebSocketOptions Trusting(const rt::testing::TestCertificate& certificate) {
    rt::net::WebSocketOptions options;
    options.secure = true;
    options.trustedCertificate = certificate.Certificate().string();
    return options;
}
std::vector<std::string> ServingWss(const rt::testing::TestCertificate& certificate) {
    return {"--websocket-cert", certificate.Certificate().string(), "--websocket-key", certificate.Key().string()};
}

// Over WebSocket, TLS is the encryption: a sniffer on the path (a TCP relay) reads the room name and the secret the
// server sends over ws:// (what a client sends is only masked), and nothing of them or the nickname over wss://.
TEST(SealedWire, OverWssASnifferOnThePathReadsNoNicknameRoomNameOrSecret) {
    const rt::testing::TestCertificate certificate;
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "wss" : "ws");
        const AttackTransport via =
            AttackTransport::WebSocket(secure ? Trusting(certificate) : rt::net::WebSocketOptions{});
        ServerProcess server{via.ServerArgs(secure ? ServingWss(certificate) : std::vector<std::string>{})};
        rt::testing::TcpRelay relay{via.webSocketPort};
        const std::string nick = "Sniffable-Nick";
        const std::string room = "hidden-room-name";
        WsPeerOptions peerOptions;
        if (secure) peerOptions.trustedCertificate = certificate.Certificate().string();
        const auto hello = [&](WsPeer& peer) {
            peer.Send(MsgType::Hello, {{"app", rt::net::kApplicationName}, {"build", "test"}, {"nick", nick}});
            return peer.WaitFor(MsgType::Welcome).has_value();
        };
        WsPeer ben(relay.Port(), peerOptions);
        ASSERT_TRUE(ben.WaitConnected() && hello(ben));
        ben.Send(MsgType::CreateRoom, {{"room", room}, {"listed", false}, {"open", true}, {"max", 2}});
        const auto joined = ben.WaitFor(MsgType::Joined);
        ASSERT_TRUE(joined);
        const std::string secret = joined->body.at("secret").get<std::string>();
        // The secret also travels towards the server: a second connection takes the seat back with it.
        WsPeer again(relay.Port(), peerOptions);
        ASSERT_TRUE(again.WaitConnected() && hello(again));
        again.Send(MsgType::RejoinRoom, {{"room", room}, {"actor", joined->body.at("actor")}, {"secret", secret}});
        again.background = [&] { ben.Pump(0.0); };
        EXPECT_TRUE(again.WaitFor(MsgType::Joined));

        const auto seen = relay.Seen();
        const auto sniffed = [&](const std::string& text) { return Contains(seen, text); };
        size_t bytes = 0;
        for (const std::string& way : seen)
            bytes += way.size();
        ASSERT_GT(bytes, 500u) << "the relay carried nothing";
        EXPECT_EQ(sniffed(room), !secure);
        EXPECT_EQ(sniffed(secret), !secure);
        if (!secure) continue;
        EXPECT_FALSE(sniffed(nick));
        EXPECT_FALSE(sniffed(secret.substr(0, 8)));
    }
}

// Where the desktop client pins the server's key, a wss client validates the server's certificate: only the one it
// trusts, for the name it connects to, lets it in.
TEST(SealedWire, AWssClientGetsInOnlyWithTheCertificateItTrustsForTheServersName) {
    const rt::testing::TestCertificate certificate;
    const rt::testing::TestCertificate another;
    const AttackTransport trusting = AttackTransport::WebSocket(Trusting(certificate));
    ServerProcess server{trusting.ServerArgs(ServingWss(certificate))};
    struct Case {
        const char* what;
        const rt::testing::TestCertificate& trusted;
        std::string name;
        bool in;
    };
    for (const Case& c : {Case{"another certificate", another, "", false},
                          Case{"its certificate for another name", certificate, "example.org", false},
                          Case{"its certificate", certificate, "", true}}) {
        AttackTransport via = trusting;
        via.webSocket.trustedCertificate = c.trusted.Certificate().string();
        via.webSocket.serverName = c.name;
        Recorder client("Cat", via.ClientOptions());
        EXPECT_EQ(client.Connect(via.Address(server)), c.in) << c.what;
    }
}

}  // namespace
}  // namespace rooms::testing
