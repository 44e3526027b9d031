#include "platform/net/wire/sealed_socket.h"

#include "platform/net/wire/datagram_batch.h"
#include "platform/net/wire/enet_datagram.h"
#include "platform/net/wire/sealed_keys.h"

#include <enet/enet.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace rt::net::wire {
namespace {

// Datagram kinds (the first byte). A client's Hello is padded so that the server's Cookie answer is never larger
// than what it answers: an unproven address gets back at most what it sent.
constexpr uint8_t kHello = 0xA1, kCookie = 0xA2, kFinish = 0xA3, kSealed = kSealedMarker;
constexpr size_t kCookieBytes = 32;
constexpr size_t kCookieAnswer = 1 + kCookieBytes + 32;  // kind, cookie, server key
constexpr size_t kHelloBytes = 96;                       // >= kCookieAnswer
constexpr size_t kFinishBytes = 1 + kCookieBytes + 32;   // kind, cookie, client key
constexpr size_t kMaxPlain = kMaxPlainBytes;
constexpr double kCookieEpochSeconds = 20.0;  // a cookie holds for one to two epochs
constexpr double kSessionIdleSeconds = 90.0;  // longer than ENet's longest peer timeout
constexpr size_t kMaxSessionsPerIp = 64;
constexpr size_t kMaxHeldDatagrams = 8;
// A batched server's datagrams of nothing but acknowledgements wait this long at most for the next datagram to the
// same peer, and travel inside it: most of a busy server's datagrams would otherwise be one acknowledgement each.
constexpr double kAckHoldSeconds = 0.016;  // a frame of the game at 60 Hz
// A datagram that takes held acknowledgements in stays within ENet's usual MTU.
constexpr size_t kCoalescedBytes = ENET_HOST_DEFAULT_MTU;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

uint64_t Remote(uint32_t host, uint16_t port) {
    return (uint64_t{host} << 16) | port;
}

sockaddr_in SocketAddress(const ENetAddress& address) {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(address.port);
    sin.sin_addr.s_addr = address.host;
    return sin;
}

int PlainSend(ENetSocket socket, const ENetAddress* address, const void* data, size_t length) {
    const sockaddr_in sin = SocketAddress(*address);
    const ssize_t sent =
        sendto(socket, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sin), sizeof sin);
    if (sent < 0) return errno == EWOULDBLOCK || errno == EAGAIN ? 0 : -1;
    return static_cast<int>(sent);
}

using Keys = SealKeys;

struct ServerSession {
    PublicKey clientKey{};
    Keys keys;
    double lastHeard = 0.0;
    // Acknowledge commands held for the peer's next datagram (batched servers only), with the header ENet gave them.
    std::vector<uint8_t> heldAcks;
    uint8_t heldHeader[2] = {};
    uint16_t heldPeer = 0;
    double heldSince = 0.0;
};

struct ClientSession {
    std::array<uint8_t, kCookieBytes> cookie{};
    PublicKey serverKey{};
    bool cookieKnown = false;
    bool established = false;
    bool keyRefused = false;  // the server showed another key than the one it must show
    Keys keys;
    std::deque<std::vector<uint8_t>> held;  // ENet's datagrams waiting for the handshake
};

// What the layer keeps for one marked socket.
struct Endpoint {
    std::mutex lock;  // one host's state: hosts on other threads never wait for it
    bool server = false;
    // Server side.
    ServerKey key;
    std::array<uint8_t, crypto_auth_KEYBYTES> cookieSecret{};
    std::unordered_map<uint64_t, ServerSession> sessions;
    double nextSweep = 0.0;
    // Client side.
    PublicKey clientPublic{};
    std::array<uint8_t, 32> clientSecret{};
    std::unordered_map<uint64_t, ClientSession> remotes;

    std::array<uint8_t, kMaxPlain + 64> scratch{};
    // Server side, once BatchDatagrams asked for it: sends gathered until SendGathered or the next read, reads in
    // batches.
    std::unique_ptr<DatagramBatch> batch;
    bool holdAcks = false;  // the host has no checksums, so its datagrams are read as they are
    struct HeldSince {
        uint64_t remote;
        double since;
    };
    std::deque<HeldSince> heldOrder;  // sessions that hold acknowledgements, oldest first
    std::array<uint8_t, kMaxPlain> merged{};
};

