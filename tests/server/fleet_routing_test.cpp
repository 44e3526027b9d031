// Room servers of one fleet, sharing a directory: one lobby over every server, names unique across them, joins and
// busy servers' creates redirected with a seat, and what happens when the directory or a server goes.
#include "fleet_clients.h"
#include "fleet_servers.h"
#include "raw_peer.h"
#include <gtest/gtest.h>

namespace rooms::testing {
namespace {

using rt::net::ErrorCode;
using rt::net::Message;
using rt::net::MsgType;
using Json = nlohmann::json;

// The limit of 2 leaves one free place next to the maker. The result is a plain Json value, so a
// caller may add fields before sending it, as the redirected create does with its seat.
Json CreateBody(const std::string& room) {
    return {{"room", room}, {"listed", true}, {"open", true}, {"max", 2}};
}

/// Sends a room request that must be refused: the refusal's code and text (code 0 when the answer was another).
std::pair<int, std::string> Refusal(RawPeer& peer, MsgType type, const Json& body) {
    peer.Send(type, body);
    const auto answer = peer.WaitForRoomAnswer();
    // Any other answer, or none, becomes code 0 with the answer's body as text, so a failed
    // comparison prints what came instead. Callers that look at the code alone lose that text.
    if (!answer || answer->type != MsgType::JoinFailed) return {0, answer ? answer->body.dump() : "no answer"};
    return {answer->body["code"].get<int>(), answer->body["text"].get<std::string>()};
}

/// A raw player asks server `port` to make `room`: the answer, which must be a redirect.
std::optional<Message> CreateRedirected(uint16_t port, const std::string& room) {
    // The peer lives just for this call, so its connection is gone when the redirect is returned.
    // Whoever uses the seat in it does so over a new connection.
    RawPeer ann(port);
    if (!ann.Handshake()) return std::nullopt;
    ann.Send(MsgType::CreateRoom, CreateBody(room));
    auto answer = ann.WaitForRoomAnswer();
    // A wrong answer is reported here with its body, but silence is not: it comes back as an empty
    // optional. Callers therefore have to assert on the result.
    if (answer && answer->type != MsgType::Redirect) ADD_FAILURE() << answer->body.dump();
    return answer && answer->type == MsgType::Redirect ? answer : std::nullopt;
}

TEST(Fleet, ARoomMadeOnOneServerIsListedInTheLobbyOfAnotherAndLeavesItWhenItEnds) {
    // Three servers, so that making the room (s0), watching it (s2) and arriving late (s1) each
    // happen on a different one.
    FleetServers fleet(3);
    auto lobby = InLobby("watcher", fleet.Address(2));
    ASSERT_TRUE(lobby);
    auto ann = InRoom("ann", fleet.Address(0), "duel");
    ASSERT_TRUE(ann);
    ASSERT_TRUE(WaitListing(*lobby, "duel", true, 3.0, {}, 1));
    EXPECT_EQ(fleet.board->ClaimOf("duel"), "s0");
    // Joining the lobby afterwards gives the whole fleet's list at once.
    auto late = InLobby("late", fleet.Address(1));
    ASSERT_TRUE(late);
    EXPECT_TRUE(WaitListing(*late, "duel", true, 3.0, {}, 1));

    ann->client.LeaveRoom();
    ann->client.Poll();  // sends it
    EXPECT_TRUE(WaitListing(*lobby, "duel", false));
    // The claim is waited for, since the lobby dropping the room does not show that its name is
    // free yet. The servers run on their own threads, so there is nothing to poll meanwhile.
    EXPECT_TRUE(launch::PumpUntil([] {}, [&] { return fleet.board->ClaimOf("duel").empty(); }));
}

TEST(Fleet, ANameHeldByOneServerIsRefusedOnAnother) {
    FleetServers fleet(2);
    auto ann = InRoom("ann", fleet.Address(0), "duel");
    ASSERT_TRUE(ann);
    RawPeer ben(fleet.Port(1));
    ASSERT_TRUE(ben.Handshake());
    // The room is on s0 and ben asks s1, without waiting until s1 lists it. The refusal must hold
    // without that wait.
    EXPECT_EQ(Refusal(ben, MsgType::CreateRoom, CreateBody("duel")),
              std::make_pair(static_cast<int>(ErrorCode::RoomExists), std::string("a room named \"duel\" exists")));
}

TEST(Fleet, AJoinOfARoomElsewhereIsRedirectedThereAndItsSeatAdmitsOnce) {
    FleetServers fleet(2);
    auto ann = InRoom("ann", fleet.Address(0), "duel");
    ASSERT_TRUE(ann);
    RawPeer ben(fleet.Port(1));
    ASSERT_TRUE(ben.Handshake());
    auto lobby = InLobby("watcher", fleet.Address(1));
    // The watcher sits on the server ben will ask. Once it lists the room, s1 is known to have
    // heard of it, and ben's join cannot arrive too early.
    ASSERT_TRUE(lobby && WaitListing(*lobby, "duel"));

    ben.Send(MsgType::JoinRoom, {{"room", "duel"}});
    const auto redirect = ben.WaitForRoomAnswer();
    ASSERT_TRUE(redirect);
    ASSERT_EQ(redirect->type, MsgType::Redirect);
    EXPECT_EQ(redirect->body["address"], fleet.Address(0));
    const std::string seat = redirect->body["seat"];
    EXPECT_EQ(seat.size(), rt::net::kSeatTokenBytes);

    RawPeer there(fleet.Port(0));  // its hello carries the same nickname ("raw")
    ASSERT_TRUE(there.Handshake());
    there.Send(MsgType::JoinRoom, {{"room", "duel"}, {"seat", seat}});
    const auto joined = there.WaitForRoomAnswer();
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->type, MsgType::Joined) << joined->body.dump();
    EXPECT_EQ(joined->body["room"], "duel");
    // Two members are ann and the newcomer, seen from ann's side, so the join reached the room
    // that already ran and did not make a second one.
    EXPECT_TRUE(launch::PumpUntil([&] { ann->client.Poll(); }, [&] { return ann->client.Members().size() == 2; }));

