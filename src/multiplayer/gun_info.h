// A gun's asset data: its name and a damage figure. Read by no component: a shot's damage is the shot's own.
#pragma once

#include "multiplayer/item_info.h"

struct GunInfo : ItemInfo {
    /// Damage per hit as the asset data states it, health points.
    float damage = 0.0f;
};
