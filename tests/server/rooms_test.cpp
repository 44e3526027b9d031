// The room service end to end: a runfire-rooms process and room clients in this process, on loopback.
#include "support/launch/launch.h"

#include "raw_peer.h"
#include "recorder.h"
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>

namespace rooms::testing {
namespace {

using launch::PumpUntil;
using launch::ServerProcess;

using rt::net::NetValues;

// GoogleTest builds a new fixture for each test, so each one starts its own server process, and
// room names and actor numbers do not carry over. The clients are locals of the test body and are
// therefore gone before the server member is destroyed. Clients are driven by polling: a test has
// to name in Pump each client whose traffic it waits for.
class Rooms : public ::testing::Test {
protected:
    // A dropped connection is noticed after a second, so that rejoin tests stay short.
    ServerProcess server{{"--peer-timeout-ms", "1000"}};

    /// A connected client.
    std::unique_ptr<Recorder> Connected(const std::string& nick) {
        auto r = std::make_unique<Recorder>(nick);
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. A failed
        // connect is reported under the nickname and the client is returned all the same.
        EXPECT_TRUE(r->Connect(server.Address())) << nick;
        return r;
    }
    /// Polls every client until `done` (bounded).
    static bool Pump(std::initializer_list<Recorder*> clients, const std::function<bool()>& done, double s = 3.0) {
        // The result tells whether `done` came true in time, which is why most callers assert on
        // it. Passing a condition that is always false turns the call into plain polling for `s`
        // seconds.
        return PumpUntil(
            [&] {
                for (auto* c : clients)
                    c->client.Poll();
            },
            done, s);
    }
    /// Two clients in one room named `room`: the first created it.
    void Pair(Recorder& a, Recorder& b, const std::string& room) {
        // The steps must follow this order. The two clients use separate connections, so `b` may
        // ask for the room only after `a` is known to be in it. The last wait is for `a`: that `b`
        // is inside does not mean `a` has heard of it yet. The limit of 2 leaves the room full.
        a.client.CreateRoom(room, rt::RoomOptions{true, true, 2});
        ASSERT_TRUE(a.WaitInRoom());
        b.client.JoinRoom(room);
        ASSERT_TRUE(b.WaitInRoom());
        ASSERT_TRUE(Pump({&a, &b}, [&] { return a.client.Members().size() == 2; }));
    }
};

TEST_F(Rooms, NumbersMembersFromOneAndRefusesAThirdMemberOverTheLimit) {
    auto a = Connected("Ann");
    auto b = Connected("Ben");
    auto c = Connected("Cid");
    Pair(*a, *b, "duel");
    EXPECT_EQ(a->client.LocalActor(), 1);
    EXPECT_EQ(b->client.LocalActor(), 2);
    // Only the later arrival is listed: `a` is not told of its own entry.
    EXPECT_EQ(a->entered, std::vector<int>{2});
    ASSERT_NE(b->client.Member(1), nullptr);
    EXPECT_EQ(b->client.Member(1)->nickname, "Ann");
    EXPECT_EQ(a->client.Member(2)->nickname, "Ben");
    EXPECT_TRUE(a->client.IsMasterClient());
    EXPECT_FALSE(b->client.IsMasterClient());

    c->client.JoinRoom("duel");
    ASSERT_TRUE(Pump({c.get()}, [&] { return !c->joinFailures.empty(); }));
    EXPECT_EQ(c->joinFailures[0], "the room is full");
    EXPECT_FALSE(c->client.InRoom());

    // A create under a taken name must fail rather than join the existing room. Failures pile up
    // in joinFailures, so this one is the second entry, and only the word "exists" in its text is
    // checked.
    c->client.CreateRoom("duel", {});
    ASSERT_TRUE(Pump({c.get()}, [&] { return c->joinFailures.size() == 2; }));
    EXPECT_NE(c->joinFailures[1].find("exists"), std::string::npos);
}

TEST_F(Rooms, ARoomNameTheWireWouldRefuseIsNotSentAndTheReasonComesBack) {
    struct Case {
        std::string name;
        const char* reason;
    };
    std::string cyrillic22;  // 44 bytes: over the limit although 22 letters
    for (int i = 0; i < 22; ++i)
        cyrillic22 += "\xD1\x8F";
    // The limit counts bytes, not letters: 22 letters of 2 bytes make 44, and 33 plain letters are
    // one byte over 32. The empty name and the line break cover the other two reasons.
    const Case cases[] = {{"", "the room has no name"},
                          {cyrillic22, "the room name is longer than 32 bytes"},
                          {std::string(33, 'a'), "the room name is longer than 32 bytes"},
                          {"du\nel", "the room name holds characters that cannot be sent"}};
    auto a = Connected("Ann");
    for (const Case& c : cases) {
        for (const bool create : {true, false}) {
            // Cleared for each attempt, so the comparison below sees exactly one reason, the one
            // for this name and this kind of request.
            a->joinFailures.clear();
            if (create) {
                a->client.CreateRoom(c.name, {});
            } else {
                a->client.JoinRoom(c.name);
            }
            EXPECT_TRUE(a->joinFailures.empty()) << "told in the next poll, not during the call";
            ASSERT_TRUE(Pump({a.get()}, [&] { return !a->joinFailures.empty(); })) << c.name;
            EXPECT_EQ(a->joinFailures, std::vector<std::string>{c.reason}) << c.name;
            // A name refused on the client's side must leave the connection as it was, ready for
            // the next request.
            EXPECT_EQ(a->client.State(), rt::RoomClientState::Connected);
        }
    }
    // The longest name that fits goes through, and the server never saw a malformed request.
    a->joinFailures.clear();
    // 32 bytes are 16 whole letters of 2 bytes, so the cut does not split a character and the name
    // stays valid UTF-8 at exactly the limit.
    a->client.CreateRoom(cyrillic22.substr(0, 32), {});
    ASSERT_TRUE(a->WaitInRoom());
    EXPECT_EQ(a->client.RoomName(), cyrillic22.substr(0, 32));
    EXPECT_TRUE(a->disconnects.empty());
}

// Needs no server and so does not use the fixture: the client never connects. A single Poll has to
// be enough to deliver the reason.
TEST(RoomsWithoutAConnection, ARoomRequestSaysThereIsNoConnection) {
    Recorder alone("Ann");
    alone.client.CreateRoom("duel", {});
    alone.client.Poll();
    EXPECT_EQ(alone.joinFailures, std::vector<std::string>{"not connected to the room service"});
    EXPECT_EQ(alone.client.State(), rt::RoomClientState::Disconnected);
}

TEST_F(Rooms, HandsTheMasterToActorTwoWhenActorOneLeaves) {
    auto a = Connected("Ann");
    auto b = Connected("Ben");
    Pair(*a, *b, "m");
    a->client.LeaveRoom();
    // Waits for both sides: `b` must have heard of the new master, and `a` must be out of the room
    // before it asks to join it again below.
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return !b->masters.empty() && a->left == 1; }));
    EXPECT_EQ(b->masters, std::vector<int>{2});
    EXPECT_EQ(b->playerLeft, std::vector<int>{1});
    EXPECT_TRUE(b->client.IsMasterClient());
    // Actor numbers are not reused: the next member is 3.
    a->client.JoinRoom("m");
    ASSERT_TRUE(a->WaitInRoom());
    EXPECT_EQ(a->client.LocalActor(), 3);
    EXPECT_EQ(a->client.MasterActor(), 2);
}

