// Ready-made looks for the user interface, drawn with any Painter in the game's palette: panels, buttons,
// labels and touch controls.
#pragma once

#include "platform/render/painter.h"

#include <string_view>

namespace rt {

enum class ArrowDirection { Left, Right, Up, Down };

/// A rounded panel with a border; no border when edgeWidth <= 0.
void DrawPanel(Painter& painter, Rect rect, Color fill, Color edge, float edgeWidth, float cornerRadius);
/// A bold label in the palette's text colour with its dark outline.
void DrawLabel(Painter& painter, std::string_view text, Rect box, float fontSize, TextAlign align = TextAlign::Center);
/// A raised button with a centred label; pressed buttons sink and darken.
void DrawButton(Painter& painter, Rect rect, std::string_view label, float fontSize, bool pressed);
/// A round touch control (joystick base, fire button): translucent disc with a ring, brighter while held.
void DrawTouchCircle(Painter& painter, Vec2 center, float radius, bool held);
/// An arrow triangle filling most of `rect`, pointing in `direction`.
void DrawArrow(Painter& painter, Rect rect, ArrowDirection direction, Color color);

}  // namespace rt
