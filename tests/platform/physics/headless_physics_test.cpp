// The real `runfire --headless` on a physics fixture: the state dump shows a dropped box at rest on the ground.
#include "harness.h"
#include "headless_run.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace rt::testing {
namespace {

using nlohmann::json;

TEST(HeadlessPhysics, TheDumpShowsADroppedBoxAtRestOnTheGround) {
    const auto dir = MakeTempDir("runfire-physics");
    const RunOutcome run = RunBinary(RUNFIRE_BINARY, dir,
                                     {"--headless", "--scene", std::string(FIXTURES_DIR) + "/drop-box.json", "--frames",
                                      "200", "--dt", "0.02", "--dump", (dir / "dump.json").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json dump = json::parse(ReadText(dir / "dump.json"));
    EXPECT_EQ(dump["log"]["errors"], 0);

    const json& box = DumpedObject(dump, "Box");
    EXPECT_NEAR(box["position"][0].get<double>(), 0.0, 1e-4);
    EXPECT_NEAR(box["position"][1].get<double>(), 1.0, 0.03);  // ground top 0.5 plus half the box
    const json& body = DumpedFields(dump, "Box", "Rigidbody2D");
    EXPECT_EQ(body["bodyType"], "dynamic");
    EXPECT_EQ(body["mass"], 2);
    EXPECT_EQ(body["velocity"], json::array({0, 0}));
    EXPECT_EQ(DumpedFields(dump, "Ground", "BoxCollider2D")["size"], json::array({20, 1}));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rt::testing
