/*
 * Runs a fake web service as a separate server and talks to it over real HTTPS, checking the
 * answers, states and failures a client has to cope with. One server is started before the first
 * test and shared by the test functions, so a test can meet what an earlier one left there. The
 * helpers turn their arguments into an Exchange, send() runs it and blocks until the reply ends,
 * and the Answer carries error, status and body back to the checks. Most resources under /api/v1
 * need the token of a login first, while the paths that begin with two underscores steer the
 * server, feed it or show its log. After each test the server goes back to its normal mode.
 */
#include "fakeservice.h"

#include <QtTest>

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

namespace {

// The server is started with these same three values, so only a login built from them is accepted.
// The rows with capitals in authentication_data need letters in the user and the password, or they
// would merely repeat the accepted row.
const QString kUser = QStringLiteral("compras@frigorifico.test");
const QString kPassword = QStringLiteral("senha-so-de-teste");
const QString kDomain = QStringLiteral("frigorifico");

// These check the shape only: digits in the right places pass, so 2025-99-99 10:00:00 would match
// too. The first wants year first plus a time, the second a bare date such as 02/03/2025.
const QRegularExpression kPlatformDate(QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$)"));
const QRegularExpression kDayFirstDate(QStringLiteral(R"(^\d{2}/\d{2}/\d{4}$)"));

// Members that each monitoring record has to carry. The test asks for their presence alone, so one
// that holds null still passes.
const char *const kMonitoringMembers[] = {"situacao",
                                          "id",
                                          "biomas",
                                          "latitude",
                                          "longitude",
                                          "coordenadas_alteradas",
                                          "tipo_monitoramento",
                                          "data_monitoramento",
                                          "analista",
                                          "anotacoes",
                                          "status",
                                          "latitudeDecimal",
                                          "longitudeDecimal",
                                          "id_smba",
                                          "nao_teve_comercializacao",
                                          "data_cadastro_partida",
                                          "user_alteracao_partida",
                                          "blockChainHash",
                                          "analise_cartografica_complemento",
                                          "analise_cartografica_parecer",
                                          "PDF",
                                          "parecer"};

// The transport error and the HTTP status are kept apart because a reply can end without any HTTP
// answer; status is then 0 and body is empty.
struct Answer
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;

    // A body that is no JSON, or is a list, gives an empty object instead of a failure. Checks
    // therefore read value("error").toBool(true), so that a missing member counts as an error.
    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
    // Likewise empty for anything but a list; at(0) on it then yields an undefined value, and the
    // comparison that follows fails without a crash.
    QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
};

// Left at its defaults except for the url, this is a plain GET without a token, which is how the
// tests fetch the PDFs.
struct Exchange
{
    // Has no effect when multipart is set: a form is always posted.
    QByteArray method = "GET";
    QString url;
    QByteArray body;
    // Goes out as the X-Token header; when empty, the header is left out altogether.
    QByteArray token;
    int timeoutMs = 20000;
    // The pointer is dead once send() returns, so an Exchange that is sent again needs a new form
    // first.
    QHttpMultiPart *multipart = nullptr; // taken over by the exchange
};

// One exchange on its own manager and connection, trusting caFile besides the system roots.
Answer send(const Exchange &x, const QString &caFile)
{
    // Local to the call, so no connection or TLS session kept by an earlier manager can hide a
    // certificate problem: each exchange does its own handshake.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(x.url)};
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // Changes a copy of the default configuration, so the extra CA holds for this request and not
    // for the whole process. The file is read anew on each call; if it yields no certificate, the
    // server's own certificate is not accepted.
    ssl.addCaCertificates(QSslCertificate::fromPath(caFile));
    request.setSslConfiguration(ssl);
    // When the time runs out the request is aborted, which still emits finished(), so the loop
    // below ends for a server that never answers.
    request.setTransferTimeout(x.timeoutMs);
    if (!x.token.isEmpty())
        request.setRawHeader("X-Token", x.token);

    QNetworkReply *reply = nullptr;
    if (x.multipart) {
        reply = manager.post(request, x.multipart);
        // The upload reads from the form while it runs, so the form must live as long as the
        // reply. As its child it is also freed by the delete below.
        x.multipart->setParent(reply);
    } else {
        // Only custom bodies are marked as JSON here; for a form the manager itself sets the
        // content type, with the boundary that separates the parts.
        if (x.method != "GET")
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        reply = manager.sendCustomRequest(request, x.method, x.body);
    }
    // If the reply has already finished, its signal has passed and the loop would wait forever.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Without an HTTP answer the status attribute is an invalid variant, which toInt() turns into
    // 0. An aborted reply may be closed, and reading a closed device only yields a warning, hence
    // the isOpen() test.
    Answer answer{reply->error(),
                  reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  reply->isOpen() ? reply->readAll() : QByteArray()};
    // Comes after the body was copied into the answer and before the manager goes. A direct delete
    // will do, as no signal handler of the reply is running at this point.
    delete reply;
    return answer;
}

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// only fills the rows for the test it is named after, which then runs once per row.
class tst_FakeSmgeo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void authentication_data();
    void authentication();
    void tokenRequired_data();
    void tokenRequired();
    void monitoringMovesThroughStates();
    void steering_data();
    void steering();
    void seededRequests_data();
    void seededRequests();
    void seedingKeepsKnownRequests();
    void duplicateRancher();
    void documentUpload();
    void switches_data();
    void switches();
    void slowAnswer();
    void switchNarrowedToPath();
    void requestLogShowsWhatWasSent();
    void untrustedCertificateRefused();

