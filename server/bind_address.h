// The address --bind names: an IPv4 address or a host name resolved to one (ENet listens on IPv4 only).
#pragma once

#include <string>

namespace rooms {

/// The dotted IPv4 address for `name` ("" stays "": every interface). Throws std::invalid_argument with a sentence
/// for the operator when `name` is an IPv6 address or resolves to no IPv4 address.
[[nodiscard]] std::string ResolveBindAddress(const std::string& name);

}  // namespace rooms
