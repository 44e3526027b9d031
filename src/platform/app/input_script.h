// Scripted input for headless runs: a list of timed actions, each played in the input phase of its frame.
//
//     [ {"frame": 10, "press": "Jump Joystick"}, {"frame": 50, "call": "Shop:Shop.BuyKnife"},
//       {"frame": 60, "call": "Settings:SettingsMenu.ReadInput", "arg": "150"} ]
//
// The runtime plays "call"; the input and user-interface modules add the other kinds of action.
#pragma once

#include "platform/core/system.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rt {

class InputScript : public System {
public:
    /// Plays one action; throws std::exception with a short reason when the action cannot be done.
    using Handler = std::function<void(Runtime&, const nlohmann::json& action)>;

    /// Every kind of action the format knows, whether this build can play it or not.
    static const std::vector<std::string>& KnownKinds();

    InputScript();
    /// Lets a module play a kind of action.
    void Handle(const std::string& kind, Handler handler);
    /// Reads and checks a script; throws LoadError naming the file, the action and the problem.
    void Load(const std::filesystem::path& file);
    /// Checks and takes a script already parsed; `source` names it in errors.
    void Load(const nlohmann::json& script, const std::string& source);

    void ReadInput(Runtime& runtime) override;

private:
    struct Action {
        int64_t frame = 0;
        std::string kind;
        nlohmann::json spec;
    };
    std::map<std::string, Handler> handlers;
    std::vector<Action> actions;
    size_t next = 0;
};

/// Runs an operation for controls named "path:Type.Operation" with an optional argument, as a bound control would.
void CallOperation(Runtime& runtime, const std::string& target, const nlohmann::json& arg);

}  // namespace rt