TEST_F(Rooms, ReplaysBufferedCallsToLateJoinersExceptThoseOfDestroyedViews) {
    auto a = Connected("Ann");
    a->client.CreateRoom("buffer", {});
    ASSERT_TRUE(a->WaitInRoom());
    // View ids come from the creator's own block, which starts after 1000 for actor 1, so the
    // first two objects get 1001 and 1002.
    const int body = a->client.Instantiate("NetworkTemplates/Body", {1, 2, 0}, 0.0f, 0, {7});
    const int gone = a->client.Instantiate("NetworkTemplates/Body", {3, 4, 0}, 0.0f, 0, {});
    ASSERT_EQ(body, 1001);
    ASSERT_EQ(gone, 1002);
    a->client.Rpc(5, "MapChoosingRPC", {2}, true);
    a->client.Rpc(5, "TimerRPC", {10}, false);
    // This call is buffered, but its view is destroyed below, so it must not be replayed. With
    // TimerRPC unbuffered, three of the five calls are left for a joiner: MapChoosingRPC,
    // RPC_PlayerKilled and RoundRPC, in that order.
    a->client.Rpc(gone, "Instantiation", {}, true);
    a->client.Rpc(body, "RPC_PlayerKilled", {}, true);
    a->client.Rpc(5, "RoundRPC", {3}, true, true);  // buffered and echoed: the caller gets it back, once
    a->client.Destroy(gone);
    // Four calls run on the caller at once and the fifth is the echo of RoundRPC, which has to
    // travel to the server and back. That is why it is also the last one recorded.
    ASSERT_TRUE(Pump({a.get()}, [&] { return a->rpcs.size() == 5; }));
    EXPECT_EQ(a->rpcs.back().name, "RoundRPC");

    auto b = Connected("Ben");
    b->client.JoinRoom("buffer");
    ASSERT_TRUE(b->WaitInRoom());
    // Waiting for at least three and then passing the barrier lets a surplus call show up; the
    // exact count is checked only after that.
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return b->rpcs.size() >= 3; }));
    ASSERT_TRUE(Recorder::Barrier({a.get(), b.get()}));  // anything else would have arrived by now
    ASSERT_EQ(b->rpcs.size(), 3u);
    EXPECT_EQ(b->rpcs[0].name, "MapChoosingRPC");
    EXPECT_EQ(b->rpcs[0].args, (NetValues{2}));
    EXPECT_EQ(b->rpcs[0].sender, 1);
    EXPECT_EQ(b->rpcs[1].name, "RPC_PlayerKilled");
    EXPECT_EQ(b->rpcs[2].name, "RoundRPC");
    EXPECT_EQ(a->rpcs.size(), 5u);  // the replay to the joiner is not sent to the caller again
    EXPECT_EQ(b->instantiated, std::vector<int>{body});
    ASSERT_EQ(b->client.Objects().count(body), 1u);
    EXPECT_EQ(b->client.Objects().at(body).owner, 1);
    EXPECT_EQ(b->client.Objects().at(body).data, (NetValues{7}));
}

