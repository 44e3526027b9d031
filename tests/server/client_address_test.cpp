// The local address a room client sends from: load tests spread their clients over loopback addresses, so that a
// server's per-address limits hold for them as for players behind different addresses.
#include "platform/net/room_client.h"
#include "platform/net/room_transport.h"
#include "platform/net/wire/sealed_socket.h"
#include "support/launch/launch.h"

#include "recorder.h"
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rooms::testing {
namespace {

using launch::PumpUntil;

/// A bare ENet host on 127.0.0.1, standing where the room server stands: it reports the address a connection
/// comes from, as the server's ENet host sees it.
class ListeningHost {
public:
    ListeningHost() {
        enet_initialize();
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = launch::FreeUdpPort();
        host = enet_host_create(&address, 4, 2, 0, 0);
        if (host) port = address.port;
        if (host) rt::net::wire::SealServerHost(host, rt::net::wire::ServerKey::Generate());
    }
    ~ListeningHost() {
        if (host) rt::net::DestroyHost(host);
    }
    ListeningHost(const ListeningHost&) = delete;
    ListeningHost& operator=(const ListeningHost&) = delete;

    [[nodiscard]] bool Listening() const { return host != nullptr; }
    [[nodiscard]] std::string Address() const { return launch::LoopbackAddress(port); }

    /// Serves once without waiting; remembers where the first connection came from.
    void Poll() {
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT && !from) {
                char text[INET_ADDRSTRLEN] = {};
                in_addr raw{};
                raw.s_addr = event.peer->address.host;  // network byte order, as inet_ntop wants it
                if (inet_ntop(AF_INET, &raw, text, sizeof text)) from = text;
            }
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
    }

    std::optional<std::string> from;

private:
    _ENetHost* host = nullptr;
    uint16_t port = 0;
};

rt::RoomClientOptions BoundTo(const std::string& address) {
    rt::RoomClientOptions options = Recorder::Options();
    options.bindAddress = address;
    return options;
}

TEST(ClientAddress, TheConnectionComesFromTheBoundAddress) {
    struct Case {
        std::string bind;
        std::string seenFrom;
    };
    for (const Case& c : {Case{"", "127.0.0.1"}, Case{"127.0.0.2", "127.0.0.2"}, Case{"127.0.0.33", "127.0.0.33"}}) {
        SCOPED_TRACE("bound to '" + c.bind + "'");
        ListeningHost server;
        ASSERT_TRUE(server.Listening());
        rt::RoomClient client(nullptr, BoundTo(c.bind));
        ASSERT_TRUE(client.Connect(server.Address(), "test"));
        ASSERT_TRUE(PumpUntil(
            [&] {
                client.Poll();
                server.Poll();
            },
            [&] { return server.from.has_value(); }, 3.0));
        EXPECT_EQ(*server.from, c.seenFrom);
    }
}

TEST(ClientAddress, AnAddressThatCannotBeBoundFailsTheConnectAndTheClientStaysDisconnected) {
    // Not an IPv4 address; a name (the bind takes addresses only); an address of no interface here (TEST-NET-1).
    for (const std::string bad : {"127.0.0", "localhost", "192.0.2.1"}) {
        SCOPED_TRACE(bad);
        rt::RoomClient client(nullptr, BoundTo(bad));
        EXPECT_FALSE(client.Connect("127.0.0.1:7", "test"));
        EXPECT_EQ(client.State(), rt::RoomClientState::Disconnected);
    }
}

TEST(ClientAddress, TheRealServerCountsEachClientUnderItsBoundAddressAndServesIt) {
    // One connection an address: a second client bound to the same address gets no answer, one bound to another
    // address gets in.
    launch::ServerProcess server({"--max-peers-per-address", "1"});
    Recorder ann("Ann");
    Recorder ben("Ben", BoundTo("127.0.0.2"));
    rt::RoomClientOptions sameAddress = BoundTo("127.0.0.2");
    sameAddress.connectTimeout = 1.0;
    Recorder cid("Cid", sameAddress);
    Recorder dan("Dan", BoundTo("127.0.0.3"));
    ASSERT_TRUE(ann.Connect(server.Address()));
    ASSERT_TRUE(ben.Connect(server.Address()));
    EXPECT_FALSE(cid.Connect(server.Address()));
    ASSERT_EQ(cid.disconnects.size(), 1U);
    EXPECT_NE(cid.disconnects[0].find("no room server answers"), std::string::npos) << cid.disconnects[0];
    EXPECT_TRUE(dan.Connect(server.Address()));

    ann.client.CreateRoom("duel", rt::RoomOptions{true, true, 2});
    ASSERT_TRUE(ann.WaitInRoom());
    ben.client.JoinRoom("duel");
    ASSERT_TRUE(ben.WaitInRoom());
    const auto both = [&] {
        ann.client.Poll();
        ben.client.Poll();
    };
    ann.client.Rpc(5, "Hit", {25}, false);
    ASSERT_TRUE(PumpUntil(both, [&] { return !ben.rpcs.empty(); }));
    EXPECT_EQ(ben.rpcs[0].name, "Hit");
    EXPECT_EQ(rt::net::AsInt(ben.rpcs[0].args.at(0)), 25);
    EXPECT_EQ(ben.rpcs[0].sender, ann.client.LocalActor());
}

}  // namespace
}  // namespace rooms::testing
