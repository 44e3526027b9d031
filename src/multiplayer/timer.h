// The match clock: fixes the match's start on the network clock, shows the elapsed whole seconds on every member,
// marks the time as up in the preference store, and swaps the play screen for the scoreboard at the match end.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/net/protocol/net_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rt {
class NetworkView;
class Text;
}  // namespace rt

class Timer : public rt::Component {
public:
    /// The match duration, seconds; kept for the whole run (the room's "MatchDuration" replaces it at the start).
    static inline double timer = 0.0;
    /// The most recently created Timer.
    static inline rt::Keep<Timer> timerScript;

    /// The timer runs: the start time is known.
    bool startTimer = false;
    /// The match's start on the network clock, seconds.
    double startTime = 0.0;
    /// Seconds elapsed since startTime, updated every frame while running.
    double timerIncrementValue = 0.0;
    /// The room properties the master client sends.
    rt::net::Properties CustomeValue;
    /// The scene view of this object (scene view 2 on every member).
    rt::Ref<rt::NetworkView> view;
    /// Shows the elapsed whole seconds.
    rt::Ref<rt::Text> timerUI;
    /// The scoreboard and the score list holder, inactive during play.
    rt::Ref<rt::GameObject> scoreBoard;
    rt::Ref<rt::GameObject> scoreManager;

    /// Becomes timerScript, takes the network view, answers "TimerRPC" and listens to the room: the start time and
    /// the duration whenever they arrive, and a change of master.
    void OnCreate() override;
    /// Clears "timeEnd"; the master fixes "StartTime", the others read it (or take it when it arrives).
    void OnStart() override;
    /// While running: measures the elapsed time, sends "TimerRPC", marks the time as up.
    void OnFrame() override;
    /// The running step at network time `networkTime` (seconds): elapsed time, "TimerRPC", time up.
    void RunningStep(double networkTime);
    /// Reads the start time from the room on a member that is not the master client.
    void SendToClient();
    /// How far, in seconds, another member's clock may be from this one's: more than the truncation to whole
    /// seconds and the delay of a call, far less than a match.
    static constexpr double kClockSlack = 2.0;
    /// How long before this member's own end of the match another member's end is taken: room for clocks that
    /// disagree a little on a loaded machine, far less than a match.
    static constexpr double kEndSlack = 5.0;

    /// Shows `time` (elapsed seconds) in timerUI, unless it is further than kClockSlack from this member's own
    /// elapsed time.
    void TimerRPC(int32_t time);
    /// True once this member's own elapsed time has reached the duration but for kEndSlack (also while this
    /// member has no start time: it has no time of its own to go by).
    [[nodiscard]] bool TimeNearlyUp() const;
    /// Hides the play layer and shows the scoreboard; a second call changes nothing further.
    void EndGame();

private:
    /// This member's own elapsed time: from the network clock in a room, else the running step's; none before the
    /// start time is known.
    [[nodiscard]] std::optional<double> OwnElapsed() const;
    void OnRoomProperties(const std::vector<std::string>& keys);
    void OnMasterChanged();
    /// Fixes the match's start now on this member and publishes it to the room.
    void PublishStart();
    /// Takes "StartTime" from the room and runs from it; false while the room has none.
    bool TakeStartTime();
    /// Takes "MatchDuration" from the room, when it has one.
    void TakeDuration();

    bool started = false;  // OnStart has run: a change of master may make this member the one to fix the start
};
