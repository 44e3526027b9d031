/*
 * Reads the action's "gamepad" text and passes it on to the GamepadEvents system: attach and
 * detach first, then axis names, then button names. SDL's own lookups decide which names exist.
 * Whatever matches nothing, or has a bad argument, throws before the pad is touched.
 */
#include "platform/app/gamepad_action.h"

#include "platform/core/runtime.h"
#include "platform/render/gamepad_events.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace rt {

void PlayGamepad(Runtime& runtime, const nlohmann::json& action) {
    const auto& what = action.at("gamepad");
    if (!what.is_string()) throw std::invalid_argument("\"gamepad\" takes attach, detach, an axis or a button");
    const std::string name = what.get<std::string>();
    GamepadEvents* pads = runtime.GetSystem<GamepadEvents>();
    if (!pads) throw std::invalid_argument("this run has no gamepads");
    if (name == "attach") return pads->AttachVirtual(runtime);
    if (name == "detach") return pads->DetachVirtual();
    if (const auto axis = SDL_GameControllerGetAxisFromString(name.c_str()); axis != SDL_CONTROLLER_AXIS_INVALID) {
        const auto value = action.find("value");
        // The type is tested before the value is read, and the range before it is narrowed to
        // float. A missing "value" is an error, not zero.
        if (value == action.end() || !value->is_number() || value->get<double>() < -1.0 || value->get<double>() > 1.0)
            throw std::invalid_argument("an axis takes a \"value\" from -1 to 1");
        return pads->SetVirtualAxis(axis, value->get<float>());
    }
    if (const auto button = SDL_GameControllerGetButtonFromString(name.c_str());
        button != SDL_CONTROLLER_BUTTON_INVALID) {
        // Without "down" the action presses, so a release needs an explicit false.
        bool down = true;
        if (action.contains("down")) {
            if (!action["down"].is_boolean()) throw std::invalid_argument("\"down\" takes true or false");
            down = action["down"].get<bool>();
        }
        return pads->SetVirtualButton(button, down);
    }
    throw std::invalid_argument("no gamepad axis or button \"" + name + "\"");
}

}  // namespace rt
