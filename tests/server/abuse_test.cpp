// A peer that breaks the rules, speaking the protocol by hand: the server refuses or disconnects it, and the
// other members' room goes on.
#include "platform/net/protocol/rpc_wire.h"
#include "platform/net/stream_framing.h"
#include "support/launch/launch.h"

#include "attack_transport.h"
#include "raw_peer.h"
#include "recorder.h"
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <random>

namespace rooms::testing {
namespace {

using launch::PumpUntil;
using launch::ServerProcess;

using rt::net::DisconnectReason;
using rt::net::ErrorCode;
using rt::net::MsgType;
using Json = nlohmann::json;

// Each test gets its own fixture, with a fresh server process and Ann as actor 1, the master of
// room "arena". Tests attack through a hand-driven peer from Intruder() or IntruderOver() and
// mostly end with ExpectRoomGoesOn(). The members are public because BoundTheWaitingPeers(), a
// free function, uses them too.
class Abuse : public ::testing::Test {
public:
    // Has to stay declared ahead of `server`: members are initialised in declaration order, and
    // the server's arguments are built from this one.
    AttackTransport webSocket = AttackTransport::WebSocket();
    // With a peer timeout of only 1000 ms, Ann's client must keep being polled through longer
    // waits, or she could be dropped as dead.
    ServerProcess server{webSocket.ServerArgs({"--peer-timeout-ms", "1000"})};
    Recorder ann{"Ann"};

    // The order matters: she needs a connection to create the room, and has to be in it before she
    // can own an object there. A fatal failure here makes GoogleTest skip the test body.
    void SetUp() override {
        ASSERT_TRUE(ann.Connect(server.Address()));
        ann.client.CreateRoom("arena", {true, true, 3});
        ASSERT_TRUE(ann.WaitInRoom());
        annView = ann.client.Instantiate("NetworkTemplates/Body", {0, 0, 0}, 0.0f, 0, {});
        // Gives the new object's message 50 ms to travel before the test body starts and an
        // intruder joins.
        PumpAnn(0.05);
    }

    /// A raw peer that has joined Ann's room (as actor 2 for the first one).
    std::unique_ptr<RawPeer> Intruder() {
        auto raw = std::make_unique<RawPeer>(server.Port());
        JoinArena(*raw);
        return raw;
    }
    /// The same over `via`.
    std::unique_ptr<TestPeer> IntruderOver(const AttackTransport& via) {
        auto peer = via.Peer(server);
        JoinArena(*peer);
        return peer;
    }
    // The hello has to come before the join, because the server disconnects a peer whose first
    // message is anything else. The checks are non-fatal, so a caller gets its peer back even when
    // the join has failed.
    void JoinArena(TestPeer& peer) {
        // Runs while the peer waits, so that Ann's link stays served. The lambda holds the
        // fixture's `this`, so the peer must not outlive the test.
        peer.background = [this] { ann.client.Poll(); };
        EXPECT_TRUE(peer.Handshake());
        peer.Send(MsgType::JoinRoom, {{"room", "arena"}});
        EXPECT_TRUE(peer.WaitFor(MsgType::Joined).has_value());
    }
    /// Ann's room still works: a call from her reaches a fresh member.
    void ExpectRoomGoesOn() {
        // Needs a free place in a room that is still open: Ben joins as a new member, must receive
        // a call from Ann, and leaves again. A fatal failure in here ends only this helper, and
        // the calling test carries on.
        Recorder ben("Ben");
        ASSERT_TRUE(ben.Connect(server.Address()));
        ben.client.JoinRoom("arena");
        ASSERT_TRUE(PumpUntil(
            [&] {
                ann.client.Poll();
                ben.client.Poll();
            },
            [&] { return ben.client.InRoom(); }));
        // The last argument makes this an unbuffered call, which is why Ben has to be in the room
        // before it is made.
        ann.client.Rpc(annView, "TimerRPC", {42}, false);
        ASSERT_TRUE(PumpUntil(
            [&] {
                ann.client.Poll();
                ben.client.Poll();
            },
            [&] {
                // Looks through all the calls Ben has had rather than just the first, since
                // earlier ones may have reached him too.
                for (const auto& c : ben.rpcs)
                    if (c.name == "TimerRPC") return true;
                return false;
            }));
        ben.client.LeaveRoom();
        // Waits for the leave to complete, but does not check the result: it is tidying up, not
        // part of what is tested.
        PumpUntil(
            [&] {
                ann.client.Poll();
                ben.client.Poll();
            },
            [&] { return !ben.client.InRoom(); });
    }
    // The condition is never true, so this polls for the full time. Tests call it before checking
    // that nothing has happened, so that an event relayed by mistake would have arrived by then.
    void PumpAnn(double seconds) {
        PumpUntil([&] { ann.client.Poll(); }, [] { return false; }, seconds);
    }

