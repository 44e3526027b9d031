// Secrets the server reads from files named by its settings (the fleet key, the directory password), so that they
// never stand on a command line where `ps` shows them.
#pragma once

#include <string>

namespace rooms {

/// The content of the secret file `path`, one trailing line break removed. Throws std::invalid_argument naming
/// `what` and the file (never its content) when it cannot be read, is not a regular file, is empty, is larger
/// than 4 KiB, or can be read by users other than its owner and group.
[[nodiscard]] std::string ReadSecretFile(const std::string& path, const std::string& what);

}  // namespace rooms
