// One address cannot take every place on the server: hundreds of connects from 127.0.0.2 (full handshakes,
// connections that never say hello, connect commands that are never acknowledged) leave room for a player from
// 127.0.0.1, who connects at once.
#include "platform/net/room_transport.h"
#include "platform/net/wire/sealed_socket.h"
#include "support/launch/launch.h"

#include "recorder.h"
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace rooms::testing {
namespace {

using launch::ServerProcess;
using rt::net::MsgType;
using Clock = std::chrono::steady_clock;

// Used as the peer capacity of the crowd's ENet host, as its number of connects and as the number
// of hand-made datagrams, so each connect has a local peer slot of its own.
constexpr int kConnects = 300;
constexpr const char* kCrowdAddress = "127.0.0.2";

/// Many ENet connections from one ENet host bound to kCrowdAddress; with `hello` each sends its hello once up.
class Crowd {
public:
    Crowd(uint16_t port, bool hello) : hello(hello) {
        enet_initialize();
        ENetAddress local{};
        enet_address_set_host_ip(&local, kCrowdAddress);
        host = enet_host_create(&local, kConnects, 2, 0, 0);
        if (host) rt::net::wire::SealClientHost(host);
        ENetAddress server{};
        enet_address_set_host_ip(&server, "127.0.0.1");
        server.port = port;
        for (int i = 0; host && i < kConnects; ++i)
            enet_host_connect(host, &server, 2, rt::net::kProtocolVersion);
    }
    ~Crowd() {
        if (host) rt::net::DestroyHost(host);
    }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // To be checked before the first Service call, which uses `host` without a null test.
    [[nodiscard]] bool Made() const { return host != nullptr; }

    /// Handles what arrived, without waiting.
    void Service() {
        ENetEvent event;
        // A timeout of 0 makes each call return at once. The loop ends when no event is left (0)
        // or on an error (negative).
        while (enet_host_service(host, &event, 0) > 0) {
            // Without `hello` the connection stays up at the ENet level while the application
            // protocol never starts.
            if (event.type == ENET_EVENT_TYPE_CONNECT && hello) {
                const auto bytes = rt::net::Encode(
                    {MsgType::Hello, {{"app", rt::net::kApplicationName}, {"build", "crowd"}, {"nick", "c"}}});
                enet_peer_send(event.peer, 0,
                               enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
            }
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                const auto decoded = rt::net::Decode(
                    std::string_view(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength),
                    rt::net::Direction::ToClient);
                // Only a welcome counts as a place won. Connections that came up but got no
                // welcome, and packets that do not decode, leave the count alone.
                if (decoded.message && decoded.message->type == MsgType::Welcome) ++welcomes;
                // A received packet belongs to the receiver. It is freed after the decoding
                // because the string_view handed to Decode points into its data.
                enet_packet_destroy(event.packet);
            }
        }
        enet_host_flush(host);
    }

    int welcomes = 0;

private:
    bool hello = false;
    ENetHost* host = nullptr;
};

/// ENet connect commands sent from kCrowdAddress by hand, each with its own connect id, whose answers are never
/// read: each would hold a half-open place on the server until it timed out.
void SendUnansweredConnects(uint16_t port) {
    // One socket sends everything, so all the datagrams share one source address and port.
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, kCrowdAddress, &local.sin_addr);
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    for (int i = 0; i < kConnects; ++i) {
        ENetProtocolHeader header{};
        // The maximum peer id marks a sender that has no peer on the server yet. The flag says
        // that sentTime follows; without it ENet would take the header to end after peerID and
        // read the command two bytes too early.
        header.peerID =
            ENET_HOST_TO_NET_16(static_cast<uint16_t>(static_cast<unsigned>(ENET_PROTOCOL_MAXIMUM_PEER_ID) |
                                                      static_cast<unsigned>(ENET_PROTOCOL_HEADER_FLAG_SENT_TIME)));
        header.sentTime = ENET_HOST_TO_NET_16(static_cast<uint16_t>(i));
        ENetProtocolConnect connect{};
        connect.header.command = static_cast<uint8_t>(static_cast<unsigned>(ENET_PROTOCOL_COMMAND_CONNECT) |
                                                      static_cast<unsigned>(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE));
        // Channel 0xFF is ENet's number for commands about the connection itself, and the reliable
        // numbering of a new connection starts at 1.
        connect.header.channelID = 0xFF;
        connect.header.reliableSequenceNumber = ENET_HOST_TO_NET_16(1);
        connect.outgoingPeerID = ENET_HOST_TO_NET_16(static_cast<uint16_t>(i));
        // 0xFF says that there is no earlier session, which leaves the choice of session ids to
        // the server.
        connect.incomingSessionID = 0xFF;
        connect.outgoingSessionID = 0xFF;
        connect.mtu = ENET_HOST_TO_NET_32(ENET_HOST_DEFAULT_MTU);
        connect.windowSize = ENET_HOST_TO_NET_32(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
        connect.channelCount = ENET_HOST_TO_NET_32(2);
        connect.packetThrottleInterval = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_INTERVAL);
        connect.packetThrottleAcceleration = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
        connect.packetThrottleDeceleration = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_DECELERATION);
        // ENet takes a connect with the same address, port and connect id as a pending one for a
        // resend. Distinct ids, 0x5000 to 0x512B, make these 300 separate connection attempts.
        connect.connectID = ENET_HOST_TO_NET_32(static_cast<uint32_t>(0x5000 + i));
        // Travels in the same field as the last argument of enet_host_connect in Crowd, so these
        // connects announce the same protocol version.
        connect.data = ENET_HOST_TO_NET_32(rt::net::kProtocolVersion);
        // ENet expects the command directly behind the header, so both are copied into one buffer
        // without a gap.
        char datagram[sizeof header + sizeof connect];
        std::memcpy(datagram, &header, sizeof header);
        std::memcpy(datagram + sizeof header, &connect, sizeof connect);
        ASSERT_EQ(sendto(sock, datagram, sizeof datagram, 0, reinterpret_cast<const sockaddr*>(&server), sizeof server),
                  static_cast<ssize_t>(sizeof datagram));
    }
    close(sock);
}