struct Registry {
    std::shared_mutex lock;  // guards endpoints
    std::unordered_map<ENetSocket, std::shared_ptr<Endpoint>> endpoints;
    std::mutex trustLock;                             // guards trusted
    std::unordered_map<uint64_t, PublicKey> trusted;  // pinned, or first key seen, per server address
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::array<uint8_t, kCookieBytes> CookieFor(const Endpoint& e, uint64_t remote, uint64_t epoch) {
    uint8_t input[16];
    std::memcpy(input, &remote, 8);
    std::memcpy(input + 8, &epoch, 8);
    std::array<uint8_t, kCookieBytes> cookie{};
    crypto_auth(cookie.data(), input, sizeof input, e.cookieSecret.data());
    return cookie;
}

bool CookieHolds(const Endpoint& e, uint64_t remote, const uint8_t* cookie) {
    const auto epoch = static_cast<uint64_t>(Now() / kCookieEpochSeconds);
    for (uint64_t back = 0; back < 2; ++back) {
        const auto expected = CookieFor(e, remote, epoch - back);
        if (sodium_memcmp(expected.data(), cookie, kCookieBytes) == 0) return true;
    }
    return false;
}

void Sweep(Endpoint& e, double now) {
    if (now < e.nextSweep) return;
    e.nextSweep = now + 5.0;
    std::erase_if(e.sessions, [&](const auto& s) { return now - s.second.lastHeard > kSessionIdleSeconds; });
}

// Keeps at most kMaxSessionsPerIp sessions for the address's IP, dropping the one heard from longest ago.
void MakeRoomFor(Endpoint& e, uint32_t ip) {
    size_t count = 0;
    auto oldest = e.sessions.end();
    for (auto it = e.sessions.begin(); it != e.sessions.end(); ++it) {
        if (static_cast<uint32_t>(it->first >> 16) != ip) continue;
        ++count;
        if (oldest == e.sessions.end() || it->second.lastHeard < oldest->second.lastHeard) oldest = it;
    }
    if (count >= kMaxSessionsPerIp) e.sessions.erase(oldest);
}

void ServerHandshake(Endpoint& e, ENetSocket socket, const ENetAddress& from, const uint8_t* data, size_t length) {
    const uint64_t remote = Remote(from.host, from.port);
    if (data[0] == kHello && length >= kHelloBytes) {
        uint8_t answer[kCookieAnswer];
        answer[0] = kCookie;
        const auto cookie = CookieFor(e, remote, static_cast<uint64_t>(Now() / kCookieEpochSeconds));
        std::memcpy(answer + 1, cookie.data(), kCookieBytes);
        std::memcpy(answer + 1 + kCookieBytes, e.key.publicKey.data(), 32);
        (void)PlainSend(socket, &from, answer, sizeof answer);
        return;
    }
    if (data[0] != kFinish || length != kFinishBytes || !CookieHolds(e, remote, data + 1)) return;
    PublicKey clientKey;
    std::memcpy(clientKey.data(), data + 1 + kCookieBytes, 32);
    auto found = e.sessions.find(remote);
    if (found == e.sessions.end() || found->second.clientKey != clientKey) {
        ServerSession session;
        session.clientKey = clientKey;
        if (crypto_kx_server_session_keys(session.keys.rx.data(), session.keys.tx.data(), e.key.publicKey.data(),
                                          e.key.secretKey.data(), clientKey.data()) != 0)
            return;
        session.keys.Derive();
        if (found == e.sessions.end()) MakeRoomFor(e, from.host);
        found = e.sessions.insert_or_assign(remote, session).first;
    }
    found->second.lastHeard = Now();
    // The acceptance: an empty sealed datagram (smaller than the Finish it answers).
    uint8_t accept[kSealBytes];
    const size_t n = found->second.keys.Seal(nullptr, 0, accept);
    (void)PlainSend(socket, &from, accept, n);
}

void ClientSendHandshake(Endpoint& e, ENetSocket socket, const ENetAddress& to, ClientSession& s) {
    if (!s.cookieKnown) {
        uint8_t hello[kHelloBytes] = {};
        hello[0] = kHello;
        (void)PlainSend(socket, &to, hello, sizeof hello);
        return;
    }
    uint8_t finish[kFinishBytes];
    finish[0] = kFinish;
    std::memcpy(finish + 1, s.cookie.data(), kCookieBytes);
    std::memcpy(finish + 1 + kCookieBytes, e.clientPublic.data(), 32);
    (void)PlainSend(socket, &to, finish, sizeof finish);
}

void SendSealed(Keys& keys, ENetSocket socket, const ENetAddress& to, const uint8_t* plain, size_t length) {
    uint8_t out[kMaxPlain + kSealBytes];
    const size_t n = keys.Seal(plain, length, out);
    (void)PlainSend(socket, &to, out, n);
}

// Seals straight into the batch's room; the datagram leaves with the others gathered.
void GatherSealed(DatagramBatch& batch, Keys& keys, ENetSocket socket, const ENetAddress& to, const uint8_t* plain,
                  size_t length) {
    static_assert(DatagramBatch::kDatagramBytes >= kMaxPlain + kSealBytes);
    uint8_t* out = batch.Room(socket);
    batch.Gather(keys.Seal(plain, length, out), SocketAddress(to));
}

// A datagram from `from` on a client socket; the plain length to hand to ENet, or 0 when it was the layer's own.
size_t ClientReceive(Endpoint& e, Registry& r, ENetSocket socket, const ENetAddress& from, const uint8_t* data,
                     size_t length, uint8_t* plain) {
    const uint64_t remote = Remote(from.host, from.port);
    auto found = e.remotes.find(remote);
    if (found == e.remotes.end()) return 0;
    ClientSession& s = found->second;
    if (data[0] == kCookie && length == kCookieAnswer && !s.established) {
        PublicKey offered;
        std::memcpy(offered.data(), data + 1 + kCookieBytes, 32);
        {
            const std::lock_guard trust(r.trustLock);
            const auto known = r.trusted.find(remote);
            if (known != r.trusted.end() && known->second != offered) {
                s.keyRefused = true;  // not the server we know: never answered, and the transport says why
                return 0;
            }
        }
        if (crypto_kx_client_session_keys(s.keys.rx.data(), s.keys.tx.data(), e.clientPublic.data(),
                                          e.clientSecret.data(), offered.data()) != 0)
            return 0;
        s.keys.Derive();
        std::memcpy(s.cookie.data(), data + 1, kCookieBytes);
        s.serverKey = offered;
        s.cookieKnown = true;
        ClientSendHandshake(e, socket, from, s);
        return 0;
    }
    if (!s.cookieKnown) return 0;
    const auto opened = s.keys.Open(data, length, plain);
    if (!opened) return 0;
    if (!s.established) {
        s.established = true;
        {
            const std::lock_guard trust(r.trustLock);
            r.trusted.try_emplace(remote, s.serverKey);
        }
        for (const auto& datagram : s.held)
            SendSealed(s.keys, socket, from, datagram.data(), datagram.size());
        s.held.clear();
    }
    return *opened;
}

size_t ServerReceive(Endpoint& e, ENetSocket socket, const ENetAddress& from, const uint8_t* data, size_t length,
                     uint8_t* plain, double now) {
    if (data[0] != kSealed) {
        ServerHandshake(e, socket, from, data, length);
        return 0;
    }
    const auto found = e.sessions.find(Remote(from.host, from.port));
    if (found == e.sessions.end()) return 0;
    const auto opened = found->second.keys.Open(data, length, plain);
    if (!opened) return 0;
    found->second.lastHeard = now;
    return *opened;
}

ENetAddress AddressOf(uint64_t remote) {
    ENetAddress address{};
    address.host = static_cast<uint32_t>(remote >> 16);
    address.port = static_cast<uint16_t>(remote & 0xFFFF);
    return address;
}

// Sends the acknowledgements a session holds as a datagram of their own.
void SendHeldAcks(Endpoint& e, ServerSession& s, ENetSocket socket, uint64_t remote) {
    if (s.heldAcks.empty()) return;
    uint8_t* plain = e.merged.data();
    std::memcpy(plain, s.heldHeader, 2);
    std::memcpy(plain + 2, s.heldAcks.data(), s.heldAcks.size());
    GatherSealed(*e.batch, s.keys, socket, AddressOf(remote), plain, 2 + s.heldAcks.size());
    s.heldAcks.clear();
}

// Sends the acknowledgements held longer than kAckHoldSeconds (all of them with `all`).
void SendOldAcks(Endpoint& e, ENetSocket socket, bool all) {
    const double now = e.heldOrder.empty() ? 0.0 : Now();
    while (!e.heldOrder.empty()) {
        const Endpoint::HeldSince oldest = e.heldOrder.front();
        const auto found = e.sessions.find(oldest.remote);
        if (found != e.sessions.end() && !found->second.heldAcks.empty() && found->second.heldSince == oldest.since) {
            if (!all && now - oldest.since < kAckHoldSeconds) return;
            SendHeldAcks(e, found->second, socket, oldest.remote);
        }
        e.heldOrder.pop_front();
    }
}

// A batched server's datagram to a proven peer: acknowledgements alone are held for the peer's next datagram, and a
// datagram to a peer with held ones takes them in after its header (ENet reads commands in order, and each
// acknowledgement carries the sent time it answers).
void GatherForSession(Endpoint& e, ServerSession& s, ENetSocket socket, uint64_t remote, const ENetAddress& to,
                      const uint8_t* plain, size_t length) {
    const EnetDatagram d = e.holdAcks ? ReadEnetDatagram(plain, length) : EnetDatagram{};
    const bool joins = d.valid && !d.compressed && s.heldPeer == d.peer;
    if (!s.heldAcks.empty() && (!joins || length + s.heldAcks.size() > kCoalescedBytes))
        SendHeldAcks(e, s, socket, remote);
    if (d.acknowledgementsOnly) {
        if (s.heldAcks.empty()) {
            s.heldHeader[0] = static_cast<uint8_t>(d.peer >> 8);  // no sent time: only acknowledgements follow
            s.heldHeader[1] = static_cast<uint8_t>(d.peer & 0xFF);
            s.heldPeer = d.peer;
            s.heldSince = Now();
            e.heldOrder.push_back({remote, s.heldSince});
        }
        s.heldAcks.insert(s.heldAcks.end(), plain + d.headerBytes, plain + length);
        return;
    }
    if (s.heldAcks.empty()) return GatherSealed(*e.batch, s.keys, socket, to, plain, length);
    uint8_t* out = e.merged.data();
    std::memcpy(out, plain, d.headerBytes);
    std::memcpy(out + d.headerBytes, s.heldAcks.data(), s.heldAcks.size());
    std::memcpy(out + d.headerBytes + s.heldAcks.size(), plain + d.headerBytes, length - d.headerBytes);
    GatherSealed(*e.batch, s.keys, socket, to, out, length + s.heldAcks.size());
    s.heldAcks.clear();
}

// A datagram for ENet from a batched server socket. What the last send phase gathered leaves first (ENet reads
// right after it sends), then datagrams are taken from the batches read.
int BatchedReceive(Endpoint& e, ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount) {
    e.batch->Send(socket);
    for (int tries = 0; tries < 256; ++tries) {
        bool failed = false;
        const DatagramBatch::Arrival* in = e.batch->Next(socket, failed);
        if (!in) return failed ? -1 : 0;
        if (in->truncated || in->length < 1 || bufferCount < 1 || buffers[0].dataLength < kMaxPlain) continue;
        ENetAddress from{};
        from.host = in->from.sin_addr.s_addr;
        from.port = ntohs(in->from.sin_port);
        const double now = Now();
        const size_t length =
            ServerReceive(e, socket, from, in->data, in->length, static_cast<uint8_t*>(buffers[0].data), now);
        Sweep(e, now);
        if (length == 0) continue;
        if (address) *address = from;
        return static_cast<int>(length);
    }
    return 0;
}

std::shared_ptr<Endpoint> Find(Registry& r, ENetSocket socket) {
    const std::shared_lock guard(r.lock);
    const auto found = r.endpoints.find(socket);
    return found == r.endpoints.end() ? nullptr : found->second;
}

}  // namespace

