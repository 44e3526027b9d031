#include "progress/settings_in_force.h"

#include "platform/audio/audio_mixer.h"
#include "platform/core/runtime.h"
#include "platform/render/graphics.h"
#include "platform/storage/files.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "progress/joy_stick_bounds.h"
#include "progress/saving_system.h"
#include "progress/settings_menu.h"

#include <algorithm>
#include <string>

namespace {

// Sets a list's shown choice without running its binding; an index it does not offer leaves it as it is.
void ShowChoice(rt::Dropdown& list, int index) {
    if (index >= 0 && static_cast<size_t>(index) < list.options.size()) list.value = index;
}

}  // namespace

void SettingsInForce::OnEnable() {
    ShowVolume();
    ShowQuality();
    ShowControl();
    ShowStickSize();
}

void SettingsInForce::ShowVolume() {
    const auto* mixer = GetRuntime().GetSystem<rt::AudioMixer>();
    float decibels = 0.0f;
    if (volume && mixer && mixer->GetFloat("volume", decibels))
        volume->value = std::clamp(decibels, volume->minValue, std::max(volume->minValue, volume->maxValue));
}

void SettingsInForce::ShowQuality() {
    if (const auto* graphics = GetRuntime().GetSystem<rt::Graphics>(); quality && graphics)
        ShowChoice(*quality, graphics->QualityLevel());
}

void SettingsInForce::ShowControl() {
    // The joystick is the first entry, the arrows the second; the game scenes show the joystick for any other value.
    if (control && SettingsMenu::settingsMenu.Alive())
        ShowChoice(*control, SettingsMenu::settingsMenu->controllerC == 1 ? 1 : 0);
}

void SettingsInForce::ShowStickSize() {
    if (!length && !width) return;
    // A size accepted on this screen since the menu opened is the one in force, saved or not yet.
    if (SettingsMenu::settingsMenu.Alive()) {
        const SettingsMenu& menu = *SettingsMenu::settingsMenu;
        if (length && !menu.L.empty()) length->text = menu.L;
        if (width && !menu.W.empty()) width->text = menu.W;
        if (!menu.L.empty() || !menu.W.empty()) return;
    }
    // Otherwise the saved one, as the game scenes' joystick plays it; without a save the fields stay empty.
    rt::Runtime& runtime = GetRuntime();
    if (!runtime.GetFiles().Exists(SavingSystem::PlayerPath(runtime))) return;
    const auto saved = SavingSystem::LoadPlayer(runtime);
    if (!saved || saved->length < 1) return;
    if (length) length->text = std::to_string(joy_stick_bounds::Nearest(saved->length));
    if (width) width->text = std::to_string(joy_stick_bounds::Nearest(saved->width));
}
