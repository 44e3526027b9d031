// The server's figures as an operator scrapes them: runfire-rooms with --metrics, a scripted duel of the game's room
// clients, and Debian's Prometheus server scraping the endpoint; its query API must return the peers and rooms the
// duel made, which also shows the text is the format Prometheus reads.
#include "support/launch/launch.h"

#include "fleet_clients.h"
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace rooms::testing {
namespace {

/// The value `prometheus` gives for `query` now (its first series), or nothing.
std::optional<double> Query(httplib::Client& prometheus, const std::string& query) {
    const auto answer = prometheus.Get("/api/v1/query", httplib::Params{{"query", query}}, httplib::Headers{});
    if (!answer || answer->status != 200) return std::nullopt;
    const nlohmann::json body = nlohmann::json::parse(answer->body, nullptr, false);
    if (body.is_discarded() || body.value("status", "") != "success") return std::nullopt;
    const nlohmann::json& result = body["data"]["result"];
    if (!result.is_array() || result.empty()) return std::nullopt;
    return std::stod(result[0]["value"][1].get<std::string>());
}

TEST(Metrics, PrometheusScrapesThePeersAndRoomsOfADuel) {
    if (!launch::OnPath("prometheus")) GTEST_SKIP() << "no prometheus (Debian package prometheus)";
    const uint16_t metricsPort = launch::FreeTcpPort();
    const std::string metrics = "127.0.0.1:" + std::to_string(metricsPort);
    launch::ServerProcess server({"--metrics", metrics});

    // Ann makes a room, Ben joins it, and a third player waits in the lobby.
    auto ann = InRoom("ann", server.Address(), "duel");
    auto ben = InRoom("ben", server.Address(), "duel", false);
    auto watcher = InLobby("watcher", server.Address());
    ASSERT_TRUE(ann && ben && watcher);
    const std::vector<Recorder*> players{ann.get(), ben.get()};
    ASSERT_TRUE(WaitListing(*watcher, "duel", true, 3.0, players, 2));

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("runfire-metrics-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "prometheus.yml") << "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
                                             << "scrape_configs:\n  - job_name: rooms\n    static_configs:\n"
                                             << "      - targets: ['" << metrics << "']\n";
    const uint16_t webPort = launch::FreeTcpPort();
    launch::ChildProcess prometheus =
        launch::ChildProcess::Spawn({"prometheus", "--config.file=" + (folder / "prometheus.yml").string(),
                                     "--storage.tsdb.path=" + (folder / "data").string(),
                                     "--web.listen-address=127.0.0.1:" + std::to_string(webPort), "--log.level=warn"},
                                    folder / "prometheus.log");
    httplib::Client client("127.0.0.1", webPort);
    client.set_connection_timeout(1);

    // Until the first scrape has landed (Prometheus starts, then scrapes every second), the players keep playing.
    std::optional<double> peers;
    const bool scraped = launch::PumpUntil(
        [&] {
            for (Recorder* player : {ann.get(), ben.get(), watcher.get()})
                player->client.Poll();
        },
        [&] { return (peers = Query(client, "runfire_rooms_peers")) == 3.0; }, 30.0, std::chrono::milliseconds(200));
    std::ifstream log(folder / "prometheus.log");
    const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(scraped) << "runfire_rooms_peers is " << (peers ? std::to_string(*peers) : "absent") << "; " << said;
    EXPECT_EQ(Query(client, "up{job=\"rooms\"}"), 1.0);
    EXPECT_EQ(Query(client, "runfire_rooms_rooms"), 1.0);
    EXPECT_EQ(Query(client, "runfire_rooms_lobby_peers"), 1.0);
    EXPECT_EQ(Query(client, "runfire_rooms_rooms_opened_total"), 1.0);
    EXPECT_GT(Query(client, "runfire_rooms_messages_received_total").value_or(0.0), 0.0);
    EXPECT_GT(Query(client, "runfire_rooms_sent_bytes_total").value_or(0.0), 0.0);
    EXPECT_EQ(Query(client, "runfire_rooms_kicks_total{reason=\"flood\"}"), 0.0);
    // The loop's work is a small part of its time: most of a light server's passes wait for datagrams.
    const double busy = Query(client, "runfire_rooms_loop_busy_seconds_total").value_or(-1.0);
    const double passes = Query(client, "runfire_rooms_loop_pass_seconds_sum").value_or(0.0);
    EXPECT_GT(busy, 0.0);
    EXPECT_LT(busy, passes / 2.0) << "of " << passes << " s of passes";
    (void)prometheus.Stop();
    if (!HasFailure()) std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace rooms::testing
