// The game's colours: a dusk palette (deep blue sky fading to ember orange, warm labels with dark outlines).
// docs/look.md shows where each one is used.
#pragma once

#include "platform/base/math.h"

namespace rt::palette {

/// Top of the sky gradient: late-evening blue.
inline constexpr Color kSkyTop{0.10f, 0.12f, 0.27f, 1.0f};
/// Middle of the sky: dusk violet.
inline constexpr Color kSkyMiddle{0.42f, 0.25f, 0.45f, 1.0f};
/// Horizon: ember orange.
inline constexpr Color kSkyHorizon{0.98f, 0.55f, 0.33f, 1.0f};
/// The sun's disc, low on the horizon.
inline constexpr Color kSun{1.0f, 0.82f, 0.52f, 1.0f};
/// Far hills (slowest parallax layer).
inline constexpr Color kHillsFar{0.30f, 0.20f, 0.38f, 1.0f};
/// Near hills.
inline constexpr Color kHillsNear{0.18f, 0.13f, 0.27f, 1.0f};
/// Soft shadow under sprites (alpha included).
inline constexpr Color kShadow{0.03f, 0.02f, 0.08f, 0.30f};

/// Label text: warm white.
inline constexpr Color kText{0.99f, 0.96f, 0.90f, 1.0f};
/// Outline around labels.
inline constexpr Color kTextOutline{0.08f, 0.05f, 0.12f, 1.0f};
/// Headlines and coin counts: gold.
inline constexpr Color kAccent{1.0f, 0.78f, 0.25f, 1.0f};
/// Danger and health: coral red.
inline constexpr Color kDanger{0.93f, 0.30f, 0.30f, 1.0f};
/// Positive actions and progress: mint green.
inline constexpr Color kGood{0.36f, 0.85f, 0.55f, 1.0f};

/// Panels behind menus: translucent night blue.
inline constexpr Color kPanel{0.09f, 0.09f, 0.20f, 0.82f};
/// Panel border.
inline constexpr Color kPanelEdge{0.55f, 0.45f, 0.75f, 1.0f};
/// Button face.
inline constexpr Color kButton{0.96f, 0.52f, 0.25f, 1.0f};
/// Button face while pressed.
inline constexpr Color kButtonPressed{0.78f, 0.36f, 0.16f, 1.0f};
/// Button border and other control outlines.
inline constexpr Color kControlEdge{0.08f, 0.05f, 0.12f, 1.0f};
/// Slider track and empty bars.
inline constexpr Color kTrack{0.20f, 0.17f, 0.32f, 1.0f};
/// Slider fill and progress bars.
inline constexpr Color kFill{1.0f, 0.78f, 0.25f, 1.0f};
/// Touch controls (joystick base, arrows): translucent white so the world shows through.
inline constexpr Color kTouch{1.0f, 1.0f, 1.0f, 0.22f};
/// Touch control while held.
inline constexpr Color kTouchHeld{1.0f, 1.0f, 1.0f, 0.45f};
/// Ring around touch controls.
inline constexpr Color kTouchEdge{1.0f, 1.0f, 1.0f, 0.70f};
/// Text entry background.
inline constexpr Color kField{0.98f, 0.95f, 0.90f, 1.0f};
/// Text typed into an entry.
inline constexpr Color kFieldText{0.10f, 0.08f, 0.16f, 1.0f};

/// Camera background when the scene gives none, and the flat background of low quality.
inline constexpr Color kBackground{0.16f, 0.14f, 0.30f, 1.0f};
/// Bars around the letterboxed canvas.
inline constexpr Color kLetterbox{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace rt::palette
