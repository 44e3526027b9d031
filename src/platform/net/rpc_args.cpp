/*
 * Names the kinds of argument values for log text through the same KindName strings that describe
 * a handler's parameter types, so both sides of a mismatch read alike.
 */
#include "platform/net/rpc_args.h"

namespace rt::net {

std::string KindOf(const NetValue& value) {
    if (std::holds_alternative<bool>(value)) return KindName<bool>();
    if (std::holds_alternative<int>(value)) return KindName<int>();
    if (std::holds_alternative<double>(value)) return KindName<double>();
    return KindName<std::string>();
}

std::string KindsOf(const NetValues& values) {
    std::string text;
    for (const NetValue& value : values)
        text += (text.empty() ? "" : ", ") + KindOf(value);
    return "(" + text + ")";
}

}  // namespace rt::net
