/*
 * Tells a registry which user-interface components exist, with the fields and operations listed
 * for each under its member names. The {"key": "space"} of a jump button, for instance, goes to
 * the `key` member listed here for KeyControl.
 */
#include "platform/ui/register_ui.h"

#include "platform/core/registry.h"
#include "platform/ui/axis_button.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/click_on_focus_loss.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/key_control.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace rt {

void RegisterUi(Registry& registry) {
    RT_COMPONENT(Canvas, RT_FIELD(sortingOrder));
    // The remembered layout is not listed. RectTransform compares these four fields with it, so a
    // value written straight into a field is noticed without a further call.
    RT_COMPONENT(RectTransform, RT_FIELD(anchorMin), RT_FIELD(anchorMax), RT_FIELD(position), RT_FIELD(size));
    RT_COMPONENT(Text, RT_LABEL(text), RT_FIELD(fontSize), RT_FIELD(color), RT_FIELD(alignment), RT_FIELD(outline),
                 RT_FIELD(wrap));
    RT_COMPONENT(Image, RT_FIELD(sprite), RT_FIELD(color), RT_FIELD(size));
    // A `value` written as a field is stored as it is, and Slider::OnCreate clamps it into the
    // range; the SetValue operation also runs onValueChanged when the value changed.
    RT_COMPONENT(Slider, RT_FIELD(minValue), RT_FIELD(maxValue), RT_FIELD(value), RT_FIELD(wholeNumbers),
                 RT_FIELD(interactable), RT_FIELD(onValueChanged), RT_FIELD(fill), RT_FIELD(fillGradient),
                 RT_OPERATION(SetValue));
    RT_COMPONENT(Button, RT_FIELD(onClick), RT_FIELD(interactable), RT_FIELD(shape), RT_FIELD(color), RT_FIELD(cancel),
                 RT_OPERATION(Click));
    RT_COMPONENT(InputField, RT_FIELD(text), RT_FIELD(placeholder), RT_FIELD(characterLimit), RT_FIELD(byteLimit),
                 RT_FIELD(interactable), RT_FIELD(fontSize), RT_FIELD(onEndEdit), RT_FIELD(onSubmit),
                 RT_OPERATION(EndEdit));
    RT_COMPONENT(Dropdown, RT_FIELD(options), RT_FIELD(value), RT_FIELD(interactable), RT_FIELD(fontSize),
                 RT_FIELD(onValueChanged), RT_OPERATION(Choose));
    // The direction is left out because it belongs to a drag: releasing or disabling the joystick
    // puts it back to zero.
    RT_COMPONENT(Joystick, RT_FIELD(snapX), RT_FIELD(snapY), RT_FIELD(radius));
    RT_COMPONENT(AxisButton, RT_FIELD(axis), RT_FIELD(value));
    RT_COMPONENT(KeyControl, RT_FIELD(key), RT_FIELD(offset));
    RT_COMPONENT(ClickOnFocusLoss);
}

}  // namespace rt
