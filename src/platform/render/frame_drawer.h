// One frame's picture, independent of where it goes: background, world sprites through the main camera, then the
// user interface on top.
#pragma once

#include "platform/render/painter.h"
#include "platform/render/quality.h"

#include <vector>

namespace rt {

class Component;
class Runtime;
class SpriteRenderer;

/// One canvas element with the drawing order of the canvas it lies in.
struct CanvasItem {
    int order;
    Component* component;
    CanvasDrawable* drawable;
};

/// Draws the active scene and the survivors with `painter` at a quality level.
void DrawFrame(Runtime& runtime, Painter& painter, const QualitySettings& quality);

/// The colour a frame is cleared to: the main camera's background, or the palette's when there is no camera.
[[nodiscard]] Color BackgroundColor(Runtime& runtime);

/// The active canvas elements of the active scene and the survivors in drawing order: by canvas order (an element
/// drawn on top after the rest of its order), then hierarchy order.
[[nodiscard]] std::vector<CanvasItem> CanvasItemsInDrawOrder(Runtime& runtime);

/// Active sprites of the active scene and the survivors in drawing order: by sortingOrder, then hierarchy order.
[[nodiscard]] std::vector<SpriteRenderer*> SpritesInDrawOrder(Runtime& runtime);

}  // namespace rt
