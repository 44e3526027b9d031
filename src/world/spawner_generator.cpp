/*
 * Clones one randomly drawn template, unrotated whatever the spawner's own rotation.
 */
#include "world/spawner_generator.h"

#include "platform/core/runtime.h"

void SpawnerGenrator::OnStart() {
    if (objects.empty()) return;
    // The upper bound is excluded: three templates give 0, 1 or 2.
    const int index = Rand().Range(0, static_cast<int>(objects.size()));
    GetRuntime().Clone(objects[static_cast<size_t>(index)], GetTransform().Position(), 0.0f);
}
