// The real binary without a display: `--screenshot` writes a PNG showing the world and the user interface, bad
// options are refused, and a windowed start without a display runs headless.
#include "platform/app/screenshot_option.h"

#include "harness.h"
#include "headless_run.h"
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace rt::testing {
namespace {

// Lets a Picture free its surface on every way out of a test, including a failed ASSERT.
// unique_ptr does not call it for null.
struct SurfaceCloser {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Picture = std::unique_ptr<SDL_Surface, SurfaceCloser>;

// Loads a PNG as 8-bit RGBA pixels.
Picture LoadPicture(const std::filesystem::path& file) {
    Picture loaded(IMG_Load(file.c_str()));
    // Null tells the caller that loading failed, and IMG_GetError() then gives the reason.
    if (!loaded) return nullptr;
    // RGBA32 means the bytes lie in the order R, G, B, A on any machine, which At() relies on. The
    // conversion makes a new surface, and the loaded one is freed on return.
    return Picture(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

struct Rgb {
    int r, g, b;
};

// Needs a surface from LoadPicture with four bytes to a pixel, and a point inside it. The pitch is
// in bytes, so the row offset is added before the four bytes per column. Alpha is dropped.
Rgb At(SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2]};
}

class Screenshot : public ::testing::Test {
protected:
    // Runs runfire without a display (no X11, no Wayland, no video driver asked for).
    RunOutcome Run(std::vector<std::string> args, bool headless = true) {
        // With headless set to false the option is left out, and the binary has to find out for
        // itself that there is no display.
        if (headless) args.insert(args.begin(), "--headless");
        // Removing both variables makes the outcome the same on a desktop as on a machine without
        // a screen.
        return RunBinary(RUNFIRE_BINARY, dir, args, "env -u DISPLAY -u WAYLAND_DISPLAY");
    }
    std::string File(const char* name) { return (dir / name).string(); }
    static std::string Fixture() { return std::string(FIXTURES_DIR) + "/look.json"; }

    // Each test has its own fixture object and so makes its own call for a directory.
    std::filesystem::path dir = MakeTempDir("runfire-screenshot");
};

TEST_F(Screenshot, FixtureFrameShowsSpritesAndReadableLabels) {
    const RunOutcome run = Run({"--scene", Fixture(), "--frames", "60", "--screenshot", "60:" + File("ui.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Picture picture = LoadPicture(File("ui.png"));
    ASSERT_TRUE(picture) << IMG_GetError();
    SDL_Surface* s = picture.get();
    ASSERT_EQ(s->w, 1280);
    ASSERT_EQ(s->h, 720);

    // Not blank: a picture of gradients, shapes and text has many colours.
    std::set<uint32_t> colours;
    // Every third pixel in both directions is enough: 427 by 240, or about 100,000 samples.
    for (int y = 0; y < s->h; y += 3) {
        for (int x = 0; x < s->w; x += 3) {
            const Rgb c = At(s, x, y);
            // Packs the three channels into one number, 0xRRGGBB, so that the set counts distinct
            // colours.
            colours.insert(static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b));
        }
    }
    EXPECT_GT(colours.size(), 200u);

    // The sprites sit where the camera puts them: the coin (gold circle) at world (2, 0.5), camera (2, 1), size 5.
    const Rgb coin = At(s, 640, 360 + 36);
    EXPECT_GT(coin.r, 200);
    EXPECT_GT(coin.g, 150);
    EXPECT_LT(coin.b, 120);

    // The "Play" label: inside the button, light text pixels against the button face, and the dark outline.
    int light = 0;
    int dark = 0;
    // Sampled beside the area searched for text and used just in the failure message, to help tell
    // a missing label from a button of another colour.
    const Rgb face = At(s, 380, 620);
    for (int y = 620; y < 660; ++y) {
        for (int x = 430; x < 550; ++x) {
            const Rgb c = At(s, x, y);
            if (c.r > 220 && c.g > 220 && c.b > 200) ++light;
            // The three channels together stay below 150, so a pixel averages less than 50 of 255.
            if (c.r + c.g + c.b < 150) ++dark;
        }
    }
    // The area is 120 by 40, or 4800 pixels. The limits ask for a small share of it, so slight
    // differences in how the letters are drawn do not matter.
    EXPECT_GT(light, 200) << "face " << face.r << "," << face.g << "," << face.b;
    EXPECT_GT(dark, 50);
    // The title's gold letters at the top.
    int gold = 0;
    for (int y = 30; y < 90; ++y) {
        for (int x = 480; x < 800; ++x) {
            const Rgb c = At(s, x, y);
            // The same limits as for the coin, counted over 320 by 60 pixels.
            if (c.r > 200 && c.g > 150 && c.b < 120) ++gold;
        }
    }
    EXPECT_GT(gold, 1000);
}

TEST_F(Screenshot, SeveralFramesCanBeCapturedInOneRun) {
    // Covers the first and the last frame of the run, and an upper-case extension.
    const RunOutcome run = Run({"--scene", Fixture(), "--frames", "5", "--screenshot", "1:" + File("first.png"),
                                "--screenshot", "5:" + File("last.PNG")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(LoadPicture(File("first.png")));
    EXPECT_TRUE(LoadPicture(File("last.PNG")));
}

TEST_F(Screenshot, UnwritablePathOrAFrameNeverReachedIsAnErrorLineAndExitCode1) {
    // The directory missing/dir does not exist, so the picture cannot be written. The dump is
    // asked for in the same run to show that it still is.
    RunOutcome run = Run({"--scene", Fixture(), "--frames", "2", "--screenshot", "2:" + File("missing/dir/x.png"),
                          "--dump", File("dump.json")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write the screenshot"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::exists(File("dump.json")));  // the run's other output is not lost

    // The run has 3 frames and the picture is due at frame 10, so the run itself works but the
    // request goes unmet.
    run = Run({"--scene", Fixture(), "--frames", "3", "--screenshot", "10:" + File("late.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("ended at frame 3"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(File("late.png")));
}

TEST_F(Screenshot, BadOptionIsACommandLineError) {
    const RunOutcome run = Run({"--scene", Fixture(), "--frames", "1", "--screenshot", "0:" + File("x.png")});
    // A refused command line exits with 2, which keeps it apart from a run that started and failed
    // with 1.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("between 1 and"), std::string::npos) << run.err;
}

TEST(ScreenshotOption, ReadsFrameAndPngNameAndRefusesTheRest) {
    // The refusals follow what went wrong: 0 and 100000001 are numbers outside the range, while
    // the twenty nines do not fit in 64 bits and count as no whole number. A bare ".png", with or
    // without a directory, is refused because no name precedes the extension.
    const struct {
        const char* text;
        int64_t frame;     // 0: refused
        const char* file;  // or the reason's key words
    } cases[] = {
        {"60:ui.png", 60, "ui.png"},
        {"1:/tmp/a b/shot.PNG", 1, "/tmp/a b/shot.PNG"},
        {"7:C:/x.png", 7, "C:/x.png"},  // only the first colon separates
        {"0:ui.png", 0, "between 1 and"},
        {"-3:ui.png", 0, "between 1 and"},
        {"100000001:ui.png", 0, "between 1 and"},
        {"99999999999999999999:ui.png", 0, "whole number"},
        {"ten:ui.png", 0, "whole number"},
        {"6x:ui.png", 0, "whole number"},
        {":ui.png", 0, "whole number"},
        {"60", 0, "FRAME:FILE.png"},
        {"60:ui.jpg", 0, ".png"},
        {"60:.png", 0, ".png"},
        {"60:dir/.png", 0, ".png"},
        {"60:", 0, ".png"},
    };
    for (const auto& c : cases) {
        // The parser returns either the option or a reason as text. get_if gives null for the
        // alternative that is not held, so each branch also checks which kind came back.
        const auto parsed = ParseScreenshotOption(c.text);
        if (c.frame > 0) {
            const auto* option = std::get_if<ScreenshotOption>(&parsed);
            ASSERT_NE(option, nullptr) << c.text;
            EXPECT_EQ(option->frame, c.frame) << c.text;
            EXPECT_EQ(option->file, c.file) << c.text;
        } else {
            const auto* reason = std::get_if<std::string>(&parsed);
            ASSERT_NE(reason, nullptr) << c.text;
            EXPECT_NE(reason->find(c.file), std::string::npos) << c.text << ": " << *reason;
        }
    }
}

TEST(DumpAtOption, TakesJsonNamesOnly) {
    const auto good = ParseDumpAtOption("90:/tmp/at 90.JSON");
    ASSERT_NE(std::get_if<FrameFileOption>(&good), nullptr);
    EXPECT_EQ(std::get<FrameFileOption>(good).frame, 90);
    EXPECT_EQ(std::get<FrameFileOption>(good).file, "/tmp/at 90.JSON");
    // In turn: a wrong extension, no colon, a frame below 1, and no name before the extension.
    for (const char* text : {"90:shot.png", "90", "0:a.json", "90:dir/.json"}) {
        const auto parsed = ParseDumpAtOption(text);
        ASSERT_NE(std::get_if<std::string>(&parsed), nullptr) << text;
        // The reason must begin with the option's name, so that the user can see which argument
        // was refused.
        EXPECT_EQ(std::get<std::string>(parsed).rfind("--dump-at ", 0), 0u) << text;
    }
}

TEST_F(Screenshot, DumpsAtTheGivenFramesAndSaysWhenTheRunEndsFirst) {
    // One dump can be reached in 4 frames and the other cannot. The run has to report the failure
    // and still leave the first file behind.
    const RunOutcome run = Run({"--scene", Fixture(), "--frames", "4", "--dump-at", "2:" + File("at2.json"),
                                "--dump-at", "9:" + File("at9.json")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("before every --dump-at frame"), std::string::npos) << run.err;
    EXPECT_EQ(nlohmann::json::parse(ReadText(File("at2.json")))["frame"], 2);
    EXPECT_FALSE(std::filesystem::exists(File("at9.json")));
}

TEST_F(Screenshot, WindowedStartWithoutADisplaySaysSoAndRunsHeadless) {
    const RunOutcome run = Run({"--scene", Fixture(), "--frames", "3", "--dump", File("dump.json")}, false);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("runfire: no display; running headless"), std::string::npos) << run.err;
    // The dump shows that the fallback ran the full 3 frames and did not stop after the message.
    EXPECT_EQ(nlohmann::json::parse(ReadText(File("dump.json")))["frame"], 3);
}

}  // namespace
}  // namespace rt::testing
