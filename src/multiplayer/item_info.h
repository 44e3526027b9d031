// What an item is, as its asset data names it. Read by no component.
#pragma once

#include <string>

struct ItemInfo {
    /// The item's display name.
    std::string itemName;
};
