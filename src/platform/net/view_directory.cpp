/*
 * Maps a view identity and sub-view index to a live network view, and queues remote calls that
 * cannot be delivered yet. SplitSubView turns a wire name into the sub-view and name used for the
 * lookup; a call without a view goes to Hold, and TakeRoutable hands it back once a registration
 * has made its view findable. Views are kept as weak pointers, so the directory does not extend
 * their life.
 */
#include "platform/net/view_directory.h"

#include "platform/net/network_view.h"

namespace rt {

std::string ViewDirectory::WireName(int sub, const std::string& name) {
    return sub == 0 ? name : std::to_string(sub) + "|" + name;
}

void ViewDirectory::SplitSubView(RpcCall& call) {
    const size_t bar = call.name.find('|');
    // At most two digits may stand before the bar: "3|Fire" becomes sub-view 3 and "Fire", while
    // "16|Fire" and "a|Fire" keep their whole name.
    if (bar == std::string::npos || bar == 0 || bar > 2) return;
    int sub = 0;
    for (size_t i = 0; i < bar; ++i) {
        if (call.name[i] < '0' || call.name[i] > '9') return;
        sub = sub * 10 + (call.name[i] - '0');
    }
    if (sub >= kMaxSubViews) return;
    call.sub = sub;
    call.name.erase(0, bar + 1);
}

void ViewDirectory::Register(NetworkView& view) {
    auto& subs = views[view.ViewId()];
    if (subs.size() <= static_cast<size_t>(view.SubView())) subs.resize(view.SubView() + 1);
    subs[view.SubView()] = std::static_pointer_cast<Component>(view.shared_from_this());
    viewsAdded = true;
}

void ViewDirectory::Unregister(NetworkView& view) {
    const auto it = views.find(view.ViewId());
    if (it == views.end() || it->second.size() <= static_cast<size_t>(view.SubView())) return;
    auto& slot = it->second[view.SubView()];
    // A slot that another view has taken over since is left to that view.
    if (slot.lock().get() == &view) slot.reset();
    for (const auto& other : it->second) {
        if (!other.expired()) return;
    }
    views.erase(it);
}

NetworkView* ViewDirectory::Find(int view, int sub) const {
    const auto it = views.find(view);
    if (it == views.end() || sub < 0 || it->second.size() <= static_cast<size_t>(sub)) return nullptr;
    auto component = it->second[sub].lock();
    if (!component || component->IsDestroyed()) return nullptr;
    return static_cast<NetworkView*>(component.get());
}

void ViewDirectory::Hold(RpcCall call) {
    if (held.size() >= kMaxHeldCalls) held.pop_front();
    held.push_back(std::move(call));
}

std::vector<RpcCall> ViewDirectory::TakeRoutable() {
    std::vector<RpcCall> routable;
    if (held.empty() || !viewsAdded) return routable;
    // Hold does not raise this flag, so a call left waiting is looked at again only after another
    // Register.
    viewsAdded = false;
    std::deque<RpcCall> waiting;
    waiting.swap(held);
    for (auto& call : waiting) {
        // The same view and sub-view the delivery will look for: a call never leaves the queue to be lost.
        if (Find(call.view, call.sub)) {
            routable.push_back(std::move(call));
        } else {
            held.push_back(std::move(call));
        }
    }
    return routable;
}

void ViewDirectory::Forget(int view) {
    std::erase_if(held, [view](const RpcCall& c) { return c.view == view; });
}

}  // namespace rt
