// A label: text drawn in its rectangle, with an outline for readability over the game.
#pragma once

#include "platform/base/math.h"
#include "platform/core/codec.h"
#include "platform/core/component.h"
#include "platform/render/painter.h"
#include "platform/ui/ui_style.h"

#include <string>

namespace rt {

class Text : public Component, public CanvasDrawable {
public:
    std::string text;
    float fontSize = ui_style::kLabelFontSize;  ///< canvas units
    Color color = ui_style::kLabel;
    TextAlign alignment = TextAlign::Center;  ///< "left", "center" or "right"; vertically always centred
    Color outline = ui_style::kLabelOutline;  ///< alpha 0 for none
    /// Breaks the text into lines at spaces to keep it inside its rectangle, and draws it smaller (down to 60 %)
    /// when the lines still do not fit: for texts of unknown length, such as a reason from the network.
    bool wrap = false;

    void DrawOnCanvas(Painter& painter) override;
};

template <>
struct Codec<TextAlign> {
    static void Read(const Json& in, TextAlign& out, ReadContext& ctx);
    static Json Write(TextAlign v, const Registry& registry);
};

}  // namespace rt
