// Every scene of the game's table loads through the runtime and runs a few hundred frames without an error line,
// from the data a player's first start leaves.
#include "catalogue/scenes.h"

#include "harness.h"
#include "register_game.h"
#include "tutorials_done_save.h"
#include <gtest/gtest.h>

namespace rt::testing {
namespace {

class GameScene : public ::testing::TestWithParam<catalogue::SceneEntry> {};

TEST_P(GameScene, LoadsAndRunsWithoutErrors) {
    Harness h(RegisterGame, RUNFIRE_CONTENT_DIR);
    WriteTutorialsDoneSave(h.Data());
    SetUpGame(h.Rt());
    h.Rt().Scenes().SetTable(MakeGameDefinition().scenes);
    h.Rt().Scenes().Open(GetParam().index);
    EXPECT_EQ(h.Rt().Scenes().Active().Name(), GetParam().name);
    h.Step(300);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Table, GameScene, ::testing::ValuesIn(catalogue::kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rt::testing
