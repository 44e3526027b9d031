/*
 * Runs a state machine in which only Next hands out actions; the other calls record what happened.
 * Stages are measured from lastHeard, so with the default timing a silent link is announced at 2
 * s, rebuilt from 4 s and given up at 15 s. After an Attempt the owner must report AttemptFailed
 * or Rebuilt, since no other attempt starts before that.
 */
#include "platform/net/link_watch.h"

#include <algorithm>

namespace rt::net {

void LinkWatch::Start(double now) {
    phase = Phase::Up;
    lastHeard = now;
    announced = false;
    attemptRunning = false;
}

bool LinkWatch::Heard(double now) {
    // While rebuilding, the new connection's messages do not move the window: it runs from the loss.
    if (phase != Phase::Up && phase != Phase::Quiet) return false;
    lastHeard = std::max(lastHeard, now);
    if (phase != Phase::Quiet) return false;
    phase = Phase::Up;
    announced = false;
    return true;
}

void LinkWatch::Dropped(double now) {
    // A drop during a rebuild changes nothing here; a failed attempt is reported through
    // AttemptFailed.
    if (phase == Phase::Up || phase == Phase::Quiet) BeginRebuild(now);
}

void LinkWatch::AttemptFailed(double now) {
    if (phase != Phase::Rebuilding) return;
    attemptRunning = false;
    // With the defaults the pauses run 0.25, 0.5, 1, 2, 2 seconds; BeginRebuild sets the 0 that
    // marks the first failure.
    backoff = backoff == 0.0 ? timing.firstRetry : std::min(backoff * 2.0, timing.maxRetry);
    nextAttempt = now + backoff;
}

void LinkWatch::Rebuilt(double now) {
    if (phase != Phase::Rebuilding) return;
    Start(now);
}

LinkWatch::Action LinkWatch::Next(double now) {
    switch (phase) {
        case Phase::Idle:
        case Phase::Lost:
            return Action::None;
        case Phase::Up:
            if (now - lastHeard < timing.quiet) return Action::None;
            phase = Phase::Quiet;
            [[fallthrough]];
        case Phase::Quiet:
            if (!announced) {
                announced = true;
                return Action::AnnounceQuiet;
            }
            if (now - lastHeard < timing.abandon) return Action::None;
            BeginRebuild(now);
            [[fallthrough]];
        case Phase::Rebuilding:
            // A link that drops while Up arrives here untold, so the outage is announced before
            // the first attempt.
            if (!announced) {
                announced = true;
                return Action::AnnounceQuiet;
            }
            // Tested before attemptRunning, so an attempt still under way cannot hold off the end
            // of the window.
            if (now - lastHeard >= timing.window) {
                phase = Phase::Lost;
                return Action::GiveUp;
            }
            if (attemptRunning || now < nextAttempt) return Action::None;
            attemptRunning = true;
            return Action::Attempt;
    }
    return Action::None;
}

void LinkWatch::BeginRebuild(double now) {
    phase = Phase::Rebuilding;
    attemptRunning = false;
    backoff = 0.0;
    nextAttempt = now;
}

}  // namespace rt::net
