// Keyboard and pointer state for one frame, fed by the window's events or by an input script.
#pragma once

#include "platform/base/math.h"
#include "platform/core/system.h"
#include "platform/input/virtual_axes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

/// The keys the game reads: the arrows, space and escape, the letters of the second set of run controls (A, D, W),
/// and the keys that move the focus between buttons (Tab, Shift, Enter).
enum class Key : uint8_t { Left, Right, Up, Down, Space, Escape, A, D, W, Tab, Shift, Enter, Count };

/// What holds a key: the keyboard (and input scripts) or a gamepad; a key is down while either holds it.
enum class KeySource : uint8_t { Keyboard = 1, Gamepad = 2 };

/// One finger or the mouse, in canvas units (the 1280×720 reference canvas, y down).
struct Pointer {
    int id = 0;
    Vec2 position;
    bool down = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
};

class Input : public System {
public:
    /// True while the key is held.
    [[nodiscard]] bool IsKeyDown(Key key) const { return keys[Index(key)].down; }
    /// True while any key is held.
    [[nodiscard]] bool AnyKeyDown() const {
        return std::any_of(keys.begin(), keys.end(), [](const KeyState& k) { return k.down; });
    }
    /// True in the frame the key went down.
    [[nodiscard]] bool WasKeyPressed(Key key) const { return keys[Index(key)].pressed; }
    /// Presses or releases a key for one source (window events, input scripts, gamepads); releasing it for one
    /// source leaves it held while the other still holds it.
    void SetKey(Key key, bool down, KeySource source = KeySource::Keyboard);
    /// The key of a name: "left", "right", "up", "down", "space", "escape", "a", "d", "w", "tab", "shift",
    /// "enter"; Key::Count when unknown.
    [[nodiscard]] static Key KeyFromName(std::string_view name);

    /// The window gained (true) or lost (false) the keyboard focus.
    void SetFocused(bool focused);
    /// True while the window holds the keyboard focus (always, headless).
    [[nodiscard]] bool HasFocus() const { return focused; }
    /// True in the frame the window lost the keyboard focus.
    [[nodiscard]] bool LostFocus() const { return lostFocus; }

    /// Pointers known this frame (held, or released this frame).
    [[nodiscard]] const std::vector<Pointer>& Pointers() const { return pointers; }
    void PointerDown(int id, Vec2 position);
    void PointerMove(int id, Vec2 position);
    void PointerUp(int id, Vec2 position);

    /// A virtual axis ("Horizontal") from −1 to 1, fed by on-screen controls and input scripts.
    [[nodiscard]] float GetAxis(std::string_view axis) const { return axes.Get(axis); }
    /// The sources of the virtual axes.
    [[nodiscard]] VirtualAxes& Axes() { return axes; }

    /// Ends the frame's edges (pressed and released flags, released pointers) once the frame has seen them. Done
    /// in the frame's last phase, so that events fed between frames (tests, a window pumped before the frame)
    /// count for the next frame, and events fed in the input phase count for their own frame.
    void Render(Runtime& runtime) override;

private:
    struct KeyState {
        bool down = false;
        bool pressed = false;
        uint8_t holders = 0;  // KeySource bits
    };
    static size_t Index(Key key) { return static_cast<size_t>(key); }
    Pointer* Find(int id);

    std::array<KeyState, static_cast<size_t>(Key::Count)> keys{};
    std::vector<Pointer> pointers;
    VirtualAxes axes;
    bool focused = true;
    bool lostFocus = false;
};

}  // namespace rt
