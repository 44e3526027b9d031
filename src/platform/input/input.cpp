/*
 * Gathers key and pointer events into state that lasts one frame. The event functions set the held
 * state and raise the pressed, released and lost-focus flags; Render clears those flags, so it
 * must run after the frame's readers.
 */
#include "platform/input/input.h"

#include <algorithm>

namespace rt {

void Input::SetKey(Key key, bool down, KeySource source) {
    // KeyFromName returns Count for an unknown name, and it would index past the end of `keys`.
    if (key == Key::Count) return;
    KeyState& k = keys[Index(key)];
    const auto bit = static_cast<uint8_t>(source);
    k.holders = down ? (k.holders | bit) : (k.holders & ~bit);
    // Compared with the old `down`, so a second source joining in is no new press. With both
    // holding, holders is 3; releasing the keyboard leaves 2 and the key stays down.
    if (k.holders != 0 && !k.down) k.pressed = true;
    k.down = k.holders != 0;
}

Key Input::KeyFromName(std::string_view name) {
    static constexpr std::pair<std::string_view, Key> kNames[] = {
        {"left", Key::Left},   {"right", Key::Right},   {"up", Key::Up},       {"down", Key::Down},
        {"space", Key::Space}, {"escape", Key::Escape}, {"a", Key::A},         {"d", Key::D},
        {"w", Key::W},         {"tab", Key::Tab},       {"shift", Key::Shift}, {"enter", Key::Enter}};
    for (const auto& [n, k] : kNames) {
        if (n == name) return k;
    }
    return Key::Count;
}

void Input::SetFocused(bool nowFocused) {
    if (focused && !nowFocused) lostFocus = true;
    focused = nowFocused;
}

Pointer* Input::Find(int id) {
    for (auto& p : pointers) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

void Input::PointerDown(int id, Vec2 position) {
    Pointer* p = Find(id);
    if (!p) {
        pointers.push_back({id, position});
        p = &pointers.back();
    }
    p->position = position;
    p->down = true;
    p->pressedThisFrame = true;
}

void Input::PointerMove(int id, Vec2 position) {
    if (Pointer* p = Find(id)) p->position = position;
}

void Input::PointerUp(int id, Vec2 position) {
    if (Pointer* p = Find(id)) {
        p->position = position;
        p->down = false;
        p->releasedThisFrame = true;
    }
}

void Input::Render(Runtime&) {
    for (auto& k : keys)
        k.pressed = false;
    lostFocus = false;
    // A released pointer stays listed until here, so a tap that starts and ends within one frame
    // is still seen.
    std::erase_if(pointers, [](const Pointer& p) { return !p.down; });
    for (auto& p : pointers)
        p.pressedThisFrame = p.releasedThisFrame = false;
}

}  // namespace rt