TEST_F(Rooms, DeliversCallsToTheOthersAndRemovesALeavingMembersObjects) {
    auto a = Connected("Ann");
    auto b = Connected("Ben");
    Pair(*a, *b, "objects");
    const int view = b->client.Instantiate("NetworkTemplates/PlayerMultiplayer", {0, 5, 0}, 0.0f, 0, {});
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return a->instantiated.size() == 1; }));
    b->client.Rpc(view, "RPC_TakeDamge", {25}, false);
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return a->rpcs.size() == 1; }));
    EXPECT_EQ(a->rpcs[0].args, (NetValues{25}));
    EXPECT_EQ(a->rpcs[0].sender, 2);
    EXPECT_EQ(b->rpcs.size(), 1u);  // the caller's own copy ran at once

    b->client.LeaveRoom();
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return !a->playerLeft.empty(); }));
    // The wait above ends with the news that the member left, so this also requires the removal of
    // its objects to be reported no later than the leave itself.
    EXPECT_EQ(a->destroyed, std::vector<int>{view});
    EXPECT_TRUE(a->client.Objects().empty());
}

/// The names of the recorded calls whose name starts with `prefix`, in the order they ran.
std::vector<std::string> CallsNamed(const Recorder& r, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& call : r.rpcs) {
        // An empty prefix matches every name, which the echo test uses to list all calls recorded
        // so far.
        if (call.name.starts_with(prefix)) names.push_back(call.name);
    }
    return names;
}

