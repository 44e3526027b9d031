// Operations for controls: public component methods that scene data binds to buttons, sliders, lists and fields.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace rt {

class Component;

/// The kind of the one argument an operation takes.
enum class ArgKind { None, Int, Float, String, Bool };

/// An argument value as a control or an input script delivers it.
using OpArg = std::variant<std::monostate, int, float, std::string, bool>;

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    void (*invoke)(Component&, const OpArg&) = nullptr;  ///< the argument has already been converted to `arg`
};

/// Converts an argument to the kind an operation takes ("150" to 150, 2 to 2.0f); nothing when it does not fit.
[[nodiscard]] std::optional<OpArg> ConvertArg(const OpArg& value, ArgKind kind);
/// Short text for an argument kind ("int", "float", ...).
[[nodiscard]] const char* ArgKindName(ArgKind kind);

}  // namespace rt