private:
    // The server's start puts the file there, so the path is of use only after initTestCase.
    QString caFile() const { return m_tls.filePath("ca.pem"); }
    Answer call(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                const QByteArray &token = {});
    Answer authenticate(const QString &email, const QString &password, const QString &domain);
    QByteArray login();
    void setSwitch(const QJsonObject &settings);
    Answer seed(const QByteArray &body);
    QHttpMultiPart *upload(const QByteArray &content);

    // Declared before m_server and so destroyed after it: the folder with the certificates is not
    // removed while the server object still exists.
    QTemporaryDir m_tls;
    FakeService m_server;
};

// Sends one JSON request to the shared server with the default timeout. Its result is not checked
// here, so each caller has to look at status or body itself.
Answer tst_FakeSmgeo::call(const QByteArray &method, const QString &path, const QJsonObject &body,
                           const QByteArray &token)
{
    Exchange x;
    x.method = method;
    x.url = m_server.url(path);
    // A GET goes out without a body. Other methods always send an object, which is {} when the
    // caller gives none, as for the DELETE of the log.
    x.body = method == "GET" ? QByteArray() : json(body);
    x.token = token;
    return send(x, caFile());
}

// A null password leaves the member out of the request, while an empty but non-null one would be
// sent as "". The row without a password member depends on that difference.
Answer tst_FakeSmgeo::authenticate(const QString &email, const QString &password,
                                   const QString &domain)
{
    QJsonObject body{{"email", email}, {"dominio", domain}};
    if (!password.isNull())
        body.insert("senha", password);
    return call("POST", "/api/v1/autenticacao", body);
}

// Logs in anew on each call and gives an empty token when the answer holds none, whether it was
// refused or unreadable. The switch tests use the empty result as their check. Each call also adds
// an entry to the request log.
QByteArray tst_FakeSmgeo::login()
{
    return authenticate(kUser, kPassword, kDomain).object().value("X-Token").toString().toUtf8();
}

// Needs no token. The server echoes the mode it took, which shows that the switch is on before the
// test goes on. A failed comparison marks the running test as failed but returns only from this
// helper, so the caller's next lines still run.
void tst_FakeSmgeo::setSwitch(const QJsonObject &settings)
{
    Exchange x;
    x.method = "POST";
    x.url = m_server.url("/__control");
    x.body = json(settings);
    const Answer a = send(x, caFile());
    QCOMPARE(a.status, 200);
    QCOMPARE(a.object().value("mode").toString(), settings.value("mode").toString());
}

// Takes raw bytes rather than a QJsonObject because the resource expects a list, and because the
// test of refused input has to send bodies of the wrong form.
Answer tst_FakeSmgeo::seed(const QByteArray &body)
{
    Exchange x;
    x.method = "POST";
    x.url = m_server.url("/__solicitacoes");
    x.body = body;
    return send(x, caFile());
}

// Builds the form in the order that documentUpload later finds in the log: pecuarista, descricao,
// file. The result has no owner until send() makes it a child of the reply.
QHttpMultiPart *tst_FakeSmgeo::upload(const QByteArray &content)
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // A file name is what turns a field into a file part: it adds the filename to the disposition
    // and marks the content as PDF. Fields without one are plain text.
    auto field = [multipart](const QByteArray &name, const QByteArray &value,
                             const QByteArray &filename = {}) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=\"" + name + "\"";
        if (!filename.isEmpty()) {
            disposition += "; filename=\"" + filename + "\"";
            part.setHeader(QNetworkRequest::ContentTypeHeader, "application/pdf");
        }
        part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        // The part keeps the bytes itself, so content need not outlive the call, as a device set
        // as the body would.
        part.setBody(value);
        multipart->append(part);
    };
    field("pecuarista", "1001");
    field("descricao", "Matrícula do imóvel");
    field("file", content, "matricula.pdf");
    return multipart;
}

