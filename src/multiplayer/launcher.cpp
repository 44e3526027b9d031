#include "multiplayer/launcher.h"

#include "catalogue/prefs.h"
#include "catalogue/scenes.h"
#include "multiplayer/map_chooser.h"
#include "multiplayer/menu_manager.h"
#include "multiplayer/player_list_item.h"
#include "multiplayer/room_list_item.h"
#include "multiplayer/room_manager.h"
#include "multiplayer/rooms.h"
#include "multiplayer/timer.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/net/address.h"
#include "platform/net/network_view.h"
#include "platform/net/room_client.h"
#include "platform/storage/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Gap between two rows of a list, canvas units.
constexpr float kLobbyRowGap = 8.0f;

// Stacks the live children of a list downwards from the first one's place (the template's own position), one row
// per entry; rows that would run past the bottom of the list are hidden.
void StackLobbyRows(rt::GameObject& content) {
    const auto* box = content.GetComponent<rt::RectTransform>();
    const float height = box ? box->Rect().h : 0.0f;
    float top = 0.0f;
    int row = 0;
    for (rt::GameObject* child : content.Children()) {
        if (child->IsDestroying() || child->IsDestroyed()) continue;
        auto* rect = child->GetComponent<rt::RectTransform>();
        if (!rect) continue;
        if (row == 0) top = rect->position.y;
        const float step = rect->size.y + kLobbyRowGap;
        rect->position.y = top + static_cast<float>(row) * step;
        const bool fits = !box || static_cast<float>(row + 1) * step <= height + kLobbyRowGap;
        if (child->ActiveSelf() != fits) child->SetActive(fits);
        ++row;
    }
}

void DestroyLobbyRows(rt::GameObject& content) {
    for (rt::GameObject* child : content.Children())
        child->Destroy();
}

// An object name for a list entry: names may not hold '/'.
std::string LobbyRowName(std::string text) {
    for (char& c : text) {
        if (c == '/') c = '_';
    }
    return text.empty() ? std::string("Entry") : text;
}

}  // namespace

void Launcher::OnCreate() {
    launcher = this;
    view = GetComponent<rt::NetworkView>();
    if (view) view->OnRpc<int>("MapChoosingRPC", &Launcher::MapChoosingRPC);
    rt::RoomListener listener;
    listener.connected = [this] { OnConnected(); };
    listener.lobbyJoined = [this] {
        OpenMenu("title");
        Logger().Info("Joinned Lobby");
    };
    listener.joinedRoom = [this] { OnJoinedRoom(); };
    listener.masterChanged = [this](int) { ShowMasterControls(); };
    listener.joinFailed = [this](const std::string& text) { OnJoinFailed(text); };
    listener.playerEntered = [this](const rt::RoomMember& member) {
        rt::GameObject& entry = GetRuntime().Clone(playerListItemTemplate, {}, 0.0f, playerListContent.Get());
        entry.name = LobbyRowName(member.nickname);
        if (auto* item = entry.GetComponent<PlayerListItem>()) item->SetUp(member);
    };
    // The service reports what changed; the list shows every open room it knows of.
    listener.roomList = [this](const std::vector<rt::RoomListing>&) {
        OnRoomListUpdate(multiplayer::Rooms(GetRuntime()).Rooms());
    };
    listener.leftRoom = [this] {
        OpenMenu("title");
        // Back in the lobby: the service sends the list as it is now (a client that was never in the lobby asks).
        rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
        if (client.IsConnected() && !client.InLobby()) client.JoinLobby();
    };
    listener.disconnected = [this](const std::string& reason) { OnDisconnected(reason); };
    multiplayer::Rooms(GetRuntime()).AddListener(*this, std::move(listener));
}

void Launcher::OnStart() {
    Logger().Info("Conecting to Master");
    ShowServer();
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    if (client.IsConnected()) {
        // Back in the lobby without having said goodbye (after a match): the connection is there already.
        if (client.InRoom()) client.LeaveRoom();
        OnConnected();
        return;
    }
    ConnectTo(ServerAddress());
}

std::optional<std::string> Launcher::EnvironmentServer() const {
    std::optional<std::string> configured = GetRuntime().Environment("ROOMS");
    if (configured && !rt::net::ParseRoomAddress(*configured)) return std::nullopt;
    return configured;
}

std::string Launcher::StoredServer() const {
    return Prefs().GetString(catalogue::kRoomServer.key, std::string(catalogue::kRoomServer.fallback));
}

std::string Launcher::ServerAddress() const {
    if (const auto configured = EnvironmentServer()) return *configured;
    const std::string stored = StoredServer();
    return rt::net::DefaultRoomAddress(stored.empty() ? std::nullopt : std::optional<std::string>(stored));
}

