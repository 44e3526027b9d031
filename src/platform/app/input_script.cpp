/*
 * Checks a whole script up front, sorts it by frame, then plays it through a cursor that only
 * moves forward until the next Load. Each kind of action is played by the handler registered for
 * it, and Load refuses kinds without one, so handlers must be registered before loading. Errors in
 * the script's form throw from Load, while errors during play are logged and the run goes on.
 */
#include "platform/app/input_script.h"

#include "platform/core/loader.h"
#include "platform/core/runtime.h"

#include <algorithm>
#include <stdexcept>

namespace rt {

// A new kind must be added here for Load to recognise it, and also to the message in Load, which
// spells the kinds out by hand.
const std::vector<std::string>& InputScript::KnownKinds() {
    static const std::vector<std::string> kinds = {"press", "release", "axis",  "key",   "call",   "joystick",
                                                   "type",  "choose",  "slide", "click", "gamepad"};
    return kinds;
}

InputScript::InputScript() {
    Handle("call", [](Runtime& runtime, const nlohmann::json& action) {
        const auto& target = action.at("call");
        if (!target.is_string()) throw std::invalid_argument("\"call\" takes \"path:Type.Operation\"");
        // A missing "arg" is passed as JSON null, which CallOperation takes as no argument.
        CallOperation(runtime, target.get<std::string>(), action.contains("arg") ? action["arg"] : nlohmann::json());
    });
}

void InputScript::Handle(const std::string& kind, Handler handler) {
    // A second handler for the same kind replaces the first.
    handlers[kind] = std::move(handler);
}

void InputScript::Load(const std::filesystem::path& file) {
    Load(ReadJsonFile(file), file.string());
}

void InputScript::Load(const nlohmann::json& script, const std::string& source) {
    if (!script.is_array()) throw LoadError(source + ": an input script is a list of actions");
    // Filled on the side, so a script that fails a check leaves the loaded actions and the cursor
    // as they were.
    std::vector<Action> parsed;
    for (size_t i = 0; i < script.size(); ++i) {
        const auto& a = script[i];
        const std::string where = source + ": action " + std::to_string(i);
        if (!a.is_object()) throw LoadError(where + ": an action is a JSON object");
        auto frame = a.find("frame");
        if (frame == a.end() || !frame->is_number_integer() || frame->get<int64_t>() < 1)
            throw LoadError(where + ": \"frame\" must be a whole number from 1");
        std::string kind;
        // Goes through all the kinds even after a match, so that an action with both "press" and
        // "click" is refused instead of losing one.
        for (const auto& k : KnownKinds()) {
            if (!a.contains(k)) continue;
            if (!kind.empty()) throw LoadError(where + ": one action does one thing, not " + kind + " and " + k);
            kind = k;
        }
        if (kind.empty())
            throw LoadError(where +
                            ": no action (press, release, axis, key, call, joystick, type, "
                            "choose, slide, click, gamepad)");
        if (!handlers.contains(kind))
            throw LoadError(where + ": \"" + kind + "\" actions need a module this build does not have");
        parsed.push_back({frame->get<int64_t>(), kind, a});
    }
    // Stability matters: actions of the same frame play in the order the script lists them.
    std::stable_sort(parsed.begin(), parsed.end(), [](const Action& a, const Action& b) { return a.frame < b.frame; });
    actions = std::move(parsed);
    next = 0;
}

void InputScript::ReadInput(Runtime& runtime) {
    const int64_t frame = runtime.GetClock().FrameCount();
    // Uses <= so that an action whose frame has already passed is still played, late, and does not
    // block those behind it.
    while (next < actions.size() && actions[next].frame <= frame) {
        // The cursor moves on before the handler runs, so an action that throws is not tried again
        // next frame.
        const Action& action = actions[next++];
        try {
            handlers.at(action.kind)(runtime, action.spec);
        } catch (const std::exception& e) {
            runtime.GetLog().Error("input script, frame " + std::to_string(action.frame) + ", " + action.kind + ": " +
                                   e.what());
        }
    }
}

void CallOperation(Runtime& runtime, const std::string& target, const nlohmann::json& arg) {
    std::string error;
    auto parsed = ParseBindingTarget(target, error);
    if (!parsed) throw std::invalid_argument(error);
    GameObject* object = runtime.FindPath(parsed->path);
    if (!object) throw std::invalid_argument("no object at " + parsed->path);
    Component* component = object->GetComponent(parsed->type);
    if (!component) throw std::invalid_argument(parsed->path + " has no component " + parsed->type);
    const OperationInfo* op = component->Type()->FindOperation(parsed->operation);
    if (!op) throw std::invalid_argument(parsed->type + " has no operation " + parsed->operation);
    OpArg given;
    // An argument fixed in the target text wins, and "arg" is then ignored.
    if (parsed->fixedArg) {
        given = *parsed->fixedArg;
    } else if (arg.is_string()) {
        given = arg.get<std::string>();
    } else if (arg.is_boolean()) {
        given = arg.get<bool>();
    } else if (arg.is_number_integer() && arg.get<int64_t>() >= INT32_MIN && arg.get<int64_t>() <= INT32_MAX) {
        given = arg.get<int>();
    } else if (arg.is_number()) {
        // Takes fractions, and whole numbers too big for int: 3000000000 fails the range test
        // above and becomes a float.
        given = arg.get<float>();
    } else if (!arg.is_null()) {
        throw std::invalid_argument("\"arg\" is a text, a number or true/false");
    }
    // The JSON type only gives a first guess; the operation's declared kind decides what it
    // receives.
    auto converted = ConvertArg(given, op->arg);
    if (!converted) throw std::invalid_argument(parsed->type + "." + op->name + " takes " + ArgKindName(op->arg));
    runtime.Guard(*component, op->name, [&] { op->invoke(*component, *converted); });
}

}  // namespace rt
