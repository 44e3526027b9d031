/*
 * Names the networking components and their listed fields to a registry, and gives a runtime the
 * room client as one of its systems.
 */
#include "platform/net/register_net.h"

#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/net/network_transform.h"
#include "platform/net/network_view.h"
#include "platform/net/room_client.h"
#include "platform/net/room_probe.h"

namespace rt {

void RegisterNet(Registry& registry) {
    RT_COMPONENT(NetworkView, RT_FIELD(sceneViewId));
    RT_COMPONENT(NetworkTransform, RT_FIELD(sendRate), RT_FIELD(interpolationDelay), RT_FIELD(maxExtrapolation));
    RT_COMPONENT(RoomProbe, RT_FIELD(roomName), RT_FIELD(hosting), RT_FIELD(inRoom), RT_FIELD(actor), RT_FIELD(members),
                 RT_FIELD(master), RT_FIELD(joinedFrame), RT_FIELD(joinedActor), RT_FIELD(peakMembers),
                 RT_FIELD(lastError));
}

void AddNetSystem(Runtime& runtime) {
    // Built with default options, which hold no server factory, so this client hosts nothing until
    // HostServersWith is called.
    runtime.AddSystem(std::make_unique<RoomClient>(&runtime));
}

}  // namespace rt