ServerKey ServerKey::Generate() {
    if (sodium_init() < 0) throw std::runtime_error("cannot initialise libsodium");
    ServerKey key;
    crypto_kx_keypair(key.publicKey.data(), key.secretKey.data());
    return key;
}

void SealServerHost(_ENetHost* host, const ServerKey& key) {
    if (sodium_init() < 0) throw std::runtime_error("cannot initialise libsodium");
    auto e = std::make_shared<Endpoint>();
    e->server = true;
    e->key = key;
    randombytes_buf(e->cookieSecret.data(), e->cookieSecret.size());
    Registry& r = TheRegistry();
    const std::lock_guard guard(r.lock);
    r.endpoints[host->socket] = std::move(e);
}

void PinServerKey(uint32_t address, uint16_t port, const PublicKey& key) {
    Registry& r = TheRegistry();
    const std::lock_guard guard(r.trustLock);
    r.trusted[Remote(address, port)] = key;
}

void SealClientHost(_ENetHost* host) {
    if (sodium_init() < 0) throw std::runtime_error("cannot initialise libsodium");
    auto e = std::make_shared<Endpoint>();
    crypto_kx_keypair(e->clientPublic.data(), e->clientSecret.data());
    Registry& r = TheRegistry();
    const std::lock_guard guard(r.lock);
    r.endpoints[host->socket] = std::move(e);
}

