// One room's state and rules: members, master, properties, networked objects, buffered calls and the scene.
//
// A room knows its members only by actor number and an opaque link (the server's connection token, 0 while a
// member is away), so its whole state could move to another server.
#pragma once

#include "platform/net/protocol/net_value.h"
#include "platform/net/protocol/protocol.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rooms {

/// Delivers one message to each of the given connections (by link token); it is encoded once for all of them.
using SendFn = std::function<void(std::span<const uint64_t> links, const rt::net::Message& message)>;
/// Delivers bytes already encoded (a relayed call as the server relays it) to each of the given connections.
using SendBytesFn =
    std::function<void(std::span<const uint64_t> links, const std::vector<uint8_t>& bytes, uint8_t channel)>;

/// How a room was created.
struct RoomSettings {
    std::string name;
    bool listed = true;
    bool open = true;
    int maxMembers = 2;
};

/// What the lobby shows of a room.
struct RoomListing {
    std::string name;
    int count = 0;
    int maxMembers = 0;
    bool open = true;
    bool listed = true;
    friend bool operator==(const RoomListing&, const RoomListing&) = default;
};

class Room {
public:
    /// `sendBytes` replays the calls kept by KeepCall to joiners; without it KeepCall keeps nothing.
    Room(RoomSettings settings, SendFn send, SendBytesFn sendBytes = {});

    /// Adds a member on a link; sends it the room's state and tells the others. Returns its actor number.
    int Join(uint64_t link, const std::string& nickname, std::string secret);
    /// Puts a member back on a new link when its secret matches; returns the link it replaced (0 if away), or
    /// nothing when refused.
    std::optional<uint64_t> Rejoin(int actor, const std::string& secret, uint64_t link);
    /// Removes a member for good: its objects and buffered calls go, the master is handed on. `onPurpose` false
    /// when it did not leave itself (its rejoin window passed, the server removed it): the others hear a drop.
    void Leave(int actor, bool tellLeaver, bool onPurpose = true);
    /// Marks a member whose connection dropped; it may rejoin until `now + window`.
    void GoAway(int actor, double now);
    /// Removes members away for longer than `window` seconds.
    void ExpireAway(double now, double window);
    /// Handles a request of a member; returns an error code when refused.
    std::optional<rt::net::ErrorCode> Handle(int actor, const rt::net::Message& message);
    /// Checks that `actor` may send states for `view`; on success fills `receivers` with the links of the other
    /// members present, to whom the server relays the state as it is.
    std::optional<rt::net::ErrorCode> SyncReceivers(int actor, int view, std::vector<uint64_t>& receivers);
    /// Checks that `actor` may call on `view` without buffering the call; on success fills `receivers` with the
    /// links of the other members present, then the caller's own when `echo`, to whom the server relays the call as
    /// it came.
    std::optional<rt::net::ErrorCode> CallReceivers(int actor, int view, bool echo, std::vector<uint64_t>& receivers);
    /// Keeps a buffered call that CallReceivers allowed and the server relayed from its bytes, for members who join
    /// later: `event` is the relayed RpcEvent as it went out. A call with a keep rule (`keepSeconds` > 0) is kept
    /// while it is that young, with at most kMaxKeptCallsPerName of the view's newest calls of its name, within the
    /// room's state budget, and never refused; one kept whole is refused with TooMany once kMaxBufferedCallsPerRoom
    /// of those are kept or the budget is spent (the members present still got it).
    std::optional<rt::net::ErrorCode> KeepCall(int actor, int view, std::string_view name, int keepSeconds,
                                               std::vector<uint8_t> event);
    /// Lets go of kept calls whose keep rule has run out by `now` (seconds, the server's clock); the time calls
    /// kept from now on are stamped with.
    void ForgetStaleCalls(double now);
    /// Changes a member's nickname and tells everyone.
    void SetNickname(int actor, const std::string& nickname);

