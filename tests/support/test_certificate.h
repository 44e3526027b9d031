// A self-signed certificate made by a test, for servers that speak TLS (wss://) to clients told to trust it.
#pragma once

#include <filesystem>
#include <string>

namespace rt::testing {

struct TestCertificate {
    std::filesystem::path certificate;  ///< PEM: the certificate, what a client trusts
    std::filesystem::path key;          ///< PEM: its private key (mode 0600)
};

/// Writes a fresh P-256 key and a self-signed certificate for "localhost" and 127.0.0.1, valid for a day, into
/// `folder` (cert.pem, key.pem); throws std::runtime_error when OpenSSL or a file fails.
[[nodiscard]] TestCertificate MakeTestCertificate(const std::filesystem::path& folder);

}  // namespace rt::testing
