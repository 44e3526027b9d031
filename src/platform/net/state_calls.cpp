#include "platform/net/state_calls.h"

#include "platform/net/protocol/carried_calls.h"
#include "platform/net/protocol/limits.h"

#include <algorithm>
#include <cmath>

namespace rt::net {

bool StateCalls::Add(int view, std::string wireName, double now, int keepSeconds) {
    Sender& s = sending[view];
    const bool quiet = now - s.lastCall > kCarriedQuietSeconds;
    s.lastCall = now;
    if (quiet) return false;
    s.calls.push_back({std::move(wireName), now, keepSeconds});
    return true;
}

bool StateCalls::Waiting(int view) const {
    const auto it = sending.find(view);
    return it != sending.end() && std::any_of(it->second.calls.begin(), it->second.calls.end(),
                                              [](const Outgoing& c) { return c.sends == 0; });
}

nlohmann::json StateCalls::ForState(int view, double stateTime) {
    const auto it = sending.find(view);
    if (it == sending.end() || it->second.calls.empty()) return nlohmann::json::array();
    Sender& s = it->second;
    const auto age = [&](const Outgoing& c) {
        const long steps = std::lround((stateTime - c.madeAt) * kCarriedAgeSteps);
        return static_cast<int>(std::clamp<long>(steps, 0, kMaxCarriedAge));
    };
    // The calls listed are one run in order: repeats of earlier states give way first, then the newest wait for the
    // next state.
    size_t first = 0, end = s.calls.size();
    const auto listed = [&] {
        std::vector<CarriedCall> calls;
        int number = s.calls[first].number >= 0 ? s.calls[first].number : s.nextNumber;
        for (size_t i = first; i < end; ++i, number = (number + 1) % kCarriedNumberWrap)
            calls.push_back({number, s.calls[i].name, age(s.calls[i])});
        return calls;
    };
    std::vector<CarriedCall> calls = listed();
    while (CarriedItems(calls) > kMaxCarriedItems) {
        if (s.calls[first].sends > 0) {
            ++first;
        } else {
            --end;
        }
        calls = listed();
    }
    for (size_t i = first; i < end; ++i) {
        Outgoing& c = s.calls[i];
        if (c.number < 0) {
            c.number = s.nextNumber;
            s.nextNumber = (s.nextNumber + 1) % kCarriedNumberWrap;
        }
        ++c.sends;
    }
    // Repeats that gave way never fit again; a call that rode with kCarriedRepeats states is done.
    s.calls.erase(s.calls.begin(), s.calls.begin() + static_cast<std::ptrdiff_t>(first));
    while (!s.calls.empty() && s.calls.front().sends >= kCarriedRepeats)
        s.calls.pop_front();
    return CarriedList(calls);
}

std::vector<StateCalls::Plain> StateCalls::TakeOverdue(double now) {
    std::vector<Plain> plain;
    for (auto& [view, s] : sending) {
        // The waiting calls are the newest: the first overdue one and all after it go.
        const auto overdue = std::find_if(s.calls.begin(), s.calls.end(), [&](const Outgoing& c) {
            return c.sends == 0 && now - c.madeAt > kCarriedWaitSeconds;
        });
        for (auto c = overdue; c != s.calls.end(); ++c)
            plain.push_back({view, c->name, c->keepSeconds});
        s.calls.erase(overdue, s.calls.end());
    }
    return plain;
}

std::vector<StateCalls::Plain> StateCalls::TakeWaiting() {
    std::vector<Plain> plain;
    for (auto& [view, s] : sending) {
        const auto waiting =
            std::find_if(s.calls.begin(), s.calls.end(), [](const Outgoing& c) { return c.sends == 0; });
        for (auto c = waiting; c != s.calls.end(); ++c)
            plain.push_back({view, c->name, c->keepSeconds});
        s.calls.erase(waiting, s.calls.end());
    }
    return plain;
}

void StateCalls::Received(int view, int sender, const nlohmann::json& list, double now) {
    const std::vector<CarriedCall> calls = CarriedCalls(list);
    if (calls.empty()) return;
    const auto last = lastReceived.find(view);
    std::vector<const CarriedCall*> fresh;
    for (const CarriedCall& call : calls) {
        // Newer than the last taken, modulo the numbers' wrap; an object's first state brings all it lists.
        const int ahead =
            last == lastReceived.end() ? 1 : (call.number - last->second + kCarriedNumberWrap) % kCarriedNumberWrap;
        if (ahead > 0 && ahead < kCarriedNumberWrap / 2) fresh.push_back(&call);
    }
    if (fresh.empty()) return;
    lastReceived[view] = fresh.back()->number;
    // Run as far apart as they were made: the oldest now, each later one as much later as it was made after it.
    const int oldest = fresh.front()->age;
    for (const CarriedCall* call : fresh) {
        RpcCall rpc{view, call->name, {}, sender};
        due.push_back({now + static_cast<double>(oldest - call->age) / kCarriedAgeSteps, std::move(rpc)});
    }
}

std::vector<RpcCall> StateCalls::TakeDue(double now) {
    std::vector<RpcCall> calls;
    while (!due.empty() && due.front().at <= now) {
        calls.push_back(std::move(due.front().call));
        due.pop_front();
    }
    return calls;
}

bool StateCalls::Idle() const {
    return due.empty() &&
           std::all_of(sending.begin(), sending.end(), [](const auto& s) { return s.second.calls.empty(); });
}

void StateCalls::Forget(int view) {
    sending.erase(view);
    lastReceived.erase(view);
}

void StateCalls::Clear() {
    sending.clear();
    lastReceived.clear();
    due.clear();
}

}  // namespace rt::net
