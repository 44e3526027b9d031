// The lobby against a real room server: the panels, the room and member lists, the nickname, the duration controls,
// the map choice, the match start, the room manager, and the ways out when something fails.
#include "catalogue/scenes.h"
#include "multiplayer/launcher.h"
#include "multiplayer/map_chooser.h"
#include "multiplayer/menu.h"
#include "multiplayer/menu_manager.h"
#include "multiplayer/register_multiplayer.h"
#include "multiplayer/room_list_item.h"
#include "multiplayer/room_manager.h"
#include "multiplayer/timer.h"
#include "platform/net/room_client.h"
#include "platform/net/wire/sealed_socket.h"
#include "platform/storage/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

#include "duel_peers.h"
#include "lobby_panels.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace duel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The game peer in the lobby scene, connected and showing "title", on its own server.
class Lobby : public ::testing::Test {
protected:
    // The variable is set before the scene opens because the lobby picks its server and connects
    // by itself from there; the tests never call Connect on the game peer. A failed ASSERT in
    // SetUp keeps the test body from running against a lobby that was never joined.
    void SetUp() override {
        setenv("RUNFIRE_ROOMS", server.Address().c_str(), 1);
        game.Open(catalogue::kLobby);
        ASSERT_TRUE(RunUntil(game, nullptr, [&] { return IsOpen("Title"); })) << "the lobby was not joined";
    }
    // The environment belongs to the whole process, so a value left behind would send the next
    // test's lobby to a server that has already stopped.
    void TearDown() override { unsetenv("RUNFIRE_ROOMS"); }

    Launcher& L() { return Launcher::launcher.Live(); }
    rt::GameObject& At(const std::string& path) { return game.h.At(path); }
    bool IsOpen(const std::string& panel) { return OnlyPanelOpen(game.h, panel); }
    // The names of a list's entries that are not on their way out.
    std::vector<std::string> Entries(const std::string& path) {
        std::vector<std::string> names;
        for (const rt::GameObject* child : At(path).Children()) {
            // Replaced list entries can still hang under their parent while they are being
            // destroyed. Counting them would make a refreshed list look longer than the player
            // sees it.
            if (!child->IsDestroying() && !child->IsDestroyed()) names.push_back(child->name);
        }
        return names;
    }
    void Click(const std::string& path) { At(path).GetComponent<rt::Button>()->Click(); }
    // Writes the text straight into the field, past the limit that SetTextAsTyped applies. The
    // test of overlong names depends on this to get 44 bytes into a field that takes 32.
    void Fill(const std::string& field, const std::string& text) {
        At("Canvas/Title/" + field).GetComponent<rt::InputField>()->text = text;
    }
    // RunUntil polls `remote`, and the wrapped condition polls `other` just before `done` looks,
    // so up to two remote members stay served during a wait. A peer that is not passed in receives
    // nothing until something else polls it.
    bool Until(const std::function<bool()>& done, RemotePeer* remote = nullptr, RemotePeer* other = nullptr) {
        return RunUntil(game, remote, [&] {
            if (other) other->client.Poll();
            return done();
        });
    }
    // Creates a room from the title panel and waits in it.
    void CreateAndEnter(const std::string& room) {
        // The name goes in before the click, since Create with an empty name does nothing. The
        // wait serves only the game, so remote peers of the test stand still meanwhile.
        Fill("RoomName", room);
        Click("Canvas/Title/Create");
        ASSERT_TRUE(Until([&] { return IsOpen("Room"); })) << "room " << room << " was not created";
    }
    // Reads the peer's own copy of the room list, which is as old as its last poll. Use it inside
    // Until with that peer passed in, and after the peer has joined the lobby.
    static bool Lists(RemotePeer& peer, const std::string& room) {
        for (const auto& listing : peer.client.Rooms()) {
            if (listing.name == room) return true;
        }
        return false;
    }
    // Takes the parents into account: a control that is switched on inside a closed panel still
    // counts as not active.
    bool Active(const std::string& path) { return At(path).ActiveInHierarchy(); }

    rooms::launch::ServerProcess server;
    GamePeer game;
};

// One row of the nickname test: what is typed, the name the member then carries, and what the
// preferences hold. An empty `stored` means that the key must not exist at all.
struct NicknameCase {
    const char* typed;
    const char* nickname;
    std::optional<std::string> stored;  // "userName" afterwards
    // GoogleTest finds this function by argument lookup and uses it to print the parameter. The
    // quotes keep the empty name visible in the output.
    friend void PrintTo(const NicknameCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }
};

// Adds the parameter to the lobby fixture, so each case starts with its own server and a freshly
// opened lobby.
class LobbyNickname : public Lobby, public ::testing::WithParamInterface<NicknameCase> {};

TEST_P(LobbyNickname, CreatingSetsTheNicknameAndStoresOnlyATypedName) {
    // A seed whose first draw from 0..999 is 7, so the generated name is known.
    uint64_t seed = 0;
    // Tries seeds upwards from 0 with a generator of its own, so the search leaves the game's
    // generator untouched. The 7 it looks for becomes "Player 0007", which also shows the padding
    // to four digits.
    while (rt::Random(seed).Range(0, 1000) != 7)
        ++seed;
    Fill("PlayerName", GetParam().typed);
    // Seeding comes last before the creation, because the frames run in SetUp may have drawn
    // numbers already. The generated name has to be the first draw after this line.
    game.h.Rt().GetRandom().Seed(seed);
    CreateAndEnter("named");
    EXPECT_EQ(game.client.Nickname(), GetParam().nickname);
    EXPECT_THAT(Entries("Canvas/Room/Members"), ElementsAre(GetParam().nickname));
    rt::Preferences& prefs = game.h.Rt().GetPrefs();
    EXPECT_EQ(prefs.HasKey("userName"), GetParam().stored.has_value());
    // The "-" stands for a missing key on both sides: with nothing typed, GetString falls back to
    // "-" and value_or gives "-" too, while the typed case compares "Zed" with "Zed".
    EXPECT_EQ(prefs.GetString("userName", "-"), GetParam().stored.value_or("-"));
}

// The two rows cover both ways to a name: an empty field draws one and stores nothing, a typed one
// is used and stored. The lambda tests the first character, because a test name may not be empty
// and so cannot be the typed text itself.
INSTANTIATE_TEST_SUITE_P(Names, LobbyNickname,
                         ::testing::Values(NicknameCase{"", "Player 0007", std::nullopt},
                                           NicknameCase{"Zed", "Zed", "Zed"}),
                         [](const auto& info) { return *info.param.typed ? "Typed" : "Empty"; });

