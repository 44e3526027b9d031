// Two sides of a duel for tests: the game's own runtime with its scenes and templates (one peer), and a scripted
// remote member (a bare room client that records what it gets and sends what the test tells it), both on a real
// runfire-rooms process on loopback. One game runtime per process: the duel's classes keep statics per process.
#pragma once

#include "platform/net/room_client.h"
#include "support/launch/launch.h"

#include "harness.h"
#include "recorder.h"

#include <functional>
#include <string>

namespace duel::testing {

/// The game as one player runs it: every game component, the game's content folder and scene table.
struct GamePeer {
    explicit GamePeer(const std::string& nickname = "Ann");

    /// Opens a game scene by build index and runs its first frame.
    void Open(int index);
    /// Writes a scene of the test's own outside the game's content folder and opens it (the game's templates stay
    /// in use); the first frame is the test's to run.
    void OpenScene(const std::string& json);
    /// Connects to `address` and waits for the welcome (bounded); false when it does not come.
    bool Connect(const std::string& address);

    rt::testing::Harness h;
    rt::RoomClient& client;
};

/// A remote member: a bare room client without a runtime (no local copies of objects), recording its callbacks.
using RemotePeer = rooms::testing::Recorder;

/// Steps the game one frame (1/60 s) and polls the remote member, until `done` holds or `seconds` of real time
/// pass; returns `done()`.
bool RunUntil(GamePeer& game, RemotePeer* remote, const std::function<bool()>& done, double seconds = 5.0);

/// The objects of the active scene with that name that are not being destroyed.
int CountObjects(rt::Runtime& runtime, const std::string& name);

/// Connects the game peer and then the remote member to `address`; false when either does not get the welcome.
bool ConnectBoth(GamePeer& game, RemotePeer& remote, const std::string& address);

/// The game peer creates `room` (listed, open, 2 members) and the remote member joins it; false when either fails.
bool MeetInRoom(GamePeer& game, RemotePeer& remote, const std::string& room = "duel");

}  // namespace duel::testing
