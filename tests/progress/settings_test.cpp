// The settings screen and the two control-layout components of the game scenes: the control choice, the joystick
// size through "player.data", volume and quality, and the reset of the game.
#include "platform/audio/audio_mixer.h"
#include "platform/render/graphics.h"
#include "platform/storage/files.h"
#include "platform/storage/preferences.h"
#include "platform/storage/record.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "progress/joy_controller.h"
#include "progress/joy_stick_size.h"
#include "progress/player_data.h"
#include "progress/register_progress.h"
#include "progress/saving_numbers.h"
#include "progress/saving_system.h"
#include "progress/settings_menu.h"

#include "harness.h"
#include "scene_json.h"
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

// The main menu's settings screen with the progress component and its controls bound to the screen.
std::string MenuScene() {
    const auto text = [](const std::string& name, nlohmann::json fields = nlohmann::json::object()) {
        return ObjectEntry(name, {ComponentEntry("Text", std::move(fields))});
    };
    const auto dropdown = [](const std::string& name, std::vector<std::string> options, const std::string& handler,
                             nlohmann::json fields = nlohmann::json::object()) {
        fields.update(
            {{"options", std::move(options)}, {"onValueChanged", "@Canvas/Settings:SettingsMenu." + handler}});
        return ObjectEntry(name, {ComponentEntry("Dropdown", std::move(fields))});
    };
    return SceneText(
        "MainMenus",
        {ObjectEntry("Progress", {ComponentEntry("SavingNumbers")}),
         ObjectEntry(
             "Canvas", {ComponentEntry("Canvas")},
             {ObjectEntry("Settings", {ComponentEntry("SettingsMenu", {{"lenght", "@Canvas/Length"},
                                                                       {"weidth", "@Canvas/Width"},
                                                                       {"textDisplay", "@Canvas/Shown"},
                                                                       {"textDisplay2", "@Canvas/Shown2"},
                                                                       {"sizeMessage", "@Canvas/Message"}})}),
              ObjectEntry("Length",
                          {ComponentEntry("InputField", {{"text", "150"},
                                                         {"onEndEdit", "@Canvas/Settings:SettingsMenu.ReadInput"}})}),
              text("Width", {{"text", "120"}}), text("Shown"), text("Shown2"), text("Message"),
              ObjectEntry("Volume",
                          {ComponentEntry("Slider", {{"minValue", -80},
                                                     {"maxValue", 20},
                                                     {"onValueChanged", "@Canvas/Settings:SettingsMenu.SetVolume"}})}),
              dropdown("Quality", {"Low", "Medium", "High"}, "SetQuality", {{"value", 2}}),
              dropdown("Control", {"Joystick", "Arrows", "Joystick"}, "Controller")})});
}

// A game scene with both movement controls shown and an 80 × 80 joystick image.
std::string GameScene() {
    return SceneText(
        "MainGame",
        {ObjectEntry(
            "Canvas", {ComponentEntry("Canvas")},
            {ObjectEntry("Joystick", {ComponentEntry("RectTransform", {{"size", {80, 80}}}), ComponentEntry("Image")}),
             ObjectEntry("Arrows"),
             ObjectEntry("Layout", {ComponentEntry("JoyController",
                                                   {{"joyStick", "@Canvas/Joystick"}, {"arrowM", "@Canvas/Arrows"}}),
                                    ComponentEntry("JoySTickSize", {{"joyS", "@Canvas/Joystick"}})})})});
}

class Settings : public ::testing::Test {
protected:
    Harness h{RegisterProgress};

    void OpenMenu() {
        h.Open(MenuScene(), "menu.json");
        h.Step();
    }
    void OpenGame() {
        h.Open(GameScene(), "game.json");
        h.Step();
    }
    SettingsMenu& Menu() { return *h.At("Canvas/Settings").GetComponent<SettingsMenu>(); }
    Vec2 JoystickSize() { return h.At("Canvas/Joystick").GetComponent<RectTransform>()->size; }
    std::string Shown(const char* label) { return h.At(std::string("Canvas/") + label).GetComponent<Text>()->text; }
    void SavePlayerData(int32_t length, int32_t width) {
        PlayerData data;
        data.length = length;
        data.width = width;
        ASSERT_TRUE(h.Rt().GetFiles().SaveRecord(SavingSystem::PlayerPath(h.Rt()), data.ToRecord()));
    }
};