    // The view id of Ann's object, 0 until SetUp() has created it. Attacks aim at it as something
    // the intruder does not own.
    int annView = 0;
};

TEST_F(Abuse, StampsTheRealSenderOverAClaimedOne) {
    auto raw = Intruder();
    // The body claims sender 1, which is Ann, while the connection belongs to actor 2. Ann must
    // see 2, so the claim in the body counts for nothing.
    raw->Send(MsgType::Rpc,
              {{"view", 5}, {"name", "endGame"}, {"args", Json::array()}, {"buffered", false}, {"sender", 1}});
    ASSERT_TRUE(PumpUntil(
        [&] {
            ann.client.Poll();
            raw->Pump(0.001);
        },
        [&] { return !ann.rpcs.empty(); }));
    EXPECT_EQ(ann.rpcs[0].sender, 2);
}

TEST_F(Abuse, RefusesDestroyingOrSyncingAnotherMembersObject) {
    auto raw = Intruder();
    // Each request is followed by a wait for its own error before the next is sent, so a reply
    // cannot be credited to the wrong request.
    raw->Send(MsgType::Destroy, {{"view", annView}});
    auto error = raw->WaitFor(MsgType::Error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->body["code"].get<int>(), static_cast<int>(ErrorCode::NotOwner));
    raw->Send(
        MsgType::Sync,
        {{"view", annView}, {"pos", {9, 9}}, {"vel", {0, 0}}, {"facing", 1}, {"time", 1}, {"calls", Json::array()}});
    error = raw->WaitFor(MsgType::Error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->body["code"].get<int>(), static_cast<int>(ErrorCode::NotOwner));
    // Nor may it create objects in another actor's block of view ids.
    raw->Send(MsgType::Instantiate, {{"view", 1005},
                                     {"path", "NetworkTemplates/Body"},
                                     {"pos", {0, 0, 0}},
                                     {"rot", 0},
                                     {"group", 0},
                                     {"data", Json::array()}});
    // View 1005 lies in actor 1's block, while the intruder is actor 2. Only the refusal is
    // checked here, not its code.
    ASSERT_TRUE(raw->WaitFor(MsgType::Error));
    // Leaves time for a destroy or an instantiate that was wrongly passed on to reach Ann before
    // her records are checked.
    PumpAnn(0.1);
    EXPECT_TRUE(ann.destroyed.empty());
    EXPECT_EQ(ann.instantiated, std::vector<int>{annView});  // only her own
    // A well-formed request without the right to it is answered with an error and the link stays
    // up; malformed input, by contrast, costs the peer its connection.
    EXPECT_FALSE(raw->Disconnected());
    ExpectRoomGoesOn();
}

TEST_F(Abuse, RefusesMasterOnlyAndOtherMembersWritesWithAnErrorReply) {
    auto raw = Intruder();
    // Starts from 3 so that a write let through would show: setting 99 or 0, or adding -3, 2 or
    // 1000000, would give 99, 0, 0, 5 or 1000003. Adding 0 would leave 3, so for that case only
    // the error code tells.
    ann.client.SetScore(3);
    ASSERT_TRUE(PumpUntil([&] { ann.client.Poll(); }, [&] { return ann.client.Score(1) == 3; }));
    struct Case {
        MsgType type;
        Json body;
        ErrorCode expected;
    };
    // In these bodies actor 1 is Ann. All of them are well formed, so what is tested is the right
    // to make the request and not its parsing.
    const std::vector<Case> cases = {
        {MsgType::SetRoomProps, {{"props", {{"StartTime", 1.0}}}}, ErrorCode::NotMaster},
        {MsgType::SetRoomFlags, {{"open", false}}, ErrorCode::NotMaster},
        {MsgType::LoadScene, {{"index", 8}}, ErrorCode::NotMaster},
        {MsgType::SetPlayerProps, {{"actor", 1}, {"props", {{"itemIndex", 1}}}}, ErrorCode::NotAllowed},
        {MsgType::SetScore, {{"actor", 1}, {"value", 99}}, ErrorCode::NotAllowed},
        // Another member's score moves only by one death (+1) or the master's reset to 0.
        {MsgType::SetScore, {{"actor", 1}, {"value", 0}}, ErrorCode::NotAllowed},
        {MsgType::AddScore, {{"actor", 1}, {"delta", -3}}, ErrorCode::NotAllowed},
        {MsgType::AddScore, {{"actor", 1}, {"delta", 0}}, ErrorCode::NotAllowed},
        {MsgType::AddScore, {{"actor", 1}, {"delta", 2}}, ErrorCode::NotAllowed},
        {MsgType::AddScore, {{"actor", 1}, {"delta", 1000000}}, ErrorCode::NotAllowed},
        {MsgType::Rpc,
         {{"view", 77777}, {"name", "x"}, {"args", Json::array()}, {"buffered", true}},
         ErrorCode::NoSuchView},
    };
    // One request at a time over the same link: a refusal must not stop the server from answering
    // the next one.
    for (const auto& c : cases) {
        raw->Send(c.type, c.body);
        const auto error = raw->WaitFor(MsgType::Error);
        ASSERT_TRUE(error) << static_cast<int>(c.type);
        EXPECT_EQ(error->body["code"].get<int>(), static_cast<int>(c.expected)) << static_cast<int>(c.type);
    }
    PumpAnn(0.1);
    // The error replies alone do not prove that nothing was applied, so Ann's own records and her
    // view of the score and the open flag are checked as well.
    EXPECT_TRUE(ann.roomProps.empty());
    EXPECT_TRUE(ann.sceneLoads.empty());
    EXPECT_EQ(ann.client.Score(1), 3);
    EXPECT_TRUE(ann.client.CurrentRoomOptions().open);
    EXPECT_FALSE(raw->Disconnected());
    ExpectRoomGoesOn();
}

TEST_F(Abuse, TakesAnotherMembersScoreOnlyAsOneDeathAndTheMastersResetOfEveryScore) {
    // Ben is an ordinary client here, not a raw peer, so this also covers what the client itself
    // declines to send. He is the first to join after Ann and so is actor 2.
    Recorder ben("Ben");
    ASSERT_TRUE(ben.Connect(server.Address()));
    ben.client.JoinRoom("arena");
    ASSERT_TRUE(ben.WaitInRoom());
    const auto both = [&] {
        ann.client.Poll();
        ben.client.Poll();
    };
    ben.client.SetScore(7);  // its own score, any value
    // Exactly +1 on another member is the one change allowed. Ann goes from 0 to 1, where the
    // previous test has deltas of -3, 0 and 2 refused.
    ben.client.AddScore(1, 1);
    ASSERT_TRUE(PumpUntil(both, [&] { return ann.client.Score(1) == 1 && ann.client.Score(2) == 7; }));
    ben.client.ResetScores();  // not the master: nothing is sent
    // Waits the full 0.1 s, so that a reset sent after all would have changed Ben's 7 or brought
    // back an error.
    PumpUntil(
        both, [] { return false; }, 0.1);
    EXPECT_EQ(ann.client.Score(2), 7);
    EXPECT_TRUE(ben.errors.empty());

    ann.client.ResetScores();
    // Waits on Ben's view, because the reset has to pass through the server to get there: his
    // copies of 1 and 7 must both become 0.
    ASSERT_TRUE(PumpUntil(both, [&] { return ben.client.Score(1) == 0 && ben.client.Score(2) == 0; }));
    EXPECT_EQ(ann.client.Score(2), 0);
    EXPECT_TRUE(ann.errors.empty());
}

TEST_F(Abuse, DisconnectsAPeerThatSendsMalformedOrOversizedInput) {
    // One byte longer than 32. The value below is one byte longer than 1 KiB, so both go over by
    // as little as possible.
    const std::string big(33, 'x');
    const std::string value(1025, 'v');
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Adds the type under "t" and encodes the map by hand, so that contents can be sent which are
    // refused on arrival. The body is taken by value, and the caller's copy stays as it was.
    auto pack = [](MsgType type, Json body) {
        body["t"] = static_cast<int>(type);
        return Json::to_msgpack(body);
    };
    // The list goes from fields that are too long or hold forbidden characters to messages of the
    // wrong type or shape. The last entry is valid MessagePack and is still refused, since [1, 2]
    // is not a message the server accepts.
    const std::vector<Case> cases = {
        {"nickname of 33 bytes", pack(MsgType::SetNickname, {{"nick", big}})},
        {"room name of 33 bytes", pack(MsgType::JoinRoom, {{"room", big}})},
        // Invisible format characters let a name pass for another (U+202E shows "Ann" for "nnA").
        {"nickname with a right-to-left override", pack(MsgType::SetNickname, {{"nick", "\u202ennA"}})},
        {"nickname with a zero-width space", pack(MsgType::SetNickname, {{"nick", "A\u200Bnn"}})},
        {"room name with a bidirectional isolate", pack(MsgType::JoinRoom, {{"room", "arena\u2066"}})},
        {"room name with a tag character",
         pack(MsgType::CreateRoom, {{"room", "are\U000E0061na"}, {"listed", true}, {"open", true}, {"max", 2}})},
        {"property value of 1025 bytes", pack(MsgType::SetPlayerProps, {{"actor", 2}, {"props", {{"k", value}}}})},
        {"call arguments over 1 KiB",
         pack(MsgType::Rpc, {{"view", 5}, {"name", "x"}, {"args", {value}}, {"buffered", false}})},
        {"template path with ..", pack(MsgType::Instantiate, {{"view", 2001},
                                                              {"path", "../etc"},
                                                              {"pos", {0, 0, 0}},
                                                              {"rot", 0},
                                                              {"group", 0},
                                                              {"data", Json::array()}})},
        {"unknown message type", pack(static_cast<MsgType>(50), Json::object())},
        {"server message type", pack(MsgType::Joined, Json::object())},
        {"a number where text belongs", pack(MsgType::JoinRoom, {{"room", 5}})},
        {"not MessagePack", {0xc1, 0x00, 0x13}},
        {"a MessagePack array", Json::to_msgpack(Json::array({1, 2}))},
    };
    // Each case needs a new intruder, because the one before has been disconnected.
    for (const auto& c : cases) {
        auto raw = Intruder();
        raw->SendBytes(c.bytes);
        const auto reason = raw->WaitDisconnected();
        ASSERT_TRUE(reason) << c.what;
        EXPECT_EQ(*reason, static_cast<uint32_t>(DisconnectReason::Malformed)) << c.what;
    }
    PumpAnn(0.2);
    EXPECT_TRUE(ann.client.InRoom());
    ExpectRoomGoesOn();
}

TEST_F(Abuse, DisconnectsAWebSocketPeerThatSendsMalformedOrOversizedMessages) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // What ENet drops as a datagram too large, a stream cannot skip: the WebSocket library closes it unread
        // ("message too big", which reads as a dropped link).
        uint32_t reason = static_cast<uint32_t>(DisconnectReason::Malformed);
    };
    const std::vector<Case> cases = {
        {"not MessagePack", {0xc1, 0x00, 0x13}},
        {"unknown message type", Json::to_msgpack(Json{{"t", 50}})},
        {"a number where text belongs",
         Json::to_msgpack(Json{{"t", static_cast<int>(MsgType::JoinRoom)}, {"room", 5}})},
        {"a message over the size limit", std::vector<uint8_t>(rt::net::kMaxDatagramBytes + 1, 0x90), 0},
    };
    for (const auto& c : cases) {
        auto peer = IntruderOver(webSocket);
        peer->SendEncoded(c.bytes, 0);
        // Compares an optional with a value, so a peer that was never disconnected fails here too,
        // even where the expected reason is 0.
        EXPECT_EQ(peer->WaitDisconnected(), c.reason) << c.what;
    }
    PumpAnn(0.2);
    EXPECT_TRUE(ann.client.InRoom());
    ExpectRoomGoesOn();
}

