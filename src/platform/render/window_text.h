// The window's side of text entry: runs SDL's text input while a field wants the keyboard (on touch devices that
// raises the on-screen keyboard) and turns the editing keys and Ctrl+V into edits for rt::TextInput.
#pragma once

#include <SDL2/SDL.h>

namespace rt {

class TextInput;

/// Starts or stops SDL's text input to match whether a field wants the keyboard.
void FollowTextInput(const TextInput& text);
/// Feeds a key going down to the field that wants the keyboard: an editing key, or Ctrl+V pasting the clipboard.
/// Other keys are swallowed: the field owns the keyboard.
void FeedTextKey(TextInput& text, const SDL_Keysym& key);

}  // namespace rt
