// The multiplayer entry of the modes panel.
#pragma once

#include "platform/core/component.h"

class ModesShop : public rt::Component {
public:
    /// Loads the multiplayer lobby and shows an interstitial.
    void Multiplayer();
};
