// The look of the user-interface widgets in one place: the render module's palette as the widgets use it, plus
// corner radii and proportions.
#pragma once

#include "platform/base/math.h"
#include "platform/render/palette.h"

namespace rt::ui_style {

/// A colour with its alpha multiplied (fades and disabled states).
[[nodiscard]] constexpr Color Faded(Color c, float alpha) {
    return {c.r, c.g, c.b, c.a * alpha};
}
/// A colour darkened towards black by an amount in 0..1 (pressed states).
[[nodiscard]] constexpr Color Darker(Color c, float amount) {
    return {c.r * (1.0f - amount), c.g * (1.0f - amount), c.b * (1.0f - amount), c.a};
}

inline constexpr Color kPanel = palette::kPanel;
inline constexpr Color kPanelBorder = palette::kPanelEdge;
inline constexpr Color kButton = palette::kButton;
inline constexpr Color kButtonBorder = palette::kControlEdge;
inline constexpr Color kDisabled{0.45f, 0.43f, 0.50f, 0.80f};
inline constexpr Color kTouchBase = palette::kTouch;
inline constexpr Color kTouchHeld = palette::kTouchHeld;
inline constexpr Color kTouchRim = palette::kTouchEdge;
inline constexpr Color kTouchGlyph = Faded(palette::kText, 0.9f);
inline constexpr Color kTrack = palette::kTrack;
inline constexpr Color kFill = palette::kFill;
inline constexpr Color kHandle = palette::kText;
inline constexpr Color kControlEdge = palette::kControlEdge;
inline constexpr Color kFieldBackground = palette::kField;
inline constexpr Color kFieldText = palette::kFieldText;
inline constexpr Color kFieldBorder = palette::kControlEdge;
inline constexpr Color kFocusBorder = palette::kAccent;
inline constexpr Color kListRow{kPanel.r, kPanel.g, kPanel.b, 1.0f};  ///< an open list's rows, opaque
inline constexpr Color kFocusMark = palette::kText;  ///< the ring round the button holding the keyboard focus
inline constexpr Color kPlaceholder = Faded(palette::kFieldText, 0.45f);
inline constexpr Color kLabel = palette::kText;
inline constexpr Color kLabelOutline = palette::kTextOutline;
inline constexpr Color kHighlight{1.0f, 1.0f, 1.0f, 0.14f};
inline constexpr Color kPressedShade{0.0f, 0.0f, 0.0f, 0.25f};

inline constexpr float kCornerRadius = 14.0f;   ///< canvas units
inline constexpr float kBorderWidth = 3.0f;     ///< canvas units
inline constexpr float kLabelFontSize = 28.0f;  ///< canvas units
inline constexpr float kKnobFraction = 0.42f;   ///< joystick knob radius over base radius

}  // namespace rt::ui_style
