#include "platform/net/httpexchange.h"

#include "platform/app/settings.h"
#include "platform/ui/busycursor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

#include <limits>
#include <memory>

namespace net {

namespace {

constexpr double kDefaultTimeoutSeconds = 120;

// Drops user input to every window while an exchange waits, so that nothing the user does
// can start another action or close the window whose code is waiting. Painting, timers and
// the network go on.
class InputBlocker : public QObject
{
public:
    InputBlocker()
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    ~InputBlocker() override
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            // The window manager's close button; closes by the program itself pass.
            return event->spontaneous();
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

QString shown(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

HttpResponse failure(const QString &text)
{
    HttpResponse r;
    r.error = text;
    return r;
}

} // namespace

int timeoutMs()
{
    bool ok = false;
    double seconds =
        ModuleSettings::value(QStringLiteral("network/timeout_seconds"), kDefaultTimeoutSeconds)
            .toDouble(&ok);
    if (!ok || seconds <= 0)
        seconds = kDefaultTimeoutSeconds;
    return int(qMin(seconds * 1000.0, double(std::numeric_limits<int>::max())));
}

HttpResponse exchange(HttpRequest request)
{
    // Owned here until a reply takes it, so that an early return frees it.
    std::unique_ptr<QHttpMultiPart> multipart(request.multipart);

    const QUrl &url = request.url;
    if (url.isEmpty())
        return failure(QStringLiteral("Endereço do serviço não informado."));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return failure(QStringLiteral("Endereço do serviço inválido: %1").arg(shown(url)));

    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : request.headers) {
        if (multipart && name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            continue;
        req.setRawHeader(name, value);
    }

    if (scheme == QLatin1String("https")) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        const QString caFile =
            ModuleSettings::value(QStringLiteral("network/extra_ca_file")).toString();
        if (!caFile.isEmpty()) {
            const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
            if (extra.isEmpty())
                return failure(
                    QStringLiteral("Arquivo de certificados confiáveis não pôde ser lido: %1")
                        .arg(caFile));
            ssl.addCaCertificates(extra);
        }
        req.setSslConfiguration(ssl);
    }

    QStringList sslErrors;
    bool timedOut = false;
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply *reply = nullptr;
    if (multipart) {
        reply = manager.sendCustomRequest(req, request.method, multipart.get());
        multipart.release()->setParent(reply);
    } else {
        const bool withBody = request.method != "GET" && request.method != "HEAD";
        reply =
            manager.sendCustomRequest(req, request.method, withBody ? request.body : QByteArray());
    }
    std::unique_ptr<QNetworkReply> owner(reply);

    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [&sslErrors](const QList<QSslError> &errors) {
                         for (const QSslError &e : errors)
                             sslErrors << e.errorString();
                     });

    const int limit = timeoutMs();
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(limit);
    QObject::connect(&idle, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    // Progress either way restarts the clock: a slow upload is not a silent server.
    QObject::connect(reply, &QNetworkReply::uploadProgress, &idle, [&idle] { idle.start(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &idle, [&idle] { idle.start(); });

    if (!reply->isFinished()) {
        InputBlocker blocker;
        const BusyCursor cursor;
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        idle.start();
        loop.exec();
    }
    idle.stop();

    HttpResponse r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        r.body = reply->readAll();
    r.timedOut = timedOut;
    const QString where = shown(url);
    if (timedOut) {
        r.status = 0;
        r.body.clear();
        r.error = QStringLiteral("Tempo de espera esgotado (%1 s) sem resposta de %2.")
                      .arg(limit / 1000.0)
                      .arg(where);
    } else if (!sslErrors.isEmpty()) {
        r.error = QStringLiteral("Certificado do servidor %1 não é confiável: %2")
                      .arg(where, sslErrors.join(QStringLiteral("; ")));
    } else if (reply->error() != QNetworkReply::NoError &&
               (r.status == 0 || (r.status >= 200 && r.status <= 299))) {
        // No answer, or one cut short.
        r.error =
            QStringLiteral("Falha na comunicação com %1: %2").arg(where, reply->errorString());
    } else if (r.status < 200 || r.status > 299) {
        const QString reason =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        r.error = QStringLiteral("%1 respondeu com o código HTTP %2%3")
                      .arg(where)
                      .arg(r.status)
                      .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
    } else {
        r.ok = true;
    }
    return r;
}

} // namespace net
