#pragma once

#include <filesystem>
#include <memory>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace fakeserver {

struct X509Free
{
    void operator()(X509 *x) const { X509_free(x); }
};
struct PKeyFree
{
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using PKeyPtr = std::unique_ptr<EVP_PKEY, PKeyFree>;

struct Identity
{
    X509Ptr cert;
    PKeyPtr key;
};

// Makes sure dir holds ca.pem, ca.key, server.pem and server.key, creating whatever is missing
// (or a server certificate that the CA did not sign or that has expired). Throws
// std::runtime_error.
void ensureTlsFiles(const std::filesystem::path &dir);

// The server certificate and key written by ensureTlsFiles.
Identity loadServerIdentity(const std::filesystem::path &dir);

// A self-signed certificate for 127.0.0.1 and localhost, kept in memory: no client trusts it.
Identity makeUntrustedIdentity();

} // namespace fakeserver