// If a check fails here, Qt Test runs none of the test functions, so they may rely on a started
// server and a readable CA file.
void tst_FakeSmgeo::initTestCase()
{
    QVERIFY(m_tls.isValid());
    QVERIFY2(m_server.startSmgeo(m_tls.path(), kPassword, {"--user", kUser, "--domain", kDomain}),
             "fake-smgeo did not start");
    for (const char *name : {"ca.pem", "ca.key", "server.pem", "server.key"})
        QVERIFY2(QFile::exists(m_tls.filePath(name)), name);
    // The six permission bits of group and others. A key with mode 0600 leaves none of them set
    // and passes; with 0640 ReadGroup remains and the check fails.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Only the two private keys are held to this; the certificates may be readable by anyone.
    for (const char *key : {"ca.key", "server.key"})
        QVERIFY2(!(QFile::permissions(m_tls.filePath(key)) & others), key);
}

// Qt Test calls this after each data row, not just after each function. Otherwise a mode such as
// drop or garbage would still be on for the next row and break its login.
void tst_FakeSmgeo::cleanup()
{
    setSwitch({{"mode", "normal"}});
}

void tst_FakeSmgeo::authentication_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("accepted") << kUser << kPassword << kDomain << true;
    // Together with the row of the password in capitals this fixes the rule: case does not matter
    // in the e-mail, but it does in the password.
    QTest::newRow("e-mail in capitals") << kUser.toUpper() << kPassword << kDomain << true;
    QTest::newRow("wrong password") << kUser << "senha-errada" << kDomain << false;
    QTest::newRow("password in capitals") << kUser << kPassword.toUpper() << kDomain << false;
    QTest::newRow("wrong user") << "outro@frigorifico.test" << kPassword << kDomain << false;
    QTest::newRow("wrong domain") << kUser << kPassword << "outro" << false;
    // The null string travels through the row unchanged, and authenticate() then drops the member.
    QTest::newRow("no password member") << kUser << QString() << kDomain << false;
}

void tst_FakeSmgeo::authentication()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, domain);
    QFETCH(bool, accepted);

    const Answer a = authenticate(email, password, domain);
    // Refusals travel in a normal answer: the client drops the body of an HTTP error.
    QCOMPARE(a.status, 200);
    // The refusal text is the same whichever value was wrong or absent, so a client cannot tell
    // from it which one to correct.
    const QJsonObject o = a.object();
    if (accepted) {
        QVERIFY(
            QRegularExpression("^[0-9a-f]{48}$").match(o.value("X-Token").toString()).hasMatch());
    } else {
        QVERIFY(!o.contains("X-Token"));
        QCOMPARE(o.value("message").toString(), QStringLiteral("Usuário ou senha inválidos!"));
    }
}

void tst_FakeSmgeo::tokenRequired_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<int>("status");

    QTest::newRow("no token") << QByteArray() << 401;
    QTest::newRow("unknown token") << QByteArray("0123456789abcdef") << 401;
    // The word login is a marker, not a token: the test replaces it with one it has just got from
    // the server.
    QTest::newRow("token of a login") << QByteArray("login") << 200;
}

void tst_FakeSmgeo::tokenRequired()
{
    QFETCH(QByteArray, token);
    QFETCH(int, status);
    if (token == "login")
        token = login();

    // No request 7001 is set up first, since only the status counts: a valid token gets 200
    // whatever the record holds.
    const Answer a = call("GET", "/api/v1/monitoramento/7001", {}, token);
    QCOMPARE(a.status, status);
    if (status == 401) {
        QCOMPARE(a.object().value("error").toBool(), true);
        QVERIFY(!a.object().value("message").toString().isEmpty());
    }
}