TEST_F(Lobby, PutsTheStoredNameBackIntoTheFieldAndTheNickname) {
    game.h.Rt().GetPrefs().SetString("userName", "Stored One");
    // SetUp opened the lobby before the name was stored, so the scene is opened again. Open runs a
    // single frame and there is no wait after it: the field and the nickname must be right from
    // that frame on.
    game.Open(catalogue::kLobby);
    EXPECT_EQ(At("Canvas/Title/PlayerName").GetComponent<rt::InputField>()->text, "Stored One");
    EXPECT_EQ(game.client.Nickname(), "Stored One");
}

TEST_F(Lobby, CreatingWithoutARoomNameChangesNothing) {
    Fill("PlayerName", "Zed");
    Click("Canvas/Title/Create");
    // Nothing is meant to happen, so there is no condition to wait for; ten frames give a wrongly
    // sent request or a panel change time to show. The nickname must still be the peer's default
    // "Ann", not the typed "Zed".
    game.h.Step(10);
    EXPECT_TRUE(IsOpen("Title"));
    EXPECT_EQ(game.client.Nickname(), "Ann");
    EXPECT_EQ(game.client.State(), rt::RoomClientState::Connected);
    EXPECT_FALSE(game.h.Rt().GetPrefs().HasKey("userName"));
}

TEST_F(Lobby, CreateLooksUnavailableUntilARoomNameIsTypedAndSaysWhy) {
    rt::Button& create = *At("Canvas/Title/Create").GetComponent<rt::Button>();
    const auto hint = [&] { return At("Canvas/Title/CreateHint").GetComponent<rt::Text>()->text; };
    game.h.Step();
    EXPECT_FALSE(create.interactable);
    EXPECT_TRUE(Active("Canvas/Title/CreateHint"));
    EXPECT_EQ(hint(), Launcher::kNeedRoomName);
    Fill("RoomName", "duel");
    // Fill only changes the text. The button and the hint follow in the next frame, so each change
    // needs a step before it is checked.
    game.h.Step();
    EXPECT_TRUE(create.interactable);
    EXPECT_EQ(hint(), "");
    Fill("RoomName", "");
    game.h.Step();
    EXPECT_FALSE(create.interactable);
    EXPECT_EQ(hint(), Launcher::kNeedRoomName);
}

TEST_F(Lobby, TheNameFieldsTakeWhatTheWireTakesAndALongerNameIsRefusedOnScreen) {
    // The letter takes two bytes in UTF-8, so the limit of 32 bytes falls after 16 whole letters.
    // A limit counted in letters would let all 22 through, and the comparison below would fail.
    std::string cyrillic22;  // 22 letters, 44 bytes
    for (int i = 0; i < 22; ++i)
        cyrillic22 += "\xD1\x8F";
    for (const char* field : {"RoomName", "PlayerName"}) {
        rt::InputField& entry = *At(std::string("Canvas/Title/") + field).GetComponent<rt::InputField>();
        entry.SetTextAsTyped(cyrillic22);
        EXPECT_EQ(entry.text, cyrillic22.substr(0, 32)) << field << ": 16 whole letters";
    }
    // A name that reached the field some other way is not sent: the server would drop the player for it.
    Fill("RoomName", cyrillic22);
    Click("Canvas/Title/Create");
    ASSERT_TRUE(Until([&] { return IsOpen("Error"); }));
    EXPECT_EQ(At("Canvas/Error/Message").GetComponent<rt::Text>()->text,
              "Room Creation Failed: the room name is longer than 32 bytes");
    EXPECT_TRUE(Active("Canvas/Error/Title"));
    // The refusal comes from the game itself, before anything is sent, so the connection survives
    // and the title can be reached again.
    EXPECT_TRUE(game.client.IsConnected());
    Click("Canvas/Error/Title");
    At("Canvas/Title/RoomName").GetComponent<rt::InputField>()->SetTextAsTyped(cyrillic22);
    // A name of exactly 32 bytes is the longest that passes, and it must come back from the room
    // unchanged.
    CreateAndEnter(cyrillic22.substr(0, 32));
    EXPECT_EQ(game.client.RoomName(), cyrillic22.substr(0, 32));
}

TEST_F(Lobby, AFullRoomsEntryLooksFullAndATapOnItDoesNothing) {
    // Ben and Cy fill "pair" to 2 of 2, while Dan alone keeps "single" at 1 of 2, so a full entry
    // and a free one can be compared in the same list.
    RemotePeer ben("Ben"), cy("Cy"), dan("Dan");
    for (RemotePeer* peer : {&ben, &cy, &dan})
        ASSERT_TRUE(peer->Connect(server.Address()));
    ben.client.CreateRoom("pair", {true, true, 2});
    ASSERT_TRUE(ben.WaitInRoom());
    cy.client.JoinRoom("pair");
    ASSERT_TRUE(cy.WaitInRoom());
    dan.client.CreateRoom("single", {true, true, 2});
    ASSERT_TRUE(dan.WaitInRoom());
    const auto item = [&](const std::string& room) {
        return At("Canvas/Title/Rooms/" + room).GetComponent<RoomListItem>();
    };
    const auto status = [&](const std::string& room) { return item(room)->status->text; };
    // The names are compared as a set because the order of the two rooms does not matter here.
    // They are checked before the status, so that the entry "pair" is looked up only once it
    // exists; it may first be listed with one member and turn full later.
    ASSERT_TRUE(Until(
        [&] {
            const auto rooms = Entries("Canvas/Title/Rooms");
            return std::set<std::string>(rooms.begin(), rooms.end()) == std::set<std::string>{"pair", "single"} &&
                   status("pair") == RoomListItem::kFullText;
        },
        &ben, &cy));
    EXPECT_FALSE(item("pair")->button->interactable);
    EXPECT_EQ(status("single"), "1/2");
    EXPECT_TRUE(item("single")->button->interactable);
    // Calls the entry's handler directly instead of clicking its button. The button is already
    // disabled, so this shows that the entry refuses a full room on its own account as well.
    item("pair")->OnClick();
    game.h.Step(10);
    EXPECT_TRUE(IsOpen("Title"));
}

