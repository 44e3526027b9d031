// The keyboard as a thumb: while a key is held, a finger holds the control it sits on, at the control's centre moved
// by `offset`. A jump button with {"key": "space"} is pressed by the space bar; a joystick with {"key": "right",
// "offset": [60, 0]} is pushed to the right. Presses go through the normal pointer routing. The letters A, D and W
// are a second set for "left", "right" and "up", for players who keep the other hand on the mouse.
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/system.h"
#include "platform/input/input.h"

#include <memory>
#include <string>
#include <vector>

namespace rt {

class KeyControl : public Component {
public:
    /// The key: "left", "right", "up", "down", "space" or "escape"; anything else presses nothing.
    std::string key;
    /// Where the finger goes from the control's centre, canvas units (y down).
    Vec2 offset;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class KeyControls;
    int pointer = 0;  // the finger holding the control while the key is down; 0 when up
};

/// Frame loop: turns held keys into fingers on their controls, before the user interface routes pointers.
class KeyControls : public System {
public:
    void ReadInput(Runtime& runtime) override;
    /// KeyControl joins and leaves through these.
    void Add(KeyControl& control);
    void Remove(KeyControl& control);
    /// True while an active control is bound to the key (an arrow key the run's controls hold).
    [[nodiscard]] bool Binds(Key key) const;

    /// Pointer ids of key fingers, apart from the mouse, touches and input scripts.
    static constexpr int kFirstKeyPointer = 1 << 22;
    static constexpr int kKeyPointers = 1 << 20;

private:
    int FreshPointer();

    std::vector<std::weak_ptr<Component>> controls;
    int nextPointer = kFirstKeyPointer;
    bool fingersDown = false;  // some control's finger was down after the last pass
};

}  // namespace rt
