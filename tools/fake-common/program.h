#pragma once

#include "options.h"
#include "serve.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <csignal>
#include <filesystem>
#include <memory>

namespace fakeserver {

// What every fake server's main does around its own options and state: the stop signals
// blocked before any thread exists, the application under the server's name, the common
// options beside the server's own, its HTTPS server, and serving until a stop signal.
class Program
{
    // Declared first: built in this order, the signals blocked before the application exists.
    const char *m_name;
    sigset_t m_stopSignals;
    QCoreApplication m_app;

public:
    // `modes` and `messageHelp` as CommonOptions takes them.
    Program(int &argc, char **argv, const char *name, const QString &description,
            const QString &modes, const QString &messageHelp);

    // Reads the command line with the server's `own` options beside the common ones; exits
    // after --help, and with status 1 on an unknown option or a bad port or TLS folder.
    void process(const QList<QCommandLineOption> &own);

    // The starting failure switch (see CommonOptions::readSwitches).
    template <class Switches, class ModeFromName>
    Switches startingSwitches(ModeFromName modeFromName) const
    {
        Switches switches;
        common.readSwitches(parser, switches, modeFromName);
        return switches;
    }
    bool verbose() const { return parser.isSet(common.verbose); }

    // The HTTPS server with the certificate of --tls-dir (or --untrusted), which the program
    // keeps; null once the reason was told on stderr.
    std::unique_ptr<httplib::SSLServer> tlsServer();

    // Listens on the --port and serves until a stop signal (see fakeserver::serve).
    template <class Bound> int serve(httplib::Server &server, Bound bound) const
    {
        return fakeserver::serve(server, m_port, m_stopSignals, m_name, bound);
    }

    const char *name() const { return m_name; }

    QCommandLineParser parser;
    const CommonOptions common;

private:
    int m_port = 0;
    std::filesystem::path m_tlsDir;
    Identity m_identity;
};

} // namespace fakeserver
