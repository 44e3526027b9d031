/*
 * Creates and removes a room's networked objects and carries the calls made on them. An action of
 * this client is sent and then applied locally through OnInstantiated, OnDestroyed or OnRpc,
 * without waiting for an answer, except for echo calls. The record of the room's objects is kept
 * apart from weak pointers to their local copies, so a copy can vanish while its record stays.
 * Calls leave as plain messages, as frame calls or inside a state from SendSync, and those waiting
 * for a state are flushed before an Rpc or a Destroy. Calls for a view that cannot be found are
 * held until DeliverHeld.
 */
#include "platform/core/runtime.h"
#include "platform/net/network_view.h"
#include "platform/net/protocol/rpc_wire.h"
#include "platform/net/room_client.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace rt {
namespace field = net::field;

using net::MsgType;
using Json = nlohmann::json;

// Returns the new view id, or 0 when a check refuses; in that case nothing was sent and no object
// was recorded.
int RoomClient::Instantiate(const std::string& templatePath, Vec3 position, float rotation, int group,
                            net::NetValues data) {
    if (!InRoom() || !net::IsTemplatePath(templatePath) || group < 0 || group > net::kMaxGroup) return 0;
    // Converted once: the size check below measures the same JSON that goes into the message.
    const Json dataJson = net::ToJson(data);
    if (data.size() > net::kMaxValuesPerList || net::PackedSize(dataJson) > net::kMaxInstantiationDataBytes) return 0;
    int owned = 0;
    for (const auto& [view, info] : objects) {
        if (info.owner == room.localActor) ++owned;
    }
    if (owned >= net::kMaxObjectsPerMember) return 0;
    int view = 0;
    for (int tries = 0; tries < net::kViewIdBlock && view == 0; ++tries) {
        // Each actor numbers its objects inside its own block, so two clients never pick the same
        // id without asking the server. With a block of 1000, actor 3 would use 3001 to 3999.
        const int candidate = room.localActor * net::kViewIdBlock + nextLocalView;
        // Cycles through 1 to block - 1 and never gives offset 0. With a block of 1000, 998
        // becomes 999 and 999 becomes 1. Ids of objects still in the room are skipped, those of
        // destroyed ones come round again.
        nextLocalView = nextLocalView % (net::kViewIdBlock - 1) + 1;
        if (!objects.contains(candidate)) view = candidate;
    }
    if (view == 0) return 0;
    Send(MsgType::Instantiate, {{field::view.key, view},
                                {field::path.key, templatePath},
                                {field::pos.key, {position.x, position.y, position.z}},
                                {field::rot.key, rotation},
                                {field::group.key, group},
                                {field::data.key, dataJson}});
    OnInstantiated(NetObjectInfo{view, room.localActor, templatePath, position, rotation, group, std::move(data)});
    return view;
}

// Null when the view has no copy here, when the copy has expired, or when it is marked destroyed.
// The pointer is not owning: the shared pointer locked here ends with the call.
GameObject* RoomClient::LocalObject(int view) const {
    const auto it = localCopies.find(view);
    if (it == localCopies.end()) return nullptr;
    auto object = it->second.lock();
    return object && !object->IsDestroyed() ? object.get() : nullptr;
}

// Only the owner's call has an effect; for an unknown view or another member's object nothing
// happens.
void RoomClient::Destroy(int view) {
    const auto it = objects.find(view);
    if (it == objects.end() || it->second.owner != room.localActor) return;
    SendWaitingStateCalls(true);  // the object's last shots before it goes
    Send(MsgType::Destroy, {{field::view.key, view}});
    // The server may announce this object again during a rejoin before it has read the destroy.
    // OnInstantiated looks in this set and does not bring the object back.
    if (rebuild.watch.Reconnecting()) replay.destroyedWhileAway.insert(view);
    OnDestroyed(view);
}

void RoomClient::Rpc(int view, const std::string& name, const net::NetValues& args, bool buffered, bool echo, int sub,
                     int keepSeconds) {
    if (!InRoom() || sub < 0 || sub >= kMaxSubViews) return;
    // The sub-view index travels inside the name, and OnRpc splits it off again, for the local
    // call as well.
    const std::string wireName = ViewDirectory::WireName(sub, name);
    // Calls waiting for a state leave first, so that no reliable call overtakes them (a hit its shot).
    SendWaitingStateCalls(true);
    // Packed without a JSON tree; it leaves with everything else of this frame when the frame loop polls.
    if (link.transport->Up()) SendBytes(MsgType::Rpc, net::RpcBytes(view, wireName, args, buffered, echo, keepSeconds));
    // An echo call runs here when the server sends it back, like everyone else's, and only then.
    if (!echo) OnRpc(RpcCall{view, wireName, args, room.localActor});
}

