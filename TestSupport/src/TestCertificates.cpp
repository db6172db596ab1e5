/*
 * Makes short-lived X.509 certificates and keys with OpenSSL: a self-signed authority, a server
 * certificate signed by it, and further certificates on request. The first call that needs the
 * authority builds it once for the process, keeps its key in memory and writes its PEM to a new
 * temporary folder, which is removed when the static object is destroyed. Later issues sign with
 * that same key, or with a fresh authority of the same name whose signatures the first one does
 * not verify. A failed key, extension, signature or PEM write throws std::runtime_error.
 */
#include "TestSupport/TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>

namespace TestSupport::TestCertificates {

namespace {

// The free function is part of the type, so a handle is built from the raw pointer alone;
// unique_ptr skips the call for null.
template<typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* value) const { Free(value); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Memory = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

void require(bool condition, const char* what)
{
    if (!condition)
        throw std::runtime_error(std::string("test certificates: cannot ") + what);
}

Key makeKey()
{
    Key key(EVP_EC_gen("P-256"));
    require(key != nullptr, "make a key");
    return key;
}

void addExtension(X509* certificate, X509* issuer, int id, const char* value)
{
    X509V3_CTX context;
    // The context starts uninitialised, and X509V3_set_ctx does not set its database pointer, so
    // this call has to.
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
    require(extension != nullptr, "make an extension");
    // X509_add_ext appends (-1) a copy, so the extension made here is still ours to free.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Without an issuer the result is a self-signed authority; with one it is a server certificate
// that cannot sign others. `issuer` and `issuerKey` go together: both null or both set.
Certificate makeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey,
    const char* subjectAltNames = "IP:127.0.0.1,IP:::1,DNS:localhost")
{
    Certificate certificate(X509_new());
    X509* cert = certificate.get();
    // The version field counts from zero, so 2 means version 3, the one that may carry extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Valid from an hour ago until 24 hours from now, so a clock slightly behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // A self-signed certificate names itself as issuer, so the common name must be in `name`
    // before it is copied here.
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    if (issuer) {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert, signer, NID_subject_alt_name, subjectAltNames);
    } else {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // "hash" digests the public key set above. It must precede the authority identifier: when
    // self-signed, `signer` is this certificate, and "keyid:always" fails if the signer has no key
    // identifier yet.
    addExtension(cert, signer, NID_subject_key_identifier, "hash");
    addExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
    // Signing comes last because the signature covers all the fields and extensions; X509_sign
    // returns the signature's size, or 0 on failure.
    require(X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "sign a certificate");
    return certificate;
}

// `write` must return 1 on success. The bytes are copied with their length, as the memory BIO owns
// the buffer and does not end it with a null.
std::string pem(const std::function<int(BIO*)>& write)
{
    Memory memory(BIO_new(BIO_s_mem()));
    require(write(memory.get()) == 1, "write PEM");
    char* bytes = nullptr;
    long length = BIO_get_mem_data(memory.get(), &bytes);
    return std::string(bytes, static_cast<size_t>(length));
}

struct Authority {
    Key authorityKey;
    Certificate authority;
    std::string authorityPEM;
    std::string serverCertificatePEM;
    std::string serverKeyPEM;
    std::filesystem::path folder;
    std::filesystem::path file;

    Authority()
    {
        authorityKey = makeKey();
        authority = makeCertificate(authorityKey.get(), "Zelvo Test Authority", 1, nullptr, nullptr);
        Key serverKey = makeKey();
        Certificate server = makeCertificate(serverKey.get(), "localhost", 2, authority.get(), authorityKey.get());
        authorityPEM = pem([&](BIO* out) { return PEM_write_bio_X509(out, authority.get()); });
        serverCertificatePEM = pem([&](BIO* out) { return PEM_write_bio_X509(out, server.get()); });
        serverKeyPEM = pem([&](BIO* out) {
            return PEM_write_bio_PrivateKey(out, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
        });

        // mkdtemp replaces the X characters in place, hence the writable string; the unique folder
        // keeps test processes running at once apart.
        std::string pattern = (std::filesystem::temp_directory_path() / "zelvo-test-ca-XXXXXX").string();
        require(mkdtemp(pattern.data()) != nullptr, "make a folder");
        folder = pattern;
        file = folder / "authority.pem";
        std::ofstream(file, std::ios::binary) << authorityPEM;
    }
    ~Authority()
    {
        // With an error code a failed removal is ignored; an exception leaving the destructor
        // would end the process.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

const Authority& authority()
{
    // Built on the first call, also when threads race for it; if the constructor throws, the next
    // call tries again.
    static const Authority made;
    return made;
}

}

IssuedCertificate issue(std::vector<std::string> subjectAltNames, Issuer issuer)
{
    // Incremented before use, so the first issue gets 101, clear of the 1 and 2 used by the shared
    // authority and its server certificate.
    static std::atomic<long> serial { 100 };
    std::string names;
    for (const auto& name : subjectAltNames)
        names += (names.empty() ? "" : ",") + name;
    Key foreignKey;
    Certificate foreign;
    X509* signer = authority().authority.get();
    EVP_PKEY* signerKey = authority().authorityKey.get();
    // Same name and serial as the real authority but another key, so the issuer name matches while
    // the signature does not verify.
    if (issuer == Issuer::foreignAuthority) {
        foreignKey = makeKey();
        foreign = makeCertificate(foreignKey.get(), "Zelvo Test Authority", 1, nullptr, nullptr);
        signer = foreign.get();
        signerKey = foreignKey.get();
    }
    Key key = makeKey();
    Certificate certificate = makeCertificate(key.get(), "localhost", ++serial, signer, signerKey, names.c_str());
    return { pem([&](BIO* out) { return PEM_write_bio_X509(out, certificate.get()); }),
        pem([&](BIO* out) { return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr); }) };
}

const std::filesystem::path& authorityFile() { return authority().file; }
const std::string& authorityPEM() { return authority().authorityPEM; }
const std::string& serverCertificatePEM() { return authority().serverCertificatePEM; }
const std::string& serverKeyPEM() { return authority().serverKeyPEM; }

}
