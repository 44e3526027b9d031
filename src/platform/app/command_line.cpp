/*
 * Turns argv into a CommandLine in two stages. CLI11 first writes the plain options straight into
 * the struct, checking ranges and existing paths as it goes; the options with a format of their
 * own land in local texts. After a successful parse those texts are converted, and the flags that
 * tell a named option from a default are filled in. A failure at either stage returns an exit code
 * in place of the struct, so the caller never gets a half-filled one.
 */
#include "platform/app/command_line.h"

#include "platform/app/app.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <iostream>

namespace rt {
namespace {

// The ad service's delays: a finite number of seconds from 0 to kMaxAdSeconds.
CLI::Validator AdSecondsCheck() {
    // CLI11 takes an empty string from a validator as acceptance and any other text as the error
    // to show.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double seconds = 0.0;
            // NaN compares false with both bounds, so without isfinite the text "nan" would pass
            // as a delay. The bound in the message is plain text and does not follow a change of
            // kMaxAdSeconds.
            if (!CLI::detail::lexical_cast(text, seconds) || !std::isfinite(seconds) || seconds < 0.0 ||
                seconds > kMaxAdSeconds)
                return "must be a number of seconds from 0 to 3600, not \"" + text + "\"";
            return {};
        },
        "SECONDS 0..3600");
}

// Parses one frame-tagged option's text; the reason on stderr and nothing when it is malformed.
template <class Parsed, class Parse>
std::optional<Parsed> ParseTagged(const std::string& text, Parse parse, const GameDefinition& game) {
    // The parser returns either the value or its reason as a string, so Parsed must be a type
    // other than std::string for the two to be told apart.
    auto parsed = parse(text);
    if (const auto* reason = std::get_if<std::string>(&parsed)) {
        std::cerr << game.name << ": " << *reason << '\n';
        return std::nullopt;
    }
    return std::get<Parsed>(parsed);
}

}  // namespace

std::variant<CommandLine, int> ParseCommandLine(int argc, char** argv, const GameDefinition& game) {
    // CLI11 keeps references to these variables and writes them during parse, so they must outlive
    // it. An option that is not named leaves its default untouched.
    CommandLine o;
    std::vector<std::string> screenshots;
    std::vector<std::string> dumpsAt;
    std::optional<std::string> dumpEvery;
    CLI::App cli{game.summary.empty() ? game.title : game.title + ": " + game.summary};
    cli.set_version_flag("--version", game.name + " " + game.version, "Show the name and version and exit");
    cli.add_flag("--headless", o.headless, "Run without a window or sound");
    cli.add_option("--data-dir", o.dataDir, "Folder for the preference store and save files");
    cli.add_option("--content-dir", o.contentDir, "Folder with scenes/ and templates/")->check(CLI::ExistingDirectory);
    cli.add_option("--scene", o.scene, "Scene to open: a build index or a scene file");
    cli.add_option("--frames", o.frames, "Frames to run (headless)")->check(CLI::Range(int64_t{0}, int64_t{100000000}));
    cli.add_option("--dt", o.dt, "Real seconds per frame (headless)")->check(CLI::Range(1e-4, 1.0));
    cli.add_flag("--realtime", o.realtime, "Pace headless frames to real time (for runs that talk to a room server)");
    cli.add_option("--seed", o.seed, "Seed of the shared random generator");
    cli.add_option("--input", o.input, "Input script (JSON list of timed actions)")->check(CLI::ExistingFile);
    cli.add_option("--dump", o.dump, "Write the state dump here on exit");
    cli.add_option("--log", o.logFile, "Log file (default: " + game.name + ".log in the state folder)");
    cli.add_option("--screenshot", screenshots, "FRAME:FILE.png: render that frame to a PNG (may repeat)");
    cli.add_option("--dump-at", dumpsAt, "FRAME:FILE.json: write the state dump after that frame (may repeat)");
    cli.add_option("--dump-every", dumpEvery,
                   "FRAMES:FILE.json: rewrite the state dump every FRAMES frames (what a watching test reads)");
    cli.add_flag("--autoplay", o.autoplay, "Let the built-in bot play");
    cli.add_flag("--fullscreen", o.fullscreen, "Open the window filling the desktop (F11 or Alt+Enter toggles it)");
    cli.add_flag("--verbose", o.verbose, "Also write the log to the console");
    // Starts as the default's own name, so a run without --ads-fail has a value to convert back
    // after the parse.
    std::string adsFail = AdFailureName(o.ads.fail);
    cli.add_option("--ads-fill-seconds", o.ads.fillSeconds, "Real seconds until an ad load fills")
        ->check(AdSecondsCheck());
    cli.add_option("--ads-fail", adsFail, "What the local ad provider fails: none, load or show")
        ->check(CLI::IsMember({"none", "load", "show"}));
    cli.add_option("--ads-countdown", o.ads.countdownSeconds,
                   "Real seconds an ad runs before it can be closed with its reward")
        ->check(AdSecondsCheck());
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for --help and --version too; exit prints the text and gives 0 for those.
        // Its various nonzero codes all become 2.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    o.ads.fail = ParseAdFailure(adsFail).value_or(AdFailure::None);  // checked above
    // The value alone cannot tell: `--frames 600` and no option both leave 600, and only the count
    // differs.
    o.framesGiven = cli.count("--frames") > 0;
    o.seedGiven = cli.count("--seed") > 0;
    for (const std::string& text : screenshots) {
        auto shot = ParseTagged<ScreenshotOption>(text, ParseScreenshotOption, game);
        if (!shot) return 2;
        o.screenshots.push_back(*shot);
    }
    for (const std::string& text : dumpsAt) {
        auto at = ParseTagged<FrameFileOption>(text, ParseDumpAtOption, game);
        if (!at) return 2;
        // One frame may have several files: 5:a.json and 5:b.json both end up under key 5, in
        // command-line order.
        o.dumpsAt[at->frame].push_back(at->file);
    }
    if (dumpEvery) {
        // An empty result here can only mean malformed text, since the option was given.
        o.dumpEvery = ParseTagged<FrameFileOption>(*dumpEvery, ParseDumpEveryOption, game);
        if (!o.dumpEvery) return 2;
    }
    if (o.autoplay && !game.makeAutoplay) {
        std::cerr << game.name << ": --autoplay: this game has no bot\n";
        return 2;
    }
    return o;
}

}  // namespace rt
