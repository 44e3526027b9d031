/*
 * Draws a label in its canvas rectangle and converts its alignment to and from JSON. Without
 * wrapping, the whole text goes to the painter in one call. With it, the text is broken into lines
 * again at smaller and smaller sizes until the lines fit or the size limit is reached. The layout
 * is worked out afresh on each draw, so a changed text or rectangle needs no notice.
 */
#include "platform/ui/text.h"

#include "platform/ui/canvas.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace rt {
namespace {

constexpr float kLineSpacing = 1.2f;       // of the font size
constexpr float kSmallestFraction = 0.6f;  // of the font size, for wrapped text
constexpr float kShrinkStep = 0.9f;

// The text in lines no wider than `width` where spaces allow; a word wider than that is a line of its own.
std::vector<std::string> WrapWords(Painter& painter, std::string_view text, float fontSize, float width) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t space = text.find(' ', at);
        const std::string_view word = text.substr(at, space == std::string_view::npos ? text.size() - at : space - at);
        at = space == std::string_view::npos ? text.size() : space + 1;
        // A run of spaces, or spaces at either end, gives empty words here, so wrapped text keeps
        // single spaces only.
        if (word.empty()) continue;
        std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
        // An empty line takes its word unmeasured; otherwise a word that is too wide would put out
        // an empty line ahead of itself.
        if (!line.empty() && painter.MeasureText(longer, fontSize).x > width) {
            lines.push_back(std::move(line));
            line = std::string(word);
        } else {
            line = std::move(longer);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

void Text::DrawOnCanvas(Painter& painter) {
    if (text.empty() || fontSize <= 0.0f) return;
    const Rect box = CanvasRect(GetObject());
    if (!wrap) {
        painter.DrawText(text, box, fontSize, color, alignment, outline);
        return;
    }
    float size = fontSize;
    std::vector<std::string> lines;
    for (;;) {
        lines = WrapWords(painter, text, size, box.w);
        const bool high = static_cast<float>(lines.size()) * size * kLineSpacing > box.h;
        // Lines break only at spaces, so a single long word can be too wide even when the height
        // fits.
        const bool wide = std::any_of(lines.begin(), lines.end(),
                                      [&](const std::string& l) { return painter.MeasureText(l, size).x > box.w; });
        // The next size is tested before it is taken. A font size of 20 goes through 18, 16.2 and
        // 14.58 to 13.12 and stops, since 11.81 would be below 12; the lines are then drawn at
        // that size whether they fit or not.
        if ((!high && !wide) || size * kShrinkStep < fontSize * kSmallestFraction) break;
        size *= kShrinkStep;
    }
    const float lineHeight = size * kLineSpacing;
    // Lines that are still too high stick out equally at both ends: a block of 72 in a box of 50
    // starts 11 units above it.
    float y = box.y + (box.h - lineHeight * static_cast<float>(lines.size())) * 0.5f;
    for (const std::string& line : lines) {
        painter.DrawText(line, {box.x, y, box.w, lineHeight}, size, color, alignment, outline);
        y += lineHeight;
    }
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
        // Names must match exactly, so "Left" ends here too, with `out` unchanged.
        throw FieldError("expected \"left\", \"center\" or \"right\", got " + in.dump());
    }
}

Json Codec<TextAlign>::Write(TextAlign v, const Registry&) {
    switch (v) {
        case TextAlign::Left:
            return "left";
        case TextAlign::Right:
            return "right";
        // Leaving the switch gives every path a return, and a value outside the three names is
        // written as "center".
        case TextAlign::Center:
            break;
    }
    return "center";
}

}  // namespace rt
