#include "fakeservice.h"

#include "platform/net/httpexchange.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

FakeService::~FakeService()
{
    stop();
}

bool FakeService::start(const QString &program, const QStringList &arguments,
                        const QProcessEnvironment &environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(qEnvironmentVariable("KOVAL_BIN_DIR") + u'/' + program,
                    arguments + QStringList{QStringLiteral("--port"), QStringLiteral("0")});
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

bool FakeService::startSmgeo(const QString &tlsDir, const QString &password,
                             const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FAKE_SMGEO_PASSWORD"), password);
    return start(QStringLiteral("fake-smgeo"), QStringList{QStringLiteral("--tls-dir"), tlsDir} + arguments,
                 env);
}

void FakeService::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

QJsonObject FakeService::control(const QJsonObject &settings)
{
    net::HttpRequest r;
    r.method = "POST";
    r.url = QUrl(base() + QStringLiteral("/__control"));
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    r.body = QJsonDocument(settings).toJson();
    const net::HttpResponse answer = net::exchange(r);
    if (!answer.ok)
        qWarning("control: %s", qPrintable(answer.error));
    return QJsonDocument::fromJson(answer.body).object();
}

QJsonArray FakeService::requests()
{
    net::HttpRequest r;
    r.url = QUrl(base() + QStringLiteral("/__requests"));
    return QJsonDocument::fromJson(net::exchange(r).body).array();
}

void FakeService::clearRequests()
{
    net::HttpRequest r;
    r.method = "DELETE";
    r.url = QUrl(base() + QStringLiteral("/__requests"));
    net::exchange(r);
}
