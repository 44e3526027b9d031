// The game's physics layers: 32 numbered slots, of which the game names these. Collision rules use the numbers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace catalogue {

/// A named physics layer.
struct Layer {
    int number;  ///< 0..kLayerCount-1
    std::string_view name;
};

/// Number of layer slots.
inline constexpr int kLayerCount = 32;

inline constexpr Layer kDefaultLayer{0, "Default"};
inline constexpr Layer kUiLayer{5, "UI"};
inline constexpr Layer kGroundLayer{8, "Ground"};
inline constexpr Layer kPlayerLayer{9, "Player"};
inline constexpr Layer kEnemyLayer{10, "Enemy"};
inline constexpr Layer kPlayerShotLayer{11, "PlayerShot"};
inline constexpr Layer kEnemyShotLayer{12, "EnemyShot"};
inline constexpr Layer kPickupLayer{13, "Pickup"};
inline constexpr Layer kNetPlayerLayer{14, "NetPlayer"};
inline constexpr Layer kNetShotLayer{15, "NetShot"};

/// Every named layer, by number.
inline constexpr std::array<Layer, 10> kLayers{kDefaultLayer,   kUiLayer,         kGroundLayer,    kPlayerLayer,
                                               kEnemyLayer,     kPlayerShotLayer, kEnemyShotLayer, kPickupLayer,
                                               kNetPlayerLayer, kNetShotLayer};

/// The number of the layer with exactly this name, or nothing.
[[nodiscard]] constexpr std::optional<int> LayerNumber(std::string_view name) {
    for (const Layer& layer : kLayers) {
        if (layer.name == name) return layer.number;
    }
    return std::nullopt;
}

// The layer list's own rules, checked as it compiles: every number fits the slots, numbers and names are distinct.
[[nodiscard]] constexpr bool LayersAreConsistent() {
    for (std::size_t i = 0; i < kLayers.size(); ++i) {
        if (kLayers[i].number < 0 || kLayers[i].number >= kLayerCount || kLayers[i].name.empty()) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (kLayers[j].number == kLayers[i].number || kLayers[j].name == kLayers[i].name) return false;
        }
    }
    return true;
}
static_assert(LayersAreConsistent(), "layer numbers in 0..31, numbers and names distinct");

/// The one-bit collision mask of a layer number, or nothing outside 0..kLayerCount-1.
[[nodiscard]] constexpr std::optional<uint32_t> LayerMask(int number) {
    if (number < 0 || number >= kLayerCount) return std::nullopt;
    return uint32_t{1} << static_cast<unsigned>(number);
}

}  // namespace catalogue
