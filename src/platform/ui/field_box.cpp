/*
 * Fills the box, strokes its border over the fill and returns a padding of a tenth of the width,
 * at most 16: 100 wide gives 10, 300 gives 16.
 */
#include "platform/ui/field_box.h"

#include "platform/ui/ui_style.h"

#include <algorithm>

namespace rt {

float DrawFieldBox(Painter& painter, const Rect& box, bool active) {
    const float radius = std::min(ui_style::kCornerRadius * 0.75f, std::min(box.w, box.h) * 0.5f);
    painter.FillRect(box, ui_style::kFieldBackground, radius);
    painter.StrokeRect(box, active ? ui_style::kFocusBorder : ui_style::kFieldBorder, ui_style::kBorderWidth, radius);
    return std::min(16.0f, box.w * 0.1f);
}

}  // namespace rt
