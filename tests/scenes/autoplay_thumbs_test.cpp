// The autoplay bot plays the medium run's own controls as thumbs do: one right thumb for FIRE and JUMP (never both
// held at once), and a FIRE that vanishes under it (a reload hides it) is pressed again, with a fresh touch, once it
// is back.
#include "autoplay/autoplay_bot.h"
#include "catalogue/names.h"
#include "catalogue/scenes.h"
#include "platform/app/app.h"
#include "platform/core/component.h"
#include "platform/core/runtime.h"
#include "platform/ui/pointer_listener.h"

#include "harness.h"
#include "register_game.h"
#include "tutorials_done_save.h"
#include <gtest/gtest.h>

#include <memory>

namespace rt::testing {
namespace {

// Counts the touches a control takes and whether one holds it now; a control that vanishes is held by nothing.
class TouchLog : public Component, public PointerListener {
public:
    int downs = 0;
    bool held = false;
    void OnPointerDown() override {
        ++downs;
        held = true;
    }
    void OnPointerUp() override { held = false; }
    void OnDisable() override { held = false; }
};

class BotRun {
public:
    explicit BotRun(const std::filesystem::path& dir) {
        WriteTutorialsDoneSave(dir / "data");
        const GameDefinition game = MakeGameDefinition();
        RuntimeOptions options;
        options.contentDir = RUNFIRE_CONTENT_DIR;
        options.dataDir = dir / "data";
        options.log.filePath = (dir / "runfire.log").string();
        runtime = std::make_unique<Runtime>(options);
        AddRuntimeSystems(*runtime, RuntimeMode{true, game.makeAutoplay});
        RegisterRuntime(runtime->GetRegistry());
        game.registerComponents(runtime->GetRegistry());
        game.setUpRuntime(*runtime);
        runtime->Scenes().SetTable(game.scenes);
        runtime->Scenes().Open(catalogue::kMainGameMedium);
        runtime->RunFrame(1.0 / 60.0);  // the scene comes to life
        fire = &Control(catalogue::kShootJoystick);
        jump = &Control(catalogue::kJumpJoystick);
    }

    [[nodiscard]] Runtime& Rt() { return *runtime; }
    GameObject* fireObject = nullptr;
    TouchLog* fire = nullptr;
    TouchLog* jump = nullptr;

    // Runs frames; fails the test when the one right thumb holds FIRE and JUMP together.
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            runtime->RunFrame(1.0 / 60.0);
            ASSERT_FALSE(fire->held && jump->held) << "FIRE and JUMP held together in frame " << i;
        }
    }

private:
    TouchLog& Control(std::string_view name) {
        GameObject* object = runtime->FindByName(name);
        if (!object) throw std::runtime_error("no control " + std::string(name));
        if (name == catalogue::kShootJoystick) fireObject = object;
        return object->AddComponent<TouchLog>();
    }

    std::unique_ptr<Runtime> runtime;
};

TEST(AutoplayThumbs, FireAndJumpTakeTurnsUnderOneThumb) {
    BotRun run(MakeTempDir("thumbs"));
    run.Step(1200);
    EXPECT_GT(run.fire->downs, 1);  // the enemies ahead were shot at, in more than one touch
    EXPECT_GT(run.jump->downs, 2);  // the gaps were jumped
}

TEST(AutoplayThumbs, PressesFireAgainWithAFreshTouchWhenItReappears) {
    BotRun run(MakeTempDir("thumbs"));
    for (int i = 0; i < 300 && !run.fire->held; ++i)
        run.Step(1);
    ASSERT_TRUE(run.fire->held) << "the bot never fired at the first enemy";
    const int downs = run.fire->downs;
    run.fireObject->SetActive(false);  // hidden under the thumb, as a reload hides it
    run.Step(30);
    run.fireObject->SetActive(true);
    run.Step(AutoplayBot::kThumbTravelFrames + 2);
    EXPECT_EQ(run.fire->downs, downs + 1);
    EXPECT_TRUE(run.fire->held);
}

}  // namespace
}  // namespace rt::testing
