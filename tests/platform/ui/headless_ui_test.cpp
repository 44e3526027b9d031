// The real `runfire --headless` playing an input script on a menu: the click reaches the button's binding.
#include "harness.h"
#include "headless_run.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace rt::testing {
namespace {

TEST(HeadlessUi, ScriptedClickRunsTheButtonBindingAndLabelsAreDumped) {
    const auto dir = MakeTempDir("runfire-headless-ui");
    const std::string fixtures = FIXTURES_DIR;
    // The program runs as a separate process for ten frames. What it did is visible only through
    // its exit code, its log and the dump written to the temporary directory.
    const RunOutcome run =
        RunBinary(RUNFIRE_BINARY, dir,
                  {"--headless", "--scene", fixtures + "/menu.json", "--input", fixtures + "/menu-input.json",
                   "--frames", "10", "--dump", (dir / "dump.json").string()});
    // Stops here if the run failed, since parsing the dump makes sense only after a clean exit;
    // the message carries the program's error output.
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const auto dump = nlohmann::json::parse(ReadText(dir / "dump.json"));
    EXPECT_EQ(dump["log"]["errors"], 0) << ReadText(dir / "run.log");
    EXPECT_EQ(dump["labels"]["Canvas/Title"], "Runfire");
    EXPECT_EQ(dump["labels"]["Canvas/Menu/Play/Label"], "Play");
    // Without this flag, a dump with no Counter object would skip the check in the loop and pass.
    bool found = false;
    for (const auto& object : dump["objects"]) {
        if (object["path"] != "Counter") continue;
        found = true;
        EXPECT_EQ(object["components"][0]["fields"]["value"], 7);
    }
    EXPECT_TRUE(found);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rt::testing
