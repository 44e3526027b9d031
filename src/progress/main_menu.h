// The main menu's top-level buttons: each plays the click and shows an interstitial; which panel opens is scene data.
#pragma once

#include "platform/core/component.h"

class MainMenu : public rt::Component {
public:
    /// Operations for controls.
    void PlayGame();
    void Settings();
    void Modes();
    /// Plays the click, asks the application to end, then shows an interstitial.
    void QuitGame();
    /// No effect.
    void AddCoins();
};
