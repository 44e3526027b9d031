/*
 * Turns SDL controller events into held keys on rt::Input. Each event changes one pad's
 * GamepadState in `pads`; FeedKeys then merges the pads and passes on only what differs from
 * `fed`. With a window, ReadInput just opens the subsystem and the events arrive through Handle;
 * without one it polls the queue itself, once AttachVirtual has opened the subsystem. The virtual
 * pad takes the same path: its setters change only SDL's device, and the keys follow when the
 * resulting events are handled.
 */
#include "platform/render/gamepad_events.h"

#include "platform/core/runtime.h"
#include "platform/input/input.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rt {

namespace {

constexpr float kAxisFull = 32767.0f;

// SDL's axis value as −1..1 (sticks) or 0..1 (triggers).
float AxisValue(Sint16 raw) {
    // The negative end reaches one step further than the positive: −32768 / 32767 is just below
    // −1, so the clamp brings it back to −1.
    return std::clamp(static_cast<float>(raw) / kAxisFull, -1.0f, 1.0f);
}

// Buttons without a field in GamepadState fall to the default and leave the state as it was.
void SetButton(GamepadState& state, Uint8 button, bool down) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            state.a = down;
            break;
        case SDL_CONTROLLER_BUTTON_B:
            state.b = down;
            break;
        case SDL_CONTROLLER_BUTTON_X:
            state.x = down;
            break;
        case SDL_CONTROLLER_BUTTON_START:
            state.start = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            state.dpadLeft = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            state.dpadRight = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            state.dpadUp = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            state.dpadDown = down;
            break;
        default:
            break;
    }
}

}  // namespace

GamepadEvents::GamepadEvents(bool window) : window(window) {}

// Runs while `subsystem` is still open, as members are destroyed only after this body; closing
// pads and detaching both call into SDL.
GamepadEvents::~GamepadEvents() {
    pads.clear();
    DetachVirtual();
}

void GamepadEvents::Open(Runtime& runtime) {
    // One attempt only: ReadInput comes here again and again in window runs, and `openFailed`
    // keeps a failure from being retried and logged each time.
    if (subsystem || openFailed) return;
    // Without a window nothing else starts SDL's event queue; keep Ctrl+C ending the program as before.
    if (!window) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    try {
        subsystem.emplace(SDL_INIT_GAMECONTROLLER);
    } catch (const std::exception& e) {
        openFailed = true;
        runtime.GetLog().Info(std::string("no gamepads: ") + e.what());
    }
}

void GamepadEvents::ReadInput(Runtime& runtime) {
    // Polling here would take events out of the queue that the window's own loop needs.
    if (window) {
        Open(runtime);
        return;
    }
    if (!subsystem) return;
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Handle(runtime, event);
}

// The default case returns early, so only controller events lead to feeding keys.
void GamepadEvents::Handle(Runtime& runtime, const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device `which` is a device index; in the other controller events it is
            // the instance id that Find looks for.
            Added(runtime, event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Erasing the pad closes its controller and drops its state, so the FeedKeys call
            // below releases the keys that it alone was holding.
            std::erase_if(pads, [&](const Pad& pad) {
                if (pad.id != event.cdevice.which) return false;
                runtime.GetLog().Info("gamepad disconnected: " + pad.name);
                return true;
            });
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (Pad* pad = Find(event.caxis.which)) {
                if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) pad->state.leftX = AxisValue(event.caxis.value);
                if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                    pad->state.rightTrigger = AxisValue(event.caxis.value);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (Pad* pad = Find(event.cbutton.which))
                SetButton(pad->state, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default:
            return;
    }
    FeedKeys(runtime);
}

void GamepadEvents::Added(Runtime& runtime, int deviceIndex) {
    // Opening a pad that is already open only raises SDL's reference count; the early return for a
    // known id gives that reference back through the closer, and the handle in `pads` stays valid.
    std::unique_ptr<SDL_GameController, ControllerCloser> controller(SDL_GameControllerOpen(deviceIndex));
    if (!controller) {
        runtime.GetLog().Info(std::string("a gamepad could not be opened: ") + SDL_GetError());
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller.get()));
    if (Find(id)) return;  // already open: SDL announces pads present at start once more
    const char* name = SDL_GameControllerName(controller.get());
    Pad pad{std::move(controller), id, name ? name : "gamepad", {}};
    runtime.GetLog().Info("gamepad connected: " + pad.name);
    pads.push_back(std::move(pad));
}

