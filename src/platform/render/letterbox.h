// Fitting the 1280×720 canvas into a window of any size: the largest 16:9 viewport, centred, bars around it.
#pragma once

#include "platform/base/math.h"
#include "platform/render/painter.h"

namespace rt {

struct Letterbox {
    /// Window pixels per canvas unit.
    float scale = 1.0f;
    /// Where the canvas sits in the window, in window pixels.
    Rect viewport{0.0f, 0.0f, 1280.0f, 720.0f};

    /// The letterbox of a window `width` × `height` pixels (sizes below one pixel count as one).
    [[nodiscard]] static Letterbox Fit(int width, int height);
    /// A canvas point in window pixels.
    [[nodiscard]] Vec2 ToWindow(Vec2 canvas) const;
    /// A window pixel in canvas units; points on the bars map outside 0..1280 × 0..720.
    [[nodiscard]] Vec2 ToCanvas(Vec2 window) const;
};

}  // namespace rt
