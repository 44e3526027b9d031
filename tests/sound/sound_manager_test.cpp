// The sound managers: voices made at creation, the theme before the first frame, plays by exact name.
#include "platform/audio/audio_mixer.h"
#include "platform/core/registry.h"
#include "sound/game_clips.h"
#include "sound/register_sound.h"
#include "sound/sound_managers.h"

#include "harness.h"
#include "scene_json.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using rt::testing::ComponentEntry;
using rt::testing::ObjectEntry;
using rt::testing::SceneText;

// InfoLines compares whole lines, so this must equal the logged text to the last character.
constexpr const char* kUnknownName = "Error. Please check the sound name";

// Records, on its first frame, whether the scene's theme was already sounding.
class ThemeWatcher : public rt::Component {
public:
    bool themeAtFirstFrame = false;
    int frames = 0;
    void OnFrame() override {
        // The count is 0 only on the first call, so later frames cannot overwrite what was
        // recorded.
        if (frames++ > 0) return;
        auto* manager = GetRuntime().FindFirstActive<AudioManager>();
        // Record 0 must be the theme, as in kGameList. A scene without an active AudioManager
        // leaves the result false.
        themeAtFirstFrame = manager && manager->sound.at(0).source->IsPlaying();
    }
};

void RegisterForTests(rt::Registry& registry) {
    RegisterSound(registry);
    RT_COMPONENT(ThemeWatcher, RT_FIELD(themeAtFirstFrame));
}

// A manager of the given class whose list is given as JSON.
std::string SceneWith(const std::string& managerClass, const nlohmann::json& soundList,
                      std::vector<nlohmann::json> more = {}) {
    // The manager's object goes in front, so it is the scene's first root and any further objects
    // follow it.
    more.insert(more.begin(), ObjectEntry("Audio", {ComponentEntry(managerClass, {{"sound", soundList}})}));
    return SceneText("S", std::move(more));
}

// Tests address voices by position: 0 is Theme, 1 is Themee, 2 is PistolShot and 3 is ButtonCicck.
// Reordering the list breaks them. Settings left out, such as the pitch of Theme, fall to the
// record's defaults.
const nlohmann::json kGameList = nlohmann::json::array(
    {{{"name", "Theme"}, {"clip", "Theme"}, {"volume", 0.6}, {"loop", true}, {"output", "Music"}},
     {{"name", "Themee"}, {"clip", "Themee"}, {"volume", 0.6}, {"loop", true}, {"output", "Music"}},
     {{"name", "PistolShot"}, {"clip", "PistolShot"}, {"volume", 0.9}, {"pitch", 1.1}, {"output", "Effects"}},
     {{"name", "ButtonCicck"}, {"clip", "ButtonCicck"}, {"output", "Effects"}}});

// Each test gets its own runtime with the game's clips added, then opens a scene whose "Audio"
// object holds the manager under test. The helpers dereference what they look up, so they may be
// called only once such a scene is open.
class SoundManagers : public ::testing::Test {
protected:
    SoundManager& Manager() { return *h.At("Audio").GetComponent<SoundManager>(); }
    rt::AudioSource& Voice(size_t record) { return *Manager().sound.at(record).source; }
    // Counts captured lines that equal `text` exactly and are not errors; the same text logged as
    // an error would not count.
    [[nodiscard]] long InfoLines(const std::string& text) {
        const auto& lines = h.Rt().GetLog().Captured();
        return std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return !l.error && l.text == text; });
    }
    rt::AudioMixer& Mixer() { return *h.Rt().GetSystem<rt::AudioMixer>(); }

    rt::testing::Harness h{RegisterForTests};
    // The flag exists to run this initialiser. Members are initialised in order of declaration, so
    // it must stay below `h`: it needs the finished harness, and the clips are then in place
    // before a test body opens a scene.
    bool clipsAdded = [this] {
        sounds::AddGameClips(Mixer().Clips());
        return true;
    }();
};

TEST_F(SoundManagers, GiveEachRecordAnIdleVoiceWithItsSettingsWhenCreated) {
    // There is no Step here, so the voices checked below exist as soon as the scene is open.
    h.Open(SceneWith("AudioManager", kGameList));
    const auto voices = h.At("Audio").GetComponentsInChildren<rt::AudioSource>();
    ASSERT_EQ(voices.size(), 4u);
    for (size_t i = 0; i < voices.size(); ++i) {
        // Voices are expected in record order, which is what lets Voice(2) stand for PistolShot.
        EXPECT_EQ(Manager().sound[i].source.Get(), voices[i]);
        EXPECT_FALSE(voices[i]->IsPlaying());
    }
    const rt::AudioSource& shot = Voice(2);
    EXPECT_EQ(shot.clip, "PistolShot");
    EXPECT_FLOAT_EQ(shot.volume, 0.9f);
    EXPECT_FLOAT_EQ(shot.pitch, 1.1f);
    EXPECT_FALSE(shot.loop);
    EXPECT_EQ(shot.mixerGroup, "Effects");
    EXPECT_TRUE(Voice(0).loop);
}

