#include "program.h"

#include <httplib.h>

#include <cstdio>
#include <exception>

namespace fakeserver {

Program::Program(int &argc, char **argv, const char *name, const QString &description,
                 const QString &modes, const QString &messageHelp)
    : m_name(name), m_stopSignals(blockStopSignals()), m_app(argc, argv), common(modes, messageHelp)
{
    QCoreApplication::setApplicationName(QString::fromLatin1(name));
    parser.setApplicationDescription(description);
    parser.addHelpOption();
}

void Program::process(const QList<QCommandLineOption> &own)
{
    parser.addOptions(common.all() + own);
    parser.process(m_app);
    m_port = common.port(parser);
    m_tlsDir = common.tlsDir(parser);
}

std::unique_ptr<httplib::SSLServer> Program::tlsServer()
{
    try {
        m_identity = serverIdentity(m_tlsDir, parser.isSet(common.untrusted));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", m_name, e.what());
        return nullptr;
    }
    return fakeserver::tlsServer(m_identity, m_name);
}

} // namespace fakeserver
