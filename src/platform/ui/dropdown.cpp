/*
 * Runs a drop-down list whose rows hang below the header, each as large as the header itself.
 * OptionRect defines that layout once, and drawing, hit testing and choosing all go through it, so
 * what is seen and what is pressed stay in step. A release drives the state: it picks a row
 * through Choose or toggles the list, and open decides whether the rows exist for OptionAt.
 */
#include "platform/ui/dropdown.h"

#include "platform/core/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/field_box.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace rt {

void Dropdown::Choose(int index) {
    // The sign is tested before the cast, because a negative int would turn into a huge size_t.
    if (index < 0 || static_cast<size_t>(index) >= options.size())
        throw std::out_of_range("index " + std::to_string(index) + " is not one of the " +
                                std::to_string(options.size()) + " options");
    // The list closes even when the current option is picked again; only the binding is skipped
    // then.
    open = false;
    if (index == value) return;
    // Stored before the binding runs, so a handler that reads value sees the new choice.
    value = index;
    onValueChanged.Invoke(GetRuntime(), value);
}

Rect Dropdown::OptionRect(const Rect& header, size_t index) const {
    // The + 1 skips the header: with a header at y = 100 and 40 high, option 0 starts at 140 and
    // option 1 at 180.
    return {header.x, header.y + header.h * static_cast<float>(index + 1), header.w, header.h};
}

int Dropdown::OptionAt(Vec2 point) const {
    if (!open) return -1;
    const Rect header = CanvasRect(GetObject());
    for (size_t i = 0; i < options.size(); ++i) {
        if (OptionRect(header, i).Contains(point)) return static_cast<int>(i);
    }
    return -1;
}

bool Dropdown::HitTest(Vec2 point) const {
    return CanvasRect(GetObject()).Contains(point) || OptionAt(point) >= 0;
}

void Dropdown::OnRelease(Vec2 position, bool over) {
    // A press that is dragged off the control and let go there chooses nothing and closes the
    // list.
    if (!over) {
        open = false;
        return;
    }
    // A closed list yields -1 here, so a release on the header falls through to the toggle.
    const int option = OptionAt(position);
    if (option >= 0) {
        Choose(option);
    } else {
        open = !open;
    }
}

void Dropdown::DrawOnCanvas(Painter& painter) {
    const Rect header = CanvasRect(GetObject());
    const float pad = DrawFieldBox(painter, header, open);
    const float arrowSpace = header.h * 0.8f;
    const Rect caption{header.x + pad, header.y, std::max(0.0f, header.w - pad - arrowSpace), header.h};
    if (value >= 0 && static_cast<size_t>(value) < options.size())
        painter.DrawText(options[static_cast<size_t>(value)], caption, fontSize, ui_style::kFieldText, TextAlign::Left);
    // A small triangle at the right: down when closed, up when open.
    const Vec2 c{header.x + header.w - arrowSpace * 0.5f, header.y + header.h * 0.5f};
    const float s = header.h * 0.15f;
    const float flip = open ? -1.0f : 1.0f;
    const std::array<Vec2, 3> arrow{Vec2{c.x - s, c.y - s * 0.5f * flip}, Vec2{c.x + s, c.y - s * 0.5f * flip},
                                    Vec2{c.x, c.y + s * 0.6f * flip}};
    painter.FillPolygon(arrow, ui_style::kFieldText);
    if (!open) return;
    for (size_t i = 0; i < options.size(); ++i) {
        const Rect row = OptionRect(header, i);
        // Opaque rows: the open list covers the fields below it, and none of them may show through.
        painter.FillRect(row, static_cast<int>(i) == value ? ui_style::kButton : ui_style::kListRow);
        painter.DrawText(options[i], {row.x + pad, row.y, std::max(0.0f, row.w - 2.0f * pad), row.h}, fontSize,
                         ui_style::kLabel, TextAlign::Left, ui_style::kLabelOutline);
    }
    // A frame round the open list sets it apart from the panel it lies on.
    const float rows = static_cast<float>(options.size());
    painter.StrokeRect({header.x, header.y + header.h, header.w, header.h * rows}, ui_style::kFocusBorder,
                       ui_style::kBorderWidth);
}

}  // namespace rt
