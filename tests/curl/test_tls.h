// A certificate authority and server certificates made at test time.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>

namespace lumivale::testing {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

struct Identity {
    Key key;
    Cert cert;
};

class TestAuthority {
public:
    explicit TestAuthority(const std::string& name);
    // A server certificate for `alt_name` ("IP:127.0.0.1", "DNS:other.example").
    Identity issue(const std::string& alt_name);
    // Writes the authority's certificate as PEM: a CA bundle with just it.
    void write_pem(const std::filesystem::path& file) const;

private:
    Identity self_;
    long serial_ = 1;
};

}  // namespace lumivale::testing
