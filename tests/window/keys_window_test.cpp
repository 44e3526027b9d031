// The keyboard, the mouse and the window's own events as a person at the real game's window meets them: Escape
// pauses and resumes a run, another window taking the focus pauses it, the mouse fires and jumps, Tab and Enter
// reach the shop with a visible focus mark, the settings' open quality list covers the fields below it, and the
// window fills the desktop and comes back with its letterbox.
#include "harness.h"
#include "headless_run.h"
#include "tutorials_done_save.h"
#include "x_session.h"
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

namespace rt::testing {
namespace {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    [[nodiscard]] int Min() const { return std::min({r, g, b}); }
    [[nodiscard]] int Max() const { return std::max({r, g, b}); }
};

// A pixel of a capture.
Rgb PixelAt(const std::filesystem::path& png, int x, int y) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) throw std::runtime_error("cannot read " + png.string() + ": " + IMG_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba || x < 0 || y < 0 || x >= rgba->w || y >= rgba->h) {
        SDL_FreeSurface(rgba);
        throw std::runtime_error("no pixel " + std::to_string(x) + "," + std::to_string(y) + " in " + png.string());
    }
    const auto* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    const Rgb rgb{p[0], p[1], p[2]};
    SDL_FreeSurface(rgba);
    return rgb;
}

bool Active(const nlohmann::json& state, const std::string& path) {
    return DumpedObject(state, path).at("active").get<bool>();
}

bool Paused(const nlohmann::json& state) {
    return state.at("statics").value("PauseMenu.GameIsPaused", false) && Active(state, "Canvas/Paused");
}

// The game in a window on an X server of the test's own, with the tutorials done; coordinates are canvas units
// while the window keeps its first size (1280×720).
class AtTheWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = MissingWindowTools(); !missing.empty()) GTEST_SKIP() << "missing: " << missing;
        dir = MakeTempDir("window-keys");
        WriteTutorialsDoneSave(dir / "data");
    }
    /// The test's X server, started on first use.
    XServer& X(int width = 1280, int height = 720) {
        if (!x) x = std::make_unique<XServer>(width, height);
        return *x;
    }
    WindowedGame& Start(int scene, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{"--scene", std::to_string(scene), "--frames", "100000"};
        args.insert(args.end(), extra.begin(), extra.end());
        game = std::make_unique<WindowedGame>(X(), RUNFIRE_BINARY, dir, args);
        // A few frames in, so that the run's player has landed and the menu is drawn.
        game->WaitForState([](const nlohmann::json& s) { return s.at("frame").get<int64_t>() >= 60; });
        return *game;
    }
    void TearDown() override {
        // The game first, then its X server.
        if (game) {
            EXPECT_EQ(game->Stop(), 0) << ReadText(dir / "err.txt");
        }
        game.reset();
        x.reset();
        if (HasFailure()) std::cerr << "captures and the log are in " << dir << "\n";
    }
    std::filesystem::path dir;
    std::unique_ptr<XServer> x;
    std::unique_ptr<WindowedGame> game;
};

TEST_F(AtTheWindow, EscapePausesTheRunAndEscapeAgainResumesIt) {
    WindowedGame& g = Start(4);
    EXPECT_FALSE(Paused(g.State()));
    g.Key("Escape");
    g.WaitForState(Paused);
    g.Key("Escape");
    const nlohmann::json resumed = g.WaitForState([](const nlohmann::json& s) { return !Paused(s); });
    EXPECT_FALSE(Active(resumed, "Canvas/Paused"));
}

