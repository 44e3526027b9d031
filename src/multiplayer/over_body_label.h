// Keeps a label of a body's own canvas over the body: a child of the body carries a Canvas and this component,
// and the label's rectangle is moved each frame to the body's screen point plus an offset.
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/rect_transform.h"

class OverBodyLabel final : public rt::Component {
public:
    /// Added to the body's world position to give the label's, world units.
    rt::Vec3 offset;
    /// The label's rectangle.
    rt::Ref<rt::RectTransform> label;

    /// Places the label over the body (this object's parent) by the main camera.
    void OnFrame() override;
};
