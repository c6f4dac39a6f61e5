/*
 * Builds a self-signed P-256 authority with OpenSSL and issues server certificates signed by its
 * key. Both paths take a key and a half-filled certificate from the helpers, then set the issuer,
 * add extensions and sign last, because the signature covers everything before it. They share one
 * serial counter: the authority gets 1, the issued certificates 2, 3 and so on.
 */
#include "tests/curl/test_tls.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace lumivale::testing {

namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

Key new_key() {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    return key;
}

// The context supplies what `value` alone cannot: "hash" is computed from the key of `cert`, and
// "keyid" is copied from the subject key identifier of `issuer`. X509_add_ext() stores a copy, so
// `ext` is freed here.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

Cert new_cert(EVP_PKEY* key, const std::string& common_name, long serial) {
    Cert cert(X509_new());
    check(cert != nullptr, "certificate");
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Starting an hour back tolerates a clock that is slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1, 0);
    return cert;
}

}  // namespace

TestAuthority::TestAuthority(const std::string& name) {
    self_.key = new_key();
    self_.cert = new_cert(self_.key.get(), name, serial_++);
    X509* c = self_.cert.get();
    X509_set_issuer_name(c, X509_get_subject_name(c));
    add_extension(c, c, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(c, c, NID_key_usage, "critical,keyCertSign,cRLSign");
    add_extension(c, c, NID_subject_key_identifier, "hash");
    // X509_sign() returns the signature's size, or 0 on failure.
    check(X509_sign(c, self_.key.get(), EVP_sha256()) > 0, "sign authority");
}

Identity TestAuthority::issue(const std::string& alt_name) {
    Identity id;
    id.key = new_key();
    id.cert = new_cert(id.key.get(), "test server", serial_++);
    X509* c = id.cert.get();
    X509* ca = self_.cert.get();
    X509_set_issuer_name(c, X509_get_subject_name(ca));
    add_extension(c, ca, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(c, ca, NID_key_usage, "critical,digitalSignature");
    add_extension(c, ca, NID_ext_key_usage, "serverAuth");
    add_extension(c, ca, NID_subject_alt_name, alt_name.c_str());
    add_extension(c, ca, NID_authority_key_identifier, "keyid");
    check(X509_sign(c, self_.key.get(), EVP_sha256()) > 0, "sign server");
    return id;
}

void TestAuthority::write_pem(const std::filesystem::path& file) const {
    BIO* bio = BIO_new_file(file.string().c_str(), "w");
    check(bio != nullptr, "open bundle");
    // The result is kept so that the BIO is freed before check() can throw.
    const bool ok = PEM_write_bio_X509(bio, self_.cert.get()) == 1;
    BIO_free(bio);
    check(ok, "write bundle");
}

}  // namespace lumivale::testing