void Forget(_ENetHost* host) {
    Registry& r = TheRegistry();
    const std::lock_guard guard(r.lock);
    const auto found = r.endpoints.find(host->socket);
    if (found == r.endpoints.end()) return;
    {
        Endpoint& e = *found->second;
        const std::lock_guard endpoint(e.lock);
        if (e.batch) {
            SendOldAcks(e, host->socket, true);
            e.batch->Send(host->socket);
        }
    }
    r.endpoints.erase(found);
}

void BatchDatagrams(_ENetHost* host) {
    const auto e = Find(TheRegistry(), host->socket);
    if (!e) return;
    const std::lock_guard guard(e->lock);
    if (e->server && !e->batch) e->batch = std::make_unique<DatagramBatch>();
    e->holdAcks = host->checksum == nullptr;
}

void SendGathered(_ENetHost* host) {
    const auto e = Find(TheRegistry(), host->socket);
    if (!e) return;
    const std::lock_guard guard(e->lock);
    if (!e->batch) return;
    SendOldAcks(*e, host->socket, false);
    e->batch->Send(host->socket);
}

bool HoldsArrivals(_ENetHost* host) {
    const auto e = Find(TheRegistry(), host->socket);
    if (!e) return false;
    const std::lock_guard guard(e->lock);
    return e->batch && e->batch->HoldsArrivals();
}

