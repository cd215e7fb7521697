#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// A fake outside service of tools/ (fake-smgeo, fake-cep) run by a test on a free loopback
// port, stopped when the object goes away. Its control and request-log resources are reached
// through the module's own exchange, so the test must trust the service's CA
// (network/extra_ca_file).
class FakeService
{
public:
    FakeService() = default;
    ~FakeService();
    FakeService(const FakeService &) = delete;
    FakeService &operator=(const FakeService &) = delete;

    // Starts KOVAL_BIN_DIR/`program` with `arguments` and "--port 0" and waits for the line
    // that tells its port.
    bool start(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    // fake-smgeo with its certificates in `tlsDir`, accepting `password` (passed in the
    // environment, not on the command line) and the other `arguments` (--user, --domain, ...).
    bool startSmgeo(const QString &tlsDir, const QString &password, const QStringList &arguments);
    void stop();

    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    QString url(const QString &path) const { return base() + path; }
    int port() const { return m_port; }

    // POST /__control with these settings; the switches as they now stand.
    QJsonObject control(const QJsonObject &settings);
    QJsonArray requests();
    void clearRequests();

private:
    QProcess m_process;
    int m_port = 0;
};
