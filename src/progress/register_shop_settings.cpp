/*
 * Declares five components to the registry, with their members under the exact spellings the
 * classes use. Shop and SettingsMenu also list operations, while the other three list fields and,
 * for the two joystick ones, a static instance. The function keeps no state of its own.
 */
#include "progress/register_shop_settings.h"

#include "platform/core/registry.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "progress/joy_controller.h"
#include "progress/joy_stick_size.h"
#include "progress/settings_in_force.h"
#include "progress/settings_menu.h"
#include "progress/shop.h"

void RegisterShopAndSettings(rt::Registry& registry) {
    // The names mislead here: RifleButtonUse buys the rifle, and ButonUseForRifleNotPurchase
    // equips it. coinI is listed as a field, yet Shop::OnStart overwrites it from the coin label.
    RT_COMPONENT(Shop, RT_FIELD(PistolText), RT_FIELD(PistolButtonUsee), RT_FIELD(RifleButton), RT_FIELD(RifleText),
                 RT_FIELD(RifleUseButton), RT_FIELD(ShotGunBuy), RT_FIELD(ShotGunText), RT_FIELD(ShotGunUseButton),
                 RT_FIELD(KnifeBuy), RT_FIELD(KnifeText), RT_FIELD(KnifeUse), RT_FIELD(coinI), RT_OPERATION(BuyKnife),
                 RT_OPERATION(RifleButtonUse), RT_OPERATION(ShotGunButtonBuy), RT_OPERATION(PistolButtonUse),
                 RT_OPERATION(ButonUseForRifleNotPurchase), RT_OPERATION(ShotGunUse), RT_OPERATION(KnifeUseButton),
                 RT_OPERATION(Checker));
    RT_COMPONENT(SettingsMenu, RT_FIELD(audio), RT_FIELD(controllerC), RT_FIELD(lenght), RT_FIELD(weidth),
                 RT_FIELD(textDisplay), RT_FIELD(textDisplay2), RT_FIELD(sizeMessage), RT_FIELD(L), RT_FIELD(W),
                 RT_FIELD(Le), RT_FIELD(We), RT_OPERATION(SetVolume), RT_OPERATION(SetQuality),
                 RT_OPERATION(Controller), RT_OPERATION(ReadInput), RT_OPERATION(ReadInput2),
                 RT_OPERATION(LengthWeidth), RT_OPERATION(ResetGame), RT_STATIC(settingsMenu));
    // There are no operations to list, as this component does its work in OnEnable and skips a
    // control that is not set.
    RT_COMPONENT(SettingsInForce, RT_FIELD(volume), RT_FIELD(quality), RT_FIELD(control), RT_FIELD(length),
                 RT_FIELD(width));
    RT_COMPONENT(JoyController, RT_FIELD(joyStick), RT_FIELD(arrowM), RT_FIELD(controller), RT_STATIC(joyController));
    RT_COMPONENT(JoySTickSize, RT_FIELD(joyS), RT_FIELD(Le), RT_FIELD(We), RT_STATIC(joySTickSize));
}
