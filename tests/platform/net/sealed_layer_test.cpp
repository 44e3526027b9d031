// The sealed layer's pieces below ENet: the seal is XChaCha20-Poly1305 byte for byte (so peers built before its
// subkey was made once still read it), a batch of sends loses only the datagram the kernel refuses, a batch of reads
// hands out everything that arrived and says what it still holds, and ENet datagrams of acknowledgements alone are
// told from the rest.
#include "platform/net/wire/datagram_batch.h"
#include "platform/net/wire/enet_datagram.h"
#include "platform/net/wire/sealed_keys.h"
#include "platform/net/wire/sealed_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace rt::net::wire {
namespace {

// Seals random plaintexts of several lengths, rebuilds each result with libsodium's own one-call
// function, then opens the sealed bytes again. The comparison fixes the wire layout:
// kSealHeaderBytes of header, then ciphertext as long as the plaintext, then the tag.
TEST(SealedLayer, TheSealIsXChaCha20Poly1305WithTheHeaderAsAssociatedDataBothWays) {
    ASSERT_GE(sodium_init(), 0);
    SealKeys sender;
    SealKeys receiver;
    randombytes_buf(sender.tx.data(), sender.tx.size());
    // One direction has one key: what the sender transmits with is what the receiver reads with.
    // Both raw keys are in place before either side calls Derive.
    receiver.rx = sender.tx;
    sender.Derive();
    receiver.Derive();
    // ChaCha20 works in 64-byte blocks, so 63 and 64 stand at the edge of the first block and 100
    // ends inside the second. Length 0 leaves nothing but header and tag.
    for (const size_t length : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{100}, size_t{1400}}) {
        SCOPED_TRACE(length);
        // One byte more than the datagram holds, so that even an empty one has a buffer (as ENet's always are).
        std::vector<uint8_t> plain(length + 1);
        randombytes_buf(plain.data(), length + 1);
        std::vector<uint8_t> sealed(length + kSealBytes);
        ASSERT_EQ(sender.Seal(plain.data(), length, sealed.data()), length + kSealBytes);

        // What libsodium's XChaCha20-Poly1305 makes of the same bytes under the 24-byte nonce.
        uint8_t nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES] = {};
        // The datagram carries only the tail of the 24-byte nonce. The bytes in front of it stay
        // zero, so the header alone must differ from one datagram to the next under the same key.
        std::memcpy(nonce + sizeof nonce - kSealHeaderBytes, sealed.data(), kSealHeaderBytes);
        std::vector<uint8_t> expected(length + crypto_aead_xchacha20poly1305_ietf_ABYTES);
        unsigned long long expectedLength = 0;
        // The raw tx key goes in here, not the derived state, which is what proves that deriving
        // the subkey beforehand changes no byte. The header is passed as associated data too, so
        // the tag covers it although it travels in the clear.
        crypto_aead_xchacha20poly1305_ietf_encrypt(expected.data(), &expectedLength, plain.data(), length,
                                                   sealed.data(), kSealHeaderBytes, nullptr, nonce, sender.tx.data());
        ASSERT_EQ(expectedLength, expected.size());
        EXPECT_EQ(std::vector<uint8_t>(sealed.begin() + kSealHeaderBytes, sealed.end()), expected);

        // Open reports the plaintext length itself, and the buffer has room for the largest
        // plaintext, so just the first *got bytes are compared.
        std::vector<uint8_t> opened(kMaxPlainBytes);
        const auto got = receiver.Open(sealed.data(), sealed.size(), opened.data());
        ASSERT_TRUE(got);
        EXPECT_EQ(std::vector<uint8_t>(opened.begin(), opened.begin() + static_cast<long>(*got)),
                  std::vector<uint8_t>(plain.begin(), plain.begin() + static_cast<long>(length)));
        // The tag comes last, so this flips one bit of it and leaves the header and ciphertext
        // exactly as Open accepted them above.
        sealed.back() ^= 1;
        EXPECT_FALSE(receiver.Open(sealed.data(), sealed.size(), opened.data())) << "a changed tag is refused";
    }
}

