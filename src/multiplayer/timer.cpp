#include "multiplayer/timer.h"

#include "catalogue/prefs.h"
#include "multiplayer/player_multi.h"
#include "multiplayer/rooms.h"
#include "platform/base/log.h"
#include "platform/base/number_text.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/net/network_view.h"
#include "platform/net/room_client.h"
#include "platform/storage/preferences.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

void Timer::OnCreate() {
    timerScript = this;
    view = GetComponent<rt::NetworkView>();
    if (view) view->OnRpc<int>("TimerRPC", &Timer::TimerRPC);
    rt::RoomListener listener;
    listener.roomPropertiesChanged = [this](const std::vector<std::string>& keys) { OnRoomProperties(keys); };
    listener.masterChanged = [this](int) { OnMasterChanged(); };
    multiplayer::Rooms(GetRuntime()).AddListener(*this, std::move(listener));
}

void Timer::OnStart() {
    Prefs().DeleteKey(catalogue::kTimeEnd.key);
    started = true;
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    // The duration the master chose reaches every member through the room.
    TakeDuration();
    // Outside a room this peer is on its own and keeps the match clock itself, as the master would.
    if (client.InRoom() && !client.IsMasterClient()) {
        SendToClient();
        return;
    }
    PublishStart();
}

void Timer::PublishStart() {
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    const double now = client.Time();
    CustomeValue[std::string(multiplayer::kStartTimeProperty)] = now;
    client.SetRoomProperties(CustomeValue);
    startTime = now;
    startTimer = true;
    Logger().Info("Going to send to client");
}

void Timer::SendToClient() {
    Logger().Info("Checkign If we are not");
    (void)TakeStartTime();  // none yet: the timer starts when the master's start time arrives
}

bool Timer::TakeStartTime() {
    const auto& properties = multiplayer::Rooms(GetRuntime()).RoomProperties();
    const auto it = properties.find(multiplayer::kStartTimeProperty);
    if (it == properties.end()) return false;
    startTime = rt::net::AsDouble(it->second, 0.0);
    Logger().Info(rt::NumberText(startTime) + " Client Time");
    startTimer = true;
    return true;
}

void Timer::TakeDuration() {
    const auto& properties = multiplayer::Rooms(GetRuntime()).RoomProperties();
    if (const auto it = properties.find(multiplayer::kDurationProperty); it != properties.end())
        timer = rt::net::AsDouble(it->second, timer);
}

void Timer::OnRoomProperties(const std::vector<std::string>& keys) {
    const auto changed = [&](std::string_view key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
    if (changed(multiplayer::kDurationProperty)) TakeDuration();
    // The master's start arrives after this member's timer may have begun waiting (or still holds an earlier
    // match's): the latest one counts, on every member.
    if (changed(multiplayer::kStartTimeProperty)) (void)TakeStartTime();
}

void Timer::OnMasterChanged() {
    // The match keeps its start across a change of master. Only when none was ever fixed (the master left before
    // its timer started) does the new master fix it, so that the match still ends.
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    if (started && !startTimer && client.IsMasterClient()) PublishStart();
}

void Timer::OnFrame() {
    if (!startTimer) return;
    RunningStep(multiplayer::Rooms(GetRuntime()).Time());
}

void Timer::RunningStep(double networkTime) {
    timerIncrementValue = networkTime - startTime;
    const auto seconds = static_cast<int32_t>(timerIncrementValue);  // truncated toward zero
    if (view) {
        view->RpcEveryFrame("TimerRPC", {seconds});
    } else {
        TimerRPC(seconds);
    }
    if (timerIncrementValue >= timer) Prefs().SetInt(catalogue::kTimeEnd.key, catalogue::kMatchTimeUp);
}

void Timer::TimerRPC(int32_t time) {
    // Every running member sends its own elapsed time, which agrees with this member's: one far from it is
    // nobody's clock and is not shown.
    if (const auto elapsed = OwnElapsed(); elapsed && std::abs(static_cast<double>(time) - *elapsed) > kClockSlack)
        return;
    if (timerUI) timerUI->text = std::to_string(time);
}

std::optional<double> Timer::OwnElapsed() const {
    if (!startTimer) return std::nullopt;
    const rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    if (!client.InRoom()) return timerIncrementValue;
    return client.Time() - startTime;
}

bool Timer::TimeNearlyUp() const {
    const auto elapsed = OwnElapsed();
    return !elapsed || *elapsed >= timer - kEndSlack;  // a member with no start yet has no time of its own
}

void Timer::EndGame() {
    // The last body's fields outlive it (a respawn is pending): its play layer is the scene's. Without any body on
    // this peer the scoreboard still comes up.
    if (const PlayerMulti* body = PlayerMulti::playerMulti.Get()) {
        if (rt::GameObject* play = body->Allcanvas.Get()) play->SetActive(false);
    }
    scoreBoard->SetActive(true);
    scoreManager->SetActive(true);
}