TEST_F(Lobby, TheChosenMapIsMarked) {
    const auto marked = [&] {
        std::vector<std::string> shown;
        for (const char* map : {"Map1", "Map2", "RandomMap"}) {
            if (Active(std::string("Canvas/Room/") + map + "/Mark")) shown.push_back(map);
        }
        return shown;
    };
    // The choice is a static and outlives the scene, so a map chosen by an earlier test in the
    // same process would show up here. 0 means that nobody has chosen yet.
    MapChooser::mapInt = 0;
    CreateAndEnter("maps");
    game.h.Step();
    EXPECT_THAT(marked(), ElementsAre("Map1")) << "no choice plays the first map";
    // Each click differs from the mark before it. Map1 comes last because it is marked by default:
    // only after another choice does its mark prove that the click worked.
    for (const char* control : {"Map2", "RandomMap", "Map1"}) {
        Click(std::string("Canvas/Room/") + control);
        game.h.Step();
        EXPECT_THAT(marked(), ElementsAre(control));
    }
}

TEST_F(Lobby, DurationRunsFrom100To1200InStepsOf100) {
    // One press and what the lobby must show a frame later. The controls are called as member
    // functions, because the test is about the value and its limits rather than the buttons.
    struct Step {
        void (Launcher::*control)();  // nullptr: just a frame
        int timerr;
        bool lowerShown;
    };
    // The first row presses nothing: a freshly opened lobby starts at 100 although Timerr is a
    // static. At 100 the control for lowering is hidden, and it comes back with 200.
    const Step steps[] = {{nullptr, 100, false},
                          {&Launcher::IncreaseTimer, 200, true},
                          {&Launcher::DecreaceTimer, 100, false},
                          {&Launcher::IncreaseTimer, 200, true},
                          {&Launcher::IncreaseTimer, 300, true}};
    for (const Step& step : steps) {
        if (step.control) (L().*step.control)();
        game.h.Step();
        EXPECT_EQ(Launcher::Timerr, step.timerr);
        EXPECT_EQ(At("Canvas/Room/Timer/Lower").ActiveSelf(), step.lowerShown) << Launcher::Timerr;
        EXPECT_EQ(At("Canvas/Room/Timer/Value").GetComponent<rt::Text>()->text, std::to_string(step.timerr));
    }
    // The table ends at 300, and nine raises of 100 lead exactly to the upper limit of 1200. They
    // are made without a frame in between, so each press has to count by itself.
    for (int i = 0; i < 9; ++i)
        L().IncreaseTimer();
    game.h.Step();
    EXPECT_EQ(Launcher::Timerr, 1200);
    L().IncreaseTimer();  // at the top a raise is taken back in the same frame
    game.h.Step(2);
    EXPECT_EQ(Launcher::Timerr, 1200);
    EXPECT_EQ(At("Canvas/Room/Timer/Value").GetComponent<rt::Text>()->text, "1200");
}

TEST_F(Lobby, RoomListShowsTheListingsNotRemovedAndIgnoresAFullRoom) {
    // The listings go straight to the lobby's handler, with no rooms on the server behind them:
    // "full" has 2 of 2 members, "gone" has its last flag set and is left out, "free" has 1 of 2.
    // The entries are checked before another frame runs, so a list from the server cannot replace
    // them first.
    L().OnRoomListUpdate({{"full", 2, 2, true, false}, {"gone", 0, 2, true, true}, {"free", 1, 2, true, false}});
    EXPECT_THAT(Entries("Canvas/Title/Rooms"), ElementsAre("full", "free"));
    EXPECT_EQ(At("Canvas/Title/Rooms/free/Label").GetComponent<rt::Text>()->text, "free");

    Click("Canvas/Title/Rooms/full");
    game.h.Step(5);
    EXPECT_TRUE(IsOpen("Title"));
    EXPECT_EQ(game.client.State(), rt::RoomClientState::Connected);

    // An empty update takes the old entries away; the list is rebuilt from what it is given and
    // does not add to what it showed before.
    L().OnRoomListUpdate({});
    game.h.Step();
    EXPECT_THAT(Entries("Canvas/Title/Rooms"), IsEmpty());
}

TEST_F(Lobby, AFailedJoinShowsTheReasonInsteadOfWaitingForever) {
    // Puts up an entry for a room that the server does not have. The click therefore sends a real
    // join request, and the reason on the error panel is the server's own answer.
    L().OnRoomListUpdate({{"vanished", 1, 2, true, false}});
    Click("Canvas/Title/Rooms/vanished");
    // Checked without a step: the loading panel opens within the click, so the player cannot press
    // a second entry while the request is on its way.
    EXPECT_TRUE(IsOpen("Loading"));
    ASSERT_TRUE(Until([&] { return IsOpen("Error"); }));
    EXPECT_EQ(At("Canvas/Error/Message").GetComponent<rt::Text>()->text, "Join Failed: no room named \"vanished\"");
    EXPECT_TRUE(Active("Canvas/Error/Title"));
    Click("Canvas/Error/Title");
    EXPECT_TRUE(IsOpen("Title"));
}

TEST_F(Lobby, AFailedCreationShowsTheServiceMessageAndLogsIt) {
    RemotePeer ben("Ben");
    ASSERT_TRUE(ben.Connect(server.Address()));
    ben.client.CreateRoom("taken", {});
    ASSERT_TRUE(ben.WaitInRoom());
    Fill("RoomName", "taken");
    Click("Canvas/Title/Create");
    ASSERT_TRUE(Until([&] { return IsOpen("Error"); }, &ben));
    EXPECT_EQ(At("Canvas/Error/Message").GetComponent<rt::Text>()->text,
              "Room Creation Failed: a room named \"taken\" exists");
    // The log holds the bare message of the service, while the panel puts "Room Creation Failed: "
    // in front of it.
    EXPECT_THAT(game.h.Errors(), ElementsAre("a room named \"taken\" exists"));
    EXPECT_TRUE(Active("Canvas/Error/Title"));
}

