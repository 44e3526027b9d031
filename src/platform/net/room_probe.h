// A self-check for fixture scenes: connects with the stored settings, creates or joins a named room, and records
// what the room client saw, so that a headless run's state dump shows two processes meeting.
#pragma once

#include "platform/core/component.h"

#include <string>

namespace rt {

class RoomProbe : public Component {
public:
    std::string roomName = "probe";  ///< the room to create, or to join when it exists
    bool hosting = false;            ///< this process runs the embedded room server
    bool inRoom = false;
    int actor = 0;
    int members = 0;
    int master = 0;
    int joinedFrame = -1;
    int joinedActor = 0;  ///< the actor number the room gave this process
    int peakMembers = 0;  ///< the most members seen in the room at once
    std::string lastError;

    void OnStart() override;
    void OnFrame() override;

private:
    bool triedJoin = false;
};

}  // namespace rt
