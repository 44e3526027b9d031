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
    /// The last entered length and width texts.
    std::string L;
    std::string W;
    /// The last entered length and width, in canvas units.
    int32_t Le = 0;
    int32_t We = 0;

    /// Sets the mixer's exposed parameter "volume" to the slider's value, in decibels.
    void SetVolume(float volume);
    /// Sets the graphics quality level (an index into the platform's quality names); an index outside the list
    /// changes nothing.
    void SetQuality(int qualityIndex);
    /// Records the chosen movement control.
    void Controller(int controllerIndex);
    /// Takes the entered length: shown at once, stored when it is a whole number.
    void ReadInput(std::string l);
    /// Takes the entered width: shown at once, stored when it is a whole number.
    void ReadInput2(std::string w);
    /// Shows the entry fields' texts without parsing or storing them.
    void LengthWeidth();
    /// Deletes every preference and asks the application to end; the save files stay.
    void ResetGame();

    /// Becomes the static instance.
    void OnCreate() override;

private:
    /// The one routine both entries share: keeps and shows the text, then stores its number in `number` and in the
    /// progress component's `saved` field; a text that is not a whole number stores nothing and logs one line.
    void TakeEntry(std::string entry, std::string& text, const rt::Ref<rt::Text>& display, int32_t& number,
                   int32_t SavingNumbers::*saved, const char* what);
    /// The text of an entry object: its InputField's, else its Text's.
    [[nodiscard]] static std::string EntryText(const rt::Ref<rt::GameObject>& entry);
};
