#include "server/room_server.h"

#include "platform/net/stream_framing.h"
#include "server/error_text.h"

#include <enet/enet.h>
#include <malloc.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace rooms {
namespace field = rt::net::field;

using rt::net::DisconnectReason;
using rt::net::ErrorCode;
using rt::net::Message;
using rt::net::MsgType;
using Json = nlohmann::json;

namespace {

// ENet's user pointer holds the link number itself, not an address, so it must not be
// dereferenced. A null pointer reads as 0, the value rooms use for a member who is away.
uint64_t LinkOf(ENetPeer* peer) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(peer->data));
}

std::string EnetAddressText(const ENetAddress& address) {
    char text[64] = "?";
    (void)enet_address_get_host_ip(&address, text, sizeof text);
    return std::string(text) + ":" + std::to_string(address.port);
}

KickReason KickReasonOf(DisconnectReason reason) {
    switch (reason) {
        case DisconnectReason::Flood:
            return KickReason::Flood;
        case DisconnectReason::HelloTimeout:
            return KickReason::HelloTimeout;
        case DisconnectReason::BadIdentity:
            return KickReason::BadIdentity;
        case DisconnectReason::Replaced:
            return KickReason::Replaced;
        case DisconnectReason::VersionMismatch:
            return KickReason::VersionMismatch;
        case DisconnectReason::ServerFull:
            return KickReason::ServerFull;
        default:
            return KickReason::Malformed;
    }
}

}  // namespace

RoomServer::RoomServer(ServerOptions opts, std::unique_ptr<Directory> fleet, std::unique_ptr<StreamHost> streamHost)
    : options(std::move(opts)), streams(std::move(streamHost)), directory(std::move(fleet)) {
    if (enet_initialize() != 0) throw std::runtime_error("cannot initialise ENet");
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    if (!options.bindAddress.empty() && enet_address_set_host_ip(&address, options.bindAddress.c_str()) != 0)
        throw std::runtime_error("bad bind address " + options.bindAddress);
    address.port = options.port;
    errno = 0;
    host = enet_host_create(&address, options.maxPeers, 2, 0, 0);
    if (!host) {
        // ENet's bind failed (or its allocation): errno holds the cause.
        const std::string where = (options.bindAddress.empty() ? std::string("0.0.0.0") : options.bindAddress) + ":" +
                                  std::to_string(options.port);
        throw std::runtime_error("cannot listen on UDP " + where + ": " +
                                 (errno != 0 ? std::strerror(errno) : "ENet could not make its host"));
    }
    // ENet counts every peer of an address that is not disconnected, half-open handshakes included, against this:
    // a flood of connect commands from one address takes no more places than its connections could.
    host->duplicatePeers = std::max<size_t>(1, options.maxPeersPerAddress);
    host->maximumPacketSize = rt::net::kMaxDatagramBytes;
    host->maximumWaitingData = rt::net::kMaxWaitingDataBytes;
    if (options.port == 0) options.port = host->address.port;
    if (!options.key) options.key = rt::net::wire::ServerKey::Generate();
    rt::net::wire::SealServerHost(host, *options.key);
    rt::net::wire::BatchDatagrams(host);
    peers.reserve(options.maxPeers);
}

RoomServer::~RoomServer() {
    Shutdown();
    if (!host) return;
    rt::net::wire::Forget(host);
    enet_host_destroy(host);
}

// Seconds on a monotonic clock, so changes to the wall clock do not disturb timeouts and budgets.
// Clients receive the same time in Welcome and Pong, so its origin must not move while the server
// runs.
double RoomServer::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void RoomServer::Say(std::string_view line, LogPriority priority) const {
    if (options.log) options.log(priority, line);
}

size_t RoomServer::LobbyCount() const {
    size_t count = 0;
    for (const auto& [link, peer] : peers)
        count += peer.ready && peer.inLobby ? 1 : 0;
    return count;
}

// `stop` is looked at between services, so a request to stop can go unnoticed for about
// kIdleWaitSeconds when nothing arrives.
void RoomServer::Run(const std::atomic<bool>& stop) {
    while (!stop.load())
        (void)Serve(kIdleWaitSeconds);
    Shutdown();
}

void RoomServer::Shutdown() {
    ReleaseHeld();
    if (!host || peers.empty()) return;
    for (auto& [link, peer] : peers) {
        if (peer.peer) enet_peer_disconnect(peer.peer, static_cast<uint32_t>(DisconnectReason::ServerShutdown));
    }
    enet_host_flush(host);
    rt::net::wire::SendGathered(host);
    if (streams) streams->CloseAll(rt::net::CloseCodeOf(DisconnectReason::ServerShutdown));
    // Give the goodbyes a moment to be acknowledged; peers that do not answer are reset.
    ENetEvent event;
    for (int i = 0; i < 20 && enet_host_service(host, &event, 10) >= 0; ++i) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
    for (auto& [link, peer] : peers) {
        if (peer.peer) enet_peer_reset(peer.peer);
    }
    peers.clear();
    streamLinks.clear();
    rooms.clear();
    roomsOfAddress.clear();
    roomMaker.clear();
}

