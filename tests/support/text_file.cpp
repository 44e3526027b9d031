/*
 * Copies a file's stream buffer into a string, in binary mode so no byte changes.
 */
#include "text_file.h"

#include <fstream>
#include <sstream>

namespace rt::testing {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace rt::testing