TEST_F(Rooms, RunsEchoCallsOnEveryMemberOnceInTheOrderTheServerSawThem) {
    auto a = Connected("Ann");
    auto b = Connected("Ben");
    Pair(*a, *b, "echo");
    a->client.Rpc(5, "Plain", {0}, false);
    // Both members shoot at once: one call relayed from its bytes, one buffered (the general path).
    a->client.Rpc(5, "ShotA", {1}, false, true);
    b->client.Rpc(5, "ShotB", {2}, true, true);
    EXPECT_EQ(CallsNamed(*a, ""), std::vector<std::string>{"Plain"});  // an echo call waits for the server
    EXPECT_TRUE(b->rpcs.empty());
    // Plain is waited for on `b` as well, because its count is checked at the end. The shots are
    // compared with >= so that a duplicate does not keep the wait from ending.
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] {
        return CallsNamed(*a, "Shot").size() >= 2 && CallsNamed(*b, "Shot").size() >= 2 &&
               !CallsNamed(*b, "Plain").empty();
    }));
    ASSERT_TRUE(Recorder::Barrier({a.get(), b.get()}));  // a second copy would have arrived by now
    // Which shot reaches the server first is not fixed, as they come over two connections. The
    // test therefore takes the order `a` saw and demands that `b` saw the same, instead of naming
    // a winner.
    const std::vector<std::string> order = CallsNamed(*a, "Shot");
    ASSERT_EQ(order.size(), 2u);
    EXPECT_NE(order[0], order[1]);
    EXPECT_EQ(CallsNamed(*b, "Shot"), order);
    for (const Recorder* r : {a.get(), b.get()}) {
        for (const auto& call : r->rpcs) {
            if (call.name.starts_with("Shot")) {
                // ShotA was made by actor 1 and ShotB by actor 2. An echoed call must keep its
                // caller as the sender, on the caller's own side too.
                EXPECT_EQ(call.sender, call.name == "ShotA" ? 1 : 2) << call.name;
            }
        }
    }
    // Without echo the caller's own copy ran at once and nothing came back.
    EXPECT_EQ(CallsNamed(*a, "Plain").size(), 1u);
    EXPECT_EQ(CallsNamed(*b, "Plain").size(), 1u);
    EXPECT_TRUE(a->errors.empty());
    EXPECT_TRUE(b->errors.empty());
}

TEST_F(Rooms, ReportsChangedPropertyKeysAndAddsToAnotherMembersScore) {
    auto a = Connected("Ann");
    auto b = Connected("Ben");
    Pair(*a, *b, "props");
    a->client.SetPlayerProperties({{"itemIndex", 2}});
    a->client.SetRoomProperties({{"StartTime", 12.5}});
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return !b->playerProps.empty() && !b->roomProps.empty(); }));
    // The listener is told whose properties changed and which keys, not the values; those are read
    // from the client's state below.
    EXPECT_EQ(b->playerProps[0], (std::pair<int, std::vector<std::string>>{1, {"itemIndex"}}));
    EXPECT_EQ(b->roomProps[0], std::vector<std::string>{"StartTime"});
    EXPECT_EQ(rt::net::AsInt(*b->client.PlayerProperty(1, "itemIndex")), 2);
    EXPECT_DOUBLE_EQ(rt::net::AsDouble(b->client.RoomProperties().at("StartTime")), 12.5);

    // Two adds of 1 from the other member must both count and give 2 on each side, so an add is a
    // change to the server's score and not a value that overwrites it.
    b->client.AddScore(1, 1);
    b->client.AddScore(1, 1);
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return a->client.Score(1) == 2 && b->client.Score(1) == 2; }));
    a->client.SetScore(-3);  // the owner may set, and the adds go on from there
    // `b` must see -3 before it adds again. The set and the add travel over different connections,
    // and an add that overtook the set would be lost under it, leaving -3 instead of -2.
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return b->client.Score(1) == -3; }));
    b->client.AddScore(1, 1);
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return a->client.Score(1) == -2 && b->client.Score(1) == -2; }));
    EXPECT_EQ(a->client.Score(1), -2);
    EXPECT_EQ(b->client.Score(1), -2);
    EXPECT_EQ(a->client.Score(2), 0);
}

TEST_F(Rooms, FollowsTheMastersSceneLoadOnly) {
    auto a = Connected("Ann");
    auto b = Connected("Ben");
    Pair(*a, *b, "scenes");
    b->client.LoadSceneSynced(3);  // not the master: nothing happens
    a->client.LoadSceneSynced(8);
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return !b->sceneLoads.empty(); }));
    EXPECT_EQ(b->sceneLoads, std::vector<int>{8});
    // Covers two things: the load asked for by `b` did not reach `a`, and the master is not told
    // of its own load.
    EXPECT_TRUE(a->sceneLoads.empty());
}

TEST_F(Rooms, KeepsTheTwoMembersNetworkClocksWithinFiveMilliseconds) {
    auto a = Connected("Ann");
    auto b = Connected("Ben");
    // The condition never holds, so this just polls for 0.8 seconds to give the clocks time to
    // settle; the result is ignored on purpose.
    Pump(
        {a.get(), b.get()}, [] { return false; }, 0.8);
    // Times are in seconds: 0.005 is the five milliseconds of the test's name. Both clients run in
    // this process, so their clocks can be read one right after the other and compared directly.
    EXPECT_LT(std::fabs(a->client.Time() - b->client.Time()), 0.005);
    EXPECT_GT(a->client.RoundTrip(), 0.0);
    EXPECT_LT(a->client.RoundTrip(), 0.05);
}

