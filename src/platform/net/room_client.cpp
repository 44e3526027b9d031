#include "platform/net/room_client.h"

#include "platform/core/runtime.h"
#include "platform/net/address.h"
#include "platform/net/protocol/rpc_wire.h"

namespace rt {
namespace field = net::field;

using net::LocalSeconds;
using net::MsgType;
using Json = nlohmann::json;

void RoomClient::UseTransports(net::TransportFactory factory) {
    options.transport = factory;
    link.factory = factory ? std::move(factory) : net::TransportFactory(net::MakeBuildTransport);
    link.transport = link.factory();
}

std::string RoomClient::ReasonText(uint32_t reason) {
    if (reason == net::kServerKeyRefused) return net::kServerKeyRefusedText;
    switch (static_cast<net::DisconnectReason>(reason)) {
        case net::DisconnectReason::None:
            return "the connection was lost";
        case net::DisconnectReason::VersionMismatch:
            return RoomClient::kVersionMismatchText;
        case net::DisconnectReason::BadIdentity:
            return "the server refused this application";
        case net::DisconnectReason::HelloTimeout:
            return "the handshake took too long";
        case net::DisconnectReason::Malformed:
            return "the server refused a malformed message";
        case net::DisconnectReason::Flood:
            return "too many messages";
        case net::DisconnectReason::ServerFull:
            return "the server is full";
        case net::DisconnectReason::ServerShutdown:
            return "the server shut down";
        case net::DisconnectReason::Replaced:
            return "this member connected again elsewhere";
    }
    return "disconnected (reason " + std::to_string(reason) + ")";
}

RoomClient::RoomClient(Runtime* runtime, RoomClientOptions options)
    : runtime(runtime),
      options(std::move(options)),
      link(this->options.transport),
      rebuild(this->options.link),
      listeners(runtime) {}

// The transport says goodbye at once on destruction; the hosted server stops after it.
RoomClient::~RoomClient() = default;

bool RoomClient::ConnectUsingSettings(const std::string& version) {
    return Connect(net::DefaultRoomAddress(runtime ? runtime->Environment("ROOMS") : std::nullopt), version);
}

bool RoomClient::Connect(const std::string& given, const std::string& version) {
    const std::optional<net::RoomAddress> parsed = net::ParseRoomAddress(given);
    if (!parsed || version.size() > net::kMaxAppFieldBytes || !net::IsCleanUtf8(version)) return false;
    const std::string& target = parsed->address;
    // A key given with the address is pinned for it; else the options' one, else the first key seen is trusted.
    const std::string& key = parsed->key.empty() ? options.serverKey : parsed->key;
    if (!key.empty() && !net::PinServerKey(*net::ParseHostPort(target), key)) return false;
    if (state != RoomClientState::Disconnected) Disconnect();
    AbandonMove(true);
    rebuild.watch.Stop();
    rebuild.held.clear();
    roomLost.reset();
    link.address = target;
    link.appVersion = version;
    link.attempt = 0;
    link.portTaken = false;
    return StartConnect();
}

bool RoomClient::CanHost() const {
    const auto hp = net::ParseHostPort(link.address);
    return options.hostWhenNobodyAnswers && options.hostServer && net::IsLoopback(hp->host);
}

bool RoomClient::StartConnect() {
    const auto hp = net::ParseHostPort(link.address);
    link.stage = net::RoomConnection::Stage::Opening;
    if (!link.transport->Open(*hp, options.protocolVersion, options.bindAddress)) {
        state = RoomClientState::Disconnected;
        return false;
    }
    const bool probe = link.attempt == 0 && CanHost();
    link.deadline = LocalSeconds() + (probe ? options.loopbackProbeTimeout : options.connectTimeout);
    state = RoomClientState::Connecting;
    link.clock.Reset();
    return true;
}

void RoomClient::OnConnectTimeout() {
    const auto hp = net::ParseHostPort(link.address);
    ++link.attempt;
    if (link.attempt == 1 && CanHost() && !link.hosted) {
        // Nothing answers on this machine: serve the rooms ourselves, on that port.
        link.transport->Close();
        try {
            link.hosted = options.hostServer(hp->port);
        } catch (const std::exception&) {
            // Taken: either another game is starting its own server right now, or something else holds the port.
            link.portTaken = true;
        }
        StartConnect();
        return;
    }
    link.transport->Close();
    state = RoomClientState::Disconnected;
    const std::string reason = link.portTaken && !link.hosted ? "port " + std::to_string(hp->port) +
                                                                    " is taken by something that is not a room server"
                                                              : "no room server answers at " + link.address;
    link.pendingRejoin.reset();
    Notify([&](RoomListener& l) {
        if (l.disconnected) l.disconnected(reason);
    });
}

void RoomClient::Disconnect() {
    roomLost.reset();
    if (state == RoomClientState::Disconnected) return;
    rebuild.watch.Stop();
    rebuild.announced = false;
    // The server treats the goodbye as leaving the room; it goes out without holding up this frame.
    AbandonMove(true);
    link.transport->Goodbye();
    roomRequest.reset();
    const bool wasInRoom = InRoom();
    ResetRoom(true);
    inLobby = false;
    state = RoomClientState::Disconnected;
    deferred.push_back([this, wasInRoom] {
        if (wasInRoom)
            Notify([](RoomListener& l) {
                if (l.leftRoom) l.leftRoom();
            });
        Notify([](RoomListener& l) {
            if (l.disconnected) l.disconnected("disconnected");
        });
    });
}

void RoomClient::DropWithoutGoodbye() {
    rebuild.watch.Stop();
    rebuild.announced = false;
    AbandonMove(false);
    link.transport->Close();
    roomRequest.reset();
    ResetRoom(false);
    inLobby = false;
    state = RoomClientState::Disconnected;
}

bool RoomClient::Rejoin(const RejoinTicket& ticket) {
    if (ticket.actor == 0 || !Connect(ticket.address, ticket.appVersion)) return false;
    link.pendingRejoin = ticket;
    return true;
}

RejoinTicket RoomClient::Ticket() const {
    if (!InRoom()) return {};
    return {link.address, link.appVersion, room.name, room.localActor, room.secret};
}

void RoomClient::Send(MsgType type, Json body) {
    if (rebuild.HoldsBack(type)) return HoldOutgoing(type, net::Encode(net::Message{type, std::move(body)}));
    if (!link.transport->Send(type, std::move(body))) ReportTooLarge();
}

void RoomClient::SendBytes(MsgType type, const std::vector<uint8_t>& bytes) {
    if (rebuild.HoldsBack(type)) return HoldOutgoing(type, bytes);
    if (!link.transport->SendBytes(type, bytes)) ReportTooLarge();
}

void RoomClient::ReportTooLarge() {
    Notify([](RoomListener& l) {
        if (l.error) l.error(static_cast<int>(net::ErrorCode::TooMany), "message too large to send");
    });
}

void RoomClient::Ping() {
    // A quick first estimate, then a steady watch: the answers keep a healthy quiet link from looking silent.
    if (const std::optional<double> sent = link.DuePing(LocalSeconds()))
        Send(MsgType::Ping, {{field::clientTime.key, *sent}});
}

void RoomClient::Poll() {
    std::vector<std::function<void()>> notifications;
    notifications.swap(deferred);
    for (auto& notify : notifications)
        notify();
    DeliverHeld();
    if (NothingToService()) {
        (void)frameCalls.TakeDue(0.0, false);  // no link: this frame's calls are dropped, as they would be below
        return;
    }
    // What this frame sends (its calls, states, a due ping) leaves together in the transport's service, before it
    // reads; answers to what arrives go with the flush at the end.
    if (link.transport->Up() && link.Welcomed() && state >= RoomClientState::Connected) Ping();
    SendWaitingStateCalls(false);
    SendFrameCalls();
    net::ClientTransport::Events events;
    events.connected = [this] {
        Send(MsgType::Hello, {{field::app.key, net::kApplicationName},
                              {field::build.key, link.appVersion},
                              {field::nick.key, nickname}});
    };
    events.received = [this](std::string_view bytes) { OnReceived(bytes); };
    events.disconnected = [this](uint32_t reason, bool wasUp) { OnTransportDisconnect(reason, wasUp); };
    link.transport->Service(events);
    DeliverStateCalls(false);
    ServiceMove();
    if (state == RoomClientState::Connecting && !link.transport->Up() && LocalSeconds() > link.deadline)
        OnConnectTimeout();
    WatchLink();
    link.transport->Flush();
}

bool RoomClient::NothingToService() const {
    // No connection, move, connect deadline, state call or link watch whose time can run out: the rest of Poll would
    // only read the clock (the client of a single-player game polls like this in every frame).
    const net::LinkWatch::Phase phase = rebuild.watch.Current();
    return link.transport->Idle() && !link.transport->Up() && !move && state != RoomClientState::Connecting &&
           stateCalls.Idle() && (phase == net::LinkWatch::Phase::Idle || phase == net::LinkWatch::Phase::Lost);
}

void RoomClient::OnReceived(std::string_view bytes) {
    if (rebuild.watch.Heard(LocalSeconds())) {
        rebuild.announced = false;
        SendHeldOutgoing();
        Notify([](RoomListener& l) {
            if (l.reconnected) l.reconnected();
        });
    }
    if (!waitingForScene) {
        // Relayed calls, the most frequent reliable message, are read without a JSON tree.
        if (std::optional<net::RpcEventWire> call = net::ReadRpcEvent(bytes)) {
            if (ReplayedCall(bytes, call->sender)) return;
            DeliverStateCalls(true);  // what the sender carried with its states came before this
            OnRpc(RpcCall{call->view, std::move(call->name), std::move(call->args), call->sender});
            return;
        }
    }
    net::DecodeResult decoded = net::Decode(bytes, net::Direction::ToClient);
    if (!decoded.message) return;  // a newer server's message this client does not know
    if (decoded.message->type == MsgType::RpcEvent &&
        ReplayedCall(bytes, decoded.message->body[field::sender.key].get<int>()))
        return;
    if (waitingForScene && decoded.message->type == MsgType::FrameCallEvent) return;  // the next one will do
    // The marker's Pong waits with the room state it follows; the clock's own Pongs are read at once.
    const bool marker = decoded.message->type == MsgType::Pong &&
                        decoded.message->body[field::clientTime.key].get<double>() == kMemberListMarker;
    // A refused rejoin ends the connection at once: held, it would come after the rejoin's marker Pong, which is
    // read at once and would settle the refused rebuild as a success.
    const bool refusedRejoin =
        decoded.message->type == MsgType::JoinFailed && rebuild.Rebuilding() && rebuild.ticket.has_value();
    if (waitingForScene && !refusedRejoin && (decoded.message->type != MsgType::Pong || marker)) {
        if (held.size() < 4096) held.push_back(std::move(*decoded.message));
    } else {
        Dispatch(*decoded.message);
    }
}

void RoomClient::OnTransportDisconnect(uint32_t reason, bool wasUp) {
    if (reason == 0 && rebuild.Rebuilding()) {
        rebuild.watch.AttemptFailed(LocalSeconds());  // refused or dropped again: the next attempt follows the backoff
        return;
    }
    if (reason == 0 && wasUp && link.Welcomed() && rebuild.Watched() && state >= RoomClientState::Connected) {
        // Dropped without a goodbye or a reason (a timeout): the watch rebuilds the link.
        rebuild.watch.Dropped(LocalSeconds());
        return;
    }
    if (state == RoomClientState::Connecting && !wasUp && reason == 0) {
        // Refused before the handshake without a reason: same as nobody answering.
        link.deadline = 0.0;
        OnConnectTimeout();
        return;
    }
    EndConnection(ReasonText(reason));
}

void RoomClient::Dump(nlohmann::json& services) const {
    static constexpr const char* kStates[] = {"disconnected", "connecting", "connected", "joining", "in room"};
    const Traffic traffic = TrafficSoFar();
    services["rooms"] = {{"state", kStates[static_cast<int>(state)]},
                         {"reconnecting", Reconnecting()},
                         {"moving", Moving()},
                         {"server", link.address},
                         {"actor", room.localActor},
                         {"master", room.masterActor},
                         {"room", room.name},
                         {"hosting", IsHosting()},
                         {"roundTrip", RoundTrip()},
                         {"bytesSent", traffic.bytesSent},
                         {"bytesReceived", traffic.bytesReceived},
                         {"datagramsSent", traffic.datagramsSent},
                         {"datagramsReceived", traffic.datagramsReceived}};
}

RoomClient::Traffic RoomClient::TrafficSoFar() const {
    Traffic traffic = link.transport->TrafficSoFar();
    if (move) traffic += move->transport->TrafficSoFar();
    return traffic;
}

double RoomClient::Time() const {
    return link.clock.ServerTime(LocalSeconds());
}

}  // namespace rt
