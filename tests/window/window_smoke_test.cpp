// The game's window as a person meets it: it opens on a display, draws, and takes the mouse.
#include "harness.h"
#include "headless_run.h"
#include "tutorials_done_save.h"
#include "x_session.h"
#include <gtest/gtest.h>

#include <fstream>

namespace rt::testing {
namespace {

// Runs the whole path once: wait for the menu's dump, capture the window, click, then wait for a
// state with the shop panel active. The menu panel must be off in that same state.
TEST(WindowSmoke, TheMenuOpensInAWindowAndAClickOnShopOpensTheShop) {
    if (const std::string missing = MissingWindowTools(); !missing.empty()) GTEST_SKIP() << "missing: " << missing;
    const auto dir = MakeTempDir("window-smoke");
    WriteTutorialsDoneSave(dir / "data");
    XServer x;
    // The dump asked for at frame 30 also serves as the signal that the menu is running, so the
    // capture below is not taken from a window still starting up.
    WindowedGame game(x, RUNFIRE_BINARY, dir,
                      {"--scene", "3", "--frames", "100000", "--dump-at", "30:" + (dir / "menu.json").string()});
    const nlohmann::json menu = game.WaitForDump(dir / "menu.json");
    EXPECT_EQ(menu.at("scene").at("name"), "MainMenus");

    game.Capture(dir / "menu.png");
    // The size is a coarse check that a picture was written; no pixel is compared.
    EXPECT_GT(std::filesystem::file_size(dir / "menu.png"), 1000u);

    game.Click(545, 410);  // "Shop"
    const nlohmann::json shop = game.WaitForState(
        [](const nlohmann::json& state) { return DumpedObject(state, "Canvas/Shop").at("active").get<bool>(); });
    EXPECT_FALSE(DumpedObject(shop, "Canvas/Menu").at("active").get<bool>());
    EXPECT_EQ(game.Stop(), 0) << ReadText(dir / "err.txt");
}

}  // namespace
}  // namespace rt::testing
