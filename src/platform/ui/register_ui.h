// The user-interface module's components as scene files name them.
#pragma once

namespace rt {

class Registry;

/// Registers Canvas, RectTransform, Text, Image, Slider, Button, InputField, Dropdown, Joystick and AxisButton.
void RegisterUi(Registry& registry);

}  // namespace rt
