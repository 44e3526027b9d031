/*
 * Checks the queue of messages waiting to go out on a stream, and the subprotocol names and close
 * codes used around it. Messages are built as real msgpack, because the queue looks inside the
 * bytes to decide whether a new one supersedes one still waiting. Each case pushes a sequence,
 * compares the counters, then drains the queue to compare contents and order. Every test makes its
 * own queue, so none depends on another.
 */
#include "platform/net/stream_framing.h"
#include "platform/net/stream_send_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rt::net::MsgType;
using rt::net::StreamSendQueue;

// A message of `type` for `view` (and call `name`): a channel-1 array starts [t, view] and a call's goes on with its
// name, which is all the queue reads; `marker` (the rest) tells two copies apart. Channel 0's is a map.
std::vector<uint8_t> Bytes(MsgType type, int view, const std::string& name = "aim", int marker = 0) {
    const int t = static_cast<int>(type);
    // nlohmann reads a braced list of pairs that each start with a string as an object, so this
    // packs to a map and not to an array.
    if (rt::net::ChannelOf(type) == 0) return nlohmann::json::to_msgpack({{"t", t}, {"view", view}, {"m", marker}});
    const bool call = type == MsgType::FrameCall || type == MsgType::FrameCallEvent;
    // Sync for view 2001 with marker 1 becomes [t, 2001, 1], while the FrameCall "aim" becomes [t,
    // 2001, "aim", 1]. The name is ignored for types that are not calls.
    return nlohmann::json::to_msgpack(call ? nlohmann::json::array({t, view, name, marker})
                                           : nlohmann::json::array({t, view, marker}));
}

// Pops until the queue says it is empty, so the result is the sending order and the queue is left
// with nothing.
std::vector<std::vector<uint8_t>> Drain(StreamSendQueue& queue) {
    std::vector<std::vector<uint8_t>> out;
    while (!queue.Empty())
        out.push_back(queue.Pop());
    return out;
}

// The type is kept apart from the bytes so that a case can push bytes that do not match the type
// they are sent under.
struct Sent {
    MsgType type;
    std::vector<uint8_t> bytes;
};

