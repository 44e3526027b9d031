// The arguments of a remote call read as the handler's parameter types: their number and every type checked once,
// so a handler never sees a call that does not fit; a mismatch is described for the log.
#pragma once

#include "platform/net/protocol/net_value.h"

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace rt::net {

/// What a value holds, as the log names it: "a flag", "a whole number", "a number", "a text".
[[nodiscard]] std::string KindOf(const NetValue& value);
/// The kinds of a list of values, "(a whole number, a text)".
[[nodiscard]] std::string KindsOf(const NetValues& values);

/// The kind a parameter type takes: bool, int, double (a whole number is accepted too) or std::string.
template <class T>
[[nodiscard]] constexpr const char* KindName() {
    if constexpr (std::is_same_v<T, bool>) {
        return "a flag";
    } else if constexpr (std::is_same_v<T, int>) {
        return "a whole number";
    } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
        return "a number";
    } else {
        static_assert(std::is_same_v<T, std::string>, "remote-call parameters are bool, int, float, double or text");
        return "a text";
    }
}

/// One value as `T`, or nothing when it holds another kind.
template <class T>
[[nodiscard]] std::optional<T> ArgAs(const NetValue& value) {
    if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
        if (const int* i = std::get_if<int>(&value)) return static_cast<T>(*i);
        if (const double* d = std::get_if<double>(&value)) return static_cast<T>(*d);
        return std::nullopt;
    } else {
        if (const T* v = std::get_if<T>(&value)) return *v;
        return std::nullopt;
    }
}

/// "(a whole number, a text)" for the parameter types.
template <class... Args>
[[nodiscard]] std::string ExpectedKinds() {
    std::string text;
    ((text += (text.empty() ? "" : ", ") + std::string(KindName<Args>())), ...);
    return "(" + text + ")";
}

/// The values read one by one as the parameter types, or nothing when one is of another kind.
template <class... Args, size_t... I>
[[nodiscard]] std::optional<std::tuple<Args...>> ReadArgs(const NetValues& values, std::index_sequence<I...>) {
    std::tuple<std::optional<Args>...> read{ArgAs<Args>(values[I])...};
    if (!(std::get<I>(read).has_value() && ...)) return std::nullopt;
    return std::tuple<Args...>{std::move(*std::get<I>(read))...};
}

/// The values as the parameter types, or nothing when their number or a type differs.
template <class... Args>
[[nodiscard]] std::optional<std::tuple<Args...>> TypedArgs(const NetValues& values) {
    if (values.size() != sizeof...(Args)) return std::nullopt;
    return ReadArgs<Args...>(values, std::index_sequence_for<Args...>{});
}

}  // namespace rt::net
