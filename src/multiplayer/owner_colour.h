// Colours a networked body by who owns it, so that each player tells the own body from the other's at a glance.
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/net/network_view.h"
#include "platform/render/sprite_renderer.h"

class OwnerColour final : public rt::Component {
public:
    /// The body's look, recoloured.
    rt::Ref<rt::SpriteRenderer> sprite;
    /// Tells whether the local peer owns the body.
    rt::Ref<rt::NetworkView> view;
    /// The colour of the body the local peer plays, straight alpha.
    rt::Color own{0.22f, 0.45f, 0.85f, 1.0f};
    /// The colour of every other member's body.
    rt::Color other{0.88f, 0.36f, 0.24f, 1.0f};

    /// Colours the body once its owner is known (it is from its networked creation on).
    void OnStart() override;
};
