// Game controllers through SDL's game controller API, plugged in and out while the game runs: their sticks, D-pads,
// buttons and triggers hold keys (platform/input/gamepad_keys.h), so a pad drives the same controls as the
// keyboard. Tests attach a virtual controller, whose events come through the same path as a real one's.
#pragma once

#include "platform/core/system.h"
#include "platform/input/gamepad_keys.h"
#include "platform/render/sdl_handles.h"

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {

class GamepadEvents : public System {
public:
    /// `window`: the window's event loop drains SDL's queue and hands controller events to Handle, and the
    /// controller subsystem opens at the first frame so that pads plugged in at any time are seen. Without a
    /// window it opens with the first virtual pad, and ReadInput drains the queue itself.
    explicit GamepadEvents(bool window);
    ~GamepadEvents() override;
    GamepadEvents(const GamepadEvents&) = delete;
    GamepadEvents& operator=(const GamepadEvents&) = delete;

    /// Opens the subsystem (window runs); drains controller events (runs without a window).
    void ReadInput(Runtime& runtime) override;
    /// Takes a controller event: a pad added or removed, a stick, trigger or button moved. Other events are ignored.
    void Handle(Runtime& runtime, const SDL_Event& event);

    /// Attaches a virtual game controller with every standard axis and button, at rest. Throws std::runtime_error
    /// when SDL cannot.
    void AttachVirtual(Runtime& runtime);
    /// Detaches it again (as unplugging a pad); nothing when none is attached.
    void DetachVirtual();
    /// Moves an axis of the virtual controller: sticks −1..1, triggers 0..1. Throws when none is attached.
    void SetVirtualAxis(SDL_GameControllerAxis axis, float value);
    /// Presses or releases a button of the virtual controller. Throws when none is attached.
    void SetVirtualButton(SDL_GameControllerButton button, bool down);

    /// Tells whether an on-screen control listens to a key; A holds up (jump) where one listens to up, else Enter.
    void SetControlQuery(std::function<bool(Key)> query) { listened = std::move(query); }

    /// Number of controllers open now.
    [[nodiscard]] size_t Connected() const { return pads.size(); }
    /// Lists the open controllers under "gamepads".
    void Dump(nlohmann::json& services) const override;

private:
    struct ControllerCloser {
        void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
    };
    struct JoystickCloser {
        void operator()(SDL_Joystick* j) const { SDL_JoystickClose(j); }
    };
    struct Pad {
        std::unique_ptr<SDL_GameController, ControllerCloser> controller;
        SDL_JoystickID id = -1;
        std::string name;
        GamepadState state;
    };

    void Open(Runtime& runtime);
    void Added(Runtime& runtime, int deviceIndex);
    Pad* Find(SDL_JoystickID id);
    void FeedKeys(Runtime& runtime);
    SDL_Joystick& Virtual();

    bool window = false;
    bool openFailed = false;
    std::optional<sdl::Subsystems> subsystem;  // declared first: closed after every handle below
    std::vector<Pad> pads;
    std::unique_ptr<SDL_Joystick, JoystickCloser> virtualPad;
    HeldKeys fed{};  // the keys handed to rt::Input, so that only changes are fed
    std::function<bool(Key)> listened;
};

}  // namespace rt
