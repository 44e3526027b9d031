/*
 * Signs records with HMAC-SHA-256 under a key hashed from a file, and checks them. Sign stores the
 * tag in hex, a dot and the record; Verify parses that form and returns the record when the tag
 * fits. A signer without a key passes text through unchanged both ways, so servers that share
 * records must agree on having one.
 */
#include "server/fleet_signature.h"

#include <sodium.h>
#include <sys/stat.h>

#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace rooms {

namespace {

constexpr size_t kTagHexDigits = crypto_auth_hmacsha256_BYTES * 2;

// The library reads a fixed 32 bytes from the key without knowing its size, so the key must not be
// empty here; Sign and Verify return earlier in that case.
std::array<unsigned char, crypto_auth_hmacsha256_BYTES> Tag(const std::string& key, std::string_view record) {
    std::array<unsigned char, crypto_auth_hmacsha256_BYTES> tag{};
    crypto_auth_hmacsha256(tag.data(), reinterpret_cast<const unsigned char*>(record.data()), record.size(),
                           reinterpret_cast<const unsigned char*>(key.data()));
    return tag;
}

}  // namespace

FleetSigner FleetSigner::FromKeyFile(const std::string& path) {
    if (sodium_init() < 0) throw std::runtime_error("cannot initialise libsodium");
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) throw std::invalid_argument("fleet key file \"" + path + "\": cannot be read");
    if ((info.st_mode & S_IROTH) != 0 || (info.st_mode & S_IWOTH) != 0)
        throw std::invalid_argument("fleet key file \"" + path + "\": readable by other users (chmod 600 or 640)");
    std::ifstream file(path, std::ios::binary);
    const std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file && !file.eof()) throw std::invalid_argument("fleet key file \"" + path + "\": cannot be read");
    if (contents.size() < kMinFleetKeyFileBytes)
        throw std::invalid_argument("fleet key file \"" + path + "\": shorter than 32 bytes");
    FleetSigner signer;
    // Sized first because the hash below writes straight into the string and takes its output
    // length from it.
    signer.key.resize(crypto_auth_hmacsha256_KEYBYTES);
    // Whatever form the file has (raw bytes, hex, base64), the key is its hash: the same file gives the same key.
    crypto_generichash(reinterpret_cast<unsigned char*>(signer.key.data()), signer.key.size(),
                       reinterpret_cast<const unsigned char*>(contents.data()), contents.size(), nullptr, 0);
    return signer;
}

std::string FleetSigner::Sign(std::string_view record) const {
    if (key.empty()) return std::string(record);
    const auto tag = Tag(key, record);
    std::string stored(kTagHexDigits + 1, '\0');
    sodium_bin2hex(stored.data(), kTagHexDigits + 1, tag.data(), tag.size());
    stored[kTagHexDigits] = '.';
    stored.append(record);
    return stored;
}

std::optional<std::string_view> FleetSigner::Verify(std::string_view stored) const {
    if (key.empty()) return stored;
    // A text of 64 bytes or less has no dot to look at; 65 bytes are a tag, a dot and an empty
    // record.
    if (stored.size() <= kTagHexDigits || stored[kTagHexDigits] != '.') return std::nullopt;
    std::array<unsigned char, crypto_auth_hmacsha256_BYTES> tag{};
    size_t length = 0;
    // With a null end pointer the parser itself fails on a character that is not a hex digit.
    if (sodium_hex2bin(tag.data(), tag.size(), stored.data(), kTagHexDigits, nullptr, &length, nullptr) != 0 ||
        length != tag.size())
        return std::nullopt;
    const std::string_view record = stored.substr(kTagHexDigits + 1);
    if (crypto_auth_hmacsha256_verify(tag.data(), reinterpret_cast<const unsigned char*>(record.data()), record.size(),
                                      reinterpret_cast<const unsigned char*>(key.data())) != 0)
        return std::nullopt;
    return record;
}

}  // namespace rooms