TEST_F(Lobby, MemberListAndMasterControlsFollowTheRoom) {
    RemotePeer ben("Ben");
    std::vector<std::string> announced;  // the nicknames the room announces newcomers with
    rt::RoomListener names;
    names.playerEntered = [&](const rt::RoomMember& member) { announced.push_back(member.nickname); };
    // The listener is in place before Ben even connects, so no newcomer to his room can be missed.
    ben.client.AddListener(names);
    ASSERT_TRUE(ben.Connect(server.Address()));
    ben.client.CreateRoom("arena", {});
    ASSERT_TRUE(ben.WaitInRoom());
    ASSERT_TRUE(Until([&] { return Entries("Canvas/Title/Rooms") == std::vector<std::string>{"arena"}; }, &ben));

    Fill("PlayerName", "Ann Typed");
    Click("Canvas/Title/Rooms/arena");
    // Waits for the member count as well as the panel, then compares names and order separately,
    // so a wrong order is reported as such and not as a timeout.
    ASSERT_TRUE(Until([&] { return IsOpen("Room") && Entries("Canvas/Room/Members").size() == 2; }, &ben));
    EXPECT_THAT(Entries("Canvas/Room/Members"), ElementsAre("Ben", "Ann Typed"));  // by actor number
    ASSERT_TRUE(Until([&] { return !announced.empty(); }, &ben));
    EXPECT_THAT(announced, ElementsAre("Ann Typed"));
    EXPECT_EQ(At("Canvas/Room/RoomName").GetComponent<rt::Text>()->text, "arena");
    EXPECT_FALSE(Active("Canvas/Room/Start"));
    EXPECT_FALSE(Active("Canvas/Room/Timer"));
    EXPECT_TRUE(Active("Canvas/Room/TimerLocked")) << "the duration is shown as not this member's to set";

    // The master leaves: exactly its entry goes, and the controls come to the new master.
    ben.client.LeaveRoom();
    ASSERT_TRUE(Until([&] { return Entries("Canvas/Room/Members") == std::vector<std::string>{"Ann Typed"}; }, &ben));
    // The entry's removal and the change of master are waited for one after the other, since the
    // controls may follow the list in a later frame.
    ASSERT_TRUE(Until([&] { return Active("Canvas/Room/Start"); }, &ben));
    EXPECT_TRUE(Active("Canvas/Room/Timer"));
    EXPECT_FALSE(Active("Canvas/Room/TimerLocked"));

    ben.client.JoinRoom("arena");
    ASSERT_TRUE(Until([&] { return Entries("Canvas/Room/Members").size() == 2; }, &ben));
    // Ben created the room and stood first before. On his return he is a newcomer with a higher
    // actor number, so he now comes after the member who stayed.
    EXPECT_THAT(Entries("Canvas/Room/Members"), ElementsAre("Ann Typed", "Ben"));

    Click("Canvas/Room/Leave");
    EXPECT_TRUE(IsOpen("Loading"));
    ASSERT_TRUE(Until([&] { return IsOpen("Title"); }, &ben));
    // The list is emptied by destroying its entries; the extra frame lets that finish before the
    // check.
    game.h.Step();
    EXPECT_THAT(Entries("Canvas/Room/Members"), IsEmpty());
}

TEST_F(Lobby, AJoinersMemberListShowsEveryMemberInOrderFromTheFirstFrame) {
    RemotePeer ben("Ben");
    ASSERT_TRUE(ben.Connect(server.Address()));
    ben.client.CreateRoom("ordered", {});
    ASSERT_TRUE(ben.WaitInRoom());
    std::vector<std::vector<std::string>> shown;  // the member list on each frame the room panel is open
    game.client.JoinRoom("ordered");
    ASSERT_TRUE(Until(
        [&] {
            // RunUntil checks its condition once after each step, so each push records one frame.
            // Comparing the five lists afterwards catches a list that was incomplete or out of
            // order for a single frame, which waiting for the right list would hide.
            if (IsOpen("Room")) shown.push_back(Entries("Canvas/Room/Members"));
            return shown.size() >= 5;
        },
        &ben));
    for (const auto& members : shown)
        EXPECT_THAT(members, ElementsAre("Ben", "Ann"));  // the room's first member first
}

TEST_F(Lobby, AfterLeavingARoomTheListShowsTheRoomsOfNowAndFollowsTheirChanges) {
    RemotePeer ben("Ben");
    ASSERT_TRUE(ben.Connect(server.Address()));
    ben.client.CreateRoom("early", {});
    ASSERT_TRUE(ben.WaitInRoom());
    ASSERT_TRUE(Until([&] { return Entries("Canvas/Title/Rooms") == std::vector<std::string>{"early"}; }, &ben));
    CreateAndEnter("mine");
    // While this player is in its room, the lobby changes: one room goes, another comes.
    ben.client.LeaveRoom();
    // Ben has to be out of his first room before he asks for a second one; the wait keeps the two
    // requests apart.
    ASSERT_TRUE(Until([&] { return !ben.client.InRoom(); }, &ben));
    ben.client.CreateRoom("late", {});
    ASSERT_TRUE(ben.WaitInRoom());

    Click("Canvas/Room/Leave");
    // Waits for one entry without naming it. A leftover "early" would then fail the comparison
    // that follows, where a wait for "late" would simply sit it out.
    ASSERT_TRUE(Until([&] { return IsOpen("Title") && Entries("Canvas/Title/Rooms").size() == 1; }, &ben));
    EXPECT_THAT(Entries("Canvas/Title/Rooms"), ElementsAre("late"));
    EXPECT_TRUE(game.client.InLobby());

    RemotePeer cy("Cy");  // a room made now shows too
    ASSERT_TRUE(cy.Connect(server.Address()));
    cy.client.CreateRoom("later", {});
    ASSERT_TRUE(Until([&] { return Entries("Canvas/Title/Rooms").size() == 2; }, &ben, &cy));
    EXPECT_THAT(Entries("Canvas/Title/Rooms"), ElementsAre("late", "later"));
    Click("Canvas/Title/Rooms/late");  // and an entry of the list joins its room
    ASSERT_TRUE(Until([&] { return IsOpen("Room"); }, &ben, &cy));
    EXPECT_EQ(game.client.RoomName(), "late");
}

