// Fake NicePlanet SMGEO server: HTTPS on 127.0.0.1 for the demo and the tests.

#include "platform.h"
#include "program.h"

#include <httplib.h>

using namespace fakesmgeo;
using fakeserver::usageError;

int main(int argc, char **argv)
{
    fakeserver::Program program(
        argc, argv, "fake-smgeo",
        "Fake NicePlanet SMGEO server (HTTPS on 127.0.0.1) for the demo and the tests.\n"
        "The password comes from --password or the environment variable FAKE_SMGEO_PASSWORD.",
        "normal, refuse, error, garbage, slow, drop, trailing", "Message of the error switch.");
    const QCommandLineOption user("user", "E-mail accepted by the authentication.", "U");
    const QCommandLineOption password("password", "Password accepted by the authentication.", "P");
    const QCommandLineOption domain("domain",
                                    "Domain accepted by the authentication "
                                    "(any when not given).",
                                    "D");
    program.process({user, password, domain});
    const QCommandLineParser &parser = program.parser;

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

    const auto switches = program.startingSwitches<Switches>(modeFromName);

    const auto server = program.tlsServer();
    if (!server)
        return 1;
    server->set_payload_max_length(32 * 1024 * 1024);

    Platform platform(credentials, switches, program.verbose());
    platform.install(*server);

    return program.serve(*server, [&](int bound) {
        platform.setBaseUrl(QString("https://127.0.0.1:%1").arg(bound));
    });
}
