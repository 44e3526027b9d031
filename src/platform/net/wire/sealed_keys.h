// One connection's keys and counters for the sealed layer, and the seal itself.
//
// A datagram is a marker byte, a 7-byte counter and XChaCha20-Poly1305 of the plain bytes with those 8 bytes as
// associated data, under the nonce of 16 zero bytes followed by the 8 header bytes. As the first 16 bytes of every
// nonce are zero, XChaCha20's subkey (HChaCha20 of the key and those bytes) is the same for every datagram of a
// direction: it is made once when the keys are, and each datagram is sealed with ChaCha20-Poly1305 (IETF) under it
// and the 12-byte nonce of 4 zero bytes and the header, which is what XChaCha20-Poly1305 does after its HChaCha20
// step. The bytes on the wire are the same.
#pragma once

#include <enet/enet.h>
#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace rt::net::wire {

inline constexpr uint8_t kSealedMarker = 0xD0;
inline constexpr size_t kSealHeaderBytes = 8;  // marker, 7-byte counter
/// The largest plain datagram ENet sends or takes.
inline constexpr size_t kMaxPlainBytes = ENET_PROTOCOL_MAXIMUM_MTU;

struct SealKeys {
    using Key = std::array<uint8_t, crypto_kx_SESSIONKEYBYTES>;
    Key rx{}, tx{};        // the session keys of each direction, as the key exchange made them
    uint64_t sent = 0;     // last counter used
    uint64_t highest = 0;  // highest counter accepted
    uint64_t window = 0;   // bit i: highest - i was accepted
    bool any = false;

    /// Makes each direction's subkey; call once rx and tx are set.
    void Derive() {
        static_assert(crypto_core_hchacha20_OUTPUTBYTES == crypto_aead_chacha20poly1305_ietf_KEYBYTES);
        const uint8_t zeros[crypto_core_hchacha20_INPUTBYTES] = {};
        crypto_core_hchacha20(rxSub.data(), zeros, rx.data(), nullptr);
        crypto_core_hchacha20(txSub.data(), zeros, tx.data(), nullptr);
    }

    /// Seals `length` plain bytes into `out` (room for length + kSealBytes); returns the sealed length.
    size_t Seal(const uint8_t* plain, size_t length, uint8_t* out) {
        const uint64_t counter = ++sent;
        out[0] = kSealedMarker;
        for (int i = 0; i < 7; ++i)
            out[1 + i] = static_cast<uint8_t>(counter >> (8 * (6 - i)));
        uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES] = {};
        std::memcpy(nonce + sizeof nonce - kSealHeaderBytes, out, kSealHeaderBytes);
        unsigned long long sealed = 0;
        crypto_aead_chacha20poly1305_ietf_encrypt(out + kSealHeaderBytes, &sealed, plain, length, out, kSealHeaderBytes,
                                                  nullptr, nonce, txSub.data());
        return kSealHeaderBytes + static_cast<size_t>(sealed);
    }

    /// Opens a sealed datagram into `plain` (room for kMaxPlainBytes); the length, or nothing when forged or
    /// replayed.
    std::optional<size_t> Open(const uint8_t* data, size_t length, uint8_t* plain) {
        constexpr size_t kSealBytes = kSealHeaderBytes + crypto_aead_chacha20poly1305_ietf_ABYTES;
        if (length < kSealBytes || length - kSealBytes > kMaxPlainBytes || data[0] != kSealedMarker)
            return std::nullopt;
        uint64_t counter = 0;
        for (int i = 0; i < 7; ++i)
            counter = (counter << 8) | data[1 + i];
        if (any && counter <= highest && (highest - counter >= 64 || (window >> (highest - counter)) & 1))
            return std::nullopt;
        uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES] = {};
        std::memcpy(nonce + sizeof nonce - kSealHeaderBytes, data, kSealHeaderBytes);
        unsigned long long opened = 0;
        if (crypto_aead_chacha20poly1305_ietf_decrypt(plain, &opened, nullptr, data + kSealHeaderBytes,
                                                      length - kSealHeaderBytes, data, kSealHeaderBytes, nonce,
                                                      rxSub.data()) != 0)
            return std::nullopt;
        if (!any || counter > highest) {
            const uint64_t shift = any ? counter - highest : 64;
            window = shift >= 64 ? 1 : (window << shift) | 1;
            highest = counter;
            any = true;
        } else {
            window |= uint64_t{1} << (highest - counter);
        }
        return static_cast<size_t>(opened);
    }

private:
    Key rxSub{}, txSub{};
};

}  // namespace rt::net::wire