TEST_F(SoundManagers, EachClassStartsItsOwnThemeBeforeTheFirstFrame) {
    struct Case {
        const char* type;
        const char* theme;
    };
    const Case cases[] = {{"AudioManager", "Theme"},
                          {"AudioManagerGameMAin", "Themee"},
                          {"AudioManagerMain", "Themee"},
                          {"AudioMangerMulti", "Theme"}};
    // All cases share one harness, so each Open after the first also replaces a scene whose theme
    // is sounding.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        h.Open(SceneWith(c.type, kGameList));
        // The lookup by class name is cast to the shared base, so one loop can check four
        // different classes.
        auto* manager = dynamic_cast<SoundManager*>(h.At("Audio").GetComponent(c.type));
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->ThemeName(), c.theme);
        // Nothing sounds between Open and the first frame: the previous case's theme is gone and
        // the new one has not begun. The single Step then has to start exactly one clip.
        EXPECT_TRUE(Mixer().SoundingClips().empty());
        h.Step();
        EXPECT_EQ(Mixer().SoundingClips(), std::vector<std::string>{c.theme});
    }
}

TEST_F(SoundManagers, CallersFindTheirManagerClassInTheScene) {
    h.Open(SceneText(
        "S", {ObjectEntry("Menu", {ComponentEntry(
                                      "AudioManagerMain",
                                      {{"sound", nlohmann::json::array({{{"name", "Themee"}, {"clip", "Themee"}}})}})}),
              ObjectEntry("Game", {ComponentEntry("AudioManagerGameMAin", {{"sound", nlohmann::json::array()}})})}));
    // Each lookup must find its own class. The two null results show that the managers present do
    // not answer for a class that is absent, which would change if one manager class derived from
    // another.
    EXPECT_EQ(h.Rt().FindFirstActive<AudioManagerMain>(), h.At("Menu").GetComponent<AudioManagerMain>());
    EXPECT_EQ(h.Rt().FindFirstActive<AudioManagerGameMAin>(), h.At("Game").GetComponent<AudioManagerGameMAin>());
    EXPECT_EQ(h.Rt().FindFirstActive<AudioManager>(), nullptr);
    EXPECT_EQ(h.Rt().FindFirstActive<AudioMangerMulti>(), nullptr);
}

TEST_F(SoundManagers, TheThemeIsAlreadySoundingInTheFirstFrameOfOtherComponents) {
    h.Open(SceneWith("AudioManager", kGameList, {ObjectEntry("Watcher", {ComponentEntry("ThemeWatcher")})}));
    h.Step();
    EXPECT_TRUE(h.At("Watcher").GetComponent<ThemeWatcher>()->themeAtFirstFrame);
}

TEST_F(SoundManagers, FiringTwiceRestartsTheShotFromItsBeginning) {
    h.Open(SceneWith("AudioManagerGameMAin", kGameList));
    h.Step();
    Manager().Play("PistolShot");
    // Ten frames of 1/60 s are about 0.167 s, enough to pass the 0.1 s checked below while the
    // shot is still sounding.
    h.Step(10);
    ASSERT_TRUE(Voice(2).IsPlaying());
    EXPECT_GT(Voice(2).time, 0.1f);
    Manager().Play("PistolShot");
    // Read without a Step in between, so Play itself must rewind the voice.
    EXPECT_EQ(Voice(2).time, 0.0f);
    const auto sounding = Mixer().SoundingClips();
    // A count of 2 would mean that the second shot was layered over the first instead of
    // restarting it.
    EXPECT_EQ(std::count(sounding.begin(), sounding.end(), "PistolShot"), 1);
}

TEST_F(SoundManagers, NamesMatchExactlyOrLogTheErrorLineAndPlayNothing) {
    h.Open(SceneWith("AudioManagerMain", kGameList));
    h.Step();
    // These near misses differ from a listed name by case, spelling or a trailing space, or are
    // just its beginning ("Pistol" for PistolShot), so looser matching of any such kind would fail
    // here.
    for (const char* name : {"buttonCicck", "ButtonClick", "ButtonCicck ", "", "Pistol"}) {
        SCOPED_TRACE(name);
        // Counted afresh for each name, so every wrong name has to add exactly one line of its
        // own.
        const long before = InfoLines(kUnknownName);
        Manager().Play(name);
        EXPECT_EQ(InfoLines(kUnknownName), before + 1);
        EXPECT_FALSE(Voice(3).IsPlaying());
    }
    Manager().Play("ButtonCicck");
    EXPECT_TRUE(Voice(3).IsPlaying());
    EXPECT_TRUE(h.Errors().empty()) << "an unknown sound name is an information line";
}