TEST_F(Abuse, DropsADatagramLargerThanTheLimitWithoutHarmingAnyone) {
    auto raw = Intruder();
    // Twice the limit, so that ENet has to split it into fragments on the way.
    std::vector<uint8_t> huge(rt::net::kMaxDatagramBytes * 2, 0x90);
    raw->SendBytes(huge, 1, 1u << 3);  // unreliable fragments, so that the dropped packet blocks nothing behind it
    raw->Pump(0.2);
    // The answer shows that the oversized packet was dropped without taking the sender's
    // connection with it.
    raw->Send(MsgType::Ping, {{"ct", 1.0}});
    EXPECT_TRUE(raw->WaitFor(MsgType::Pong));
    ExpectRoomGoesOn();
}

TEST_F(Abuse, DisconnectsAFlood) {
    auto raw = Intruder();
    // Queued without pumping in between, so that the pings go out as a burst and the budget has no
    // time to refill.
    for (int i = 0; i < 400; ++i)
        raw->Send(MsgType::Ping, {{"ct", static_cast<double>(i)}});
    const auto reason = raw->WaitDisconnected();
    ASSERT_TRUE(reason);
    EXPECT_EQ(*reason, static_cast<uint32_t>(DisconnectReason::Flood));
    ExpectRoomGoesOn();
}

