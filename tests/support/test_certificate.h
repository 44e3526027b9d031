// A self-signed certificate made by a test, for servers that speak TLS (wss://) to clients told to trust it.
#pragma once

#include <filesystem>

namespace rt::testing {

/// A fresh P-256 key and a self-signed certificate for "localhost" and 127.0.0.1, valid for a day, in a folder of
/// their own under the temporary folder, removed with this object; throws std::runtime_error when OpenSSL or a file
/// fails.
class TestCertificate {
public:
    TestCertificate();
    ~TestCertificate();
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    /// PEM: the certificate, what a client trusts.
    [[nodiscard]] std::filesystem::path Certificate() const { return folder / "cert.pem"; }
    /// PEM: its private key (readable by its owner only).
    [[nodiscard]] std::filesystem::path Key() const { return folder / "key.pem"; }

private:
    std::filesystem::path folder;
};

}  // namespace rt::testing