std::optional<PublicKey> AcceptedKey(_ENetHost* host, uint32_t address, uint16_t port) {
    const auto e = Find(TheRegistry(), host->socket);
    if (!e) return std::nullopt;
    const std::lock_guard guard(e->lock);
    const auto found = e->remotes.find(Remote(address, port));
    if (found == e->remotes.end() || !found->second.established) return std::nullopt;
    return found->second.serverKey;
}

bool KeyRefused(_ENetHost* host, uint32_t address, uint16_t port) {
    const auto e = Find(TheRegistry(), host->socket);
    if (!e) return false;
    const std::lock_guard guard(e->lock);
    const auto found = e->remotes.find(Remote(address, port));
    return found != e->remotes.end() && found->second.keyRefused;
}

std::string KeyText(const PublicKey& key) {
    std::string text(key.size() * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), key.data(), key.size());
    text.pop_back();
    return text;
}

std::optional<PublicKey> KeyFromText(std::string_view text) {
    PublicKey key{};
    size_t length = 0;
    const char* end = nullptr;
    if (text.size() != key.size() * 2 ||
        sodium_hex2bin(key.data(), key.size(), text.data(), text.size(), nullptr, &length, &end) != 0 ||
        length != key.size() || end != text.data() + text.size())
        return std::nullopt;
    return key;
}

}  // namespace rt::net::wire