// Each kind of message has a budget of its own: sent well beyond it in a burst, each one alone disconnects its sender
// as a flood, whatever the others' budgets.
struct FloodCase {
    // One kind of traffic for the two tests that follow, which send the same bytes over ENet and
    // over WebSocket.
    const char* what;
    MsgType type;  // travels as this type does
    std::vector<uint8_t> bytes;
    int count;  // well beyond the burst and what a second of refill adds
};

// Every message is well formed, so the only ground for a disconnect is the number sent. Each count
// is three times the burst of the budget that kind draws on; plain calls and requests are both
// measured against kMessageBurst.
std::vector<FloodCase> FloodCases() {
    const Json sync = Json::array({static_cast<int>(MsgType::Sync), 2001, 0, 0, 0, 0, 1, 0, Json::array()});
    const Json frameCall = Json::array({static_cast<int>(MsgType::FrameCall), 3, "TimerRPC", Json::array({1})});
    const Json props = {{"t", static_cast<int>(MsgType::SetPlayerProps)}, {"actor", 2}, {"props", {{"k", 1}}}};
    const Json ping = {{"t", static_cast<int>(MsgType::Ping)}, {"ct", 1.0}};
    return {
        {"object states", MsgType::Sync, Json::to_msgpack(sync), static_cast<int>(3 * rt::net::kSyncBurst)},
        {"calls made every frame", MsgType::FrameCall, Json::to_msgpack(frameCall),
         static_cast<int>(3 * rt::net::kFrameCallBurst)},
        {"plain calls", MsgType::Rpc, rt::net::RpcBytes(3, "TimerRPC", {1}, false, false),
         static_cast<int>(3 * rt::net::kMessageBurst)},
        {"requests", MsgType::SetPlayerProps, Json::to_msgpack(props), static_cast<int>(3 * rt::net::kMessageBurst)},
        {"pings", MsgType::Ping, Json::to_msgpack(ping), static_cast<int>(3 * rt::net::kPingBurst)},
    };
}

