// What one attacker's requests may cost a real runfire-rooms process: floods of costly requests (a room's replay to
// a joiner, the full room list) and rooms parked from one address, each while a duel on the same server relays a
// call every 20 ms. The duel's round trips are a bound, not a timing of the attack: the attacker runs on a thread of
// its own and the bound (50 ms at the 99th percentile) is two orders of magnitude above the duel's quiet round trip,
// so two loaded cores keep it, while an unbudgeted server takes seconds.
#include "support/launch/launch.h"

#include "attack_transport.h"
#include "raw_peer.h"
#include "recorder.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace rooms::testing {
namespace {

using launch::PumpUntil;
using launch::ServerProcess;
using rt::net::MsgType;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

/// What the operator's guide states a full server may hold resident, in KiB.
constexpr size_t kServerBudgetKiB = 384 * 1024;

size_t ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    size_t value = 0;
    while (status >> key) {
        if (key == "VmRSS:" && status >> value) return value;
        status.ignore(4096, '\n');
    }
    return 0;
}

Json RoomBody(const std::string& room, int max = 2) {
    return {{"room", room}, {"listed", true}, {"open", true}, {"max", max}};
}

/// A duel on the server: Ann calls every 20 ms with an echo (it reaches Ben, then comes back to her).
struct VictimDuel {
    Recorder ann{"Ann"};
    Recorder ben{"Ben"};
    int view = 0;

    bool Start(const std::string& address) {
        if (!ann.Connect(address) || !ben.Connect(address)) return false;
        ann.client.CreateRoom("victim", {true, true, 2});
        if (!ann.WaitInRoom()) return false;
        ben.client.JoinRoom("victim");
        if (!ben.WaitInRoom()) return false;
        view = ann.client.Instantiate("NetworkTemplates/Body", {0, 0, 0}, 0.0f, 0, {});
        return PumpUntil([&] { Poll(); }, [&] { return ben.client.Objects().contains(view); });
    }
    void Poll() {
        ann.client.Poll();
        ben.client.Poll();
    }
    /// Calls for `seconds`; the round trips in milliseconds, and how many calls Ben missed.
    std::pair<std::vector<double>, int> Run(double seconds) {
        std::map<int, Clock::time_point> sent;
        std::vector<double> trips;
        const size_t annBefore = ann.rpcs.size();
        const size_t benBefore = ben.rpcs.size();
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        auto next = Clock::now();
        int seq = 0;
        size_t seen = annBefore;
        while (Clock::now() < end) {
            if (Clock::now() >= next) {
                sent[seq] = Clock::now();
                ann.client.Rpc(view, "Tick", {seq++}, false, true);
                next += std::chrono::milliseconds(20);
            }
            Poll();
            for (; seen < ann.rpcs.size(); ++seen) {
                const int got = rt::net::AsInt(ann.rpcs[seen].args.at(0));
                trips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent[got]).count());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // The last calls' answers.
        PumpUntil([&] { Poll(); }, [&] { return ann.rpcs.size() - annBefore >= static_cast<size_t>(seq); });
        for (; seen < ann.rpcs.size(); ++seen) {
            const int got = rt::net::AsInt(ann.rpcs[seen].args.at(0));
            trips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent[got]).count());
        }
        const int missed = seq - static_cast<int>(ben.rpcs.size() - benBefore);
        return {trips, missed + (seq - static_cast<int>(trips.size()))};
    }
};

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 1e9;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

/// Runs `attack` on a thread of its own (as many connections after one another as it likes, from 127.0.0.5) while
/// the victim duel calls; checks the duel's bound, that nothing of it was lost and the server's memory.
struct Attack {
    std::function<void(const std::atomic<bool>& stop, std::atomic<int>& cutOff)> run;
};

void ExpectDuelHoldsDuring(ServerProcess& server, VictimDuel& duel, const Attack& attack, double seconds) {
    std::atomic<bool> stop = false;
    std::atomic<int> cutOff = 0;
    size_t peakKiB = 0;
    std::thread attacker([&] { attack.run(stop, cutOff); });
    const auto [trips, missed] = duel.Run(seconds);
    peakKiB = ResidentKiB(server.Pid());
    stop = true;
    attacker.join();
    EXPECT_LT(Percentile(trips, 0.99), 50.0) << "the duel's 99th percentile round trip, ms";
    EXPECT_EQ(missed, 0) << "calls of the duel lost";
    EXPECT_GT(cutOff.load(), 0) << "the attacker was never cut off";
    EXPECT_LT(peakKiB, kServerBudgetKiB);
    // The burst's memory is given back: within a few seconds the server is back near where a quiet one is.
    EXPECT_TRUE(PumpUntil([&] { duel.Poll(); }, [&] { return ResidentKiB(server.Pid()) < 48 * 1024; }, 6.0))
        << ResidentKiB(server.Pid()) << " KiB resident after the attack";
}