int RoomServer::Serve(double maxWaitSeconds) {
    const double entered = Now();
    const double until = entered + std::max(0.0, maxWaitSeconds);
    if (backlog || rt::net::wire::HoldsArrivals(host)) {
        // ENet holds events from the last read, or the sealed layer datagrams it read: no datagram will announce
        // them.
    } else if (promptServices.TokensAt(Now()) >= 1.0) {
        // Light load: the first datagram is served the moment it arrives, its answers sent straight away.
        WaitForDatagram(until);
    } else {
        // Busy: whatever arrives until the end of the tick is handled together, and its answers leave together,
        // instead of ENet passing over every peer for each datagram.
        const double tickEnd = std::min(until, lastService + kTickSeconds);
        std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, tickEnd - Now())));
    }
    lastService = Now();
    figures.waitSeconds += lastService - entered;
    (void)promptServices.Take(lastService);
    const int handled = HandleArrivals();
    if (directory) {
        directory->Poll(Now());
        TakeInFleet();
    }
    Tick();
    PublishRoomChanges();
    if (directory) ReportToFleet(false);
    ReleaseHeld();
    enet_host_flush(host);
    rt::net::wire::SendGathered(host);  // what the pass sent leaves together
    if (streams) streams->Flush();
    return handled;
}

void RoomServer::WaitForDatagram(double until) const {
    const double wait = std::max(0.0, until - Now());
    const auto seconds = static_cast<time_t>(wait);
    if (streams) return streams->Wait(host->socket, wait);  // ENet's socket is one of the stream host's waits
    const timespec timeout{seconds, static_cast<long>((wait - static_cast<double>(seconds)) * 1e9)};
    pollfd socket{host->socket, POLLIN, 0};
    (void)ppoll(&socket, 1, &timeout, nullptr);  // a timeout or an interruption just runs the timers early
}

int RoomServer::HandleArrivals() {
    ENetEvent event;
    constexpr int kBudget = 4096;  // events handled per service, so that timers still run under load
    int handled = 0;
    // A socket read takes up to 256 datagrams; only after a big read is another one worth its pass over every peer.
    int socketReads = 8;
    int sinceRead = 0;
    // A service ends after a few milliseconds of work whatever is left, so that what it answered leaves (the flush
    // at its end) before costly requests behind it are handled.
    const double deadline = Now() + kServiceWorkSeconds;
    int got = enet_host_service(host, &event, 0);
    while (got > 0 && handled < kBudget && (handled % 4 != 3 || Now() < deadline)) {
        Dispatch(event);
        ++handled;
        ++sinceRead;
        got = enet_host_check_events(host, &event);
        if (got == 0 && sinceRead >= 128 && socketReads-- > 0) {
            sinceRead = 0;
            got = enet_host_service(host, &event, 0);
        }
    }
    backlog = got > 0;
    if (backlog) Dispatch(event);  // already taken from ENet's queue
    if (streams) HandleStreamEvents(handled, deadline);
    return handled;
}

// Routes one ENet event. Handlers may mark a peer as closing but do not erase it; entries leave
// `peers` in OnDisconnect and Shutdown, so the Peer reference given to OnReceive stays valid
// throughout.
void RoomServer::Dispatch(const ENetEvent& event) {
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            OnConnect(event.peer, event.data);
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            const auto it = peers.find(LinkOf(event.peer));
            if (it != peers.end()) {
                OnReceive(it->second,
                          std::string_view(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength),
                          event.channelID);
            }
            // Freed whether or not the peer was known. The view passed to OnReceive points into
            // this packet, so nothing may keep it beyond that call; relays copy the bytes into
            // packets of their own.
            enet_packet_destroy(event.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
            OnDisconnect(event.peer, event.data);
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
    }
}

void RoomServer::OnConnect(ENetPeer* enetPeer, uint32_t data) {
    if (const std::optional<DisconnectReason> refusal = DoorRefusal(data, enetPeer->address.host)) {
        enet_peer_disconnect(enetPeer, static_cast<uint32_t>(*refusal));
        return;
    }
    Peer& peer = AddPeer(enetPeer->address.host, enetPeer->address.port);
    enetPeer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(peer.link));
    enet_peer_timeout(enetPeer, 0, options.peerTimeoutMs, options.peerTimeoutMs);
    // States and per-frame calls are a few small datagrams a second, which never congest a link: ENet's throttle
    // would drop them whenever round trips vary, as they do when acknowledgements wait for the next datagram to
    // their peer (the sealed layer holds them up to 16 ms). Both ends keep sending them at the full rate.
    enet_peer_throttle_configure(enetPeer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION,
                                 0);
    peer.peer = enetPeer;
}

