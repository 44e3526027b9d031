// The match's spawn points: the SpawnPoints on its own object and its active children, and a random draw of one.
#pragma once

#include "multiplayer/spawn_points.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <vector>

namespace rt {
class Transform;
}

class SpawnManager : public rt::Component {
public:
    /// The most recently created spawn manager; never cleared.
    static inline rt::Keep<SpawnManager> Instance;
    /// The spawn points found when created, in scene order.
    std::vector<rt::Ref<SpawnPoints>> spawnPoints;

    /// One of the spawn points, each with equal chance; throws when there is none left.
    [[nodiscard]] rt::Transform& GetSpawnpoint();

    /// Becomes Instance and collects the spawn points.
    void OnCreate() override;
};
