// Pausing the single-player game: the pause panel and the game clock's time scale.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

class PauseMenu : public rt::Component {
public:
    /// True while the game is paused.
    static inline bool GameIsPaused = false;
    /// The pause panel.
    rt::Ref<rt::GameObject> pauseMenuUi;

    /// Shows the pause panel and stops game time.
    void Pause();
    /// The same as Pause.
    void PauseButton();
    /// Hides the pause panel and lets game time run again.
    void Resume();
    /// Lets game time run again and loads the loading scene that leads into the main menu.
    void MainMenu();
    /// Lets game time run again and asks the application to end.
    void Quit();
};
