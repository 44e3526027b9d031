// The box of a text control (a dropdown's header, a text field): background, rounded corners and a border that
// lights up while the control is in use, the same for every such control.
#pragma once

#include "platform/render/painter.h"

namespace rt {

/// Draws the box over `box` (canvas units), its border in the focus colour while `active`; returns the padding,
/// in canvas units, that the control's text keeps from the box's left and right edges.
float DrawFieldBox(Painter& painter, const Rect& box, bool active);

}  // namespace rt