void Launcher::ShowServer() {
    const auto configured = EnvironmentServer();
    if (serverInputField) serverInputField->text = configured ? *configured : StoredServer();
    if (serverHint) serverHint->text = configured ? kServerFromEnvironment : "";
}

void Launcher::ConnectTo(const std::string& address) {
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    if (client.State() != rt::RoomClientState::Disconnected) {
        ++switchesAway;  // its `disconnected` comes with the next poll
        client.Disconnect();
    }
    wasConnected = false;
    if (!client.Connect(address, kAppVersion))
        ShowError("Could not connect: bad room service address " + address, true);
}

void Launcher::ConnectToServer() {
    if (!serverInputField) return;
    std::string typed = serverInputField->text;
    while (!typed.empty() && typed.back() == ' ')
        typed.pop_back();
    while (!typed.empty() && typed.front() == ' ')
        typed.erase(typed.begin());
    if (!typed.empty() && !rt::net::ParseRoomAddress(typed)) {
        // Nothing stored, nothing changed: the text stays in the field to be put right.
        if (serverHint)
            serverHint->text = "\"" + typed + "\" is not a server address: type host:port, e.g. " + kExampleServer;
        return;
    }
    if (typed.empty()) {
        Prefs().DeleteKey(catalogue::kRoomServer.key);
    } else {
        Prefs().SetString(catalogue::kRoomServer.key, typed);
    }
    serverInputField->text = typed;
    if (EnvironmentServer()) {
        if (serverHint) serverHint->text = std::string("Saved; ") + kServerFromEnvironment;
        return;
    }
    if (serverHint) serverHint->text = "Connecting to " + ServerAddress();
    OnRoomListUpdate({});  // the old server's rooms are not on the new one
    ShowLoading(kPleaseWait);
    ConnectTo(ServerAddress());
}

void Launcher::OnConnected() {
    wasConnected = true;
    Logger().Info("Connected to Master");
    if (serverHint && !EnvironmentServer()) serverHint->text = "Connected to " + ServerAddress();
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    client.JoinLobby();
    client.automaticallySyncScene = true;
}

void Launcher::OnFrame() {
    if (timerChanger) timerChanger->text = std::to_string(Timerr);
    if (decraseTimerButton) {
        if (Timerr == kShortestMatch) decraseTimerButton->SetActive(false);
        if (Timerr > kShortestMatch) decraseTimerButton->SetActive(true);
    }
    if (Timerr >= kLongestMatch) Timerr = kLongestMatch;
    ShowAvailability();
    ShowUnlisted();
    if (roomListContent) StackLobbyRows(*roomListContent);
    if (playerListContent) StackLobbyRows(*playerListContent);
}

void Launcher::ShowAvailability() {
    const bool named = roomNameInputFeild && !roomNameInputFeild->text.empty();
    if (createButton) createButton->interactable = named;
    if (createHint) createHint->text = named ? "" : kNeedRoomName;
    // No choice yet plays the first map, so its mark shows until another is chosen.
    const int32_t chosen = std::max(MapChooser::mapInt, 1);
    for (size_t i = 0; i < mapMarks.size(); ++i) {
        if (mapMarks[i] && mapMarks[i]->ActiveSelf() != (chosen == static_cast<int32_t>(i) + 1))
            mapMarks[i]->SetActive(chosen == static_cast<int32_t>(i) + 1);
    }
}

void Launcher::ShowUnlisted() {
    if (!unlistedNotice) return;
    // A room leaves the list once two are in it and never comes back (RoomManager): whoever is left alone in it
    // waits for good unless told.
    const rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    const bool alone = client.InRoom() && client.Members().size() == 1 && !client.CurrentRoomOptions().listed;
    if (unlistedNotice->ActiveSelf() != alone) unlistedNotice->SetActive(alone);
}

void Launcher::SetNickname() {
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    const std::string typed = playerNameInputFeild ? playerNameInputFeild->text : std::string();
    if (typed.empty()) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%04d", Rand().Range(0, 1000));
        client.SetNickname(std::string("Player ") + digits);
        return;
    }
    client.SetNickname(typed);
    Prefs().SetString(catalogue::kUserName.key, typed);
}

void Launcher::CreateRoom() {
    if (roomNameInputFeild->text.empty()) return;
    SetNickname();
    multiplayer::Rooms(GetRuntime()).CreateRoom(roomNameInputFeild->text, rt::RoomOptions{true, true, 2});
    creating = true;
    ShowLoading(kJoiningText);
}

void Launcher::JoinRoom(const rt::RoomListing& info) {
    // The nickname goes first: the room announces the newcomer with the nickname it has when it joins.
    SetNickname();
    multiplayer::Rooms(GetRuntime()).JoinRoom(info.name);
    creating = false;
    ShowLoading(kJoiningText);
}

