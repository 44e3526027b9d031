/*
 * Empties SDL's queue once per input phase and routes each event to the system that handles it.
 * Keys go to the text field while it wants them, otherwise to the fullscreen toggle or the game's
 * input; mouse and finger positions are converted to canvas units first. Event types not handled
 * here are passed to the gamepad system. Each receiving system is optional, and its events are
 * dropped when it is absent.
 */
#include "platform/render/window_events.h"

#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/input/text_input.h"
#include "platform/render/gamepad_events.h"
#include "platform/render/graphics.h"
#include "platform/render/window_backend.h"
#include "platform/render/window_text.h"

#include <SDL2/SDL.h>

namespace rt {

namespace {

// Maps keys with the same meaning to one value, such as both Shift keys or the two Enter keys.
// Key::Count is the result for a key outside the list.
Key KeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_a:
            return Key::A;
        case SDLK_d:
            return Key::D;
        case SDLK_w:
            return Key::W;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::Shift;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        default:
            return Key::Count;
    }
}

// F11 and Alt+Enter switch the window between the desktop and fullscreen; the game does not see them.
bool TogglesFullscreen(const SDL_KeyboardEvent& key) {
    // KMOD_ALT covers the left and the right Alt key.
    const SDL_Keycode code = key.keysym.sym;
    return code == SDLK_F11 || ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT));
}

}  // namespace

void WindowEvents::ReadInput(Runtime& runtime) {
    const Graphics* graphics = runtime.GetSystem<Graphics>();
    // Without a window backend the method returns before polling, so the queue is left untouched.
    auto* window = graphics ? dynamic_cast<WindowBackend*>(graphics->Display()) : nullptr;
    if (!window) return;
    Input* input = runtime.GetSystem<Input>();
    TextInput* text = runtime.GetSystem<TextInput>();
    if (text) FollowTextInput(*text);
    GamepadEvents* pads = runtime.GetSystem<GamepadEvents>();
    // Box and size are read once for the whole drain, so a resize found in the queue affects
    // pointer positions from the next call on.
    const Letterbox box = window->EventLetterbox();
    const Vec2 size = window->WindowSize();
    const auto mouse = [&](int x, int y) { return box.ToCanvas({static_cast<float>(x), static_cast<float>(y)}); };
    // SDL gives finger positions as fractions of the window, so they are scaled up before the
    // letterbox is applied: 0.5 across a 1280-wide window is 640.
    const auto finger = [&](const SDL_TouchFingerEvent& f) { return box.ToCanvas({f.x * size.x, f.y * size.y}); };
    SDL_Event event;
    // Handling the queue in order lets a press and its release within one frame both reach Input.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                // The loop goes on after this, so events queued behind the quit are still handled.
                runtime.Quit();
                break;
            case SDL_KEYDOWN:
                // While a field has the keyboard its keys go to it alone; releases still reach Input below.
                if (text && text->Wanted()) {
                    // This comes before the fullscreen check, so F11 and Alt+Enter do not toggle
                    // while a field wants the keyboard.
                    FeedTextKey(*text, event.key.keysym);
                    break;
                }
                [[fallthrough]];
            case SDL_KEYUP:
                // Tested for releases as well as presses, so that the release of a toggle key is
                // also withheld from Input.
                if (TogglesFullscreen(event.key)) {
                    // Only the first press counts; a held key sends repeats, which would flip the
                    // window back and forth.
                    if (event.type == SDL_KEYDOWN && !event.key.repeat) window->ToggleFullscreen();
                } else if (input && !event.key.repeat) {
                    input->SetKey(KeyOf(event.key.keysym.sym), event.type == SDL_KEYDOWN);
                }
                break;
            case SDL_WINDOWEVENT:
                if (input && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input->SetFocused(false);
                if (input && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) input->SetFocused(true);
                break;
            case SDL_TEXTINPUT:
                // Characters arrive separately from key presses, after the keyboard layout and
                // input method have been applied, so this carries what was typed and FeedTextKey
                // gets the raw keys.
                if (text) text->Type(event.text.text);
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Touches also arrive as mouse events; the finger events already carry them.
                if (input && event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
                    input->PointerDown(kMousePointer, mouse(event.button.x, event.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (input && event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
                    input->PointerUp(kMousePointer, mouse(event.button.x, event.button.y));
                break;
            case SDL_MOUSEMOTION:
                // Motion is forwarded whether or not a button is held, so the pointer position is
                // also known while hovering.
                if (input && event.motion.which != SDL_TOUCH_MOUSEID)
                    input->PointerMove(kMousePointer, mouse(event.motion.x, event.motion.y));
                break;
            case SDL_FINGERDOWN:
                if (input) input->PointerDown(static_cast<int>(event.tfinger.fingerId), finger(event.tfinger));
                break;
            case SDL_FINGERMOTION:
                if (input) input->PointerMove(static_cast<int>(event.tfinger.fingerId), finger(event.tfinger));
                break;
            case SDL_FINGERUP:
                if (input) input->PointerUp(static_cast<int>(event.tfinger.fingerId), finger(event.tfinger));
                break;
            default:
                // Everything not matched above lands here, including events unrelated to gamepads,
                // so Handle has to sort them out itself.
                if (pads) pads->Handle(runtime, event);
                break;
        }
    }
}

}  // namespace rt
