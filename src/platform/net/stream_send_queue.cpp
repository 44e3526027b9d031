/*
 * Keeps messages in a list in sending order, with a map from a channel-1 message's key to its list
 * node. Push drops the queued message of the same key and appends the new one at the back, and Pop
 * takes from the front. List, map and byte count must change together, or the map would hold an
 * iterator to an erased node.
 */
#include "platform/net/stream_send_queue.h"

#include "platform/net/protocol/rpc_wire.h"

#include <utility>

namespace rt::net {

namespace {

// Channel-1 bytes that cannot be read get no key: they are sent as they came, never replaced.
std::string ReplaceKey(MsgType type, const std::vector<uint8_t>& bytes) {
    if (ChannelOf(type) != 1) return {};
    const auto key = ReadLatestKey(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!key || key->type != type) return {};
    return std::to_string(static_cast<int>(key->type)) + ':' + std::to_string(key->view) + ':' + std::string(key->name);
}

}  // namespace

void StreamSendQueue::Push(MsgType type, std::vector<uint8_t> bytes) {
    if (bytes.empty()) return;
    std::string key = ReplaceKey(type, bytes);
    if (!key.empty()) {
        if (auto found = latest.find(key); found != latest.end()) {
            queuedBytes -= found->second->bytes.size();
            entries.erase(found->second);
            latest.erase(found);
            ++replaced;
        }
    }
    queuedBytes += bytes.size();
    entries.push_back({std::move(bytes), key});
    if (!key.empty()) latest.emplace(std::move(key), std::prev(entries.end()));
}

std::vector<uint8_t> StreamSendQueue::Pop() {
    if (entries.empty()) return {};
    Entry front = std::move(entries.front());
    entries.pop_front();
    // A key is queued once at most, so its map entry points at this very node.
    if (!front.key.empty()) latest.erase(front.key);
    queuedBytes -= front.bytes.size();
    return std::move(front.bytes);
}

void StreamSendQueue::Clear() {
    entries.clear();
    latest.clear();
    queuedBytes = 0;
}

}  // namespace rt::net