TEST_F(Abuse, DisconnectsAFloodOfEachKindByItsOwnBudget) {
    for (const FloodCase& c : FloodCases()) {
        SCOPED_TRACE(c.what);
        auto raw = Intruder();
        // Reliable, so that none is dropped on the way: the count that arrives is the count sent.
        for (int i = 0; i < c.count; ++i)
            raw->SendBytes(c.bytes, rt::net::ChannelOf(c.type), 1);
        // Allows five seconds, as the whole reliable burst has to get through before the reason
        // can come back.
        const auto reason = raw->WaitDisconnected(5.0);
        ASSERT_TRUE(reason);
        EXPECT_EQ(*reason, static_cast<uint32_t>(DisconnectReason::Flood));
    }
    ExpectRoomGoesOn();
}

TEST_F(Abuse, DisconnectsAWebSocketFloodOfEachKindByItsOwnBudget) {
    for (const FloodCase& c : FloodCases()) {
        SCOPED_TRACE(c.what);
        auto peer = IntruderOver(webSocket);
        // No reliable flag is needed here: a WebSocket runs over a stream, which loses nothing, so
        // the count that arrives is again the count sent.
        for (int i = 0; i < c.count; ++i)
            peer->SendEncoded(c.bytes, rt::net::ChannelOf(c.type));
        EXPECT_EQ(peer->WaitDisconnected(5.0), static_cast<uint32_t>(DisconnectReason::Flood));
    }
    ExpectRoomGoesOn();
}

