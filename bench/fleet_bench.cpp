// The fleet's room directory: what a room request costs on the server's thread from the call to its answer in Poll
// (a claim and its release; a seat held and taken) against a redis-server of its own on loopback, and what reading
// another server's entry costs (every server reads every other's at each of its heartbeats), and what checking the
// fleet key's signature adds to that.
#include "server/fleet_json.h"
#include "server/fleet_seal.h"
#include "server/redis_directory.h"
#include "support/launch/launch.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

namespace {

/// One directory on a fresh redis-server, registered.
struct Fleet {
    // Must stay declared before `directory`: members are built in order and Options() reads the
    // URL and key file from `redis`. Destruction runs the other way, so the directory goes while
    // its server still exists.
    rooms::launch::RedisProcess redis;
    rooms::RedisDirectory directory{Options()};

    rooms::RedisDirectoryOptions Options() const {
        rooms::RedisDirectoryOptions options;
        options.url = redis.Url(1);
        options.keyFile = redis.KeyFile();
        options.serverId = "bench";
        options.advertise = "127.0.0.1:7777";
        return options;
    }
    // Answers arrive through callbacks run by Poll, so nothing completes unless this keeps
    // polling. False means that `done` did not come true in time, which the benchmarks turn into a
    // skip. The zero pause keeps sleeping out of the measured times.
    bool Pump(const std::function<bool()>& done) {
        return rooms::launch::PumpUntil([this] { directory.Poll(0.0); }, done, 5.0, std::chrono::microseconds(0));
    }
};

// Starting redis and registering happen before the loop, so they are not in the time per
// iteration.
void ClaimAndRelease(benchmark::State& state) {
    if (!rooms::launch::OnPath("redis-server")) return state.SkipWithError("redis-server is not installed");
    Fleet fleet;
    if (!fleet.Pump([&] { return fleet.directory.Available(); })) return state.SkipWithError("not registered");
    for (auto _ : state) {
        std::optional<rooms::DirectoryResult> answer;
        fleet.directory.Claim("duel", "bench", [&](rooms::DirectoryResult result) { answer = result; });
        // The order matters: `answer` is dereferenced only once Pump has seen it filled.
        if (!fleet.Pump([&] { return answer.has_value(); }) || !answer->Ok())
            return state.SkipWithError("claim failed");
        // Frees the name so that the next iteration can claim "duel" again. No answer is waited
        // for here.
        fleet.directory.Release("duel");
    }
}
BENCHMARK(ClaimAndRelease)->Unit(benchmark::kMicrosecond);

void HoldAndTakeSeat(benchmark::State& state) {
    if (!rooms::launch::OnPath("redis-server")) return state.SkipWithError("redis-server is not installed");
    Fleet fleet;
    if (!fleet.Pump([&] { return fleet.directory.Available(); })) return state.SkipWithError("not registered");
    const rooms::Seat seat{rooms::Seat::Kind::Join, "duel", "player", "bench"};
    for (auto _ : state) {
        std::string token;
        // The result is ignored because a token that stays empty already counts as failure, after
        // Pump gives up.
        fleet.directory.HoldSeat(seat, [&](rooms::DirectoryResult, std::string held) { token = std::move(held); });
        if (!fleet.Pump([&] { return !token.empty(); })) return state.SkipWithError("no seat");
        // The outer optional says whether the answer has come, the inner one whether a seat was
        // found; both must hold a value for the iteration to count.
        std::optional<std::optional<rooms::Seat>> taken;
        fleet.directory.TakeSeat(token, seat, [&](std::optional<rooms::Seat> found) { taken = std::move(found); });
        if (!fleet.Pump([&] { return taken.has_value(); }) || !*taken) return state.SkipWithError("seat not taken");
    }
}
BENCHMARK(HoldAndTakeSeat)->Unit(benchmark::kMicrosecond);

// Needs no redis-server: the entry is encoded once up front and only the decoding is timed. The
// argument is the number of rooms in the entry.
void ReadServerEntry(benchmark::State& state) {
    rooms::ServerReport report;
    report.capacity = 1024;
    for (int i = 0; i < state.range(0); ++i)
        report.rooms.push_back({"room " + std::to_string(i), 1, 2, true, true});
    const std::string entry = rooms::EncodeServer("rooms-1", "10.0.0.1:7777", report, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(rooms::DecodeFleetRecord(entry));
    // Adds a bytes-per-second figure, which lets entries of different sizes be compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(entry.size()));
}
BENCHMARK(ReadServerEntry)->Arg(0)->Arg(40)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Times Open alone on the same entry that ReadServerEntry decodes. DecodeFleetRecord is not called
// here, so this cost comes on top of that benchmark's time at the same room count.
void OpenSignedServerEntry(benchmark::State& state) {
    rooms::ServerReport report;
    report.capacity = 1024;
    for (int i = 0; i < state.range(0); ++i)
        report.rooms.push_back({"room " + std::to_string(i), 1, 2, true, true});
    const rooms::FleetSeal seal(rooms::FleetSeal::Key{1});
    const std::string sealed =
        seal.Seal(rooms::SealPurpose::Server, {}, rooms::EncodeServer("rooms-1", "10.0.0.1:7777", report, 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(seal.Open(rooms::SealPurpose::Server, {}, sealed));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sealed.size()));
}
// Keep these arguments equal to those of ReadServerEntry, or the two results no longer pair up.
BENCHMARK(OpenSignedServerEntry)->Arg(0)->Arg(40)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