TEST_F(AtTheWindow, AnotherWindowTakingTheFocusPausesTheRun) {
    if (const std::string missing = MissingWindowTools({"xmessage"}); !missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    WindowedGame& g = Start(4);
    EXPECT_FALSE(Paused(g.State()));
    auto other = X().Start({"xmessage", "-title", "focus-thief", "-geometry", "+20+20", "another window"});
    const std::string found = X().Run({"xdotool", "search", "--sync", "--name", "^focus-thief$"});
    X().Run({"xdotool", "windowfocus", "--sync", found.substr(0, found.find('\n'))});
    g.WaitForState(Paused);
    g.Capture(dir / "paused-on-focus-loss.png");
    // The panel is up: its dim darkens the sky and the Resume button shows (green) in the middle.
    const Rgb resume = PixelAt(dir / "paused-on-focus-loss.png", 560, 320);
    EXPECT_GT(resume.g, resume.r) << "the Resume button";
    g.Focus();
    EXPECT_TRUE(Paused(g.State())) << "coming back leaves the game paused until the player resumes";
}

TEST_F(AtTheWindow, TheMouseAsAFingerFiresAndJumps) {
    WindowedGame& g = Start(4);
    const nlohmann::json before = g.State();
    const std::string magazine = before.at("labels").at("Canvas/HUD/magazine");
    const double ground = DumpedObject(before, "Player").at("position")[1];
    g.Press(950, 610);  // FIRE
    g.WaitForState([&](const nlohmann::json& s) { return s.at("labels").at("Canvas/HUD/magazine") != magazine; });
    g.Release(950, 610);
    g.Press(1140, 560);  // JUMP
    g.WaitForState([&](const nlohmann::json& s) {
        return DumpedObject(s, "Player").at("position")[1].get<double>() > ground + 0.5;
    });
    g.Release(1140, 560);
}

TEST_F(AtTheWindow, TabAndEnterReachAndOpenTheShopWithAVisibleFocusMark) {
    WindowedGame& g = Start(3);
    // Just left of the Shop button (its rectangle starts at x 460): where the focus ring runs.
    constexpr int kRingX = 453;
    constexpr int kRingY = 410;
    g.Capture(dir / "menu.png");
    EXPECT_LT(PixelAt(dir / "menu.png", kRingX, kRingY).Min(), 200) << "no mark before Tab";
    g.Key("Tab");
    g.Key("Tab");
    (void)g.State();
    g.Capture(dir / "menu-shop-focused.png");
    EXPECT_GT(PixelAt(dir / "menu-shop-focused.png", kRingX, kRingY).Min(), 200) << "the ring round Shop";
    EXPECT_TRUE(Active(g.State(), "Canvas/Menu")) << "moving the focus opens nothing";
    g.Key("Return");
    const nlohmann::json shop = g.WaitForState([](const nlohmann::json& s) { return Active(s, "Canvas/Shop"); });
    EXPECT_FALSE(Active(shop, "Canvas/Menu"));
    g.Key("Escape");
    g.WaitForState([](const nlohmann::json& s) { return Active(s, "Canvas/Menu") && !Active(s, "Canvas/Shop"); });
}

TEST_F(AtTheWindow, TheOpenQualityListDrawsOverTheFieldsBelowItAndTakesTheirClicks) {
    WindowedGame& g = Start(3, {"--ads-fail", "load"});  // no advertisement in front of the settings
    g.Click(735, 410);                                   // Settings
    g.WaitForState([](const nlohmann::json& s) { return Active(s, "Canvas/Settings"); });
    // A point of the Controls list chooser's white field that the open quality list's first row covers.
    constexpr int kX = 850;
    constexpr int kY = 360;
    g.Capture(dir / "settings.png");
    EXPECT_GT(PixelAt(dir / "settings.png", kX, kY).Min(), 200) << "the Controls field";
    g.Click(770, 290);  // the Quality header
    (void)g.State();
    g.Capture(dir / "settings-quality-open.png");
    EXPECT_LT(PixelAt(dir / "settings-quality-open.png", kX, kY).Max(), 90) << "the list's dark row on top";
    g.Click(kX, 400);  // the list's "Medium" row, over the Controls field
    const nlohmann::json chosen = g.WaitForState([](const nlohmann::json& s) {
        return DumpedFields(s, "Canvas/Settings/Quality", "Dropdown").at("value") == 1;
    });
    EXPECT_EQ(DumpedFields(chosen, "Canvas/Settings/Control", "Dropdown").at("value"), 0);
    (void)g.State();
    g.Capture(dir / "settings-quality-chosen.png");
    EXPECT_GT(PixelAt(dir / "settings-quality-chosen.png", kX, kY).Min(), 200) << "closed, the field shows again";
}

TEST_F(AtTheWindow, EscapeClosesAFinishedAdvertisementButNotOneStillCountingDown) {
    WindowedGame& g = Start(3, {"--ads-fill-seconds", "0", "--ads-countdown", "2"});
    g.Click(735, 410);  // Settings, which shows an advertisement first
    const auto showing = [](const nlohmann::json& s) { return s.at("labels").contains("Advertisement/Close"); };
    g.WaitForState(showing);
    g.Key("Escape");
    EXPECT_TRUE(showing(g.State())) << "counting down, Escape leaves it up";
    g.WaitForState([](const nlohmann::json& s) { return s.at("labels").value("Advertisement/Close", "") == "Close"; });
    g.Key("Escape");
    const nlohmann::json closed = g.WaitForState([&](const nlohmann::json& s) { return !showing(s); });
    EXPECT_TRUE(Active(closed, "Canvas/Settings")) << "the settings it stood in front of";
}

TEST_F(AtTheWindow, FullscreenFillsTheDesktopWithTheLetterboxAndF11GivesTheWindowBack) {
    // Fullscreen is the window manager's to grant: the test brings one.
    if (const std::string missing = MissingWindowTools({"openbox", "xprop"}); !missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    XServer& x = X(1024, 768);  // 4:3, so that the 16:9 picture gets bars above and below
    auto manager = x.Start({"openbox"});
    // The window manager is up once it names its check window on the root.
    for (int i = 0;
         i < 100 && x.Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    WindowedGame& g = Start(3, {"--fullscreen"});
    const auto geometry = [&] { return x.Run({"xdotool", "getwindowgeometry", "--shell", g.Window()}); };
    EXPECT_NE(geometry().find("WIDTH=1024\nHEIGHT=768"), std::string::npos) << geometry();
    g.Capture(dir / "fullscreen.png");
    EXPECT_LT(PixelAt(dir / "fullscreen.png", 512, 40).Max(), 10) << "the bar above";
    EXPECT_LT(PixelAt(dir / "fullscreen.png", 512, 730).Max(), 10) << "the bar below";
    EXPECT_GT(PixelAt(dir / "fullscreen.png", 512, 384).Max(), 40) << "the picture between";
    g.Click(436, 424);  // Shop, through the letterbox: canvas (545, 410) scaled by 0.8, 96 pixels down
    g.WaitForState([](const nlohmann::json& s) { return Active(s, "Canvas/Shop"); });
    g.Key("F11");
    std::string back;
    for (int i = 0; i < 50 && (back = geometry()).find("WIDTH=1280\nHEIGHT=720") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(back.find("WIDTH=1280\nHEIGHT=720"), std::string::npos) << back;
    EXPECT_TRUE(Active(g.State(), "Canvas/Shop")) << "F11 reaches no control";
}

// Without a window manager F11 still fills the screen (nothing is there to grant a fullscreen request) and F11 again
// gives the window back, its picture whole both times.
TEST_F(AtTheWindow, WithoutAWindowManagerF11FillsTheScreenAndF11AgainGivesTheWindowBack) {
    XServer& x = X(1024, 768);
    WindowedGame& g = Start(3);
    const auto geometry = [&] { return x.Run({"xdotool", "getwindowgeometry", "--shell", g.Window()}); };
    const auto waitFor = [&](const std::string& size) {
        std::string now;
        for (int i = 0; i < 50 && (now = geometry()).find(size) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return now;
    };
    g.Key("F11");
    const std::string full = waitFor("WIDTH=1024\nHEIGHT=768");
    EXPECT_NE(full.find("X=0\nY=0"), std::string::npos) << full;
    EXPECT_NE(full.find("WIDTH=1024\nHEIGHT=768"), std::string::npos) << full;
    g.Capture(dir / "filled.png");
    EXPECT_LT(PixelAt(dir / "filled.png", 512, 40).Max(), 10) << "the bar above";
    EXPECT_LT(PixelAt(dir / "filled.png", 512, 730).Max(), 10) << "the bar below";
    EXPECT_GT(PixelAt(dir / "filled.png", 100, 384).Max(), 40) << "the picture's left half";
    EXPECT_GT(PixelAt(dir / "filled.png", 924, 384).Max(), 40) << "the picture's right half";
    g.Click(436, 424);  // Shop, through the letterbox, as with a window manager
    g.WaitForState([](const nlohmann::json& s) { return Active(s, "Canvas/Shop"); });
    g.Key("F11");
    const std::string back = waitFor("WIDTH=1280\nHEIGHT=720");
    EXPECT_NE(back.find("WIDTH=1280\nHEIGHT=720"), std::string::npos) << back;
}

}  // namespace
}  // namespace rt::testing
