/*
 * Signs and checks what the fleet keeps in Redis. Seal puts the payload's tag in hex and a space
 * in front of it; Open splits a record at the same place, has TagOf compute the tag again and
 * hands the payload back when the two agree. FromFile and the constructor both start libsodium
 * before the key is used.
 */
#include "server/fleet_seal.h"

#include "server/secret_file.h"

#include <sodium.h>

#include <cstdint>
#include <stdexcept>

namespace rooms {

namespace {

constexpr size_t kTagHexBytes = 64;
// Callers add kSealBytes to their size limits, so it must match the layout written here: 64 digits
// and one space are 65.
static_assert(kSealBytes == kTagHexBytes + 1);
static_assert(crypto_auth_hmacsha512256_BYTES == 32 && crypto_auth_hmacsha512256_KEYBYTES == FleetSeal::kKeyBytes);

// sodium_init returns 1 when the library is already running, so repeated calls do no harm; only a
// negative result is a failure.
void StartSodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

FleetSeal FleetSeal::FromFile(const std::string& path) {
    StartSodium();
    std::string text = ReadSecretFile(path, "the fleet key");
    Key key{};
    size_t length = 0;
    const char* end = nullptr;
    const bool read = text.size() == kTagHexBytes &&
                      sodium_hex2bin(key.data(), key.size(), text.data(), text.size(), nullptr, &length, &end) == 0 &&
                      length == key.size() && end == text.data() + text.size();
    sodium_memzero(text.data(), text.size());
    if (!read) {
        sodium_memzero(key.data(), key.size());
        throw std::invalid_argument("the fleet key " + path.substr(0, 200) +
                                    ": expected 64 hex digits (32 random bytes), the same file on every server of "
                                    "the fleet");
    }
    FleetSeal seal(key);
    sodium_memzero(key.data(), key.size());
    return seal;
}

FleetSeal::FleetSeal(const Key& key) : key(key) {
    StartSodium();
}

FleetSeal::~FleetSeal() {
    sodium_memzero(key.data(), key.size());
}

FleetSeal::Tag FleetSeal::TagOf(SealPurpose purpose, std::string_view subject, std::string_view payload) const {
    // The purpose and the subject's length come first, so that no subject and payload can pass for another pair.
    const auto length = static_cast<uint32_t>(subject.size());
    // Without the length, subject "ab" with payload "c" and subject "a" with payload "bc" would be
    // the same bytes to the hash. It is written high byte first whatever the machine: 258 gives 0,
    // 0, 1, 2.
    const unsigned char header[5] = {static_cast<unsigned char>(purpose), static_cast<unsigned char>(length >> 24),
                                     static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 8),
                                     static_cast<unsigned char>(length)};
    crypto_auth_hmacsha512256_state state;
    crypto_auth_hmacsha512256_init(&state, key.data(), key.size());
    crypto_auth_hmacsha512256_update(&state, header, sizeof header);
    crypto_auth_hmacsha512256_update(&state, reinterpret_cast<const unsigned char*>(subject.data()), subject.size());
    crypto_auth_hmacsha512256_update(&state, reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
    Tag tag{};
    crypto_auth_hmacsha512256_final(&state, tag.data());
    sodium_memzero(&state, sizeof state);
    return tag;
}

std::string FleetSeal::Seal(SealPurpose purpose, std::string_view subject, std::string_view payload) const {
    const Tag tag = TagOf(purpose, subject, payload);
    // sodium_bin2hex ends its 64 digits with a zero byte, hence the extra place, which the space
    // then takes over.
    std::string sealed(kTagHexBytes + 1, '\0');
    sodium_bin2hex(sealed.data(), kTagHexBytes + 1, tag.data(), tag.size());
    sealed[kTagHexBytes] = ' ';
    sealed.append(payload);
    return sealed;
}

std::optional<std::string_view> FleetSeal::Open(SealPurpose purpose, std::string_view subject,
                                                std::string_view sealed) const {
    if (sealed.size() < kSealBytes || sealed[kTagHexBytes] != ' ') return std::nullopt;
    Tag claimed{};
    size_t length = 0;
    const char* end = nullptr;
    if (sodium_hex2bin(claimed.data(), claimed.size(), sealed.data(), kTagHexBytes, nullptr, &length, &end) != 0 ||
        length != claimed.size() || end != sealed.data() + kTagHexBytes)
        return std::nullopt;
    // A view into the caller's buffer, valid only as long as that is. A record of exactly 65 bytes
    // has an empty payload.
    const std::string_view payload = sealed.substr(kSealBytes);
    const Tag expected = TagOf(purpose, subject, payload);
    if (sodium_memcmp(claimed.data(), expected.data(), expected.size()) != 0) return std::nullopt;
    return payload;
}

}  // namespace rooms
