// Fake postal-code service (SOAP over HTTPS on 127.0.0.1) for the demo and the tests.

#include "program.h"
#include "service.h"

#include <httplib.h>

#include <QFile>

#include <cstdio>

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
    fakeserver::Program program(
        argc, argv, "fake-cep",
        "Fake postal-code SOAP service (HTTPS on 127.0.0.1) for the demo and the tests.\n"
        "The fixed parts of the access code come from FAKE_CEP_ACCESS_PREFIX,\n"
        "FAKE_CEP_ACCESS_CODE and FAKE_CEP_ACCESS_SUFFIX.",
        "normal, multiref, fault, garbage, slow, drop, error", "Fault text of the fault switch.");
    const QCommandLineOption identity("identity",
                                      "An installation that may call: database name in upper "
                                      "case followed by the company's CNPJ digits (repeat "
                                      "for several).",
                                      "TEXT");
    const QCommandLineOption data("data",
                                  "Tab-separated postal codes to serve instead of the "
                                  "built-in ones.",
                                  "FILE");
    program.process({identity, data});
    const QCommandLineParser &parser = program.parser;

    Access access;
    access.prefix = accessPart("FAKE_CEP_ACCESS_PREFIX");
    access.code = accessPart("FAKE_CEP_ACCESS_CODE");
    access.suffix = accessPart("FAKE_CEP_ACCESS_SUFFIX");
    access.identities = parser.values(identity);
    if (access.identities.isEmpty())
        usageError("give at least one --identity");

    const auto switches = program.startingSwitches<Switches>(modeFromName);

    QList<Address> addresses;
    try {
        QFile file(parser.isSet(data) ? parser.value(data) : QStringLiteral(":/fake-cep/ceps.tsv"));
        if (!file.open(QIODevice::ReadOnly))
            usageError("cannot read " + file.fileName());
        addresses = readAddresses(file.readAll());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", program.name(), e.what());
        return 1;
    }

    const auto server = program.tlsServer();
    if (!server)
        return 1;
    Service service(addresses, access, switches, program.verbose());
    service.install(*server);
    return program.serve(*server, [](int) {});
}
