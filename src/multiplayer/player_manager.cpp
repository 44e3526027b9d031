/*
 * Runs a member's bodies in a loop that starts only where the view is local. CreateController
 * makes a body, that body's death comes back through Die, and the delayed routine calls
 * CreateController again.
 */
#include "multiplayer/player_manager.h"

#include "multiplayer/rooms.h"
#include "multiplayer/spawn_manager.h"
#include "platform/base/log.h"
#include "platform/core/runtime.h"
#include "platform/net/network_view.h"
#include "platform/net/room_client.h"

void PlayerManager::OnCreate() {
    view = GetComponent<rt::NetworkView>();
}

void PlayerManager::OnStart() {
    if (view->IsMine()) CreateController();
}

void PlayerManager::CreateController() {
    const rt::Transform& point = SpawnManager::Instance.Live().GetSpawnpoint();
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    // The body's PlayerHealthMulti looks this manager up by the view id passed here.
    const int body = client.Instantiate(kBodyTemplate, point.Position(), point.Rotation(), 0, {view->ViewId()});
    controller = client.LocalObject(body);
}

void PlayerManager::Die() {
    Logger().Info("Died");
    if (controller) {
        const auto* body = controller->GetComponent<rt::NetworkView>();
        if (body) multiplayer::Rooms(GetRuntime()).Destroy(body->ViewId());
    }
    // Runs even when there was no body to remove.
    StartRoutine(WaitBeforeDie());
}

rt::Routine PlayerManager::WaitBeforeDie() {
    co_await rt::Seconds(kRespawnDelay);
    CreateController();
}
