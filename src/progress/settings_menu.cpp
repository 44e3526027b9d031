/*
 * Applies the player's settings and checks them before they take effect. Volume and quality go
 * straight to the runtime's systems, and the control choice stays in this object, where other code
 * reads it through the static instance. Stick sizes pass through one shared routine that copies an
 * accepted number to the progress component, which does the writing to disk. Refused input is
 * logged and leaves the earlier setting in place.
 */
#include "progress/settings_menu.h"

#include "platform/audio/audio_mixer.h"
#include "platform/base/error.h"
#include "platform/base/log.h"
#include "platform/core/operation.h"
#include "platform/core/runtime.h"
#include "platform/render/graphics.h"
#include "platform/storage/preferences.h"
#include "platform/ui/input_field.h"
#include "progress/joy_stick_bounds.h"
#include "progress/saving_numbers.h"

#include <stdexcept>
#include <utility>
#include <variant>

void SettingsMenu::SetVolume(float volume) {
    rt::AudioMixer* mixer = GetRuntime().GetSystem<rt::AudioMixer>();
    if (!mixer) {
        Logger().Error("SettingsMenu: there is no audio mixer; the volume stays as it was");
        return;
    }
    if (!mixer->SetFloat("volume", volume))
        Logger().Error("SettingsMenu: the mixer took no volume " + std::to_string(volume));
}

void SettingsMenu::SetQuality(int qualityIndex) {
    rt::Graphics* graphics = GetRuntime().GetSystem<rt::Graphics>();
    if (!graphics) {
        Logger().Error("SettingsMenu: there is no graphics system; the quality stays as it was");
        return;
    }
    const auto levels = static_cast<int>(graphics->QualityNames().size());
    // With three quality names the valid indexes are 0 to 2; with an empty list every index is
    // refused.
    if (qualityIndex < 0 || qualityIndex >= levels) {
        Logger().Error("SettingsMenu: there is no quality level " + std::to_string(qualityIndex) + " (0.." +
                       std::to_string(levels - 1) + "); the quality stays as it was");
        return;
    }
    graphics->SetQualityLevel(qualityIndex);
}

void SettingsMenu::Controller(int controllerIndex) {
    // The number is stored unchecked, since SettingsInForce treats 1 as the arrows and other
    // values as the joystick.
    controllerC = controllerIndex;
    Logger().Info(std::to_string(controllerC));
}

void SettingsMenu::ReadInput(std::string l) {
    TakeEntry(std::move(l), lenght, L, textDisplay, Le, &SavingNumbers::length, "length");
}

void SettingsMenu::ReadInput2(std::string w) {
    TakeEntry(std::move(w), weidth, W, textDisplay2, We, &SavingNumbers::width, "width");
}

// The member pointer selects which SavingNumbers field receives the number, so length and width
// share the same checks.
void SettingsMenu::TakeEntry(std::string entry, const rt::Ref<rt::GameObject>& field, std::string& text,
                             const rt::Ref<rt::Text>& display, int32_t& number, int32_t SavingNumbers::*saved,
                             const char* what) {
    const auto parsed = rt::ConvertArg(rt::OpArg{entry}, rt::ArgKind::Int);
    // The parse test must come first, as the later tests read the parsed value. With bounds of 60
    // and 400, "59" is too small, "401" is too large, and both 60 and 400 pass.
    const char* reason = !parsed                                           ? "is not a whole number"
                         : std::get<int>(*parsed) < joy_stick_bounds::kMin ? "is too small"
                         : std::get<int>(*parsed) > joy_stick_bounds::kMax ? "is too large"
                                                                           : nullptr;
    if (reason) {
        // Nothing is stored or shown, so neither the save file nor the joystick takes a size nobody can play with.
        const std::string bounds = "the stick size is " + std::to_string(joy_stick_bounds::kMin) + " to " +
                                   std::to_string(joy_stick_bounds::kMax);
        Logger().Error(std::string("SettingsMenu: the ") + what + " \"" + entry + "\" " + reason + " (" + bounds +
                       "); the joystick size stays as it was");
        ShowSizeMessage("\"" + entry + "\" " + reason + ": " + bounds);
        if (field) {
            if (auto* input = field->GetComponent<rt::InputField>()) input->text = text;
        }
        return;
    }
    text = std::move(entry);
    display->text = text;
    number = std::get<int>(*parsed);
    // This only updates memory. In the main menu SavingNumbers::OnFrame takes the size as a reason
    // to save once both length and width are above 0.
    SavingNumbers::savingNumbers.Live().*saved = number;
    ShowSizeMessage("");
}

void SettingsMenu::ShowSizeMessage(const std::string& message) const {
    if (sizeMessage) sizeMessage->text = message;
}

void SettingsMenu::LengthWeidth() {
    // Both entries are read before either label is written, so a throw from EntryText leaves the
    // labels untouched. Le, We and the progress component keep their numbers.
    L = EntryText(lenght);
    W = EntryText(weidth);
    textDisplay->text = L;
    textDisplay2->text = W;
}

void SettingsMenu::ResetGame() {
    // The coin balance, the gun ownership marks and the equipped weapon are preferences, so later
    // reads of them give their fallbacks.
    Prefs().DeleteAll();
    GetRuntime().Quit();
}

void SettingsMenu::OnCreate() {
    settingsMenu = this;
}

std::string SettingsMenu::EntryText(const rt::Ref<rt::GameObject>& entry) {
    const rt::GameObject& object = *entry;
    // An object that has both components answers with its InputField's text.
    if (const auto* field = object.GetComponent<rt::InputField>()) return field->text;
    if (const auto* label = object.GetComponent<rt::Text>()) return label->text;
    throw std::runtime_error(object.Path() + " has neither an InputField nor a Text");
}