std::optional<DisconnectReason> RoomServer::DoorRefusal(uint32_t version, uint32_t address) {
    size_t pending = 0;
    size_t pendingHere = 0;  // from the same address
    size_t here = 0;         // every connection from the address, whichever transport
    for (const auto& [link, peer] : peers) {
        if (peer.closing) continue;  // peers being disconnected hold no place
        here += peer.address == address ? 1 : 0;
        if (peer.ready) continue;
        ++pending;
        if (peer.address == address) ++pendingHere;
    }
    // Refusals at the door are counted, not logged: a flood of handshakes would otherwise flood the journal.
    if (version != rt::net::kProtocolVersion) {
        ++figures.kicks[static_cast<size_t>(KickReason::VersionMismatch)];
        return DisconnectReason::VersionMismatch;
    }
    // ENet bounds its own connections; these bounds also count the other transport's.
    if (pending >= rt::net::kMaxPendingPeers || pendingHere >= rt::net::kMaxPendingPeersPerAddress ||
        peers.size() >= options.maxPeers || here >= options.maxPeersPerAddress) {
        ++figures.kicks[static_cast<size_t>(KickReason::ServerFull)];
        return DisconnectReason::ServerFull;
    }
    return std::nullopt;
}

RoomServer::Peer& RoomServer::AddPeer(uint32_t address, uint16_t port) {
    const uint64_t link = nextLink++;
    Peer& peer = peers[link];
    peer.link = link;
    peer.connectedAt = Now();
    peer.address = address;
    peer.port = port;
    return peer;
}

void RoomServer::OnReceive(Peer& peer, std::string_view bytes, uint8_t channel) {
    ++figures.messagesIn;
    figures.bytesIn += bytes.size();
    if (peer.closing) return;
    // States and calls made every frame have budgets of their own, taken before decoding (an array's type is its
    // second byte; bytes that lie about it are refused by the decoder); requests and pings are told apart once
    // decoded.
    if (channel == 1) {
        const bool frameCall =
            bytes.size() > 1 && static_cast<uint8_t>(bytes[1]) == static_cast<uint8_t>(MsgType::FrameCall);
        if (!(frameCall ? peer.frameCalls : peer.syncs).Take(Now()))
            return Kick(peer, DisconnectReason::Flood,
                        frameCall ? "too many calls made every frame" : "too many states");
        // The most frequent messages of all: in their plain form checked and relayed straight from their bytes.
        if (peer.ready) {
            if (const std::optional<int> view =
                    rt::net::ReadArrayView(bytes, frameCall ? MsgType::FrameCall : MsgType::Sync)) {
                return frameCall ? RelayFrameCall(peer, *view, bytes, nullptr) : RelaySync(peer, *view, bytes, nullptr);
            }
        }
    }
    if (channel == 0 && peer.ready) {
        // Calls are the most frequent reliable message: one in its plain form is checked and relayed straight from
        // its bytes, and a buffered one kept as those bytes. Anything else takes the general decoder.
        if (const std::optional<rt::net::RpcWire> call = rt::net::ReadRpc(bytes)) {
            if (!TakeCallToken(peer)) return Kick(peer, DisconnectReason::Flood, "too many messages");
            return RelayCall(peer, *call);
        }
    }
    rt::net::DecodeResult decoded = rt::net::Decode(bytes, rt::net::Direction::ToServer);
    if (!decoded.message) return Kick(peer, DisconnectReason::Malformed, decoded.error);
    const Message& message = *decoded.message;
    if (rt::net::ChannelOf(message.type) != channel) return Kick(peer, DisconnectReason::Malformed, "wrong channel");
    if (channel == 0) {
        const bool taken = message.type == MsgType::Ping  ? peer.pings.Take(Now())
                           : message.type == MsgType::Rpc ? TakeCallToken(peer)
                                                          : peer.requests.Take(Now());
        if (!taken) return Kick(peer, DisconnectReason::Flood, "too many messages");
    }
    if (!peer.ready) {
        if (message.type != MsgType::Hello) return Kick(peer, DisconnectReason::Malformed, "expected a hello");
        if (message.body[field::app.key].get<std::string>() != rt::net::kApplicationName)
            return Kick(peer, DisconnectReason::BadIdentity, "not this application");
        peer.ready = true;
        reportDue = true;  // the load changed
        peer.nickname = message.body[field::nick.key].get<std::string>();
        ++figures.connections;
        Say("peer " + std::to_string(peer.link) + " connected from " + AddressText(peer) +
            (peer.stream ? " over WebSocket" : "") + " as \"" + peer.nickname + "\"");
        SendTo(peer, MsgType::Welcome, {{field::time.key, Now()}});
        return;
    }
    if (message.type == MsgType::Sync)
        return RelaySync(peer, message.body[field::view.key].get<int>(), bytes, &message);
    if (message.type == MsgType::FrameCall)
        return RelayFrameCall(peer, message.body[field::view.key].get<int>(), bytes, &message);
    HandleCharged(peer, message);
}