void RoomClient::FrameCall(int view, const std::string& name, const net::NetValues& args, int sub) {
    if (!InRoom() || sub < 0 || sub >= kMaxSubViews) return;
    RpcCall call{view, ViewDirectory::WireName(sub, name), args, room.localActor};
    call.everyFrame = true;
    // Stored before the call is moved into OnRpc below; afterwards its contents would be gone.
    frameCalls.Add(call);
    OnRpc(std::move(call));
}

// The call takes no arguments. It normally waits to be carried by the view's next SendSync; if it
// cannot be queued, it goes at once as a plain Rpc, after those already waiting. Either way it
// runs here immediately.
void RoomClient::RpcWithState(int view, const std::string& name, int sub, int keepSeconds) {
    if (!InRoom() || sub < 0 || sub >= kMaxSubViews) return;
    const std::string wireName = ViewDirectory::WireName(sub, name);
    if (!stateCalls.Add(view, wireName, Time(), keepSeconds)) {
        SendWaitingStateCalls(true);
        if (link.transport->Up())
            SendBytes(MsgType::Rpc, net::RpcBytes(view, wireName, {}, keepSeconds > 0, false, keepSeconds));
    }
    OnRpc(RpcCall{view, wireName, {}, room.localActor});
}

void RoomClient::SendWaitingStateCalls(bool all) {
    // The link is checked only after the calls are taken, so what is taken while the transport is
    // down is not sent.
    const std::vector<net::StateCalls::Plain> plain = all ? stateCalls.TakeWaiting() : stateCalls.TakeOverdue(Time());
    if (!link.transport->Up()) return;
    for (const net::StateCalls::Plain& call : plain)
        SendBytes(MsgType::Rpc, net::RpcBytes(call.view, call.name, {}, call.keepSeconds > 0, false, call.keepSeconds));
}

void RoomClient::DeliverStateCalls(bool all) {
    // Infinity lies past any due time, so no call is left waiting for its moment.
    const double now = all ? std::numeric_limits<double>::infinity() : net::LocalSeconds();
    for (RpcCall& call : stateCalls.TakeDue(now))
        OnRpc(std::move(call));
}

void RoomClient::SendFrameCalls() {
    for (const RpcCall& call : frameCalls.TakeDue(net::LocalSeconds(), link.transport->Up()))
        Send(MsgType::FrameCall,
             {{field::view.key, call.view}, {field::name.key, call.name}, {field::args.key, net::ToJson(call.args)}});
}

void RoomClient::SendSync(int view, const SyncState& s) {
    if (!InRoom()) return;
    frameCalls.StateSent();
    // Whole steps: what a copy shows needs no more, and small integers pack in one to three bytes.
    const auto steps = [](float value, int perUnit, int64_t max) {
        // Widened to double before scaling, then rounded and clamped to the range on both sides.
        // At 100 steps per unit, 1.234 becomes 123.
        return std::clamp<int64_t>(std::llround(static_cast<double>(value) * perUnit), -max, max);
    };
    // The remainder of a negative time is negative in C++, so the message adds one wrap and takes
    // the remainder again. With a wrap of 1000, -5 ms gives -5 and then 995, while 1234 ms gives
    // 234 both times.
    const int64_t ms = std::llround(s.time * 1000.0) % net::kStateTimeWrap;
    Send(MsgType::Sync, {{field::view.key, view},
                         {field::statePos.key,
                          {steps(s.position.x, net::kPositionSteps, net::kMaxPositionSteps),
                           steps(s.position.y, net::kPositionSteps, net::kMaxPositionSteps)}},
                         {field::stateVel.key,
                          {steps(s.velocity.x, net::kVelocitySteps, net::kMaxVelocitySteps),
                           steps(s.velocity.y, net::kVelocitySteps, net::kMaxVelocitySteps)}},
                         {field::facing.key, s.facing < 0 ? -1 : 1},
                         {field::stateTime.key, (ms + net::kStateTimeWrap) % net::kStateTimeWrap},
                         {field::carried.key, stateCalls.ForState(view, s.time)}});
}

void RoomClient::LoadSceneSynced(int index) {
    if (!InRoom()) {
        // Nobody to take along (a room just left, a lost connection): the scene loads here alone.
        if (runtime && runtime->Scenes().Entry(index)) runtime->Scenes().LoadScene(index);
        return;
    }
    // Inside a room the master alone changes the scene; for other members the request does
    // nothing.
    if (!IsMasterClient()) return;
    Send(MsgType::LoadScene, {{field::index.key, index}});
    if (!runtime || !runtime->Scenes().Entry(index)) return;
    runtime->Scenes().LoadScene(index);
    waitingForScene = true;  // what the others send from now on belongs to the new scene
}

