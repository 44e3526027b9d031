/*
 * Loads the server's key pair from its file, making the file first when it is absent. Only the
 * secret half is stored; the public half is derived from it on each load. A new file is read back
 * like an old one, so the key returned comes from the file on both paths.
 */
#include "server/server_key_file.h"

#include "server/secret_file.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace rooms {
namespace {

void MakeKeyFile(const std::string& path) {
    const rt::net::wire::ServerKey key = rt::net::wire::ServerKey::Generate();
    // With 32 secret bytes this is 65 characters: 64 digits, then the null sodium_bin2hex ends
    // them with, which becomes the line end.
    std::string text(key.secretKey.size() * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), key.secretKey.data(), key.secretKey.size());
    text.back() = '\n';
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return;  // made meanwhile by another start: read that one
        throw std::invalid_argument("cannot make the server key file " + path + ": " + std::strerror(errno));
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    sodium_memzero(text.data(), text.size());
    if (close(fd) != 0 || !written) throw std::invalid_argument("cannot write the server key file " + path);
}

}  // namespace

rt::net::wire::ServerKey LoadOrMakeServerKey(const std::string& path) {
    if (access(path.c_str(), F_OK) != 0) MakeKeyFile(path);
    std::string text = ReadSecretFile(path, "server key");
    rt::net::wire::ServerKey key;
    size_t length = 0;
    const int parsed =
        sodium_hex2bin(key.secretKey.data(), key.secretKey.size(), text.data(), text.size(), nullptr, &length, nullptr);
    sodium_memzero(text.data(), text.size());
    // Too few digits can still parse: 62 of them give a result of 0 and a length of 31, so the
    // length is compared too.
    if (parsed != 0 || length != key.secretKey.size())
        throw std::invalid_argument("the server key file " + path + " does not hold 64 hex digits");
    crypto_scalarmult_base(key.publicKey.data(), key.secretKey.data());
    return key;
}

}  // namespace rooms
