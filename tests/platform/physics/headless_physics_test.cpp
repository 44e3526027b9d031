// The real `runfire --headless` on a physics fixture: the state dump shows a dropped box at rest on the ground.
#include "harness.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rt::testing {
namespace {

using nlohmann::json;

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

const json& ComponentFields(const json& dump, const std::string& path, const std::string& type) {
    for (const auto& o : dump.at("objects")) {
        if (o.at("path") != path) continue;
        for (const auto& c : o.at("components")) {
            if (c.at("type") == type) return c.at("fields");
        }
    }
    throw std::runtime_error("no " + type + " on " + path + " in the dump");
}

const json& ObjectEntry(const json& dump, const std::string& path) {
    for (const auto& o : dump.at("objects")) {
        if (o.at("path") == path) return o;
    }
    throw std::runtime_error("no object " + path + " in the dump");
}

TEST(HeadlessPhysics, TheDumpShowsADroppedBoxAtRestOnTheGround) {
    const auto dir = MakeTempDir("runfire-physics");
    const std::string command = Quote(RUNFIRE_BINARY) + " --headless --data-dir " + Quote((dir / "data").string()) +
                                " --log " + Quote((dir / "run.log").string()) + " --scene " +
                                Quote(std::string(FIXTURES_DIR) + "/drop-box.json") +
                                " --frames 200 --dt 0.02 --dump " + Quote((dir / "dump.json").string()) + " 2>" +
                                Quote((dir / "err.txt").string());
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(dir / "dump.json");
    const json dump = json::parse(in);
    EXPECT_EQ(dump["log"]["errors"], 0);

    const json& box = ObjectEntry(dump, "Box");
    EXPECT_NEAR(box["position"][0].get<double>(), 0.0, 1e-4);
    EXPECT_NEAR(box["position"][1].get<double>(), 1.0, 0.03);  // ground top 0.5 plus half the box
    const json& body = ComponentFields(dump, "Box", "Rigidbody2D");
    EXPECT_EQ(body["bodyType"], "dynamic");
    EXPECT_EQ(body["mass"], 2);
    EXPECT_EQ(body["velocity"], json::array({0, 0}));
    EXPECT_EQ(ComponentFields(dump, "Ground", "BoxCollider2D")["size"], json::array({20, 1}));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rt::testing
