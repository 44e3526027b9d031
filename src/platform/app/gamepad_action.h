// The input script's gamepad action, which drives a virtual game controller inside the running game:
//     {"frame": 5, "gamepad": "attach"}                 plug a virtual pad in ("detach" pulls it out)
//     {"frame": 9, "gamepad": "leftx", "value": 1.0}    move an axis: SDL's names; sticks −1..1, triggers 0..1
//     {"frame": 9, "gamepad": "a", "down": true}        press (or, with false, release) a button: SDL's names
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace rt {

class Runtime;

/// Plays one gamepad action; throws std::invalid_argument on a bad one.
void PlayGamepad(Runtime& runtime, const nlohmann::json& action);

}  // namespace rt
