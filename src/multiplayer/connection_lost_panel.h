// Tells the player when the match's connection to the room service is lost, and offers the way back to the menu:
// with the connection gone nobody can be taken along and no room-left will come, so it loads on this peer alone.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

#include <string>

class ConnectionLostPanel : public rt::Component {
public:
    /// The message panel, hidden at first.
    rt::Ref<rt::GameObject> panel;
    /// Shows why the connection ended.
    rt::Ref<rt::Text> message;

    /// Listens for the end of the connection.
    void OnCreate() override;
    /// Shows the panel at once when the connection ended before this scene loaded, while in a room.
    void OnStart() override;
    /// Ends the room manager and loads the loading scene that leads to the menu, on this peer.
    void MainMenu();

private:
    void OnDisconnected(const std::string& reason);
};