    /// Why a new member cannot join now, or nothing.
    [[nodiscard]] std::optional<rt::net::ErrorCode> JoinRefusal() const;
    [[nodiscard]] const std::string& Name() const { return settings.name; }
    [[nodiscard]] RoomListing Listing() const;
    /// Members present or away.
    [[nodiscard]] int MemberCount() const { return static_cast<int>(members.size()); }
    [[nodiscard]] int MasterActor() const { return master; }
    /// The memory the room's state takes as it counts it (kMaxRoomStateBytes at most): buffered calls, objects and
    /// properties with their bookkeeping.
    [[nodiscard]] size_t StateBytes() const;

private:
    struct Member {
        int actor = 0;
        uint64_t link = 0;  // 0 while away
        std::string nickname;
        rt::net::Properties properties;
        std::string secret;
        double awaySince = 0.0;
        int objectCount = 0;
    };
    struct NetObject {
        int view = 0;
        int owner = 0;
        nlohmann::json body;  // the Instantiated message's fields
        size_t bytes = 0;     // what it takes of the room's state budget
    };
    struct BufferedCall {
        int view = 0;
        int sender = 0;
        nlohmann::json body;         // the RpcEvent message's fields, for a call the room relayed itself
        std::vector<uint8_t> bytes;  // else the RpcEvent as the server relayed it (body is then null)
        uint64_t order = 0;          // when it was kept, among all the room's kept calls
        int keepSeconds = 0;         // its keep rule, 0 for none, and the time it was kept
        double keptAt = 0.0;
        size_t cost = 0;  // what it takes of the room's state budget
    };
    // The calls of one view and name under a keep rule, oldest first.
    using RuledCalls = std::deque<BufferedCall>;

    // Keeps a call, or refuses one kept whole when their bound or the room's budget is reached (false). A call
    // under a rule is never refused: the oldest of its view and name make room for it, and when even that is not
    // enough it is not kept.
    bool Keep(BufferedCall call, std::string_view name);
    // Lets go of the oldest call of a group under a rule.
    void DropOldest(RuledCalls& calls);
    // Counts callBytes again after calls were let go of in bulk (a member or an object gone).
    void RecountCallBytes();

    Member* Find(int actor);
    NetObject* FindObject(int view);
    void SendTo(const Member& member, rt::net::MsgType type, nlohmann::json body);
    void SendToOthers(int except, rt::net::MsgType type, const nlohmann::json& body, bool thenToExcepted = false);
    void SendState(Member& member, bool rejoined);
    void SendProperties(const Member* to, int exceptActor, int actor, const rt::net::Properties& changed);
    void ChooseMasterIfNeeded(int leaving);
    void RemoveObject(int view);
    /// True when `more` bytes still fit the room's state budget.
    [[nodiscard]] bool Fits(size_t more) const { return StateBytes() + more <= rt::net::kMaxRoomStateBytes; }
    /// Merges `changed` into `owner`'s properties when the entry limit and the room's budget allow it.
    [[nodiscard]] bool MergeWithin(rt::net::Properties& owner, const rt::net::Properties& changed);

    std::optional<rt::net::ErrorCode> SetPlayerProps(int actor, const nlohmann::json& body);
    std::optional<rt::net::ErrorCode> ChangeScore(int actor, const rt::net::Message& message);
    std::optional<rt::net::ErrorCode> SetRoomProps(int actor, const nlohmann::json& body);
    std::optional<rt::net::ErrorCode> SetRoomFlags(int actor, const nlohmann::json& body);
    std::optional<rt::net::ErrorCode> Instantiate(Member& member, const nlohmann::json& body);
    std::optional<rt::net::ErrorCode> Destroy(int actor, const nlohmann::json& body);
    std::optional<rt::net::ErrorCode> Rpc(int actor, const nlohmann::json& body);
    std::optional<rt::net::ErrorCode> LoadScene(int actor, const nlohmann::json& body);
    std::optional<rt::net::ErrorCode> Sync(int actor, const nlohmann::json& body);

    RoomSettings settings;
    SendFn send;
    SendBytesFn sendBytes;
    std::vector<Member> members;  // by ascending actor number
    int nextActor = 1;
    int master = 0;
    rt::net::Properties properties;
    std::vector<NetObject> objects;                                       // in creation order
    std::deque<BufferedCall> buffered;                                    // kept whole
    std::map<int, std::map<std::string, RuledCalls, std::less<>>> ruled;  // by view and name
    size_t callBytes = 0;  // the budget the kept calls take, whole and under a rule
    uint64_t nextOrder = 0;
    double clock = 0.0;  // the server's time at the last ForgetStaleCalls
    int scene = -1;
};

}  // namespace rooms
