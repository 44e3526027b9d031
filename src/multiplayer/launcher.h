// The lobby: connects to the room service, lists the open rooms, creates and joins rooms of two, shows the room's
// members, lets the master client choose the match duration and start the match, and sends the map choice.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/template.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rt {
class Button;
class InputField;
class NetworkView;
class Text;
struct RoomListing;
}  // namespace rt

class Launcher : public rt::Component {
public:
    /// The most recently created Launcher; read by the room list's entries.
    static inline rt::Keep<Launcher> launcher;
    /// The match duration, seconds: 100 to 1200 in steps of 100; kept across visits to the lobby.
    static inline int32_t Timerr = 100;

    /// The application version the room service matches peers by.
    static constexpr const char* kAppVersion = "runfire-1";
    /// The longest match, seconds.
    static constexpr int32_t kLongestMatch = 1200;
    /// The shortest match, seconds (the lowering control hides there).
    static constexpr int32_t kShortestMatch = 100;
    /// The duration controls' step, seconds.
    static constexpr int32_t kTimerStep = 100;

    /// The room name and the player name typed by the user.
    rt::Ref<rt::InputField> roomNameInputFeild;
    rt::Ref<rt::InputField> playerNameInputFeild;
    /// Shows why a room could not be created or joined, or why the connection ended.
    rt::Ref<rt::Text> errorText;
    /// Shows the current room's name on the room panel.
    rt::Ref<rt::Text> roomName;
    /// Parents of the room list's entries and of the member list's entries.
    rt::Ref<rt::GameObject> roomListContent;
    rt::Ref<rt::GameObject> playerListContent;
    /// Cloned once per listed room (carries a RoomListItem) and once per member (carries a PlayerListItem).
    rt::Template roomListItemTemplate;
    rt::Template playerListItemTemplate;
    /// The start control and the duration controls, shown to the master client only.
    rt::Ref<rt::GameObject> startGameButton;
    rt::Ref<rt::GameObject> TimerUIAL;
    /// The lowering control, hidden at the shortest duration.
    rt::Ref<rt::GameObject> decraseTimerButton;
    /// Shows Timerr.
    rt::Ref<rt::Text> timerChanger;
    /// The error panel's control back to "title"; hidden once the connection is gone (there is no lobby to show).
    rt::Ref<rt::GameObject> errorTitleButton;
    /// The create control: greyed (and letting taps pass) while no room name is typed.
    rt::Ref<rt::Button> createButton;
    /// Says why the create control is greyed; empty once a room name is typed.
    rt::Ref<rt::Text> createHint;
    /// Marks of the three map controls (Map1, Map2, RandomMap): the mark of the current choice shows.
    std::vector<rt::Ref<rt::GameObject>> mapMarks;
    /// Shown instead of the duration controls to a member who is not the master client.
    rt::Ref<rt::GameObject> timerLocked;
    /// The room panel's notice to a member waiting alone in a room that the lobby no longer lists (it was hidden
    /// when a second member came, and stays hidden): nobody else can find it.
    rt::Ref<rt::GameObject> unlistedNotice;
    /// The room server's address ("host:port"), stored under "roomServer"; empty for the built-in one.
    rt::Ref<rt::InputField> serverInputField;
    /// Says which server is used and why, or what is wrong with a typed address.
    rt::Ref<rt::Text> serverHint;
    /// The loading panel's caption: kJoiningText while a room is made or joined (on this server or on the one the
    /// room service sends the player to), kPleaseWait while connecting or leaving.
    rt::Ref<rt::Text> loadingText;

    /// What serverHint says while RUNFIRE_ROOMS names the server.
#ifdef __EMSCRIPTEN__
    // A page's RUNFIRE_ROOMS is its "rooms" parameter.
    static constexpr const char* kServerFromEnvironment = "The page's ?rooms= names the server: it is used";
#else
    static constexpr const char* kServerFromEnvironment = "RUNFIRE_ROOMS is set: its server is used";
#endif
    /// The example address a refusal shows.
    static constexpr const char* kExampleServer = "192.168.1.20:7777";
    /// What the loading panel says while a room is made or joined.
    static constexpr const char* kJoiningText = "Joining…";
    /// What the loading panel says while connecting or leaving a room.
    static constexpr const char* kPleaseWait = "Please wait...";
    /// What createHint says while the room name is empty.
    static constexpr const char* kNeedRoomName = "Type a room name to create a room";

    /// Becomes `launcher`, takes the scene object's network view and listens to the room service.
    void OnCreate() override;
    /// Connects to the room service (or, already connected, carries on as if the connection had just been made).
    void OnStart() override;
    /// Updates the duration controls and lays the list entries out in rows.
    void OnFrame() override;

    /// Control: takes the address typed in the server field: a valid one is stored and connected to (unless the
    /// environment's RUNFIRE_ROOMS names the server), an empty one goes back to the built-in server, a malformed one
    /// is refused with a message and changes nothing.
    void ConnectToServer();
    /// The room server to connect to: RUNFIRE_ROOMS when it is a valid address, else the stored one when valid,
    /// else the built-in 127.0.0.1:7777.
    [[nodiscard]] std::string ServerAddress() const;
    /// Control: creates a room of two named by the room-name field; nothing without a name.
    void CreateRoom();
    /// Joins the listed room (called by its entry).
    void JoinRoom(const rt::RoomListing& info);
    /// Control: leaves the room.
    void LeaveRoom();
    /// Control: ends the stay in the lobby: room manager gone, room left, disconnected, back to the loading scene.
    void BackButton();
    /// Control for the master client: hides the room from the lobby, hands the duration to every member and loads
    /// the match on every member.
    void StartGame();
    /// Controls: the match duration up or down one step.
    void IncreaseTimer();
    void DecreaceTimer();
    /// Controls: send the map choice 1, 2 or 3 (one of the two at random) to every member, buffered.
    void Map1();
    void Map2();
    void RandomMap();
    /// Remote call receiver: stores the map choice for the match scene.
    void MapChoosingRPC(int32_t mapInt);

    /// Replaces the room list's entries by one per listing not marked removed, in the listings' order.
    void OnRoomListUpdate(const std::vector<rt::RoomListing>& listings);

private:
    void OnConnected();
    void OnJoinedRoom();
    void OnJoinFailed(const std::string& text);
    void OnDisconnected(const std::string& reason);
    void ShowMasterControls();
    void ShowAvailability();
    void ShowUnlisted();
    void SendMapChoice(int32_t choice);
    void SetNickname();
    void ShowError(const std::string& text, bool lobbyReachable);
    void ShowServer();
    /// RUNFIRE_ROOMS when it holds a valid address.
    [[nodiscard]] std::optional<std::string> EnvironmentServer() const;
    [[nodiscard]] std::string StoredServer() const;
    void ConnectTo(const std::string& address);
    void OpenMenu(const std::string& name);
    /// Opens the loading panel saying `caption`.
    void ShowLoading(const char* caption);

    rt::Ref<rt::NetworkView> view;
    bool creating = false;      // the pending room request is a creation (a refusal reads "Room Creation Failed")
    bool wasConnected = false;  // the connection was made during this visit
    bool leaving = false;       // BackButton ran: the goodbye's callbacks are ours, not a lost connection
    int switchesAway = 0;       // connections this lobby closed to use another server: their end is no failure
};