TokenBucket& RoomServer::AddressCost(uint32_t address) {
    return addressCosts.try_emplace(address, rt::net::kAddressCostBytesPerSecond, rt::net::kAddressCostBurstBytes)
        .first->second;
}

void RoomServer::HandleCharged(Peer& peer, const Message& message) {
    const double now = Now();
    TokenBucket& ofAddress = AddressCost(peer.address);
    if (peer.cost.TokensAt(now) <= 0.0 || ofAddress.TokensAt(now) <= 0.0) return CutOff(peer);
    chargedLink = peer.link;
    chargedBytes = 0;
    Handle(peer, message);
    chargedLink = 0;
    if (chargedBytes == 0) return;
    const auto spent = static_cast<double>(chargedBytes);
    const bool peerLeft = peer.cost.Spend(spent, now);
    const bool addressLeft = ofAddress.Spend(spent, now);
    if (!peer.closing && (!peerLeft || !addressLeft)) CutOff(peer);
}

void RoomServer::CutOff(Peer& peer) {
    // At once, not after what is queued for it: a peer that asks for more than it reads would keep it all here.
    Say("disconnecting peer " + std::to_string(peer.link) + ": requests that cost the server too much");
    if (!peer.room.empty()) LeaveRoom(peer, false, false);
    waiting.erase(peer.link);
    if (peer.ready) reportDue = true;
    Disconnect(peer, DisconnectReason::Flood, true);
    peers.erase(peer.link);  // `peer` is gone from here on
}

void RoomServer::TrimMemory(double now) {
    if (now - lastTrim < 2.0) return;
    lastTrim = now;
    // Budgets of addresses that have recovered are forgotten: a full one is what a new one would be.
    std::erase_if(addressCosts,
                  [&](const auto& entry) { return entry.second.TokensAt(now) >= rt::net::kAddressCostBurstBytes; });
    (void)malloc_trim(0);
}

void RoomServer::RelaySync(Peer& peer, int view, std::string_view bytes, const Message* decoded) {
    if (!peer.inRoom) return SendError(peer, ErrorCode::NotInRoom, MsgType::Sync);
    if (const auto error = peer.inRoom->SyncReceivers(peer.actor, view, relayReceivers))
        return SendError(peer, *error, MsgType::Sync);
    if (relayReceivers.empty()) return;
    // The state was checked field by field; its bytes are relayed with the sender appended.
    const std::vector<uint8_t> event = rt::net::SyncEventFromSync(bytes, peer.actor);
    if (event.empty()) {
        // Valid, but packed unusually (say a wider array header): the general path re-encodes it.
        if (decoded) (void)peer.inRoom->Handle(peer.actor, *decoded);
        return;
    }
    SendRelayed(event, 1);
}

void RoomServer::RelayCall(Peer& peer, const rt::net::RpcWire& call) {
    if (!peer.inRoom) return SendError(peer, ErrorCode::NotInRoom, MsgType::Rpc);
    if (const auto error = peer.inRoom->CallReceivers(peer.actor, call.view, call.echo, relayReceivers))
        return SendError(peer, *error, MsgType::Rpc);
    if (relayReceivers.empty() && !call.buffered) return;
    std::vector<uint8_t> event = rt::net::RpcEventBytes(call, peer.actor);
    if (event.size() > rt::net::kMaxDatagramBytes) {
        Say("dropped an outgoing message that does not fit a datagram");
        return;
    }
    if (!relayReceivers.empty()) SendRelayed(event, 0);
    // A full buffer keeps no more calls for later joiners; the members present still got this one, and the sender
    // hears that it was not kept.
    if (call.buffered) {
        if (const auto error =
                peer.inRoom->KeepCall(peer.actor, call.view, call.name, call.keepSeconds, std::move(event)))
            SendError(peer, *error, MsgType::Rpc);
    }
}

void RoomServer::RelayFrameCall(Peer& peer, int view, std::string_view bytes, const Message* decoded) {
    // To the others only: the caller ran its own copy when it made the call.
    if (!peer.inRoom) return SendError(peer, ErrorCode::NotInRoom, MsgType::FrameCall);
    if (const auto error = peer.inRoom->CallReceivers(peer.actor, view, false, relayReceivers))
        return SendError(peer, *error, MsgType::FrameCall);
    if (relayReceivers.empty()) return;
    std::vector<uint8_t> event = rt::net::FrameCallEventFromFrameCall(bytes, peer.actor);
    if (event.empty() && decoded) {
        // Valid, but packed unusually (say a wider array header): encoded afresh.
        Json body = decoded->body;
        body[field::sender.key] = peer.actor;
        event = rt::net::Encode(Message{MsgType::FrameCallEvent, std::move(body)});
    }
    if (event.empty() || event.size() > rt::net::kMaxDatagramBytes) {
        Say("dropped an outgoing message that does not fit a datagram");
        return;
    }
    SendRelayed(event, 1);
}

