#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The fake SMGEO server of KOVAL_BIN_DIR for one test program, on a free loopback port,
// stopped when the object goes away.
class FakeSmgeoServer
{
public:
    ~FakeSmgeoServer();

    // Starts it with its certificates in `tlsDir`, accepting `password` (passed in the
    // environment) and the other command-line `arguments` (--user, --domain, ...).
    bool start(const QString &tlsDir, const QString &password, const QStringList &arguments);

    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    QString url(const QString &path) const { return base() + path; }

private:
    QProcess m_process;
    int m_port = 0;
};