// A member's answers to another member's calls (a hit of each shot it was sent) never make it a flood: each call
// relayed to it pays for one of its own, beyond its own budget.
TEST_F(Abuse, AMembersAnswersToAnothersCallsAreNotCountedAsAFlood) {
    // The budget is worked through in stages: its own calls use it up, 700 relayed calls earn 700
    // answers, and only what is sent beyond those counts against it again.
    auto answerer = Intruder();
    // Its own budget spent to the last token.
    const std::vector<uint8_t> own = rt::net::RpcBytes(3, "TimerRPC", {1}, false, false);
    for (int i = 0; i < static_cast<int>(rt::net::kMessageBurst) - 1; ++i)
        answerer->SendBytes(own, 0, 1);
    // Ann calls 700 times, buffered and plain; once they have all arrived the member answers each at once.
    constexpr int kCalls = 700;
    for (int i = 0; i < kCalls; ++i)
        ann.client.Rpc(annView, "Instantiation", {}, i % 2 == 0);
    // Counts the relayed calls among everything the peer has received so far. The answers may
    // start only when all 700 are in, since each is paid for by a call already relayed.
    const auto calls = [&] {
        return std::count_if(answerer->received.begin(), answerer->received.end(),
                             [](const rt::net::Message& m) { return m.type == MsgType::RpcEvent; });
    };
    ASSERT_TRUE(PumpUntil(
        [&] {
            ann.client.Poll();
            answerer->Pump(0.001);
        },
        [&] { return calls() >= kCalls; }, 10.0));
    const std::vector<uint8_t> answer = rt::net::RpcBytes(annView, "RPC_TakeDamge", {25}, false, false);
    // Sent in one go: 700 answers against 700 relayed calls, with next to nothing left of the
    // peer's own budget to cover a shortfall.
    for (int i = 0; i < kCalls; ++i)
        answerer->SendBytes(answer, 0, 1);
    // Gives a disconnect for flooding time to arrive before its absence is checked.
    answerer->Pump(0.3);
    EXPECT_FALSE(answerer->Disconnected());
    // Pings have a budget of their own, so this one can be answered although the budget for calls
    // is spent.
    answerer->Send(MsgType::Ping, {{"ct", 1.0}});
    EXPECT_TRUE(answerer->WaitFor(MsgType::Pong));
    // Answers beyond what it was sent are its own again: a flood once its budget is gone.
    for (int i = 0; i < static_cast<int>(2 * rt::net::kMessageBurst); ++i)
        answerer->SendBytes(answer, 0, 1);
    EXPECT_EQ(answerer->WaitDisconnected(5.0), static_cast<uint32_t>(DisconnectReason::Flood));
}

TEST_F(Abuse, RefusesWrongVersionsIdentitiesAndSilentPeers) {
    const auto keepAnnPolled = [this] { ann.client.Poll(); };
    // Announces the version after the server's own and is turned away on that alone, without
    // sending a hello.
    RawPeer oldVersion(server.Port(), rt::net::kProtocolVersion + 1);
    oldVersion.background = keepAnnPolled;
    oldVersion.Pump(0.05);
    EXPECT_EQ(oldVersion.WaitDisconnected(), static_cast<uint32_t>(DisconnectReason::VersionMismatch));

    RawPeer stranger(server.Port());
    stranger.background = keepAnnPolled;
    EXPECT_FALSE(stranger.Handshake("someothergame"));
    EXPECT_EQ(stranger.WaitDisconnected(), static_cast<uint32_t>(DisconnectReason::BadIdentity));

    RawPeer early(server.Port());
    early.background = keepAnnPolled;
    ASSERT_TRUE(early.WaitConnected());
    // The same join that JoinArena() sends, but without the hello before it, which makes it
    // malformed at this point.
    early.Send(MsgType::JoinRoom, {{"room", "arena"}});
    EXPECT_EQ(early.WaitDisconnected(), static_cast<uint32_t>(DisconnectReason::Malformed));

    RawPeer silent(server.Port());
    silent.background = keepAnnPolled;
    ASSERT_TRUE(silent.WaitConnected());
    // The wait has to be longer than the time the server allows for a hello, otherwise the test
    // would give up first.
    EXPECT_EQ(silent.WaitDisconnected(4.0), static_cast<uint32_t>(DisconnectReason::HelloTimeout));
    ExpectRoomGoesOn();
}

