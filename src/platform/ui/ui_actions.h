// The input-script actions the input and user-interface modules play: press, release, click, axis, key, joystick,
// type, choose and slide. Each throws std::exception with a short reason when it cannot be done; the input script
// writes that as an error line with the action's frame.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace rt {

class Runtime;

struct ScriptAction {
    std::string kind;  ///< the action's key in the script ("press")
    std::function<void(Runtime&, const nlohmann::json& action)> play;
};

/// Every action kind above with the function that plays it.
[[nodiscard]] std::vector<ScriptAction> UiScriptActions();

}  // namespace rt
