// Remote calls read and written straight from and to MessagePack, without building a JSON tree for the message:
// the client packs its calls directly and the server relays the arguments of a call as they were received.
#pragma once

#include "platform/net/protocol/messages.h"
#include "platform/net/protocol/net_value.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace rt::net {

/// An `Rpc` as received; `name` and `args` point into the received bytes (`args` is the packed array).
struct RpcWire {
    int view = 0;
    std::string_view name;
    std::string_view args;
    bool buffered = false;
    bool echo = false;    ///< the sender gets the call back too
    int keepSeconds = 0;  ///< a buffered call's keep rule; 0 when it is kept whole
};

/// Reads an `Rpc` in its plain form (one map holding t, view, name, args, buffered and an optional sender and echo,
/// each once) and checks every field as `Decode` does. Nothing for anything else; `Decode` then judges those bytes.
[[nodiscard]] std::optional<RpcWire> ReadRpc(std::string_view bytes);

/// The view of a `Sync` or `FrameCall` (`type`) in its plain form (a fixed array of the message table's items),
/// once every item is checked as `Decode` checks it. Nothing for anything else; `Decode` then judges those bytes.
[[nodiscard]] std::optional<int> ReadArrayView(std::string_view bytes, MsgType type);

/// What a newer channel-1 message replaces a queued one by: its type, its view and, for a call, its name.
struct LatestKey {
    MsgType type = MsgType::Sync;
    int64_t view = 0;
    std::string_view name;  ///< points into the bytes; empty for an object state
};

/// The key of a channel-1 message, read from the head of its array (type, view, a call's name) without checking the
/// rest: the sender encoded or checked the bytes already. Nothing for anything else.
[[nodiscard]] std::optional<LatestKey> ReadLatestKey(std::string_view bytes);

/// A relayed call as a client reads it.
struct RpcEventWire {
    int view = 0;
    std::string name;
    NetValues args;
    int sender = 0;
};

/// Reads an `RpcEvent` in its plain form (one map holding t, view, name, args and sender, each once) and checks every
/// field as `Decode` does. Nothing for anything else; `Decode` then judges those bytes.
[[nodiscard]] std::optional<RpcEventWire> ReadRpcEvent(std::string_view bytes);
/// The `Rpc` a client sends, packed directly (`echo` only when true); empty when it does not fit a datagram.
/// `keepSeconds` 0 sends no keep rule.
[[nodiscard]] std::vector<uint8_t> RpcBytes(int view, std::string_view name, const NetValues& args, bool buffered,
                                            bool echo = false, int keepSeconds = 0);
/// The `RpcEvent` relaying `call` from `sender`, its arguments copied as received.
[[nodiscard]] std::vector<uint8_t> RpcEventBytes(const RpcWire& call, int sender);

}  // namespace rt::net
