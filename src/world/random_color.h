// Tints its sprite with a colour drawn at random from a list, once, before the first frame.
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"

#include <vector>

class RandomColor : public rt::Component {
public:
    /// The choices; an empty list leaves the colour as it is.
    std::vector<rt::Color> colorsAll;
    /// Apply the drawn colour to the object's SpriteRenderer (the draw is made either way).
    bool sprite = false;

    void OnStart() override;
};