TEST_F(Lobby, MapChoiceReachesEveryMemberBufferedForLaterOnes) {
    CreateAndEnter("maps");
    Click("Canvas/Room/Map2");
    // The caller's own choice applies at once, with no step and no answer from the server in
    // between.
    EXPECT_EQ(MapChooser::mapInt, 2);

    RemotePeer ben("Ben");  // joins after the choice: the buffered call reaches it
    ASSERT_TRUE(ben.Connect(server.Address()));
    ben.client.JoinRoom("maps");
    ASSERT_TRUE(ben.WaitInRoom());
    // Counts the calls received since Ben joined: the first is the buffered choice, and the three
    // clicks below bring the total to four.
    const auto sawCalls = [&](size_t n) { return Until([&] { return ben.rpcs.size() >= n; }, &ben); };
    ASSERT_TRUE(sawCalls(1));

    const std::pair<const char*, int> controls[] = {{"RandomMap", 3}, {"Map1", 1}, {"Map2", 2}};
    for (const auto& [control, choice] : controls) {
        Click(std::string("Canvas/Room/") + control);
        EXPECT_EQ(MapChooser::mapInt, choice) << control;
    }
    ASSERT_TRUE(sawCalls(4));
    std::vector<int> received;
    for (const rt::RpcCall& call : ben.rpcs) {
        EXPECT_EQ(call.name, "MapChoosingRPC");
        EXPECT_EQ(call.view, 1);
        ASSERT_EQ(call.args.size(), 1u);
        // The fallback of -1 is not a valid map, so an argument that is no integer would show up
        // in the comparison instead of passing for a choice.
        received.push_back(rt::net::AsInt(call.args[0], -1));
    }
    // The order matters: the buffered 2 first, then 3, 1 and 2 as clicked. A peer that got them in
    // another order would end up with a different map.
    EXPECT_THAT(received, ElementsAre(2, 3, 1, 2));

    // A malformed call from the other member is refused with a clear line and changes nothing.
    ben.client.Rpc(1, "MapChoosingRPC", {std::string("two")}, false);
    ASSERT_TRUE(Until([&] { return !game.h.Errors().empty(); }, &ben));
    EXPECT_EQ(MapChooser::mapInt, 2);

    // Any member may choose, the other one included, but only one of the three maps: a choice outside 1-3 would
    // leave both maps hidden.
    for (const int outside : {9, 0, -1, 4}) {
        // A mapInt that is still 2 proves nothing while the call is on its way. A new error line
        // shows that the call has arrived and been refused, so only then is the value compared.
        const size_t errors = game.h.Errors().size();
        ben.client.Rpc(1, "MapChoosingRPC", {outside}, true);
        ASSERT_TRUE(Until([&] { return game.h.Errors().size() > errors; }, &ben)) << outside;
        EXPECT_EQ(MapChooser::mapInt, 2) << outside;
    }
    ben.client.Rpc(1, "MapChoosingRPC", {1}, true);
    // A valid choice from the same member still gets through after the refused ones, so the
    // earlier refusals were about the values and not about who sent them.
    ASSERT_TRUE(Until([&] { return MapChooser::mapInt == 1; }, &ben));
}

TEST_F(Lobby, StartGameHandsOnTheDurationAndHidesTheRoomButLeavesItOpen) {
    RemotePeer cy("Cy");  // a second lobby visitor
    ASSERT_TRUE(cy.Connect(server.Address()));
    // Cy stays in the lobby because that is where room listings arrive; they show whether the room
    // is listed.
    cy.client.JoinLobby();
    // Two raises from the starting 100 give 300, the value that Timer::timer and the room's
    // MatchDuration must both carry later. They are made before the room exists, so the duration
    // also has to survive its creation.
    L().IncreaseTimer();
    L().IncreaseTimer();
    CreateAndEnter("final");
    ASSERT_TRUE(Until([&] { return Lists(cy, "final"); }, &cy));

    Click("Canvas/Room/Start");
    EXPECT_EQ(Timer::timer, 300.0);
    ASSERT_TRUE(Until([&] { return !Lists(cy, "final"); }, &cy));
    ASSERT_TRUE(Until([&] { return game.h.Rt().Scenes().Active().Index() == catalogue::kMultiplayer; }, &cy));

    cy.client.JoinRoom("final");  // unlisted, but still open
    ASSERT_TRUE(cy.WaitInRoom());
    const auto duration = cy.client.RoomProperties().find("MatchDuration");
    ASSERT_NE(duration, cy.client.RoomProperties().end());
    EXPECT_EQ(duration->second, rt::net::NetValue(300.0));

    // The room manager came along and asked for this member's PlayerManager when the match scene loaded.
    int managers = 0;
    // Counts only objects owned by this member, since the other one in the room may have a
    // PlayerManager too. Exactly one is expected: none means that the request was not made, two
    // that it was repeated.
    for (const auto& [view, object] : game.client.Objects())
        managers += object.path == "NetworkTemplates/PlayerManager" && object.owner == game.client.LocalActor();
    EXPECT_EQ(managers, 1);
}

TEST_F(Lobby, StartGameDoesNothingForAMemberWhoIsNotTheMaster) {
    RemotePeer ben("Ben");
    ASSERT_TRUE(ben.Connect(server.Address()));
    ben.client.CreateRoom("theirs", {});
    ASSERT_TRUE(ben.WaitInRoom());
    game.client.JoinRoom("theirs");
    ASSERT_TRUE(Until([&] { return IsOpen("Room"); }, &ben));
    // The Start button is hidden from this member, so the method is called directly: it has to
    // check for the master itself. Five frames leave time for a wrong scene change to show.
    L().StartGame();
    game.h.Step(5);
    EXPECT_EQ(game.h.Rt().Scenes().Active().Index(), catalogue::kLobby);
    EXPECT_EQ(Timer::timer, 0.0);
}

TEST_F(Lobby, RoomManagerUnlistsARoomOnceItHasTwoMembersForGood) {
    RemotePeer cy("Cy");
    ASSERT_TRUE(cy.Connect(server.Address()));
    cy.client.JoinLobby();
    CreateAndEnter("pair");
    ASSERT_TRUE(Until([&] { return Lists(cy, "pair"); }, &cy));
    RemotePeer ben("Ben");
    ASSERT_TRUE(ben.Connect(server.Address()));
    ben.client.JoinRoom("pair");
    ASSERT_TRUE(Until([&] { return !Lists(cy, "pair"); }, &ben, &cy));
    ben.client.LeaveRoom();
    ASSERT_TRUE(Until([&] { return game.client.Members().size() == 1; }, &ben, &cy));
    // The room is back to one member, and thirty frames, half a second of game time, give the room
    // manager the chance to list it again. The room's own options are read, because an absence
    // from Cy's list could also mean a late update.
    game.h.Step(30);
    EXPECT_FALSE(game.client.CurrentRoomOptions().listed);
}

