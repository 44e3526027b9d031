/*
 * Builds a certificate in memory with OpenSSL and stores it and its key as two PEM files. The
 * constructor makes the key, fills in the certificate, signs it, and only then creates the folder
 * and writes into it; the destructor deletes the folder. Check turns a failed step into an
 * exception, and the handles free the OpenSSL objects on the way out.
 */
#include "test_certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace rt::testing {

namespace {

template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using KeyHandle = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using CertificateHandle = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION, X509_EXTENSION_free>>;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what + " failed");
}

// `write` is a PEM writer, which returns 1 on success. A null file is never passed to fclose,
// since unique_ptr skips its deleter then.
void Write(const std::filesystem::path& file, const std::function<int(FILE*)>& write) {
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "w"), std::fclose);
    Check(out != nullptr, "opening a file");
    Check(write(out.get()) == 1, "writing PEM");
}

}  // namespace

TestCertificate::TestCertificate() {
    // Together with the process id this keeps folders apart: process 4242 gets
    // test-certificate-4242-1, then test-certificate-4242-2.
    static int made = 0;
    folder = std::filesystem::temp_directory_path() /
             ("test-certificate-" + std::to_string(getpid()) + "-" + std::to_string(++made));
    KeyHandle key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "making the key");
    CertificateHandle cert(X509_new());
    // Versions count from zero, so 2 means X.509 v3, which extensions need.
    Check(cert && X509_set_version(cert.get(), 2) == 1, "making the certificate");
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Starts a minute in the past, which tolerates a clock slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    Extension names(X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"));
    Check(names && X509_add_ext(cert.get(), names.get(), -1) == 1, "naming the hosts");
    // Has to follow the fields and the extension, because the signature covers them.
    Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing");

    std::filesystem::create_directories(folder);
    // Comes before the key is written, so the key lands in a folder closed to other users.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    Write(Key(), [&](FILE* f) { return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    Write(Certificate(), [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
}

TestCertificate::~TestCertificate() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace rt::testing
