// The real binary with the ad service's command-line settings: a watched rewarded ad in the menu, closed by a click.
#include "harness.h"
#include "headless_run.h"
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

// Runs the built game headless in its own temporary directory and judges it from outside, by exit
// code, JSON dump and log. Each RunCase pairs an input script and ad settings with the balance and
// log line they must lead to; the parameterized test turns it into arguments, runs the binary,
// then reads the files the run left. A separate test checks that bad ad settings end the run with
// exit code 2.
struct RunCase {
    const char* what;
    const char* script;  // in the fixtures folder
    // Flag and value are separate entries, passed on as they stand after the common arguments.
    std::vector<std::string> adsOptions;
    int coin;             // the stored balance after the run, from 0
    const char* logLine;  // a line the run must have logged
    friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.what; }
};

class AdsRun : public ::testing::TestWithParam<RunCase> {};

// The ad is asked for in frame 2 and (when the ad shows) the close control clicked in frame 60, 1 s later.
TEST_P(AdsRun, TheCommandLineSettingsDecideWhetherTheWatchedAdPays) {
    const auto dir = MakeTempDir("runfire-ads-run");
    const std::string fixtures = FIXTURES_DIR;
    std::vector<std::string> args{
        "--headless", "--scene", fixtures + "/menu-ads.json", "--input", fixtures + "/" + GetParam().script, "--frames",
        "70",         "--dump",  (dir / "dump.json").string()};
    args.insert(args.end(), GetParam().adsOptions.begin(), GetParam().adsOptions.end());
    const RunOutcome run = RunBinary(RUNFIRE_BINARY, dir, args);
    // Fatal, because the checks below parse a dump that a failed run may not have written.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto dump = nlohmann::json::parse(ReadText(dir / "dump.json"));
    // This holds for the ShowsFail case too: an ad that fails to show must not count as a logged
    // error.
    EXPECT_EQ(dump["log"]["errors"], 0) << ReadText(dir / "run.log");
    // A missing key reads as 0, so the cases without a reward pass whether the balance was stored
    // as 0 or never stored.
    EXPECT_EQ(dump["prefs"].value("coin", 0), GetParam().coin);
    EXPECT_NE(ReadText(dir / "run.log").find(GetParam().logLine), std::string::npos) << ReadText(dir / "run.log");
    for (const auto& object : dump["objects"])
        EXPECT_NE(object["path"], "Advertisement");  // closed
}

// The click comes about 1 s after the request: 0.25 s of fill plus a 0.5 s countdown is 0.75 s, so
// the reward is earned, while a 3 s countdown is still running. The label becomes part of the test
// name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Settings, AdsRun,
    ::testing::Values(RunCase{"WatchedToTheEnd",
                              "watch-and-close.json",
                              {"--ads-fill-seconds", "0.25", "--ads-countdown", "0.5"},
                              5,
                              "closed, reward earned"},
                      RunCase{"ClosedEarly",
                              "watch-and-close.json",
                              {"--ads-fill-seconds", "0.25", "--ads-countdown", "3"},
                              0,
                              "closed, before the reward"},
                      RunCase{"ShowsFail",
                              "watch.json",
                              {"--ads-fill-seconds", "0", "--ads-fail", "show"},
                              0,
                              "rwarded ads failed to show + the local ad provider is set to fail shows"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(AdsCommandLine, RefusesValuesOutsideTheirRange) {
    const auto dir = MakeTempDir("runfire-ads-args");
    // The first entry spells out its type because the list's element type is deduced from it. NaN
    // needs its own case, since it compares false with both ends of a range.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--ads-fill-seconds", "-1"},
                                                {"--ads-fill-seconds", "nan"},
                                                {"--ads-countdown", "3601"},
                                                {"--ads-countdown", "soon"},
                                                {"--ads-fail", "sometimes"}}) {
        std::vector<std::string> args{"--headless", "--frames", "1"};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(RunBinary(RUNFIRE_BINARY, dir, args).exitCode, 2) << bad[0] << " " << bad[1];
    }
}

}  // namespace
}  // namespace rt::testing
