// The addresses the server listens at: --bind (an IPv4 address or a host name resolved to one: ENet listens on IPv4
// only) and the HOST:PORT of its TCP listeners.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rooms {

/// The dotted IPv4 address for `name` ("" stays "": every interface). Throws std::invalid_argument with a sentence
/// for the operator (naming `option`) when `name` is an IPv6 address or resolves to no IPv4 address.
[[nodiscard]] std::string ResolveBindAddress(const std::string& name, std::string_view option = "--bind");

/// A listening place an option names as "HOST:PORT".
struct ListenAddress {
    std::string host;  ///< as given, brackets of an IPv6 literal removed
    uint16_t port = 0;
};

/// Splits "HOST:PORT" (a port 0..65535); throws std::invalid_argument with a sentence naming `option` otherwise.
[[nodiscard]] ListenAddress SplitListenAddress(const std::string& text, std::string_view option);

}  // namespace rooms
