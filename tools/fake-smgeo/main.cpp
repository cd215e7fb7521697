// Fake NicePlanet SMGEO server: HTTPS on 127.0.0.1 for the demo and the tests.

#include "options.h"
#include "platform.h"
#include "serve.h"

#include <httplib.h>

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

using namespace fakesmgeo;
using fakeserver::Identity;
using fakeserver::usageError;

int main(int argc, char **argv)
{
    const sigset_t stopSignals = fakeserver::blockStopSignals();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("fake-smgeo");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Fake NicePlanet SMGEO server (HTTPS on 127.0.0.1) for the demo and the tests.\n"
        "The password comes from --password or the environment variable FAKE_SMGEO_PASSWORD.");
    parser.addHelpOption();
    const fakeserver::CommonOptions common("normal, refuse, error, garbage, slow, drop, trailing",
                                           "Message of the error switch.");
    const QCommandLineOption user("user", "E-mail accepted by the authentication.", "U");
    const QCommandLineOption password("password", "Password accepted by the authentication.", "P");
    const QCommandLineOption domain("domain",
                                    "Domain accepted by the authentication "
                                    "(any when not given).",
                                    "D");
    parser.addOptions(common.all() + QList<QCommandLineOption>{user, password, domain});
    parser.process(app);
    const int portNumber = common.port(parser);
    const std::filesystem::path tlsDir = common.tlsDir(parser);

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
    common.readSwitches(parser, switches, modeFromName);

    Identity identity;
    try {
        identity = fakeserver::serverIdentity(tlsDir, parser.isSet(common.untrusted));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fake-smgeo: %s\n", e.what());
        return 1;
    }

    const auto server = fakeserver::tlsServer(identity, "fake-smgeo");
    if (!server)
        return 1;
    server->set_payload_max_length(32 * 1024 * 1024);

    Platform platform(credentials, switches, parser.isSet(common.verbose));
    platform.install(*server);

    return fakeserver::serve(*server, portNumber, stopSignals, "fake-smgeo", [&](int bound) {
        platform.setBaseUrl(QString("https://127.0.0.1:%1").arg(bound));
    });
}