// Consulting a request is what moves it on. It is created in state 0, the first consultation shows
// 1, the second 2, and the third still 2, because 2 is final.
void tst_FakeSmgeo::monitoringMovesThroughStates()
{
    const QByteArray token = login();
    const Answer created = call("POST", "/api/v1/solicitacao",
                                {{"pecuarista", "1001"},
                                 {"propriedade", "55001"},
                                 {"unidade_origem", "10"},
                                 {"prioridade", "1"},
                                 {"observacoes", ""}},
                                token);
    const QJsonObject o = created.object();
    QCOMPARE(o.value("error").toBool(true), false);
    // The new id comes as a JSON number, although the paths below need it as text.
    QVERIFY(o.value("insert_id").isDouble());
    QCOMPARE(o.value("status_solicitacao").toString(), QStringLiteral("0"));
    QVERIFY(kPlatformDate.match(o.value("data_solicitacao").toString()).hasMatch());
    QVERIFY(o.value("data_conclusao").isNull());
    const QString id = QString::number(o.value("insert_id").toInt());

    // Keeps the record from the first round in state 2, so that the second one can prove that a
    // finished answer no longer changes.
    QJsonObject firstAnswered;
    for (const QString state : {"1", "2", "2"}) {
        const QJsonObject request =
            call("GET", "/api/v1/solicitacao/" + id, {}, token).array().at(0).toObject();
        QCOMPARE(request.value("status_solicitacao").toString(), state);
        QCOMPARE(request.value("prioridade").toString(), QStringLiteral("1"));
        const Answer monitoring = call("GET", "/api/v1/monitoramento/" + id, {}, token);
        // While the request is in analysis, the monitoring resource answers with an empty list and
        // not with an error, and there is no conclusion date yet.
        if (state == "1") {
            QVERIFY(request.value("data_conclusao").isNull());
            QCOMPARE(monitoring.array().size(), 0);
            continue;
        }
        QVERIFY(kPlatformDate.match(request.value("data_conclusao").toString()).hasMatch());
        QCOMPARE(monitoring.array().size(), 1);
        const QJsonObject record = monitoring.array().at(0).toObject();
        for (const char *member : kMonitoringMembers)
            QVERIFY2(record.contains(QLatin1String(member)), member);
        QCOMPARE(record.value("situacao").toString(), QStringLiteral("1"));
        QVERIFY(kDayFirstDate.match(record.value("data_monitoramento").toString()).hasMatch());
        QVERIFY(!record.value("parecer").toString().isEmpty());
        // Looks at the raw bytes, because the parser turns \/ into / and the escaped form would be
        // gone. The parsed value below must then hold no backslash.
        QVERIFY(monitoring.body.contains(R"("PDF":"https:\/\/127.0.0.1:)"));
        const QString pdf = record.value("PDF").toString();
        QVERIFY(!pdf.contains('\\'));
        QVERIFY(firstAnswered.isEmpty() || firstAnswered == record);
        firstAnswered = record;

        // The link from the record is fetched as it stands, without a token.
        Exchange x;
        x.url = pdf;
        QVERIFY(send(x, caFile()).body.startsWith("%PDF-"));
    }
}

// In these rows the last two digits of the key decide the outcome: 92 gives an alert, 93 a block,
// 97 and 98 insufficient data, 99 a refusal. The key is a property id or, in the last row, the CAR
// of a property registered first.
void tst_FakeSmgeo::steering_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("knownProperty");
    QTest::addColumn<QString>("finalState");
    QTest::addColumn<QString>("situacao"); // empty: no monitoring record
    QTest::addColumn<QString>("parecer");  // null: none

    const QString carBlocked = "PA-1500602-0123456789ABCDEF0123456789ABCD93";
    QTest::newRow("released") << "55001" << false << "2"
                              << "1"
                              << "Propriedade sem restrições socioambientais. Compra liberada.";
    QTest::newRow("alert") << "55092" << false << "2"
                           << "2"
                           << "Alerta: supressão de vegetação nativa após 22/07/2008 no "
                              "perímetro do CAR.";
    QTest::newRow("blocked") << "55093" << false << "2"
                             << "3"
                             << "Bloqueado: sobreposição com área embargada pelo IBAMA.";
    // State 3 ends without a monitoring record; what sets this row apart from the next is the
    // opinion on the request itself.
    QTest::newRow("insufficient with opinion")
        << "55097" << false << "3"
        << ""
        << "Dados insuficientes: o CAR informado não possui geometria válida.";
    QTest::newRow("insufficient without opinion") << "55098" << false << "3"
                                                  << "" << QString();
    // The empty final state means that the request is not even created, so the test stops after
    // checking the refusal.
    QTest::newRow("refused") << "55099" << false << ""
                             << "" << QString();
    QTest::newRow("CAR of a known property") << carBlocked << true << "2"
                                             << "3"
                                             << "Bloqueado: sobreposição com área embargada "
                                                "pelo IBAMA.";
}

