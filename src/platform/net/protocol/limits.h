// Every bound of the room service's wire protocol, in one place; docs/protocol.md lists the same numbers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt::net {

/// The protocol version carried in the ENet connect data; a peer with another version is refused.
/// 3: a call may ask for its echo (`Rpc.echo`). 4: calls made every frame travel as compact unreliable messages
/// (`FrameCall`, `FrameCallEvent`). 5: a server of a fleet may answer a room request with a `Redirect` to the
/// server that holds the room, and the request repeated there carries the seat. 6: a buffered call's `keep` rule.
/// 7: every datagram is sealed. 8: a `Redirect` carries the target server's public key (a client of 7 refuses a
/// message with a field it does not know). 9: compact object states (whole-step positions and velocities, a 16-bit
/// time) that carry the calls made with them (`Sync.calls`).
inline constexpr uint32_t kProtocolVersion = 9;
/// The application identity a hello must carry.
inline constexpr const char* kApplicationName = "runfire";

/// Largest datagram (one ENet packet, one message) either side sends or accepts, in bytes.
inline constexpr size_t kMaxDatagramBytes = 4096;
/// Largest amount of not yet assembled data ENet buffers for one peer, in bytes.
inline constexpr size_t kMaxWaitingDataBytes = 64 * 1024;

/// Text lengths, in bytes of UTF-8.
inline constexpr size_t kMaxNicknameBytes = 32;
inline constexpr size_t kMaxRoomNameBytes = 32;
inline constexpr size_t kMaxAppFieldBytes = 32;  ///< application name and build version in the hello
inline constexpr size_t kMaxPropertyKeyBytes = 32;
inline constexpr size_t kMaxPropertyValueBytes = 1024;  ///< a string value; numbers and flags are small anyway
inline constexpr size_t kMaxPropertiesPerOwner = 32;    ///< per player and per room
inline constexpr size_t kMaxRpcNameBytes = 32;
inline constexpr size_t kMaxRpcArgsBytes = 1024;  ///< the arguments as MessagePack
inline constexpr size_t kMaxInstantiationDataBytes = 1024;
inline constexpr size_t kMaxValuesPerList = 16;  ///< arguments of one call, items of instantiation data
inline constexpr size_t kMaxTemplatePathBytes = 64;
inline constexpr size_t kMaxSecretBytes = 32;
inline constexpr size_t kMaxErrorTextBytes = 128;
inline constexpr size_t kMaxServerAddressBytes = 96;  ///< "host:port" of a redirect
inline constexpr size_t kSeatTokenBytes = 32;         ///< a seat token: 32 hex digits
inline constexpr size_t kServerKeyTextBytes = 64;     ///< a server's public key: 64 hex digits

/// Counts.
inline constexpr int kMaxObjectsPerMember = 32;
inline constexpr int kMaxRoomMembersSetting = 16;        ///< the largest member limit a room may be created with
inline constexpr size_t kMaxBufferedCallsPerRoom = 512;  ///< calls kept whole (without a `keep` rule)
inline constexpr int kMaxKeepSeconds = 60;               ///< the longest `keep` rule of a buffered call
inline constexpr size_t kMaxKeptCallsPerName = 200;      ///< a view's newest calls of one name kept under a rule
/// What a room may hold, in bytes of the server's memory as the room counts them (its buffered calls, objects and
/// properties, each with its bookkeeping): a duel's room whose call buffer is full of shots takes about 282 KiB, so
/// kMaxRooms rooms take at most 288 MiB. A buffered call beyond it is delivered but not kept (one kept whole draws
/// TooMany, one under a `keep` rule lets the oldest of its view and name go first and is never refused); an object
/// or a property beyond it is refused (TooMany).
inline constexpr size_t kMaxRoomStateBytes = 288 * 1024;
/// Rooms that connections from one IP address may have made and that still exist (their members may be away): as
/// many as the players one shared address may connect (kDefaultPeersPerAddress), each making its own room.
inline constexpr size_t kMaxRoomsPerAddress = 32;
inline constexpr size_t kMaxRooms = 1024;
inline constexpr size_t kMaxRoomsPerListMessage = 40;
inline constexpr int kMaxSceneIndex = 1023;
inline constexpr int kMaxGroup = 255;

/// Network view identities: scene views take 1..kViewIdBlock-1; actor n's objects take n·kViewIdBlock + 1 ..
/// n·kViewIdBlock + kViewIdBlock - 1.
inline constexpr int kViewIdBlock = 1000;
inline constexpr int kMaxActorNumber = 2'000'000;
/// The highest view identity a message may name.
inline constexpr int64_t kMaxViewId = int64_t{kMaxActorNumber} * kViewIdBlock + kViewIdBlock;