TEST_F(Abuse, RefusesWebSocketPeersOfOtherVersionsOrApplicationsAndSilentOnes) {
    const uint32_t version = rt::net::kProtocolVersion;
    struct Case {
        const char* what;
        std::optional<std::string> offered;  // the subprotocols; none: this version's
        const char* app;                     // the hello's application; nullptr: no hello
        DisconnectReason expected;
        double seconds;
    };
    const Case cases[] = {
        {"the next version", rt::net::Subprotocol(version + 1), nullptr, DisconnectReason::VersionMismatch, 3.0},
        {"no subprotocol", std::string(), nullptr, DisconnectReason::VersionMismatch, 3.0},
        {"another application", std::nullopt, "someothergame", DisconnectReason::BadIdentity, 3.0},
        {"no hello", std::nullopt, nullptr, DisconnectReason::HelloTimeout, 4.0},
    };
    for (const Case& c : cases) {
        // A copy, so that the subprotocol set for one case does not carry over into the fixture's
        // transport or the next case.
        AttackTransport via = webSocket;
        via.webSocket.subprotocols = c.offered;
        const auto peer = via.Peer(server);
        peer->background = [this] { ann.client.Poll(); };
        // Without an application name the peer says nothing and only waits to be disconnected: for
        // its version in the first two cases, for its silence in the last.
        if (c.app) {
            EXPECT_FALSE(peer->Handshake(c.app)) << c.what;
        }
        EXPECT_EQ(peer->WaitDisconnected(c.seconds), static_cast<uint32_t>(c.expected)) << c.what;
    }
    ExpectRoomGoesOn();
}

// The server's waiting places filled from several addresses over `via`, as many from each as one address may hold.
void BoundTheWaitingPeers(Abuse& test, const AttackTransport& via) {
    // Gives the n-th loopback source address, counting up from a host number of 10, so that one
    // machine can stand in for many.
    const auto address = [](size_t n) { return "127.0.0." + std::to_string(10 + n); };
    const auto keepAnnPolled = [&test] { test.ann.client.Poll(); };
    std::vector<std::unique_ptr<TestPeer>> waiting;
    // Integer division fills one address before moving to the next: if an address could hold 4,
    // peers 0 to 3 would share the first and 4 to 7 the second. All places have to be filled
    // before the earliest peers run out of time for their hello.
    for (size_t i = 0; i < rt::net::kMaxPendingPeers; ++i) {
        waiting.push_back(via.Peer(test.server, address(i / rt::net::kMaxPendingPeersPerAddress)));
        waiting.back()->background = keepAnnPolled;
        // Each peer has to be connected before the next one starts, so that it surely holds its
        // waiting place when the extra ones arrive.
        ASSERT_TRUE(waiting.back()->WaitConnected()) << i;
    }
    // One more from a full address, and one from a new one: the server has no waiting place for either.
    for (const std::string& from : {address(0), address(rt::net::kMaxPendingPeers)}) {
        // The second address is new: the loop above used numbers up to (kMaxPendingPeers - 1) /
        // kMaxPendingPeersPerAddress, which is below kMaxPendingPeers. It is therefore refused for
        // the total and not for its own address.
        const auto oneTooMany = via.Peer(test.server, from);
        oneTooMany->background = keepAnnPolled;
        EXPECT_EQ(oneTooMany->WaitDisconnected(), static_cast<uint32_t>(DisconnectReason::ServerFull)) << from;
    }
    // Only waiting peers count: once they have said hello, newcomers are welcome again.
    for (auto& peer : waiting)
        peer->Send(MsgType::Hello, {{"app", rt::net::kApplicationName}, {"build", "test"}, {"nick", "late"}});
    // Every welcome has to be in before the next step, so that no peer still occupies a waiting
    // place.
    for (auto& peer : waiting)
        ASSERT_TRUE(peer->WaitFor(MsgType::Welcome));
    // Ben connects as a newcomer in here, which also proves that the waiting places are free
    // again.
    test.ExpectRoomGoesOn();
}