void tst_FakeSmgeo::steering()
{
    QFETCH(QString, key);
    QFETCH(bool, knownProperty);
    QFETCH(QString, finalState);
    QFETCH(QString, situacao);
    QFETCH(QString, parecer);

    const QByteArray token = login();
    QString property = key;
    // Registers the CAR and then asks by the id the server gave the new property, so the outcome
    // has to be looked up through the property's CAR.
    if (knownProperty) {
        const QJsonObject inserted =
            call("POST", "/api/v1/propriedade", {{"car", key}, {"descricao", "Fazenda"}}, token)
                .object();
        QCOMPARE(inserted.value("error").toBool(true), false);
        property = QString::number(inserted.value("insert_id").toInt());
    }
    const QJsonObject created = call("POST", "/api/v1/solicitacao",
                                     {{"pecuarista", "1001"},
                                      {"propriedade", property},
                                      {"unidade_origem", "10"},
                                      {"prioridade", "0"},
                                      {"observacoes", "teste"}},
                                     token)
                                    .object();
    if (finalState.isEmpty()) {
        QCOMPARE(created.value("error").toBool(), true);
        QVERIFY(!created.value("message").toString().isEmpty());
        QVERIFY(!created.contains("insert_id"));
        return;
    }
    const QString id = QString::number(created.value("insert_id").toInt());
    QJsonObject request;
    // Two consultations take a new request from 0 through 1 to its final state; only the last
    // answer is kept.
    for (int i = 0; i < 2; ++i)
        request = call("GET", "/api/v1/solicitacao/" + id, {}, token).array().at(0).toObject();
    QCOMPARE(request.value("status_solicitacao").toString(), finalState);
    // Compared apart from the text, since toString() gives an empty string for null as well.
    // isNull() is false for an absent member, so a request without an opinion must still carry the
    // member, as null.
    QCOMPARE(request.value("parecer").isNull(), parecer.isNull());
    QCOMPARE(request.value("parecer").toString(), parecer);

    const QJsonArray monitoring = call("GET", "/api/v1/monitoramento/" + id, {}, token).array();
    // Holds in both directions: a record must exist when the row names a situacao and must not
    // exist when it names none.
    QCOMPARE(monitoring.isEmpty(), situacao.isEmpty());
    if (!situacao.isEmpty())
        QCOMPARE(monitoring.at(0).toObject().value("situacao").toString(), situacao);
}

// The states count from the seeded one: a request seeded with 0 shows 1 and then 2, while one
// seeded with 1 shows its final state at once. Each row has its own id, because an id the server
// already knows would not count as added.
void tst_FakeSmgeo::seededRequests_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("car");
    QTest::addColumn<QStringList>("states"); // after each consultation
    QTest::addColumn<QString>("situacao");   // empty: no monitoring record

    QTest::newRow("open") << "79003" << "0" << "2107" << "" << QStringList{"1", "2", "2"} << "1";
    QTest::newRow("in analysis") << "79004" << "1" << "2112" << "" << QStringList{"2", "2"} << "1";
    QTest::newRow("steered by the property id")
        << "79009" << "0" << "2197" << "" << QStringList{"1", "3"} << "";
    // The property id 2101 alone is not one of the steering endings used here; the CAR ending in
    // 93 is what leads to situacao 3.
    QTest::newRow("steered by the CAR") << "79011" << "1" << "2101"
                                        << "PA-1500602-0123456789ABCDEF0123456789ABCD93"
                                        << QStringList{"2"} << "3";
}

void tst_FakeSmgeo::seededRequests()
{
    QFETCH(QString, id);
    QFETCH(QString, state);
    QFETCH(QString, property);
    QFETCH(QString, car);
    QFETCH(QStringList, states);
    QFETCH(QString, situacao);

    const QJsonObject request{{"id", id},
                              {"status_solicitacao", state},
                              {"propriedade", property},
                              {"pecuarista", "1103"},
                              {"unidade_origem", "KOV-MAB"},
                              {"car", car},
                              {"data_solicitacao", "2025-03-02 10:10:00"}};
    // The resource takes a list, even for a single request.
    const Answer a = seed(QJsonDocument(QJsonArray{request}).toJson());
    QCOMPARE(a.status, 200);
    QCOMPARE(a.object().value("added").toInt(), 1);

    const QByteArray token = login();
    QJsonObject consulted;
    for (const QString &expected : states) {
        consulted = call("GET", "/api/v1/solicitacao/" + id, {}, token).array().at(0).toObject();
        QCOMPARE(consulted.value("status_solicitacao").toString(), expected);
    }
    // Property and date come back as they were seeded, so consulting changes the state without
    // replacing the data that came with the request.
    QCOMPARE(consulted.value("propriedade").toString(), property);
    QCOMPARE(consulted.value("data_solicitacao").toString(), QStringLiteral("2025-03-02 10:10:00"));
    const QJsonArray monitoring = call("GET", "/api/v1/monitoramento/" + id, {}, token).array();
    QCOMPARE(monitoring.isEmpty(), situacao.isEmpty());
    if (!situacao.isEmpty())
        QCOMPARE(monitoring.at(0).toObject().value("situacao").toString(), situacao);
}

