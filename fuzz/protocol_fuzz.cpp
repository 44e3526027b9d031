// Fuzzes the room service's message decoder in both directions: it must never crash, and whatever it accepts must
// encode again and decode to the same message. The remote-call fast paths are checked against it both ways: whatever
// they accept, the decoder accepts as the same call (flags included), and every call the decoder accepts they accept
// too (so a repeated key, say, is refused by both); a call packed again reads back the same, and a relayed call reads
// back as the call it relays.
#include "platform/net/protocol/net_value.h"
#include "platform/net/protocol/protocol.h"
#include "platform/net/protocol/rpc_wire.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

void Check(std::string_view bytes, rt::net::Direction direction) {
    const rt::net::DecodeResult decoded = rt::net::Decode(bytes, direction);
    if (!decoded.message) {
        if (decoded.error.empty()) std::abort();
        return;
    }
    const std::vector<uint8_t> encoded = rt::net::Encode(*decoded.message);
    if (encoded.empty()) std::abort();
    const rt::net::DecodeResult again =
        rt::net::Decode(std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()), direction);
    if (!again.message || again.message->type != decoded.message->type || again.message->body != decoded.message->body)
        std::abort();
}

std::string_view View(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The decoder's reading of `bytes` as a call of `type` with these fields; aborts where it disagrees. `flags` are
// the `Rpc`'s buffered and echo (an absent echo reads as false); an `RpcEvent` has neither.
struct CallFlags {
    bool buffered = false;
    bool echo = false;
};

void ExpectCall(std::string_view bytes, rt::net::Direction direction, rt::net::MsgType type, int view,
                std::string_view name, const nlohmann::json& args, std::optional<CallFlags> flags = std::nullopt) {
    const rt::net::DecodeResult decoded = rt::net::Decode(bytes, direction);
    if (!decoded.message || decoded.message->type != type) std::abort();
    const nlohmann::json& body = decoded.message->body;
    if (body.at("view") != view || body.at("name") != name || body.at("args") != args) std::abort();
    if (flags) {
        if (body.at("buffered") != flags->buffered || body.value("echo", false) != flags->echo) std::abort();
    } else if (body.contains("buffered") || body.contains("echo")) {
        std::abort();
    }
}

void CheckFastPaths(std::string_view bytes) {
    if (const auto call = rt::net::ReadRpc(bytes)) {
        const nlohmann::json args = nlohmann::json::from_msgpack(call->args);
        const CallFlags flags{call->buffered, call->echo};
        ExpectCall(bytes, rt::net::Direction::ToServer, rt::net::MsgType::Rpc, call->view, call->name, args, flags);
        // Packed again as a client packs it, the call reads back the same on both paths.
        const std::vector<uint8_t> repacked =
            rt::net::RpcBytes(call->view, call->name, rt::net::ValuesFromJson(args), call->buffered, call->echo);
        ExpectCall(View(repacked), rt::net::Direction::ToServer, rt::net::MsgType::Rpc, call->view, call->name, args,
                   flags);
        const auto again = rt::net::ReadRpc(View(repacked));
        if (!again || again->view != call->view || again->name != call->name || again->buffered != call->buffered ||
            again->echo != call->echo || nlohmann::json::from_msgpack(again->args) != args)
            std::abort();
        const std::vector<uint8_t> relayed = rt::net::RpcEventBytes(*call, 7);
        ExpectCall(View(relayed), rt::net::Direction::ToClient, rt::net::MsgType::RpcEvent, call->view, call->name,
                   args);
        const auto event = rt::net::ReadRpcEvent(View(relayed));
        if (!event || event->sender != 7 || event->view != call->view || event->name != call->name ||
            rt::net::ToJson(event->args) != args)
            std::abort();
    }
    if (const auto event = rt::net::ReadRpcEvent(bytes)) {
        ExpectCall(bytes, rt::net::Direction::ToClient, rt::net::MsgType::RpcEvent, event->view, event->name,
                   rt::net::ToJson(event->args));
    }
    // The other way round: a call the decoder accepts is one the fast paths read.
    const rt::net::DecodeResult toServer = rt::net::Decode(bytes, rt::net::Direction::ToServer);
    if (toServer.message && toServer.message->type == rt::net::MsgType::Rpc && !rt::net::ReadRpc(bytes)) std::abort();
    const rt::net::DecodeResult toClient = rt::net::Decode(bytes, rt::net::Direction::ToClient);
    if (toClient.message && toClient.message->type == rt::net::MsgType::RpcEvent && !rt::net::ReadRpcEvent(bytes))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Check(input, rt::net::Direction::ToServer);
    Check(input, rt::net::Direction::ToClient);
    CheckFastPaths(input);
    return 0;
}
