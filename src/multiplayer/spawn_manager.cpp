/*
 * Collects the spawn points at creation and hands out a random one on request.
 */
#include "multiplayer/spawn_manager.h"

#include "platform/base/random.h"
#include "platform/core/game_object.h"

#include <stdexcept>

void SpawnManager::OnCreate() {
    Instance = this;
    spawnPoints.clear();
    for (SpawnPoints* point : GetObject().GetComponentsInChildren<SpawnPoints>())
        spawnPoints.emplace_back(point);
}

rt::Transform& SpawnManager::GetSpawnpoint() {
    if (spawnPoints.empty()) throw std::runtime_error("SpawnManager has no spawn point");
    // The index relies on an exclusive upper bound: three points give 0, 1 or 2.
    const int drawn = Rand().Range(0, static_cast<int>(spawnPoints.size()));
    return spawnPoints[static_cast<size_t>(drawn)]->GetTransform();
}
