// The lobby in a real window, driven by X key and mouse events as a person would: typed names, a room made by
// Enter, a second window that lists it and joins, and the reason shown while no room name is typed.
#include "harness.h"
#include "headless_run.h"
#include "tutorials_done_save.h"
#include "x_session.h"
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace rt::testing {
namespace {

using nlohmann::json;

// Window pixels of the title panel's controls (the window is as large as the canvas at the start).
constexpr int kNameX = 340, kNameY = 260;
constexpr int kRoomX = 340, kRoomY = 390;
constexpr int kCreateX = 340, kCreateY = 500;
constexpr int kFirstRoomX = 940, kFirstRoomY = 297;
constexpr int kStartX = 890, kStartY = 455;
constexpr int kLobby = 7, kMatch = 8;

std::string FieldText(const json& state, const std::string& field) {
    return DumpedFields(state, "Canvas/Title/" + field, "InputField").at("text").get<std::string>();
}

bool Shows(const json& state, const std::string& path) {
    for (const auto& object : state.at("objects")) {
        if (object.at("path") == path) return object.at("active").get<bool>();
    }
    return false;
}

std::string Label(const json& state, const std::string& path) {
    const auto& labels = state.at("labels");
    return labels.contains(path) ? labels.at(path).get<std::string>() : "<no label " + path + ">";
}

int SceneIndex(const json& state) {
    return state.at("scene").at("index").get<int>();
}

class LobbyWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = MissingWindowTools(); !missing.empty()) GTEST_SKIP() << "missing: " << missing;
        x = std::make_unique<XServer>();
        // A keyboard layout with ë on a key of its own: xdotool would otherwise map a spare key to it for a moment
        // and map it back, and the game may read the key after it is gone.
        x->Run({"setxkbmap", "-layout", "al"});
        server = std::make_unique<rooms::launch::ServerProcess>();
    }
    void TearDown() override {
        for (auto* game : {&ann, &ben}) {
            if (*game) (void)(*game)->Stop();
        }
        if (!HasFailure()) std::filesystem::remove_all(root);
    }

    // A game in the lobby, on the test's room server, once its title panel shows.
    std::unique_ptr<WindowedGame> Open(const std::string& who) {
        const auto dir = root / who;
        WriteTutorialsDoneSave(dir / "data");
        auto game = std::make_unique<WindowedGame>(*x, RUNFIRE_BINARY, dir,
                                                   std::vector<std::string>{"--scene", "7", "--frames", "100000"},
                                                   std::vector<std::string>{"RUNFIRE_ROOMS=" + server->Address()});
        game->WaitForState([](const json& s) { return SceneIndex(s) == kLobby && Shows(s, "Canvas/Title"); });
        return game;
    }

    std::filesystem::path root = MakeTempDir("window-lobby");
    std::unique_ptr<XServer> x;
    std::unique_ptr<rooms::launch::ServerProcess> server;
    std::unique_ptr<WindowedGame> ann, ben;
};

TEST_F(LobbyWindow, TypedNamesMakeARoomThatASecondWindowListsAndJoinsAndTheDuelStarts) {
    ann = Open("ann");
    // The name: a slip taken back with Backspace, and a letter beyond ASCII.
    ann->Click(kNameX, kNameY);
    ann->Type("Zox");
    ann->Key("BackSpace");
    ann->Type("\xC3\xAB");  // ë
    ann->Click(kRoomX, kRoomY);
    ann->Type("duel");
    json typed = ann->WaitForState([](const json& s) { return FieldText(s, "RoomName") == "duel"; });
    EXPECT_EQ(FieldText(typed, "PlayerName"), "Zo\xC3\xAB");
    EXPECT_TRUE(DumpedFields(typed, "Canvas/Title/Create", "Button").at("interactable").get<bool>());
    EXPECT_EQ(Label(typed, "Canvas/Title/CreateHint"), "");
    ann->Capture(root / "lobby-typed.png");
    EXPECT_GT(std::filesystem::file_size(root / "lobby-typed.png"), 1000u);

    ann->Key("Return");  // Enter in the room name makes the room
    const json inRoom = ann->WaitForState([](const json& s) { return Shows(s, "Canvas/Room"); });
    EXPECT_EQ(Label(inRoom, "Canvas/Room/RoomName"), "duel");
    EXPECT_EQ(Label(inRoom, "Canvas/Room/Members/Zo\xC3\xAB/Label"), "Zo\xC3\xAB");

    ben = Open("ben");
    ben->Click(kNameX, kNameY);
    ben->Type("Ben");
    ben->WaitForState(
        [](const json& s) { return FieldText(s, "PlayerName") == "Ben" && Shows(s, "Canvas/Title/Rooms/duel"); });
    ben->Click(kFirstRoomX, kFirstRoomY);
    const json joined = ben->WaitForState([](const json& s) { return Shows(s, "Canvas/Room"); });
    EXPECT_EQ(Label(joined, "Canvas/Room/RoomName"), "duel");
    EXPECT_TRUE(Shows(joined, "Canvas/Room/TimerLocked"));

    // SDL takes a click that comes with the window's focus for the focusing click and drops it: some frames first.
    ann->Focus();
    ann->WaitForState([](const json& s) { return Shows(s, "Canvas/Room/Members/Ben"); });
    (void)ann->State();
    ann->Click(kStartX, kStartY);
    for (auto* game : {ann.get(), ben.get()}) {
        const json match = game->WaitForState([](const json& s) { return SceneIndex(s) == kMatch; }, 30.0);
        EXPECT_EQ(SceneIndex(match), kMatch);
    }
    EXPECT_EQ(ann->Stop(), 0) << ReadText(root / "ann" / "err.txt");
    EXPECT_EQ(ben->Stop(), 0) << ReadText(root / "ben" / "err.txt");
}

TEST_F(LobbyWindow, WithoutARoomNameCreateIsGreyedAndSaysWhyAndEscapeLeavesTheField) {
    ann = Open("ann");
    const json start = ann->State();
    EXPECT_FALSE(DumpedFields(start, "Canvas/Title/Create", "Button").at("interactable").get<bool>());
    EXPECT_EQ(Label(start, "Canvas/Title/CreateHint"), "Type a room name to create a room");
    ann->Click(kCreateX, kCreateY);
    ann->Click(kRoomX, kRoomY);
    ann->Key("Return");  // Enter with an empty room name: nothing
    const json after = ann->State();
    EXPECT_TRUE(Shows(after, "Canvas/Title"));
    EXPECT_EQ(FieldText(after, "RoomName"), "");
    EXPECT_EQ(Label(after, "Canvas/Title/CreateHint"), "Type a room name to create a room");
    // Escape leaves the field with its text: the name typed after it goes nowhere, and Create is there to tap.
    // Enter ended the edit: tap the field again (from elsewhere: xdotool's synced move waits for a move to happen).
    ann->MoveMouse(kCreateX, kCreateY);
    ann->Click(kRoomX, kRoomY);
    ann->Type("ab");
    ann->Key("Escape");
    ann->Type("cd");
    const json left = ann->WaitForState(
        [](const json& s) { return DumpedFields(s, "Canvas/Title/Create", "Button").at("interactable").get<bool>(); });
    EXPECT_EQ(FieldText(left, "RoomName"), "ab");
    EXPECT_TRUE(Shows(left, "Canvas/Title"));
    EXPECT_EQ(SceneIndex(left), kLobby);
    EXPECT_EQ(ann->Stop(), 0) << ReadText(root / "ann" / "err.txt");
}

}  // namespace
}  // namespace rt::testing
