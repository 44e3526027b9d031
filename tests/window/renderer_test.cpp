// The renderer a window draws with: on an X server without a GPU (Xvfb, whose OpenGL rasterises on the CPU) the game
// takes SDL's software renderer without loading that OpenGL driver (and its code compiler) into its own process, and
// a renderer the player names in SDL_RENDER_DRIVER wins.
#include "platform/render/gl_probe.h"
#include "platform/render/renderer_choice.h"

#include "harness.h"
#include "x_session.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

struct RendererCase {
    const char* name;
    std::vector<std::string> environment;
    std::string logged;
    bool glLoaded;  // the CPU rasteriser's libraries are mapped into the game
};

// Whether the process maps Mesa's CPU rasteriser or the LLVM it compiles with.
bool MapsCpuRasteriser(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("libLLVM") != std::string::npos || line.find("swrast_dri") != std::string::npos) return true;
    }
    return false;
}

TEST(WindowRenderer, SoftwareWhereOpenGlRunsOnTheCpuUnlessThePlayerNamesOne) {
    if (const std::string missing = MissingWindowTools(); !missing.empty()) GTEST_SKIP() << "missing: " << missing;
    const RendererCase cases[] = {
        {"chosen", {}, "the window draws with the software renderer", false},
        {"named", {"SDL_RENDER_DRIVER=opengl"}, "the window draws with the opengl (", true},
    };
    XServer x;
    for (const RendererCase& c : cases) {
        const auto dir = MakeTempDir(std::string("window-renderer-") + c.name);
        WindowedGame game(x, RUNFIRE_BINARY, dir,
                          {"--scene", "4", "--frames", "100000", "--dump-at", "10:" + (dir / "run.json").string()},
                          c.environment);
        (void)game.WaitForDump(dir / "run.json");
        EXPECT_NE(game.Log().find(c.logged), std::string::npos) << c.name << ":\n" << game.Log();
        EXPECT_EQ(MapsCpuRasteriser(game.Pid()), c.glLoaded) << c.name;  // Xvfb's OpenGL is always on the CPU
        EXPECT_EQ(game.Stop(), 0) << c.name;
    }
}

// Where a GPU device is visible the game asks a short-lived child which OpenGL driver it would get: the child names
// the X server's CPU rasteriser, and the asking process has loaded none of it.
TEST(WindowRenderer, TheOpenGlProbeRunsInAChildAndLeavesThisProcessWithoutTheDriver) {
    if (const std::string missing = MissingWindowTools(); !missing.empty()) GTEST_SKIP() << "missing: " << missing;
    XServer x;
    const char* before = std::getenv("DISPLAY");
    const std::string restore = before ? before : "";
    ::setenv("DISPLAY", x.Display().c_str(), 1);
    const std::string name = ProbeGlRendererName();
    if (before) {
        ::setenv("DISPLAY", restore.c_str(), 1);
    } else {
        ::unsetenv("DISPLAY");
    }
    EXPECT_TRUE(IsSoftwareRasteriser(name)) << name;
    EXPECT_FALSE(MapsCpuRasteriser(::getpid()));
}

}  // namespace
}  // namespace rt::testing
