/*
 * Holds one room's state and relays its members' messages. Join or Rejoin attaches a connection
 * and replays the whole state to it; after that Handle checks each message, changes the state and
 * sends the event to the members present. A member whose link is 0 is away: it keeps its place,
 * properties and objects but is sent nothing until it rejoins or ExpireAway removes it.
 * Properties, objects and kept calls share one memory budget, asked through Fits, for which
 * callBytes must match the kept calls at all times. ForgetStaleCalls moves the clock that stamps
 * and ages those calls.
 */
#include "server/room.h"

#include <algorithm>
#include <array>
#include <limits>

namespace rooms {
namespace field = rt::net::field;

using rt::net::ErrorCode;
using rt::net::Message;
using rt::net::MsgType;
using rt::net::Properties;
using Json = nlohmann::json;

namespace {

bool IsSceneView(int view) {
    // View ids below the first actor's block. Calls may target them although the room holds no
    // object for them; were the block 1000, they would be 1 to 999.
    return view > 0 && view < rt::net::kViewIdBlock;
}

// Merges changed entries into `into` unless that would exceed the entry limit.
bool Merge(Properties& into, const Properties& changed) {
    // Counted in full before anything is written, so a refusal leaves `into` as it was. Only new
    // keys count, so a full set can still have its values changed.
    size_t count = into.size();
    for (const auto& [key, value] : changed) {
        if (!into.contains(key)) ++count;
    }
    if (count > rt::net::kMaxPropertiesPerOwner) return false;
    for (const auto& [key, value] : changed)
        into[key] = value;
    return true;
}

// What the server's memory holds for one kept entry beyond its own bytes (the JSON tree's nodes, the containers'
// links), measured with the server's resident memory: about 520 bytes a buffered shot with no arguments.
constexpr size_t kCallBookkeepingBytes = 480;
// A call kept as the bytes it was relayed in: its entry (about 100 bytes), the allocation's header and its place in
// the containers, rounded up.
constexpr size_t kKeptBytesBookkeepingBytes = 160;
// The group of one view and name under a keep rule: its map entries and the deque's first block.
constexpr size_t kRuledGroupBookkeepingBytes = 720;
// Fixed charges on top of an entry's own bytes, so that many tiny entries weigh on the budget too.
constexpr size_t kObjectBookkeepingBytes = 900;
constexpr size_t kPropertyBookkeepingBytes = 96;

// Only strings add the size of their value; other kinds are covered by the fixed charge. Key
// "name" with "Ann" costs 96 + 4 + 3 = 103, key "hp" with a number 96 + 2 = 98.
size_t PropertiesBytes(const Properties& properties) {
    size_t bytes = 0;
    for (const auto& [key, value] : properties) {
        const auto* text = std::get_if<std::string>(&value);
        bytes += kPropertyBookkeepingBytes + key.size() + (text ? text->size() : 0);
    }
    return bytes;
}

}  // namespace

// Properties and objects are added up afresh, while calls come in through the running total
// callBytes. Code that adds or drops a kept call must therefore adjust that total or call
// RecountCallBytes.
size_t Room::StateBytes() const {
    size_t bytes = PropertiesBytes(properties);
    for (const Member& m : members)
        bytes += PropertiesBytes(m.properties);
    for (const NetObject& o : objects)
        bytes += o.bytes;
    return bytes + callBytes;
}

// Merges into a copy and moves it over the owner's set only when both the entry limit and the
// budget allow it, so a refused change has no effect at all.
bool Room::MergeWithin(Properties& owner, const Properties& changed) {
    Properties merged = owner;
    if (!Merge(merged, changed)) return false;
    const size_t before = PropertiesBytes(owner);
    const size_t after = PropertiesBytes(merged);
    // Only growth is checked: a change that frees bytes or keeps the size passes even when the
    // room is at its budget.
    if (after > before && !Fits(after - before)) return false;
    owner = std::move(merged);
    return true;
}

Room::Room(RoomSettings settings, SendFn send, SendBytesFn sendBytes)
    : settings(std::move(settings)), send(std::move(send)), sendBytes(std::move(sendBytes)) {}

// Finds members who are away as well, so a result does not mean that the member can be sent to.
// Null once the member has left.
Room::Member* Room::Find(int actor) {
    for (auto& m : members) {
        if (m.actor == actor) return &m;
    }
    return nullptr;
}

Room::NetObject* Room::FindObject(int view) {
    for (auto& o : objects) {
        if (o.view == view) return &o;
    }
    return nullptr;
}

void Room::SendTo(const Member& member, MsgType type, Json body) {
    // An away member misses this message for good; SendState gives it the resulting state when it
    // rejoins.
    if (member.link != 0) send(std::span<const uint64_t>(&member.link, 1), Message{type, std::move(body)});
}

// Callers pass 0 as `except` to reach everyone present, since 0 stands for no actor.
void Room::SendToOthers(int except, MsgType type, const Json& body, bool thenToExcepted) {
    std::array<uint64_t, rt::net::kMaxRoomMembersSetting> links{};
    size_t count = 0;
    for (const auto& m : members) {
        if (m.actor != except && m.link != 0 && count < links.size()) links[count++] = m.link;
    }
    // The excepted member last, on the same encoded message: it sees the event where the others see it.
    if (const Member* excepted = thenToExcepted ? Find(except) : nullptr;
        excepted && excepted->link != 0 && count < links.size())
        links[count++] = excepted->link;
    if (count > 0) send(std::span<const uint64_t>(links.data(), count), Message{type, body});
}

// Join checks none of this itself, so the caller must ask here first.
std::optional<ErrorCode> Room::JoinRefusal() const {
    if (!settings.open) return ErrorCode::RoomClosed;
    if (MemberCount() >= settings.maxMembers) return ErrorCode::RoomFull;
    // Actor numbers are handed out once and not reused, so a room that has seen enough joins
    // refuses more even when it has free places.
    if (nextActor > rt::net::kMaxActorNumber) return ErrorCode::RoomFull;
    return std::nullopt;
}

RoomListing Room::Listing() const {
    return {settings.name, MemberCount(), settings.maxMembers, settings.open, settings.listed};
}

int Room::Join(uint64_t link, const std::string& nickname, std::string secret) {
    Member member;
    member.actor = nextActor++;
    member.link = link;
    member.nickname = nickname;
    member.secret = std::move(secret);
    members.push_back(std::move(member));
    // The local `member` has been moved from, so everything below works on the stored one.
    Member& joined = members.back();
    // Master 0 means that nobody is present, so the newcomer takes over and there is no one to
    // tell. This must come before SendState, whose Joined message carries the master.
    if (master == 0) master = joined.actor;
    SendToOthers(joined.actor, MsgType::PlayerEntered,
                 {{field::actor.key, joined.actor}, {field::nick.key, joined.nickname}});
    SendState(joined, false);
    return joined.actor;
}

// Returns the link the member had before: 0 when it was away, otherwise a connection that was
// still attached and has now lost its place. Nothing means the actor or secret did not match. The
// other members are not told, as GoAway did not tell them of the absence either.
std::optional<uint64_t> Room::Rejoin(int actor, const std::string& secret, uint64_t link) {
    Member* member = Find(actor);
    // Equal sizes are needed first, because the loop reads both strings with one index.
    if (!member || member->secret.size() != secret.size()) return std::nullopt;
    unsigned diff = 0;  // compared in constant time
    for (size_t i = 0; i < secret.size(); ++i)
        diff |= static_cast<unsigned char>(secret[i]) ^ static_cast<unsigned char>(member->secret[i]);
    if (diff != 0) return std::nullopt;
    const uint64_t replaced = member->link;
    member->link = link;
    if (master == 0) master = actor;
    SendState(*member, true);
    return replaced;
}

// Replays the room to one member in an order it can apply as it reads: the room itself, then each
// player before that player's properties, then objects, and last the calls, which may refer to
// those objects.
void Room::SendState(Member& member, bool rejoined) {
    SendTo(member, MsgType::Joined,
           {{field::room.key, settings.name},
            {field::actor.key, member.actor},
            {field::secret.key, member.secret},
            {field::master.key, master},
            {field::listed.key, settings.listed},
            {field::open.key, settings.open},
            {field::max.key, settings.maxMembers},
            {field::scene.key, scene},
            {field::rejoined.key, rejoined}});
    for (const auto& group : rt::net::SplitProperties(properties))
        SendTo(member, MsgType::RoomProps, {{field::props.key, rt::net::ToJson(group)}});
    for (const auto& other : members) {
        if (other.actor != member.actor)
            SendTo(member, MsgType::PlayerEntered,
                   {{field::actor.key, other.actor}, {field::nick.key, other.nickname}});
        // Outside the condition on purpose: the member is not announced to itself, but it does get
        // its own properties, which a rejoining client may have lost.
        SendProperties(&member, 0, other.actor, other.properties);
    }
    for (const auto& object : objects)
        SendTo(member, MsgType::Instantiated, object.body);
    // Every kept call, whole or under a rule, in the order they were kept.
    std::vector<const BufferedCall*> calls;
    // The calls are gathered as pointers to avoid copying their bodies, so neither container may
    // change until the loop below has sent them.
    for (const auto& call : buffered)
        calls.push_back(&call);
    for (const auto& [view, names] : ruled) {
        for (const auto& [name, group] : names) {
            for (const auto& call : group)
                calls.push_back(&call);
        }
    }
    // Calls kept whole and calls under a rule lie in different containers, and only `order`
    // restores the sequence between them. Keep gives each call its own number, so there are no
    // ties.
    std::sort(calls.begin(), calls.end(),
              [](const BufferedCall* a, const BufferedCall* b) { return a->order < b->order; });
    for (const BufferedCall* call : calls) {
        // A call from Rpc holds a JSON body and no bytes; one from KeepCall holds the bytes it was
        // relayed in and goes out without being encoded again.
        if (call->bytes.empty()) {
            SendTo(member, MsgType::RpcEvent, call->body);
        } else if (member.link != 0) {
            sendBytes(std::span<const uint64_t>(&member.link, 1), call->bytes, 0);
        }
    }
}

// With `to` set this reaches that member alone and `exceptActor` is ignored; with null it reaches
// everyone present but `exceptActor`. Large sets go out as several messages, each carrying a part.
void Room::SendProperties(const Member* to, int exceptActor, int actor, const Properties& changed) {
    for (const auto& group : rt::net::SplitProperties(changed)) {
        const Json body = {{field::actor.key, actor}, {field::props.key, rt::net::ToJson(group)}};
        if (to) {
            SendTo(*to, MsgType::PlayerProps, body);
        } else {
            SendToOthers(exceptActor, MsgType::PlayerProps, body);
        }
    }
}

// Removes the member with all it owns: its kept calls, then its objects, which the others hear of
// before PlayerLeft. The leaver must be told first, while its link is still in the list.
void Room::Leave(int actor, bool tellLeaver, bool onPurpose) {
    Member* member = Find(actor);
    if (!member) return;
    if (tellLeaver) SendTo(*member, MsgType::Left, Json::object());
    const auto fromActor = [actor](const BufferedCall& c) { return c.sender == actor; };
    std::erase_if(buffered, fromActor);
    // This may leave a group empty. It stays in the map, and is still charged by RecountCallBytes,
    // until ForgetStaleCalls erases it.
    for (auto& [view, names] : ruled) {
        for (auto& [name, group] : names)
            std::erase_if(group, fromActor);
    }
    RecountCallBytes();
    // Views are collected first because RemoveObject erases from `objects`, which would upset a
    // loop over it.
    std::vector<int> owned;
    for (const auto& o : objects) {
        if (o.owner == actor) owned.push_back(o.view);
    }
    // From here on `member` points at nothing usable, so only the actor number is used.
    // RemoveObject no longer finds the owner and skips its object count.
    std::erase_if(members, [actor](const Member& m) { return m.actor == actor; });
    for (const int view : owned) {
        RemoveObject(view);
        SendToOthers(actor, MsgType::Destroyed, {{field::view.key, view}});
    }
    Json left = {{field::actor.key, actor}};
    if (!onPurpose) left[field::dropped.key] = true;
    SendToOthers(actor, MsgType::PlayerLeft, left);
    ChooseMasterIfNeeded(actor);
}

// Keeps the member's place, properties, objects and calls for a Rejoin. Only the master role moves
// on at once, as the room needs a master who is present.
void Room::GoAway(int actor, double now) {
    Member* member = Find(actor);
    if (!member) return;
    member->link = 0;
    member->awaySince = now;
    ChooseMasterIfNeeded(actor);
}

void Room::ExpireAway(double now, double window) {
    // Collected first because Leave erases from `members`. A member away since 100 with a window
    // of 30 goes once `now` reaches 130.
    std::vector<int> expired;
    for (const auto& m : members) {
        if (m.link == 0 && now - m.awaySince >= window) expired.push_back(m.actor);
    }
    for (const int actor : expired)
        Leave(actor, false, false);
}

void Room::ChooseMasterIfNeeded(int leaving) {
    // Nothing to do while some other member holds the role. A master of 0 goes on, in case someone
    // present can take it.
    if (master != leaving && master != 0) return;
    // The master is handed to the lowest actor number that is present.
    int next = 0;
    // Join appends rising numbers and erasing keeps the order, so the first present member has the
    // lowest. If 1 leaves, 2 is away and 4 is present, 4 becomes master.
    for (const auto& m : members) {
        if (m.link != 0 && m.actor != leaving) {
            next = m.actor;
            break;
        }
    }
    // Both can only be 0 here: there was no master and nobody is present to become one.
    if (next == master) return;
    master = next;
    if (master != 0) SendToOthers(0, MsgType::MasterChanged, {{field::actor.key, master}});
}

// Takes the object's kept calls along, whoever sent them. Otherwise a later joiner would be sent
// calls for an object it never got, and a new object under the same view id would inherit them.
void Room::RemoveObject(int view) {
    const auto it = std::find_if(objects.begin(), objects.end(), [view](const NetObject& o) { return o.view == view; });
    if (it == objects.end()) return;
    // Null when Leave has already removed the owner; otherwise this frees one place under the
    // member's object limit.
    if (Member* owner = Find(it->owner)) --owner->objectCount;
    objects.erase(it);
    std::erase_if(buffered, [view](const BufferedCall& c) { return c.view == view; });
    ruled.erase(view);
    RecountCallBytes();
}

void Room::SetNickname(int actor, const std::string& nickname) {
    Member* member = Find(actor);
    if (!member) return;
    member->nickname = nickname;
    SendToOthers(0, MsgType::Nickname, {{field::actor.key, actor}, {field::nick.key, nickname}});
}

// Returns nothing when the message was accepted, else the error for the sender. The handlers read
// required fields with a const operator[], which in nlohmann::json needs the key to exist, so the
// fields must have been checked before a message comes here.
std::optional<ErrorCode> Room::Handle(int actor, const Message& message) {
    Member* member = Find(actor);
    if (!member) return ErrorCode::NotInRoom;
    const Json& body = message.body;
    switch (message.type) {
        case MsgType::SetPlayerProps:
            return SetPlayerProps(actor, body);
        case MsgType::SetScore:
        case MsgType::AddScore:
            return ChangeScore(actor, message);
        case MsgType::SetRoomProps:
            return SetRoomProps(actor, body);
        case MsgType::SetRoomFlags:
            return SetRoomFlags(actor, body);
        case MsgType::Instantiate:
            return Instantiate(*member, body);
        case MsgType::Destroy:
            return Destroy(actor, body);
        case MsgType::Rpc:
            return Rpc(actor, body);
        case MsgType::LoadScene:
            return LoadScene(actor, body);
        case MsgType::Sync:
            return Sync(actor, body);
        default:
            return ErrorCode::NotAllowed;
    }
}

std::optional<ErrorCode> Room::SetPlayerProps(int actor, const Json& body) {
    // Player properties are written by their own member only.
    if (body[field::actor.key].get<int>() != actor) return ErrorCode::NotAllowed;
    const Properties changed = rt::net::PropertiesFromJson(body[field::props.key]);
    if (!MergeWithin(Find(actor)->properties, changed)) return ErrorCode::TooMany;
    // Sent to the writer as well, so that it sees its change in the same order as everyone else.
    // Only the changed entries travel, not the whole set.
    SendProperties(nullptr, 0, actor, changed);
    return std::nullopt;
}

std::optional<ErrorCode> Room::ChangeScore(int actor, const Message& message) {
    const int target = message.body[field::actor.key].get<int>();
    Member* member = Find(target);
    if (!member) return ErrorCode::NotAllowed;
    if (target != actor) {
        // Another member's score moves only as the game scores it: one more death, or the master's reset to 0.
        const bool death = message.type == MsgType::AddScore && message.body[field::delta.key].get<int64_t>() == 1;
        const bool reset =
            message.type == MsgType::SetScore && message.body[field::value.key].get<int64_t>() == 0 && actor == master;
        if (!death && !reset) return ErrorCode::NotAllowed;
    }
    int64_t score = 0;
    if (message.type == MsgType::SetScore) {
        score = message.body[field::value.key].get<int64_t>();
    } else {
        // A member without a score counts as 0, so the first AddScore creates the entry.
        const auto it = member->properties.find(rt::net::kScoreKey);
        const int64_t current = it == member->properties.end() ? 0 : rt::net::AsInt(it->second);
        // Added in 64 bits and clamped before the cast to int below: 2147483647 plus 1 stays at
        // 2147483647 instead of turning negative.
        score = std::clamp<int64_t>(current + message.body[field::delta.key].get<int64_t>(),
                                    std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }
    const Properties changed{{rt::net::kScoreKey, static_cast<int>(score)}};
    // Can fail even for a score, when the member has none yet and its set or the room's budget is
    // full.
    if (!MergeWithin(member->properties, changed)) return ErrorCode::TooMany;
    SendProperties(nullptr, 0, target, changed);
    return std::nullopt;
}

std::optional<ErrorCode> Room::SetRoomProps(int actor, const Json& body) {
    if (actor != master) return ErrorCode::NotMaster;
    const Properties changed = rt::net::PropertiesFromJson(body[field::props.key]);
    if (!MergeWithin(properties, changed)) return ErrorCode::TooMany;
    // The master gets its own change back too, as 0 excepts no one.
    for (const auto& group : rt::net::SplitProperties(changed))
        SendToOthers(0, MsgType::RoomProps, {{field::props.key, rt::net::ToJson(group)}});
    return std::nullopt;
}

std::optional<ErrorCode> Room::SetRoomFlags(int actor, const Json& body) {
    if (actor != master) return ErrorCode::NotMaster;
    // Either flag may be missing and then keeps its value; the event still carries both, so
    // receivers need not merge.
    if (body.contains(field::listed.key)) settings.listed = body[field::listed.key].get<bool>();
    if (body.contains(field::open.key)) settings.open = body[field::open.key].get<bool>();
    SendToOthers(0, MsgType::RoomFlags, {{field::listed.key, settings.listed}, {field::open.key, settings.open}});
    return std::nullopt;
}

std::optional<ErrorCode> Room::Instantiate(Member& member, const Json& body) {
    const int view = body[field::view.key].get<int>();
    // Each actor creates its objects in its own block of view ids, so its local copy exists at once.
    if (view / rt::net::kViewIdBlock != member.actor || view % rt::net::kViewIdBlock == 0) return ErrorCode::NotAllowed;
    if (FindObject(view)) return ErrorCode::ViewIdTaken;
    if (member.objectCount >= rt::net::kMaxObjectsPerMember) return ErrorCode::TooMany;
    // The event is stored as it was sent, with its owner, because SendState repeats it word for
    // word to later joiners.
    Json event = body;
    event[field::owner.key] = member.actor;
    // Measured once and kept with the object, so StateBytes need not pack every object again.
    const size_t bytes = kObjectBookkeepingBytes + rt::net::PackedSize(event);
    if (!Fits(bytes)) return ErrorCode::TooMany;
    objects.push_back({view, member.actor, event, bytes});
    // Paired with the decrement in RemoveObject; the limit above relies on the two staying in
    // step.
    ++member.objectCount;
    SendToOthers(member.actor, MsgType::Instantiated, event);
    return std::nullopt;
}

std::optional<ErrorCode> Room::Destroy(int actor, const Json& body) {
    const int view = body[field::view.key].get<int>();
    const NetObject* object = FindObject(view);
    if (!object) return ErrorCode::NoSuchView;
    if (object->owner != actor) return ErrorCode::NotOwner;
    // `object` is gone after this call, so what follows uses the view number alone.
    RemoveObject(view);
    SendToOthers(actor, MsgType::Destroyed, {{field::view.key, view}});
    return std::nullopt;
}

std::optional<ErrorCode> Room::Rpc(int actor, const Json& body) {
    const int view = body[field::view.key].get<int>();
    if (!IsSceneView(view) && !FindObject(view)) return ErrorCode::NoSuchView;
    // The sender is the connection's member, whatever the message claims.
    const Json event = {{field::view.key, view},
                        {field::name.key, body[field::name.key]},
                        {field::args.key, body[field::args.key]},
                        {field::sender.key, actor}};
    // A full buffer keeps no more calls for later joiners, but the members in the room still get this one (a duel's
    // shots are buffered calls; a long match must not stop delivering them). The sender hears that it was not kept.
    const bool keep = body[field::buffered.key].get<bool>();
    // 0 keeps the call whole until its sender or its object goes; a larger number puts it under a
    // rule with that life in seconds.
    const int keepSeconds = body.value(field::keep.key, 0);
    const std::string& name = body[field::name.key].get_ref<const std::string&>();
    const bool kept =
        keep &&
        Keep({view, actor, event, {}, 0, keepSeconds, clock, kCallBookkeepingBytes + rt::net::PackedSize(event)}, name);
    // An echo call goes back to its sender too, which has not run it yet.
    SendToOthers(actor, MsgType::RpcEvent, event, body.value(field::echo.key, false));
    // Answered only after the event went out, so this error means "delivered but not kept", not
    // that the call was dropped.
    if (keep && !kept) return ErrorCode::TooMany;
    return std::nullopt;
}

// The checks of Rpc for a caller that relays the bytes itself: nothing is sent or kept here. The
// list is cleared first, so it is empty on an error, and an echoing caller comes last, as in
// SendToOthers.
std::optional<ErrorCode> Room::CallReceivers(int actor, int view, bool echo, std::vector<uint64_t>& receivers) {
    receivers.clear();
    const Member* caller = Find(actor);
    if (!caller) return ErrorCode::NotInRoom;
    if (!IsSceneView(view) && !FindObject(view)) return ErrorCode::NoSuchView;
    for (const auto& m : members) {
        if (m.actor != actor && m.link != 0) receivers.push_back(m.link);
    }
    if (echo && caller->link != 0) receivers.push_back(caller->link);
    return std::nullopt;
}

// Keeps a call already packed into bytes for later joiners. It does not check the actor or the
// view, which CallReceivers does, so that one should be asked first.
std::optional<ErrorCode> Room::KeepCall(int actor, int view, std::string_view name, int keepSeconds,
                                        std::vector<uint8_t> event) {
    // Without sendBytes the bytes could never be replayed by SendState, so nothing is kept and
    // this is no error.
    if (!sendBytes) return std::nullopt;
    const size_t cost = kKeptBytesBookkeepingBytes + event.size();
    if (!Keep({view, actor, nullptr, std::move(event), 0, keepSeconds, clock, cost}, name)) return ErrorCode::TooMany;
    return std::nullopt;
}

// Stores a call in one of two ways. With keepSeconds 0 it is kept whole, or refused with false
// when the count or budget is full. Otherwise it joins the group of its view and name, where older
// calls make way for it; the answer is then true even if it did not fit, since losing old calls is
// what the rule allows.
bool Room::Keep(BufferedCall call, std::string_view name) {
    // A refused call uses up a number too; gaps do no harm, as the numbers are only compared.
    call.order = nextOrder++;
    if (call.keepSeconds == 0) {
        if (buffered.size() >= rt::net::kMaxBufferedCallsPerRoom || !Fits(call.cost)) return false;
        callBytes += call.cost;
        buffered.push_back(std::move(call));
        return true;
    }
    const int view = call.view;
    auto& names = ruled[view];
    auto group = names.find(name);
    if (group == names.end()) {
        group = names.emplace(std::string(name), RuledCalls{}).first;
        // Charged before the Fits checks below, so that they count the new group's own cost.
        callBytes += kRuledGroupBookkeepingBytes;
    }
    // Calls are appended, so the front is the oldest. One kept at 10 for 5 seconds is still held
    // when the clock says 15 and goes after that. Only the front is looked at, so a call with a
    // shorter life waits behind one with a longer life.
    RuledCalls& calls = group->second;
    // The oldest go first: those the rule has let go, then any beyond the count.
    while (!calls.empty() &&
           (clock - calls.front().keptAt > calls.front().keepSeconds || calls.size() >= rt::net::kMaxKeptCallsPerName))
        DropOldest(calls);
    // Within the room's budget too, still delivered when even its own group's calls cannot make room for it.
    while (!calls.empty() && !Fits(call.cost))
        DropOldest(calls);
    // Still false when the group is empty and the rest of the room fills the budget; the call is
    // then left out.
    if (Fits(call.cost)) {
        callBytes += call.cost;
        calls.push_back(std::move(call));
    }
    // Undoes the group and view entries made above when nothing ended up in them, together with
    // the group's charge.
    if (calls.empty()) {
        names.erase(group);
        callBytes -= kRuledGroupBookkeepingBytes;
    }
    if (names.empty()) ruled.erase(view);
    return true;
}

// Rebuilds the total after calls were erased in bulk without subtracting their costs. It must
// charge just what Keep charges: a group with calls of 500 and 600 comes to 720 + 500 + 600 =
// 1820.
void Room::RecountCallBytes() {
    callBytes = 0;
    for (const BufferedCall& c : buffered)
        callBytes += c.cost;
    for (const auto& [view, names] : ruled) {
        for (const auto& [name, group] : names) {
            callBytes += kRuledGroupBookkeepingBytes;
            for (const BufferedCall& c : group)
                callBytes += c.cost;
        }
    }
}

// Needs a group that is not empty. The group's own charge stays, so a caller that empties the
// group must erase it and subtract that charge.
void Room::DropOldest(RuledCalls& calls) {
    callBytes -= calls.front().cost;
    calls.pop_front();
}

void Room::ForgetStaleCalls(double now) {
    // The only place that moves the clock. Keep and the call handlers stamp and age calls by it,
    // so ages are only as fine as the calls to this method are frequent.
    clock = now;
    for (auto view = ruled.begin(); view != ruled.end();) {
        auto& names = view->second;
        for (auto group = names.begin(); group != names.end();) {
            RuledCalls& calls = group->second;
            while (!calls.empty() && now - calls.front().keptAt > calls.front().keepSeconds)
                DropOldest(calls);
            if (!calls.empty()) {
                ++group;
                continue;
            }
            // erase returns the next group, so the loop does not step on itself. Groups that Leave
            // emptied are cleared here as well.
            group = names.erase(group);
            callBytes -= kRuledGroupBookkeepingBytes;
        }
        view = names.empty() ? ruled.erase(view) : std::next(view);
    }
}

std::optional<ErrorCode> Room::LoadScene(int actor, const Json& body) {
    if (actor != master) return ErrorCode::NotMaster;
    // Remembered for SendState, which names the scene to later joiners. Objects and kept calls
    // stay as they are.
    scene = body[field::index.key].get<int>();
    SendToOthers(actor, MsgType::SceneLoadEvent, {{field::index.key, scene}, {field::sender.key, actor}});
    return std::nullopt;
}

// The checks of Sync for a caller that relays the update itself: it fills in the links of the
// other members present and sends nothing. On an error the list is empty.
std::optional<ErrorCode> Room::SyncReceivers(int actor, int view, std::vector<uint64_t>& receivers) {
    receivers.clear();
    if (!Find(actor)) return ErrorCode::NotInRoom;
    const NetObject* object = FindObject(view);
    if (!object) return ErrorCode::NoSuchView;
    if (object->owner != actor) return ErrorCode::NotOwner;
    for (const auto& m : members) {
        if (m.actor != actor && m.link != 0) receivers.push_back(m.link);
    }
    return std::nullopt;
}

std::optional<ErrorCode> Room::Sync(int actor, const Json& body) {
    const NetObject* object = FindObject(body[field::view.key].get<int>());
    if (!object) return ErrorCode::NoSuchView;
    if (object->owner != actor) return ErrorCode::NotOwner;
    // Passed on without being stored, so a later joiner sees the object as it was instantiated
    // until its owner syncs again. The sender is set from the connection, over anything the body
    // claims.
    Json event = body;
    event[field::sender.key] = actor;
    SendToOthers(actor, MsgType::SyncEvent, event);
    return std::nullopt;
}

}  // namespace rooms
