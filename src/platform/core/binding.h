// A control's binding to operations: `"onClick": "@Canvas/Shop:Shop.BuyKnife"`, optionally with a fixed
// argument, `"@Canvas/Play:LevelLoader.LoadLeveler(4)"`, or a list of such targets.
#pragma once

#include "platform/core/operation.h"
#include "platform/core/ref.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class Runtime;

/// One parsed target: object path, component class, operation, and the fixed argument if any.
struct BindingTarget {
    std::string path;
    std::string type;
    std::string operation;
    std::optional<std::string> fixedArg;
};

/// Parses "path:Type.Operation" or "path:Type.Operation(arg)" (no leading '@'); nothing and an error otherwise.
[[nodiscard]] std::optional<BindingTarget> ParseBindingTarget(std::string_view text, std::string& error);

class Binding {
public:
    struct Resolved {
        Ref<Component> component;
        const OperationInfo* operation = nullptr;
        std::optional<std::string> fixedArg;
    };

    /// The targets as written in the scene data.
    std::vector<BindingTarget> targets;
    /// The targets found when the scene was loaded.
    std::vector<Resolved> resolved;

    [[nodiscard]] bool IsSet() const { return !targets.empty(); }
    /// Calls every target's operation with the control's value (a fixed argument takes its place). A target that
    /// is gone or that cannot take the value is skipped with an error line.
    void Invoke(Runtime& runtime, const OpArg& controlValue = {}) const;
    /// The binding as scene data writes it.
    [[nodiscard]] std::string ToString() const;
};

}  // namespace rt
