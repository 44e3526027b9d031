/*
 * Reads a small secret into a string, refusing files that are unsuitable or too open. Every check
 * and the read use one open descriptor, which closes itself on each return or throw.
 */
#include "server/secret_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace rooms {

namespace {

constexpr off_t kMaxSecretBytes = 4096;

/// Closes a descriptor when it goes.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

std::string ReadSecretFile(const std::string& path, const std::string& what) {
    const std::string named = what + " " + path.substr(0, 200);
    const Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) throw std::invalid_argument(named + ": " + std::strerror(errno));
    struct stat status {};
    // Asks about the open descriptor, not the path, so the answers hold for the very file read
    // below.
    if (fstat(file.fd, &status) != 0) throw std::invalid_argument(named + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode)) throw std::invalid_argument(named + ": not a regular file");
    // Mode 0640 passes; 0644 leaves a read bit for others and is refused.
    if ((status.st_mode & S_IRWXO) != 0)
        throw std::invalid_argument(named + ": other users can read or change it (chmod o-rwx " + path.substr(0, 200) +
                                    ")");
    if (status.st_size > kMaxSecretBytes)
        throw std::invalid_argument(named + ": larger than " + std::to_string(kMaxSecretBytes) + " bytes");
    std::string content(static_cast<size_t>(status.st_size), '\0');
    size_t filled = 0;
    while (filled < content.size()) {
        const ssize_t got = read(file.fd, content.data() + filled, content.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::invalid_argument(named + ": " + std::strerror(errno));
        // The file shrank after its size was taken; resize drops the unfilled rest.
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    content.resize(filled);
    // The order handles both endings: "abc\r\n" becomes "abc", while "abc\n\n" keeps one line
    // feed.
    if (content.ends_with('\n')) content.pop_back();
    if (content.ends_with('\r')) content.pop_back();
    if (content.empty()) throw std::invalid_argument(named + ": empty");
    return content;
}

}  // namespace rooms
