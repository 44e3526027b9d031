// The real `runfire --headless` playing an input script on a menu: the click reaches the button's binding.
#include "harness.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rt::testing {
namespace {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

TEST(HeadlessUi, ScriptedClickRunsTheButtonBindingAndLabelsAreDumped) {
    const auto dir = MakeTempDir("runfire-headless-ui");
    const std::string fixtures = FIXTURES_DIR;
    const std::string command = Quote(RUNFIRE_BINARY) + " --headless --data-dir " + Quote((dir / "data").string()) +
                                " --log " + Quote((dir / "run.log").string()) + " --scene " +
                                Quote(fixtures + "/menu.json") + " --input " + Quote(fixtures + "/menu-input.json") +
                                " --frames 10 --dump " + Quote((dir / "dump.json").string()) + " 2>" +
                                Quote((dir / "err.txt").string());
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << ReadText(dir / "err.txt");

    const auto dump = nlohmann::json::parse(ReadText(dir / "dump.json"));
    EXPECT_EQ(dump["log"]["errors"], 0) << ReadText(dir / "run.log");
    EXPECT_EQ(dump["labels"]["Canvas/Title"], "Runfire");
    EXPECT_EQ(dump["labels"]["Canvas/Menu/Play/Label"], "Play");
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