void tst_FakeSmgeo::seedingKeepsKnownRequests()
{
    const QByteArray token = login();
    // Gives the id of the new request, or 0 if the answer holds none.
    const auto newRequest = [&] {
        return call("POST", "/api/v1/solicitacao",
                    {{"pecuarista", "1001"},
                     {"propriedade", "55001"},
                     {"unidade_origem", "10"},
                     {"prioridade", "0"},
                     {"observacoes", ""}},
                    token)
            .object()
            .value("insert_id")
            .toInt();
    };
    const int made = newRequest();
    // Moves the request from 0 to 1, so that the server's state differs from the 0 in the seed
    // below.
    call("GET", "/api/v1/solicitacao/" + QString::number(made), {}, token);

    // What this server knows wins over what a database still holds; ids go on above the seeds.
    const QJsonArray seeds{
        QJsonObject{{"id", QString::number(made)}, {"status_solicitacao", "0"}},
        QJsonObject{{"id", 88001}, {"status_solicitacao", "0"}, {"propriedade", "2107"}}};
    const Answer a = seed(QJsonDocument(seeds).toJson());
    QCOMPARE(a.object().value("added").toInt(), 1);
    QCOMPARE(a.object().value("kept").toInt(), 1);
    // This consultation tells the two outcomes apart: from the kept state 1 it leads to 2, whereas
    // a seed that had replaced the request would put it back to 0 and show 1.
    QCOMPARE(call("GET", "/api/v1/solicitacao/" + QString::number(made), {}, token)
                 .array()
                 .at(0)
                 .toObject()
                 .value("status_solicitacao")
                 .toString(),
             QStringLiteral("2"));
    // One above the highest seeded id, 88001. The exact number holds only as long as no earlier
    // test creates or seeds a request with a higher id.
    QCOMPARE(newRequest(), 88002);

    // Only open requests with numeric ids, in a list.
    for (const QByteArray &bad :
         {QByteArray(R"([{"id": "79003", "status_solicitacao": "2"}])"),
          QByteArray(R"([{"id": "A-1", "status_solicitacao": "0"}])"),
          QByteArray(R"({"id": "79003", "status_solicitacao": "0"})")}) {
        // Each body breaks one rule: a finished state, an id that is no number, an object in place
        // of a list. Unlike a refused login, this comes as HTTP 400, and send() still reads the
        // message from the body.
        const Answer refused = seed(bad);
        QCOMPARE(refused.status, 400);
        QVERIFY(!refused.object().value("message").toString().isEmpty());
    }
}

void tst_FakeSmgeo::duplicateRancher()
{
    const QByteArray token = login();
    const QJsonObject first =
        call("POST", "/api/v1/pecuarista",
             {{"nome", "João da Silva"}, {"cpf_cnpj", "123.456.789-09"}}, token)
            .object();
    QCOMPARE(first.value("error").toBool(true), false);
    const QString id = QString::number(first.value("insert_id").toInt());

    // The same person with other punctuation is the same rancher.
    const QJsonObject again = call("POST", "/api/v1/pecuarista",
                                   {{"nome", "João da Silva"}, {"cpf_cnpj", "12345678909"}}, token)
                                  .object();
    // A duplicate is reported as an error, yet it carries the existing record in dados, so a
    // client can go on with that id. There the id is text, while insert_id was a number.
    QCOMPARE(again.value("error").toBool(), true);
    const QJsonObject existing = again.value("dados").toArray().at(0).toObject();
    QCOMPARE(existing.value("id").toString(), id);
    QVERIFY(!existing.value("status").toString().isEmpty());

    const Answer found =
        call("POST", "/api/v1/pecuarista/consulta", {{"cpf", "123.456.789-09"}}, token);
    QCOMPARE(found.array().at(0).toObject().value("id").toString(), id);
    const Answer missing =
        call("POST", "/api/v1/pecuarista/consulta", {{"cpf", "987.654.321-00"}}, token);
    // A search without a match answers with the bare word false and not with an empty list, so the
    // raw body is compared.
    QCOMPARE(missing.body, QByteArray("false"));
}