// The pointer leads into `pads`, so it holds only until a pad is added or erased.
GamepadEvents::Pad* GamepadEvents::Find(SDL_JoystickID id) {
    auto found = std::find_if(pads.begin(), pads.end(), [&](const Pad& pad) { return pad.id == id; });
    return found == pads.end() ? nullptr : &*found;
}

// Rebuilds the whole key set from all pads rather than from the one event. If two pads hold the
// same key and one lets go, `held` still equals `fed` and no release is sent until the second lets
// go too.
void GamepadEvents::FeedKeys(Runtime& runtime) {
    HeldKeys held{};
    const bool upIsAControl = listened && listened(Key::Up);
    for (const Pad& pad : pads) {
        const HeldKeys keys = GamepadKeys(pad.state, upIsAControl);
        for (size_t k = 0; k < held.size(); ++k)
            held[k] = held[k] || keys[k];
    }
    Input* input = runtime.GetSystem<Input>();
    // Leaves `fed` untouched, so the changes are still seen as changes once there is an Input to
    // take them.
    if (!input) return;
    for (size_t k = 0; k < held.size(); ++k) {
        // The index doubles as the Key value, so HeldKeys must stay ordered by Key.
        if (held[k] != fed[k]) input->SetKey(static_cast<Key>(k), held[k], KeySource::Gamepad);
    }
    fed = held;
}

// Opens the device only as a plain joystick; it joins `pads` when its added event is handled, so
// Connected() does not count it right after this call.
void GamepadEvents::AttachVirtual(Runtime& runtime) {
    if (virtualPad) return;
    Open(runtime);
    if (!subsystem) throw std::runtime_error("SDL's game controller subsystem did not start");
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Axes and buttons are numbered as in SDL's controller enums, which lets the setters pass enum
    // values as raw indices.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual gamepad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) throw std::runtime_error(std::string("cannot attach a virtual gamepad: ") + SDL_GetError());
    virtualPad.reset(SDL_JoystickOpen(index));
    if (!virtualPad) {
        // Copied before detaching, since a further SDL call may replace the error text.
        const std::string reason = SDL_GetError();
        SDL_JoystickDetachVirtual(index);
        throw std::runtime_error("cannot open the virtual gamepad: " + reason);
    }
    // Triggers rest at the bottom of their travel, not half way.
    SetVirtualAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
    SetVirtualAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
}

// Searches by instance id because device indices shift as other pads come and go; the id must be
// read before the handle is closed.
void GamepadEvents::DetachVirtual() {
    if (!virtualPad) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(virtualPad.get());
    virtualPad.reset();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
}

SDL_Joystick& GamepadEvents::Virtual() {
    if (!virtualPad) throw std::runtime_error("no virtual gamepad is attached");
    return *virtualPad;
}

// A trigger at 0 becomes −32768 and at 1 becomes 32767, while a stick at −1 becomes −32767 and at
// 0 stays 0.
void GamepadEvents::SetVirtualAxis(SDL_GameControllerAxis axis, float value) {
    const bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    // A virtual trigger's raw range is the full axis, −32768 at rest to 32767 pulled.
    const float raw =
        trigger ? -32768.0f + std::clamp(value, 0.0f, 1.0f) * 65535.0f : std::clamp(value, -1.0f, 1.0f) * kAxisFull;
    if (SDL_JoystickSetVirtualAxis(&Virtual(), axis, static_cast<Sint16>(std::lround(raw))) != 0)
        throw std::runtime_error(std::string("cannot move the virtual gamepad: ") + SDL_GetError());
}

void GamepadEvents::SetVirtualButton(SDL_GameControllerButton button, bool down) {
    if (SDL_JoystickSetVirtualButton(&Virtual(), button, down ? SDL_PRESSED : SDL_RELEASED) != 0)
        throw std::runtime_error(std::string("cannot press the virtual gamepad: ") + SDL_GetError());
}

void GamepadEvents::Dump(nlohmann::json& services) const {
    // An explicit array, so that no pads are listed as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    for (const Pad& pad : pads)
        list.push_back(pad.name);
    services["gamepads"] = list;
}

}  // namespace rt
