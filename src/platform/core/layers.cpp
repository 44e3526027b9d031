/*
 * Holds the two-way lookup between layer numbers and names; Define keeps a name on one number,
 * which lets Number return the first match.
 */
#include "platform/core/layers.h"

namespace rt {

bool LayerTable::Define(int number, std::string_view name) {
    if (number < 0 || number >= kCount || name.empty()) return false;
    // Naming a layer again with its present name is accepted.
    if (auto existing = Number(name); existing && *existing != number) return false;
    names[number] = std::string(name);
    return true;
}

std::optional<int> LayerTable::Number(std::string_view name) const {
    for (int i = 0; i < kCount; ++i) {
        if (!names[i].empty() && names[i] == name) return i;
    }
    return std::nullopt;
}

std::string_view LayerTable::Name(int number) const {
    if (number < 0 || number >= kCount) return {};
    return names[number];
}

}  // namespace rt