TEST_F(Lobby, RoomManagerIsASingleSurvivor) {
    // Kept only to compare identity: after the second visit the instance must be the same object,
    // not an equal replacement.
    const RoomManager* first = RoomManager::InstanceRoomManger.Get();
    ASSERT_TRUE(RoomManager::InstanceRoomManger.Alive());
    game.Open(catalogue::kLobby);  // a second visit brings a second RoomManager, which removes itself
    game.h.Step();
    EXPECT_EQ(RoomManager::InstanceRoomManger.Get(), first);
    EXPECT_TRUE(RoomManager::InstanceRoomManger.Alive());
    int alive = 0;
    // An object that outlives its scene is held among the survivors and not in the active scene.
    // Both are searched, so a second manager is found wherever it lives.
    for (const auto* scene : {&game.h.Rt().Scenes().Active(), &game.h.Rt().Scenes().Survivors()}) {
        for (const auto& object : scene->Objects())
            alive += object->GetComponent<RoomManager>() != nullptr;
    }
    EXPECT_EQ(alive, 1);
}

TEST_F(Lobby, BackButtonEndsTheStayAndLoadsTheLoadingScene) {
    CreateAndEnter("brief");
    // Back sits on the title panel, which is closed while the player is in a room. Click calls the
    // button itself, so its handler runs from here too, and leaving this way must not log an
    // error.
    Click("Canvas/Title/Back");
    game.h.Step(2);
    EXPECT_FALSE(RoomManager::InstanceRoomManger.Alive());
    EXPECT_FALSE(game.client.IsConnected());
    EXPECT_EQ(game.h.Rt().Scenes().Active().Index(), catalogue::kLoading);
    EXPECT_TRUE(game.h.Errors().empty());
}

TEST_F(Lobby, ALostConnectionOpensTheErrorPanelWithAWayBackToTheMenu) {
    CreateAndEnter("doomed");
    // Ends the server under a running game. The client has to notice the silence itself, within
    // the five seconds that Until allows by default; only the start of the message is compared, as
    // the reason after it can differ.
    server.Stop();
    ASSERT_TRUE(Until([&] { return IsOpen("Error"); }));
    EXPECT_THAT(At("Canvas/Error/Message").GetComponent<rt::Text>()->text, ::testing::StartsWith("Connection lost: "));
    EXPECT_FALSE(Active("Canvas/Error/Title"));  // there is no lobby to go back to
    Click("Canvas/Error/Back");
    game.h.Step(2);
    EXPECT_EQ(game.h.Rt().Scenes().Active().Index(), catalogue::kLoading);
}

// ---- the room server's address field ----

class LobbyServerField : public ::testing::Test {
protected:
    // Leaves the lobby scene closed, because the server is chosen when it opens: each test can
    // still change the stored address or the variable first. The variable is cleared because it
    // would win over the stored address.
    void SetUp() override {
        unsetenv("RUNFIRE_ROOMS");
        // Stored by an earlier visit: the lobby connects there (never to the built-in port, which other tests use).
        game.h.Rt().GetPrefs().SetString("roomServer", first.Address());
    }
    void TearDown() override { unsetenv("RUNFIRE_ROOMS"); }
    rt::GameObject& At(const std::string& path) { return game.h.At(path); }
    bool TitleOpen() { return At("Canvas/Title").GetComponent<Menu>()->open; }
    std::string Hint() { return At("Canvas/Title/ServerHint").GetComponent<rt::Text>()->text; }
    rt::InputField& Field() { return *At("Canvas/Title/Server").GetComponent<rt::InputField>(); }
    // The fallback "none" is no address, so a missing entry cannot be mistaken for a stored one.
    std::string Stored() { return game.h.Rt().GetPrefs().GetString("roomServer", "none"); }
    // Types an address into the server field and presses Connect.
    void Type(const std::string& address) {
        // Goes through the typing path, so the field's own limit applies: an address followed by #
        // and a key has to fit in whole.
        Field().SetTextAsTyped(address);
        At("Canvas/Title/Connect").GetComponent<rt::Button>()->Click();
    }
    // The game's room is listed on `server`: it is connected there.
    bool ListedOn(const rooms::launch::ServerProcess& server, const std::string& room) {
        // Asks the server through a separate client instead of trusting what the game says about
        // itself. The game is stepped during the wait, which keeps its connection and its room
        // alive.
        RemotePeer watcher("Watcher");
        if (!watcher.Connect(server.Address())) return false;
        watcher.client.JoinLobby();
        return RunUntil(game, &watcher, [&] {
            for (const auto& listing : watcher.client.Rooms())
                if (listing.name == room) return true;
            return false;
        });
    }

    rooms::launch::ServerProcess first;
    rooms::launch::ServerProcess second;
    GamePeer game;
};

TEST_F(LobbyServerField, ATypedAddressIsStoredAndConnectedToAndAMalformedOneIsRefusedOnTheLobby) {
    game.Open(catalogue::kLobby);
    ASSERT_TRUE(RunUntil(game, nullptr, [&] { return TitleOpen(); }));
    EXPECT_EQ(Field().text, first.Address());
    EXPECT_EQ(Hint(), "Connected to " + first.Address());

    Type(second.Address());
    // The address is stored by the press itself, before the new server has answered.
    EXPECT_EQ(Stored(), second.Address());
    ASSERT_TRUE(RunUntil(game, nullptr, [&] { return TitleOpen() && game.client.InLobby(); }));
    EXPECT_EQ(Hint(), "Connected to " + second.Address());
    EXPECT_FALSE(At("Canvas/Error").GetComponent<Menu>()->open);  // the old connection's end is no failure
    game.client.CreateRoom("over here", {});
    ASSERT_TRUE(RunUntil(game, nullptr, [&] { return game.client.InRoom(); }));
    EXPECT_TRUE(ListedOn(second, "over here"));
    game.client.LeaveRoom();
    // The server field belongs to the title panel, so the addresses below are typed only after the
    // room has been left and the title is back.
    ASSERT_TRUE(RunUntil(game, nullptr, [&] { return TitleOpen() && !game.client.InRoom(); }));

    // The cases break one part each: no port at all, an empty port, an empty host, ports 0 and
    // 70000 outside 1 to 65535, an empty key, a key of only seven digits, and a full key without a
    // port.
    for (const std::string& malformed :
         std::vector<std::string>{"nonsense", "10.0.0.1", "10.0.0.1:", ":7777", "10.0.0.1:0", "10.0.0.1:70000",
                                  "10.0.0.1:7777#", "10.0.0.1:7777#0123abc", "10.0.0.1#" + std::string(64, 'a')}) {
        SCOPED_TRACE(malformed);
        Type(malformed);
        EXPECT_EQ(Hint(), std::string("\"") + malformed + "\" is not a server address: type host:port, e.g. " +
                              Launcher::kExampleServer);
        EXPECT_EQ(Field().text, malformed);  // kept to be put right
        EXPECT_EQ(Stored(), second.Address());
        // A few frames show that the refused address left the present connection alone: the player
        // is still in the lobby of the second server.
        game.h.Step(3);
        EXPECT_TRUE(TitleOpen());
        EXPECT_TRUE(game.client.InLobby());
    }
    EXPECT_TRUE(game.h.Errors().empty());
}