void RoomServer::CreditAnswers(Room& room, int caller, int view) {
    // The members a buffered call reached (a replay to a newcomer gives nothing: nobody answers history at once).
    if (room.CallReceivers(caller, view, false, relayReceivers)) return;
    for (const uint64_t link : relayReceivers) {
        if (const auto it = peers.find(link); it != peers.end()) it->second.answers.Give(1.0, Now());
    }
}

bool RoomServer::TakeCallToken(Peer& peer) {
    const double now = Now();
    return peer.requests.Take(now) || peer.answers.Take(now);
}

void RoomServer::SendRelayed(const std::vector<uint8_t>& bytes, uint8_t channel) {
    // Only calls are relayed on channel 0, and on channel 1 calls made every frame are told from states by their
    // type (the second byte): each receiver of a call may answer it.
    const bool call = channel == 0 || (bytes.size() > 1 && bytes[1] == static_cast<uint8_t>(MsgType::FrameCallEvent));
    SendBytes(relayReceivers, bytes, channel, call);
}

void RoomServer::SendBytes(std::span<const uint64_t> links, const std::vector<uint8_t>& bytes, uint8_t channel,
                           bool answerable) {
    // One packet for every receiver; ENet frees it after the last send.
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
    const double now = answerable ? Now() : 0.0;
    for (const uint64_t link : links) {
        if (Peer* peer = Hold(link, channel, packet); peer && answerable) peer->answers.Give(1.0, now);
    }
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

RoomServer::Peer* RoomServer::Hold(uint64_t link, uint8_t channel, ENetPacket* packet) {
    const auto it = peers.find(link);
    if (it == peers.end() || it->second.closing) return nullptr;
    ++packet->referenceCount;  // ours until ReleaseHeld hands it to ENet
    held.push_back({link, channel, packet});
    // What a request costs is what it made the server send to its peer, whenever that leaves.
    if (link == chargedLink) chargedBytes += packet->dataLength;
    ++figures.messagesOut;
    figures.bytesOut += packet->dataLength;
    return &it->second;
}

void RoomServer::ReleaseHeld() {
    for (const HeldSend& send : held) {
        --send.packet->referenceCount;
        const auto it = peers.find(send.link);
        if (it != peers.end() && !it->second.closing) Transmit(it->second, send.channel, send.packet);
        if (send.packet->referenceCount == 0) enet_packet_destroy(send.packet);
    }
    held.clear();
}

void RoomServer::Handle(Peer& peer, const Message& message) {
    switch (message.type) {
        case MsgType::Hello:
            return Kick(peer, DisconnectReason::Malformed, "second hello");
        case MsgType::Ping:
            return SendTo(
                peer, MsgType::Pong,
                {{field::clientTime.key, message.body[field::clientTime.key]}, {field::serverTime.key, Now()}});
        case MsgType::JoinLobby:
            peer.inLobby = true;
            SendTo(peer, MsgType::LobbyJoined, Json::object());
            return SendRoomList(peer);
        case MsgType::LeaveLobby:
            peer.inLobby = false;
            return;
        case MsgType::SetNickname:
            peer.nickname = message.body[field::nick.key].get<std::string>();
            if (peer.inRoom) peer.inRoom->SetNickname(peer.actor, peer.nickname);
            return;
        case MsgType::CreateRoom:
            return HandleCreate(peer, message);
        case MsgType::JoinRoom:
            return HandleJoin(peer, message);
        case MsgType::RejoinRoom:
            return HandleRejoin(peer, message);
        case MsgType::LeaveRoom:
            if (peer.room.empty()) return SendError(peer, ErrorCode::NotInRoom, message.type);
            return LeaveRoom(peer, true);
        default:
            break;
    }
    Room* room = peer.inRoom;
    if (!room) return SendError(peer, ErrorCode::NotInRoom, message.type);
    if (const auto error = room->Handle(peer.actor, message)) SendError(peer, *error, message.type);
    if (message.type == MsgType::SetRoomFlags) dirtyRooms.insert(peer.room);
    if (message.type == MsgType::Rpc) CreditAnswers(*room, peer.actor, message.body["view"].get<int>());
}

void RoomServer::HandleCreate(Peer& peer, const Message& message) {
    if (!peer.room.empty() || waiting.contains(peer.link))
        return SendJoinFailed(peer, ErrorCode::AlreadyInRoom, "already in a room");
    const auto name = message.body[field::room.key].get<std::string>();
    if (FindRoom(name)) return SendJoinFailed(peer, ErrorCode::RoomExists, "a room named \"" + name + "\" exists");
    if (directory) return FleetCreate(peer, message);
    if (draining) return SendJoinFailed(peer, ErrorCode::Draining, ErrorText(ErrorCode::Draining));
    CreateHere(peer, message);
}

void RoomServer::CreateHere(Peer& peer, const Message& message) {
    const auto name = message.body[field::room.key].get<std::string>();
    if (FindRoom(name)) return SendJoinFailed(peer, ErrorCode::RoomExists, "a room named \"" + name + "\" exists");
    if (rooms.size() >= options.maxRooms) return SendJoinFailed(peer, ErrorCode::TooManyRooms, "too many rooms");
    if (roomsOfAddress[peer.address] >= rt::net::kMaxRoomsPerAddress)
        return SendJoinFailed(peer, ErrorCode::TooManyRooms, "too many rooms made from your address");
    RoomSettings settings{name, message.body[field::listed.key].get<bool>(), message.body[field::open.key].get<bool>(),
                          message.body[field::max.key].get<int>()};
    auto room = std::make_unique<Room>(
        std::move(settings), [this](std::span<const uint64_t> links, const Message& m) { SendLinks(links, m); },
        [this](std::span<const uint64_t> links, const std::vector<uint8_t>& bytes, uint8_t channel) {
            SendBytes(links, bytes, channel);
        });
    Room& created = *room;
    rooms.emplace(name, std::move(room));
    ++roomsOfAddress[peer.address];
    roomMaker[name] = peer.address;
    ++figures.roomsOpened;
    Say("room \"" + name + "\" opened by peer " + std::to_string(peer.link));
    EnterRoom(peer, created, created.Join(peer.link, peer.nickname, NewSecret()));
}

void RoomServer::HandleJoin(Peer& peer, const Message& message) {
    if (!peer.room.empty() || waiting.contains(peer.link))
        return SendJoinFailed(peer, ErrorCode::AlreadyInRoom, "already in a room");
    const auto name = message.body[field::room.key].get<std::string>();
    if (directory && message.body.contains(field::seat.key)) return AdmitSeat(peer, message);
    Room* room = FindRoom(name);
    if (!room && directory) {
        if (const auto elsewhere = fleetRooms.find(name); elsewhere != fleetRooms.end())
            return FleetJoin(peer, message, elsewhere->second.server);
    }
    if (!room) return SendJoinFailed(peer, ErrorCode::NoSuchRoom, "no room named \"" + name + "\"");
    if (draining) return SendJoinFailed(peer, ErrorCode::Draining, ErrorText(ErrorCode::Draining));
    JoinHere(peer, *room);
}

void RoomServer::JoinHere(Peer& peer, Room& room) {
    if (const auto refusal = room.JoinRefusal()) return SendJoinFailed(peer, *refusal, ErrorText(*refusal));
    EnterRoom(peer, room, room.Join(peer.link, peer.nickname, NewSecret()));
}

void RoomServer::HandleRejoin(Peer& peer, const Message& message) {
    if (!peer.room.empty()) return SendJoinFailed(peer, ErrorCode::AlreadyInRoom, "already in a room");
    const auto name = message.body[field::room.key].get<std::string>();
    const int actor = message.body[field::actor.key].get<int>();
    Room* room = FindRoom(name);
    const std::optional<uint64_t> replaced =
        room ? room->Rejoin(actor, message.body[field::secret.key].get<std::string>(), peer.link) : std::nullopt;
    if (!replaced) return SendJoinFailed(peer, ErrorCode::BadRejoin, "cannot rejoin \"" + name + "\"");
    if (*replaced != 0) {
        // The member's old connection has not timed out yet: it is replaced by this one.
        if (auto it = peers.find(*replaced); it != peers.end()) {
            it->second.room.clear();
            it->second.inRoom = nullptr;
            Kick(it->second, DisconnectReason::Replaced, "replaced by a rejoin");
        }
    }
    EnterRoom(peer, *room, actor);
}

// Records the membership on the peer's side once the room has accepted it. Lobby updates stop
// while it is in the room, and whether it was in the lobby is remembered for LeaveRoom.
void RoomServer::EnterRoom(Peer& peer, Room& room, int actor) {
    peer.room = room.Name();
    peer.inRoom = &room;
    peer.actor = actor;
    peer.lobbyBeforeRoom = peer.inLobby;
    peer.inLobby = false;
    dirtyRooms.insert(peer.room);
}

// Ends a membership for good. The order matters: the room is told while the pointer is still
// valid, the pointer is cleared before an empty room is destroyed, and the name is cleared last
// because both the lobby update and the removal use it.
void RoomServer::LeaveRoom(Peer& peer, bool tellLeaver, bool onPurpose) {
    if (peer.inRoom) peer.inRoom->Leave(peer.actor, tellLeaver, onPurpose);
    dirtyRooms.insert(peer.room);
    peer.inRoom = nullptr;
    RemoveRoomIfEmpty(peer.room);
    peer.room.clear();
    peer.actor = 0;
    if (tellLeaver && peer.lobbyBeforeRoom) {
        // Back in the lobby it came from: the list as it is now, and its changes from here on.
        peer.lobbyBeforeRoom = false;
        peer.inLobby = true;
        SendRoomList(peer);
    }
}

void RoomServer::OnDisconnect(ENetPeer* enetPeer, uint32_t data) {
    const auto it = peers.find(LinkOf(enetPeer));
    if (it != peers.end()) Gone(it->second, data);
}

void RoomServer::Gone(Peer& peer, uint32_t data) {
    if (!peer.room.empty()) {
        if (data == rt::net::kGoodbye || peer.closing) {
            LeaveRoom(peer, false);
        } else if (Room* room = peer.inRoom) {
            // The link dropped: the member keeps its place for the rejoin window.
            room->GoAway(peer.actor, Now());
            dirtyRooms.insert(peer.room);
        }
    }
    waiting.erase(peer.link);
    if (peer.ready) {
        reportDue = true;  // the load changed
        Say("peer " + std::to_string(peer.link) + " disconnected" +
            (data == rt::net::kGoodbye || peer.closing ? "" : " (the link dropped)"));
    }
    if (peer.peer) peer.peer->data = nullptr;
    if (peer.stream) streamLinks.erase(peer.stream);
    peers.erase(peer.link);  // `peer` is gone from here on
}

void RoomServer::Transmit(Peer& peer, uint8_t channel, ENetPacket* packet) {
    if (peer.peer) {
        enet_peer_send(peer.peer, channel, packet);
        return;
    }
    streams->Send(peer.stream, channel, std::span<const uint8_t>(packet->data, packet->dataLength));
}

void RoomServer::Disconnect(Peer& peer, DisconnectReason reason, bool now) {
    if (peer.peer) {
        if (!now) return enet_peer_disconnect(peer.peer, static_cast<uint32_t>(reason));
        enet_peer_disconnect_now(peer.peer, static_cast<uint32_t>(reason));
        peer.peer->data = nullptr;
        return;
    }
    streams->Close(peer.stream, rt::net::CloseCodeOf(reason), now);
    if (now) streamLinks.erase(peer.stream);
}

std::string RoomServer::AddressText(const Peer& peer) const {
    ENetAddress address{};
    address.host = peer.address;
    address.port = peer.port;
    return EnetAddressText(address);
}

void RoomServer::Kick(Peer& peer, DisconnectReason reason, std::string_view why) {
    // Once per peer: a flooding peer is disconnected at its first message over the budget and ignored after.
    ++figures.kicks[static_cast<size_t>(KickReasonOf(reason))];
    Say("disconnecting peer " + std::to_string(peer.link) + " (" + AddressText(peer) + "): " + std::string(why),
        reason == DisconnectReason::Replaced ? LogPriority::Info : LogPriority::Notice);
    if (!peer.room.empty()) LeaveRoom(peer, false, false);
    waiting.erase(peer.link);
    peer.closing = true;
    Disconnect(peer, reason);
}

void RoomServer::Tick() {
    const double now = Now();
    if (now - lastTick < 0.1) return;
    lastTick = now;
    for (auto& [link, peer] : peers) {
        if (!peer.ready && !peer.closing && now - peer.connectedAt > rt::net::kHelloTimeoutSeconds)
            Kick(peer, DisconnectReason::HelloTimeout, "no hello in time");
    }
    ExpireWaits(now);
    TrimMemory(now);
    std::vector<std::string> names;
    for (const auto& [name, room] : rooms) {
        const int before = room->MemberCount();
        room->ExpireAway(now, options.rejoinSeconds);
        room->ForgetStaleCalls(now);
        if (room->MemberCount() != before) names.push_back(name);
    }
    for (const auto& name : names) {
        dirtyRooms.insert(name);
        RemoveRoomIfEmpty(name);
    }
}

void RoomServer::RemoveRoomIfEmpty(const std::string& name) {
    const auto it = rooms.find(name);
    if (it == rooms.end() || it->second->MemberCount() != 0) return;
    rooms.erase(it);
    Say("room \"" + name + "\" closed");
    ForgetRoom(name);
}

void RoomServer::ForgetRoom(const std::string& name) {
    if (const auto maker = roomMaker.find(name); maker != roomMaker.end()) {
        if (const auto count = roomsOfAddress.find(maker->second);
            count != roomsOfAddress.end() && --count->second == 0)
            roomsOfAddress.erase(count);
        roomMaker.erase(maker);
    }
    // Its name is free again across the fleet.
    if (directory) directory->Release(name);
    reportDue = true;
}

Room* RoomServer::FindRoom(const std::string& name) {
    // An empty name stands for no room, as it does in Peer::room.
    if (name.empty()) return nullptr;
    const auto it = rooms.find(name);
    return it == rooms.end() ? nullptr : it->second.get();
}

void RoomServer::SendTo(Peer& peer, MsgType type, Json body) {
    SendLinks(std::span<const uint64_t>(&peer.link, 1), Message{type, std::move(body)});
}

void RoomServer::SendLinks(std::span<const uint64_t> links, const Message& message) {
    const std::vector<uint8_t> bytes = rt::net::Encode(message);
    if (bytes.empty()) {
        Say("dropped an outgoing message that does not fit a datagram");
        return;
    }
    const int channel = rt::net::ChannelOf(message.type);
    // One packet shared by every receiver: ENet counts its references and frees it after the last send.
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
    for (const uint64_t link : links)
        Hold(link, static_cast<uint8_t>(channel), packet);
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void RoomServer::SendError(Peer& peer, ErrorCode code, MsgType about) {
    SendTo(peer, MsgType::Error,
           {{field::code.key, static_cast<int>(code)},
            {field::about.key, static_cast<int>(about)},
            {field::text.key, ErrorText(code)}});
}

void RoomServer::SendJoinFailed(Peer& peer, ErrorCode code, std::string text) {
    if (text.size() > rt::net::kMaxErrorTextBytes) text = ErrorText(code);
    SendTo(peer, MsgType::JoinFailed, {{field::code.key, static_cast<int>(code)}, {field::text.key, text}});
}

namespace {

Json ListingJson(const RoomListing& listing, bool removed) {
    return {{field::room.key, listing.name},
            {field::count.key, listing.count},
            {field::max.key, listing.maxMembers},
            {field::open.key, listing.open},
            {field::removed.key, removed}};
}

}  // namespace

void RoomServer::SendRoomList(Peer& peer) {
    // The list is today's, not the lobby's last published one; a listing it shows before its publication is
    // remembered, so that its removal reaches this peer even if the lobby never heard of the room.
    Json batch = Json::array();
    bool first = true;
    auto flush = [&] {
        SendTo(peer, MsgType::RoomList, {{field::full.key, first}, {field::rooms.key, batch}});
        first = false;
        batch = Json::array();
    };
    auto add = [&](const std::string& name) {
        const std::optional<RoomListing> listing = ListingOf(name);
        if (!listing) return;
        if (const auto published = publishedRooms.find(name);
            published == publishedRooms.end() || !(published->second == *listing))
            shownEarly[name] = *listing;
        batch.push_back(ListingJson(*listing, false));
        if (batch.size() == rt::net::kMaxRoomsPerListMessage) flush();
    };
    for (const auto& [name, room] : rooms)
        add(name);
    for (const auto& [name, held] : fleetRooms) {
        if (!rooms.contains(name)) add(name);
    }
    if (first || !batch.empty()) flush();
}

void RoomServer::PublishRoomChanges() {
    // Coalesced: however often rooms change, the lobby hears of it at most once in kLobbyUpdateSeconds.
    if (dirtyRooms.empty() || Now() - lastPublish < rt::net::kLobbyUpdateSeconds) return;
    lastPublish = Now();
    Json changes = Json::array();
    for (const auto& name : dirtyRooms) {
        const std::optional<RoomListing> listing = ListingOf(name);
        const auto published = publishedRooms.find(name);
        if (listing) {
            if (published != publishedRooms.end() && published->second == *listing) continue;
            publishedRooms[name] = *listing;
            changes.push_back(ListingJson(*listing, false));
        } else if (published != publishedRooms.end()) {
            changes.push_back(ListingJson(published->second, true));
            publishedRooms.erase(published);
        } else if (const auto early = shownEarly.find(name); early != shownEarly.end()) {
            changes.push_back(ListingJson(early->second, true));
        }
    }
    dirtyRooms.clear();
    shownEarly.clear();
    reportDue = true;
    for (size_t start = 0; start < changes.size(); start += rt::net::kMaxRoomsPerListMessage) {
        Json batch = Json::array();
        for (size_t i = start; i < changes.size() && i < start + rt::net::kMaxRoomsPerListMessage; ++i)
            batch.push_back(changes[i]);
        for (auto& [link, peer] : peers) {
            if (peer.inLobby && !peer.closing)
                SendTo(peer, MsgType::RoomList, {{field::full.key, false}, {field::rooms.key, batch}});
        }
    }
}

// Makes the secret a member must show to rejoin: 8 words of 4 characters each, 32 hex digits. Each
// digit is the low half of one byte of the word, lowest byte first, so 0x12345678 gives "8642".
std::string RoomServer::NewSecret() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string secret;
    for (int i = 0; i < 8; ++i) {
        const uint32_t word = entropy();
        for (int k = 0; k < 4; ++k)
            secret.push_back(kHex[(word >> (k * 8)) & 0xF]);
    }
    return secret;
}

}  // namespace rooms
