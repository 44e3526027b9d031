// The main menu's settings screen: sound volume, graphics quality, the kind of on-screen movement control, the size
// of the on-screen joystick, and the reset of the whole game.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

#include <cstdint>
#include <string>

class SavingNumbers;

class SettingsMenu : public rt::Component {
public:
    /// The most recently created instance; its last control choice stays readable after its scene has ended.
    static inline rt::Keep<SettingsMenu> settingsMenu;

    /// The mixer the volume control sets, by name. The runtime has one mixer, a frame-loop service rather than a
    /// scene object, so the volume always goes to that mixer; the name is scene data only.
    std::string audio;
    /// Chosen movement control: 1 = arrow buttons; 0 or 2 and above = joystick.
    int32_t controllerC = 0;
    /// The length and width entries: objects with an InputField or a Text.
    rt::Ref<rt::GameObject> lenght;
    rt::Ref<rt::GameObject> weidth;
    /// Show the entered length and width.
    rt::Ref<rt::Text> textDisplay;
    rt::Ref<rt::Text> textDisplay2;
    /// Tells the player why an entered size was refused; emptied by an accepted one (optional).
    rt::Ref<rt::Text> sizeMessage;
    /// The last accepted length and width texts.
    std::string L;
    std::string W;
    /// The last accepted length and width, in canvas units (60..400).
    int32_t Le = 0;
    int32_t We = 0;

    /// Sets the mixer's exposed parameter "volume" to the slider's value, in decibels.
    void SetVolume(float volume);
    /// Sets the graphics quality level (an index into the platform's quality names); an index outside the list
    /// changes nothing.
    void SetQuality(int qualityIndex);
    /// Records the chosen movement control.
    void Controller(int controllerIndex);
    /// Takes the entered length: a whole number from 60 to 400 is shown and stored; anything else changes nothing
    /// and says why on the size message.
    void ReadInput(std::string l);
    /// Takes the entered width, as ReadInput the length.
    void ReadInput2(std::string w);
    /// Shows the entry fields' texts without parsing or storing them.
    void LengthWeidth();
    /// Deletes every preference and asks the application to end; the save files stay.
    void ResetGame();

    /// Becomes the static instance.
    void OnCreate() override;

private:
    /// The one routine both entries share: an accepted entry is kept and shown in `text` and `display`, and its
    /// number stored in `number` and in the progress component's `saved` field; a refused one changes none of them,
    /// puts the entry field back to the last accepted text, logs one line and shows the reason.
    void TakeEntry(std::string entry, const rt::Ref<rt::GameObject>& field, std::string& text,
                   const rt::Ref<rt::Text>& display, int32_t& number, int32_t SavingNumbers::*saved, const char* what);
    /// Shows a message on the size message label, when the scene has one.
    void ShowSizeMessage(const std::string& message) const;
    /// The text of an entry object: its InputField's, else its Text's.
    [[nodiscard]] static std::string EntryText(const rt::Ref<rt::GameObject>& entry);
};