void Launcher::OnJoinedRoom() {
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    OpenMenu("room");
    if (roomName) roomName->text = client.RoomName();
    if (playerListContent) {
        DestroyLobbyRows(*playerListContent);
        for (const rt::RoomMember& member : client.Members()) {
            rt::GameObject& entry = GetRuntime().Clone(playerListItemTemplate, {}, 0.0f, playerListContent.Get());
            entry.name = LobbyRowName(member.nickname);
            if (auto* item = entry.GetComponent<PlayerListItem>()) item->SetUp(member);
        }
    }
    ShowMasterControls();
}

void Launcher::ShowMasterControls() {
    const bool master = multiplayer::Rooms(GetRuntime()).IsMasterClient();
    if (startGameButton) startGameButton->SetActive(master);
    if (TimerUIAL) TimerUIAL->SetActive(master);
    if (timerLocked) timerLocked->SetActive(!master);
}

void Launcher::OnJoinFailed(const std::string& text) {
    if (creating) {
        creating = false;
        Logger().Error(text);
        ShowError("Room Creation Failed: " + text, true);
        return;
    }
    // A room that filled up, closed or vanished between the listing and the tap: say so instead of waiting forever.
    Logger().Info("Join Failed: " + text);
    ShowError("Join Failed: " + text, true);
}

void Launcher::OnDisconnected(const std::string& reason) {
    if (leaving) return;
    if (switchesAway > 0) {
        --switchesAway;
        return;
    }
    // A version mismatch is a sentence of its own: the player has something to do about it.
    if (reason == rt::RoomClient::kVersionMismatchText) {
        ShowError(reason, false);
    } else {
        // A server that cannot be reached may be a mistyped address: the lobby's title, with its server field,
        // stays within reach. A lost connection has no lobby to go back to.
        ShowError((wasConnected ? "Connection lost: " : "Could not connect: ") + reason, !wasConnected);
    }
    Logger().Info(errorText ? errorText->text : reason);
}

void Launcher::ShowError(const std::string& text, bool lobbyReachable) {
    if (errorText) errorText->text = text;
    if (errorTitleButton) errorTitleButton->SetActive(lobbyReachable);
    OpenMenu("error");
}

void Launcher::OnRoomListUpdate(const std::vector<rt::RoomListing>& listings) {
    if (!roomListContent) return;
    DestroyLobbyRows(*roomListContent);
    for (const rt::RoomListing& listing : listings) {
        if (listing.removed) continue;
        rt::GameObject& entry = GetRuntime().Clone(roomListItemTemplate, {}, 0.0f, roomListContent.Get());
        entry.name = LobbyRowName(listing.name);
        if (auto* item = entry.GetComponent<RoomListItem>()) item->SetUp(listing);
    }
}

void Launcher::LeaveRoom() {
    multiplayer::Rooms(GetRuntime()).LeaveRoom();
    ShowLoading(kPleaseWait);
}

void Launcher::BackButton() {
    if (RoomManager::InstanceRoomManger.Alive()) RoomManager::InstanceRoomManger->GetObject().Destroy();
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    leaving = true;
    if (client.InRoom()) client.LeaveRoom();
    client.Disconnect();
    multiplayer::Rooms(GetRuntime()).LoadSceneSynced(catalogue::kLoading);
}

void Launcher::StartGame() {
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    // Only the master client may change the room and take everybody along; anyone else would load the match alone.
    if (!client.IsMasterClient()) return;
    client.SetRoomProperties({{std::string(multiplayer::kDurationProperty), static_cast<double>(Timerr)}});
    client.SetRoomListed(false);
    multiplayer::Rooms(GetRuntime()).LoadSceneSynced(catalogue::kMultiplayer);
    Timer::timer = static_cast<double>(Timerr);
}

void Launcher::IncreaseTimer() {
    Timerr += kTimerStep;
    Logger().Info(std::to_string(Timerr));
}

void Launcher::DecreaceTimer() {
    Timerr -= kTimerStep;
}

void Launcher::Map1() {
    SendMapChoice(1);
}

void Launcher::Map2() {
    SendMapChoice(2);
}

void Launcher::RandomMap() {
    SendMapChoice(3);
}

void Launcher::SendMapChoice(int32_t choice) {
    view->Rpc("MapChoosingRPC", {choice}, true);
}

void Launcher::MapChoosingRPC(int32_t mapInt) {
    // Any member may choose, but only one of the three choices: another value would show no map at all.
    if (mapInt < 1 || mapInt > 3) {
        Logger().Error(GetObject().Path() + ": Launcher: map choice " + std::to_string(mapInt) + " ignored");
        return;
    }
    MapChooser::mapInt = mapInt;
}

void Launcher::ShowLoading(const char* caption) {
    if (loadingText) loadingText->text = caption;
    OpenMenu("loading");
}

void Launcher::OpenMenu(const std::string& name) {
    if (MenuManager::Instance.Alive()) MenuManager::Instance.Live().OpenMenu(name);
}
