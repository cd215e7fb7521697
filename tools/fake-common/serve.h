#pragma once

#include <csignal>
#include <filesystem>
#include <memory>

#include "httpfwd.h"
#include "tls.h"

namespace fakeserver {

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread and ignores SIGPIPE; call it first
// in main, before any thread exists, so every later thread inherits the mask and the stop
// signals reach serve()'s waiting thread only.
sigset_t blockStopSignals();

// The certificate to serve with: the server certificate of `tlsDir` (its CA and certificate
// are made when missing), or with `untrusted` a self-signed one no client trusts. Throws
// std::runtime_error.
Identity serverIdentity(const std::filesystem::path &tlsDir, bool untrusted);

// An HTTPS server with that certificate, answering without Nagle's delay; null (with the
// reason on stderr under `program`) when TLS cannot be set up with it.
std::unique_ptr<httplib::SSLServer> tlsServer(const Identity &identity, const char *program);

int bindLoopback(httplib::Server &server, int port, const char *program);
int listenUntilStopped(httplib::Server &server, int port, const sigset_t &stopSignals);

// Listens on 127.0.0.1:`port` (0 picks a free port), prints "listening on 127.0.0.1:PORT" on
// stdout and serves until a stop signal arrives. `bound` runs with the port before the line
// is printed. Returns the process's exit status; failures are told on stderr under `program`.
template <class Bound>
int serve(httplib::Server &server, int port, const sigset_t &stopSignals, const char *program,
          Bound bound)
{
    const int actual = bindLoopback(server, port, program);
    if (actual <= 0)
        return 1;
    bound(actual);
    return listenUntilStopped(server, actual, stopSignals);
}

} // namespace fakeserver
