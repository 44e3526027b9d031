// Carries the room's members from the lobby into the match: survives scene loads and, whenever the match scene has
// been loaded, creates this peer's networked PlayerManager. While the room is full it keeps it out of the lobby list.
#pragma once

#include "platform/core/component.h"

#include <string>

class RoomManager : public rt::Component {
public:
    /// The one living instance (a later one removes itself); keeps pointing at it after it is destroyed.
    static inline rt::Keep<RoomManager> InstanceRoomManger;
    /// The networked object every member creates when the match scene has loaded.
    static constexpr const char* kPlayerManagerTemplate = "NetworkTemplates/PlayerManager";

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    void OnSceneLoaded(int index, const std::string& name);
    bool duplicate = false;   // this instance removed itself in OnCreate
    bool subscribed = false;  // the scene-loaded handler is registered (it ends with the component)
    bool listening = false;   // OnEnable seen and OnDisable not since
    std::string hiddenRoom;   // the room this master client has already asked to unlist
};
