// How a body moves: pushed by forces and gravity, moved by its velocity only, or not at all.
#pragma once

#include "platform/core/codec.h"

#include <cstdint>
#include <string_view>

namespace rt {

enum class BodyType : uint8_t { Dynamic, Kinematic, Static };

/// The scene-file name of a body type: "dynamic", "kinematic" or "static".
[[nodiscard]] std::string_view BodyTypeName(BodyType type);

/// Scene files name the body type as a text.
template <>
struct Codec<BodyType> {
    static void Read(const Json& in, BodyType& out, ReadContext& ctx);
    static Json Write(BodyType v, const Registry&) { return std::string(BodyTypeName(v)); }
};

}  // namespace rt
