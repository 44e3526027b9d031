// Puts the settings screen's controls on the choices in force whenever the screen is shown: the choices live in the
// platform (volume, quality), in the last settings screen (the movement control) and in "player.data" (the stick
// size), while the controls of a freshly loaded menu start from the scene data. A control that shows a choice not
// in force would also take a pick of that choice as no change at all.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace rt {
class Dropdown;
class InputField;
class Slider;
}  // namespace rt

class SettingsInForce : public rt::Component {
public:
    /// The controls to set; each is optional. Setting them runs none of their bindings.
    rt::Ref<rt::Slider> volume;
    rt::Ref<rt::Dropdown> quality;
    rt::Ref<rt::Dropdown> control;
    rt::Ref<rt::InputField> length;
    rt::Ref<rt::InputField> width;

    void OnEnable() override;

private:
    void ShowVolume();
    void ShowQuality();
    void ShowControl();
    void ShowStickSize();
};
