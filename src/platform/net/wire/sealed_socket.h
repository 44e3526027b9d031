// Sealed datagrams under ENet: a stateless cookie exchange proves a client's address before the server keeps
// anything for it, an X25519 key exchange (libsodium crypto_kx) gives each connection its own keys, and every
// later datagram is XChaCha20-Poly1305 sealed with a counter nonce and a replay window. The layer sits under ENet's
// socket: this library defines enet_socket_send and enet_socket_receive, which libenet calls through the dynamic
// linker, so a host marked here has every datagram sealed and opened; unmarked sockets stay plain UDP.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct _ENetHost;

namespace rt::net::wire {

using PublicKey = std::array<uint8_t, 32>;

/// A server's long-term key pair (its public half is what clients pin).
struct ServerKey {
    PublicKey publicKey{};
    std::array<uint8_t, 32> secretKey{};
    /// A fresh random key pair.
    static ServerKey Generate();
};

/// Bytes the seal adds to each datagram: a type byte with a 7-byte counter, and the 16-byte tag.
inline constexpr size_t kSealBytes = 24;

/// From now on `host` answers the cookie exchange and speaks only sealed datagrams with proven addresses.
void SealServerHost(_ENetHost* host, const ServerKey& key);
/// From now on every remote `host` talks to must pass the handshake first; the first key this process accepts for
/// a server address is trusted, and later ones must match it (or the pinned one).
void SealClientHost(_ENetHost* host);
/// The server at `address` (ENet's network-order IPv4 host) and `port` must show `key` from now on.
void PinServerKey(uint32_t address, uint16_t port, const PublicKey& key);
/// Drops what the layer keeps for `host` (sending what it gathered first); call before enet_host_destroy.
void Forget(_ENetHost* host);
/// From now on a sealed server `host` sends its datagrams many to a system call and reads them so too: what ENet
/// sends is gathered until SendGathered (call it after each enet_host_flush) or ENet's next read, and a read takes
/// what has arrived in batches, of which HoldsArrivals tells the rest.
void BatchDatagrams(_ENetHost* host);
/// Sends the datagrams `host` gathered.
void SendGathered(_ENetHost* host);
/// True while datagrams read for `host` wait in the layer for ENet: waiting on its socket would not see them.
[[nodiscard]] bool HoldsArrivals(_ENetHost* host);
/// The server key a client host has accepted from `address` (ENet's network-order IPv4 host) and `port`, if any.
[[nodiscard]] std::optional<PublicKey> AcceptedKey(_ENetHost* host, uint32_t address, uint16_t port);

/// True once the server at `address` (ENet's network-order IPv4 host) and `port` has shown `host` a key other than
/// the one it must show (pinned, or trusted on first use): the handshake is never finished with it.
[[nodiscard]] bool KeyRefused(_ENetHost* host, uint32_t address, uint16_t port);

/// A key as 64 hex digits, and back (nothing when the text is not one).
[[nodiscard]] std::string KeyText(const PublicKey& key);
[[nodiscard]] std::optional<PublicKey> KeyFromText(std::string_view text);

}  // namespace rt::net::wire
