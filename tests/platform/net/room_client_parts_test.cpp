// The room client's parts on their own: held calls and their sub-views, listeners under the hook guard, typed
// remote-call handlers, and what a failed connection on loopback says.
#include "platform/net/frame_call_batch.h"
#include "platform/net/network_view.h"
#include "platform/net/room_client.h"
#include "platform/net/state_calls.h"
#include "platform/net/view_directory.h"
#include "server/embedded_server.h"
#include "support/launch/launch.h"

#include "harness.h"
#include "scene_json.h"
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

namespace rt {
namespace {

using testing::ComponentEntry;
using testing::ObjectEntry;
using testing::SceneText;

/// Answers typed calls and records what it was called with.
class TypedProbe : public Component {
public:
    // Each handler appends to its own list, so a test can tell how often it ran, with what, and
    // that the other one did not.
    std::vector<int> maps;
    std::vector<std::pair<double, std::string>> aims;

    // Needs a NetworkView on the same object, as the scenes below provide: the pointer is used
    // without a check. The type arguments of OnRpc set what a call must carry, and the handlers
    // receive values already converted.
    void OnCreate() override {
        auto* view = GetComponent<NetworkView>();
        view->OnRpc<int>("Choose", &TypedProbe::Choose);
        view->OnRpc<double, std::string>("Aim", &TypedProbe::Aim);
    }
    void Choose(int map) { maps.push_back(map); }
    void Aim(double angle, const std::string& who) { aims.emplace_back(angle, who); }
};

void RegisterTypedProbe(Registry& registry) {
    // Passed to the Harness so that a scene can name TypedProbe among its components.
    RT_COMPONENT(TypedProbe);
}

struct TypedCase {
    const char* name;
    // What arrives with the call, before any conversion to the handler's types.
    net::NetValues args;
    bool delivered;
    const char* logged;  // what the error line says after the call's name and sender
};

TEST(TypedRpc, ConvertsTheArgumentsOnceAndDropsACallThatDoesNotFitWithItsSender) {
    // The arguments must match in number, order and kind. The one widening is from a whole number
    // to a number, so 3 suits Aim, while 2.5 does not suit Choose and a flag does not count as a
    // number.
    const TypedCase cases[] = {
        {"Choose", {2}, true, ""},
        {"Choose", {}, false, "expected (a whole number), got ()"},
        {"Choose", {std::string("two")}, false, "expected (a whole number), got (a text)"},
        {"Choose", {2.5}, false, "expected (a whole number), got (a number)"},
        {"Choose", {1, 2}, false, "expected (a whole number), got (a whole number, a whole number)"},
        {"Aim", {3, std::string("Ann")}, true, ""},  // a whole number is a number
        {"Aim", {std::string("Ann"), 3.0}, false, "expected (a number, a text), got (a text, a number)"},
        {"Aim", {true, std::string("Ann")}, false, "expected (a number, a text), got (a flag, a text)"},
    };
    for (const auto& c : cases) {
        // A new harness for each case, so that the recorded calls and error lines belong to this
        // case alone.
        testing::Harness h{RegisterTypedProbe};
        h.Open(SceneText("Typed", {ObjectEntry("Map", {ComponentEntry("NetworkView", {{"sceneViewId", 3}}),
                                                       ComponentEntry("TypedProbe")})}),
               "typed.json");
        GameObject& map = h.At("Map");
        // Hands the call to the view directly, with no connection involved: view 3, the name, the
        // arguments, sender 2 and sub-view 0. The sender reappears in the error line as "actor 2".
        map.GetComponent<NetworkView>()->Deliver(RpcCall{3, c.name, c.args, 2, 0});
        const auto& probe = *map.GetComponent<TypedProbe>();
        // Counts both handlers together: a call that fits runs one handler once, and one that does
        // not fit runs neither.
        const size_t calls = probe.maps.size() + probe.aims.size();
        EXPECT_EQ(calls, c.delivered ? 1u : 0u) << c.name << " " << c.logged;
        if (c.delivered) {
            EXPECT_TRUE(h.Errors().empty()) << c.name;
            continue;
        }
        // Exactly one line per dropped call. ASSERT, because the next check reads the first entry.
        ASSERT_EQ(h.Errors().size(), 1u) << c.name << " " << c.logged;
        // The line names the object, the component, the call and its sender, then the expected and
        // the received kinds, so the faulty call can be found from the log alone.
        EXPECT_EQ(h.Errors()[0],
                  std::string("Map: NetworkView: remote call ") + c.name + " from actor 2 dropped: " + c.logged);
    }
}

TEST(TypedRpc, HandsTheConvertedValuesToTheMethod) {
    testing::Harness h{RegisterTypedProbe};
    h.Open(SceneText("Typed", {ObjectEntry("Map", {ComponentEntry("NetworkView", {{"sceneViewId", 3}}),
                                                   ComponentEntry("TypedProbe")})}),
           "typed.json");
    auto* view = h.At("Map").GetComponent<NetworkView>();
    // No frame is stepped between these calls and the checks, so without a connection the handlers
    // have to run before Rpc returns.
    view->Rpc("Choose", {7});
    view->Rpc("Aim", {4, std::string("Ben")});
    const auto& probe = *h.At("Map").GetComponent<TypedProbe>();
    EXPECT_EQ(probe.maps, std::vector<int>{7});
    ASSERT_EQ(probe.aims.size(), 1u);
    // The 4 was sent as a whole number and reaches the handler as a double.
    EXPECT_DOUBLE_EQ(probe.aims[0].first, 4.0);
    EXPECT_EQ(probe.aims[0].second, "Ben");
}

TEST(ViewDirectory, HoldsACallUntilTheSubViewItIsForExists) {
    testing::Harness h;
    h.Open(SceneText("Guns", {ObjectEntry("Gunner", {ComponentEntry("NetworkView")},
                                          {ObjectEntry("Left", {ComponentEntry("NetworkView")})})}),
           "gunner.json");
    auto* body = h.At("Gunner").GetComponent<NetworkView>();
    auto* left = h.At("Gunner/Left").GetComponent<NetworkView>();
    // Both views share the number 1001. The last argument tells them apart: 0 for the body and 1
    // for the gun, the same pair that Find takes below.
    body->Bind(1001, 1, {}, 0);
    left->Bind(1001, 1, {}, 1);

    ViewDirectory views;
    // Held before any view is registered. The final 1 is the sub-view, so a match on 1001 alone
    // must not release the call.
    views.Hold(RpcCall{1001, "Fire", {}, 1, 1});
    views.Register(*body);
    EXPECT_TRUE(views.TakeRoutable().empty()) << "the body's view exists, the gun's does not yet";
    views.Register(*left);
    // Hands over the calls whose view has turned up and forgets them; the second take at the end
    // finds nothing, so a held call cannot run twice.
    const std::vector<RpcCall> routable = views.TakeRoutable();
    ASSERT_EQ(routable.size(), 1u);
    EXPECT_EQ(routable[0].sub, 1);
    EXPECT_EQ(views.Find(1001, 1), left);
    EXPECT_TRUE(views.TakeRoutable().empty());
}

TEST(ViewDirectory, ReadsTheSubViewOutOfTheWireName) {
    // `sub` and `name` go into WireName and must give `wire`; splitting `wire` again must give
    // `readSub` and `readName`.
    struct Case {
        int sub;
        const char* name;
        const char* wire;
        int readSub;
        const char* readName;
    };
    // Sub-view 0 gets no prefix, so plain calls look the same on the wire as without sub-views. A
    // prefix is read as a sub-view up to 15; otherwise the whole text stays the name, bar
    // included, so "16|Fire" is not cut down to "Fire".
    const Case cases[] = {
        {0, "Fire", "Fire", 0, "Fire"},          {3, "Fire", "3|Fire", 3, "Fire"},  {15, "Fire", "15|Fire", 15, "Fire"},
        {0, "16|Fire", "16|Fire", 0, "16|Fire"},  // beyond the sub-views an object may carry: a plain name
        {0, "a|Fire", "a|Fire", 0, "a|Fire"},    {0, "|Fire", "|Fire", 0, "|Fire"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ViewDirectory::WireName(c.sub, c.name), c.wire);
        RpcCall call{1, c.wire, {}, 0, 0};
        // Changes the call in place: from "3|Fire" with sub 0 it makes "Fire" with sub 3.
        ViewDirectory::SplitSubView(call);
        EXPECT_EQ(call.sub, c.readSub) << c.wire;
        EXPECT_EQ(call.name, c.readName) << c.wire;
    }
}

// Calls made every frame leave with the next object state once half the send interval has passed, or by themselves
// after one and a half intervals without a state; only the latest of a view and name goes.
TEST(FrameCallBatch, SendsTheLatestCallsWithAStateOrByThemselvesWhenNoStateComes) {
    // The times below are multiples of this constant, so the test still holds when the send rate
    // is changed.
    const double interval = net::kFrameCallSendSeconds;
    struct Case {
        const char* what;
        double since;  // seconds after the last send
        bool withState;
        bool sent;
    };
    // The sending cases lie slightly past their thresholds, 0.51 and 1.51, rather than on them, so
    // that rounding in the sums of seconds cannot decide the result.
    const Case cases[] = {
        {"a state before half the interval", 0.4 * interval, true, false},
        {"a state just past half the interval", 0.51 * interval, true, true},
        {"no state, one interval", 1.0 * interval, false, false},
        {"no state, just past one and a half intervals", 1.51 * interval, false, true},
    };
    for (const Case& c : cases) {
        net::FrameCallBatch batch;
        const double start = 100.0;
        batch.Add({3, "TimerRPC", {1}, 1});
        // This first send sets the time from which `since` is counted. Without it the later calls
        // would be due at once as well, and no case could show a wait.
        ASSERT_EQ(batch.TakeDue(start, true).size(), 1u) << "the first send is due at once";
        // The second call replaces this one, as both have view 3 and the same name. The call for
        // view 4 has the same name too but is kept apart, so two calls remain.
        batch.Add({3, "TimerRPC", {2}, 1});
        batch.Add({3, "TimerRPC", {3}, 1});
        batch.Add({4, "TimerRPC", {9}, 1});
        // Tells the batch that a state has just gone out, which lowers the wait from one and a
        // half intervals to half of one.
        if (c.withState) batch.StateSent();
        const std::vector<RpcCall> due = batch.TakeDue(start + c.since, true);
        if (!c.sent) {
            EXPECT_TRUE(due.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(due.size(), 2u) << c.what;
        // The calls come out in the order in which their views were first added, and view 3
        // carries the arguments of its latest call.
        EXPECT_EQ(due[0].args, (net::NetValues{3})) << c.what << ": only the latest of view 3";
        EXPECT_EQ(due[1].view, 4) << c.what;
    }
    net::FrameCallBatch down;
    down.Add({3, "TimerRPC", {1}, 1});
    // Taking with the link down empties the batch. The take at 200 would be a first send and so
    // due at once; it is empty because nothing is left, not because it is too early.
    EXPECT_TRUE(down.TakeDue(100.0, false).empty());
    EXPECT_TRUE(down.TakeDue(200.0, true).empty()) << "calls made while the link is down are dropped";
}

// Calls carried with states: each is listed in three states, so a receiver runs every call once and in order when
// up to two states in a row are lost, overtaken or repeated; only three lost in a row lose the calls of the first.
TEST(StateCalls, EachCallRunsOnceInOrderWhenStatesAreLostOrRepeated) {
    struct Case {
        const char* what;
        std::vector<int> arriving;  // which of the eight states arrive, in the order they do
        int lost;                   // calls that never run
    };
    // State n lists the calls of states n-2, n-1 and n. With states 1 to 3 lost, state 4 still
    // brings the calls of 2 and 3, but the two made for state 1 are gone, hence 2. With the first
    // two lost, state 2 makes up for both.
    const Case cases[] = {
        {"every state", {0, 1, 2, 3, 4, 5, 6, 7}, 0},
        {"every other state lost", {0, 2, 4, 6, 7}, 0},
        {"two in a row lost", {0, 3, 4, 5, 6, 7}, 0},
        {"states repeated and overtaken", {0, 0, 2, 1, 1, 3, 5, 4, 6, 7, 7}, 0},
        {"the first two lost", {2, 3, 4, 5, 6, 7}, 0},
        {"three in a row lost", {0, 4, 5, 6, 7}, 2},
    };
    for (const Case& c : cases) {
        net::StateCalls sender;
        // A false result leaves the sending to the caller, so this call is not in any state and
        // not among the 16 counted below.
        EXPECT_FALSE(sender.Add(7, "2|Instantiation", 9.9, 3)) << "a lone call leaves as a plain one";
        std::vector<nlohmann::json> states;
        for (int state = 0; state < 8; ++state) {
            // States leave 15 times a second. The two calls before each are made 1/60 s before it
            // and at the same moment, which gives 16 calls over the eight states.
            const double at = 10.0 + state / 15.0;
            for (int shot = 0; shot < 2; ++shot)
                ASSERT_TRUE(sender.Add(7, "2|Instantiation", at - (1 - shot) / 60.0, 3));
            EXPECT_TRUE(sender.Waiting(7));
            // Takes the calls for the state about to leave. Nothing is waiting afterwards,
            // although the same calls are listed again in the next two states: waiting means not
            // yet sent at all.
            states.push_back(sender.ForState(7, at));
            EXPECT_FALSE(sender.Waiting(7));
        }
        // A receiver of its own for each case, because it has to remember which calls it has
        // already seen.
        net::StateCalls receiver;
        for (const int state : c.arriving)
            receiver.Received(7, 2, states[static_cast<size_t>(state)], 100.0 + state);
        // An infinite time makes every call due, so the spacing between calls, which the next test
        // covers, does not matter here.
        const std::vector<RpcCall> ran = receiver.TakeDue(std::numeric_limits<double>::infinity());
        // The calls all look alike, so the count is what exposes a repeat or a loss: eight states
        // with two calls each make 16, less those the case gives up.
        EXPECT_EQ(ran.size(), static_cast<size_t>(16 - c.lost)) << c.what;
        for (const RpcCall& call : ran) {
            EXPECT_EQ(call.name, "2|Instantiation") << c.what;
            EXPECT_EQ(call.sender, 2) << c.what;
        }
    }
}

// The calls of one state run as far apart as they were made: the oldest at once, a call made 1/30 s later 1/30 s
// later (in 1/64 s steps).
TEST(StateCalls, RunTheCallsOfOneStateAsFarApartAsTheyWereMade) {
    net::StateCalls sender;
    EXPECT_FALSE(sender.Add(7, "1|a", 1.9, 0));  // alone: it leaves as a plain call
    // Made at 2.0, about 2.033 and about 2.067. The state leaves at 2.1, when the calls are
    // roughly 6.4, 4.3 and 2.1 steps of 1/64 s old; in whole steps they are two apart.
    for (const double made : {2.0, 2.0 + 1.0 / 30, 2.0 + 2.0 / 30})
        ASSERT_TRUE(sender.Add(7, "1|a", made, 0));
    net::StateCalls receiver;
    receiver.Received(7, 2, sender.ForState(7, 2.1), 50.0);
    // The oldest call is due at the very moment the state arrives, so the time limit includes the
    // moment itself.
    EXPECT_EQ(receiver.TakeDue(50.0).size(), 1u);
    // The second call is due two steps after the first and the third after four. The checks at
    // 1.5, 2.5 and 4.5 steps fall between these moments, so rounding cannot tip them.
    EXPECT_EQ(receiver.TakeDue(50.0 + 1.5 / 64).size(), 0u);
    EXPECT_EQ(receiver.TakeDue(50.0 + 2.5 / 64).size(), 1u);
    EXPECT_EQ(receiver.TakeDue(50.0 + 4.5 / 64).size(), 1u);
    // Calls handed out are gone, even long after.
    EXPECT_TRUE(receiver.TakeDue(60.0).empty());
}

TEST(RoomListeners, RunEveryListenerUnderTheHookGuard) {
    testing::Harness h;
    h.Open(SceneText("Menu", {ObjectEntry("Menu", {ComponentEntry("NetworkView")})}), "menu.json");
    RoomClient& client = *h.Rt().GetSystem<RoomClient>();
    std::vector<std::string> heard;
    // Sets a single callback and leaves the others empty, which a listener may do.
    RoomListener throwing;
    throwing.joinFailed = [](const std::string&) { throw std::runtime_error("boom"); };
    RoomListener recording;
    recording.joinFailed = [&](const std::string& reason) { heard.push_back(reason); };
    client.AddListener(throwing);
    // The same listener is added again, this time tied to a component; the tie changes how its
    // errors are reported.
    client.AddListener(*h.At("Menu").GetComponent<NetworkView>(), throwing);
    // Added last, after two listeners that throw, so it hears the failure only if an exception in
    // one callback does not stop the rest.
    client.AddListener(recording);

    client.CreateRoom("duel", {});  // refused in the next frame: not connected
    h.Step();
    EXPECT_EQ(heard, std::vector<std::string>{"not connected to the room service"});
    const std::vector<std::string> errors = h.Errors();
    ASSERT_EQ(errors.size(), 2u);
    // A listener without a component is reported in the client's name, one tied to a component
    // under its object and component. The order of the lines follows the order of adding.
    EXPECT_EQ(errors[0], "room client: listener: boom");
    EXPECT_EQ(errors[1], "Menu: NetworkView.room callback: boom");
}

TEST(RoomListeners, ARemovedListenerHearsNothingMore) {
    RoomClient client;
    int kept = 0;
    int removed = 0;
    RoomListener keeping;
    keeping.joinFailed = [&](const std::string&) { ++kept; };
    RoomListener leaving;
    leaving.joinFailed = [&](const std::string&) { ++removed; };
    client.AddListener(keeping);
    // AddListener returns the handle that RemoveListener needs. The one for `keeping` is not
    // stored, as that listener stays.
    const int handle = client.AddListener(leaving);
    client.JoinRoom("duel");  // refused in the next poll: not connected
    client.Poll();
    // The removal falls between two refused joins that are otherwise the same, so the counts
    // differ by exactly the second one: 2 against 1.
    client.RemoveListener(handle);
    client.JoinRoom("duel");
    client.Poll();
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(removed, 1);
}

/// Connects to a silent loopback port and returns what `disconnected` said.
std::string SilentPortReason(RoomClientOptions options, bool& hosting) {
    // Short waits keep the test quick, as it has to sit through them when nobody answers. The
    // options are a copy, so the caller's stay as they were.
    options.connectTimeout = 0.3;
    options.loopbackProbeTimeout = 0.2;
    RoomClient client(nullptr, std::move(options));
    std::string reason;
    RoomListener l;
    l.disconnected = [&](const std::string& r) { reason = r; };
    client.AddListener(l);
    const std::string address = rooms::launch::LoopbackAddress(rooms::launch::FreeUdpPort());
    // An early return leaves `hosting` untouched. The callers therefore preset it to the opposite
    // of what they expect.
    if (!client.Connect(address, "test")) return "refused " + address;
    // Polls until there is a reason or a connection, since either one settles the attempt.
    rooms::launch::PumpUntil([&] { client.Poll(); }, [&] { return !reason.empty() || client.IsConnected(); });
    hosting = client.IsHosting();
    // Cuts the text before " at ", because the address after it holds a port that changes from run
    // to run. A text without " at " is returned whole, and an empty result means that no
    // disconnect was reported.
    return reason.empty() ? std::string() : reason.substr(0, reason.find(" at "));
}

TEST(RoomClientConnect, SaysNobodyAnswersWhenItMayNotHost) {
    // Two ways of not being allowed to host: options with no factory set here, and options with a
    // factory but hosting switched off. Both must end in the same message.
    RoomClientOptions noFactory;
    RoomClientOptions hostingOff;
    hostingOff.hostServer = rooms::HostEmbeddedServer;
    hostingOff.hostWhenNobodyAnswers = false;
    for (const RoomClientOptions& options : {noFactory, hostingOff}) {
        // Starts as true so that the check below proves the value was really written.
        bool hosting = true;
        EXPECT_EQ(SilentPortReason(options, hosting), "no room server answers");
        EXPECT_FALSE(hosting);
    }
}

TEST(RoomClientConnect, HostsThroughTheFactoryItWasHanded) {
    RoomClientOptions options;
    int made = 0;
    // Wraps the real factory to count its uses. The client chooses the port, and the factory must
    // open the server on it, or the client would not find the server it asked for.
    options.hostServer = [&](uint16_t port) {
        ++made;
        return rooms::HostEmbeddedServer(port);
    };
    bool hosting = false;
    // No reason was reported, so the attempt ended in a connection to the server made here, on a
    // port that was silent before.
    EXPECT_EQ(SilentPortReason(options, hosting), "");
    EXPECT_TRUE(hosting);
    EXPECT_EQ(made, 1);
}

// A transport of another kind, as a browser's would be: it answers the hello with a welcome and counts what it
// carried. The client runs over whatever its options' factory makes.
class ScriptedTransport final : public net::ClientTransport {
public:
    /// `redirectTo`: what a room request is answered with a Redirect to (empty: none).
    explicit ScriptedTransport(std::vector<std::string>& sent, std::vector<net::HostPort>* opens = nullptr,
                               std::string redirectTo = {})
        : sent(sent), opens(opens), redirectTo(std::move(redirectTo)) {}

    bool Open(const net::HostPort& address, uint32_t, const std::string&) override {
        // Recorded before the outcome is known, so an attempt that fails is listed too. The list
        // is optional and may be null.
        if (opens) opens->push_back(address);
        // No network is touched: any address with a host opens. The link is not up yet; that waits
        // for the first Service.
        opened = !address.host.empty();
        return opened;
    }
    void Close() override { opened = up = false; }
    void Goodbye() override { Close(); }
    void Replace(net::ClientTransport&) override {}
    void Absorb(net::ClientTransport&) override {}
    [[nodiscard]] bool Open() const override { return opened; }
    [[nodiscard]] bool Up() const override { return up; }
    // Goes through SendBytes, so that names, traffic and scripted replies are handled in one place
    // whichever way a message is sent.
    bool Send(net::MsgType type, nlohmann::json body) override {
        return SendBytes(type, net::Encode({type, std::move(body)}));
    }
    bool SendBytes(net::MsgType type, const std::vector<uint8_t>& bytes) override {
        // An empty vector is how Encode reports a message it refuses, so such a message is neither
        // sent nor counted.
        if (bytes.empty()) return false;
        sent.push_back(net::FindMessage(static_cast<int>(type))->name);
        traffic.bytesSent += bytes.size();
        ++traffic.datagramsSent;
        // Replies are queued and not delivered from inside the send. The client receives them from
        // a later Service, as it would from a real link.
        if (type == net::MsgType::Hello) replies.push_back(net::Encode({net::MsgType::Welcome, {{"time", 5.0}}}));
        if (type == net::MsgType::JoinRoom && !redirectTo.empty()) {
            replies.push_back(net::Encode(
                {net::MsgType::Redirect, {{"room", "duel"}, {"address", redirectTo}, {"seat", std::string(32, 'a')}}}));
        }
        return true;
    }
    void Flush() override {}
    void Service(const Events& events, int) override {
        // Reports the connection from Service and once per opening, before any message is handed
        // over. Close resets both flags, so a reopened transport reports it again.
        if (opened && !up) {
            up = true;
            events.connected();
        }
        // The queue is emptied into a temporary first. Handling a message can make the client
        // send, which may add replies; these would upset a loop over the live vector and instead
        // wait for the next Service.
        for (const auto& bytes : std::exchange(replies, {})) {
            traffic.bytesReceived += bytes.size();
            ++traffic.datagramsReceived;
            events.received(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
    }
    [[nodiscard]] net::Traffic TrafficSoFar() const override { return traffic; }

private:
    // The vectors belong to the test and outlive the transport, so a test must declare them before
    // the client that owns it.
    std::vector<std::string>& sent;
    std::vector<net::HostPort>* opens;
    std::string redirectTo;
    std::vector<std::vector<uint8_t>> replies;
    net::Traffic traffic;
    bool opened = false;
    bool up = false;
};

TEST(RoomClientConnect, RunsOverTheTransportItsOptionsMake) {
    std::vector<std::string> sent;
    int made = 0;
    RoomClientOptions options;
    options.hostWhenNobodyAnswers = false;
    options.transport = [&] {
        ++made;
        return std::make_unique<ScriptedTransport>(sent);
    };
    RoomClient client(nullptr, std::move(options));
    // The name is not looked up, since the scripted transport just records it.
    ASSERT_TRUE(client.Connect("example.invalid:7777", "test"));
    // The number of polls is bounded, so a client that fails to connect ends in a failed check and
    // not in an endless loop.
    for (int i = 0; i < 3 && !client.IsConnected(); ++i)
        client.Poll();
    ASSERT_TRUE(client.IsConnected());
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], "Hello");
    EXPECT_EQ(sent[1], "Ping");  // the welcome starts the clock
    EXPECT_EQ(made, 1);
    const RoomClient::Traffic traffic = client.TrafficSoFar();
    // The Welcome is the one message that came in; the scripted transport leaves the Ping
    // unanswered.
    EXPECT_EQ(traffic.datagramsReceived, 1u);
    // Every send adds one name and one datagram, so the client must pass on the transport's own
    // figures for these to agree.
    EXPECT_EQ(traffic.datagramsSent, sent.size());
}

// A redirect received over a WebSocket moves on over a WebSocket: a bare "host:port" takes the connection's scheme
// (wss stays wss), a URL is taken as it is; over ENet a bare address stays bare.
TEST(RoomClientRedirect, KeepsTheConnectionsSchemeForABareAddress) {
    using net::AddressScheme;
    struct Case {
        const char* server;
        const char* redirect;
        AddressScheme scheme;
        const char* host;
        uint16_t port;
    };
    // In the first row the bare address takes over wss from the server's URL. In the third, the
    // redirect's own ws wins although the connection is wss, and port 81 comes from the URL.
    for (const Case& c : {Case{"wss://rooms.example:443/", "10.0.0.2:7000", AddressScheme::Wss, "10.0.0.2", 7000},
                          Case{"ws://rooms.example:80/", "10.0.0.2:7000", AddressScheme::Ws, "10.0.0.2", 7000},
                          Case{"wss://rooms.example:443/", "ws://10.0.0.3:81/", AddressScheme::Ws, "10.0.0.3", 81},
                          Case{"rooms.example:7777", "10.0.0.2:7000", AddressScheme::Bare, "10.0.0.2", 7000}}) {
        // Declared before the client, because its transports write into both lists.
        std::vector<std::string> sent;
        std::vector<net::HostPort> opens;
        RoomClientOptions options;
        options.hostWhenNobodyAnswers = false;
        options.transport = [&] { return std::make_unique<ScriptedTransport>(sent, &opens, c.redirect); };
        RoomClient client(nullptr, std::move(options));
        ASSERT_TRUE(client.Connect(c.server, "test")) << c.server;
        for (int i = 0; i < 3 && !client.IsConnected(); ++i)
            client.Poll();
        ASSERT_TRUE(client.IsConnected()) << c.server;
        // The join is what the scripted transport answers with the redirect; connecting alone
        // brings none.
        client.JoinRoom("duel");
        // Stops as soon as the second address is opened. The new transport would answer another
        // join with a redirect as well, and further polls could add more entries.
        for (int i = 0; i < 3 && opens.size() < 2; ++i)
            client.Poll();
        // The first entry is the original server and the second the redirect's target. ASSERT,
        // because the checks below read the second.
        ASSERT_EQ(opens.size(), 2u) << c.server << " -> " << c.redirect;
        EXPECT_EQ(opens[1].scheme, c.scheme) << c.server << " -> " << c.redirect;
        EXPECT_EQ(opens[1].host, c.host);
        EXPECT_EQ(opens[1].port, c.port);
    }
}

}  // namespace
}  // namespace rt