void RoomClient::OnInstantiated(const NetObjectInfo& info) {
    // Being announced proves that the server still has the object, so SettleRejoin must not remove
    // it as lost.
    replay.unconfirmedObjects.erase(info.view);
    if (replay.stage == net::RejoinReplay::Stage::Replaying && replay.destroyedWhileAway.contains(info.view))
        return;  // its destroy is on its way
    // Read before the record is overwritten. An object announced again keeps its living copy and
    // only has its record refreshed; a missing copy is made anew.
    const bool known = objects.contains(info.view);
    objects[info.view] = info;
    if (!known || !LocalObject(info.view)) {
        GameObject* copy = nullptr;
        // Creating a copy can run code that instantiates another object, so the outer object's
        // state is saved here and put back after the try block, also when a std::exception was
        // caught.
        const NetObjectInfo* outer = instantiating;
        const int outerViews = instantiatingViews;
        instantiating = &objects[info.view];
        instantiatingViews = 0;
        try {
            if (onInstantiate) {
                // A factory set by the host takes the place of cloning, and the template folder
                // check with it.
                copy = onInstantiate(info);
            } else if (runtime && !info.path.starts_with(options.templateFolder)) {
                runtime->GetLog().Error("room client: " + info.path + " is not a networked template");
            } else if (runtime) {
                copy = &runtime->Clone(info.path, info.position, info.rotation);
            }
        } catch (const std::exception& e) {
            if (runtime) runtime->GetLog().Error("room client: cannot instantiate " + info.path + ": " + e.what());
        }
        instantiating = outer;
        instantiatingViews = outerViews;
        if (copy) {
            localCopies[info.view] = copy->weak_from_this();
            // A view that already carries this id is not bound a second time.
            if (auto* view = copy->GetComponent<NetworkView>(); view && view->ViewId() != info.view)
                view->Bind(info.view, info.owner, info.data, view->SubView());
        }
    }
    // Listeners are told even when no copy could be made or the object was already known.
    Notify([&](RoomListener& l) {
        if (l.instantiated) l.instantiated(info);
    });
}

void RoomClient::OnDestroyed(int view) {
    // This delivers the waiting calls of all views, and must come before Forget and the removal of
    // the copy, or this view's last calls would find no target.
    DeliverStateCalls(true);  // the object's last shots before it goes
    stateCalls.Forget(view);
    objects.erase(view);
    DestroyLocalCopy(view);
    views.Forget(view);
    Notify([&](RoomListener& l) {
        if (l.destroyed) l.destroyed(view);
    });
}

void RoomClient::DestroyLocalCopy(int view) {
    const auto it = localCopies.find(view);
    if (it == localCopies.end()) return;
    // A copy already on its way out is not destroyed again; only its entry goes.
    if (auto object = it->second.lock(); object && !object->IsDestroying() && !object->IsDestroyed()) object->Destroy();
    localCopies.erase(it);
}

void RoomClient::OnRpc(RpcCall call) {
    ViewDirectory::SplitSubView(call);
    if (FindView(call.view, call.sub)) {
        Deliver(call);
    } else {
        views.Hold(call);  // the view may come with a scene still loading or an object still to be created
    }
    // Told on arrival, even when the call was held for a missing view.
    Notify([&](RoomListener& l) {
        if (l.rpc) l.rpc(call);
    });
}

void RoomClient::Deliver(const RpcCall& call) {
    NetworkView* view = FindView(call.view, call.sub);
    if (!view) return;
    if (runtime) {
        runtime->Guard(*view, "Rpc " + call.name, [&] { view->Deliver(call); });
    } else {
        view->Deliver(call);
    }
}

void RoomClient::ResetRoom(bool destroyObjects) {
    // Without destroyObjects the copies stay in the scene and are merely forgotten here.
    if (destroyObjects) {
        for (const auto& [view, info] : objects)
            DestroyLocalCopy(view);
    }
    localCopies.clear();
    objects.clear();
    room.ClearRoom();
    memberListPending = false;
    views.ClearHeld();
    stateCalls.Clear();
    nextLocalView = 1;
    frameCalls.Clear();
    waitingForScene = false;
    held.clear();
    replay.Reset();
}

void RoomClient::DeliverHeld() {
    // Calls that arrived before their view existed go out once it does, in order; the view's components have
    // registered their handlers by then. A delivery may end a later call's view: that call waits again.
    for (RpcCall& call : views.TakeRoutable()) {
        if (FindView(call.view, call.sub)) {
            // Goes to Deliver and not to OnRpc, since the name is already split and the listeners
            // have already heard of the call.
            Deliver(call);
        } else {
            views.Hold(std::move(call));
        }
    }
}

}  // namespace rt
