#include "tls.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace fakeserver {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string &what)
{
    std::string detail;
    if (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        detail = std::string(": ") + buf;
    }
    ERR_clear_error();
    throw std::runtime_error(what + detail);
}

PKeyPtr newKey()
{
    PKeyPtr key(EVP_EC_gen("P-256"));
    if (!key)
        fail("cannot generate a key");
    return key;
}

void addExtension(X509 *cert, X509V3_CTX *ctx, int nid, const char *value)
{
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
    if (!ext)
        fail(std::string("cannot build extension ") + OBJ_nid2sn(nid));
    const int ok = X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
    if (!ok)
        fail(std::string("cannot add extension ") + OBJ_nid2sn(nid));
}

// issuer == nullptr makes the certificate self-signed with its own key.
X509Ptr makeCertificate(EVP_PKEY *subjectKey, const char *commonName, bool isCa, X509 *issuer,
                        EVP_PKEY *issuerKey, long days)
{
    X509Ptr cert(X509_new());
    if (!cert || !X509_set_version(cert.get(), 2))
        fail("cannot create a certificate");

    std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(BN_new(), BN_free);
    if (!serial || !BN_rand(serial.get(), 120, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) ||
        !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())))
        fail("cannot set the serial number");

    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
    if (!X509_set_pubkey(cert.get(), subjectKey))
        fail("cannot set the public key");

    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(
        name, "O", MBSTRING_ASC,
        reinterpret_cast<const unsigned char *>("Fake outside services (test only)"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer ? issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
    addExtension(cert.get(), &ctx, NID_subject_key_identifier, "hash");
    if (isCa) {
        addExtension(cert.get(), &ctx, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        addExtension(cert.get(), &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert.get(), &ctx, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), &ctx, NID_key_usage, "critical,digitalSignature");
        addExtension(cert.get(), &ctx, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), &ctx, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        if (issuer)
            addExtension(cert.get(), &ctx, NID_authority_key_identifier, "keyid:always");
    }
    if (!X509_sign(cert.get(), issuerKey ? issuerKey : subjectKey, EVP_sha256()))
        fail("cannot sign the certificate");
    return cert;
}

// Writes next to the target and renames, so a crash never leaves half a PEM file behind.
template <typename Writer> void writePem(const fs::path &path, mode_t mode, Writer write)
{
    const fs::path tmp = path.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0)
        throw std::runtime_error("cannot write " + tmp.string());
    ::fchmod(fd, mode);
    FILE *f = ::fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        throw std::runtime_error("cannot write " + tmp.string());
    }
    const bool ok = write(f);
    if (std::fclose(f) != 0 || !ok) {
        fs::remove(tmp);
        fail("cannot write " + path.string());
    }
    fs::rename(tmp, path);
}

void writeCert(const fs::path &path, X509 *cert)
{
    writePem(path, 0644, [cert](FILE *f) { return PEM_write_X509(f, cert) == 1; });
}

void writeKey(const fs::path &path, EVP_PKEY *key)
{
    writePem(path, 0600, [key](FILE *f) {
        return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
}

X509Ptr readCert(const fs::path &path)
{
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        throw std::runtime_error("cannot read " + path.string());
    X509Ptr cert(PEM_read_X509(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    if (!cert)
        fail("not a PEM certificate: " + path.string());
    return cert;
}

PKeyPtr readKey(const fs::path &path)
{
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        throw std::runtime_error("cannot read " + path.string());
    PKeyPtr key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    if (!key)
        fail("not a PEM private key: " + path.string());
    return key;
}

bool usableServerCert(const fs::path &dir, X509 *ca)
{
    if (!fs::exists(dir / "server.pem") || !fs::exists(dir / "server.key"))
        return false;
    X509Ptr server = readCert(dir / "server.pem");
    PKeyPtr key = readKey(dir / "server.key");
    EVP_PKEY *caKey = X509_get0_pubkey(ca);
    const bool ok = caKey && X509_verify(server.get(), caKey) == 1 &&
                    X509_check_private_key(server.get(), key.get()) == 1 &&
                    X509_cmp_current_time(X509_get0_notAfter(server.get())) > 0;
    ERR_clear_error();
    return ok;
}

} // namespace

void ensureTlsFiles(const fs::path &dir)
{
    fs::create_directories(dir);

    X509Ptr ca;
    PKeyPtr caKey;
    if (fs::exists(dir / "ca.pem") && fs::exists(dir / "ca.key")) {
        ca = readCert(dir / "ca.pem");
        caKey = readKey(dir / "ca.key");
    } else {
        caKey = newKey();
        ca = makeCertificate(caKey.get(), "Fake outside services test CA", true, nullptr, nullptr,
                             3650);
        writeKey(dir / "ca.key", caKey.get());
        writeCert(dir / "ca.pem", ca.get());
        // A new CA invalidates any server certificate left from an older one.
        fs::remove(dir / "server.pem");
    }

    if (usableServerCert(dir, ca.get()))
        return;
    PKeyPtr key = newKey();
    X509Ptr cert = makeCertificate(key.get(), "127.0.0.1", false, ca.get(), caKey.get(), 825);
    writeKey(dir / "server.key", key.get());
    writeCert(dir / "server.pem", cert.get());
}

Identity loadServerIdentity(const fs::path &dir)
{
    return {readCert(dir / "server.pem"), readKey(dir / "server.key")};
}

Identity makeUntrustedIdentity()
{
    PKeyPtr key = newKey();
    X509Ptr cert = makeCertificate(key.get(), "127.0.0.1", false, nullptr, nullptr, 30);
    return {std::move(cert), std::move(key)};
}

} // namespace fakeserver