void tst_FakeSmgeo::documentUpload()
{
    const QByteArray token = login();
    const QByteArray content = "%PDF-1.4\n% matricula\n";
    // The method stays at GET, but the form makes send() post it.
    Exchange x;
    x.url = m_server.url("/api/v1/pecuarista/arquivo");
    x.token = token;
    x.multipart = upload(content);
    const Answer first = send(x, caFile());
    QCOMPARE(first.object().value("error").toBool(true), false);
    QVERIFY(first.body.contains(R"("url":"https:\/\/127.0.0.1:)"));
    const int id = first.object().value("insert_id").toInt();
    QVERIFY(id > 0);

    Exchange fetch;
    fetch.url = first.object().value("url").toString();
    // The stored file is served without a token and must match the upload byte for byte.
    QCOMPARE(send(fetch, caFile()).body, content);

    Exchange log;
    log.url = m_server.url("/__requests");
    // The log is not cleared first, so the loop runs to the end and keeps the form of the latest
    // upload.
    QJsonArray form;
    for (const QJsonValue &entry : QJsonDocument::fromJson(send(log, caFile()).body).array())
        if (entry["path"] == "/api/v1/pecuarista/arquivo")
            form = entry["form"].toArray();
    QStringList names;
    for (const QJsonValue &part : form)
        names << part["name"].toString();
    QCOMPARE(names, QStringList({"pecuarista", "descricao", "file"}));
    QCOMPARE(form.at(1)["value"].toString(), QStringLiteral("Matrícula do imóvel"));
    QCOMPARE(form.at(2)["filename"].toString(), QStringLiteral("matricula.pdf"));

    // The first form was deleted along with its reply, so the repeat needs a new one with the same
    // content.
    x.multipart = upload(content);
    const QJsonObject again = send(x, caFile()).object();
    QCOMPARE(again.value("error").toBool(true), false);
    // Sending the same document twice is no error: the first id comes back, this time inside dados
    // and not at the top level.
    QCOMPARE(again.value("dados").toObject().value("insert_id").toInt(), id);
}

void tst_FakeSmgeo::switches_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("json");     // the text up to the last "}" is a JSON object
    QTest::addColumn<bool>("trailing"); // text follows the last "}"
    QTest::addColumn<bool>("token");
    QTest::addColumn<QString>("message");

    // Only this mode passes on the text given to the switch; refuse answers with its own message
    // although the test sends the same settings.
    QTest::newRow("error") << "error" << 200 << true << false << false << "Sistema em manutenção";
    QTest::newRow("refuse") << "refuse" << 200 << true << false << false
                            << "Usuário ou senha inválidos!";
    QTest::newRow("garbage") << "garbage" << 200 << false << false << false << "";
    // The login itself succeeds here; a client has to cut off what follows the object before it
    // can parse the token.
    QTest::newRow("trailing") << "trailing" << 200 << true << true << true
                              << "Autenticado com sucesso!";
    // The connection ends without an HTTP answer, hence status 0 and nothing to parse.
    QTest::newRow("drop") << "drop" << 0 << false << false << false << "";
}

void tst_FakeSmgeo::switches()
{
    QFETCH(QString, mode);
    QFETCH(int, status);
    // Hides the json() helper inside this function.
    QFETCH(bool, json);
    QFETCH(bool, trailing);
    QFETCH(bool, token);
    QFETCH(QString, message);

    setSwitch({{"mode", mode}, {"message", "Sistema em manutenção"}});
    const Answer a = authenticate(kUser, kPassword, kDomain);
    QCOMPARE(a.status, status);
    // No return is needed here: with an empty body end becomes 0, nothing parses, and the checks
    // below expect just that from the row.
    if (status == 0) {
        QVERIFY(a.error != QNetworkReply::NoError);
        QVERIFY(a.body.isEmpty());
    }
    // Position just after the last brace, or 0 when there is none, as lastIndexOf() then gives -1.
    // For {"a":1}xyz it is 7 in a body of 10 bytes: the first 7 parse and trailing is true.
    const qsizetype end = a.body.lastIndexOf('}') + 1;
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(a.body.left(end), &error).object();
    QCOMPARE(error.error == QJsonParseError::NoError && end > 0, json);
    QCOMPARE(end > 0 && end < a.body.size(), trailing);
    QCOMPARE(!o.value("X-Token").toString().isEmpty(), token);
    QCOMPARE(o.value("message").toString(), message);
}

