// Fake postal-code service (SOAP over HTTPS on 127.0.0.1) for the demo and the tests.

#include "options.h"
#include "serve.h"
#include "service.h"

#include <httplib.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>

using namespace fakecep;
using fakeserver::usageError;

namespace {

// A fixed part of the access code, from the environment only: a command line is visible to
// every local user.
QString accessPart(const char *variable)
{
    const QString value = qEnvironmentVariable(variable).trimmed();
    if (value.isEmpty())
        usageError(QStringLiteral("set %1 (a fixed part of the access code)").arg(variable));
    return value;
}

} // namespace

int main(int argc, char **argv)
{
    const sigset_t stopSignals = fakeserver::blockStopSignals();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("fake-cep");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Fake postal-code SOAP service (HTTPS on 127.0.0.1) for the demo and the tests.\n"
        "The fixed parts of the access code come from FAKE_CEP_ACCESS_PREFIX,\n"
        "FAKE_CEP_ACCESS_CODE and FAKE_CEP_ACCESS_SUFFIX.");
    parser.addHelpOption();
    const fakeserver::CommonOptions common("normal, multiref, fault, garbage, slow, drop, error",
                                           "Fault text of the fault switch.");
    const QCommandLineOption identity("identity",
                                      "An installation that may call: database name in upper "
                                      "case followed by the company's CNPJ digits (repeat "
                                      "for several).",
                                      "TEXT");
    const QCommandLineOption data("data",
                                  "Tab-separated postal codes to serve instead of the "
                                  "built-in ones.",
                                  "FILE");
    parser.addOptions(common.all() + QList<QCommandLineOption>{identity, data});
    parser.process(app);
    const int portNumber = common.port(parser);
    const std::filesystem::path tlsDir = common.tlsDir(parser);

    Access access;
    access.prefix = accessPart("FAKE_CEP_ACCESS_PREFIX");
    access.code = accessPart("FAKE_CEP_ACCESS_CODE");
    access.suffix = accessPart("FAKE_CEP_ACCESS_SUFFIX");
    access.identities = parser.values(identity);
    if (access.identities.isEmpty())
        usageError("give at least one --identity");

    Switches switches;
    common.readSwitches(parser, switches, modeFromName);

    QList<Address> addresses;
    fakeserver::Identity certificate;
    try {
        QFile file(parser.isSet(data) ? parser.value(data) : QStringLiteral(":/fake-cep/ceps.tsv"));
        if (!file.open(QIODevice::ReadOnly))
            usageError("cannot read " + file.fileName());
        addresses = readAddresses(file.readAll());
        certificate = fakeserver::serverIdentity(tlsDir, parser.isSet(common.untrusted));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fake-cep: %s\n", e.what());
        return 1;
    }

    const auto server = fakeserver::tlsServer(certificate, "fake-cep");
    if (!server)
        return 1;
    Service service(addresses, access, switches, parser.isSet(common.verbose));
    service.install(*server);
    return fakeserver::serve(*server, portNumber, stopSignals, "fake-cep", [](int) {});
}
