// Sizes the on-screen joystick of a game scene from the length and width saved in "player.data".
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"
#include "progress/saving_system.h"

#include <cstdint>

class JoySTickSize : public rt::Component {
public:
    /// The most recently created instance.
    static inline rt::Keep<JoySTickSize> joySTickSize;

    /// The joystick's image; its object's RectTransform is resized.
    rt::Ref<rt::Image> joyS;
    /// The last loaded length and width, in canvas units.
    int32_t Le = 0;
    int32_t We = 0;

    /// Becomes the static instance.
    void OnCreate() override;
    /// Loads "player.data" (from memory while the file is unchanged); with a length of 1 or more the image becomes
    /// length wide and width high, each brought into 60..400.
    void OnFrame() override;

private:
    PlayerDataReader reader;  // read again only when the file changed
};
