// Fake NicePlanet SMGEO server: HTTPS on 127.0.0.1 for the demo and the tests.

#include "platform.h"
#include "tls.h"

#include <httplib.h>

#include <QCommandLineParser>
#include <QCoreApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <pthread.h>

using namespace fakesmgeo;

namespace {

[[noreturn]] void usageError(const QString &message)
{
    std::fprintf(stderr, "fake-smgeo: %s\n", qPrintable(message));
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    // Stop signals go to one waiting thread (blocked before any other thread exists), so the
    // server is stopped outside a signal handler. A dropped peer must not kill the process.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("fake-smgeo");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Fake NicePlanet SMGEO server (HTTPS on 127.0.0.1) for the demo and the tests.\n"
        "The password comes from --password or the environment variable FAKE_SMGEO_PASSWORD.");
    parser.addHelpOption();
    const QCommandLineOption port("port", "Port to listen on; 0 picks a free one.", "N", "0");
    const QCommandLineOption tlsDir("tls-dir",
                                    "Folder of ca.pem, ca.key, server.pem, server.key; "
                                    "whatever is missing is created.",
                                    "DIR");
    const QCommandLineOption untrusted("untrusted",
                                       "Serve with a self-signed certificate that the CA of "
                                       "--tls-dir did not sign.");
    const QCommandLineOption user("user", "E-mail accepted by the authentication.", "U");
    const QCommandLineOption password("password", "Password accepted by the authentication.", "P");
    const QCommandLineOption domain("domain",
                                    "Domain accepted by the authentication "
                                    "(any when not given).",
                                    "D");
    const QCommandLineOption mode("mode",
                                  "Starting switch: normal, refuse, error, garbage, slow, "
                                  "drop, trailing.",
                                  "M", "normal");
    const QCommandLineOption delay("delay", "Delay of the slow switch, in seconds.", "S", "5");
    const QCommandLineOption message("message", "Message of the error switch.", "TEXT");
    const QCommandLineOption verbose("verbose", "Log every request on stderr.");
    parser.addOptions(
        {port, tlsDir, untrusted, user, password, domain, mode, delay, message, verbose});
    parser.process(app);

    bool ok = false;
    const int portNumber = parser.value(port).toInt(&ok);
    if (!ok || portNumber < 0 || portNumber > 65535)
        usageError("--port wants a number from 0 to 65535");
    if (parser.value(tlsDir).isEmpty())
        usageError("--tls-dir is required");

    Credentials credentials;
    credentials.user = parser.value(user);
    credentials.password = parser.isSet(password)
                               ? parser.value(password)
                               : QString::fromLocal8Bit(qgetenv("FAKE_SMGEO_PASSWORD"));
    credentials.domain = parser.value(domain);
    if (credentials.user.isEmpty())
        usageError("--user is required");
    if (credentials.password.isEmpty())
        usageError("give the password with --password or FAKE_SMGEO_PASSWORD");

    Switches switches;
    const auto startMode = modeFromName(parser.value(mode));
    if (!startMode)
        usageError("unknown --mode " + parser.value(mode));
    switches.mode = *startMode;
    switches.delaySeconds = parser.value(delay).toDouble(&ok);
    if (!ok || switches.delaySeconds < 0 || switches.delaySeconds > 600)
        usageError("--delay wants seconds from 0 to 600");
    if (parser.isSet(message))
        switches.message = parser.value(message);

    Identity identity;
    try {
        const std::filesystem::path dir = parser.value(tlsDir).toStdString();
        ensureTlsFiles(dir);
        identity = parser.isSet(untrusted) ? makeUntrustedIdentity() : loadServerIdentity(dir);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fake-smgeo: %s\n", e.what());
        return 1;
    }

    httplib::SSLServer server(identity.cert.get(), identity.key.get());
    if (!server.is_valid()) {
        std::fprintf(stderr, "fake-smgeo: cannot set up TLS with the certificate\n");
        return 1;
    }
    server.set_payload_max_length(32 * 1024 * 1024);
    // Headers and body go out in separate TLS records; Nagle would hold the body back.
    server.set_tcp_nodelay(true);

    Platform platform(credentials, switches, parser.isSet(verbose));
    platform.install(server);

    const int bound = portNumber == 0
                          ? server.bind_to_any_port("127.0.0.1")
                          : (server.bind_to_port("127.0.0.1", portNumber) ? portNumber : -1);
    if (bound <= 0) {
        std::fprintf(stderr, "fake-smgeo: cannot listen on 127.0.0.1:%d\n", portNumber);
        return 1;
    }
    platform.setBaseUrl(QString("https://127.0.0.1:%1").arg(bound));

    std::thread([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
        // A signal that came before the listening loop started finds nothing to stop, and a
        // slow answer still asleep would hold the stop up: neither is worth waiting for.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::_Exit(0);
    }).detach();

    std::printf("listening on 127.0.0.1:%d\n", bound);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