// A server with a key file of the test's own: its key pair.
struct KeyedServer {
    // The order is fixed: the server reads the key file when it starts, so the file is written and
    // restricted to its owner first. That is why `process` is an optional, filled in only at the
    // end.
    KeyedServer() {
        std::ofstream(file) << rt::net::wire::KeyText(key.secretKey) << "\n";
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        process.emplace(std::vector<std::string>{"--key-file", file.string()});
    }
    ~KeyedServer() {
        // Stops the server before its key file is removed.
        process.reset();
        std::filesystem::remove(file);
    }
    // Takes the key to pin as a parameter, so a test can also pair this server's address with a
    // key that is not its own.
    [[nodiscard]] std::string AddressWith(const rt::net::wire::PublicKey& pinned) const {
        return process->Address() + "#" + rt::net::wire::KeyText(pinned);
    }
    const rt::net::wire::ServerKey key = rt::net::wire::ServerKey::Generate();
    // The process id keeps test processes that run side by side apart. Within one process the name
    // is the same each time, so only one KeyedServer may exist at once.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("runfire-lobby-key-" + std::to_string(getpid()));
    std::optional<rooms::launch::ServerProcess> process;
};

TEST_F(LobbyServerField, AKeyGivenWithTheAddressIsPinnedAndAServerShowingAnotherIsRefusedInASentence) {
    KeyedServer keyed;
    game.Open(catalogue::kLobby);
    ASSERT_TRUE(RunUntil(game, nullptr, [&] { return TitleOpen() && game.client.InLobby(); }));

    // Pins the public half of a newly generated pair, which the server at this address cannot
    // show.
    Type(keyed.AddressWith(rt::net::wire::ServerKey::Generate().publicKey));
    ASSERT_TRUE(RunUntil(game, nullptr, [&] { return At("Canvas/Error").GetComponent<Menu>()->open; }));
    EXPECT_EQ(At("Canvas/Error/Message").GetComponent<rt::Text>()->text,
              std::string("Could not connect: ") + rt::net::kServerKeyRefusedText);
    ASSERT_TRUE(At("Canvas/Error/Title").ActiveSelf());
    At("Canvas/Error/Title").GetComponent<rt::Button>()->Click();

    const std::string pinned = keyed.AddressWith(keyed.key.publicKey);
    Type(pinned);
    EXPECT_EQ(Stored(), pinned);
    ASSERT_TRUE(RunUntil(game, nullptr, [&] { return TitleOpen() && game.client.InLobby(); }));
    // The client reports the bare address, while the preferences and the hint keep the form with
    // the key, so the pin still holds on the next visit.
    EXPECT_EQ(game.client.ServerAddress(), keyed.process->Address());
    EXPECT_EQ(Hint(), "Connected to " + pinned);
}

TEST_F(LobbyServerField, TheEnvironmentsServerWinsOverTheStoredOne) {
    // SetUp stored the first server and the variable names the second, so the room's listing on
    // the second shows which of the two was used.
    setenv("RUNFIRE_ROOMS", second.Address().c_str(), 1);
    game.Open(catalogue::kLobby);
    ASSERT_TRUE(RunUntil(game, nullptr, [&] { return TitleOpen(); }));
    EXPECT_EQ(Field().text, second.Address());
    EXPECT_EQ(Hint(), Launcher::kServerFromEnvironment);
    game.client.CreateRoom("env", {});
    ASSERT_TRUE(RunUntil(game, nullptr, [&] { return game.client.InRoom(); }));
    EXPECT_TRUE(ListedOn(second, "env"));

    game.client.LeaveRoom();
    ASSERT_TRUE(RunUntil(game, nullptr, [&] { return TitleOpen() && !game.client.InRoom(); }));
    Type(first.Address());  // stored for when the variable is gone, but the variable's server stays in use
    EXPECT_EQ(Stored(), first.Address());
    EXPECT_EQ(Hint(), std::string("Saved; ") + Launcher::kServerFromEnvironment);
    game.h.Step(3);
    EXPECT_TRUE(game.client.InLobby());
}

