// A one-line text entry: a press focuses it, typing changes its text, ending the edit runs its binding.
#pragma once

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/render/painter.h"
#include "platform/ui/pointer_listener.h"
#include "platform/ui/ui_style.h"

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
    bool interactable = true;
    float fontSize = ui_style::kLabelFontSize;  ///< canvas units
    /// Called with the text when an edit ends.
    Binding onEndEdit;

    /// Replaces the text as typing would: cut to the character limit.
    void SetTextAsTyped(std::string_view typed);
    /// Ends the edit: the field loses focus and the binding runs with the text.
    void EndEdit();
    /// True while the field has the keyboard.
    [[nodiscard]] bool IsFocused() const { return focused; }

    void DrawOnCanvas(Painter& painter) override;
    [[nodiscard]] bool AcceptsPointers() const override { return interactable; }
    void OnPress(Vec2) override {}
    void OnRelease(Vec2, bool over) override;
    void OnDisable() override { focused = false; }

private:
    bool focused = false;
};

/// The first `limit` UTF-8 code points of a text (all of it when limit ≤ 0).
[[nodiscard]] std::string_view CutToCharacters(std::string_view text, int limit);

}  // namespace rt
