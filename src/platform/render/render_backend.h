// Where a frame's picture goes: a window, an off-screen surface, or nowhere.
#pragma once

#include "platform/base/math.h"
#include "platform/render/painter.h"
#include "platform/render/quality.h"

namespace rt {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    /// Starts a frame cleared to `clear` (the canvas; bars stay black); returns the painter for it, or nullptr when
    /// this frame cannot be drawn (a minimised window).
    virtual Painter* BeginFrame(const QualitySettings& quality, Color clear) = 0;
    /// Shows or keeps the frame just drawn.
    virtual void EndFrame() = 0;
};

}  // namespace rt
