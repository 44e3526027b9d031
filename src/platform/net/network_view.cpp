/*
 * Gives a networked object its identity and passes calls and states between its components and the
 * room client, which is looked up on each use and may be absent. The identity comes from the scene
 * field or the clone being made in OnCreate, or later through Bind, and registration with the
 * client follows it. Outgoing calls go through the client when it is in a room and the view has an
 * identity; otherwise they go straight to Deliver, which picks the handler by name.
 */
#include "platform/net/network_view.h"

#include "platform/core/runtime.h"
#include "platform/net/room_client.h"

namespace rt {

RoomClient* NetworkView::Client() const {
    return GetRuntime().GetSystem<RoomClient>();
}

void NetworkView::OnCreate() {
    RoomClient* client = Client();
    if (sceneViewId != 0) {
        viewId = sceneViewId;
    } else if (client && client->Instantiating()) {
        // A clone made by the room client: its identity is known before the template's other hooks run.
        const NetObjectInfo& info = *client->Instantiating();
        // Bind registers the view itself, so the return below keeps it from being registered a
        // second time.
        Bind(info.view, info.owner, info.data, client->TakeSubView());
        return;
    }
    if (client && viewId != 0) client->RegisterView(*this);
}

void NetworkView::OnDestroy() {
    if (RoomClient* client = Client(); client && viewId != 0) client->UnregisterView(*this);
}

void NetworkView::Bind(int view, int ownerActor, net::NetValues instantiationData, int subView) {
    RoomClient* client = Client();
    // The old registration has to go while viewId still holds the old number, because
    // UnregisterView is handed only the view and not the identity it had.
    if (client && viewId != 0) client->UnregisterView(*this);
    viewId = view;
    owner = ownerActor;
    sub = subView;
    data = std::move(instantiationData);
    if (client && viewId != 0) client->RegisterView(*this);
}

bool NetworkView::IsMine() const {
    const RoomClient* client = Client();
    if (!client || !client->InRoom()) return true;
    if (owner == 0) return client->IsMasterClient();
    return owner == client->LocalActor();
}

std::string NetworkView::OwnerNickname() const {
    const RoomClient* client = Client();
    const RoomMember* member = client ? client->Member(owner) : nullptr;
    return member ? member->nickname : std::string();
}

void NetworkView::Rpc(const std::string& name, const net::NetValues& args, bool buffered, bool echo, int keepSeconds) {
    if (RoomClient* client = Client(); client && client->InRoom() && viewId != 0) {
        client->Rpc(viewId, name, args, buffered, echo, sub, keepSeconds);
    } else {
        Deliver(RpcCall{viewId, name, args, 0, sub});  // offline: the local copy is every copy
    }
}

void NetworkView::RpcEveryFrame(const std::string& name, const net::NetValues& args) {
    if (RoomClient* client = Client(); client && client->InRoom() && viewId != 0) {
        client->FrameCall(viewId, name, args, sub);
    } else {
        Deliver(RpcCall{viewId, name, args, 0, sub, true});
    }
}

void NetworkView::RpcWithState(const std::string& name, int keepSeconds) {
    if (RoomClient* client = Client(); client && client->InRoom() && viewId != 0) {
        client->RpcWithState(viewId, name, sub, keepSeconds);
    } else {
        Deliver(RpcCall{viewId, name, {}, 0, sub});  // offline: the local copy is every copy
    }
}

bool NetworkView::CallsWaitForState() const {
    const RoomClient* client = Client();
    return client && viewId != 0 && client->CallsWaitForState(viewId);
}

void NetworkView::OnRpc(const std::string& name, RpcHandler handler) {
    // A later registration under the same name replaces the earlier one, so a view has one handler
    // per name.
    handlers[name] = std::move(handler);
}

void NetworkView::SendSync(const SyncState& state) {
    // A state from a copy that is not the owner's is dropped without a log entry. IsMine is also
    // true outside a room, so this check alone does not keep offline states from the client.
    if (RoomClient* client = Client(); client && IsMine() && viewId != 0) client->SendSync(viewId, state);
}

void NetworkView::Deliver(const RpcCall& call) {
    const auto it = handlers.find(call.name);
    if (it == handlers.end()) {
        Logger().Error(GetObject().Path() + ": NetworkView: no handler for remote call " + call.name);
        return;
    }
    const RpcHandler handler = it->second;  // a handler may replace itself
    handler(call);
}

void NetworkView::RejectCall(const RpcCall& call, const std::string& why) const {
    Logger().Error(GetObject().Path() + ": NetworkView: remote call " + call.name + " from actor " +
                   std::to_string(call.sender) + " dropped: " + why);
}

void NetworkView::DeliverSync(const SyncState& state) {
    // States that arrive before a component has called OnSync are dropped, not kept for it.
    if (syncHandler) syncHandler(state);
}

}  // namespace rt
