#include "serve.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <pthread.h>

namespace fakeserver {

sigset_t blockStopSignals()
{
    // A dropped peer must not kill the process.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

Identity serverIdentity(const std::filesystem::path &tlsDir, bool untrusted)
{
    ensureTlsFiles(tlsDir);
    return untrusted ? makeUntrustedIdentity() : loadServerIdentity(tlsDir);
}

std::unique_ptr<httplib::SSLServer> tlsServer(const Identity &identity, const char *program)
{
    auto server = std::make_unique<httplib::SSLServer>(identity.cert.get(), identity.key.get());
    if (!server->is_valid()) {
        std::fprintf(stderr, "%s: cannot set up TLS with the certificate\n", program);
        return nullptr;
    }
    // Headers and body go out in separate TLS records; Nagle would hold the body back.
    server->set_tcp_nodelay(true);
    return server;
}

int bindLoopback(httplib::Server &server, int port, const char *program)
{
    const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                                : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        std::fprintf(stderr, "%s: cannot listen on 127.0.0.1:%d\n", program, port);
    return bound;
}

int listenUntilStopped(httplib::Server &server, int port, const sigset_t &stopSignals)
{
    // The server is stopped from a waiting thread, outside any signal handler.
    std::thread([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
        // A signal that came before the listening loop started finds nothing to stop, and a
        // slow answer still asleep would hold the stop up: neither is worth waiting for.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::_Exit(0);
    }).detach();

    std::printf("listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}

} // namespace fakeserver
