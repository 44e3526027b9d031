// What the server tells systemd when it runs as a Type=notify service: ready once it serves, its status, that it
// stops, and the watchdog's "still alive" from its loop. Outside systemd (no NOTIFY_SOCKET) every call does nothing.
#pragma once

#include <string>

namespace rooms {

class ServiceManager {
public:
    /// Reads the watchdog's interval from the environment systemd gave the process.
    ServiceManager();

    /// The server serves: systemd counts the start done. Once only.
    void Ready(const std::string& status);
    /// A line `systemctl status` shows.
    void Status(const std::string& status) const;
    /// The server is stopping on purpose (a stop, a drain's end).
    void Stopping() const;
    /// Called every pass of the loop, at `now` seconds (any monotonic clock): pings the watchdog at half its interval.
    void Alive(double now);

private:
    bool ready = false;
    double watchdogSeconds = 0.0;  // 0: no watchdog
    double lastPing = -1.0e9;
};

}  // namespace rooms
