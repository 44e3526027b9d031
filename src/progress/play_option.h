// The difficulty buttons: each loads its single-player scene at once, without sound or advertisement.
#pragma once

#include "platform/core/component.h"

class PlayOption : public rt::Component {
public:
    /// Loads "MainGame".
    void Easy();
    /// Loads "MainGameMediumL".
    void Medium();
    /// Loads "MainGameHardL".
    void Hard();
};
