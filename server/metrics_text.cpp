/*
 * Turns one snapshot into the text a scraper reads. MetricsText walks the snapshot in a fixed
 * order and appends to a Writer, which puts a family's HELP and TYPE lines ahead of its samples.
 * Escaped prepares the server ids that go into labels. Nothing is kept between calls, so the
 * result depends on the snapshot alone.
 */
#include "server/metrics_text.h"

#include <algorithm>
#include <sstream>

namespace rooms {

namespace {

/// Label values escape backslashes, quotes and line ends.
std::string Escaped(const std::string& value) {
    // A quote or backslash gains a backslash in front, so a"b becomes a\"b. A line end is replaced
    // by a backslash and the letter n, because a raw one would cut the sample line in two.
    std::string out;
    for (const char c : value) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

class Writer {
public:
    void Family(const char* name, const char* type, const char* help) {
        out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n';
    }
    // `labels` is written between the braces as it stands, so the caller supplies name="value"
    // pairs already escaped. Empty labels leave the braces out.
    template <class T>
    void Sample(const char* name, T value, const std::string& labels = {}) {
        out << name;
        if (!labels.empty()) out << '{' << labels << '}';
        out << ' ' << value << '\n';
    }
    /// A family of one sample without labels.
    template <class T>
    void One(const char* name, const char* type, const char* help, T value) {
        Family(name, type, help);
        Sample(name, value);
    }
    std::string Text() const { return out.str(); }

private:
    std::ostringstream out;
};

}  // namespace

std::string MetricsText(const MetricsSnapshot& s) {
    Writer w;
    w.One("runfire_rooms_peers", "gauge", "Connections past their hello.", s.peers);
    w.One("runfire_rooms_lobby_peers", "gauge", "Connections in the lobby.", s.lobbyPeers);
    w.One("runfire_rooms_rooms", "gauge", "Rooms this server holds.", s.rooms);
    w.One("runfire_rooms_max_peers", "gauge", "Most connections this server takes (--max-peers).", s.maxPeers);
    w.One("runfire_rooms_draining", "gauge", "1 while the server drains.", s.draining ? 1 : 0);
    w.One("runfire_rooms_connections_total", "counter", "Handshakes accepted.", s.figures.connections);
    w.One("runfire_rooms_rooms_opened_total", "counter", "Rooms made on this server.", s.figures.roomsOpened);
    w.One("runfire_rooms_redirects_total", "counter", "Players sent to another server of the fleet.",
          s.figures.redirects);
    w.One("runfire_rooms_messages_received_total", "counter", "Packets received from peers.", s.figures.messagesIn);
    w.One("runfire_rooms_received_bytes_total", "counter", "Payload bytes received from peers.", s.figures.bytesIn);
    w.One("runfire_rooms_messages_sent_total", "counter", "Packets sent to peers, one per receiver.",
          s.figures.messagesOut);
    w.One("runfire_rooms_sent_bytes_total", "counter", "Payload bytes sent to peers.", s.figures.bytesOut);
    w.Family("runfire_rooms_kicks_total", "counter", "Peers disconnected or refused by the server, by reason.");
    // The index doubles as the KickReason value, so the array's order has to match the enum.
    // Reasons with a count of zero are written too, which gives each series a starting point
    // before its first kick.
    for (size_t i = 0; i < s.figures.kicks.size(); ++i)
        w.Sample("runfire_rooms_kicks_total", s.figures.kicks[i],
                 "reason=\"" + std::string(KickReasonName(static_cast<KickReason>(i))) + "\"");
    // Passes that took 10 s in all, with 7.5 s of them spent waiting, give 2.5 s of work. The
    // clamp keeps the counter from going below zero should the waits add up to more than the
    // passes.
    w.One("runfire_rooms_loop_busy_seconds_total", "counter",
          "Time the server's loop worked (its passes less their waits for datagrams): its rate is the share of a "
          "core the server uses.",
          std::max(0.0, s.loop.secondsTotal - s.figures.waitSeconds));
    // A summary without quantiles: its sum divided by its count is the mean pass, so 12 s over 600
    // passes is 0.02 s.
    w.Family("runfire_rooms_loop_pass_seconds", "summary", "Time of the passes of the server's loop, waits included.");
    w.Sample("runfire_rooms_loop_pass_seconds_sum", s.loop.secondsTotal);
    w.Sample("runfire_rooms_loop_pass_seconds_count", s.loop.passes);
    w.One("runfire_rooms_loop_pass_longest_seconds", "gauge", "The longest pass of the loop since the last scrape.",
          s.loop.longestSeconds);
    // A server without a directory leaves these families out entirely, so a 0 for directory_up
    // means a directory that is configured but not available.
    if (s.directory) {
        w.Family("runfire_rooms_directory_up", "gauge",
                 "1 while the fleet's room directory is reachable and registered.");
        w.Sample("runfire_rooms_directory_up", s.directory->available ? 1 : 0);
        w.One("runfire_rooms_directory_latency_seconds", "gauge",
              "Round trip of the last heartbeat to the fleet's room directory.", s.directory->latencySeconds);
        w.Family("runfire_rooms_fleet_servers", "gauge", "Other servers of the fleet this server knows.");
        w.Sample("runfire_rooms_fleet_servers", s.directory->fleet.size());
        // The text format wants a family's samples in one group, hence one walk over the fleet for
        // load and a second for capacity. The server id is what tells the samples of a family
        // apart. With an empty fleet just the headers are written.
        w.Family("runfire_rooms_fleet_load", "gauge", "Connections of each other server of the fleet, as it reports.");
        for (const FleetServer& server : s.directory->fleet)
            w.Sample("runfire_rooms_fleet_load", server.load, "server=\"" + Escaped(server.id) + "\"");
        w.Family("runfire_rooms_fleet_capacity", "gauge", "Most connections of each other server of the fleet.");
        for (const FleetServer& server : s.directory->fleet)
            w.Sample("runfire_rooms_fleet_capacity", server.capacity, "server=\"" + Escaped(server.id) + "\"");
    }
    return w.Text();
}

}  // namespace rooms