// The delay is in seconds and the client's limit in milliseconds: 3 s is well over 300 ms, so the
// first login is cut off before any status arrives. With 0.2 s the ordinary limit of 20000 ms
// leaves ample time.
void tst_FakeSmgeo::slowAnswer()
{
    setSwitch({{"mode", "slow"}, {"delay", 3}});
    Exchange impatient;
    impatient.method = "POST";
    impatient.url = m_server.url("/api/v1/autenticacao");
    impatient.body = json({{"email", kUser}, {"senha", kPassword}, {"dominio", kDomain}});
    impatient.timeoutMs = 300;
    const Answer cut = send(impatient, caFile());
    QCOMPARE(cut.status, 0);
    QVERIFY(cut.error != QNetworkReply::NoError);

    setSwitch({{"mode", "slow"}, {"delay", 0.2}});
    QVERIFY(!login().isEmpty());
}

void tst_FakeSmgeo::switchNarrowedToPath()
{
    setSwitch({{"mode", "garbage"}, {"path", "/api/v1/gta"}});
    // The login lies outside the narrowed path and must still work; the gta call below gets the
    // garbage, which starts as an HTML page.
    const QByteArray token = login();
    QVERIFY(!token.isEmpty());
    const Answer gta = call("POST", "/api/v1/gta", {{"numero", "123"}}, token);
    QVERIFY(gta.body.startsWith("<html>"));

    // A change without a path acts on every resource again.
    setSwitch({{"mode", "garbage"}});
    // An unreadable answer holds no token, so an empty result shows that the login is affected
    // again.
    QVERIFY(login().isEmpty());
}

void tst_FakeSmgeo::requestLogShowsWhatWasSent()
{
    // Empties the log, so that the size and positions below do not depend on earlier tests. The
    // list then holds just the login and the monitoring call; this request is not in it.
    QCOMPARE(call("DELETE", "/__requests").status, 200);
    const QByteArray token = login();
    QCOMPARE(call("GET", "/api/v1/monitoramento/7001", {}, token).status, 200);

    const QJsonArray log = call("GET", "/__requests").array();
    QCOMPARE(log.size(), 2);
    const QJsonObject auth = log.at(0).toObject();
    QCOMPARE(auth.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(auth.value("path").toString(), QStringLiteral("/api/v1/autenticacao"));
    QCOMPARE(auth["headers"]["Content-Type"].toString(), QStringLiteral("application/json"));
    // The log stores the body as text, which has to be parsed a second time to reach its members.
    const QJsonObject sent =
        QJsonDocument::fromJson(auth.value("body").toString().toUtf8()).object();
    QCOMPARE(sent.value("email").toString(), kUser);
    // The password is masked in the log, and the check below makes sure it appears nowhere else in
    // the body. The token, by contrast, is logged in full.
    QCOMPARE(sent.value("senha").toString(), QStringLiteral("***"));
    QVERIFY(!auth.value("body").toString().contains(kPassword));

    const QJsonObject get = log.at(1).toObject();
    QCOMPARE(get.value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(get.value("path").toString(), QStringLiteral("/api/v1/monitoramento/7001"));
    QCOMPARE(get["headers"]["X-Token"].toString().toUtf8(), token);
    QCOMPARE(get.value("status").toInt(), 200);
}

void tst_FakeSmgeo::untrustedCertificateRefused()
{
    // Read before the second server starts, to compare with the file afterwards.
    QFile ca(caFile());
    QVERIFY(ca.open(QIODevice::ReadOnly));
    const QByteArray caBefore = ca.readAll();
    ca.close();

    // A server of its own, gone at the end of the function, so the shared one keeps its
    // certificate and goes on serving.
    FakeService untrusted;
    QVERIFY(untrusted.startSmgeo(m_tls.path(), kPassword,
                            {"--user", kUser, "--domain", kDomain, "--untrusted"}));
    Exchange x;
    x.method = "POST";
    x.url = untrusted.url("/api/v1/autenticacao");
    x.body = json({{"email", kUser}, {"senha", kPassword}, {"dominio", kDomain}});
    const Answer a = send(x, caFile());
    // The client trusts the same ca.pem as in the other tests, so the refusal is due to the
    // certificate this server presents. It comes during the handshake, before any login data could
    // be sent.
    QCOMPARE(a.error, QNetworkReply::SslHandshakeFailedError);
    QVERIFY(a.body.isEmpty());

    // A second server on the same folder keeps the CA that clients already trust.
    QVERIFY(ca.open(QIODevice::ReadOnly));
    QCOMPARE(ca.readAll(), caBefore);
}

// Creates a QCoreApplication, which the network classes and the event loop in send() need, but no
// GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_FakeSmgeo)
#include "tst_fakesmgeo.moc"
