// The room client inside the runtime: the embedded server, networked clones with their views, remote calls to
// components, synchronised motion and synced scene loads, between headless runtimes in one process.
#include "platform/core/dump.h"
#include "platform/net/network_transform.h"
#include "platform/net/network_view.h"
#include "platform/net/room_client.h"
#include "server/embedded_server.h"
#include "support/launch/launch.h"

#include "harness.h"
#include "scene_json.h"
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>
#include <tuple>

namespace rt {
namespace {

using testing::ComponentEntry;
using testing::ObjectEntry;
using testing::SceneText;

/// Counts the damage that remote calls bring to its object.
class DamageProbe : public Component {
public:
    int damage = 0;
    int lastSender = 0;
    // Keeps each argument in the order in which the calls ran, so tests can check how many arrived
    // and in which order, not just the last one.
    std::vector<int> maps;

    // Hooks the two handlers to the view on the same object. The view is used without a check, so
    // each template or scene entry with this component must also list a NetworkView.
    void OnCreate() override {
        auto* view = GetComponent<NetworkView>();
        view->OnRpc("RPC_TakeDamge", [this](const RpcCall& call) {
            // Adds up and does not overwrite, so a call delivered twice shows: 25 would become 50.
            damage += net::AsInt(call.args.at(0));
            lastSender = call.sender;
        });
        view->OnRpc("MapChoosingRPC", [this](const RpcCall& call) { maps.push_back(net::AsInt(call.args.at(0))); });
    }
};

// Given to the harness, which makes the component known by the name that the templates and scenes
// below use for it.
void RegisterProbe(Registry& registry) {
    RT_COMPONENT(DamageProbe, RT_FIELD(damage));
}

/// One game: a headless runtime with the lobby (0) and match (1) scenes and the networked body template.
struct Game {
    // Must stay declared before client: members are initialised in order of declaration, and
    // client refers to a system owned by this harness's runtime.
    testing::Harness h{RegisterProbe};
    RoomClient& client;
    // Each reported reason in order, so a test can see that an end was announced once and not
    // twice.
    std::vector<std::string> disconnects;

