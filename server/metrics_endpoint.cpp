/*
 * Passes scrapes from HTTP threads to the loop's thread and back. The handler takes a ticket from
 * `asked`, sets `wanted` and sleeps on `answered`; Serve renders once for whoever waits, stores
 * `text` and raises `served`.
 */
#include "server/metrics_endpoint.h"

#include "server/bind_address.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace rooms {

namespace {

/// How long a scrape waits for the server's loop before it is answered 503.
constexpr auto kLoopPatience = std::chrono::seconds(3);

}  // namespace

MetricsEndpoint::MetricsEndpoint(const std::string& address) : http(std::make_unique<httplib::Server>()) {
    const auto [host, requested] = SplitListenAddress(address, "--metrics");
    http->Get("/metrics", [this](const httplib::Request&, httplib::Response& response) {
        std::unique_lock lock(mutex);
        const uint64_t ticket = ++asked;
        wanted = true;
        if (!answered.wait_for(lock, kLoopPatience, [&] { return served >= ticket; })) {
            response.status = 503;
            response.set_content("the server's loop did not answer\n", "text/plain");
            return;
        }
        response.set_content(text, "text/plain; version=0.0.4; charset=utf-8");
    });
    // Both ways of binding give a negative port on failure, so the one check below covers them.
    port = requested == 0 ? http->bind_to_any_port(host) : (http->bind_to_port(host, requested) ? requested : -1);
    if (port < 0) throw std::runtime_error("--metrics " + address + ": cannot listen on TCP " + address);
    thread = std::thread([this] { http->listen_after_bind(); });
}

MetricsEndpoint::~MetricsEndpoint() {
    http->stop();
    if (thread.joinable()) thread.join();
}

void MetricsEndpoint::Serve(const std::function<std::string()>& render) {
    if (!wanted.exchange(false)) return;
    std::string fresh = render();
    {
        // Rendering is done before locking, so a slow `render` keeps no handler from taking its
        // ticket. With tickets 4 and 5 waiting, `served` becomes 5 and both wake to the same text.
        const std::lock_guard lock(mutex);
        text = std::move(fresh);
        served = asked;
    }
    answered.notify_all();
}

}  // namespace rooms
