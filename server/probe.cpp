/*
 * Runs one client against a server and turns the outcome into an exit status. It polls the client
 * until a round trip is measured, the listener reports a disconnection or the deadline passes,
 * then prints one line.
 */
#include "server/probe.h"

#include "platform/net/room_client.h"

#include <chrono>
#include <iostream>
#include <thread>

namespace rooms {

int Probe(const std::string& address, double timeoutSeconds, const std::string& version) {
    rt::RoomClientOptions options;
    options.hostWhenNobodyAnswers = false;  // a probe never starts a server of its own
    options.connectTimeout = timeoutSeconds;
    rt::RoomClient client(nullptr, options);
    client.SetNickname("probe");
    std::string failure;
    rt::RoomListener listener;
    // Called with the reason when the connection ends; a non-empty `failure` stops the loop below
    // before the deadline.
    listener.disconnected = [&failure](const std::string& reason) { failure = reason; };
    client.AddListener(std::move(listener));
    if (!client.Connect(address, "probe " + version)) {
        std::cerr << "runfire-rooms --probe: bad address " << address << " (HOST:PORT)\n";
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration<double>(timeoutSeconds);
    // The welcome is the handshake's answer; the first round trip of the client's pings shows the loop serving.
    while (failure.empty() && client.RoundTrip() <= 0.0 && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The round trip is looked at before `failure`, so a ping that was answered counts as success
    // even if a disconnection was reported too. 0.012 s prints as 12 ms.
    if (client.RoundTrip() > 0.0) {
        std::cout << "runfire-rooms at " << address << " answered a ping in " << client.RoundTrip() * 1000.0 << " ms\n";
        client.Disconnect();
        client.Poll();
        return 0;
    }
    std::cerr << "runfire-rooms --probe: " << address << ": ";
    if (failure.empty()) {
        std::cerr << "no answer within " << timeoutSeconds << " s\n";
    } else {
        std::cerr << failure << "\n";
    }
    return 1;
}

}  // namespace rooms
