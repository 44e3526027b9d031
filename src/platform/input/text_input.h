// Typed text and editing keys for the text field that holds the keyboard, kept apart from the game's keys.
//
// The window (or an input script) feeds it while a field wants the keyboard; the user interface's field focus
// drains it each frame. While Wanted(), key presses belong to the field and are not fed to rt::Input, so typing a
// name never moves the player, pauses the run or moves the menu focus.
#pragma once

#include "platform/core/system.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

/// The keys that edit a field's text.
enum class TextKey : uint8_t { Backspace, Delete, Left, Right, Home, End, Enter, Escape };

/// One edit: typed or pasted text (UTF-8), or an editing key.
struct TextEdit {
    std::string text;
    std::optional<TextKey> key;
};

class TextInput : public System {
public:
    /// Set by the field focus: true while a field holds the keyboard (the window then runs the platform's text
    /// input, which raises the on-screen keyboard on touch devices).
    void Want(bool wanted);
    [[nodiscard]] bool Wanted() const { return wanted; }

    /// Text typed or pasted, UTF-8; ignored while no field wants the keyboard.
    void Type(std::string_view text);
    /// An editing key pressed; ignored while no field wants the keyboard.
    void Press(TextKey key);
    /// The edits since the last call, oldest first.
    [[nodiscard]] std::vector<TextEdit> Take();

    /// The editing key of a name: "backspace", "delete", "left", "right", "home", "end", "enter", "escape".
    [[nodiscard]] static std::optional<TextKey> KeyFromName(std::string_view name);

private:
    bool wanted = false;
    std::vector<TextEdit> edits;
};

}  // namespace rt