/// Message rates per peer, each a token bucket refilled at the rate with the burst as capacity; a peer that empties
/// one is disconnected. Reliable requests (channel 0, pings excepted): a duel's client may send a shot in every frame
/// (the rifle held down), and a rebuilt link sends what waited at once, so this leaves room for three a frame at
/// 240 frames a second. Calls made every frame travel on channel 1 and have a budget of their own.
inline constexpr double kMessagesPerSecond = 800.0;
inline constexpr double kMessageBurst = 1600.0;
/// Object states (Sync, channel 1): room for a 60 Hz sender with a little slack.
inline constexpr double kSyncsPerSecond = 90.0;
inline constexpr double kSyncBurst = 180.0;
/// Calls made every frame (FrameCall, channel 1): a client sends each view's call of a name a few times a second
/// (see kFrameCallSendSeconds), so this leaves room for a dozen such calls at that rate.
inline constexpr double kFrameCallsPerSecond = 240.0;
inline constexpr double kFrameCallBurst = 480.0;
/// How often a client sends the latest of its calls made every frame, in seconds: their receivers keep only the
/// latest value, so the calls of one view and name within this time travel as one.
inline constexpr double kFrameCallSendSeconds = 1.0 / 15.0;
/// What a peer's requests may cost the server, in bytes the server sends in answer to them (a room's state to a
/// joiner, the full room list to the lobby): the work of such a request grows with its answer. A peer that spends its
/// budget, or whose IP address spends its own, is disconnected. A joiner of the fullest room (kMaxRoomStateBytes)
/// fits the peer's burst; the address's leaves room for the players behind one shared address. A megabyte of
/// answers takes the server about 25 ms: an address's burst delays nobody by more than that.
inline constexpr double kCostBytesPerSecond = 128.0 * 1024;
inline constexpr double kCostBurstBytes = 512.0 * 1024;
inline constexpr double kAddressCostBytesPerSecond = 1024.0 * 1024;
inline constexpr double kAddressCostBurstBytes = 1024.0 * 1024;
/// Pings have their own small budget, so a client's clock watch never eats into its requests.
inline constexpr double kPingsPerSecond = 20.0;
inline constexpr double kPingBurst = 40.0;

/// Handshake and reconnection. Connections waiting for their hello: at most kMaxPendingPeers on the server and
/// kMaxPendingPeersPerAddress from one address, so that one address cannot take every waiting place.
inline constexpr double kHelloTimeoutSeconds = 2.0;
inline constexpr size_t kMaxPendingPeers = 64;
inline constexpr size_t kMaxPendingPeersPerAddress = 8;
/// Connections from one address (ENet's duplicate peers, half-open ones included) unless the server is told
/// otherwise: room for players behind one shared address.
inline constexpr size_t kDefaultPeersPerAddress = 32;

/// Changed room listings go to the lobby's peers at most once in this many seconds, however often rooms change
/// (the full list a peer gets on joining the lobby goes at once).
inline constexpr double kLobbyUpdateSeconds = 0.25;
inline constexpr double kRejoinWindowSeconds = 15.0;
/// How long a server of a fleet holds a seat it redirected a player to, in seconds: the player must arrive there
/// and repeat its request within this time.
inline constexpr double kSeatSeconds = 10.0;

/// Largest magnitude of a coordinate, rotation or clock value accepted.
inline constexpr double kMaxCoordinate = 1.0e7;

/// Object states (Sync) carry whole steps: a position in 1/kPositionSteps world units (a copy at rest stands within
/// 0.00006 units of its owner; a duel's positions pack in three to five bytes), a velocity in 1/kVelocitySteps units
/// per second (one to three bytes), and the sender's network time in milliseconds modulo kStateTimeWrap (three
/// bytes; the receiver takes the value nearest to its own clock).
inline constexpr int kPositionSteps = 8192;
inline constexpr int kVelocitySteps = 16;
inline constexpr int64_t kMaxPositionSteps = static_cast<int64_t>(kMaxCoordinate) * kPositionSteps;
inline constexpr int64_t kMaxVelocitySteps = static_cast<int64_t>(kMaxCoordinate) * kVelocitySteps;
inline constexpr int kStateTimeWrap = 65536;
/// Calls carried with an object's states (Sync.calls): at most this many items (the first call's number, names and
/// ages); each call rides in kCarriedRepeats states (a lost state costs none), its age in 1/kCarriedAgeSteps s.
inline constexpr size_t kMaxCarriedItems = 24;
inline constexpr int kCarriedRepeats = 3;
inline constexpr int kCarriedAgeSteps = 64;
inline constexpr int kMaxCarriedAge = 127;
inline constexpr int kCarriedNumberWrap = 65536;
/// A carried call that no state took within this many seconds (an object without states) leaves as a plain call.
inline constexpr double kCarriedWaitSeconds = 0.2;
/// A call of an object that made none for this many seconds leaves at once as a plain call (a lone shot is never
/// later than a plain call); the calls that follow it closely ride with the states.
inline constexpr double kCarriedQuietSeconds = 0.25;

}  // namespace rt::net