TEST_F(Rooms, TakesADroppedMemberBackWithItsActorNumberPropertiesAndObjects) {
    auto a = Connected("Ann");
    auto b = Connected("Ben");
    Pair(*a, *b, "rejoin");
    b->client.SetPlayerProperties({{"itemIndex", 3}});
    const int view = b->client.Instantiate("NetworkTemplates/Body", {0, 0, 0}, 0.0f, 0, {});
    // Once `a` has seen the object and the property, the server is known to hold both. Without
    // this wait the drop below could cut them off before they were delivered.
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return a->instantiated.size() == 1 && !a->playerProps.empty(); }));
    // Taken while `b` is still a member. The ticket is all that the new client below gets from the
    // old one.
    const rt::RejoinTicket ticket = b->client.Ticket();
    EXPECT_EQ(ticket.actor, 2);
    b->client.DropWithoutGoodbye();
    // Past the server's timeout the member is away, not gone.
    Pump(
        {a.get()}, [] { return false; }, 1.6);
    // 1.6 seconds of polling exceed the one-second peer timeout of the fixture, yet no leave may
    // have been reported.
    EXPECT_TRUE(a->playerLeft.empty());

    // A fresh client that knows nothing of the room, so the object and the property it shows after
    // the rejoin must have come from the server.
    Recorder back("Ben");
    ASSERT_TRUE(back.client.Rejoin(ticket));
    ASSERT_TRUE(back.WaitInRoom());
    EXPECT_EQ(back.client.LocalActor(), 2);
    EXPECT_EQ(back.client.Objects().count(view), 1u);
    EXPECT_EQ(rt::net::AsInt(*back.client.PlayerProperty(2, "itemIndex")), 3);
    back.client.Rpc(view, "RPC_TakeDamge", {5}, false);
    ASSERT_TRUE(Pump({a.get(), &back}, [&] { return a->rpcs.size() == 1; }));
    EXPECT_EQ(a->rpcs[0].sender, 2);
    // The object was kept through the absence; removing it and creating it again would have left
    // an entry here.
    EXPECT_TRUE(a->destroyed.empty());
}

TEST_F(Rooms, HandsTheMasterOnWhenTheMastersConnectionDrops) {
    auto a = Connected("Ann");
    auto b = Connected("Ben");
    Pair(*a, *b, "away");
    a->client.DropWithoutGoodbye();
    // Only `b` is polled, since `a` has dropped its connection. The server needs about a second to
    // notice that, which fits into the default wait of three seconds.
    ASSERT_TRUE(Pump({b.get()}, [&] { return !b->masters.empty(); }));
    EXPECT_EQ(b->masters, std::vector<int>{2});
    EXPECT_TRUE(b->playerLeft.empty());  // away, not gone: actor 1 may still come back
}

TEST(RoomsRejoinWindow, RemovesADroppedMemberOnceTheWindowHasPassed) {
    // Has its own server instead of the fixture's, because the rejoin window must be short here.
    // Half a second to notice the drop and half a second of window make about one second, well
    // inside the 5.0 allowed below.
    ServerProcess server({"--peer-timeout-ms", "500", "--rejoin-seconds", "0.5"});
    Recorder a("Ann");
    Recorder b("Ben");
    ASSERT_TRUE(a.Connect(server.Address()));
    ASSERT_TRUE(b.Connect(server.Address()));
    a.client.CreateRoom("window", {});
    ASSERT_TRUE(a.WaitInRoom());
    b.client.JoinRoom("window");
    ASSERT_TRUE(b.WaitInRoom());
    const int view = b.client.Instantiate("NetworkTemplates/Body", {0, 0, 0}, 0.0f, 0, {});
    ASSERT_TRUE(PumpUntil(
        [&] {
            a.client.Poll();
            b.client.Poll();
        },
        [&] { return a.instantiated.size() == 1; }));
    const rt::RejoinTicket ticket = b.client.Ticket();
    std::vector<bool> onPurpose;
    rt::RoomListener l;
    // A second listener beside the recorder's, needed for the `purpose` flag: the recorder's
    // playerLeft holds only actor numbers.
    l.memberLeft = [&](const rt::RoomMember&, bool purpose) { onPurpose.push_back(purpose); };
    a.client.AddListener(l);
    b.client.DropWithoutGoodbye();
    ASSERT_TRUE(PumpUntil([&] { a.client.Poll(); }, [&] { return !a.playerLeft.empty(); }, 5.0));
    EXPECT_EQ(a.destroyed, std::vector<int>{view});
    EXPECT_EQ(onPurpose, std::vector<bool>{false});  // a drop, not a leave

    Recorder late("Ben");
    // True here only means that the attempt was started. The refusal comes later, through
    // joinFailures, while the client is polled.
    ASSERT_TRUE(late.client.Rejoin(ticket));
    ASSERT_TRUE(PumpUntil([&] { late.client.Poll(); }, [&] { return !late.joinFailures.empty(); }));
    EXPECT_FALSE(late.client.InRoom());
}

