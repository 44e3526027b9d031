/*
 * Draws a label's text in its object's canvas rectangle, and converts TextAlign to and from its
 * JSON words.
 */
#include "platform/ui/text.h"

#include "platform/ui/canvas.h"

namespace rt {

void Text::DrawOnCanvas(Painter& painter) {
    if (text.empty() || fontSize <= 0.0f) return;
    painter.DrawText(text, CanvasRect(GetObject()), fontSize, color, alignment, outline);
}

void Codec<TextAlign>::Read(const Json& in, TextAlign& out, ReadContext&) {
    if (!in.is_string()) FailType("\"left\", \"center\" or \"right\"", in);
    const auto name = in.get<std::string>();
    if (name == "left") {
        out = TextAlign::Left;
    } else if (name == "center") {
        out = TextAlign::Center;
    } else if (name == "right") {
        out = TextAlign::Right;
    } else {
        // The output is assigned only when a word matches, so an unknown one leaves it untouched.
        throw FieldError("expected \"left\", \"center\" or \"right\", got " + in.dump());
    }
}

Json Codec<TextAlign>::Write(TextAlign v, const Registry&) {
    switch (v) {
        case TextAlign::Left:
            return "left";
        case TextAlign::Right:
            return "right";
        case TextAlign::Center:
            // Center shares the final return, which also gives a result for a value outside the
            // three names.
            break;
    }
    return "center";
}

}  // namespace rt
