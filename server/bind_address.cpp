/*
 * Turns listening places given as option text into values a socket can be set up with.
 * ResolveBindAddress asks the system resolver and ends in a dotted IPv4 string, while
 * SplitListenAddress only cuts text, so its host may still be a name or an IPv6 literal. Bad input
 * leaves either one as an exception that quotes the option.
 */
#include "server/bind_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <memory>
#include <stdexcept>

namespace rooms {

std::string ResolveBindAddress(const std::string& name, std::string_view option) {
    if (name.empty()) return name;
    in6_addr six{};
    const std::string bare =
        name.size() > 2 && name.front() == '[' && name.back() == ']' ? name.substr(1, name.size() - 2) : name;
    // Tried before the lookup, which asks for IPv4 only and would answer an IPv6 literal with a
    // vaguer error.
    if (inet_pton(AF_INET6, bare.c_str(), &six) == 1)
        throw std::invalid_argument(std::string(option) + " " + name +
                                    ": an IPv6 address; runfire-rooms speaks IPv4 only (give an IPv4 address or name)");
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (error != 0 || found == nullptr)
        throw std::invalid_argument(std::string(option) + " " + name + ": no IPv4 address (" + gai_strerror(error) +
                                    ")");
    // Frees the whole result list on return and on the throw below; only its first address is
    // used.
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owned(found, freeaddrinfo);
    char text[INET_ADDRSTRLEN] = {};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text) == nullptr)
        throw std::invalid_argument(std::string(option) + " " + name + ": no IPv4 address");
    return text;
}

ListenAddress SplitListenAddress(const std::string& text, std::string_view option) {
    // The last colon separates the port, so "[::1]:8080" gives host "::1" and port 8080.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        throw std::invalid_argument(std::string(option) + " " + text + ": expected ADDRESS:PORT");
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::string port = text.substr(colon + 1);
    // The order matters: digits only, then at most five of them, so std::stoi sees 99999 at most
    // and cannot throw.
    if (port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5 || std::stoi(port) > 65535)
        throw std::invalid_argument(std::string(option) + " " + text + ": the port must be a number 0..65535");
    return {host, static_cast<uint16_t>(std::stoi(port))};
}

}  // namespace rooms