TEST_F(Rooms, ListsRoomsToLobbyMembersAndUpdatesThem) {
    auto watcher = Connected("Watcher");
    watcher->client.JoinLobby();
    // Waits for the first list, so that what follows tests updates to a watcher already in the
    // lobby.
    ASSERT_TRUE(Pump({watcher.get()}, [&] { return watcher->client.InLobby() && watcher->roomLists >= 1; }));
    auto a = Connected("Ann");
    a->client.CreateRoom("listed", {true, true, 2});
    auto hidden = Connected("Hid");
    hidden->client.CreateRoom("hidden", {false, true, 2});
    ASSERT_TRUE(Pump({watcher.get(), a.get(), hidden.get()}, [&] { return watcher->client.Rooms().size() == 1; }));
    EXPECT_EQ(watcher->client.Rooms()[0].name, "listed");
    EXPECT_EQ(watcher->client.Rooms()[0].memberCount, 1);
    a->client.SetRoomListed(false);
    // An empty list also speaks for the room created as hidden: had it been listed by now, it
    // would still be here after "listed" is gone.
    ASSERT_TRUE(Pump({watcher.get(), a.get()}, [&] { return watcher->client.Rooms().empty(); }));
    EXPECT_FALSE(a->client.CurrentRoomOptions().listed);
}

TEST_F(Rooms, AClosedRoomRefusesJoinersUntilTheMasterOpensItAgain) {
    auto a = Connected("Ann");
    auto b = Connected("Ben");
    a->client.CreateRoom("duel", {true, true, 2});
    ASSERT_TRUE(a->WaitInRoom());
    a->client.SetRoomOpen(false);
    // The join of `b` uses another connection and could otherwise reach the server before the room
    // is closed.
    ASSERT_TRUE(Pump({a.get()}, [&] { return !a->client.CurrentRoomOptions().open; }));
    b->client.JoinRoom("duel");
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return !b->joinFailures.empty(); }));
    EXPECT_EQ(b->joinFailures[0], "the room is closed");
    a->client.SetRoomOpen(true);
    ASSERT_TRUE(Pump({a.get()}, [&] { return a->client.CurrentRoomOptions().open; }));
    b->joinFailures.clear();
    b->client.JoinRoom("duel");
    ASSERT_TRUE(b->WaitInRoom());
}

TEST_F(Rooms, AMemberLeavingARoomIsBackInTheLobbyItCameFromWithTheCurrentList) {
    auto ann = Connected("Ann");
    ann->client.JoinLobby();
    auto loner = Connected("Lo");  // never in the lobby
    auto ben = Connected("Ben");
    ben->client.CreateRoom("early", {true, true, 2});
    ASSERT_TRUE(Pump({ann.get(), ben.get()}, [&] { return ann->client.Rooms().size() == 1; }));
    ann->client.CreateRoom("mine", {true, true, 2});
    loner->client.CreateRoom("loner", {true, true, 2});
    ASSERT_TRUE(ann->WaitInRoom());
    ASSERT_TRUE(loner->WaitInRoom());
    EXPECT_FALSE(ann->client.InLobby());
    // While Ann is in her room the lobby changes: one room goes, another comes.
    ben->client.LeaveRoom();
    // `ben` must be out of "early" before creating the next room; a client is in one room at a
    // time.
    ASSERT_TRUE(Pump({ben.get()}, [&] { return !ben->client.InRoom(); }));
    ben->client.CreateRoom("late", {true, true, 2});
    ASSERT_TRUE(ben->WaitInRoom());

    ann->client.LeaveRoom();
    loner->client.LeaveRoom();
    const auto names = [](Recorder& r) {
        std::vector<std::string> out;
        for (const auto& listing : r.client.Rooms())
            out.push_back(listing.name);
        return out;
    };
    ASSERT_TRUE(Pump({ann.get(), loner.get(), ben.get()}, [&] {
        // The list must be exactly "late". "early" went while Ann was away, and "mine" and "loner"
        // lost their only member just now, so a list left over from before or a missed removal
        // would fail here.
        return ann->client.InLobby() && names(*ann) == std::vector<std::string>{"late"} && loner->left == 1;
    }));
    EXPECT_FALSE(loner->client.InLobby());  // it never asked for the lobby
    // Polls a little longer so that a room list sent to the loner by mistake would have time to
    // arrive before the count is checked.
    Pump(
        {ann.get(), loner.get(), ben.get()}, [] { return false; }, 0.1);
    EXPECT_EQ(loner->roomLists, 0);
    // And later changes reach it again.
    auto cy = Connected("Cy");
    cy->client.CreateRoom("later", {true, true, 2});
    ASSERT_TRUE(Pump({ann.get(), cy.get()}, [&] { return names(*ann) == std::vector<std::string>{"late", "later"}; }));
}

