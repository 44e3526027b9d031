// Room directories of a fleet in one process, against a redis-server of the test's own: start servers' directories,
// poll them all until something holds (bounded), read and write Redis behind their backs.
#pragma once

#include "server/fleet_seal.h"
#include "server/redis_directory.h"
#include "server/redis_link.h"
#include "support/launch/launch.h"

#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rooms::fleet_test {

/// How long a test waits for what should come within about a second.
inline constexpr double kPatienceSeconds = 4.0;

class FleetTest : public ::testing::Test {
protected:
    /// The database the tests use (not 0, so that selecting it is exercised).
    static constexpr int kDatabase = 3;

    void SetUp() override;

    /// Starts the directory of server `id` (advertised at a made-up loopback address); its log is kept by id.
    RedisDirectory& Start(const std::string& id, double ttlSeconds = 1.0, double seatSeconds = 1.0);
    /// The directory of server `id`.
    RedisDirectory& Of(const std::string& id) { return *directories.at(id); }
    /// Destroys the directory of server `id` (it says goodbye).
    void Destroy(const std::string& id) { directories.erase(id); }
    /// Polls every directory until `done` holds or `seconds` pass; returns `done()`.
    bool PumpUntil(const std::function<bool()>& done, double seconds = kPatienceSeconds);
    /// Polls every directory for `seconds`.
    void PumpFor(double seconds);
    /// Waits until server `id`'s directory has carried out every request made before (they are carried out in
    /// order, so the answer to one more says so).
    bool Settle(const std::string& id);
    /// Until every started directory is available.
    bool AllAvailable();

    /// The log lines of server `id` that contain `part`.
    [[nodiscard]] std::vector<std::string> LinesOf(const std::string& id, const std::string& part) const;
    /// Runs one command on a fresh connection of the test's own; throws when Redis cannot be reached.
    RedisReply Raw(const std::vector<std::string>& args);
    /// The string value of `key`, or nothing.
    [[nodiscard]] std::optional<std::string> Get(const std::string& key);

    /// The server whose signed claim holds `room`; "unsigned: VALUE" for a claim the fleet's key did not sign;
    /// nothing when there is no claim.
    [[nodiscard]] std::optional<std::string> ClaimOf(const std::string& room);
    /// The entry of server `id` as its signature covers it; nothing when there is none or it is not signed.
    [[nodiscard]] std::optional<std::string> EntryOf(const std::string& id);
    /// `payload` signed with the fleet's key, as a server of the fleet writes it.
    [[nodiscard]] std::string Sealed(SealPurpose purpose, std::string_view subject, std::string_view payload) const;

    /// The ids of the servers in the fleet `id` sees.
    [[nodiscard]] std::vector<std::string> FleetIds(const std::string& id);

    std::optional<launch::RedisProcess> redis;
    /// The URL Raw and Get connect through (a test that locks Redis gives it a password).
    std::string rawUrl;
    std::optional<FleetSeal> seal;  ///< the key of the fleet on `redis`

private:
    std::map<std::string, std::unique_ptr<RedisDirectory>> directories;
    std::map<std::string, std::shared_ptr<std::vector<std::string>>> logs;
};

}  // namespace rooms::fleet_test
