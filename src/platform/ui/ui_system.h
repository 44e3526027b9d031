// Routes pointers to user-interface controls, once per frame in the input phase (after the input state is fed).
//
// A pointer going down goes to the topmost object under it that takes pointers (the last in hierarchy draw order
// among objects on a canvas with an enabled PointerHandler or PointerListener); that object keeps the pointer until
// it is released, so a joystick drag follows the finger outside its rectangle. Several pointers may be held at once
// on different objects (joystick and fire button). An open list takes pointers before the other controls of its
// canvas, and a press outside it closes it.
#pragma once

#include "platform/base/math.h"
#include "platform/core/system.h"
#include "platform/input/input.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class GameObject;

class UiSystem : public System {
public:
    /// Pointer ids from here up belong to input scripts, so they never meet a real finger's id.
    static constexpr int kFirstScriptPointer = 1 << 24;

    /// The object a pointer going down at a canvas point would go to, or nullptr.
    [[nodiscard]] GameObject* TopmostAt(Runtime& runtime, Vec2 point) const;
    /// Whether an object takes a pointer going down at a canvas point, covered or not.
    [[nodiscard]] static bool TakesPointerAt(const GameObject& object, Vec2 point);
    /// Tells every open list but the one on `except` that a press went elsewhere; true when there was one.
    bool DismissPopups(Runtime& runtime, const GameObject* except);
    /// The object that holds a pointer, or nullptr.
    [[nodiscard]] GameObject* Holder(int pointerId) const;

    /// A fresh pointer id for a scripted press of an object; the object's held script pointer afterwards.
    int BeginScriptPress(const GameObject& object);
    /// The script pointer that holds an object, forgotten on return; −1 when the script does not hold it.
    int EndScriptPress(const GameObject& object);

    void ReadInput(Runtime& runtime) override;

private:
    std::map<int, std::weak_ptr<GameObject>> captures;  // pointer id → the object that holds it
    std::vector<Pointer> pointersCopy;                  // this frame's pointers, as ReadInput walks them
    std::map<std::string, int> scriptPresses;           // object path → the script pointer holding it
    int nextScriptPointer = kFirstScriptPointer;
};

}  // namespace rt
