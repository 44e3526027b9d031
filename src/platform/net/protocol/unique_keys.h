// Reads MessagePack into a JSON tree, refusing any map that holds a key twice (a plain parse would keep the last).
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace rt::net {

/// What ParseUniqueKeys gives: the tree, or why it refused the bytes.
struct ParsedTree {
    nlohmann::json tree;
    std::string error;  ///< empty when parsed
};

/// Parses one MessagePack value filling all of `bytes`; refuses bytes that are not MessagePack and maps (at any
/// depth) with a repeated key. Never throws.
[[nodiscard]] ParsedTree ParseUniqueKeys(std::string_view bytes);

}  // namespace rt::net
