// The fleet's shared key and the tags it puts on what the fleet's servers write to Redis: server entries and
// channel messages, room name claims and seats. A record is "TAG PAYLOAD", TAG being 64 hex digits of
// HMAC-SHA512-256 (libsodium's crypto_auth) over what the record is for, what it is about and the payload, so
// that a record written without the key, or one moved to another room or seat, reads as forged.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rooms {

/// What a signed record is for; part of what its tag covers, so that one kind cannot pass for another.
enum class SealPurpose : unsigned char { Server = 1, Claim = 2, Seat = 3 };

/// The key's tag and the space after it, in bytes: what signing adds to each record.
inline constexpr size_t kSealBytes = 65;

/// The fleet's shared key; see the top of this file. The key is wiped when the object goes.
class FleetSeal {
public:
    static constexpr size_t kKeyBytes = 32;
    using Key = std::array<unsigned char, kKeyBytes>;

    /// Reads the key from the file `path`: 64 hex digits, a trailing line break allowed. Throws
    /// std::invalid_argument naming the file and what is wrong with it, never its content.
    [[nodiscard]] static FleetSeal FromFile(const std::string& path);
    explicit FleetSeal(const Key& key);
    ~FleetSeal();
    FleetSeal(const FleetSeal&) = default;
    FleetSeal& operator=(const FleetSeal&) = default;

    /// `payload` signed for `purpose` and `subject` (the room of a claim, the token of a seat; empty for a server's
    /// records, which name their server themselves).
    [[nodiscard]] std::string Seal(SealPurpose purpose, std::string_view subject, std::string_view payload) const;
    /// The payload of `sealed` when its tag is this key's for `purpose` and `subject`; else nothing.
    [[nodiscard]] std::optional<std::string_view> Open(SealPurpose purpose, std::string_view subject,
                                                       std::string_view sealed) const;

private:
    using Tag = std::array<unsigned char, 32>;
    [[nodiscard]] Tag TagOf(SealPurpose purpose, std::string_view subject, std::string_view payload) const;

    Key key{};
};

}  // namespace rooms
