// The match's pause panel: shows and hides itself, and offers the way back to the menu and out of the application.
// Pausing does not stop the match: bodies, shots and the timer go on behind the panel.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

class PauseM : public rt::Component {
public:
    /// The pause panel, hidden at first.
    rt::Ref<rt::GameObject> pauseMenuUi;

    /// Calls Pause.
    void PauseButton();
    /// Shows the pause panel.
    void Pause();
    /// Hides the pause panel.
    void Resume();
    /// Disconnects, ends the room manager, leaves the room and loads the loading scene that leads to the menu.
    void MainMenu();
    /// Disconnects, ends the room manager, leaves the room and ends the application.
    void Quit();

private:
    void LeaveTheRoomService();
};