TEST_F(Abuse, BoundsThePeersWaitingForTheirHello) {
    BoundTheWaitingPeers(*this, AttackTransport::Enet());
}

TEST_F(Abuse, BoundsTheWebSocketPeersWaitingForTheirHello) {
    BoundTheWaitingPeers(*this, webSocket);
}

// A rejoin must show the member's secret, whichever transport it comes over: Ann's place is taken back over WebSocket
// with hers and with nothing else.
TEST_F(Abuse, RefusesAForgedRejoinOverWebSocket) {
    // Holds the actor number and the secret that prove the place is hers; the forged attempts
    // below are made by altering one or the other.
    const rt::RejoinTicket ticket = ann.client.Ticket();
    // Cuts the link without leaving the room, so that her place is still there to be claimed.
    ann.client.DropWithoutGoodbye();
    struct Case {
        const char* what;
        int actor;
        std::string secret;
        bool taken;
    };
    // The genuine ticket comes last because it takes the place. Its success also shows that the
    // three failed attempts before it did not use the place up.
    const Case cases[] = {
        {"a made-up secret", ticket.actor, std::string(ticket.secret.size(), 'a'), false},
        {"her secret cut short", ticket.actor, ticket.secret.substr(0, ticket.secret.size() / 2), false},
        {"her secret for another actor", ticket.actor + 1, ticket.secret, false},
        {"her secret", ticket.actor, ticket.secret, true},
    };
    for (const Case& c : cases) {
        const auto peer = webSocket.Peer(server);
        ASSERT_TRUE(peer->Handshake()) << c.what;
        peer->Send(MsgType::RejoinRoom, {{"room", "arena"}, {"actor", c.actor}, {"secret", c.secret}});
        // Accepts either outcome, joined or failed, so that a forged rejoin which succeeds is
        // reported at once instead of running into a timeout.
        const auto answer = peer->WaitForRoomAnswer();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->type, c.taken ? MsgType::Joined : MsgType::JoinFailed) << c.what;
        // A successful join carries no code and reads as 0 through the default, so both outcomes
        // can be compared in one line.
        EXPECT_EQ(answer->body.value("code", 0), c.taken ? 0 : static_cast<int>(ErrorCode::BadRejoin)) << c.what;
    }
}

TEST_F(Abuse, KeepsServingAfterTenThousandRandomDatagrams) {
    // A plain UDP socket, so the bytes reach the server's port without ENet's framing or a
    // connection.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(server.Port());
    // A fixed seed, so that every run sends the same datagrams and a failure can be repeated.
    std::mt19937 random(1234);
    std::vector<uint8_t> datagram;
    for (int i = 0; i < 10000; ++i) {
        // Gives lengths from 1 to 1400 bytes, as the remainder runs from 0 to 1399.
        datagram.resize(1 + random() % 1400);
        for (auto& b : datagram)
            b = static_cast<uint8_t>(random());
        // The result is ignored on purpose: a datagram lost on the way does not matter among ten
        // thousand.
        sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // Polls Ann 20 times over the loop, so that her own link is kept up while the noise is
        // being sent.
        if (i % 500 == 0) ann.client.Poll();
    }
    close(fd);
    PumpAnn(0.2);
    EXPECT_TRUE(ann.client.InRoom());
    ExpectRoomGoesOn();
    // Goes beyond the existing room: the server must still accept a new connection and create a
    // second room.
    Recorder cat("Cat");
    ASSERT_TRUE(cat.Connect(server.Address()));
    cat.client.CreateRoom("after", {});
    ASSERT_TRUE(cat.WaitInRoom());
}

}  // namespace
}  // namespace rooms::testing
