#include "fakesmgeoserver.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

FakeSmgeoServer::~FakeSmgeoServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool FakeSmgeoServer::start(const QString &tlsDir, const QString &password,
                            const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FAKE_SMGEO_PASSWORD"), password);
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(qEnvironmentVariable("KOVAL_BIN_DIR") + QStringLiteral("/fake-smgeo"),
                    QStringList{"--port", "0", "--tls-dir", tlsDir} + arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    QDeadlineTimer deadline(20000);
    while (!m_process.canReadLine() && !deadline.hasExpired() &&
           m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(200);
    const auto match = QRegularExpression(QStringLiteral(R"(^listening on 127\.0\.0\.1:(\d+)$)"))
                           .match(QString::fromUtf8(m_process.readLine()).trimmed());
    m_port = match.hasMatch() ? match.captured(1).toInt() : 0;
    return m_port > 0;
}