// How far each connection of the crowd gets: through the hello, only through ENet's own connect,
// or not even that far.
enum class Flood { Handshakes, NoHello, UnansweredConnects };

// One flood against one server configuration. `serverArgs` go to the server's command line, and
// `mostWelcomes` of 0 also switches off the check that the crowd got in at all.
struct Case {
    const char* what;
    Flood flood;
    std::vector<std::string> serverArgs;
    int mostWelcomes;  // to the crowd's address
};

TEST(AddressLimits, AnotherAddressConnectsAtOnceWhileOneAddressFloodsTheServer) {
    // In the second case, for example, 300 connects meet a limit of 5, so between 1 and 5 welcomes
    // are accepted.
    const Case cases[] = {
        {"full handshakes", Flood::Handshakes, {}, static_cast<int>(rt::net::kDefaultPeersPerAddress)},
        {"full handshakes under a lower limit", Flood::Handshakes, {"--max-peers-per-address", "5"}, 5},
        {"connections without a hello", Flood::NoHello, {}, 0},
        // Beyond the server's waiting places, were they not also bounded per address.
        {"connections without a hello under a high address limit",
         Flood::NoHello,
         {"--max-peers-per-address", "100"},
         0},
        {"unanswered connect commands", Flood::UnansweredConnects, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case, so places taken by one flood cannot affect the next. The
        // crowd is declared after it and is therefore destroyed first.
        ServerProcess server(c.serverArgs);
        std::unique_ptr<Crowd> crowd;
        if (c.flood == Flood::UnansweredConnects) SendUnansweredConnects(server.Port());
        if (c.flood != Flood::UnansweredConnects) {
            crowd = std::make_unique<Crowd>(server.Port(), c.flood == Flood::Handshakes);
            ASSERT_TRUE(crowd->Made()) << "cannot bind " << kCrowdAddress;
        }
        // The crowd takes what it can for a second, and keeps its connections up while the player connects.
        const auto serviceCrowd = [&] {
            if (crowd) crowd->Service();
        };
        launch::PumpUntil(
            serviceCrowd, [] { return false; }, 1.0);
        if (crowd) {
            EXPECT_LE(crowd->welcomes, c.mostWelcomes);
            // Keeps the upper bound from passing merely because no handshake of the crowd ever
            // worked.
            if (c.mostWelcomes > 0) {
                EXPECT_GT(crowd->welcomes, 0);
            }
        }

        Recorder player("Ann");
        ASSERT_TRUE(player.client.Connect(server.Address(), "test"));
        // The wait also ends when the player is disconnected, so a refusal shows without using up
        // the 2 seconds. A true result alone does not prove a connection; the two checks after it
        // do.
        EXPECT_TRUE(launch::PumpUntil(
            [&] {
                serviceCrowd();
                player.client.Poll();
            },
            [&] { return player.client.IsConnected() || !player.disconnects.empty(); }, 2.0));
        EXPECT_TRUE(player.client.IsConnected());
        EXPECT_TRUE(player.disconnects.empty());
    }
}

}  // namespace
}  // namespace rooms::testing
