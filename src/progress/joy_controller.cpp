#include "progress/joy_controller.h"

#include "progress/settings_menu.h"

namespace {

// The choice for arrow buttons; every other non-negative choice means the joystick.
constexpr int32_t kArrowButtons = 1;

}  // namespace

void JoyController::OnCreate() {
    joyController = this;
}

void JoyController::OnFrame() {
    // The settings screen's scene may have ended: its kept instance still holds the last choice.
    const SettingsMenu* settings = SettingsMenu::settingsMenu.Get();
    controller = settings ? settings->controllerC : 0;
    if (controller < 0) return;
    const bool arrows = controller == kArrowButtons;
    arrowM->SetActive(arrows);
    joyStick->SetActive(!arrows);
}