// A non-blocking UDP socket bound to loopback, which owns its descriptor for as long as it lives.
// Its address is complete after construction and serves as the destination for senders and as the
// expected source of arrivals.
struct UdpSocket {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    UdpSocket() {
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // The port was left at zero, so bind lets the kernel choose a free one. getsockname then
        // writes the chosen port back into address; without it the tests would send to port 0.
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    }
    ~UdpSocket() { close(fd); }
    // A copy would close the same descriptor a second time, perhaps after the number had been
    // given to another socket.
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Takes datagrams until recv returns -1, which on this non-blocking socket is how an empty
    // queue shows. An empty datagram gives 0 and is kept as an empty string; one over 2048 bytes
    // would be cut.
    std::vector<std::string> ReadAll() const {
        std::vector<std::string> got;
        char buffer[2048];
        for (ssize_t n = 0; (n = recv(fd, buffer, sizeof buffer, 0)) >= 0;)
            got.emplace_back(buffer, static_cast<size_t>(n));
        return got;
    }
};

// Queues one datagram in two steps that belong together: Room gives the place to write the bytes,
// then the batch's own Gather records their length and destination. The text must fit that room,
// as no length is checked here.
void Gather(DatagramBatch& batch, const UdpSocket& from, const sockaddr_in& to, const std::string& text) {
    std::memcpy(batch.Room(from.fd), text.data(), text.size());
    batch.Gather(text.size(), to);
}

TEST(SealedLayer, ABatchOfSendsLosesOnlyTheDatagramTheKernelRefusesAndKeepsTheOrder) {
    const UdpSocket sender;
    const UdpSocket receiver;
    sockaddr_in broadcast{};  // refused with EACCES: the socket may not broadcast
    broadcast.sin_family = AF_INET;
    broadcast.sin_port = receiver.address.sin_port;
    broadcast.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    DatagramBatch batch;
    Gather(batch, sender, receiver.address, "first");
    // The refused datagram stands second, so the two after it show that sending goes on past the
    // failure and not merely up to it.
    Gather(batch, sender, broadcast, "refused");
    Gather(batch, sender, receiver.address, "second");
    Gather(batch, sender, receiver.address, "third");
    batch.Send(sender.fd);
    EXPECT_EQ(receiver.ReadAll(), (std::vector<std::string>{"first", "second", "third"}));
    // Had Send left its datagrams in the batch, the receiver would now read them a second time.
    batch.Send(sender.fd);  // nothing left to send
    EXPECT_TRUE(receiver.ReadAll().empty());
}

TEST(SealedLayer, ABatchOfReadsHandsOutAllThatArrivedInOrderAndTellsWhatItStillHolds) {
    const UdpSocket sender;
    const UdpSocket receiver;
    DatagramBatch reads;
    // Starts as true so that the check below shows Next clearing the flag, not merely leaving it
    // alone.
    bool failed = true;
    EXPECT_EQ(reads.Next(receiver.fd, failed), nullptr);
    EXPECT_FALSE(failed) << "an empty socket is no error";

    // Five more than one batch of reads holds, so Next has to go back to the socket in the middle
    // of the run.
    const size_t count = DatagramBatch::kReadBatch + 5;
    DatagramBatch sends;
    for (size_t i = 0; i < count; ++i)
        Gather(sends, sender, receiver.address, "datagram " + std::to_string(i));
    sends.Send(sender.fd);
    for (size_t i = 0; i < count; ++i) {
        const DatagramBatch::Arrival* got = reads.Next(receiver.fd, failed);
        ASSERT_NE(got, nullptr) << i;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(got->data), got->length), "datagram " + std::to_string(i));
        EXPECT_EQ(got->from.sin_port, sender.address.sin_port);
        EXPECT_FALSE(got->truncated);
        // HoldsArrivals speaks of the batch, not of the socket. After datagram number kReadBatch
        // it is false although five more wait in the kernel; it is true again after each of the
        // next four and false after the last.
        EXPECT_EQ(reads.HoldsArrivals(), i + 1 != DatagramBatch::kReadBatch && i + 1 != count) << i;
    }
    EXPECT_EQ(reads.Next(receiver.fd, failed), nullptr);
    EXPECT_FALSE(failed);
}

