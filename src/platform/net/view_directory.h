// The network views of the room's objects by identity and sub-view, and the remote calls that arrived before their
// view existed (a scene still loading, an object still to be created), held until it does.
#pragma once

#include "platform/net/room_types.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class Component;
class NetworkView;

class ViewDirectory {
public:
    /// How many network views one networked object may carry.
    static constexpr int kMaxSubViews = 16;
    /// How many calls wait for their views at most; the oldest go first.
    static constexpr size_t kMaxHeldCalls = 256;

    /// The wire name of a call to sub-view `sub`: "sub|name", the plain name for sub-view 0.
    [[nodiscard]] static std::string WireName(int sub, const std::string& name);
    /// Splits "sub|name" into the call's sub-view and name; a plain name is for sub-view 0.
    static void SplitSubView(RpcCall& call);

    void Register(NetworkView& view);
    void Unregister(NetworkView& view);
    /// The view of an identity and sub-view, or nullptr.
    [[nodiscard]] NetworkView* Find(int view, int sub = 0) const;

    /// Keeps a call whose view does not exist yet.
    void Hold(RpcCall call);
    /// Takes out the held calls whose view and sub-view exist now, in arrival order. Only a newly registered view can
    /// take any of them, so without one nothing is looked at.
    [[nodiscard]] std::vector<RpcCall> TakeRoutable();
    /// Drops the held calls of a destroyed object.
    void Forget(int view);
    /// Drops every held call (the room is left).
    void ClearHeld() { held.clear(); }

private:
    std::map<int, std::vector<std::weak_ptr<Component>>> views;  // by identity, then sub-view
    std::deque<RpcCall> held;
    bool viewsAdded = false;  // a view registered since the held calls were last looked at
};

}  // namespace rt
