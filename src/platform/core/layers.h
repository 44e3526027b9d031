// The 32 named physics layers and masks of layers. The game names its layers at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

/// A set of layers, one bit per layer number.
struct LayerMask {
    uint32_t bits = 0;

    [[nodiscard]] bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    [[nodiscard]] static LayerMask All() { return {0xffffffffu}; }
    friend bool operator==(LayerMask, LayerMask) = default;
};

class LayerTable {
public:
    static constexpr int kCount = 32;

    LayerTable() { names[0] = "Default"; }
    /// Names layer `number` (0..31); false when out of range or the name is taken by another layer.
    bool Define(int number, std::string_view name);
    /// The number of a named layer, or nothing.
    [[nodiscard]] std::optional<int> Number(std::string_view name) const;
    /// The name of a layer; empty when unnamed or out of range.
    [[nodiscard]] std::string_view Name(int number) const;

private:
    std::array<std::string, kCount> names;
};

}  // namespace rt
