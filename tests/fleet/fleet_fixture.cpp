/*
 * Runs several room directories in one process and one thread: they make progress only while a
 * test pumps them, so whatever a test waits for has to go through PumpUntil or a helper built on
 * it. Start puts each directory and its log under the server's id, and the helpers look them up by
 * that id. Raw, Get, ClaimOf and EntryOf bypass the directories and talk to Redis over a
 * connection of their own, with the seal telling signed values from others.
 */
#include "fleet_fixture.h"

#include "server/fleet_keys.h"

#include <chrono>
#include <thread>

namespace rooms::fleet_test {

void FleetTest::SetUp() {
    // The skip returns from here with `redis` and `seal` still empty, and the test body does not
    // run.
    if (!launch::OnPath("redis-server")) GTEST_SKIP() << "redis-server is not installed (scripts/deps.sh installs it)";
    redis.emplace();
    // Needs the running `redis`, whose key file Start also gives to each directory, so both sign
    // alike.
    seal.emplace(FleetSeal::FromFile(redis->KeyFile()));
    rawUrl = redis->Url(kDatabase);
}

RedisDirectory& FleetTest::Start(const std::string& id, double ttlSeconds, double seatSeconds) {
    // Shared with the log callback, so lines written while the directory is being destroyed are
    // kept and stay readable afterwards.
    auto lines = std::make_shared<std::vector<std::string>>();
    logs[id] = lines;
    RedisDirectoryOptions options;
    options.url = redis->Url(kDatabase);
    options.keyFile = redis->KeyFile();
    options.serverId = id;
    // Counted before this server's slot exists: the first gets port 20000, the second 20001.
    options.advertise = "127.0.0.1:" + std::to_string(20000 + directories.size());
    options.ttlSeconds = ttlSeconds;
    options.seatSeconds = seatSeconds;
    options.log = [lines](LogPriority, std::string_view line) { lines->emplace_back(line); };
    auto& slot = directories[id];
    slot = std::make_unique<RedisDirectory>(std::move(options));
    return *slot;
}

bool FleetTest::PumpUntil(const std::function<bool()>& done, double seconds) {
    return launch::PumpUntil(
        [this] {
            for (auto& [id, directory] : directories)
                directory->Poll(0.0);
        },
        done, seconds, std::chrono::milliseconds(5));
}

void FleetTest::PumpFor(double seconds) {
    (void)PumpUntil([] { return false; }, seconds);
}

bool FleetTest::Settle(const std::string& id) {
    bool answered = false;
    // The result is ignored, since a refusal proves just as well that the earlier requests are
    // done.
    Of(id).HoldSeat({Seat::Kind::Join, "settle", "", id}, [&](DirectoryResult, std::string) { answered = true; });
    return PumpUntil([&] { return answered; });
}

bool FleetTest::AllAvailable() {
    return PumpUntil([this] {
        for (auto& [id, directory] : directories)
            if (!directory->Available()) return false;
        return true;
    });
}

std::vector<std::string> FleetTest::LinesOf(const std::string& id, const std::string& part) const {
    std::vector<std::string> found;
    // An empty `part` matches every line; an id never started throws.
    for (const std::string& line : *logs.at(id))
        if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
}

RedisReply FleetTest::Raw(const std::vector<std::string>& args) {
    // Parsed on each call, so a changed `rawUrl` applies from the next command on.
    RedisLink link(ParseRedisUrl(rawUrl), 1.0);
    return link.Command(args);
}

std::optional<std::string> FleetTest::Get(const std::string& key) {
    const RedisReply value = Raw({"GET", key});
    if (const auto text = ReplyText(value.get())) return std::string(*text);
    return std::nullopt;
}

std::optional<std::string> FleetTest::ClaimOf(const std::string& room) {
    const std::optional<std::string> value = Get(KeyOf(kRoomKeyPrefix, room));
    if (!value) return std::nullopt;
    // The room is the seal's subject, so a claim signed for another room counts as unsigned here.
    if (const auto server = seal->Open(SealPurpose::Claim, room, *value)) return std::string(*server);
    return "unsigned: " + *value;
}

std::optional<std::string> FleetTest::EntryOf(const std::string& id) {
    const std::optional<std::string> value = Get(KeyOf(kServerKeyPrefix, id));
    if (!value) return std::nullopt;
    if (const auto entry = seal->Open(SealPurpose::Server, {}, *value)) return std::string(*entry);
    return std::nullopt;
}

std::string FleetTest::Sealed(SealPurpose purpose, std::string_view subject, std::string_view payload) const {
    return seal->Seal(purpose, subject, payload);
}

std::vector<std::string> FleetTest::FleetIds(const std::string& id) {
    std::vector<std::string> ids;
    for (const FleetServer& server : Of(id).Fleet())
        ids.push_back(server.id);
    return ids;
}

}  // namespace rooms::fleet_test
