// A one-line text entry: a press takes the keyboard (see FieldFocus), typed text and the editing keys change its
// text at a blinking caret, Enter submits, Escape leaves the field, and ending the edit runs its binding.
#pragma once

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/input/text_input.h"
#include "platform/render/painter.h"
#include "platform/ui/pointer_listener.h"
#include "platform/ui/text_editing.h"
#include "platform/ui/ui_style.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

class InputField : public Component, public CanvasDrawable, public PointerHandler {
public:
    std::string text;
    /// Shown greyed while the text is empty.
    std::string placeholder;
    /// The most characters (UTF-8 code points) the text may hold; 0 or less for no limit.
    int characterLimit = 0;
    /// The most bytes of UTF-8 the text may hold (what a wire limit counts); 0 or less for no limit.
    int byteLimit = 0;
    bool interactable = true;
    float fontSize = ui_style::kLabelFontSize;  ///< canvas units
    /// Called with the text when an edit ends (Enter, Escape, a press elsewhere, another field taking the keyboard).
    Binding onEndEdit;
    /// Called with the text when Enter ends the edit, after onEndEdit.
    Binding onSubmit;

    /// The caret blinks: shown for this long, then hidden as long, seconds of real time.
    static constexpr double kCaretBlinkSeconds = 0.53;

    /// Replaces the text as typing would: cleaned, cut to the limits, the caret at its end.
    void SetTextAsTyped(std::string_view typed);
    /// Applies one edit at the caret while the field has the keyboard: text is cleaned and as much of it as the
    /// limits leave room for goes in, in whole characters.
    void Apply(const TextEdit& edit);
    /// Ends the edit: the field loses focus and the onEndEdit binding runs with the text.
    void EndEdit();
    /// True while the field has the keyboard.
    [[nodiscard]] bool IsFocused() const { return focused; }
    /// The caret's place, a byte offset into the text at a character boundary.
    [[nodiscard]] size_t Caret() const { return caret; }

    void DrawOnCanvas(Painter& painter) override;
    [[nodiscard]] bool AcceptsPointers() const override { return interactable; }
    void OnPress(Vec2) override {}
    void OnRelease(Vec2, bool over) override;
    void OnDisable() override { focused = false; }

private:
    friend class FieldFocus;
    /// Takes the keyboard: the caret goes to the end.
    void TakeFocus();
    void Insert(std::string_view typed);
    [[nodiscard]] bool CaretShown() const;

    bool focused = false;
    size_t caret = 0;
    double caretSince = 0.0;  // real time of the last edit or caret move: the caret shows fully then
};

}  // namespace rt