// arrows and joystick are the active states expected in the game scene, which starts with both
// shown. choice is not used when chooseIt is false.
struct ControlCase {
    const char* what;
    int choice;
    bool chooseIt;  // false: no settings screen has existed
    bool arrows;
    bool joystick;
};

class ControlChoice : public Settings, public ::testing::WithParamInterface<ControlCase> {};

// The choice is made in one scene and applied in another, so it must outlast the component that
// received it.
TEST_P(ControlChoice, TheGameSceneShowsTheControlChosenLastOnTheSettingsScreen) {
    const ControlCase& c = GetParam();
    if (c.chooseIt) {
        OpenMenu();
        Menu().Controller(c.choice);
        EXPECT_EQ(Menu().controllerC, c.choice);
    }
    OpenGame();  // the settings screen's scene has ended
    // The static handle reports no live settings screen, so the game scene cannot be reading the
    // choice from the component itself.
    EXPECT_EQ(SettingsMenu::settingsMenu.Alive(), false);
    EXPECT_EQ(h.At("Canvas/Arrows").ActiveSelf(), c.arrows);
    EXPECT_EQ(h.At("Canvas/Joystick").ActiveSelf(), c.joystick);
    // The controller takes over the chosen number even when it is -1, and 0 when nothing was ever
    // chosen.
    EXPECT_EQ(JoyController::joyController->controller, c.chooseIt ? c.choice : 0);
}

