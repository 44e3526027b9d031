/*
 * Sends systemd the service's state and its watchdog pings, remembering between calls whether the
 * start was reported and when it last pinged.
 */
#include "server/service_manager.h"

#include <systemd/sd-daemon.h>

#include <cstdint>

namespace rooms {

ServiceManager::ServiceManager() {
    uint64_t microseconds = 0;
    if (sd_watchdog_enabled(0, &microseconds) > 0) watchdogSeconds = static_cast<double>(microseconds) / 1e6;
}

void ServiceManager::Ready(const std::string& status) {
    if (ready) return;
    ready = true;
    (void)sd_notifyf(0, "READY=1\nSTATUS=%s", status.c_str());
}

void ServiceManager::Status(const std::string& status) const {
    (void)sd_notifyf(0, "STATUS=%s", status.c_str());
}

void ServiceManager::Stopping() const {
    (void)sd_notify(0, "STOPPING=1");
}

void ServiceManager::Alive(double now) {
    // An interval of 30 seconds gives pings at least 15 seconds apart; lastPing starts far in the
    // past, so the first call pings.
    if (watchdogSeconds <= 0.0 || now - lastPing < watchdogSeconds / 2.0) return;
    lastPing = now;
    (void)sd_notify(0, "WATCHDOG=1");
}

}  // namespace rooms
