// The messages a stream transport (a WebSocket) has not yet handed to its socket. A stream delivers everything it is
// given, in order, so where ENet's unreliable channel lets a stale object state go, a stream would deliver every state
// a slow link queued. Here a newer channel-1 message (an object's state, a call made every frame) takes the place of
// the queued one of its type, view and call name; channel-0 messages are never replaced and keep their order.
#pragma once

#include "platform/net/protocol/messages.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace rt::net {

class StreamSendQueue {
public:
    /// Queues one encoded message of `type` at the back. A channel-1 message whose type, view and call name match a
    /// queued one replaces it: the older leaves the queue, so what is queued keeps the order it was sent in. Empty
    /// bytes are ignored.
    void Push(MsgType type, std::vector<uint8_t> bytes);
    /// Takes the oldest queued message out; empty when nothing is queued.
    [[nodiscard]] std::vector<uint8_t> Pop();
    /// Drops everything queued.
    void Clear();

    /// Nothing is queued.
    [[nodiscard]] bool Empty() const { return entries.empty(); }
    /// Messages queued.
    [[nodiscard]] size_t Size() const { return entries.size(); }
    /// Bytes queued, the messages' own.
    [[nodiscard]] size_t Bytes() const { return queuedBytes; }
    /// Channel-1 messages a newer one replaced so far.
    [[nodiscard]] uint64_t Replaced() const { return replaced; }

private:
    struct Entry {
        std::vector<uint8_t> bytes;
        std::string key;  ///< what a newer message replaces it by; empty when nothing does
    };

    std::list<Entry> entries;
    std::unordered_map<std::string, std::list<Entry>::iterator> latest;
    size_t queuedBytes = 0;
    uint64_t replaced = 0;
};

}  // namespace rt::net