// 1 shows the arrows, while 0 and 3 show the joystick. With -1 both controls stay as the scene has
// them, which differs from never choosing, where the joystick is shown as for 0.
INSTANTIATE_TEST_SUITE_P(Settings, ControlChoice,
                         ::testing::Values(ControlCase{"Arrows", 1, true, true, false},
                                           ControlCase{"JoystickAt3", 3, true, false, true},
                                           ControlCase{"JoystickAt0", 0, true, false, true},
                                           ControlCase{"NegativeChangesNothing", -1, true, true, true},
                                           ControlCase{"NeverChosen", 0, false, false, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// Goes through the dropdown and its onValueChanged binding, whereas the cases above call
// Controller directly.
TEST_F(Settings, TheControlListDeliversItsIndex) {
    OpenMenu();
    h.At("Canvas/Control").GetComponent<Dropdown>()->Choose(1);
    EXPECT_EQ(Menu().controllerC, 1);
}

// Follows a size along its whole way: from the entry field to the settings screen, to the progress
// component, into "player.data" on the next frame, and from there to the joystick of the game
// scene.
TEST_F(Settings, AnEnteredSizeReachesPlayerDataAndSizesTheGameScenesJoystick) {
    OpenMenu();
    auto& length = *h.At("Canvas/Length").GetComponent<InputField>();
    length.SetTextAsTyped("150");
    length.EndEdit();  // the entry field's binding delivers its text
    // The scene's width is a plain Text without an end-edit binding, so the test calls the method
    // itself.
    Menu().ReadInput2("120");
    EXPECT_EQ(Shown("Shown"), "150");
    EXPECT_EQ(Shown("Shown2"), "120");
    EXPECT_EQ(Menu().Le, 150);
    EXPECT_EQ(Menu().We, 120);
    h.Step();  // the menu's progress component saves "player.data"

    const auto saved = SavingSystem::LoadPlayer(h.Rt());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->length, 150);
    EXPECT_EQ(saved->width, 120);

    OpenGame();
    // 150 and 120 both lie within 60 to 400, so they arrive unchanged.
    EXPECT_EQ(JoystickSize(), (Vec2{150, 120}));
    EXPECT_EQ(JoySTickSize::joySTickSize->Le, 150);
    EXPECT_EQ(JoySTickSize::joySTickSize->We, 120);
    EXPECT_TRUE(h.Errors().empty());
}

// length and width are the numbers stored in "player.data"; size is what the joystick must measure
// afterwards.
struct SizeCase {
    const char* what;
    int32_t length;
    int32_t width;
    Vec2 size;
};

class SavedSize : public Settings, public ::testing::WithParamInterface<SizeCase> {};

// The file must exist before the game scene opens, as OpenGame already runs the first frame. The
// bounds apply to the image's size only: the two numbers checked last equal the stored ones, such
// as 401 and 100000 beside a 400 × 400 joystick.
TEST_P(SavedSize, IsBroughtIntoTheBoundsOnceTheLengthIsAtLeastOne) {
    SavePlayerData(GetParam().length, GetParam().width);
    OpenGame();
    EXPECT_EQ(JoystickSize(), GetParam().size);
    EXPECT_EQ(JoySTickSize::joySTickSize->Le, GetParam().length);
    EXPECT_EQ(JoySTickSize::joySTickSize->We, GetParam().width);
}

// Only the length decides whether the stored size is used. With length 0 and width 120 the scene's
// 80 × 80 stays, while length 150 with width 0 gives 150 × 60. Once in use, each side is limited
// on its own, so 1 × 40 becomes 60 × 60.
INSTANTIATE_TEST_SUITE_P(
    Settings, SavedSize,
    ::testing::Values(SizeCase{"LengthZeroKeepsTheSceneSize", 0, 120, {80, 80}},
                      SizeCase{"NegativeLengthKeepsTheSceneSize", -3, 120, {80, 80}},
                      SizeCase{"LengthOne", 1, 40, {60, 60}}, SizeCase{"FiveByFive", 5, 5, {60, 60}},
                      SizeCase{"WidthZero", 150, 0, {150, 60}}, SizeCase{"NegativeWidth", 150, -5, {150, 60}},
                      SizeCase{"AtTheBounds", 60, 400, {60, 400}}, SizeCase{"OverTheBounds", 401, 100000, {400, 400}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Settings, WithoutPlayerDataTheJoystickKeepsItsSizeAndEveryFrameLogsTheMissingFile) {
    OpenGame();
    h.Step(2);
    EXPECT_EQ(JoystickSize(), (Vec2{80, 80}));
    // OpenGame runs one frame and the test two more, so the same line must appear three times.
    EXPECT_EQ(h.Errors(), std::vector<std::string>(3, "Save file not found in" + SavingSystem::PlayerPath(h.Rt())));
}

// The joystick-size component asks for "player.data" in every frame: whatever happens to the file between two
// frames shows in the second, however the file was changed.
TEST_F(Settings, EveryFrameSeesWhatBecameOfPlayerDataSinceTheLastOne) {
    const std::filesystem::path path = SavingSystem::PlayerPath(h.Rt());
    SavePlayerData(150, 120);
    OpenGame();
    EXPECT_EQ(JoystickSize(), (Vec2{150, 120}));

    // Replaced, as the settings screen saves it (a new file renamed over the old one).
    SavePlayerData(200, 100);
    h.Step();
    EXPECT_EQ(JoystickSize(), (Vec2{200, 100}));
    EXPECT_EQ(JoySTickSize::joySTickSize->Le, 200);

    // Rewritten in place with bytes of the same length: only the modification time tells.
    PlayerData data;
    data.length = 300;
    data.width = 100;
    const std::optional<std::string> bytes = EncodeRecord(data.ToRecord(), nullptr);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), std::filesystem::file_size(path));
    const auto before = std::filesystem::last_write_time(path);
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << *bytes;
    std::filesystem::last_write_time(path, before + std::chrono::nanoseconds(1));
    h.Step();
    EXPECT_EQ(JoystickSize(), (Vec2{300, 100}));

    // Unchanged, the size is still applied in every frame: a size set by anything else lasts one frame.
    h.At("Canvas/Joystick").GetComponent<RectTransform>()->size = Vec2{90, 90};
    h.Step();
    EXPECT_EQ(JoystickSize(), (Vec2{300, 100}));
    EXPECT_TRUE(h.Errors().empty());

    // Broken: moved aside in the next frame, and missing from then on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a record";
    h.Step(2);
    EXPECT_FALSE(std::filesystem::exists(path));
    const std::vector<std::string> errors = h.Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("Record file " + path.string() + " is not valid", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1], "Save file not found in" + path.string());
    EXPECT_EQ(JoystickSize(), (Vec2{300, 100}));  // the last size applied stays

    // Saved again: read again.
    SavePlayerData(100, 200);
    h.Step();
    EXPECT_EQ(JoystickSize(), (Vec2{100, 200}));
}

// A player.data reached through a link, or with a second name elsewhere, changes where the data folder does not
// see it happen: the change still shows in the next frame.
TEST_F(Settings, PlayerDataChangedThroughAnotherNameShowsInTheNextFrame) {
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
        const std::filesystem::path path = SavingSystem::PlayerPath(h.Rt());
        const std::filesystem::path elsewhere = h.Rt().GetFiles().DataPath() + "/elsewhere";
        std::filesystem::create_directories(elsewhere);
        const std::filesystem::path target = elsewhere / "player.data";
        PlayerData data;
        data.length = 150;
        data.width = 120;
        ASSERT_TRUE(h.Rt().GetFiles().SaveRecord(target.string(), data.ToRecord()));
        std::filesystem::remove(path);
        if (symbolic) {
            std::filesystem::create_symlink(target, path);
        } else {
            std::filesystem::create_hard_link(target, path);
        }
        OpenGame();
        EXPECT_EQ(JoystickSize(), (Vec2{150, 120}));
        h.Step();

        // Rewritten in place through the other name.
        data.length = symbolic ? 250 : 260;
        const std::optional<std::string> bytes = EncodeRecord(data.ToRecord(), nullptr);
        ASSERT_TRUE(bytes);
        const auto before = std::filesystem::last_write_time(target);
        std::ofstream(target, std::ios::binary | std::ios::in | std::ios::out) << *bytes;
        std::filesystem::last_write_time(target, before + std::chrono::seconds(1));
        h.Step();
        EXPECT_EQ(JoySTickSize::joySTickSize->Le, data.length);
        std::filesystem::remove_all(elsewhere);
        std::filesystem::remove(path);
    }
}

