// The renderer a window draws with: on an X server without a GPU (Xvfb, whose OpenGL rasterises on the CPU) the game
// takes SDL's software renderer, and a renderer the player names in SDL_RENDER_DRIVER wins.
#include "harness.h"
#include "x_session.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rt::testing {
namespace {

struct RendererCase {
    const char* name;
    std::vector<std::string> environment;
    std::string logged;
};

TEST(WindowRenderer, SoftwareWhereOpenGlRunsOnTheCpuUnlessThePlayerNamesOne) {
    if (const std::string missing = MissingWindowTools(); !missing.empty()) GTEST_SKIP() << "missing: " << missing;
    const RendererCase cases[] = {
        {"chosen", {}, "the window draws with the software renderer"},
        {"named", {"SDL_RENDER_DRIVER=opengl"}, "the window draws with the opengl ("},
    };
    XServer x;
    for (const RendererCase& c : cases) {
        const auto dir = MakeTempDir(std::string("window-renderer-") + c.name);
        WindowedGame game(x, RUNFIRE_BINARY, dir,
                          {"--scene", "4", "--frames", "100000", "--dump-at", "10:" + (dir / "run.json").string()},
                          c.environment);
        (void)game.WaitForDump(dir / "run.json");
        EXPECT_NE(game.Log().find(c.logged), std::string::npos) << c.name << ":\n" << game.Log();
        EXPECT_EQ(game.Stop(), 0) << c.name;
    }
}

}  // namespace
}  // namespace rt::testing
