// The opening scene's gate: once both tutorials are done it forwards to the loading scene, the way to the menu.
#pragma once

#include "platform/core/component.h"

class LoaderChecker : public rt::Component {
public:
    /// Loads the loading scene while "t12" is above 1.
    void OnFrame() override;
};