// The data folder itself moved away and made again, with a player.data inside: the new file counts from the next
// frame on, as it would for a game that looks the path up every time.
TEST_F(Settings, PlayerDataInADataFolderMadeAgainShowsInTheNextFrame) {
    SavePlayerData(150, 120);
    OpenGame();
    EXPECT_EQ(JoystickSize(), (Vec2{150, 120}));
    const std::filesystem::path folder = h.Rt().GetFiles().DataPath();
    const std::filesystem::path aside = folder.string() + "-aside";
    std::filesystem::rename(folder, aside);
    std::filesystem::create_directories(folder);
    SavePlayerData(220, 110);
    h.Step();
    EXPECT_EQ(JoystickSize(), (Vec2{220, 110}));
    SavePlayerData(230, 120);  // and what happens to it later
    h.Step();
    EXPECT_EQ(JoystickSize(), (Vec2{230, 120}));
    std::filesystem::remove_all(aside);
}

// reason is the middle part of the message on the screen and must also occur in the log line.
struct RefusedCase {
    const char* entry;
    const char* reason;
};

class RefusedEntry : public Settings, public ::testing::WithParamInterface<RefusedCase> {};

// A refused entry must leave the previous size in force everywhere: in the menu, the progress
// component, the labels, the entry field and finally the game scene.
TEST_P(RefusedEntry, ChangesNothingStoredOrShownAndTellsThePlayerWhy) {
    OpenMenu();
    // A valid size comes first, so that "unchanged" means 150 and 120 and cannot be confused with
    // the initial 0.
    Menu().ReadInput("150");
    Menu().ReadInput2("120");
    h.Step();
    // Drops what was logged so far, so the errors counted below come only from the two refused
    // entries.
    h.Rt().GetLog().ClearCaptured();

    auto& length = *h.At("Canvas/Length").GetComponent<InputField>();
    length.SetTextAsTyped(GetParam().entry);
    length.EndEdit();
    // For the entry 59 the whole text is "59" is too small: the stick size is 60 to 400, with the
    // quotation marks around the entry.
    EXPECT_EQ(Shown("Message"),
              "\"" + std::string(GetParam().entry) + "\" " + GetParam().reason + ": the stick size is 60 to 400");
    Menu().ReadInput2(GetParam().entry);
    EXPECT_EQ(Menu().Le, 150);
    EXPECT_EQ(Menu().We, 120);
    EXPECT_EQ(SavingNumbers::savingNumbers->length, 150);
    EXPECT_EQ(SavingNumbers::savingNumbers->width, 120);
    EXPECT_EQ(Menu().L, "150");
    EXPECT_EQ(Menu().W, "120");
    EXPECT_EQ(Shown("Shown"), "150");
    EXPECT_EQ(Shown("Shown2"), "120");
    EXPECT_EQ(length.text, "150");  // the entry field goes back to the size in force
    const auto errors = h.Errors();
    // Stops here on a wrong count, because the next lines index the list. The length was entered
    // first, so its line comes first.
    ASSERT_EQ(errors.size(), 2u);  // one line per entry
    EXPECT_NE(errors[0].find("length"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("width"), std::string::npos) << errors[1];
    EXPECT_NE(errors[0].find(GetParam().reason), std::string::npos) << errors[0];

    // Gives the menu another frame in which to save after the refusals; the game scene must still
    // find 150 × 120.
    h.Step();
    OpenGame();
    EXPECT_EQ(JoystickSize(), (Vec2{150, 120}));
}

// The number must fill the whole entry, so "12abc", " 12" and "1.5" are refused as text, and so is
// 99999999999, which does not fit an int32_t. "-60" does read as a number and is then too small.
// 59 and 401 lie just outside the bounds. The cases have no name function, since entries such as
// "" or "1.5" cannot be test names.
INSTANTIATE_TEST_SUITE_P(Settings, RefusedEntry,
                         ::testing::Values(RefusedCase{"", "is not a whole number"},
                                           RefusedCase{"12abc", "is not a whole number"},
                                           RefusedCase{" 12", "is not a whole number"},
                                           RefusedCase{"1.5", "is not a whole number"},
                                           RefusedCase{"99999999999", "is not a whole number"},
                                           RefusedCase{"-", "is not a whole number"}, RefusedCase{"0", "is too small"},
                                           RefusedCase{"5", "is too small"}, RefusedCase{"59", "is too small"},
                                           RefusedCase{"401", "is too large"}, RefusedCase{"-60", "is too small"}));

// The refused "5" first puts a message on the screen, so its clearing can be seen. 60 and 400 show
// that both bounds are inclusive.
TEST_F(Settings, TheBoundsThemselvesAreAcceptedAndClearTheMessage) {
    OpenMenu();
    Menu().ReadInput("5");
    EXPECT_FALSE(Shown("Message").empty());
    Menu().ReadInput("60");
    Menu().ReadInput2("400");
    EXPECT_EQ(Shown("Message"), "");
    EXPECT_EQ(Menu().Le, 60);
    EXPECT_EQ(Menu().We, 400);
    EXPECT_EQ(Shown("Shown"), "60");
    EXPECT_EQ(Shown("Shown2"), "400");
}

// Neither "x" nor "y" is a number, so length and width stay 0. The menu's condition for saving
// them is then not met, and no "player.data" appears.
TEST_F(Settings, AnEmptyEntryBeforeAnyValidOneStoresNothing) {
    OpenMenu();
    Menu().ReadInput("x");
    Menu().ReadInput2("y");
    h.Step();
    EXPECT_EQ(Menu().Le, 0);
    EXPECT_EQ(SavingNumbers::savingNumbers->length, 0);
    EXPECT_FALSE(h.Rt().GetFiles().Exists(SavingSystem::PlayerPath(h.Rt())));
}

// The texts 150 and 120 are those the scene gives its Length and Width objects. Showing them must
// not count as entering them, so the progress component's length stays 0.
TEST_F(Settings, LengthWeidthShowsTheEntriesTextsWithoutStoringThem) {
    OpenMenu();
    Menu().LengthWeidth();
    EXPECT_EQ(Menu().L, "150");
    EXPECT_EQ(Menu().W, "120");
    EXPECT_EQ(Shown("Shown"), "150");
    EXPECT_EQ(Shown("Shown2"), "120");
    EXPECT_EQ(Menu().Le, 0);
    EXPECT_EQ(Menu().We, 0);
    EXPECT_EQ(SavingNumbers::savingNumbers->length, 0);
}

TEST_F(Settings, ResetGameDeletesEveryPreferenceKeepsTheSaveFilesAndEndsTheApplication) {
    Preferences& prefs = h.Rt().GetPrefs();
    // The list includes "other", and two text values follow, so a reset that removed only certain
    // keys or only integers would fail.
    for (const char* key : {"coin", "c1", "c2", "c3", "c4", "weapon", "HighScore", "t12", "timeEnd", "other"})
        prefs.SetInt(key, 7);
    prefs.SetString("userName", "Ann");
    prefs.SetString("scores", "{}");
    OpenMenu();  // the menu's progress component writes "numbers.data"
    // Written after the menu's frame, and no further frame runs before the checks, so the length
    // 150 read at the end is the one stored here.
    SavePlayerData(150, 120);
    ASSERT_TRUE(h.Rt().GetFiles().Exists(NumSavingSystem::NumbersPath(h.Rt())));

    Menu().ResetGame();
    EXPECT_TRUE(prefs.Entries().empty());
    // The reset only requests the end of the application, so the test can go on looking at the
    // files afterwards.
    EXPECT_TRUE(h.Rt().QuitRequested());
    EXPECT_TRUE(h.Rt().GetFiles().Exists(SavingSystem::PlayerPath(h.Rt())));
    EXPECT_TRUE(h.Rt().GetFiles().Exists(NumSavingSystem::NumbersPath(h.Rt())));
    ASSERT_TRUE(SavingSystem::LoadPlayer(h.Rt()));
    EXPECT_EQ(SavingSystem::LoadPlayer(h.Rt())->length, 150);
}

// Reaches the mixer twice, first through the slider's binding and then by a direct call. Both
// values lie within the slider's range of -80 to 20 and are exact as floats, so they can be
// compared for equality.
TEST_F(Settings, TheVolumeSliderSetsTheMixersVolume) {
    OpenMenu();
    h.At("Canvas/Volume").GetComponent<Slider>()->SetValue(-20.0f);
    float volume = 0.0f;
    ASSERT_TRUE(h.Rt().GetSystem<AudioMixer>()->GetFloat("volume", volume));
    EXPECT_EQ(volume, -20.0f);
    // volume still holds -20 from the first read, so a different value shows that this call took
    // effect.
    Menu().SetVolume(-35.5f);
    ASSERT_TRUE(h.Rt().GetSystem<AudioMixer>()->GetFloat("volume", volume));
    EXPECT_EQ(volume, -35.5f);
    EXPECT_TRUE(h.Errors().empty());
}

// level is the graphics level expected afterwards; refused means that exactly one error line is
// expected.
struct QualityCase {
    int index;
    int level;
    bool refused;
};

class Quality : public Settings, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(Quality, SetsTheGraphicsLevelAndRefusesAnIndexOutsideTheList) {
    OpenMenu();
    // Starts at level 1, which no accepted case selects, so both a change to 0 or 2 and a refusal
    // that leaves 1 in place can be told apart.
    h.Rt().GetSystem<Graphics>()->SetQualityLevel(1);
    Menu().SetQuality(GetParam().index);
    EXPECT_EQ(h.Rt().GetSystem<Graphics>()->QualityLevel(), GetParam().level);
    EXPECT_EQ(h.Errors().size(), GetParam().refused ? 1u : 0u);
}

// The list has three options, so 0 and 2 are its ends, and 3 and -1 are the first indexes outside
// it.
INSTANTIATE_TEST_SUITE_P(Settings, Quality,
                         ::testing::Values(QualityCase{0, 0, false}, QualityCase{2, 2, false}, QualityCase{3, 1, true},
                                           QualityCase{-1, 1, true}));

// The scene's list starts at option 2, so choosing 0 is a real change, and the binding must pass
// it on to SetQuality.
TEST_F(Settings, TheQualityListDeliversItsIndex) {
    OpenMenu();
    h.At("Canvas/Quality").GetComponent<Dropdown>()->Choose(0);
    EXPECT_EQ(h.Rt().GetSystem<Graphics>()->QualityLevel(), 0);
}

}  // namespace
}  // namespace rt::testing
