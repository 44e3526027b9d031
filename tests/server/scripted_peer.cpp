/*
 * The waits poll on the caller's thread: each loops over Pump, whose ServiceOnce reports back
 * through Connected, Arrived and Ended. Messages queue in `received` until a wait takes them, so
 * other types stay for later waits. A disconnect ends a wait before its deadline.
 */
#include "scripted_peer.h"

#include <algorithm>
#include <chrono>

namespace rooms::testing {

using Clock = std::chrono::steady_clock;

void ScriptedPeer::Pump(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    // The body runs before the clock is checked, so even zero seconds services the transport once.
    do {
        if (background) background();
        ServiceOnce();
    } while (Clock::now() < deadline);
}

void ScriptedPeer::Arrived(std::string_view bytes) {
    auto decoded = rt::net::Decode(bytes, rt::net::Direction::ToClient);
    // Bytes that don't decode are dropped, so a test notices them only as a wait that times out.
    if (decoded.message) received.push_back(std::move(*decoded.message));
}

bool ScriptedPeer::WaitConnected() {
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (!connected && !disconnectReason && Clock::now() < deadline)
        Pump(0.002);
    return connected;
}

bool ScriptedPeer::Handshake(const std::string& app) {
    if (!WaitConnected()) return false;
    Send(rt::net::MsgType::Hello, {{"app", app}, {"build", "test"}, {"nick", "raw"}});
    return WaitFor(rt::net::MsgType::Welcome).has_value();
}

void ScriptedPeer::Send(rt::net::MsgType type, nlohmann::json body) {
    SendEncoded(type, rt::net::Encode({type, std::move(body)}));
}

std::optional<rt::net::Message> ScriptedPeer::WaitFor(rt::net::MsgType type, double seconds) {
    return WaitForAny({type}, seconds);
}

std::optional<rt::net::Message> ScriptedPeer::WaitForAny(std::initializer_list<rt::net::MsgType> types,
                                                         double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        // Arrival order decides, not the order of `types`: with Redirect queued before Joined,
        // asking for {Joined, Redirect} takes Redirect.
        for (auto it = received.begin(); it != received.end(); ++it) {
            if (std::find(types.begin(), types.end(), it->type) != types.end()) {
                rt::net::Message m = std::move(*it);
                received.erase(it);
                return m;
            }
        }
        // Checked after the scan, so a message queued before the disconnect or deadline is still
        // returned.
        if (Clock::now() >= deadline || disconnectReason) return std::nullopt;
        Pump(0.002);
    }
}

std::optional<uint32_t> ScriptedPeer::WaitDisconnected(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!disconnectReason && Clock::now() < deadline)
        Pump(0.002);
    return disconnectReason;
}

}  // namespace rooms::testing
