/*
 * Connects SDL's keyboard to the field behind TextInput. FollowTextInput compares the wanted state
 * with SDL's current one and calls SDL only when they differ, while FeedTextKey turns a key press
 * into either pasted text or one editing action.
 */
#include "platform/render/window_text.h"

#include "platform/input/text_input.h"

#include <memory>
#include <optional>

namespace rt {
namespace {

std::optional<TextKey> EditingKey(SDL_Keycode code) {
    switch (code) {
        case SDLK_BACKSPACE:
            return TextKey::Backspace;
        case SDLK_DELETE:
            return TextKey::Delete;
        case SDLK_LEFT:
            return TextKey::Left;
        case SDLK_RIGHT:
            return TextKey::Right;
        case SDLK_HOME:
            return TextKey::Home;
        case SDLK_END:
            return TextKey::End;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return TextKey::Enter;
        case SDLK_ESCAPE:
            return TextKey::Escape;
        default:
            return std::nullopt;
    }
}

}  // namespace

void FollowTextInput(const TextInput& text) {
    const bool active = SDL_IsTextInputActive() == SDL_TRUE;
    if (text.Wanted() && !active) SDL_StartTextInput();
    if (!text.Wanted() && active) SDL_StopTextInput();
}

void FeedTextKey(TextInput& text, const SDL_Keysym& key) {
    if (key.sym == SDLK_v && (key.mod & KMOD_CTRL) != 0) {
        // SDL allocates the clipboard text and the caller must release it with SDL_free, so the
        // pointer carries that function as its deleter.
        const std::unique_ptr<char, decltype(&SDL_free)> pasted(SDL_GetClipboardText(), SDL_free);
        if (pasted) text.Type(pasted.get());
        return;
    }
    if (const auto edit = EditingKey(key.sym)) text.Press(*edit);
}

}  // namespace rt
