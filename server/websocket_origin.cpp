// Which browser pages may open the room service's WebSocket: the Origin header against the operator's list, or by
// default the page's host against the host the socket was reached at.
#include "server/websocket_host.h"

#include <algorithm>
#include <cctype>

namespace rooms {

namespace {

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// "example.org" of "example.org:8443", "[::1]" of "[::1]:80".
std::string_view WithoutPort(std::string_view hostPort) {
    if (!hostPort.empty() && hostPort.front() == '[') return hostPort.substr(0, hostPort.find(']') + 1);
    return hostPort.substr(0, hostPort.find(':'));
}

}  // namespace

bool OriginAllowed(std::string_view origin, std::string_view host, const std::vector<std::string>& allowed) {
    if (origin.empty()) return true;  // not sent by a page: a browser always sends it
    if (!allowed.empty()) {
        return std::any_of(allowed.begin(), allowed.end(), [&](std::string_view entry) {
            while (!entry.empty() && entry.back() == '/')
                entry.remove_suffix(1);
            return entry == "*" || SameText(entry, origin);
        });
    }
    const size_t scheme = origin.find("://");
    if (scheme == std::string_view::npos) return false;  // "null" (a file or sandboxed page) and the like
    const std::string_view page = WithoutPort(origin.substr(scheme + 3));
    return !page.empty() && SameText(page, WithoutPort(host));
}

}  // namespace rooms