// libenet calls these two through the dynamic linker: the executable's definitions take every datagram. Unmarked
// sockets behave as ENet's own (Unix) versions do.
extern "C" int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                                size_t bufferCount) {
    using namespace rt::net::wire;
    Registry& r = TheRegistry();
    const auto e = Find(r, socket);
    if (!e || !address) {
        msghdr header{};
        sockaddr_in sin{};
        if (address) {
            sin.sin_family = AF_INET;
            sin.sin_port = htons(address->port);
            sin.sin_addr.s_addr = address->host;
            header.msg_name = &sin;
            header.msg_namelen = sizeof sin;
        }
        header.msg_iov = reinterpret_cast<iovec*>(const_cast<ENetBuffer*>(buffers));
        header.msg_iovlen = bufferCount;
        const ssize_t sent = sendmsg(socket, &header, MSG_NOSIGNAL);
        if (sent < 0) return errno == EWOULDBLOCK ? 0 : -1;
        return static_cast<int>(sent);
    }
    const std::lock_guard guard(e->lock);
    uint8_t* plain = e->scratch.data();
    size_t length = 0;
    for (size_t i = 0; i < bufferCount; ++i) {
        if (length + buffers[i].dataLength > kMaxPlain) return -1;
        std::memcpy(plain + length, buffers[i].data, buffers[i].dataLength);
        length += buffers[i].dataLength;
    }
    const uint64_t remote = Remote(address->host, address->port);
    if (e->server) {
        // Only proven addresses are ever answered; ENet has no peer for any other.
        const auto found = e->sessions.find(remote);
        if (found == e->sessions.end()) return static_cast<int>(length);
        if (e->batch) {
            GatherForSession(*e, found->second, socket, remote, *address, plain, length);
        } else {
            SendSealed(found->second.keys, socket, *address, plain, length);
        }
        return static_cast<int>(length);
    }
    ClientSession& s = e->remotes[remote];
    if (s.established) {
        SendSealed(s.keys, socket, *address, plain, length);
        return static_cast<int>(length);
    }
    // ENet's own retries drive the handshake's: each datagram it sends before then repeats the handshake step.
    if (s.held.size() >= kMaxHeldDatagrams) s.held.pop_front();
    s.held.emplace_back(plain, plain + length);
    ClientSendHandshake(*e, socket, *address, s);
    return static_cast<int>(length);
}

extern "C" int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount) {
    using namespace rt::net::wire;
    Registry& r = TheRegistry();
    const auto e = Find(r, socket);
    std::unique_lock<std::mutex> guard;
    if (e) guard = std::unique_lock(e->lock);
    if (e && e->batch) return BatchedReceive(*e, socket, address, buffers, bufferCount);
    for (int tries = 0; tries < 256; ++tries) {
        sockaddr_in sin{};
        msghdr header{};
        header.msg_name = &sin;
        header.msg_namelen = sizeof sin;
        iovec raw{e ? e->scratch.data() : nullptr, e ? e->scratch.size() : 0};
        if (e) {
            header.msg_iov = &raw;
            header.msg_iovlen = 1;
        } else {
            header.msg_iov = reinterpret_cast<iovec*>(buffers);
            header.msg_iovlen = bufferCount;
        }
        const ssize_t got = recvmsg(socket, &header, MSG_NOSIGNAL);
        if (got < 0) return errno == EWOULDBLOCK ? 0 : -1;
        if (header.msg_flags & MSG_TRUNC) {
            if (!e) return -1;
            continue;
        }
        ENetAddress from{};
        from.host = sin.sin_addr.s_addr;
        from.port = ntohs(sin.sin_port);
        if (!e) {
            if (address) *address = from;
            return static_cast<int>(got);
        }
        if (got < 1 || bufferCount < 1 || buffers[0].dataLength < kMaxPlain) continue;
        // Opened straight into ENet's buffer (the sealed bytes stay in the scratch buffer, which only sends use).
        const uint8_t* sealed = e->scratch.data();
        auto* plain = static_cast<uint8_t*>(buffers[0].data);
        const auto n = static_cast<size_t>(got);
        const double now = e->server ? Now() : 0.0;
        const size_t length = e->server ? ServerReceive(*e, socket, from, sealed, n, plain, now)
                                        : ClientReceive(*e, r, socket, from, sealed, n, plain);
        if (e->server) Sweep(*e, now);
        if (length == 0) continue;
        if (address) *address = from;
        return static_cast<int>(length);
    }
    return 0;
}