    explicit Game(const std::string& nick) : client(*h.Rt().GetSystem<RoomClient>()) {
        // Every game writes its own copy of the files, because each harness has its own. A
        // template that only one game knew could not be cloned by the other.
        h.WriteTemplate("NetworkTemplates/Body",
                        ObjectEntry("Body", {ComponentEntry("NetworkView"), ComponentEntry("NetworkTransform"),
                                             ComponentEntry("DamageProbe")})
                            .dump());
        h.WriteScene("lobby.json", SceneText("Lobby", {}));
        // The match scene holds an object with a view of its own, set by sceneViewId, so calls can
        // be made on it without instantiating anything. The lobby has no such object.
        h.WriteScene("match.json",
                     SceneText("Match", {ObjectEntry("Map", {ComponentEntry("NetworkView", {{"sceneViewId", 3}}),
                                                             ComponentEntry("DamageProbe")})}));
        h.Rt().Scenes().SetTable({{0, "Lobby", "lobby.json"}, {1, "Match", "match.json"}});
        // Comes after the files and the table are written, since the index is looked up there: 0
        // is the lobby, and 1 is what the synced loads ask for.
        h.Rt().Scenes().Open(0);
        client.HostServersWith(rooms::HostEmbeddedServer);  // as the game's start-up does
        client.SetNickname(nick);
        RoomListener l;
        // The listener keeps a pointer to this object, so a Game has to stay where it was built;
        // the tests hold it as a fixture member or a local and pass it on by address.
        l.disconnected = [this](const std::string& reason) { disconnects.push_back(reason); };
        client.AddListener(l);
    }
};

/// Runs frames of every game until `done` (bounded in frames and time).
bool Frames(std::initializer_list<Game*> games, const std::function<bool()>& done, double seconds = 3.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The pause of a millisecond makes 20000 rounds last at least 20 seconds, so with the times
    // used here the deadline comes first. The count is only a second bound.
    for (int i = 0; i < 20000 && std::chrono::steady_clock::now() < deadline; ++i) {
        for (auto* g : games)
            g->h.Step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asks once more after time has run out, so a condition met by the last round still counts. A
    // `done` with side effects therefore runs one more time than there were frames.
    return done();
}

class RuntimeNet : public ::testing::Test {
protected:
    // A free port for each test, so that tests do not meet each other's servers. Ann and Ben share
    // it.
    std::string address = rooms::launch::LoopbackAddress(rooms::launch::FreeUdpPort());
    Game ann{"Ann"};
    Game ben{"Ben"};

    void SetUp() override {
        // Ann connects alone and is waited for before Ben starts. She finds no server and hosts
        // one, which Ben then finds; started together, it would be open who hosts. The order also
        // settles the actor numbers that tests rely on: Ann 1, Ben 2.
        ASSERT_TRUE(ann.client.Connect(address, "test"));
        ASSERT_TRUE(Frames({&ann}, [&] { return ann.client.IsConnected(); }));
        ASSERT_TRUE(ben.client.Connect(address, "test"));
        ASSERT_TRUE(Frames({&ann, &ben}, [&] { return ben.client.IsConnected(); }));
        ann.client.CreateRoom("duel", {true, true, 3});
        ASSERT_TRUE(Frames({&ann, &ben}, [&] { return ann.client.InRoom(); }));
        ben.client.JoinRoom("duel");
        // Waits for both views of the room: Ben being inside does not yet mean that Ann has heard
        // of him, and tests address the other member at once.
        ASSERT_TRUE(Frames({&ann, &ben}, [&] { return ben.client.InRoom() && ann.client.Members().size() == 2; }));
    }
};

TEST_F(RuntimeNet, HostsAnEmbeddedServerWhenNothingAnswersOnLoopback) {
    EXPECT_TRUE(ann.client.IsHosting());
    EXPECT_FALSE(ben.client.IsHosting());
    EXPECT_EQ(ben.client.LocalActor(), 2);
    // The state dump is what an outside observer reads, so it is checked next to the client's own
    // accessors.
    const auto rooms = DumpState(ben.h.Rt())["services"]["rooms"];
    EXPECT_EQ(rooms["state"], "in room");
    EXPECT_EQ(rooms["actor"], 2);
    EXPECT_EQ(rooms["master"], 1) << "the room's creator";
    EXPECT_EQ(rooms["hosting"], false);
    EXPECT_GT(rooms["bytesSent"].get<uint64_t>(), 0u);
}

TEST_F(RuntimeNet, SendsATypedNicknameWithoutItsInvisibleFormatCharacters) {
    // A right-to-left override and a zero-width space would make "Ben" look like another name.
    ben.client.SetNickname("\u202eB\u200ben\u2066");
    ASSERT_TRUE(Frames({&ann, &ben}, [&] {
        const RoomMember* member = ann.client.Member(2);
        return member && member->nickname == "Ben";
    }));
    EXPECT_TRUE(ben.client.IsConnected()) << "not refused by the server";
}

TEST_F(RuntimeNet, DisconnectLeavesAtOnceAndItsGoodbyeReachesTheRoomInLaterFrames) {
    std::vector<int> left;
    RoomListener l;
    l.playerLeft = [&](int actor) { left.push_back(actor); };
    ben.client.AddListener(l);
    ann.client.Disconnect();
    // Asked before another frame runs: the state and the room name must change inside Disconnect
    // itself, not when the server answers.
    EXPECT_EQ(ann.client.State(), RoomClientState::Disconnected);
    EXPECT_EQ(ann.client.RoomName(), "");
    // A member that only dropped would keep its place for the rejoin window (15 s): the goodbye made it leave.
    ASSERT_TRUE(Frames({&ann, &ben}, [&] { return !left.empty(); }));
    EXPECT_EQ(left, std::vector<int>{1});
    // Read after the later frames, so a second report following the goodbye would show up here as
    // an extra entry.
    EXPECT_EQ(ann.disconnects, std::vector<std::string>{"disconnected"});
}

TEST_F(RuntimeNet, ClonesNetworkedObjectsOnEveryMemberWithTheirViews) {
    const int id = ann.client.Instantiate("NetworkTemplates/Body", {2, 3, 0}, 0.0f, 0, {7, std::string("gun")});
    // No frame has run since Instantiate, so the creator's object exists when the call returns;
    // only the other member's copy has to be waited for.
    ASSERT_NE(ann.client.LocalObject(id), nullptr);
    auto* mine = ann.client.LocalObject(id)->GetComponent<NetworkView>();
    EXPECT_TRUE(mine->IsMine());
    EXPECT_EQ(mine->ViewId(), id);
    ASSERT_TRUE(Frames({&ann, &ben}, [&] { return ben.client.LocalObject(id) != nullptr; }));
    GameObject& copy = *ben.client.LocalObject(id);
    auto* theirs = copy.GetComponent<NetworkView>();
    EXPECT_FALSE(theirs->IsMine());
    EXPECT_EQ(theirs->Owner(), 1);
    EXPECT_EQ(theirs->OwnerNickname(), "Ann");
    // The data keeps its kinds on the way, a number and a text, and can be read from the copy's
    // view.
    EXPECT_EQ(theirs->InstantiationData(), (net::NetValues{7, std::string("gun")}));
    EXPECT_FLOAT_EQ(copy.transform.Position().x, 2.0f);

    // A remote call from the other copy reaches the owner's component, stamped with the caller.
    theirs->Rpc("RPC_TakeDamge", {25});
    auto* ownerProbe = ann.client.LocalObject(id)->GetComponent<DamageProbe>();
    ASSERT_TRUE(Frames({&ann, &ben}, [&] { return ownerProbe->damage == 25; }));
    EXPECT_EQ(ownerProbe->lastSender, 2);
    // The total is 25 and not 50, so the caller ran its handler once and the call did not come
    // back to it from the server.
    EXPECT_EQ(copy.GetComponent<DamageProbe>()->damage, 25);  // the caller's copy at once

    // From here on copy, theirs, mine and ownerProbe refer to objects that are being removed; the
    // rest of the test must ask by id only.
    ann.client.Destroy(id);
    ASSERT_TRUE(Frames({&ann, &ben}, [&] { return ben.client.LocalObject(id) == nullptr; }));
    EXPECT_TRUE(ann.h.Errors().empty());
    EXPECT_TRUE(ben.h.Errors().empty());
}

// A moving body's state goes several times a second; once it rests and its copy shows it still, only now and then
// (so a copy made meanwhile still finds it), and the copy stays where it rested.
TEST_F(RuntimeNet, SendsTheStateOfABodyAtRestOnlyNowAndThen) {
    const int id = ann.client.Instantiate("NetworkTemplates/Body", {2, 3, 0}, 0.0f, 0, {});
    ASSERT_TRUE(Frames({&ann, &ben}, [&] { return ben.client.LocalObject(id) != nullptr; }));
    Transform& mine = ann.client.LocalObject(id)->transform;
    const Transform& copy = ben.client.LocalObject(id)->transform;
    // A running total for the whole client, not for this body alone. The test therefore compares
    // differences over equal spans of time and does not expect zero at rest.
    const auto sent = [&] { return DumpState(ann.h.Rt())["services"]["rooms"]["bytesSent"].get<double>(); };

    const double beforeMoving = sent();
    (void)Frames(
        {&ann, &ben},
        [&] {
            // The condition doubles as a hook for each frame: it shifts the body by 0.005 and
            // returns false, so the movement fills the whole second.
            mine.SetPosition({mine.Position().x + 0.005f, 3, 0});
            return false;
        },
        1.0);
    const double moving = sent() - beforeMoving;
    // Taken only after Frames has returned, because its final check runs the hook once more and
    // moves the body one last step.
    const float rested = mine.Position().x;
    (void)Frames(
        {&ann, &ben}, [] { return false; }, 0.5);  // the copies learn that it stopped
    // A fresh reading after the half second of settling, so the last states of the movement are
    // not charged to the rest.
    const double beforeResting = sent();
    (void)Frames(
        {&ann, &ben}, [] { return false; }, 1.0);
    const double resting = sent() - beforeResting;

    // At rest less than a third may be sent: with 900 bytes while moving, 299 would pass and 300
    // would not. A ratio holds on slow and fast machines, where a fixed number of bytes would not.
    EXPECT_LT(resting * 3, moving) << resting << " bytes sent at rest against " << moving << " moving";
    EXPECT_NEAR(copy.Position().x, rested, 1e-4);
    EXPECT_TRUE(ann.h.Errors().empty());
    EXPECT_TRUE(ben.h.Errors().empty());
}

TEST_F(RuntimeNet, RoutesCallsToEachOfAnObjectsSeveralViews) {
    // Builds an object with its own view and its own probe, so that each level of the tree can
    // show which calls reached it.
    const auto viewed = [](const std::string& name, std::vector<nlohmann::json> children = {}) {
        return ObjectEntry(name, {ComponentEntry("NetworkView"), ComponentEntry("DamageProbe")}, std::move(children));
    };
    const std::string gunner = viewed("Gunner", {viewed("Left"), viewed("Right")}).dump();
    ann.h.WriteTemplate("NetworkTemplates/Gunner", gunner);
    ben.h.WriteTemplate("NetworkTemplates/Gunner", gunner);
    const int id = ann.client.Instantiate("NetworkTemplates/Gunner", {0, 0, 0}, 0.0f, 0, {});
    ASSERT_TRUE(Frames({&ann, &ben}, [&] { return ben.client.LocalObject(id) != nullptr; }));
    GameObject& mine = *ann.client.LocalObject(id);
    GameObject& theirs = *ben.client.LocalObject(id);
    // An empty child name selects the root, so root and children can be checked the same way.
    auto probe = [](GameObject& root, const char* child) {
        GameObject& object = *child ? *root.FindChild(child) : root;
        return object.GetComponent<DamageProbe>();
    };
    // Views within one clone are numbered from the root on: root 0, Left 1, Right 2. All share the
    // clone's id, so a call needs both numbers to find its view.
    EXPECT_EQ(mine.FindChild("Right")->GetComponent<NetworkView>()->SubView(), 2);
    EXPECT_EQ(theirs.FindChild("Right")->GetComponent<NetworkView>()->ViewId(), id);

    // Two calls cross in opposite directions with different amounts. A call that ended at the
    // wrong view would leave a sum such as 32, or a value other than 0 at Left.
    mine.FindChild("Right")->GetComponent<NetworkView>()->Rpc("RPC_TakeDamge", {25});
    theirs.GetComponent<NetworkView>()->Rpc("RPC_TakeDamge", {7});
    ASSERT_TRUE(
        Frames({&ann, &ben}, [&] { return probe(theirs, "Right")->damage == 25 && probe(mine, "")->damage == 7; }));
    EXPECT_EQ(probe(mine, "Right")->damage, 25);  // the caller's own copy at once
    // Left gets no call in either game; it is there to catch calls that spill over to a neighbour.
    for (GameObject* root : {&mine, &theirs}) {
        EXPECT_EQ(probe(*root, "Left")->damage, 0);
    }
    EXPECT_EQ(probe(theirs, "")->damage, 7);
    EXPECT_TRUE(ann.h.Errors().empty());
    EXPECT_TRUE(ben.h.Errors().empty());
}

TEST_F(RuntimeNet, RunsACallMadeEveryFrameAtOnceHereAndGivesTheOtherCopyTheLatest) {
    // The probe sits on a child and the root has a view too, so the frame call has to carry the
    // child's number and not only the clone's id.
    const std::string gunner =
        ObjectEntry("Gunner", {ComponentEntry("NetworkView")},
                    {ObjectEntry("Gun", {ComponentEntry("NetworkView"), ComponentEntry("DamageProbe")})})
            .dump();
    ann.h.WriteTemplate("NetworkTemplates/Gunner", gunner);
    ben.h.WriteTemplate("NetworkTemplates/Gunner", gunner);
    const int id = ann.client.Instantiate("NetworkTemplates/Gunner", {0, 0, 0}, 0.0f, 0, {});
    ASSERT_TRUE(Frames({&ann, &ben}, [&] { return ben.client.LocalObject(id) != nullptr; }));
    auto* mine = ann.client.LocalObject(id)->FindChild("Gun")->GetComponent<DamageProbe>();
    auto* theirs = ben.client.LocalObject(id)->FindChild("Gun")->GetComponent<DamageProbe>();
    constexpr int kFrames = 40;
    // Steps the games by hand and not through Frames, so that exactly one call is made in each of
    // Ann's frames.
    for (int i = 1; i <= kFrames; ++i) {
        mine->GetComponent<NetworkView>()->RpcEveryFrame("MapChoosingRPC", {i});
        // Checked before the step: the local handler runs inside the call, once each time,
        // whatever is sent later.
        EXPECT_EQ(mine->maps.size(), static_cast<size_t>(i));
        ann.h.Step();
        ben.h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The final value must arrive even though earlier ones may be skipped, so the wait looks at
    // the last entry and not at the count.
    ASSERT_TRUE(Frames({&ann, &ben}, [&] { return !theirs->maps.empty() && theirs->maps.back() == kFrames; }));
    // Fewer than 40 arrivals show that calls were replaced by newer ones before being sent or run.
    EXPECT_LT(theirs->maps.size(), static_cast<size_t>(kFrames));
    // An older call that overtook a newer one would put a smaller number after a larger one.
    EXPECT_TRUE(std::is_sorted(theirs->maps.begin(), theirs->maps.end()));
    EXPECT_EQ(mine->maps.size(), static_cast<size_t>(kFrames));  // never sent back
    EXPECT_TRUE(ann.h.Errors().empty());
    EXPECT_TRUE(ben.h.Errors().empty());
}

// Uses no fixture, so there is neither a server nor a room, and the call can only be answered
// locally.
TEST(RuntimeNetOffline, ACallMadeEveryFrameOutsideARoomRunsHere) {
    Game solo{"Solo"};
    solo.h.Rt().Scenes().Open(1);
    solo.h.Step();
    GameObject* map = solo.h.Rt().FindByName("Map");
    ASSERT_NE(map, nullptr);
    map->GetComponent<NetworkView>()->RpcEveryFrame("MapChoosingRPC", {4});
    // One entry, read without a further frame: the handler ran within the call, and exactly once.
    EXPECT_EQ(map->GetComponent<DamageProbe>()->maps, std::vector<int>{4});
}

TEST_F(RuntimeNet, ClonesOnlyTemplatesOfTheNetworkedFolder) {
    const nlohmann::json body{{"name", "Body"}, {"components", nlohmann::json::array()}};
    // Both games have the template, so the refusal below comes from the folder it lies in and not
    // from a missing file.
    ann.h.WriteTemplate("Private/Body", body.dump());
    ben.h.WriteTemplate("Private/Body", body.dump());
    const int id = ann.client.Instantiate("Private/Body", {0, 0, 0}, 0.0f, 0, {});
    // Waits for the room's record of the object, since the local object to look for is never made.
    // Once the record is there, the null below is a decision and not a delay.
    ASSERT_TRUE(Frames({&ann, &ben}, [&] { return ben.client.Objects().count(id) == 1; }));
    EXPECT_EQ(ben.client.LocalObject(id), nullptr);
    // Exactly one error, so the refusal is reported once and not in each later frame.
    ASSERT_EQ(ben.h.Errors().size(), 1u);
    EXPECT_NE(ben.h.Errors()[0].find("not a networked template"), std::string::npos);
}

TEST_F(RuntimeNet, MovesTheOtherCopyAfterTheOwnersBodyAndItsFacing) {
    const int id = ann.client.Instantiate("NetworkTemplates/Body", {0, 0, 0}, 0.0f, 0, {});
    ASSERT_TRUE(Frames({&ann, &ben}, [&] { return ben.client.LocalObject(id) != nullptr; }));
    GameObject& body = *ann.client.LocalObject(id);
    body.transform.SetPosition(Vec3{4.0f, 1.0f, 0.0f});
    // The sign of the horizontal scale is the way the body faces; -1 mirrors it.
    body.transform.localScale.x = -1.0f;
    GameObject& copy = *ben.client.LocalObject(id);
    // The copy follows over several frames, so the wait is for closeness and not for equality.
    ASSERT_TRUE(Frames({&ann, &ben}, [&] { return std::abs(copy.transform.Position().x - 4.0f) < 0.01f; }));
    EXPECT_NEAR(copy.transform.Position().y, 1.0f, 0.01f);
    // Only the sign is compared, because the facing is what has to be carried over, not the size.
    EXPECT_LT(copy.transform.localScale.x, 0.0f);
}

TEST_F(RuntimeNet, FollowsSyncedSceneLoadsAndReplaysBufferedSceneCallsToALateJoiner) {
    ann.client.automaticallySyncScene = true;
    ben.client.automaticallySyncScene = true;
    ben.client.LoadSceneSynced(1);  // only the master's load counts
    ann.client.LoadSceneSynced(1);
    ASSERT_TRUE(Frames({&ann, &ben}, [&] {
        return ann.h.Rt().Scenes().Active().Index() == 1 && ben.h.Rt().Scenes().Active().Index() == 1;
    }));
    auto* map = ann.h.At("Map").GetComponent<NetworkView>();
    EXPECT_TRUE(map->IsMine());  // the master's copy of a scene view
    EXPECT_FALSE(ben.h.At("Map").GetComponent<NetworkView>()->IsMine());
    map->Rpc("MapChoosingRPC", {2}, true);
    // Ben's receipt shows that the call has passed through the server, so it is there to be
    // replayed before Cid asks to join.
    ASSERT_TRUE(Frames({&ann, &ben}, [&] { return ben.h.At("Map").GetComponent<DamageProbe>()->maps.size() == 1; }));

    Game cid("Cid");
    // Set before joining, so that it already applies when he learns which scene the room is in.
    cid.client.automaticallySyncScene = true;
    ASSERT_TRUE(cid.client.Connect(address, "test"));
    ASSERT_TRUE(Frames({&ann, &ben, &cid}, [&] { return cid.client.IsConnected(); }));
    cid.client.JoinRoom("duel");
    ASSERT_TRUE(Frames({&ann, &ben, &cid}, [&] {
        // Map exists only in the match scene, so the lookup has to wait until Cid has left the
        // lobby.
        if (cid.h.Rt().Scenes().Active().Index() != 1) return false;
        // Compares the whole list: the buffered call must be replayed with its argument 2, and
        // once only.
        return cid.h.At("Map").GetComponent<DamageProbe>()->maps == std::vector<int>{2};
    }));
    EXPECT_TRUE(cid.h.Errors().empty());
}

TEST(RoomClientScenes, ASyncedLoadOutsideARoomLoadsHereAlone) {
    Game alone("Alone");
    alone.client.LoadSceneSynced(1);
    // The load is asked for here, and the scene is looked at after one frame has had the chance to
    // switch it.
    alone.h.Step();
    EXPECT_EQ(alone.h.Rt().Scenes().Active().Index(), 1);
    // Follows a load that worked, so the check can show that the unknown index leaves the active
    // scene in place and raises no error.
    alone.client.LoadSceneSynced(99);  // not in the scene table: nothing
    alone.h.Step();
    EXPECT_EQ(alone.h.Rt().Scenes().Active().Index(), 1);
    EXPECT_TRUE(alone.h.Errors().empty());
}

TEST(RoomClientConnect, ReportsAPortTakenByAnotherProgram) {
    // A plain UDP socket that is bound but never read or answered plays the other program.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    // The braces zero the port as well, which asks the system for any free one; getsockname then
    // tells which it chose.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    RoomClientOptions options;
    // Both timeouts together stay far below the three seconds of the loop, so the failure is
    // reported while the test is still polling.
    options.connectTimeout = 0.5;
    options.loopbackProbeTimeout = 0.2;
    // Hosting is offered on purpose: the client may try it, but the port is taken, and it must not
    // end up believing that it hosts.
    options.hostServer = rooms::HostEmbeddedServer;
    // There is no runtime behind this client, so nothing steps it; the loop below has to call Poll
    // itself.
    RoomClient client(nullptr, options);
    std::string reason;
    RoomListener l;
    l.disconnected = [&](const std::string& r) { reason = r; };
    client.AddListener(l);
    ASSERT_TRUE(client.Connect("127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), "test"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (reason.empty() && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Closed only after the loop, so the port stays taken for the whole attempt.
    close(fd);
    EXPECT_NE(reason.find("not a room server"), std::string::npos) << reason;
    EXPECT_FALSE(client.IsHosting());
    EXPECT_FALSE(client.IsConnected());
}

TEST(RoomClientRejoin, ARefusalWhileASceneLoadIsPendingEndsTheConnection) {
    // The server restarts: the new process holds no room, so the rejoin is refused.
    rooms::launch::ServerPlace place;
    // The port is fixed in the place, so the second process comes up at the address that Ann keeps
    // trying.
    place.port = rooms::launch::FreeUdpPort();
    auto server = std::make_unique<rooms::launch::ServerProcess>(std::vector<std::string>{},
                                                                 rooms::launch::BuiltServerBinary(), place);
    Game ann("Ann");
    // Short times let the loss be noticed and retried within a fraction of a second, while the
    // window of 8 leaves room for the new server to start.
    net::LinkWatch::Timing timing;
    timing.quiet = 0.3;
    timing.abandon = 0.6;
    timing.window = 8.0;
    timing.firstRetry = 0.1;
    timing.maxRetry = 0.3;
    ann.client.WatchLinkWith(timing);
    std::vector<std::string> joinFailures;
    int reconnected = 0;
    RoomListener l;
    l.joinFailed = [&](const std::string& text) { joinFailures.push_back(text); };
    l.reconnected = [&] { ++reconnected; };
    ann.client.AddListener(l);
    ASSERT_TRUE(ann.client.Connect(server->Address(), "test"));
    ASSERT_TRUE(Frames({&ann}, [&] { return ann.client.IsConnected(); }));
    ann.client.CreateRoom("duel", {true, true, 2});
    ASSERT_TRUE(Frames({&ann}, [&] { return ann.client.InRoom(); }));

    // SIGKILL cannot be caught, so the server has no chance to say goodbye and Ann sees only
    // silence, which is what starts a rejoin.
    ASSERT_EQ(::kill(server->Pid(), SIGKILL), 0);
    // The old process has to be gone before the next line: the new one is built first and the old
    // holder released afterwards, and both use the same port.
    ASSERT_EQ(server->Wait(std::chrono::seconds(5)), std::optional<int>(-1));
    server = std::make_unique<rooms::launch::ServerProcess>(std::vector<std::string>{},
                                                            rooms::launch::BuiltServerBinary(), place);
    // A synced load starts in every frame of the rebuild, so the answers to the rejoin arrive while one is pending
    // (the load switches in at the frame's end, which lets the rebuilt link's welcome through).
    Frames(
        {&ann},
        [&] {
            // Starts a load only while the link is being rebuilt with the room still held; outside
            // that state a synced load would not test the rejoin.
            if (ann.client.InRoom() && ann.client.Reconnecting()) ann.client.LoadSceneSynced(1);
            // Ends on either outcome, so a rejoin that wrongly succeeded stops the wait too and is
            // caught by the checks below.
            return !ann.disconnects.empty() || reconnected > 0;
        },
        8.0);
    Frames(
        {&ann}, [] { return false; }, 0.3);  // whatever was held is read

    EXPECT_EQ(ann.client.State(), RoomClientState::Disconnected);
    // Counted after the extra frames, so a second announcement from a message that was held back
    // would be seen.
    ASSERT_EQ(ann.disconnects.size(), 1u);
    EXPECT_NE(ann.disconnects[0].find("no longer holds"), std::string::npos) << ann.disconnects[0];
    EXPECT_EQ(reconnected, 0) << "a refused rejoin is no rebuilt link";
    EXPECT_TRUE(joinFailures.empty()) << "the refusal ends the connection, it is no failed join";
}

TEST(RoomClientConnect, RefusesMalformedAddresses) {
    RoomClient client;
    // In turn: nothing at all, no port, an empty port, an empty host, then port 0, a port above
    // 65535 and a number with letters after it.
    for (const char* address : {"", "localhost", "host:", ":7777", "host:0", "host:70000", "host:12ab"})
        EXPECT_FALSE(client.Connect(address, "test")) << address;
}

// A player gives a room server as "host:port" or, for a WebSocket, as a URL; a URL names nothing but host and port.
TEST(RoomAddresses, TakeHostPortAndWebSocketUrls) {
    using net::AddressScheme;
    struct Case {
        const char* text;
        // Empty for a text that must be refused; otherwise scheme, host and port as they should be
        // read.
        std::optional<std::tuple<AddressScheme, std::string, uint16_t>> read;
    };
    // The accepted forms differ from the refused ones in small ways: a URL needs its port, a
    // lower-case scheme and at most one closing slash. A path, a query, a user, a bracketed IPv6
    // host or a second colon in the host makes it invalid.
    const Case cases[] = {
        {"rooms.example:7777", std::tuple{AddressScheme::Bare, "rooms.example", 7777}},
        {"ws://127.0.0.1:7778/", std::tuple{AddressScheme::Ws, "127.0.0.1", 7778}},
        {"ws://127.0.0.1:7778", std::tuple{AddressScheme::Ws, "127.0.0.1", 7778}},
        {"wss://rooms.example:443/", std::tuple{AddressScheme::Wss, "rooms.example", 443}},
        {"wss://rooms.example/", std::nullopt},
        {"wss://rooms.example:0/", std::nullopt},
        {"wss://rooms.example:443/rooms", std::nullopt},
        {"wss://rooms.example:443//", std::nullopt},
        {"wss://user@rooms.example:443/", std::nullopt},
        {"wss://rooms.example:443/?x=1", std::nullopt},
        {"wss://[::1]:443/", std::nullopt},
        {"wss://a:b:443/", std::nullopt},
        {"ws://wss://h:1/", std::nullopt},
        {"http://rooms.example:80/", std::nullopt},
        {"WSS://rooms.example:443/", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<net::HostPort> read = net::ParseHostPort(c.text);
        // Stops the test when the verdicts differ, so below this line a successful read also means
        // that an expected value is there to compare with.
        ASSERT_EQ(read.has_value(), c.read.has_value()) << c.text;
        if (!read) continue;
        EXPECT_EQ(std::tuple(read->scheme, read->host, read->port), *c.read) << c.text;
    }
    // A key to pin goes with a bare address only: over a WebSocket the server's certificate is checked instead.
    const std::string key(64, 'a');
    EXPECT_TRUE(net::ParseRoomAddress("rooms.example:7777#" + key));
    EXPECT_TRUE(net::ParseRoomAddress("wss://rooms.example:443/"));
    EXPECT_FALSE(net::ParseRoomAddress("wss://rooms.example:443/#" + key));
    EXPECT_FALSE(net::ParseRoomAddress("ws://rooms.example:443#" + key));
    // The desktop's ENet transport takes no WebSocket URL: the connection is refused at once.
    RoomClient client;
    EXPECT_FALSE(client.Connect("wss://127.0.0.1:7778/", "test"));
    EXPECT_EQ(client.State(), RoomClientState::Disconnected);
}

}  // namespace
}  // namespace rt