TEST(SealedLayer, TellsEnetDatagramsOfAcknowledgementsAloneFromTheRest) {
    // ENet's acknowledgement is eight bytes: command, channel and sequence number as in every
    // command, then the sequence number being acknowledged (7) and the sent time it echoes
    // (0x1234).
    const uint8_t ack[8] = {ENET_PROTOCOL_COMMAND_ACKNOWLEDGE, 0, 0, 1, 0, 7, 0x12, 0x34};
    const uint8_t ping[4] = {ENET_PROTOCOL_COMMAND_PING | 0x80, 0xFF, 0, 2};  // with its acknowledge flag
    // Builds a datagram as ENet lays it out: the peer field high byte first, so 0x1005 becomes
    // 0x10, 0x05, then two bytes of sent time if the field's flag asks for them, then the commands
    // end to end.
    const auto datagram = [](uint16_t field, std::vector<std::vector<uint8_t>> commands) {
        std::vector<uint8_t> d = {static_cast<uint8_t>(field >> 8), static_cast<uint8_t>(field & 0xFF)};
        if (field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) {
            d.push_back(0x01);
            d.push_back(0x02);
        }
        for (const auto& c : commands)
            d.insert(d.end(), c.begin(), c.end());
        return d;
    };
    const std::vector<uint8_t> a(ack, ack + 8);
    const std::vector<uint8_t> p(ping, ping + 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool valid, acksOnly;
        size_t header;
    };
    const uint16_t peer = 0x1005;  // session 1, peer 5
    // Damage in the header makes a datagram invalid; damage in a command only denies that it is
    // all acknowledgements. The cut acknowledgement has three of its eight bytes and stays valid.
    // In the cut sent time, 0x9005 is 0x1005 with the sent-time flag, which calls for four header
    // bytes where three arrived.
    const Case cases[] = {
        {"one acknowledgement", datagram(peer, {a}), true, true, 2},
        {"three acknowledgements", datagram(peer, {a, a, a}), true, true, 2},
        {"with a sent time", datagram(peer | ENET_PROTOCOL_HEADER_FLAG_SENT_TIME, {a}), true, true, 4},
        {"an acknowledgement and a ping", datagram(peer | ENET_PROTOCOL_HEADER_FLAG_SENT_TIME, {a, p}), true, false, 4},
        {"a ping alone", datagram(peer, {p}), true, false, 2},
        {"compressed", datagram(peer | ENET_PROTOCOL_HEADER_FLAG_COMPRESSED, {a}), true, false, 2},
        {"a header alone", datagram(peer, {}), true, false, 2},
        {"a cut acknowledgement", std::vector<uint8_t>{0x10, 0x05, 1, 0, 0}, true, false, 2},
        {"one byte", std::vector<uint8_t>{0x10}, false, false, 0},
        {"a cut sent time", std::vector<uint8_t>{0x90, 0x05, 1}, false, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EnetDatagram d = ReadEnetDatagram(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(d.valid, c.valid);
        EXPECT_EQ(d.acknowledgementsOnly, c.acksOnly);
        EXPECT_EQ(d.headerBytes, c.header);
        // The peer is compared with the session bits still in it but without the sent-time and
        // compressed flags that some cases add.
        if (c.valid) {
            EXPECT_EQ(d.peer, peer);
        }
    }
}

}  // namespace
}  // namespace rt::net::wire