TEST(StreamSendQueue, ANewerStateOrFrameCallReplacesTheQueuedOneAndChannelZeroKeepsItsOrder) {
    const auto rpc = Bytes(MsgType::Rpc, 2001);
    const auto sync1 = Bytes(MsgType::Sync, 2001, {}, 1), sync1b = Bytes(MsgType::Sync, 2001, {}, 2);
    const auto sync2 = Bytes(MsgType::Sync, 2002, {}, 1);
    const auto event1 = Bytes(MsgType::SyncEvent, 2001, {}, 3);
    const auto aim = Bytes(MsgType::FrameCall, 2001, "aim", 1), aimB = Bytes(MsgType::FrameCall, 2001, "aim", 2);
    const auto walk = Bytes(MsgType::FrameCall, 2001, "walk", 1);
    const auto relayedAim = Bytes(MsgType::FrameCallEvent, 2001, "aim", 4);
    struct Case {
        const char* what;
        std::vector<Sent> sent;
        std::vector<std::vector<uint8_t>> expected;
        uint64_t replaced;
    };
    // In the second case sync1, rpc, sync2 and sync1b go in. sync1b has the type and view of
    // sync1, so sync1 is taken out and sync1b joins the end: rpc, sync2, sync1b, with one
    // replaced. In the last case the map bytes offer no view to match, so both copies stay, and
    // the empty message is not queued at all.
    const Case cases[] = {
        {"channel 0 is never replaced", {{MsgType::Rpc, rpc}, {MsgType::Rpc, rpc}}, {rpc, rpc}, 0},
        {"a view's newer state goes to the back in the older's stead",
         {{MsgType::Sync, sync1}, {MsgType::Rpc, rpc}, {MsgType::Sync, sync2}, {MsgType::Sync, sync1b}},
         {rpc, sync2, sync1b},
         1},
        {"a relayed state is not its own sender's state",
         {{MsgType::Sync, sync1}, {MsgType::SyncEvent, event1}},
         {sync1, event1},
         0},
        {"calls of one view replace by name",
         {{MsgType::FrameCall, aim}, {MsgType::FrameCall, walk}, {MsgType::FrameCall, aimB}},
         {walk, aimB},
         1},
        {"a relayed call too",
         {{MsgType::FrameCallEvent, relayedAim}, {MsgType::FrameCallEvent, relayedAim}},
         {relayedAim},
         1},
        {"bytes that are not the type's array are sent, never replaced",
         {{MsgType::Sync, rpc}, {MsgType::Sync, rpc}, {MsgType::Sync, {}}},
         {rpc, rpc},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamSendQueue queue;
        size_t bytes = 0;
        for (const Sent& s : c.sent)
            queue.Push(s.type, s.bytes);
        // Only surviving messages are summed, so Bytes must give back the size of a replaced
        // message as well as add the new one's.
        for (const auto& e : c.expected)
            bytes += e.size();
        EXPECT_EQ(queue.Size(), c.expected.size());
        EXPECT_EQ(queue.Bytes(), bytes);
        EXPECT_EQ(queue.Replaced(), c.replaced);
        EXPECT_EQ(Drain(queue), c.expected);
        EXPECT_EQ(queue.Bytes(), 0u);
        // Pop on an empty queue is allowed and returns an empty vector.
        EXPECT_TRUE(queue.Pop().empty());
    }
}

// Once a state has been popped, the queue must forget that it held one for that view. The next
// state is then an ordinary new entry: it keeps its place ahead of the later Rpc, and nothing
// counts as replaced.
TEST(StreamSendQueue, AStateSentAfterItsQueuedOneWasTakenIsQueuedAgain) {
    StreamSendQueue queue;
    const auto first = Bytes(MsgType::Sync, 2001, {}, 1), second = Bytes(MsgType::Sync, 2001, {}, 2);
    queue.Push(MsgType::Sync, first);
    EXPECT_EQ(queue.Pop(), first);
    queue.Push(MsgType::Sync, second);
    queue.Push(MsgType::Rpc, Bytes(MsgType::Rpc, 2001));
    EXPECT_EQ(queue.Pop(), second);
    EXPECT_EQ(queue.Replaced(), 0u);
    // The Rpc message is still waiting here, so Clear has both an entry and its bytes to drop.
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.Bytes(), 0u);
}

TEST(StreamFraming, TheSubprotocolNamesTheVersion) {
    EXPECT_EQ(rt::net::Subprotocol(), "runfire." + std::to_string(rt::net::kProtocolVersion));
    // An offer is a comma-separated list whose entries match as a whole once the spaces around
    // them are dropped. That is why "runfire.70" and "xrunfire.7" fail although both contain
    // "runfire.7". The version is passed as 7, so the table holds whatever kProtocolVersion is.
    const std::pair<const char*, bool> offers[] = {
        {"runfire.7", true},   {"chat, runfire.7", true}, {" runfire.7 ,x", true},
        {"runfire.70", false}, {"runfire.6", false},      {"", false},
        {"runfire.", false},   {"xrunfire.7", false},
    };
    for (const auto& [offered, taken] : offers)
        EXPECT_EQ(rt::net::OffersSubprotocol(offered, 7), taken) << '"' << offered << '"';
}

TEST(StreamFraming, CloseCodesCarryWhatEnetsDisconnectDataDoes) {
    using rt::net::DisconnectReason;
    EXPECT_EQ(rt::net::CloseCodeOf(DisconnectReason::VersionMismatch), 4001);
    // A code made from a reason must turn back into that reason, and the normal close, 1000, into
    // kGoodbye. The remaining codes stand for no reason and give 0, among them 1006, which
    // WebSocket reports when a connection ends without a close frame.
    const std::pair<uint16_t, uint32_t> codes[] = {
        {1000, rt::net::kGoodbye},
        {rt::net::CloseCodeOf(DisconnectReason::Flood), static_cast<uint32_t>(DisconnectReason::Flood)},
        {rt::net::CloseCodeOf(DisconnectReason::Replaced), static_cast<uint32_t>(DisconnectReason::Replaced)},
        {1001, 0},
        {1006, 0},
        {4000, 0},
        {5000, 0},
    };
    for (const auto& [code, data] : codes)
        EXPECT_EQ(rt::net::DisconnectDataOf(code), data) << code;
}

}  // namespace
