// A named object template: a JSON object tree that cloning turns into new scene objects.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace rt {

/// A template field value (`"template:Bullet"` in scene files); empty when unset.
struct Template {
    std::string name;
    std::shared_ptr<const nlohmann::json> tree;  ///< set when the scene was loaded

    [[nodiscard]] bool IsSet() const { return tree != nullptr; }
};

}  // namespace rt
