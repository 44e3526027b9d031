// Watches what a client hears from its server and decides when the link counts as quiet, when waiting for it is
// pointless and a new connection is to be built, how often a failed attempt is retried, and when the server's
// window for taking the member back has passed. Pure bookkeeping on times handed in (seconds); it opens nothing.
#pragma once

#include "platform/net/protocol/limits.h"

namespace rt::net {

class LinkWatch {
public:
    /// How long each stage lasts, in seconds.
    struct Timing {
        double quiet = 2.0;    ///< silence after which the link counts as quiet (well before ENet's own timeout)
        double abandon = 4.0;  ///< silence after which the link is given up and a new one is built
        double window = kRejoinWindowSeconds;  ///< silence after which the server no longer holds the member's place
        double firstRetry = 0.25;              ///< pause after the first failed attempt; doubles up to maxRetry
        double maxRetry = 2.0;
    };

    enum class Phase {
        Idle,        ///< no link to watch (never connected, or ended on purpose or by the server)
        Up,          ///< the server is heard
        Quiet,       ///< nothing heard for `quiet`: waiting for the link to come back by itself
        Rebuilding,  ///< the link is gone or given up: connecting again until the window has passed
        Lost,        ///< the window has passed
    };

    /// What the owner is to do now.
    enum class Action {
        None,
        AnnounceQuiet,  ///< tell that the link went quiet (once per outage)
        Attempt,        ///< abandon the current link (if any) and start a new connection attempt
        GiveUp,         ///< the window has passed: the connection has finally ended
    };

    LinkWatch() = default;
    explicit LinkWatch(Timing timing) : timing(timing) {}

    /// The link is up (the server's welcome arrived) at `now`.
    void Start(double now);
    /// Something arrived from the server; true when this ends a quiet spell (the link came back by itself).
    bool Heard(double now);
    /// The link closed without being asked to (no goodbye, no reason from the server).
    void Dropped(double now);
    /// The current connection attempt failed at `now`; the next one waits out the backoff.
    void AttemptFailed(double now);
    /// The new connection is up and the member's place taken back.
    void Rebuilt(double now);
    /// Stops watching: the connection ended on purpose or the server ended it.
    void Stop() { phase = Phase::Idle; }

    /// The next thing to do at `now`; call again until it returns None (each action moves the watch on).
    [[nodiscard]] Action Next(double now);

    [[nodiscard]] Phase Current() const { return phase; }
    /// True while quiet or rebuilding: the owner shows that it is reconnecting.
    [[nodiscard]] bool Reconnecting() const { return phase == Phase::Quiet || phase == Phase::Rebuilding; }

private:
    void BeginRebuild(double now);

    Timing timing;
    Phase phase = Phase::Idle;
    double lastHeard = 0.0;
    bool announced = false;       // this outage has been told
    bool attemptRunning = false;  // an attempt is under way: no other starts until it fails
    double nextAttempt = 0.0;
    double backoff = 0.0;
};

}  // namespace rt::net
