// The scoreboard's way out: leaves the room, and whenever the local player has left a room, for the rest of the
// run, loads the loading scene that leads to the main menu. Its object survives scene loads.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

class ScoreBoardButtons : public rt::Component {
public:
    /// The instance that answers room-left; a later match's instance takes over and removes the earlier one, so one
    /// room-left loads the menu once.
    static inline rt::Keep<ScoreBoardButtons> survivor;

    /// Listens for the room-left callback.
    void OnCreate() override;
    /// Marks its object to survive scene loads and takes over from an earlier instance.
    void OnStart() override;
    /// Leaves the room and ends the room manager; once out of a room already, loads the menu itself.
    void MainMenu();

private:
    void OnLeftRoom();
};
