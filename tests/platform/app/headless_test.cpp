// The real `runfire --headless` on fixture scenes: what its state dump shows, and how it fails on broken files.
#include "harness.h"
#include "headless_run.h"
#include "scene_json.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace rt::testing {
namespace {

using nlohmann::json;

class Headless : public ::testing::Test {
protected:
    RunOutcome Start(std::vector<std::string> args) {
        args.insert(args.begin(), "--headless");
        return RunBinary(RUNFIRE_BINARY, dir, args);
    }
    json Dump() { return json::parse(ReadText(dir / "dump.json")); }
    std::string DumpPath() { return (dir / "dump.json").string(); }
    static std::string Fixture(const char* name) { return std::string(FIXTURES_DIR) + "/" + name; }

    static const json* Object(const json& dump, const std::string& path) {
        try {
            return &DumpedObject(dump, path);
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    static const json& ProbeFields(const json& dump, const std::string& path) {
        return DumpedFields(dump, path, "Probe");
    }

    std::filesystem::path dir = MakeTempDir("runfire-headless");
};

TEST_F(Headless, DumpShowsRoutineDestructionCloneSurvivorAndStaticTiming) {
    const RunOutcome run = Start({"--scene", Fixture("first.json"), "--frames", "260", "--input",
                                  Fixture("lifecycle-input.json"), "--dump", DumpPath()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json dump = Dump();
    EXPECT_EQ(dump["log"]["errors"], 0) << ReadText(dir / "run.log");
    EXPECT_EQ(dump["frame"], 260);

    // The 3.0 s wait started in frame 1 and ended in frame 181, the first at which 3.0 s had passed.
    const json& keeper = ProbeFields(dump, "Keeper");
    EXPECT_EQ(keeper["waitStartFrame"], 1);
    EXPECT_EQ(keeper["waitEndFrame"], 181);
    EXPECT_GE(keeper["waitEndTime"].get<double>() - keeper["waitStartTime"].get<double>(), 3.0 - 1e-6);

    // Destroyed in frame 30: still found by name in frame 30, never after.
    EXPECT_EQ(keeper["destroyFrame"], 30);
    EXPECT_EQ(keeper["lastFoundFrame"], 30);

    // The clone had run its creation hook when the clone call returned.
    EXPECT_EQ(keeper["lastClone"], "Spawn");
    EXPECT_EQ(keeper["cloneCreatedBeforeReturn"], true);

    // After the load, the survivor is there and the first scene's other objects are gone.
    EXPECT_EQ(dump["scene"]["name"], "Second");
    ASSERT_NE(Object(dump, "Keeper"), nullptr);
    EXPECT_EQ((*Object(dump, "Keeper"))["survivesSceneLoads"], true);
    EXPECT_NE(Object(dump, "Second"), nullptr);
    for (const char* gone : {"Plain", "Spawn", "Target", "Target/Part"})
        EXPECT_EQ(Object(dump, gone), nullptr) << gone;

    // The static instance (the clone's probe) still reads its last values after its scene ended.
    const json& kept = dump["statics"]["Probe.probe"];
    EXPECT_EQ(kept["alive"], false);
    EXPECT_EQ(kept["type"], "Probe");
    EXPECT_EQ(kept["fields"]["value"], 42);
}

TEST_F(Headless, ARoutineWaitStandsStillWhileTheTimeScaleIsZero) {
    const RunOutcome run = Start({"--scene", Fixture("first.json"), "--frames", "450", "--input",
                                  Fixture("pause-input.json"), "--dump", DumpPath()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json dump = Dump();
    const json& keeper = ProbeFields(dump, "Keeper");
    // Frames 1–60 run 1.0 s, 61–300 are paused, 301–421 run the last 121/60 s of the 3.0 s wait.
    EXPECT_EQ(keeper["waitEndFrame"], 421);
    EXPECT_EQ(keeper["waitEndTimeScale"], 1.0);
}

struct BrokenFile {
    const char* what;
    nlohmann::json component;  // the gun's one component entry
    const char* fieldInError;  // object path and field, as the line names them
};

class HeadlessBrokenScene : public Headless, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(HeadlessBrokenScene, ExitsNonZeroWithOneLineAndWritesNothingElse) {
    const auto scene = dir / "broken.json";
    std::ofstream(scene) << SceneText("Broken",
                                      {ObjectEntry("Holder", {}, {ObjectEntry("Gun", {GetParam().component})})});
    const RunOutcome run = Start({"--scene", scene.string(), "--frames", "10", "--dump", DumpPath()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind(scene.string() + ": Holder/Gun", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(GetParam().fieldInError), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(DumpPath()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessBrokenScene,
    ::testing::Values(BrokenFile{"UnknownComponent", ComponentEntry("Shootscript"), "unknown component Shootscript"},
                      BrokenFile{"UnknownField", ComponentEntry("Probe", {{"magazine", 3}}),
                                 "unknown field Probe.magazine"},
                      BrokenFile{"WrongType", ComponentEntry("Probe", {{"waitSeconds", "soon"}}), "Probe.waitSeconds"},
                      BrokenFile{"MissingReference", ComponentEntry("Probe", {{"target", "@Holder/Nothing"}}),
                                 "Probe.target: no object at @Holder/Nothing"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Headless, BadCommandLinesAndScriptsAreRefusedClearly) {
    EXPECT_EQ(Start({"--frames", "many"}).exitCode, 2);
    EXPECT_EQ(Start({"--dt", "0"}).exitCode, 2);
    EXPECT_EQ(Start({"--screenshot", "0:x.png"}).exitCode, 2);
    const auto script = dir / "script.json";
    std::ofstream(script) << R"([{"frame": 0, "call": "A:B.C"}])";
    const RunOutcome run = Start({"--scene", Fixture("second.json"), "--input", script.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, script.string() + ": action 0: \"frame\" must be a whole number from 1\n");
}

}  // namespace
}  // namespace rt::testing