    // The same seat a second time admits nobody.
    RawPeer again(fleet.Port(0));
    ASSERT_TRUE(again.Handshake());
    // The room already has its two members by now, yet the code expected is that of a bad seat. A
    // used seat has to be told apart from a room without a free place.
    EXPECT_EQ(Refusal(again, MsgType::JoinRoom, {{"room", "duel"}, {"seat", seat}}).first,
              static_cast<int>(ErrorCode::BadSeat));
}

TEST(Fleet, ASeatAdmitsOnlyWhatItWasHeldFor) {
    struct Case {
        const char* what;
        std::string room;      // asked for on the holding server
        std::string nickname;  // the hello's there
        bool madeUpToken;
        double seatSeconds;
        bool stillHeld;  // the refused try leaves the seat to its player
    };
    // Each row departs from a valid use of the seat in one respect: the room, the nickname, the
    // token or the time. The first three must leave the seat usable. The last two end after the
    // refusal, the made-up token because it says nothing about the real seat, and the 0 second
    // seat because it has run out.
    const Case cases[] = {
        {"another room", "other", "raw", false, 10.0, true},
        {"another nickname", "duel", "someone", false, 10.0, true},
        {"a look-alike nickname", "duel", "\u202eraw", false, 10.0, true},
        {"a token nobody held", "duel", "raw", true, 10.0, false},
        {"an expired seat", "duel", "raw", false, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh fleet, so no room, claim or seat of an earlier row can affect it.
        FleetServers fleet(2);
        // Set before ben asks to join, so that the seat made for his redirect already gets this
        // lifetime.
        fleet.board->HoldSeatsFor(c.seatSeconds);
        auto ann = InRoom("ann", fleet.Address(0), "duel");
        // The room "other" has to exist on s0, or the first case could be refused for a missing
        // room and would say nothing about the seat.
        auto zoe = InRoom("zoe", fleet.Address(0), "other");
        ASSERT_TRUE(ann && zoe);
        auto lobby = InLobby("watcher", fleet.Address(1));
        ASSERT_TRUE(lobby && WaitListing(*lobby, "duel"));
        RawPeer ben(fleet.Port(1));
        ASSERT_TRUE(ben.Handshake());
        ben.Send(MsgType::JoinRoom, {{"room", "duel"}});
        const auto redirect = ben.WaitForRoomAnswer();
        ASSERT_TRUE(redirect && redirect->type == MsgType::Redirect);
        const std::string seat = c.madeUpToken ? std::string(32, 'a') : redirect->body["seat"].get<std::string>();

        RawPeer there(fleet.Port(0));
        // Handshake would send the nickname "raw", so this peer just waits for the connection and
        // sends a hello of its own with the case's nickname.
        ASSERT_TRUE(there.WaitConnected());
        there.Send(MsgType::Hello, {{"app", rt::net::kApplicationName}, {"build", "test"}, {"nick", c.nickname}});
        // Of the rows, the look-alike takes this branch: U+202E is an invisible character that
        // changes text direction, so the name may look like "raw" while being a different string.
        if (!rt::net::HasNoInvisibleFormat(c.nickname)) {
            // Such a nickname is refused at the hello already, and the seat is left alone.
            EXPECT_EQ(there.WaitDisconnected(), static_cast<uint32_t>(rt::net::DisconnectReason::Malformed));
        } else {
            ASSERT_TRUE(there.WaitFor(MsgType::Welcome));
            EXPECT_EQ(Refusal(there, MsgType::JoinRoom, {{"room", c.room}, {"seat", seat}}).first,
                      static_cast<int>(ErrorCode::BadSeat));
        }
        if (!c.stillHeld) continue;
        // The refused peer presented this same seat. Its rightful player must still get in with
        // it, so a failed try may not use it up.
        RawPeer holder(fleet.Port(0));
        ASSERT_TRUE(holder.Handshake());  // nickname "raw", the one the seat was held for
        holder.Send(MsgType::JoinRoom, {{"room", "duel"}, {"seat", seat}});
        const auto joined = holder.WaitForRoomAnswer();
        ASSERT_TRUE(joined);
        EXPECT_EQ(joined->type, MsgType::Joined) << joined->body.dump();
    }
}

TEST(Fleet, ABusyServerSendsANewRoomToTheLeastLoadedServerWithTheNameClaimedForIt) {
    ServerOptions options;
    options.maxPeers = 8;
    options.redirectLoad = 0.25;  // more than two players on a server: new rooms go elsewhere
    FleetServers fleet(3, options);
    std::vector<std::unique_ptr<Recorder>> crowd;
    // Three lobby clients put s0 at 3 of 8, or 0.375, which is above the 0.25 set as redirectLoad.
    for (int i = 0; i < 3; ++i) {
        crowd.push_back(InLobby("c" + std::to_string(i), fleet.Address(0)));
        ASSERT_TRUE(crowd.back());
    }
    // With the maker of the marker room below, s1 reaches 2 of 8, which is 0.25 and not above the
    // limit. It therefore still makes that room itself, and s2 stays the emptiest.
    auto busier = InLobby("b", fleet.Address(1));  // s1 has one player, s2 none
    ASSERT_TRUE(busier);
    auto lobby = InLobby("watcher", fleet.Address(0));
    ASSERT_TRUE(lobby);
    // Reports travel coalesced: wait until s0 has heard the others' loads (a room of s1 shows it has reported).
    auto marker = InRoom("m", fleet.Address(1), "marker");
    ASSERT_TRUE(marker && WaitListing(*lobby, "marker"));

    const auto redirect = CreateRedirected(fleet.Port(0), "duel");
    ASSERT_TRUE(redirect);
    EXPECT_EQ(redirect->body["address"], fleet.Address(2));
    // The claim already names s2 although nobody has connected there yet, so the name is reserved
    // before the player arrives.
    EXPECT_EQ(fleet.board->ClaimOf("duel"), "s2");

    RawPeer there(fleet.Port(2));
    ASSERT_TRUE(there.Handshake());
    Json body = CreateBody("duel");
    // The name is taken by now, so the create on s2 must bring the seat along to show that the
    // claim was made for this player.
    body["seat"] = redirect->body["seat"];
    there.Send(MsgType::CreateRoom, body);
    const auto joined = there.WaitForRoomAnswer();
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->type, MsgType::Joined) << joined->body.dump();
    EXPECT_TRUE(WaitListing(*lobby, "duel", true, 3.0, {}, 1));
    EXPECT_EQ(fleet.board->ClaimOf("duel"), "s2");
}

TEST(Fleet, AFullServerHandsANewRoomToItsFleetInsteadOfRefusingIt) {
    ServerOptions options;
    // The limit holds for each server: "first" and "second" fill s0, while s1 has just "marker"
    // and can take one more.
    options.maxRooms = 2;
    FleetServers fleet(2, options);
    auto first = InRoom("a", fleet.Address(0), "first");
    auto second = InRoom("b", fleet.Address(0), "second");
    ASSERT_TRUE(first && second);
    auto lobby = InLobby("watcher", fleet.Address(0));
    auto marker = InRoom("m", fleet.Address(1), "marker");  // s0 has heard of s1 once its room is listed
    ASSERT_TRUE(lobby && marker && WaitListing(*lobby, "marker"));

    const auto redirect = CreateRedirected(fleet.Port(0), "duel");
    ASSERT_TRUE(redirect);
    EXPECT_EQ(redirect->body["address"], fleet.Address(1));
    EXPECT_EQ(fleet.board->ClaimOf("duel"), "s1");
}

TEST(Fleet, WithoutItsDirectoryAServerKeepsItsRoomsAndListsThemButMakesNoNewOnes) {
    FleetServers fleet(2);
    auto ann = InRoom("ann", fleet.Address(0), "here");
    auto zoe = InRoom("zoe", fleet.Address(1), "there");
    ASSERT_TRUE(ann && zoe);
    auto lobby = InLobby("watcher", fleet.Address(0));
    ASSERT_TRUE(lobby && WaitListing(*lobby, "here") && WaitListing(*lobby, "there"));

    fleet.board->SetReachable(false);
    // Waiting for the other server's room to go shows that s0 has noticed the loss. The checks
    // below then run against a server that knows it is alone.
    EXPECT_TRUE(WaitListing(*lobby, "there", false));
    EXPECT_TRUE(Lists(*lobby, "here"));
    RawPeer ben(fleet.Port(0));
    ASSERT_TRUE(ben.Handshake());
    EXPECT_EQ(Refusal(ben, MsgType::CreateRoom, CreateBody("new")),
              std::make_pair(static_cast<int>(ErrorCode::DirectoryDown), std::string(kDirectoryDownText)));
    // The running room still works: a call goes through.
    ann->client.SetRoomProperties({{"k", rt::net::NetValue(1)}});
    EXPECT_TRUE(launch::PumpUntil([&] { ann->client.Poll(); }, [&] { return !ann->roomProps.empty(); }));

    fleet.board->SetReachable(true);
    // No client makes the room again, so its return to the list comes from the servers finding
    // each other through the directory.
    EXPECT_TRUE(WaitListing(*lobby, "there"));
    EXPECT_TRUE(Lists(*lobby, "here"));
}

TEST(Fleet, AServerThatVanishesLeavesEveryLobby) {
    FleetServers fleet(2);
    auto zoe = InRoom("zoe", fleet.Address(1), "there");
    ASSERT_TRUE(zoe);
    auto lobby = InLobby("watcher", fleet.Address(0));
    ASSERT_TRUE(lobby && WaitListing(*lobby, "there"));
    // Killing joins the server's thread first, so it is no longer serving when Vanish drops its
    // entries from the board.
    fleet.Kill(1);
    fleet.board->Vanish("s1");
    EXPECT_TRUE(WaitListing(*lobby, "there", false));
    EXPECT_TRUE(fleet.board->ClaimOf("there").empty());
}

TEST(Fleet, ADrainingServerTakesNoNewMembersSendsNewRoomsElsewhereAndEndsWithItsLastRoom) {
    FleetServers fleet(2);
    auto ann = InRoom("ann", fleet.Address(0), "duel");
    ASSERT_TRUE(ann);
    auto lobby = InLobby("watcher", fleet.Address(1));
    ASSERT_TRUE(lobby && WaitListing(*lobby, "duel"));
    // This just sets a flag that the server's thread picks up between two rounds of serving. The
    // wait for the listing to go is what tells that draining has begun, so ben must not ask before
    // it.
    fleet.Drain(0);
    EXPECT_TRUE(WaitListing(*lobby, "duel", false));  // routes nothing from now on

    RawPeer ben(fleet.Port(0));
    ASSERT_TRUE(ben.Handshake());
    // The room has one member of two, so a free place is there and draining is the reason for the
    // refusal.
    EXPECT_EQ(Refusal(ben, MsgType::JoinRoom, {{"room", "duel"}}).first, static_cast<int>(ErrorCode::Draining));
    ben.Send(MsgType::CreateRoom, CreateBody("next"));
    const auto answer = ben.WaitForRoomAnswer();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->type, MsgType::Redirect);
    EXPECT_EQ(answer->body["address"], fleet.Address(1));

    // Ann is still in "duel", so the server may not count as drained, even though it already turns
    // players away.
    EXPECT_FALSE(fleet.Drained(0));
    ann->client.LeaveRoom();
    // Ann has to be polled for her leave to go out, and the flag is updated by the server's thread
    // after a round of serving, hence a wait and not a single check.
    EXPECT_TRUE(launch::PumpUntil([&] { ann->client.Poll(); }, [&] { return fleet.Drained(0); }));
}

}  // namespace
}  // namespace rooms::testing
