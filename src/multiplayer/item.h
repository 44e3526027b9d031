// A weapon item of the networked body: shown while equipped, used by the body's firing step.
#pragma once

#include "multiplayer/item_info.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

class Item : public rt::Component {
public:
    /// The item's asset data.
    ItemInfo itemInfo;
    /// The object shown while the item is equipped.
    rt::Ref<rt::GameObject> itemGameObject;

    /// Uses the item once (a gun fires one shot).
    virtual void Use() = 0;
};
