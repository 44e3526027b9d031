// Advances the tutorial progress counter by one every frame while it is active.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "progress/saving_numbers.h"

class Scene2 : public rt::Component {
public:
    /// The scene's progress component.
    rt::Ref<SavingNumbers> saving;

    /// Adds 1 to the tutorial progress counter.
    void OnFrame() override;
};
