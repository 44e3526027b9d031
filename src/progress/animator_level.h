// A scene change bound to a control or to the end of an animation: on to the second tutorial.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

class AnimatorLevel : public rt::Component {
public:
    /// The object whose animation leads here (scene data); the operation does not use it.
    rt::Ref<rt::GameObject> animator;

    /// Loads "Tutorial2".
    void FadeToLevel();
};
