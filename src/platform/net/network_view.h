// NetworkView: the handle of one networked object. Every copy of the object shares its identity; it knows its
// owner and its instantiation data, and routes remote calls and synchronisation states to the components of its
// object. Scene views carry a fixed identity from the scene file (`sceneViewId`, 1..999) and have no owner.
#pragma once

#include "platform/core/component.h"
#include "platform/net/room_types.h"
#include "platform/net/rpc_args.h"

#include <functional>
#include <map>
#include <string>

namespace rt {

class RoomClient;

class NetworkView : public Component {
public:
    using RpcHandler = std::function<void(const RpcCall& call)>;
    using SyncHandler = std::function<void(const SyncState& state)>;

    /// Scene-file field: the fixed identity of a scene view; 0 for views of instantiated objects.
    int sceneViewId = 0;

    /// The identity shared by every copy; 0 until known.
    [[nodiscard]] int ViewId() const { return viewId; }
    /// The owner's actor number; 0 for scene views.
    [[nodiscard]] int Owner() const { return owner; }
    /// True on the owner's copy (for scene views: on the master client; outside a room: always).
    [[nodiscard]] bool IsMine() const;
    [[nodiscard]] bool IsSceneView() const { return sceneViewId != 0; }
    /// The owner's nickname, or empty.
    [[nodiscard]] std::string OwnerNickname() const;
    /// Which of its object's network views this is: 0 the first in build order (and every scene view).
    [[nodiscard]] int SubView() const { return sub; }
    /// The data given when the object was instantiated.
    [[nodiscard]] const net::NetValues& InstantiationData() const { return data; }

    /// Calls a method by name on every copy of this view: this one at once, or with `echo` when the server sends the
    /// call back (in the order the server saw it); offline this copy runs it at once either way. `keepSeconds`: a
    /// buffered call's keep rule (RoomClient::Rpc).
    void Rpc(const std::string& name, const net::NetValues& args = {}, bool buffered = false, bool echo = false,
             int keepSeconds = 0);
    /// Calls a method by name on every copy, for a call made in every frame whose receivers keep only the latest
    /// value or change nothing on a repeat (a running timer, a match end said again): this copy runs each call at
    /// once; the others get the latest one a few times a second, unreliably (see RoomClient::FrameCall).
    void RpcEveryFrame(const std::string& name, const net::NetValues& args = {});
    /// Calls a method without arguments on every copy, carried with the next states of this view's object (a gun's
    /// shot on a moving body): this copy runs it at once, the others once each (RoomClient::RpcWithState);
    /// `keepSeconds` is its keep rule should it leave as a plain buffered call. Offline this copy runs it at once.
    void RpcWithState(const std::string& name, int keepSeconds = 0);
    /// True when calls carried with this object's states wait for its next state.
    [[nodiscard]] bool CallsWaitForState() const;
    /// Lets a component of this object answer remote calls of that name.
    void OnRpc(const std::string& name, RpcHandler handler);
    /// Lets the component C of this object answer calls of that name with typed arguments
    /// (`OnRpc<int>("MapChoosingRPC", &Launcher::MapChoosingRPC)`): the arguments are converted and checked once;
    /// a call whose arguments do not fit is logged with its sender and dropped.
    template <class... Args, class C, class... Params>
    void OnRpc(const std::string& name, void (C::*method)(Params...));
    /// Lets a component receive the owner's synchronisation states.
    void OnSync(SyncHandler handler) { syncHandler = std::move(handler); }
    /// Sends a synchronisation state (owner only).
    void SendSync(const SyncState& state);

    /// The room client's side: identity, delivery.
    void Bind(int view, int ownerActor, net::NetValues instantiationData, int subView = 0);
    void Deliver(const RpcCall& call);
    void DeliverSync(const SyncState& state);

    void OnCreate() override;
    void OnDestroy() override;

private:
    [[nodiscard]] RoomClient* Client() const;
    /// Logs a call that is dropped: its name, its sender and why.
    void RejectCall(const RpcCall& call, const std::string& why) const;

    int viewId = 0;
    int owner = 0;
    int sub = 0;
    net::NetValues data;
    std::map<std::string, RpcHandler, std::less<>> handlers;
    SyncHandler syncHandler;
};

template <class... Args, class C, class... Params>
void NetworkView::OnRpc(const std::string& name, void (C::*method)(Params...)) {
    static_assert(sizeof...(Args) == sizeof...(Params), "name every parameter type: OnRpc<int>(name, &C::Method)");
    OnRpc(name, [this, method](const RpcCall& call) {
        auto args = net::TypedArgs<Args...>(call.args);
        if (!args) {
            RejectCall(call, "expected " + net::ExpectedKinds<Args...>() + ", got " + net::KindsOf(call.args));
            return;
        }
        C* target = GetComponent<C>();
        if (!target) {
            RejectCall(call, "no component to answer it");
            return;
        }
        std::apply([&](auto&... a) { (target->*method)(a...); }, *args);
    });
}

}  // namespace rt
