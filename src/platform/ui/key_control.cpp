#include "platform/ui/key_control.h"

#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

#include <algorithm>

namespace rt {

namespace {

// The letter that holds a control as well as its key; Key::Count when there is none.
Key SecondKey(Key key) {
    switch (key) {
        case Key::Left:
            return Key::A;
        case Key::Right:
            return Key::D;
        case Key::Up:
            return Key::W;
        default:
            return Key::Count;
    }
}

bool Held(const Input& input, Key key) {
    // Key::Count stands for no key and must not reach IsKeyDown.
    if (key == Key::Count) return false;
    const Key second = SecondKey(key);
    return input.IsKeyDown(key) || (second != Key::Count && input.IsKeyDown(second));
}

}  // namespace

void KeyControl::OnEnable() {
    if (auto* system = GetRuntime().GetSystem<KeyControls>()) system->Add(*this);
}

void KeyControl::OnDisable() {
    if (auto* system = GetRuntime().GetSystem<KeyControls>()) system->Remove(*this);
}

void KeyControls::Add(KeyControl& control) {
    controls.push_back(control.weak_from_this());
}

void KeyControls::Remove(KeyControl& control) {
    // Entries whose component is already gone are dropped in the same pass.
    std::erase_if(controls, [&](const auto& weak) {
        auto locked = weak.lock();
        return !locked || locked.get() == &control;
    });
    // Once off the list the control is no longer visited by ReadInput, so a finger still down has
    // to be lifted here or it would stay down.
    if (control.pointer != 0) {
        if (auto* input = control.GetRuntime().GetSystem<Input>()) input->PointerUp(control.pointer, {});
        control.pointer = 0;
    }
}

bool KeyControls::Binds(Key key) const {
    return std::any_of(controls.begin(), controls.end(), [&](const auto& weak) {
        // The cast holds because Add accepts only KeyControl. Just the named key is compared, so
        // the second letters from SecondKey do not count as bound.
        const auto locked = std::static_pointer_cast<KeyControl>(weak.lock());
        return locked && !locked->IsDestroyed() && locked->Enabled() && Input::KeyFromName(locked->key) == key;
    });
}

int KeyControls::FreshPointer() {
    const int id = nextPointer++;
    if (nextPointer == kFirstKeyPointer + kKeyPointers) nextPointer = kFirstKeyPointer;
    return id;
}

void KeyControls::ReadInput(Runtime& runtime) {
    Input* input = runtime.GetSystem<Input>();
    if (!input) return;
    std::erase_if(controls, [](const auto& weak) { return weak.expired(); });
    // No key held and no finger of a key down: nothing to press, move or lift.
    if (!fingersDown && !input->AnyKeyDown()) return;
    const UiSystem* ui = runtime.GetSystem<UiSystem>();
    fingersDown = false;
    // Feeding the input state calls no component, so the list cannot change while it is walked.
    for (const auto& weak : controls) {
        auto locked = std::static_pointer_cast<KeyControl>(weak.lock());
        if (!locked || locked->IsDestroyed()) continue;
        KeyControl& control = *locked;
        const Key key = Input::KeyFromName(control.key);
        const bool held = Held(*input, key);
        if (!held && control.pointer == 0) continue;  // nothing to press, move or lift: no rectangle needed
        const Vec2 centre = CanvasRect(control.GetObject()).Center();
        const Vec2 at{centre.x + control.offset.x, centre.y + control.offset.y};
        if (held && control.pointer == 0) {
            control.pointer = FreshPointer();
            input->PointerDown(control.pointer, at);
        } else if (held && ui && !ui->Holder(control.pointer)) {
            // What held the finger is gone (an advertisement closed over the control, a list that took the press):
            // the key still holds its control, so it puts a fresh finger on it.
            input->PointerUp(control.pointer, at);
            control.pointer = FreshPointer();
            input->PointerDown(control.pointer, at);
        } else if (held) {
            input->PointerMove(control.pointer, at);
        } else if (control.pointer != 0) {
            input->PointerUp(control.pointer, at);
            control.pointer = 0;
        }
        fingersDown = fingersDown || control.pointer != 0;
    }
}

}  // namespace rt
