// The fleet's records signed with its shared key, so that an entry someone else wrote into Redis (another local
// user of a one-machine fleet, a Redis reachable by more than the fleet) cannot send players to an address outside
// the fleet. A signed record is `<64 hex digits of HMAC-SHA-256>.<record>`; the key is read from a file the operator
// gives (never built in). Without a key, records are written and read unsigned, as a fleet of one machine's own
// trusted Redis may choose.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rooms {

/// Smallest key file, in bytes: 32 random bytes, or the hex or base64 text of them.
inline constexpr size_t kMinFleetKeyFileBytes = 32;

class FleetSigner {
public:
    /// No key: records travel unsigned.
    FleetSigner() = default;
    /// Reads the key from `path`; throws std::invalid_argument naming the file when it is missing, shorter than
    /// kMinFleetKeyFileBytes or readable by other users.
    static FleetSigner FromKeyFile(const std::string& path);

    [[nodiscard]] bool Signs() const { return !key.empty(); }
    /// The record as it is stored: signed when there is a key.
    [[nodiscard]] std::string Sign(std::string_view record) const;
    /// The record a stored text holds when its signature is this fleet's (any text without a key); nothing for a
    /// record that is unsigned or signed with another key.
    [[nodiscard]] std::optional<std::string_view> Verify(std::string_view stored) const;

private:
    std::string key;  // 32 bytes, derived from the key file's contents
};

}  // namespace rooms
