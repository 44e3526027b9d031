// The room server's stream connections (WebSocket): each upgraded session becomes a peer at the same door as an ENet
// connection, and what it sends takes the same path as ENet's datagrams.
#include "platform/net/stream_framing.h"
#include "server/room_server.h"

namespace rooms {

using rt::net::DisconnectReason;

namespace {

// What ENet would call a message's channel: the unreliable sequenced ones are fixed arrays, the rest maps (a message
// that lies about its type is refused by the decoder's channel check).
uint8_t ChannelOfBytes(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return 0;
    const uint8_t head = bytes[0];
    return (head & 0xF0) == 0x90 || head == 0xDC || head == 0xDD ? 1 : 0;
}

}  // namespace

void RoomServer::HandleStreamEvents(int& handled, double deadline) {
    streams->Poll();
    StreamEvent event;
    // As ENet's events: a service ends after its few milliseconds of work; the rest waits in the host.
    while ((handled % 4 != 3 || Now() < deadline) && streams->Next(event)) {
        ++handled;
        switch (event.kind) {
            case StreamEvent::Kind::Open:
                OnStreamOpen(event);
                break;
            case StreamEvent::Kind::Message:
                if (Peer* peer = StreamPeer(event.session)) {
                    OnReceive(*peer,
                              std::string_view(reinterpret_cast<const char*>(event.bytes.data()), event.bytes.size()),
                              ChannelOfBytes(event.bytes));
                }
                break;
            case StreamEvent::Kind::Malformed:
                if (Peer* peer = StreamPeer(event.session); peer && !peer->closing)
                    Kick(*peer, DisconnectReason::Malformed, std::string(event.bytes.begin(), event.bytes.end()));
                break;
            case StreamEvent::Kind::Closed:
                if (const auto link = streamLinks.find(event.session); link != streamLinks.end()) {
                    if (const auto it = peers.find(link->second); it != peers.end()) {
                        Gone(it->second, event.data);
                    } else {
                        streamLinks.erase(link);
                    }
                }
                break;
        }
    }
}

void RoomServer::OnStreamOpen(const StreamEvent& event) {
    if (const std::optional<DisconnectReason> refusal = DoorRefusal(event.version, event.address)) {
        streams->Close(event.session, rt::net::CloseCodeOf(*refusal), false);
        return;
    }
    Peer& peer = AddPeer(event.address, event.port);
    peer.stream = event.session;
    streamLinks[event.session] = peer.link;
}

RoomServer::Peer* RoomServer::StreamPeer(uint64_t session) {
    const auto link = streamLinks.find(session);
    if (link == streamLinks.end()) return nullptr;
    const auto it = peers.find(link->second);
    return it == peers.end() ? nullptr : &it->second;
}

}  // namespace rooms
