/*
 * Edits one line of UTF-8 text at a caret counted in bytes, and draws it with a blinking bar. A
 * release over the field gives it focus, through FieldFocus when the runtime has that system.
 * Apply then turns each TextEdit into an insertion, an erase, a caret move or the end of the edit.
 * The text is public and may change without the caret, so the code clamps the caret to the text's
 * size before indexing with it.
 */
#include "platform/ui/input_field.h"

#include "platform/core/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/field_box.h"
#include "platform/ui/field_focus.h"

#include <algorithm>
#include <cmath>

namespace rt {

void InputField::SetTextAsTyped(std::string_view typed) {
    // The limits are measured on the cleaned text, since that is the form the field stores.
    text = std::string(CutToLimits(CleanTypedText(typed), characterLimit, byteLimit));
    caret = text.size();
}

void InputField::TakeFocus() {
    focused = true;
    caret = text.size();
    caretSince = GetRuntime().GetClock().RealTime();
}

void InputField::Insert(std::string_view typed) {
    const std::string clean = CleanTypedText(typed);
    caret = std::min(caret, text.size());
    // What is left of the limits once the rest of the text is counted.
    const int charactersLeft = characterLimit > 0 ? characterLimit - CountCharacters(text) : 0;
    const int bytesLeft = byteLimit > 0 ? byteLimit - static_cast<int>(text.size()) : 0;
    // A used-up limit must stop here, because CutToLimits reads 0 as no limit and would let
    // everything in. With byteLimit 10 and 8 bytes of text, 2 bytes are left and the cut below
    // handles them.
    if ((characterLimit > 0 && charactersLeft <= 0) || (byteLimit > 0 && bytesLeft <= 0)) return;
    const std::string_view fits = CutToLimits(clean, charactersLeft, bytesLeft);
    text.insert(caret, fits);
    caret += fits.size();
}

void InputField::Apply(const TextEdit& edit) {
    if (!focused) return;
    caret = std::min(caret, text.size());
    // Restarts the blink, so the caret is visible right after an edit or a move.
    caretSince = GetRuntime().GetClock().RealTime();
    if (!edit.key) {
        Insert(edit.text);
        return;
    }
    switch (*edit.key) {
        case TextKey::Backspace:
            if (caret > 0) {
                // Steps back over a whole character: with a two-byte character before caret 5,
                // bytes 3 and 4 go and the caret lands on 3.
                const size_t start = PreviousCharacter(text, caret);
                text.erase(start, caret - start);
                caret = start;
            }
            break;
        case TextKey::Delete:
            text.erase(caret, NextCharacter(text, caret) - caret);
            break;
        case TextKey::Left:
            caret = PreviousCharacter(text, caret);
            break;
        case TextKey::Right:
            caret = NextCharacter(text, caret);
            break;
        case TextKey::Home:
            caret = 0;
            break;
        case TextKey::End:
            caret = text.size();
            break;
        case TextKey::Enter:
            // Focus is gone and onEndEdit has run before onSubmit, which therefore gets the text
            // as onEndEdit left it.
            EndEdit();
            onSubmit.Invoke(GetRuntime(), text);
            break;
        case TextKey::Escape:
            EndEdit();
            break;
    }
}

void InputField::EndEdit() {
    focused = false;
    onEndEdit.Invoke(GetRuntime(), text);
}

void InputField::OnRelease(Vec2, bool over) {
    if (!over) return;
    if (auto* focus = GetRuntime().GetSystem<FieldFocus>()) {
        focus->Focus(*this);
    } else if (!focused) {
        // A field that already has focus is left alone, so a second press does not throw the caret
        // to the end.
        TakeFocus();
    }
}

bool InputField::CaretShown() const {
    const double since = GetRuntime().GetClock().RealTime() - caretSince;
    // Shown in the first half of each 1.06 s cycle: 0.6 s after an edit it is hidden, at 1.2 s
    // (0.14 s into the next cycle) it shows again.
    return std::fmod(std::max(0.0, since), 2.0 * kCaretBlinkSeconds) < kCaretBlinkSeconds;
}

void InputField::DrawOnCanvas(Painter& painter) {
    const Rect rect = CanvasRect(GetObject());
    const float pad = DrawFieldBox(painter, rect, focused);
    const Rect inner{rect.x + pad, rect.y, std::max(0.0f, rect.w - 2.0f * pad), rect.h};
    if (text.empty() && !focused) {
        painter.DrawText(placeholder, inner, fontSize, ui_style::kPlaceholder, TextAlign::Left);
        return;
    }
    // A text longer than the field slides left so that the caret stays in view.
    const size_t at = std::min(caret, text.size());
    const float caretX = focused ? painter.MeasureText(std::string_view(text).substr(0, at), fontSize).x : 0.0f;
    // With an inner width of 100 and the caret at 130 the shift is 34. The caret is drawn at 96,
    // and the 4 spare units hold its 2.5-unit bar.
    const float shift = std::max(0.0f, caretX - inner.w + 4.0f);
    painter.PushClip(inner);
    painter.DrawText(text, {inner.x - shift, inner.y, inner.w + shift, inner.h}, fontSize, ui_style::kFieldText,
                     TextAlign::Left);
    if (focused && CaretShown()) {
        const float height = fontSize * 1.1f;
        painter.FillRect({inner.x + caretX - shift, inner.y + (inner.h - height) * 0.5f, 2.5f, height},
                         ui_style::kFieldText);
    }
    painter.PopClip();
}

}  // namespace rt