TEST_F(Rooms, AJoinerHearsOfJoiningOnceTheWholeMemberListIsThereInActorOrder) {
    auto ann = Connected("Ann");
    auto ben = Connected("Ben");
    auto cy = Connected("Cy");
    ann->client.CreateRoom("three", {true, true, 3});
    ASSERT_TRUE(ann->WaitInRoom());
    ben->client.JoinRoom("three");
    ASSERT_TRUE(ben->WaitInRoom());
    std::vector<std::pair<int, std::string>> seen;  // the member list when Cy hears it has joined
    rt::RoomListener l;
    // Copies the list inside the callback. Looking at Members() after the wait would also pass if
    // the others were added only after the client was told it had joined.
    l.joinedRoom = [&] {
        for (const rt::RoomMember& m : cy->client.Members())
            seen.emplace_back(m.actor, m.nickname);
    };
    cy->client.AddListener(l);
    cy->client.JoinRoom("three");
    ASSERT_TRUE(Pump({ann.get(), ben.get(), cy.get()}, [&] { return cy->joined == 1; }));
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{1, "Ann"}, {2, "Ben"}, {3, "Cy"}}));
    EXPECT_TRUE(cy->entered.empty());  // the members already there did not enter
    // The counterpart on the other side: a member already in the room is told of the newcomer, and
    // of nobody else who came after it.
    ASSERT_TRUE(Pump({ann.get(), ben.get(), cy.get()}, [&] { return ben->entered == std::vector<int>{3}; }));
}

TEST_F(Rooms, TellsTheOthersWhetherAMemberLeftOnPurposeOrDropped) {
    struct Case {
        const char* how;
        std::function<void(Recorder&)> leave;
        bool onPurpose;
    };
    // Both ways count as leaving on purpose: leaving the room with the connection kept, and
    // closing the connection with a goodbye. The opposite value, false, is checked in the rejoin
    // window test, where the connection is dropped.
    const std::vector<Case> cases = {
        {"LeaveRoom", [](Recorder& r) { r.client.LeaveRoom(); }, true},
        {"goodbye", [](Recorder& r) { r.client.Disconnect(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto a = Connected("Ann");
        auto b = Connected("Ben");
        // Both cases run against the same server, so each gets a room name of its own, such as
        // "leave goodbye".
        Pair(*a, *b, std::string("leave ") + c.how);
        std::vector<std::pair<std::string, bool>> left;
        rt::RoomListener l;
        l.memberLeft = [&](const rt::RoomMember& m, bool onPurpose) { left.emplace_back(m.nickname, onPurpose); };
        a->client.AddListener(l);
        c.leave(*b);
        ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return !left.empty(); }));
        EXPECT_EQ(left, (std::vector<std::pair<std::string, bool>>{{"Ben", c.onPurpose}}));
    }
}

TEST_F(Rooms, StopsCleanlyOnSigterm) {
    auto a = Connected("Ann");
    // The client is polled only after Stop has returned, so the news it reads next must have been
    // sent while the server was shutting down.
    EXPECT_EQ(server.Stop(), 0);
    ASSERT_TRUE(Pump({a.get()}, [&] { return !a->disconnects.empty(); }));
    EXPECT_EQ(a->disconnects[0], "the server shut down");
}

}  // namespace
}  // namespace rooms::testing
