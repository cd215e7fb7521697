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
constexpr double kDefaultTotalSeconds = 300;
constexpr double kDefaultMaxAnswerMegabytes = 32;

// A positive number of the setting `key`, else `fallback`.
double positiveSetting(const char *key, double fallback)
{
    bool ok = false;
    const double value = modulesettings::value(QLatin1String(key), fallback).toDouble(&ok);
    return ok && value > 0 ? value : fallback;
}

int toMs(double seconds)
{
    return int(qMin(seconds * 1000.0, double(std::numeric_limits<int>::max())));
}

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
    return toMs(positiveSetting("network/timeout_seconds", kDefaultTimeoutSeconds));
}

int totalTimeoutMs()
{
    return toMs(positiveSetting("network/total_timeout_seconds", kDefaultTotalSeconds));
}

qint64 maxAnswerBytes()
{
    return qint64(positiveSetting("network/max_answer_megabytes", kDefaultMaxAnswerMegabytes) *
                  1024 * 1024);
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
    // The answer comes as it is on the wire. Left to itself the network layer asks for
    // compressed answers and inflates them, and then the size cap below bounds the compressed
    // bytes only: an answer of blanks inflates a thousandfold, filling the memory before the
    // cap is reached. The services' answers are small, so nothing is lost by it.
    if (!req.hasRawHeader("Accept-Encoding"))
        req.setRawHeader("Accept-Encoding", "identity");

    if (scheme == QLatin1String("https")) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        const QString caFile =
            modulesettings::value(QStringLiteral("network/extra_ca_file")).toString();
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

    // Why the exchange was given up, when it was: silent too long, too long in all, or an
    // answer too large to take.
    enum class Cut { None, Idle, Total, TooLarge } cut = Cut::None;
    const auto giveUp = [&cut, reply](Cut why) {
        if (cut == Cut::None)
            cut = why;
        reply->abort();
    };
    const int limit = timeoutMs();
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(limit);
    QObject::connect(&idle, &QTimer::timeout, reply, [&giveUp] { giveUp(Cut::Idle); });
    // Progress either way restarts the clock: a slow upload is not a silent server.
    QObject::connect(reply, &QNetworkReply::uploadProgress, &idle, [&idle] { idle.start(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &idle, [&idle] { idle.start(); });
    // A server that keeps trickling bytes is not silent, yet holds the window: the whole
    // exchange has a limit of its own.
    const int totalLimit = totalTimeoutMs();
    QTimer total;
    total.setSingleShot(true);
    total.setInterval(totalLimit);
    QObject::connect(&total, &QTimer::timeout, reply, [&giveUp] { giveUp(Cut::Total); });
    // The answer is taken as it comes, so that one larger than the cap is refused before it
    // fills the memory; a length announced beyond the cap is refused at once.
    const qint64 cap = maxAnswerBytes();
    // The network layer holds no more of the answer than that either: without a limit it keeps
    // reading a flood into memory while the window waits for its turn to look.
    reply->setReadBufferSize(cap + 1);
    QByteArray body;
    const auto take = [&] {
        if (cut != Cut::None)
            return;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if ((announced.isValid() && announced.toLongLong() > cap) ||
            body.size() + reply->bytesAvailable() > cap) {
            giveUp(Cut::TooLarge);
            return;
        }
        body += reply->readAll();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, take);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);

    if (!reply->isFinished()) {
        InputBlocker blocker;
        const BusyCursor cursor;
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        idle.start();
        total.start();
        loop.exec();
    }
    idle.stop();
    total.stop();
    if (reply->isOpen())
        take();

    HttpResponse r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = body;
    r.timedOut = cut == Cut::Idle || cut == Cut::Total;
    const QString where = shown(url);
    if (cut != Cut::None) {
        r.status = 0;
        r.body.clear();
        if (cut == Cut::Idle)
            r.error = QStringLiteral("Tempo de espera esgotado (%1 s) sem resposta de %2.")
                          .arg(limit / 1000.0)
                          .arg(where);
        else if (cut == Cut::Total)
            r.error = QStringLiteral("Tempo de espera esgotado (%1 s) sem que %2 terminasse "
                                     "de responder.")
                          .arg(totalLimit / 1000.0)
                          .arg(where);
        else
            r.error = QStringLiteral("A resposta de %1 passou do tamanho máximo aceito (%2 MB) "
                                     "e foi abandonada.")
                          .arg(where)
                          .arg(double(cap) / (1024 * 1024));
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
