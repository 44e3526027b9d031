/*
 * Keeps a changing room list on each server and measures what lobby clients receive of it. Calls
 * go in order: Connect brings the clients up, StartMeasuring starts the room cycles and opens the
 * counts, repeated Poll calls move network traffic first and the cycles second, StopMeasuring
 * closes the counts, and the figures are read last. Received lists and refusals are counted in
 * listener callbacks that write straight into the watchers and pairs.
 */
#include "lobby_load.h"

#include "support/launch/launch.h"

#include <algorithm>
#include <stdexcept>

namespace bench {

namespace {

std::unique_ptr<rt::RoomClient> NewClient(const std::string& bindAddress) {
    rt::RoomClientOptions options;
    options.hostWhenNobodyAnswers = false;  // only the servers under test
    options.bindAddress = bindAddress;
    return std::make_unique<rt::RoomClient>(nullptr, options);
}

}  // namespace

// Held by pointer, because its listener keeps its address. `lists` and `listings` grow only while
// `counting` is set, and the two byte readings bracket that same span.
struct LobbyLoad::Watcher {
    int server = 0;
    std::string address;
    std::unique_ptr<rt::RoomClient> client;
    long lists = 0;
    long listings = 0;
    uint64_t bytesBefore = 0;
    uint64_t bytesAfter = 0;
    bool counting = false;
};

// Goes round Idle, Creating, Joining, Full and back to Idle, with a new room each time.
// `nextCreate` and `leaveAt` are times on the clock the caller passes to Poll.
struct LobbyLoad::Pair {
    enum class State { Idle, Creating, Joining, Full };
    int server = 0;
    int index = 0;
    std::string address;
    std::unique_ptr<rt::RoomClient> host;
    std::unique_ptr<rt::RoomClient> guest;
    State state = State::Idle;
    std::string room;
    long cycle = 0;
    double nextCreate = 0.0;
    double leaveAt = 0.0;
    bool running = false;
    long filled = 0;
    long shortfalls = 0;
};

LobbyLoad::LobbyLoad(const LobbySettings& settings, const std::vector<std::string>& servers) : settings(settings) {
    // With no servers the loop is skipped, which also keeps the modulo below from dividing by
    // zero. Five watchers over two servers get the indices 0, 1, 0, 1, 0.
    for (int w = 0; w < settings.watchers && !servers.empty(); ++w) {
        auto watcher = std::make_unique<Watcher>();
        watcher->server = w % static_cast<int>(servers.size());
        watcher->address = servers[static_cast<size_t>(watcher->server)];
        watcher->client = NewClient(settings.bindAddress);
        rt::RoomListener listener;
        listener.roomList = [w = watcher.get()](const std::vector<rt::RoomListing>& changed) {
            if (!w->counting) return;
            ++w->lists;
            w->listings += static_cast<long>(changed.size());
        };
        watcher->client->AddListener(listener);
        watchers.push_back(std::move(watcher));
    }
    for (size_t s = 0; s < servers.size(); ++s) {
        for (int p = 0; p < settings.churnPairs; ++p) {
            auto pair = std::make_unique<Pair>();
            pair->server = static_cast<int>(s);
            pair->index = p;
            pair->address = servers[s];
            pair->host = NewClient(settings.bindAddress);
            pair->guest = NewClient(settings.bindAddress);
            rt::RoomListener listener;
            // Host and guest share this callback. One cycle can add two: one here for a refused
            // join, and one in Step when its room is not full at `leaveAt`.
            listener.joinFailed = [pair = pair.get()](const std::string&) { ++pair->shortfalls; };
            pair->host->AddListener(listener);
            pair->guest->AddListener(listener);
            pairs.push_back(std::move(pair));
        }
    }
}

// Defined here because the header only declares Watcher and Pair, and unique_ptr needs the
// complete types to delete them.
LobbyLoad::~LobbyLoad() = default;

void LobbyLoad::Connect(double seconds) {
    std::vector<rt::RoomClient*> all;
    for (auto& w : watchers) {
        w->client->SetNickname("lobby" + std::to_string(all.size()));
        w->client->Connect(w->address, "bench");
        all.push_back(w->client.get());
    }
    for (auto& p : pairs) {
        for (auto* client : {p->host.get(), p->guest.get()}) {
            client->SetNickname("churn" + std::to_string(all.size()));
            client->Connect(p->address, "bench");
            all.push_back(client);
        }
    }
    const auto pollAll = [&] {
        for (auto* client : all)
            client->Poll();
    };
    const auto connected = [&] {
        return std::all_of(all.begin(), all.end(), [](rt::RoomClient* c) { return c->IsConnected(); });
    };
    if (!rooms::launch::PumpUntil(pollAll, connected, seconds))
        throw std::runtime_error("the lobby's clients did not connect");
    for (auto& w : watchers)
        w->client->JoinLobby();
    const auto inLobby = [&] {
        return std::all_of(watchers.begin(), watchers.end(), [](auto& w) { return w->client->InLobby(); });
    };
    if (!rooms::launch::PumpUntil(pollAll, inLobby, seconds))
        throw std::runtime_error("the lobby's watchers did not get into the lobby");
}

void LobbyLoad::Step(Pair& p, double now) const {
    using State = Pair::State;
    // With 8 pairs and 2 rooms a second, each pair has a period of 4 s, and its room is left 2.4 s
    // after it was asked for.
    const double period = static_cast<double>(settings.churnPairs) / settings.churnPerSecond;
    if (p.state == State::Idle) {
        if (now < p.nextCreate) return;
        if (p.host->InRoom() || p.guest->InRoom()) {  // a late answer from the cycle before
            if (p.host->InRoom()) p.host->LeaveRoom();
            if (p.guest->InRoom()) p.guest->LeaveRoom();
            p.nextCreate = now + 0.5;
            return;
        }
        p.room = "churn-" + std::to_string(p.server) + "-" + std::to_string(p.index) + "-" + std::to_string(p.cycle++);
        p.host->CreateRoom(p.room, rt::RoomOptions{true, true, 2});
        p.leaveAt = now + 0.6 * period;  // listed for most of the period, gone for the rest
        // Counted from the due time rather than from `now`, so that late polls do not add up and
        // slow the churn.
        p.nextCreate = p.nextCreate + period;
        p.state = State::Creating;
        return;
    }
    if (p.state == State::Creating && p.host->InRoom()) {
        p.guest->JoinRoom(p.room);
        p.state = State::Joining;
    }
    if (p.state == State::Joining && p.guest->InRoom() && p.host->Members().size() == 2) {
        ++p.filled;
        p.state = State::Full;
    }
    // Checked after the transitions above, so a room that fills in this very poll still counts as
    // filled. It applies to every busy state, so a create or join that got no answer ends here
    // too.
    if (now >= p.leaveAt) {
        if (p.state != State::Full) ++p.shortfalls;
        if (p.host->InRoom()) p.host->LeaveRoom();
        if (p.guest->InRoom()) p.guest->LeaveRoom();
        p.nextCreate = std::max(p.nextCreate, now + 0.1);
        p.state = State::Idle;
    }
}

void LobbyLoad::Poll(double now) {
    for (auto& w : watchers)
        w->client->Poll();
    for (auto& p : pairs) {
        p->host->Poll();
        p->guest->Poll();
        if (p->running) Step(*p, now);
    }
}

void LobbyLoad::StartMeasuring(double now) {
    const double period = static_cast<double>(settings.churnPairs) / settings.churnPerSecond;
    for (auto& p : pairs) {
        p->running = true;
        // Spreads the pairs evenly over one period: with 4 s and 8 pairs they start 0, 0.5, 1.0
        // and so on up to 3.5 s after `now`.
        p->nextCreate = now + period * static_cast<double>(p->index) / static_cast<double>(settings.churnPairs);
    }
    for (auto& w : watchers) {
        w->counting = true;
        w->bytesBefore = w->client->TrafficSoFar().bytesReceived;
    }
    measuredFrom = now;
    measuring = true;
}

void LobbyLoad::StopMeasuring(double now) {
    // A second stop, or one without a start, leaves the recorded figures as they are.
    if (!measuring) return;
    for (auto& w : watchers) {
        w->counting = false;
        w->bytesAfter = w->client->TrafficSoFar().bytesReceived;
    }
    for (auto& p : pairs)
        p->running = false;
    measuredUntil = now;
    measuring = false;
}

std::vector<WatcherFigures> LobbyLoad::Watchers() const {
    // Meant for after StopMeasuring, which sets `bytesAfter` and `measuredUntil`. The floor keeps
    // an empty span from dividing by zero.
    const double seconds = std::max(1e-9, measuredUntil - measuredFrom);
    std::vector<WatcherFigures> figures;
    for (const auto& w : watchers) {
        WatcherFigures f;
        f.server = w->server;
        f.listsPerSecond = static_cast<double>(w->lists) / seconds;
        f.listingsPerSecond = static_cast<double>(w->listings) / seconds;
        f.bytesPerSecond = static_cast<double>(w->bytesAfter - w->bytesBefore) / seconds;
        f.roomsListed = w->client->Rooms().size();
        figures.push_back(f);
    }
    return figures;
}

long LobbyLoad::FilledRooms() const {
    long filled = 0;
    for (const auto& p : pairs)
        filled += p->filled;
    return filled;
}

long LobbyLoad::Shortfalls() const {
    long shortfalls = 0;
    for (const auto& p : pairs)
        shortfalls += p->shortfalls;
    return shortfalls;
}

}  // namespace bench