TEST_F(LobbyServerField, AServerThatDoesNotAnswerLeavesTheFieldWithinReach) {
    // A port held by something that is no room server: nothing answers there, and no server can be started on it.
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(socket, 0);
    // The port stays 0 in the zeroed address, so bind lets the system pick a free one, and
    // getsockname then writes the chosen port back for the address stored below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // A scope guard: the socket is closed on each way out from here on, a failed ASSERT included.
    // The heap int merely carries the descriptor to the deleter and is freed there.
    const std::unique_ptr<int, void (*)(int*)> closer(new int(socket), [](int* s) {
        ::close(*s);
        delete s;
    });
    game.h.Rt().GetPrefs().SetString("roomServer", "127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    game.Open(catalogue::kLobby);
    // The limit is raised to ten seconds because the client first has to give up on a server that
    // sends no answer at all.
    ASSERT_TRUE(RunUntil(
        game, nullptr, [&] { return At("Canvas/Error").GetComponent<Menu>()->open; }, 10.0));
    EXPECT_THAT(At("Canvas/Error/Message").GetComponent<rt::Text>()->text, ::testing::StartsWith("Could not connect"));
    ASSERT_TRUE(At("Canvas/Error/Title").ActiveSelf());
    At("Canvas/Error/Title").GetComponent<rt::Button>()->Click();
    ASSERT_TRUE(TitleOpen());
    // Back on the title, the player can type another address and connect without restarting the
    // game, although the first connection never came about.
    Type(second.Address());
    ASSERT_TRUE(RunUntil(game, nullptr, [&] { return TitleOpen() && game.client.InLobby(); }));
    EXPECT_EQ(Stored(), second.Address());
}

TEST(LobbyVersions, AServerOfAnotherVersionIsSaidInASentenceOnTheErrorPanel) {
    rooms::launch::ServerProcess server;
    setenv("RUNFIRE_ROOMS", server.Address().c_str(), 1);
    GamePeer game;
    // The version has to be changed before the scene opens, since opening it starts the connection
    // that announces it.
    game.client.AnnounceProtocolVersion(rt::net::kProtocolVersion + 1);
    game.Open(catalogue::kLobby);
    const auto open = [&](const char* panel) {
        return game.h.At(std::string("Canvas/") + panel).GetComponent<Menu>()->open;
    };
    // The result is kept so that the variable is removed before an ASSERT can leave the test;
    // there is no fixture here to clean up.
    const bool reached = RunUntil(game, nullptr, [&] { return open("Error"); });
    unsetenv("RUNFIRE_ROOMS");
    ASSERT_TRUE(reached);
    EXPECT_EQ(game.h.At("Canvas/Error/Message").GetComponent<rt::Text>()->text,
              "The game and the server are different versions: update the game");
    // No way back to the title is offered and no reconnection runs: the same server would meet the
    // same version again.
    EXPECT_FALSE(game.h.At("Canvas/Error/Title").ActiveInHierarchy());
    EXPECT_FALSE(game.client.Reconnecting());
}

// ---- without a server ----

TEST(MenuManager, OpensEveryPanelOfTheNameAndClosesTheRest) {
    rt::testing::Harness h(RegisterLobby);
    // A and C share the name "x" and B has "y", so opening by name must be able to open two panels
    // at once. A starts open, which gives the first call something to close.
    h.Open(R"({"name": "M", "objects": [
        {"name": "Menus", "components": [{"type": "MenuManager", "menus": ["@A:Menu", "@B:Menu", "@C:Menu"]}]},
        {"name": "A", "components": [{"type": "Menu", "menuNam": "x", "open": true}]},
        {"name": "B", "active": false, "components": [{"type": "Menu", "menuNam": "y"}]},
        {"name": "C", "active": false, "components": [{"type": "Menu", "menuNam": "x"}]}]})");
    MenuManager& manager = MenuManager::Instance.Live();
    const auto state = [&] {
        std::string s;
        for (const char* name : {"A", "B", "C"}) {
            const rt::GameObject& panel = h.At(name);
            // One character per panel: 1 for open and active, 0 for inactive, and ? for a panel
            // that is still visible without being marked open. A mismatch between the flag and the
            // object thus fails the comparison.
            s += panel.GetComponent<Menu>()->open && panel.ActiveSelf() ? '1' : panel.ActiveSelf() ? '?' : '0';
        }
        return s;
    };
    manager.OpenMenu("y");
    EXPECT_EQ(state(), "010");
    manager.OpenMenu("x");
    EXPECT_EQ(state(), "101");
    // Opening by reference means this one panel: B opens and both panels named "x" close, which
    // takes "101" to "010".
    manager.OpenMenu(*h.At("B").GetComponent<Menu>());
    EXPECT_EQ(state(), "010");
    manager.CloseMenu(*h.At("B").GetComponent<Menu>());
    EXPECT_EQ(state(), "000");
    manager.OpenMenu("none");
    EXPECT_EQ(state(), "000");
}

// Both maps start inactive, so a map found active later was switched on by the chooser.
constexpr const char* kMapsScene = R"({"name": "Maps", "objects": [
    {"name": "Maps", "components": [{"type": "MapChooser", "map1": "@Maps/Map1", "map2": "@Maps/Map2"}],
     "children": [{"name": "Map1", "active": false}, {"name": "Map2", "active": false}]}]})";

// Which maps show after the match scene starts with a choice: "1", "2", "" (none) or "12".
std::string ShownMaps(int choice, uint64_t seed) {
    // Each call builds its own runtime, and sets the choice and the seed before the scene opens,
    // because the chooser uses them when it starts. The same choice and seed therefore give the
    // same answer again.
    rt::testing::Harness h(RegisterLobby);
    MapChooser::mapInt = choice;
    h.Rt().GetRandom().Seed(seed);
    h.Open(kMapsScene);
    h.Step();
    return std::string(h.At("Maps/Map1").ActiveSelf() ? "1" : "") + (h.At("Maps/Map2").ActiveSelf() ? "2" : "");
}

TEST(MapChooser, ShowsTheChosenMap) {
    // Values below 1 fall back to the first map, while those above 3 show neither. 3 is left out
    // because it draws at random and has its own test.
    const std::pair<int, const char*> cases[] = {{-5, "1"}, {0, "1"}, {1, "1"}, {2, "2"}, {4, ""}, {9, ""}};
    for (const auto& [choice, shown] : cases)
        EXPECT_EQ(ShownMaps(choice, 1), shown) << "choice " << choice;
}

TEST(MapChooser, RandomChoiceShowsOneOfTheTwoAndEachPeerDrawsForItself) {
    std::set<std::string> seen;
    // Tries seeds until both maps have come up, 32 at most. The seeds are fixed, so the outcome
    // does not change from run to run.
    for (uint64_t seed = 1; seed <= 32 && seen.size() < 2; ++seed) {
        const std::string shown = ShownMaps(3, seed);
        EXPECT_TRUE(shown == "1" || shown == "2") << shown;
        seen.insert(shown);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"1", "2"}));
}

TEST(MapChooser, ChooseSpecificShowsTheSecondMap) {
    rt::testing::Harness h(RegisterLobby);
    MapChooser::mapInt = 9;  // shows nothing by itself
    h.Open(kMapsScene);
    h.Step();
    // With 9 neither map is active after the start, so the second map can only have been shown by
    // this call.
    h.At("Maps").GetComponent<MapChooser>()->ChooseSpecific();
    EXPECT_TRUE(h.At("Maps/Map2").ActiveSelf());
    EXPECT_FALSE(h.At("Maps/Map1").ActiveSelf());
}

}  // namespace
}  // namespace duel::testing