TEST_F(SoundManagers, AnEmptyListLogsForTheThemeAndForEveryLaterPlay) {
    h.Open(SceneWith("AudioMangerMulti", nlohmann::json::array()));
    // Opening the scene logs nothing. The theme's failed start adds one line in three frames, so
    // it is not retried each frame, and the two plays below bring the total to 3.
    EXPECT_EQ(InfoLines(kUnknownName), 0);
    h.Step(3);
    EXPECT_EQ(InfoLines(kUnknownName), 1);
    Manager().Play("PistolShot");
    Manager().Play("Theme");
    EXPECT_EQ(InfoLines(kUnknownName), 3);
    EXPECT_TRUE(Mixer().SoundingClips().empty());
}

TEST_F(SoundManagers, OnlyTheFirstOfTwoRecordsWithOneNameIsPlayed) {
    // The records share a name but not a clip, and they are told apart by position. The second
    // stays silent both when the theme starts and on an explicit Play.
    h.Open(SceneWith("AudioManager", nlohmann::json::array({{{"name", "Theme"}, {"clip", "Theme"}},
                                                            {{"name", "Theme"}, {"clip", "Themee"}}})));
    h.Step();
    EXPECT_TRUE(Voice(0).IsPlaying());
    EXPECT_FALSE(Voice(1).IsPlaying());
    Manager().Play("Theme");
    EXPECT_FALSE(Voice(1).IsPlaying());
}

TEST_F(SoundManagers, ALoopingRecordSoundsUntilTheSceneEndsAndTheNextSceneStartsItsTheme) {
    // Written ahead of time because LoadSceneFile below refers to it by file name.
    h.WriteScene("next.json", SceneWith("AudioManagerMain", kGameList));
    h.Open(SceneWith("AudioManager", kGameList));
    // At 60 frames a second this is 1800 frames; a voice that did not loop would have fallen
    // silent long before the check.
    h.Step(60 * 30);  // thirty seconds: the 13.7 s theme has looped twice
    EXPECT_TRUE(Voice(0).IsPlaying());
    EXPECT_EQ(Mixer().SoundingClips(), std::vector<std::string>{"Theme"});
    h.Rt().Scenes().LoadSceneFile("next.json");
    // Unlike Open, which needs one Step before the theme sounds, LoadSceneFile needs two: after
    // the first the old theme has gone and nothing sounds, and after the second the new theme
    // plays.
    h.Step();
    EXPECT_EQ(Mixer().SoundingClips(), std::vector<std::string>{}) << "the old theme ended with its scene";
    h.Step();
    EXPECT_EQ(Mixer().SoundingClips(), std::vector<std::string>{"Themee"});
}

TEST_F(SoundManagers, ScenesAndInputScriptsCanPlayByNameThroughTheOperation) {
    h.Open(SceneWith("AudioManagerMain", kGameList));
    const rt::ComponentType* type = h.Rt().GetRegistry().FindComponent("AudioManagerMain");
    ASSERT_NE(type, nullptr);
    const rt::OperationInfo* play = type->FindOperation("Play");
    ASSERT_NE(play, nullptr);
    // Calls Play through the registry, with the name as an operation argument, instead of through
    // the C++ class. The voice sounds at once, without a Step.
    play->invoke(Manager(), rt::OpArg{std::string("ButtonCicck")});
    EXPECT_TRUE(Voice(3).IsPlaying());
}

TEST_F(SoundManagers, ASceneListWithAWrongFieldFailsToLoadWithTheFieldNamed) {
    struct Case {
        nlohmann::json list;
        const char* named;
    };
    // The first list gives text where a number belongs; the second sets `source`, which a scene
    // may not supply. Each message must name the class and the field.
    const Case cases[] = {{nlohmann::json::array({{{"name", "Theme"}, {"volume", "loud"}}}), "Sound.volume"},
                          {nlohmann::json::array({{{"name", "Theme"}, {"source", "@Audio"}}}), "Sound.source"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.dump());
        try {
            h.Open(SceneWith("AudioManager", c.list));
            // Reached only when Open returns normally, so a list that loads without complaint
            // fails the test.
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

}  // namespace
