// Keeps a label of a body's own canvas over the body: a child of the body carries a Canvas and this component,
// and the label's rectangle is moved each frame to the body's screen point plus an offset. Of two bodies standing
// together, the labels of the one later in the scene go up by a stack, so that the two sets never overlap.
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

    /// Places the label over the body (this object's parent) by the main camera; over another body's labels when
    /// the two bodies stand together.
    void OnFrame() override;

private:
    /// How far up this body's labels go so as not to cover those of a body standing with it, world units.
    [[nodiscard]] float Lift(const rt::GameObject& body) const;
};
