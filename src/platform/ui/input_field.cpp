#include "platform/ui/input_field.h"

#include "platform/core/runtime.h"
#include "platform/ui/canvas.h"

#include <algorithm>

namespace rt {

std::string_view CutToCharacters(std::string_view text, int limit) {
    if (limit <= 0) return text;
    int characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool continuation = (byte & 0xC0) == 0x80;
        if (!continuation && characters++ == limit) return text.substr(0, i);
    }
    return text;
}

void InputField::SetTextAsTyped(std::string_view typed) {
    text = std::string(CutToCharacters(typed, characterLimit));
}

void InputField::EndEdit() {
    focused = false;
    onEndEdit.Invoke(GetRuntime(), text);
}

void InputField::OnRelease(Vec2, bool over) {
    if (over) focused = true;
}

void InputField::DrawOnCanvas(Painter& painter) {
    const Rect rect = CanvasRect(GetObject());
    const float radius = std::min(ui_style::kCornerRadius * 0.75f, std::min(rect.w, rect.h) * 0.5f);
    painter.FillRect(rect, ui_style::kFieldBackground, radius);
    painter.StrokeRect(rect, focused ? ui_style::kFocusBorder : ui_style::kFieldBorder, ui_style::kBorderWidth, radius);
    const float pad = std::min(16.0f, rect.w * 0.1f);
    const Rect inner{rect.x + pad, rect.y, std::max(0.0f, rect.w - 2.0f * pad), rect.h};
    const bool empty = text.empty();
    std::string shown = empty ? placeholder : text;
    if (focused) shown += "|";
    painter.DrawText(shown, inner, fontSize, empty ? ui_style::kPlaceholder : ui_style::kFieldText, TextAlign::Left);
}

}  // namespace rt