/// One connection after another from one address over `via` sending `request` about 800 times a second (under the
/// message rate limit), reading what comes back; counts the connections the server cut off.
void Repeat(const AttackTransport& via, const ServerProcess& server, const std::function<void(TestPeer&, int)>& request,
            const std::atomic<bool>& stop, std::atomic<int>& cutOff) {
    while (!stop) {
        const auto made = via.Peer(server, "127.0.0.5");
        TestPeer& peer = *made;
        if (!peer.Handshake()) continue;
        for (int i = 0; !stop && !peer.Disconnected(); ++i) {
            request(peer, i);
            if (i % 8 == 7) {
                peer.Pump(0.0);
                peer.received.clear();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (peer.Disconnected()) ++cutOff;
    }
}

// A peer joining and leaving a room full of calls over and over is cut off by its own cost budget.
void JoinAndLeaveAHeavyRoom(const AttackTransport& via) {
    ServerProcess server{via.ServerArgs()};
    VictimDuel duel;
    ASSERT_TRUE(duel.Start(server.Address()));
    // A room holding as many buffered calls of about 1 KiB as it keeps.
    RawPeer loader(server.Port(), rt::net::kProtocolVersion, "127.0.0.6");
    loader.background = [&] { duel.Poll(); };
    ASSERT_TRUE(loader.Handshake());
    loader.Send(MsgType::CreateRoom, RoomBody("heavy", 16));
    ASSERT_TRUE(loader.WaitFor(MsgType::Joined));
    for (int i = 0; i < 512; ++i)
        loader.Send(MsgType::Rpc,
                    {{"view", 5}, {"name", "Load"}, {"args", {std::string(1000, 'x')}}, {"buffered", true}});
    loader.Pump(0.5);

    Attack attack{[&](const std::atomic<bool>& stop, std::atomic<int>& cutOff) {
        Repeat(
            via, server,
            [](TestPeer& peer, int i) {
                if (i % 2 == 0) {
                    peer.Send(MsgType::JoinRoom, {{"room", "heavy"}});
                } else {
                    peer.Send(MsgType::LeaveRoom, Json::object());
                }
            },
            stop, cutOff);
    }};
    ExpectDuelHoldsDuring(server, duel, attack, 3.0);
}

TEST(Cost, JoiningAndLeavingARoomFullOfCallsIsBudgetedByTheReplaysBytes) {
    JoinAndLeaveAHeavyRoom(AttackTransport::Enet());
}

TEST(Cost, JoiningAndLeavingOverWebSocketIsBudgetedAsOverEnet) {
    JoinAndLeaveAHeavyRoom(AttackTransport::WebSocket());
}

// Four connections of one address asking for the full room list are cut off by the address's cost budget.
void AskForTheFullRoomList(const AttackTransport& via) {
    ServerProcess server{via.ServerArgs()};
    VictimDuel duel;
    ASSERT_TRUE(duel.Start(server.Address()));
    // 256 listed rooms, 16 from each of 16 addresses.
    std::vector<std::unique_ptr<RawPeer>> hosts;
    for (int i = 0; i < 256; ++i) {
        hosts.push_back(std::make_unique<RawPeer>(server.Port(), rt::net::kProtocolVersion,
                                                  "127.0.1." + std::to_string(10 + i / 16)));
        hosts.back()->background = [&] { duel.Poll(); };
        ASSERT_TRUE(hosts.back()->Handshake()) << i;
        hosts.back()->Send(MsgType::CreateRoom, RoomBody("listed room number " + std::to_string(i)));
        ASSERT_TRUE(hosts.back()->WaitFor(MsgType::Joined)) << i;
    }
    Attack attack{[&](const std::atomic<bool>& stop, std::atomic<int>& cutOff) {
        // Four connections at once, each asking at the message rate limit.
        std::vector<std::thread> four;
        for (int k = 0; k < 4; ++k)
            four.emplace_back([&] {
                Repeat(
                    via, server, [](TestPeer& peer, int) { peer.Send(MsgType::JoinLobby, Json::object()); }, stop,
                    cutOff);
            });
        for (auto& t : four)
            t.join();
    }};
    ExpectDuelHoldsDuring(server, duel, attack, 3.0);
}

TEST(Cost, AskingForTheFullRoomListIsBudgetedByItsBytes) {
    AskForTheFullRoomList(AttackTransport::Enet());
}

TEST(Cost, AskingForTheFullRoomListOverWebSocketIsBudgetedAsOverEnet) {
    AskForTheFullRoomList(AttackTransport::WebSocket());
}

TEST(Cost, OneAddressHoldsABoundedShareOfTheRoomsAndEachRoomABoundedState) {
    // More connections an address than it may make rooms: the rooms' own limit is what refuses.
    ServerProcess server{{"--max-peers-per-address", "64"}};
    // One address parks rooms: connect, create, go (each room waits out its rejoin window).
    const auto park = [&](const std::string& from, const std::string& name) {
        RawPeer peer(server.Port(), rt::net::kProtocolVersion, from);
        EXPECT_TRUE(peer.Handshake());
        peer.Send(MsgType::CreateRoom, RoomBody(name));
        const auto answer = peer.WaitForRoomAnswer();
        return answer ? *answer : rt::net::Message{};
    };
    for (size_t i = 0; i < rt::net::kMaxRoomsPerAddress; ++i)
        ASSERT_EQ(park("127.0.0.7", "parked " + std::to_string(i)).type, MsgType::Joined) << i;
    const rt::net::Message refused = park("127.0.0.7", "one more");
    ASSERT_EQ(refused.type, MsgType::JoinFailed);
    EXPECT_EQ(refused.body["code"], static_cast<int>(rt::net::ErrorCode::TooManyRooms));
    EXPECT_EQ(refused.body["text"], "too many rooms made from your address");
    // Everyone else still makes rooms.
    EXPECT_EQ(park("127.0.0.8", "another player's").type, MsgType::Joined);

    // A room's state is bounded in bytes: buffered calls, objects and properties beyond it are not kept, and the
    // server's memory grows by no more than that a room.
    const size_t before = ResidentKiB(server.Pid());
    constexpr int kRooms = 12;
    std::vector<std::unique_ptr<RawPeer>> fillers;
    for (int r = 0; r < kRooms; ++r) {
        fillers.push_back(std::make_unique<RawPeer>(server.Port(), rt::net::kProtocolVersion, "127.0.0.9"));
        RawPeer& peer = *fillers.back();
        ASSERT_TRUE(peer.Handshake());
        peer.Send(MsgType::CreateRoom, RoomBody("full " + std::to_string(r)));
        ASSERT_TRUE(peer.WaitFor(MsgType::Joined));
        const std::string value(1000, 'v');
        for (int k = 0; k < 32; k += 2) {
            // Two values of 1000 bytes a message, so that each fits a datagram.
            const Json props = {{"k" + std::to_string(k), value}, {"k" + std::to_string(k + 1), value}};
            peer.Send(MsgType::SetPlayerProps, {{"actor", 1}, {"props", props}});
            peer.Send(MsgType::SetRoomProps, {{"props", props}});
        }
        for (int k = 1; k <= rt::net::kMaxObjectsPerMember; ++k)
            peer.Send(MsgType::Instantiate, {{"view", 1000 + k},
                                             {"path", "NetworkTemplates/Body"},
                                             {"pos", {0, 0, 0}},
                                             {"rot", 0},
                                             {"group", 0},
                                             {"data", {value}}});
        for (int k = 0; k < 512; ++k)
            peer.Send(MsgType::Rpc, {{"view", 5}, {"name", "Load"}, {"args", {value}}, {"buffered", true}});
        peer.Pump(0.3);
        ASSERT_FALSE(peer.Disconnected());
    }
    for (auto& peer : fillers)
        peer->Pump(0.05);
    const size_t grown = ResidentKiB(server.Pid()) - before;
    EXPECT_LT(grown, kRooms * rt::net::kMaxRoomStateBytes / 1024 + 4096)
        << grown << " KiB for " << kRooms << " rooms filled to their limit";
}

// The rooms an address may have made count its connections over both transports together.
TEST(Cost, RoomsMadeFromOneAddressCountOverBothTransports) {
    const AttackTransport webSocket = AttackTransport::WebSocket();
    ServerProcess server{webSocket.ServerArgs({"--max-peers-per-address", "64"})};
    const auto park = [&](const AttackTransport& via, const std::string& from, const std::string& name) {
        const auto peer = via.Peer(server, from);
        EXPECT_TRUE(peer->Handshake()) << via.Name();
        peer->Send(MsgType::CreateRoom, RoomBody(name));
        const auto answer = peer->WaitForRoomAnswer();
        return answer ? *answer : rt::net::Message{};
    };
    const AttackTransport both[] = {AttackTransport::Enet(), webSocket};
    for (size_t i = 0; i < rt::net::kMaxRoomsPerAddress; ++i)
        ASSERT_EQ(park(both[i % 2], "127.0.0.7", "parked " + std::to_string(i)).type, MsgType::Joined) << i;
    for (const AttackTransport& via : both) {
        const rt::net::Message refused = park(via, "127.0.0.7", "one more");
        ASSERT_EQ(refused.type, MsgType::JoinFailed) << via.Name();
        EXPECT_EQ(refused.body["code"], static_cast<int>(rt::net::ErrorCode::TooManyRooms)) << via.Name();
        EXPECT_EQ(park(via, "127.0.0.8", std::string("another player's over ") + via.Name()).type, MsgType::Joined);
    }
}

}  // namespace
}  // namespace rooms::testing
