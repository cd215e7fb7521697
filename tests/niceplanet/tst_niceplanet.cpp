/*
 * Runs tNicePlanetAPI against a fake HTTPS service and compares what comes out in several places:
 * the returned record, the dialog shown, the rows of koval_mat.integracao_log and the requests the
 * service received. Before a test the interface row in the database is pointed at the service, a
 * new DataModule_Library is attached to the same database, and the service goes back to normal
 * mode. A test then sets what differs, through control() for the service's behaviour or steer()
 * for the property's platform id, and has to do so before it calls the client. Limits and modes
 * are put back after the test.
 */
#include "niceplanet/niceplanetapi.h"
#include "windowtest.h"
#include "niceplanet/niceplanetjson.h"
#include "platform/app/dialogs.h"
#include "platform/app/settings.h"
#include "platform/error.h"
#include "platform/net/httpexchange.h"
#include "session/datamodule.h"
#include "fakeservice.h"
#include "scripteddialogs.h"
#include "testdatabase.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

// The NicePlanet client against the fake SMGEO server and a test database: requests,
// consultations, the insert family, uploads, the integration log and the failures of the
// exchange itself.
namespace {

// The expected log texts spell this address out again, so changing it here alone breaks those
// comparisons.
const QString kUser = QStringLiteral("integracao@koval.com.br");
// The service is started with this password and initTest writes it to the interface row, so both
// sides agree. cleanupTest searches the log for it, which needs a text that cannot turn up there
// by chance.
const QString kPassword = QStringLiteral("senha-de-teste-smgeo");
// The client uses this one text for the success dialog and for mensagem_retorno in the log. The
// smessage of the returned record stays empty on success.
const QString kSucesso = QStringLiteral("Operação realizada com sucesso!");
const QString kCarAlvo =
    QStringLiteral("PA-1504208-BA3AFEB67A5093C89F168A3DD8BF2742"); // property 1

// logRows() fills this by position, so the order of the members has to follow the order of the
// columns in its select.
struct LogRow
{
    // The number of the called resource, as the tests expect it: 1 authentication, 5 new request,
    // 6 and 7 the two steps of a consultation, 8 rancher, 9 property, 10 link, 11 GTA, 12 NFe, 13
    // change of a rancher, 17 rancher's file.
    int recurso;
    QString identificador, chave, situacao, envio, retorno, mensagem;
};

// Counts its paints, to see that a waiting window still paints.
class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// QJsonObject keeps its keys sorted and not in the order written, so this suits objects of one
// key, or comparisons where the order does not matter.
QString json(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

class tst_NicePlanet : public WindowTest
{
    Q_OBJECT
public:
    // The tests depend on a database of their own: missingResource deletes resources without
    // restoring them, and newRequest expects exactly two log rows without clearing the log first.
    tst_NicePlanet() : WindowTest(OwnDatabase::PerTest) { leaveErrorsToTheModule(); }


private slots:

    void newRequest();
    void failedNewRequest_data();
    void failedNewRequest();
    void consultation();
    void consultationWithoutMonitoring_data();
    void consultationWithoutMonitoring();
    void verdict_data();
    void verdict();
    void dateRule_data();
    void dateRule();
    void insertExistingRancher();
    void insertWithEmptyKey();
    void insertAndChange_data();
    void insertAndChange();
    void changeReturnsCallersKey();
    void upload_data();
    void upload();
    void listarPecuarista_data();
    void listarPecuarista();
    void listarPropriedadeWithToken();
    void missingResource_data();
    void missingResource();
    void untrustedCertificate();
    void silentServerTimesOut();

private:
    // These three are plain virtual functions and not slots, so QtTest does not take them for
    // tests; they are reached through the base class.
    void initCase() override;
    void initTest() override;
    void cleanupTest() override;
    // A mode given with a path affects that endpoint alone. With an empty path, or none, it
    // already strikes the authentication, which is the first request of an operation.
    QJsonObject control(const QJsonObject &settings);
    QJsonArray requests();
    QList<LogRow> logRows();
    // Empties the table only. The requests kept by the fake service are cleared separately, with
    // clearRequests().
    void clearLog() { db().exec(QStringLiteral("delete from koval_mat.integracao_log")); }
    QString car(int property);
    void steer(int property, const QString &platformId);
    // A new request for `property` and the consultations that bring it to its final state.
    TMonitoramento requestAndConsult(int property, TMonitoramento *created = nullptr);

    // Declared before m_server because members are destroyed in reverse order: the service goes
    // first and the directory it was started with goes after it.
    QTemporaryDir m_tls;
    FakeService m_server;
};

QJsonObject tst_NicePlanet::control(const QJsonObject &settings)
{
    return m_server.control(settings);
}

QJsonArray tst_NicePlanet::requests()
{
    return m_server.requests();
}

// A failed query gives a warning and an empty list, so the caller's check of the size fails and
// the reason is in the output.
QList<LogRow> tst_NicePlanet::logRows()
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("host")));
    // Sorting by the key of the log returns the rows in the order they were written. The tests
    // rely on it when they take the first row for the authentication and the last one for the
    // operation.
    if (!q.exec(QStringLiteral(
            "select id_integracao_recurso, identificador, chave, situacao, json_envio, "
            "json_retorno, mensagem_retorno from koval_mat.integracao_log order by "
            "id_integracao_log")))
        qWarning("log: %s", qPrintable(q.lastError().text()));
    QList<LogRow> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                     q.value(6).toString()});
    return rows;
}

// Lets the data tables name a property by its number, while the client wants the CAR as well as
// that number.
QString tst_NicePlanet::car(int property)
{
    return db()
        .exec(QStringLiteral("select numero_car from koval_pec.propriedade_rural "
                              "where id_propriedade_rural = %1")
                   .arg(property))
        .toString();
}

// Gives the property another id on the platform, by which the fake service picks its answer:
// 55093, for example, ends as blocked and 55097 as closed without monitoring. It has to run before
// the new request is made.
void tst_NicePlanet::steer(int property, const QString &platformId)
{
    db().exec(QStringLiteral("update koval_pec.propriedade_rural set codigo_fazenda_integracao "
                              "= '%1' where id_propriedade_rural = %2")
                   .arg(platformId)
                   .arg(property));
}

TMonitoramento tst_NicePlanet::requestAndConsult(int property, TMonitoramento *created)
{
    // One client serves all three calls, with the dialog flag false, so no answer to a dialog has
    // to be prepared.
    tNicePlanetAPI api(DataModule_Library->Database1);
    const TMonitoramento nova = api.obterMonitoramento(car(property), "KOV-MAB", "0", "", false,
                                                       "0", "", QString::number(property));
    if (created)
        *created = nova;
    TMonitoramento m;
    // The first consultation finds the request still under analysis and the second one gets the
    // final answer, so the result of the first is overwritten. The id from the new request must
    // not be empty, because an empty id asks for another new request instead of a consultation.
    for (int i = 0; i < 2; ++i)
        m = api.obterMonitoramento(car(property), "KOV-MAB", "0", nova.idSolicitacao, false, "0",
                                   " ", QString::number(property));
    return m;
}

void tst_NicePlanet::initCase()
{
    QVERIFY(m_tls.isValid());
    QVERIFY2(m_server.startSmgeo(m_tls.path(), kPassword, {"--user", kUser, "--domain", "koval"}),
             "fake-smgeo did not start");
    // Makes the client accept the certificate of the fake service. Without it the exchanges would
    // end as in untrustedCertificate. The setting is not taken back between tests, since they all
    // talk to the same service.
    modulesettings::setOverride(QStringLiteral("network/extra_ca_file"),
                                m_tls.filePath(QStringLiteral("ca.pem")));
}

void tst_NicePlanet::initTest()
{
    db().connect(QStringLiteral("host"));
    // The address of the running service and the password are written again for each test, because
    // the database is a new one and untrustedCertificate changes the address.
    db().exec(QStringLiteral("update koval_mat.integracao_api set url = '%1', senha = '%2'")
                   .arg(m_server.base(), kPassword));
    // The client is built on the Database1 of this global object. The test owns it: it is created
    // here, attached to the connection opened above, and deleted in cleanupTest.
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1->attach(QStringLiteral("host"));
    control({{"mode", "normal"}});
    // Comes last so that requests() starts empty and a test can count the requests of its own
    // calls.
    m_server.clearRequests();
}

void tst_NicePlanet::cleanupTest()
{
    // No log, message or file of the client may hold the password.
    for (const LogRow &row : logRows())
        QVERIFY(!(row.envio + row.retorno + row.mensagem + row.chave).contains(kPassword));
    // failedNewRequest and silentServerTimesOut lower these limits. Left in place, they would make
    // later tests give up after 1.5 s.
    modulesettings::setOverride(QStringLiteral("network/timeout_seconds"), QVariant());
    modulesettings::setOverride(QStringLiteral("network/total_timeout_seconds"), QVariant());
    modulesettings::setOverride(QStringLiteral("network/max_answer_megabytes"), QVariant());
    control({{"mode", "normal"}});
    // The log was read before this point, and the clients that use Database1 are local to the
    // tests and already gone.
    delete DataModule_Library;
    DataModule_Library = nullptr;
}

void tst_NicePlanet::newRequest()
{
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    dialogs->clear(); // what this part shows
    // The answer is prepared before the call, because the dialog comes up while the call is still
    // running.
    dialogs->expect(QMessageBox::Ok);
    tNicePlanetAPI api(DataModule_Library->Database1);
    // An empty fourth argument asks for a new request. The "0" before it is the order number and
    // turns up as "OC 0" in the log, true allows the dialog, and the next "1" is sent as
    // "prioridade". The last "1" is the property, whose platform ids 1101 and 2101 the client
    // looks up itself.
    const TMonitoramento m =
        api.obterMonitoramento(kCarAlvo, "KOV-MAB", "0", "", true, "1", "Lote de março", "1");

    QVERIFY2(QRegularExpression("^\\d+$").match(m.idSolicitacao).hasMatch(),
             qPrintable(m.smessage));
    QCOMPARE(m.status_solicitacao, QStringLiteral("0"));
    QCOMPARE(m.status_solicitacao_descricao, QStringLiteral("Em Aberto"));
    QCOMPARE(m.status_servico, QStringLiteral("ATIVO"));
    QVERIFY(m.smessage.isEmpty());
    QVERIFY(!m.data_conclusao.isValid());
    QCOMPARE(dialogs->shown().size(), 1);
    QCOMPARE(dialogs->shown().at(0).kind, Dialogs::Kind::Information);
    QCOMPARE(dialogs->shown().at(0).text, kSucesso);

    const QList<LogRow> log = logRows();
    // One row for the authentication and one for the request, in that order.
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].recurso, 1);
    QCOMPARE(log[0].chave, QStringLiteral("OC 0"));
    QCOMPARE(log[0].identificador, QStringLiteral("OC - 0"));
    QCOMPARE(log[0].situacao, QStringLiteral("Executada"));
    // The service needs the real password, but the log shows asterisks in its place; the other
    // fields stay as they were sent.
    QCOMPARE(log[0].envio,
             QStringLiteral(
                 R"({"email":"integracao@koval.com.br","senha":"******","dominio":"koval"})"));
    QVERIFY(log[0].retorno.contains("X-Token"));
    // The name of the token field may stay in the logged answer, its value may not: a run of 48
    // hexadecimal digits would be the token itself.
    QVERIFY(!QRegularExpression("[0-9a-f]{48}").match(log[0].retorno).hasMatch());

    QCOMPARE(log[1].recurso, 5);
    // After a success the key of the row is the id the platform gave. When the request fails there
    // is no such id and the key stays "OC 0", as failedNewRequest expects.
    QCOMPARE(log[1].chave, "idSolicitacao: " + m.idSolicitacao);
    QCOMPARE(log[1].identificador, QStringLiteral("Ordem Compra Gado - 0"));
    QCOMPARE(log[1].situacao, QStringLiteral("Executada"));
    QCOMPARE(log[1].mensagem, kSucesso);
    // Used for the log and for the body received by the service, so the log has to repeat what was
    // sent character by character, with the fields in this order.
    const QString sent = QStringLiteral(
        R"({"pecuarista":"1101","propriedade":"2101","unidade_origem":"KOV-MAB","prioridade":"1","observacoes":"Lote de março"})");
    QCOMPARE(log[1].envio, sent);

    // The date as the platform wrote it, read by the date rule.
    const QJsonObject answer = QJsonDocument::fromJson(log[1].retorno.toUtf8()).object();
    // toInt() gives 0 for a JSON string, so this also requires the answer to hold the id as a
    // number, while the record holds it as text.
    QCOMPARE(QString::number(answer.value("insert_id").toInt()), m.idSolicitacao);
    QCOMPARE(m.data_solicitacao, QDateTime::fromString(answer.value("data_solicitacao").toString(),
                                                       "yyyy-MM-dd hh:mm:ss"));
    QVERIFY(m.data_solicitacao.isValid());

    const QJsonArray wire = requests();
    QCOMPARE(wire.size(), 2);
    QCOMPARE(wire[0]["path"].toString(), QStringLiteral("/api/v1/autenticacao"));
    QCOMPARE(wire[0]["headers"]["Content-Type"].toString(), QStringLiteral("application/json"));
    // Undefined means the header is absent, which an empty text would not show. The first request
    // cannot carry a token, since it is the one that fetches it.
    QVERIFY(wire[0]["headers"]["X-Token"].isUndefined());
    QCOMPARE(wire[1]["method"].toString(), QStringLiteral("POST"));
    QCOMPARE(wire[1]["path"].toString(), QStringLiteral("/api/v1/solicitacao"));
    QCOMPARE(wire[1]["body"].toString(), sent);
    QVERIFY(!wire[1]["headers"]["X-Token"].toString().isEmpty());
    // Answers come uncompressed, so that the size cap counts what was sent: a compressed flood
    // of blanks would inflate past the cap inside the network layer.
    for (const QJsonValue &request : wire)
        QCOMPARE(request["headers"]["Accept-Encoding"].toString(), QStringLiteral("identity"));
}

void tst_NicePlanet::failedNewRequest_data()
{
    QTest::addColumn<int>("property");
    QTest::addColumn<bool>("withCar");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message"); // "~" first: the message contains the rest
    // 0 when the client stops before any exchange, 1 when the authentication gets no answer and
    // only the request's own row is written, 2 when the authentication was answered, even by a
    // refusal.
    QTest::addColumn<int>("logRecords");

    QTest::newRow("no CAR") << 1 << false << "normal"
                            << ""
                            << "Monitoramento Propriedade Rural - "
                               "CAR não Informado"
                            << 0;
    QTest::newRow("platform refuses")
        << 37 << true << "normal"
        << ""
        << "Propriedade sem cadastro ativo no SMGEO. Solicitação não registrada." << 2;
    QTest::newRow("property without platform id")
        << 4 << true << "normal"
        << ""
        << "Propriedade Rural não encontrado para este domínio!" << 2;
    // %car stands for the CAR of property 21, which the test reads from the database and puts in
    // before comparing.
    QTest::newRow("property without rancher id")
        << 21 << true << "normal"
        << ""
        << "Vínculo não localizado para a propriedade CAR %car" << 2;
    QTest::newRow("credentials refused") << 1 << true << "refuse"
                                         << ""
                                         << "Usuário ou senha inválidos!" << 2;
    QTest::newRow("platform error") << 1 << true << "error"
                                    << "/api/v1/solicitacao"
                                    << "Sistema em manutenção" << 2;
    QTest::newRow("garbage answer") << 1 << true << "garbage"
                                    << "/api/v1/solicitacao"
                                    << "~Resposta do SMGEO não é JSON válido" << 2;
    // The port of the service follows the colon, so the text is compared up to there and marked
    // with "~".
    QTest::newRow("connection dropped") << 1 << true << "drop"
                                        << "/api/v1/solicitacao"
                                        << "~Falha na comunicação com https://127.0.0.1:" << 2;
    // Same mode as the row above but without a path, so the break comes one step earlier: the
    // message gets the authentication prefix and one log row is missing.
    QTest::newRow("authentication dropped")
        << 1 << true << "drop"
        << ""
        << "~Autenticação SMGEO - Falha na comunicação com https://127.0.0.1:" << 1;
    // Never silent for long, yet never done: the total limit (1.5 s here) ends it.
    QTest::newRow("answer trickles") << 1 << true << "trickle"
                                     << "/api/v1/solicitacao"
                                     << "~Tempo de espera esgotado (1.5 s) sem que "
                                        "https://127.0.0.1:"
                                     << 2;
    QTest::newRow("answer without end") << 1 << true << "huge"
                                        << "/api/v1/solicitacao"
                                        << "~passou do tamanho máximo aceito (1 MB) e foi "
                                           "abandonada."
                                        << 2;
}

void tst_NicePlanet::failedNewRequest()
{
    QFETCH(int, property);
    QFETCH(bool, withCar);
    QFETCH(QString, mode);
    QFETCH(QString, path);
    QFETCH(QString, message);
    QFETCH(int, logRecords);

    const QString propertyCar = withCar ? car(property) : QString();
    message.replace("%car", propertyCar);
    // The flood is ended by the cap alone: a loaded machine can take longer than the trickle's
    // 1.5 s to receive the first megabyte.
    modulesettings::setOverride(QStringLiteral("network/total_timeout_seconds"),
                                mode == u"huge" ? 60.0 : 1.5);
    modulesettings::setOverride(QStringLiteral("network/max_answer_megabytes"), 1);
    // The values go in together for every row, although a mode need not use them all: the message
    // belongs to the "error" mode and the delay to the slow answer.
    control({{"mode", mode},
             {"path", path},
             {"message", "Sistema em manutenção"},
             {"delay", 0.05}});
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    dialogs->clear(); // what this part shows
    dialogs->expect(QMessageBox::Ok);
    tNicePlanetAPI api(DataModule_Library->Database1);
    QElapsedTimer clock;
    clock.start();
    const TMonitoramento m = api.obterMonitoramento(propertyCar, "KOV-MAB", "0", "", true, "0", "",
                                                    QString::number(property));
    // Not held for the idle time-out (120 s), nor until a flood ends.
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));

    if (message.startsWith('~'))
        QVERIFY2(m.smessage.contains(message.mid(1)), qPrintable(m.smessage));
    else
        QCOMPARE(m.smessage, message);
    // The record repeats the failure in status_servico, so code that reads just that field gets
    // the reason too.
    QCOMPARE(m.status_servico, m.smessage);
    // "3" is also the state of a request the platform closed without monitoring. The empty
    // idSolicitacao below tells that here no request was registered.
    QCOMPARE(m.status_solicitacao, QStringLiteral("3"));
    QCOMPARE(m.status_monitoramento, QStringLiteral("0"));
    QVERIFY(m.idSolicitacao.isEmpty());
    QVERIFY(m.status_solicitacao_descricao.isEmpty());
    QVERIFY(m.status_monitoramento_descricao.isEmpty());
    QCOMPARE(dialogs->shown().size(), 1);
    QCOMPARE(dialogs->shown().at(0).kind, Dialogs::Kind::Warning);
    QCOMPARE(dialogs->shown().at(0).text, m.smessage);

    const QList<LogRow> log = logRows();
    QCOMPARE(log.size(), logRecords);
    // The last row describes the request even if the authentication was what failed, hence "Ordem
    // Compra Gado - 0" and not the "OC - 0" of an authentication row.
    if (logRecords > 0) {
        QCOMPARE(log.last().chave, QStringLiteral("OC 0"));
        QCOMPARE(log.last().identificador, QStringLiteral("Ordem Compra Gado - 0"));
        QCOMPARE(log.last().situacao, QStringLiteral("Falha"));
        QCOMPARE(log.last().mensagem, m.smessage);
    }
}

void tst_NicePlanet::consultation()
{
    TMonitoramento nova;
    {
        // Each step has a client of its own, so nothing can carry over from one step to the next
        // except the id of the request, as when the user comes back later.
        tNicePlanetAPI api(DataModule_Library->Database1);
        nova = api.obterMonitoramento(kCarAlvo, "KOV-MAB", "0", "", false, "0", "", "1");
    }
    QVERIFY(!nova.idSolicitacao.isEmpty());

    // First look: under analysis, no verdict yet.
    {
        ScriptedDialogs *dialogs = &WindowTest::dialogs();
        dialogs->clear(); // what this part shows
        dialogs->expect(QMessageBox::Ok);
        tNicePlanetAPI api(DataModule_Library->Database1);
        const TMonitoramento m = api.obterMonitoramento(kCarAlvo, "KOV-MAB", "0",
                                                        nova.idSolicitacao, true, "0", " ", "1");
        // A request still under analysis is reported as a warning although the exchange worked.
        // State "1" and the kept id tell it apart from a failure, where the state is "3".
        QCOMPARE(m.smessage, QStringLiteral("Monitoramento não localizado!"));
        QCOMPARE(dialogs->shown().at(0).kind, Dialogs::Kind::Warning);
        QCOMPARE(m.idSolicitacao, nova.idSolicitacao);
        QCOMPARE(m.status_solicitacao, QStringLiteral("1"));
        QCOMPARE(m.status_monitoramento, QStringLiteral("0"));
        QVERIFY(m.status_solicitacao_descricao.isEmpty());
    }

    // Second look: answered.
    clearLog();
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    // No answer is prepared this time: the call passes false, and the test checks that no dialog
    // came up.
    dialogs->clear(); // what this part shows
    tNicePlanetAPI api(DataModule_Library->Database1);
    const TMonitoramento m =
        api.obterMonitoramento(kCarAlvo, "KOV-MAB", "0", nova.idSolicitacao, false, "0", " ", "1");
    QVERIFY2(m.smessage.isEmpty(), qPrintable(m.smessage));
    QCOMPARE(dialogs->shown().size(), 0);
    QCOMPARE(m.idSolicitacao, nova.idSolicitacao);
    QCOMPARE(m.status_servico, QStringLiteral("ATIVO"));
    QCOMPARE(m.status_solicitacao, QStringLiteral("2"));
    QCOMPARE(m.status_solicitacao_descricao, QStringLiteral("Respondida"));
    QCOMPARE(m.status_monitoramento, QStringLiteral("1"));
    QCOMPARE(m.status_monitoramento_descricao, QStringLiteral("Liberado"));
    QVERIFY(m.data_conclusao.isValid());
    QVERIFY(QRegularExpression("^\\d+$").match(m.monitoramento).hasMatch());
    QCOMPARE(m.bioma, QStringLiteral("Amazônia"));
    QVERIFY(m.latitude.contains(u'°'));
    QCOMPARE(m.coordenadas_alteradas, QStringLiteral("0"));
    QCOMPARE(m.latitudeDecimal, QStringLiteral("-5.78675"));
    QCOMPARE(m.nao_teve_comercializacao, QStringLiteral("0"));
    QCOMPARE(m.status, QStringLiteral("Concluído"));
    QCOMPARE(m.id_smba, "SMBA-" + m.monitoramento);
    QVERIFY(m.blockChainHash.startsWith("0x"));
    QVERIFY(!m.analista.isEmpty() && !m.anotacoes.isEmpty() && !m.tipo_monitoramento.isEmpty());
    QVERIFY(!m.analise_cartografica_parecer.isEmpty());
    QCOMPARE(m.parecer,
             QStringLiteral("Propriedade sem restrições socioambientais. Compra liberada."));
    // The platform gives the monitoring a day without a time, so it is compared with midnight of
    // the day of conclusion: 10:20:30 on one day becomes 00:00:00 on the same day.
    QCOMPARE(m.data_monitoramento, QDateTime(m.data_conclusao.date(), QTime(0, 0)));
    QCOMPARE(m.data_cadastro_partida.date(), nova.data_solicitacao.date());
    QCOMPARE(m.pdf, m_server.base() + "/relatorios/" + m.monitoramento + ".pdf");

    const QList<LogRow> log = logRows();
    // Authentication, state of the request and the monitoring itself. The third step needs the
    // second to have found state "2"; clearing the log above makes the indexes start with this
    // consultation.
    QCOMPARE(log.size(), 3);
    QCOMPARE(log[0].recurso, 1);
    const QString key = "idSolicitacao: " + nova.idSolicitacao;
    QCOMPARE(log[1].recurso, 6);
    QCOMPARE(log[1].chave, key);
    // A consultation sends no JSON body, so the log holds the id of the request in that column.
    QCOMPARE(log[1].envio, key);
    QCOMPARE(log[1].situacao, QStringLiteral("Executada"));
    QCOMPARE(log[1].mensagem, kSucesso);
    QVERIFY(log[1].retorno.contains("\"status_solicitacao\":\"2\""));
    QCOMPARE(log[2].recurso, 7);
    QCOMPARE(log[2].chave, key);
    QCOMPARE(log[2].envio, key);
    QCOMPARE(log[2].situacao, QStringLiteral("Executada"));
    QVERIFY(log[2].retorno.contains("\"situacao\""));
}

void tst_NicePlanet::consultationWithoutMonitoring_data()
{
    QTest::addColumn<QString>("platformId");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("parecer");

    // The opinion is expected twice: as the message for the user and unchanged in parecer.
    const QString opinion =
        QStringLiteral("Dados insuficientes: o CAR informado não possui geometria válida.");
    QTest::newRow("state 3 with an opinion") << "55097" << opinion << opinion;
    QTest::newRow("state 3 without an opinion") << "55098"
                                                << "Monitoramento não localizado!"
                                                << "";
}

void tst_NicePlanet::consultationWithoutMonitoring()
{
    QFETCH(QString, platformId);
    QFETCH(QString, message);
    QFETCH(QString, parecer);

    steer(1, platformId);
    TMonitoramento nova;
    const TMonitoramento m = requestAndConsult(1, &nova);
    QCOMPARE(m.smessage, message);
    // When the platform sends an opinion it becomes the message; without one a fixed text takes
    // its place. Either way the call counts as a failure in the log.
    QCOMPARE(m.status_servico, message);
    QCOMPARE(m.parecer, parecer);
    // Unlike a new request that failed, the record keeps its id, since the request does exist on
    // the platform.
    QCOMPARE(m.idSolicitacao, nova.idSolicitacao);
    QCOMPARE(m.status_solicitacao, QStringLiteral("3"));
    QCOMPARE(m.status_monitoramento, QStringLiteral("0"));
    QVERIFY(m.status_solicitacao_descricao.isEmpty());
    QCOMPARE(logRows().last().situacao, QStringLiteral("Falha"));
}

void tst_NicePlanet::verdict_data()
{
    QTest::addColumn<QString>("platformId");
    QTest::addColumn<QString>("situacao");
    QTest::addColumn<QString>("words");
    // Kept apart from the next column because the dates of a request and those of a monitoring
    // come in different answers and are read by different rules.
    QTest::addColumn<bool>("newRequestDated");
    QTest::addColumn<bool>("monitoringDated");

    QTest::newRow("alert") << "55092"
                           << "2"
                           << "Alerta" << true << true;
    QTest::newRow("blocked") << "55093"
                             << "3"
                             << "Bloqueado" << true << true;
    // A code without a description is passed on as it came, with an empty description, and is not
    // treated as an error.
    QTest::newRow("code without words") << "55094"
                                        << "9"
                                        << "" << true << true;
    QTest::newRow("backslashes in PDF") << "55095"
                                        << "1"
                                        << "Liberado" << true << true;
    // The rule for monitoring dates does not take the year first, the order that platformDate
    // expects. The dates stay invalid, but the verdict is still delivered.
    QTest::newRow("monitoring dates year first") << "55096"
                                                 << "1"
                                                 << "Liberado" << true << false;
    // When the answer leaves the state out, the client fills in "0" and "Em Aberto" itself; the
    // missing date remains invalid and is not replaced by the current time.
    QTest::newRow("new request without state nor dates") << "55091"
                                                         << "1"
                                                         << "Liberado" << false << true;
}

void tst_NicePlanet::verdict()
{
    QFETCH(QString, platformId);
    QFETCH(QString, situacao);
    QFETCH(QString, words);
    QFETCH(bool, newRequestDated);
    QFETCH(bool, monitoringDated);

    steer(1, platformId);
    TMonitoramento nova;
    const TMonitoramento m = requestAndConsult(1, &nova);
    QCOMPARE(nova.status_solicitacao, QStringLiteral("0"));
    QCOMPARE(nova.status_solicitacao_descricao, QStringLiteral("Em Aberto"));
    QCOMPARE(nova.data_solicitacao.isValid(), newRequestDated);

    QVERIFY2(m.smessage.isEmpty(), qPrintable(m.smessage));
    QCOMPARE(m.status_monitoramento, situacao);
    QCOMPARE(m.status_monitoramento_descricao, words);
    QCOMPARE(m.data_monitoramento.isValid(), monitoringDated);
    QCOMPARE(m.data_cadastro_partida.isValid(), monitoringDated);
    // The address is complete, with the service in front, and backslashes in it have become
    // slashes, so it can be opened as it is.
    QVERIFY(m.pdf.startsWith(m_server.base() + "/relatorios/"));
    QVERIFY(!m.pdf.contains(u'\\'));
}

void tst_NicePlanet::dateRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime may4(QDate(2023, 5, 4), QTime(10, 20, 30));
    QTest::newRow("year first with time") << "2023-05-04 10:20:30" << may4;
    QTest::newRow("blanks around") << "  2023-05-04 10:20:30 " << may4;
    // A date without a time is taken as midnight.
    QTest::newRow("date only") << "2023-05-04" << QDateTime(QDate(2023, 5, 4), QTime(0, 0));
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("blank") << "   " << QDateTime();
    QTest::newRow("day first") << "04/05/2023 10:20:30" << QDateTime();
    // An impossible day gives an invalid date and does not roll over into March.
    QTest::newRow("no such day") << "2023-02-30 10:20:30" << QDateTime();
}

void tst_NicePlanet::dateRule()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(niceplanet::platformDate(text), expected);
}

void tst_NicePlanet::insertExistingRancher()
{
    const QString body = QStringLiteral(R"({"nome":"José Existente","cpf_cnpj":"529.982.247-25"})");
    tNicePlanetAPI api(DataModule_Library->Database1);
    QString answer;
    // Registers the rancher under key 7 so that the second insert, with the same body and key 8,
    // meets an existing record. It must return the same platform id and not fail.
    const TPecuarista first = api.inserirPecuarista("7", body, answer);
    QVERIFY2(!first.idPecuarista.isEmpty(), qPrintable(first.status));

    clearLog();
    const TPecuarista again = api.inserirPecuarista("8", body, answer);
    QCOMPARE(again.idPecuarista, first.idPecuarista);
    QCOMPARE(again.status, QStringLiteral("ATIVO"));
    QVERIFY(answer.contains("\"dados\""));

    const QList<LogRow> log = logRows();
    // The first row is another authentication, now under "PEC 8": the client logs in again for
    // each insert, even when the same object is used.
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].chave, QStringLiteral("PEC 8"));
    QCOMPARE(log[0].identificador, QStringLiteral("PEC - 8"));
    QCOMPARE(log[1].recurso, 8);
    QCOMPARE(log[1].chave, QStringLiteral("PEC 8"));
    QCOMPARE(log[1].identificador, QStringLiteral("Pecuarista - 8"));
    QCOMPARE(log[1].situacao, QStringLiteral("Executada"));
    QCOMPARE(log[1].mensagem, kSucesso);
    QCOMPARE(log[1].envio, body);
    QCOMPARE(log[1].retorno, answer);
}

void tst_NicePlanet::insertWithEmptyKey()
{
    tNicePlanetAPI api(DataModule_Library->Database1);
    // Starts with a text in it to show that the call empties the variable and does not leave an
    // old answer to the caller.
    QString answer = QStringLiteral("anterior");
    const TPecuarista p =
        api.inserirPecuarista("", QStringLiteral(R"({"cpf_cnpj":"111.444.777-35"})"), answer);
    QVERIFY(p.idPecuarista.isEmpty());
    QVERIFY(p.status.isEmpty());
    QVERIFY(answer.isEmpty());

    const QJsonArray wire = requests();
    // With an empty key the client stops after the authentication, so the insert itself never
    // reaches the service. The log still gets a row for the operation.
    QCOMPARE(wire.size(), 1);
    QCOMPARE(wire[0]["path"].toString(), QStringLiteral("/api/v1/autenticacao"));
    const QList<LogRow> log = logRows();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[1].chave, QStringLiteral("PEC "));
    QCOMPARE(log[1].identificador, QStringLiteral("Pecuarista - "));
    QCOMPARE(log[1].situacao, QStringLiteral("Executada"));
    QCOMPARE(log[1].mensagem, kSucesso);
}

void tst_NicePlanet::insertAndChange_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("status"); // "~" first: contains the rest
    QTest::addColumn<int>("resource");   // of the operation's log record; 0: none

    const QString gta = QStringLiteral(R"({"numero":"GTA-123","especie":"bovina"})");
    QTest::newRow("GTA") << "gta" << gta << "normal"
                         << "" << true << "" << 11;
    // Text after the closing brace does not spoil the answer: the object is read and the insert
    // succeeds.
    QTest::newRow("GTA with trailing text") << "gta" << gta << "trailing"
                                            << "/api/v1/gta" << true << "" << 11;
    // Without a closing brace there is no object to read, and the call fails although the service
    // did answer.
    QTest::newRow("GTA without }")
        << "gta" << gta << "garbage"
        << "/api/v1/gta" << false << "Resposta do SMGEO não contém um objeto JSON." << 11;
    QTest::newRow("NFe") << "nfe" << QStringLiteral(R"({"chave":"3525"})") << "normal"
                         << "" << true << "" << 12;
    QTest::newRow("link of unknown records")
        << "vinculo" << QStringLiteral(R"({"pecuarista":"999999","propriedade":"999998"})")
        << "normal"
        << "" << false << "Pecuarista 999999 não encontrado!" << 10;
    QTest::newRow("change of an unknown rancher")
        << "alterarPecuarista" << QStringLiteral(R"({"id":"999999","nome":"X"})") << "normal"
        << "" << false << "Registro 999999 não encontrado!" << 13;
    // An empty body is refused before the authentication, so neither a request nor a log row is
    // left behind.
    QTest::newRow("empty body") << "pecuarista"
                                << ""
                                << "normal"
                                << "" << false << "JSON de Envio está vazio." << 0;
    // The last row is the authentication's own, number 1: an insert writes no row of its own when
    // the login is refused. A new monitoring request does, as failedNewRequest shows.
    QTest::newRow("credentials refused")
        << "pecuarista" << QStringLiteral(R"({"cpf_cnpj":"111.444.777-35"})") << "refuse"
        << "" << false << "Usuário ou senha inválidos!" << 1;
    QTest::newRow("platform error")
        << "propriedade" << QStringLiteral(R"({"car":"MT-1-X"})") << "error"
        << "/api/v1/propriedade" << false << "Sistema em manutenção" << 9;
    QTest::newRow("no answer") << "pecuarista" << QStringLiteral(R"({"cpf_cnpj":"111.444.777-35"})")
                               << "drop"
                               << "/api/v1/pecuarista" << false << "~Falha na comunicação" << 8;
}

void tst_NicePlanet::insertAndChange()
{
    QFETCH(QString, operation);
    QFETCH(QString, body);
    QFETCH(QString, mode);
    QFETCH(QString, path);
    QFETCH(bool, succeeds);
    QFETCH(QString, status);
    QFETCH(int, resource);

    control({{"mode", mode}, {"path", path}, {"message", "Sistema em manutenção"}});
    tNicePlanetAPI api(DataModule_Library->Database1);
    QString answer;
    const QString key = QStringLiteral("15");
    QString id;
    QString gotStatus;
    // The record types differ, so each branch copies the id and the status into common variables
    // for the checks below. An operation name that matches no branch ends up as inserirPecuarista,
    // so a misspelt one would test the wrong call.
    if (operation == "gta") {
        const TGTA r = api.inserirGTA(key, body, answer);
        id = r.idGTA, gotStatus = r.status;
    } else if (operation == "nfe") {
        const TNFe r = api.inserirNFe(key, body, answer);
        id = r.idNFe, gotStatus = r.status;
    } else if (operation == "vinculo") {
        const TVinculo r = api.inserirVinculo(key, body, answer);
        id = r.idVinculo, gotStatus = r.status;
    } else if (operation == "propriedade") {
        const TPropriedade r = api.inserirPropriedade(key, body, answer);
        id = r.idPropriedade, gotStatus = r.status;
    } else if (operation == "alterarPecuarista") {
        const TPecuarista r = api.alterarPecuarista(key, body, answer);
        id = r.idPecuarista, gotStatus = r.status;
    } else {
        const TPecuarista r = api.inserirPecuarista(key, body, answer);
        id = r.idPecuarista, gotStatus = r.status;
    }

    if (status.startsWith('~'))
        QVERIFY2(gotStatus.contains(status.mid(1)), qPrintable(gotStatus));
    else
        QCOMPARE(gotStatus, status);
    if (succeeds)
        QVERIFY(QRegularExpression("^\\d+$").match(id).hasMatch());
    else
        QVERIFY(id.isEmpty());

    const QList<LogRow> log = logRows();
    // Nothing may have been sent or logged, and there is no last row to look at, so the test has
    // to end here.
    if (resource == 0) {
        QCOMPARE(log.size(), 0);
        QCOMPARE(requests().size(), 0);
        return;
    }
    const LogRow &op = log.last();
    QCOMPARE(op.recurso, resource);
    QCOMPARE(op.situacao, QLatin1String(succeeds ? "Executada" : "Falha"));
    // A success always logs the fixed text, whatever the status says; a failure logs the same text
    // that the caller gets.
    QCOMPARE(op.mensagem, succeeds ? kSucesso : gotStatus);
    QCOMPARE(op.retorno, answer);
    if (mode == "trailing")
        QVERIFY(!answer.endsWith(u'}')); // read, though not cut in what is handed back
    // With no answer from the service the client makes one up, an object with the reason under
    // "Erro". The caller gets it and the log stores it.
    if (mode == "drop")
        QCOMPARE(answer, json({{"Erro", gotStatus}}));
    if (mode == "refuse")
        QCOMPARE(op.envio,
                 QStringLiteral(
                     R"({"email":"integracao@koval.com.br","senha":"******","dominio":"koval"})"));
}

void tst_NicePlanet::changeReturnsCallersKey()
{
    tNicePlanetAPI api(DataModule_Library->Database1);
    QString answer;
    // The change needs a record that exists, so one is inserted first and its platform id goes
    // into the body below.
    const TNFe nfe = api.inserirNFe("3", R"({"chave":"3525-alterar"})", answer);
    QVERIFY2(!nfe.idNFe.isEmpty(), qPrintable(nfe.status));
    control({{"mode", "trailing"}, {"path", "/api/v1/nfe"}});
    const TNFe changed =
        api.alterarNFe("3", R"({"id":")" + nfe.idNFe + R"(","valor":"10.5"})", answer);
    // An insert returns the id of the platform, a change returns the key passed by the caller: "3"
    // here, although the body names the platform's id.
    QCOMPARE(changed.idNFe, QStringLiteral("3"));
    QVERIFY2(changed.status.isEmpty(), qPrintable(changed.status));

    const QJsonArray wire = requests();
    QCOMPARE(wire.last()["method"].toString(), QStringLiteral("PUT"));
    QCOMPARE(wire.last()["path"].toString(), QStringLiteral("/api/v1/nfe"));
    const LogRow op = logRows().last();
    QCOMPARE(op.chave, QStringLiteral("NFe 3"));
    QCOMPARE(op.identificador, QStringLiteral("NFe - 3"));
    QCOMPARE(op.situacao, QStringLiteral("Executada"));
}

void tst_NicePlanet::upload_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("with its file") << true;
    QTest::newRow("file missing") << false;
}

void tst_NicePlanet::upload()
{
    QFETCH(bool, fileExists);

    QTemporaryDir dir;
    const QString path = dir.filePath("matricula.pdf");
    // The time makes the content, and with it the file, different from one run to the next.
    const QByteArray content =
        "%PDF-1.4\n% matricula " + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + "\n";
    if (fileExists) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Fields go in the order written, a number as its text; the file part goes last.
    const QString body =
        niceplanet::jsonObjectText(
            {{"pecuarista", "1101"}, {"descricao", "Matrícula do imóvel"}, {"file", path}})
            .chopped(1) +
        ",\"paginas\":2}";
    tNicePlanetAPI api(DataModule_Library->Database1);
    QString answer;
    const TArquivo a = api.inserirArquivoPecuarista("9", body, answer);

    const QJsonObject sent = requests().last().toObject();
    QCOMPARE(sent["path"].toString(), QStringLiteral("/api/v1/pecuarista/arquivo"));
    QVERIFY(
        sent["headers"]["Content-Type"].toString().startsWith("multipart/form-data; boundary="));
    QStringList names;
    for (const QJsonValue &part : sent["form"].toArray())
        names << part["name"].toString();
    // The body was closed early with chopped(1) to append "paginas" as a bare number, so it reads
    // "file", then "paginas":2. The form has to move the file behind the number and send 2 as
    // text.
    QStringList expected{"pecuarista", "descricao", "paginas"};
    // If the file does not exist its part is left out, but the request still goes to the service
    // and the call reports the failure.
    if (fileExists)
        expected << "file";
    QCOMPARE(names, expected);
    QCOMPARE(sent["form"][1]["value"].toString(), QStringLiteral("Matrícula do imóvel"));
    QCOMPARE(sent["form"][2]["value"].toString(), QStringLiteral("2"));

    const LogRow op = logRows().last();
    QCOMPARE(op.recurso, 17);
    QCOMPARE(op.chave, QStringLiteral("APC 9"));
    QCOMPARE(op.identificador, QStringLiteral("Arquivo Pecuarista - 9"));
    if (fileExists) {
        // Only the name is sent, not the local directory it was read from.
        QCOMPARE(sent["form"][3]["filename"].toString(), QStringLiteral("matricula.pdf"));
        QCOMPARE(sent["form"][3]["content_type"].toString(), QStringLiteral("application/pdf"));
        QCOMPARE(sent["form"][3]["size"].toInt(), content.size());
        QVERIFY2(!a.idArquivo.isEmpty(), qPrintable(a.status));
        QCOMPARE(a.url, m_server.base() + "/arquivos/" + a.idArquivo);
        QCOMPARE(op.situacao, QStringLiteral("Executada"));
    } else {
        QVERIFY(a.idArquivo.isEmpty());
        QVERIFY(a.url.isEmpty());
        QCOMPARE(a.status, QStringLiteral("Arquivo não enviado!"));
        QCOMPARE(op.situacao, QStringLiteral("Falha"));
    }
}

void tst_NicePlanet::listarPecuarista_data()
{
    QTest::addColumn<QString>("cpf");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("situacao"); // empty: nothing logged
    QTest::addColumn<QString>("mode");

    QTest::newRow("found") << "390.533.447-05" << true << "ATIVO"
                           << "Executada"
                           << "normal";
    // Finding nobody leaves the status empty for the caller; the reason is in the log alone. The
    // state is "Falha na Execução" here, not the "Falha" of the inserts.
    QTest::newRow("not found") << "987.654.321-00" << false << ""
                               << "Falha na Execução"
                               << "normal";
    QTest::newRow("no CPF") << "" << false << "CPF não Informado"
                            << ""
                            << "normal";
    // The lookup expects a list. If an object comes instead, its message is put into the status
    // together with the name of the operation and the CPF.
    QTest::newRow("answered with an object")
        << "390.533.447-05" << false
        << "Listar Pecuarista - Sistema em manutenção - CPF: 390.533.447-05"
        << "Falha na Execução"
        << "error";
}

void tst_NicePlanet::listarPecuarista()
{
    QFETCH(QString, cpf);
    QFETCH(bool, found);
    QFETCH(QString, status);
    QFETCH(QString, situacao);
    QFETCH(QString, mode);

    tNicePlanetAPI api(DataModule_Library->Database1);
    QString answer;
    // The "found" row needs a rancher with this CPF. The insert runs before control() changes the
    // mode, and its log rows are cleared so that the lookup's rows start at 0.
    const TPecuarista inserted =
        api.inserirPecuarista("1", R"({"nome":"Ana","cpf_cnpj":"390.533.447-05"})", answer);
    QVERIFY(!inserted.idPecuarista.isEmpty());
    clearLog();
    control({{"mode", mode},
             {"path", "/api/v1/pecuarista/consulta"},
             {"message", "Sistema em manutenção"}});

    const TPecuarista p = api.listarPecuarista(cpf, "4");
    QCOMPARE(p.idPecuarista, found ? inserted.idPecuarista : QString());
    QCOMPARE(p.status, status);
    const QList<LogRow> log = logRows();
    if (situacao.isEmpty()) {
        QCOMPARE(log.size(), 0);
        return;
    }
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[1].chave, QStringLiteral("OC 4"));
    QCOMPARE(log[1].identificador, QStringLiteral("Ordem Compra Gado - 4"));
    QCOMPARE(log[1].situacao, situacao);
    QCOMPARE(log[1].envio, "{\"cpf\":\"" + cpf + "\"}");
    if (!found && mode == "normal")
        QCOMPARE(log[1].mensagem, QStringLiteral("Pecuarista não localizado!"));
}

void tst_NicePlanet::listarPropriedadeWithToken()
{
    tNicePlanetAPI api(DataModule_Library->Database1);
    // The service keeps running for the whole test program, so the time in the CAR keeps the
    // property from meeting one stored earlier.
    const QString propertyCar =
        QStringLiteral("GO-5208707-LISTAR%1").arg(QDateTime::currentMSecsSinceEpoch());
    QString answer;
    const QString property =
        api.inserirPropriedade("1", R"({"car":")" + propertyCar + R"(","descricao":"Fazenda"})",
                               answer)
            .idPropriedade;
    const QString rancher =
        api.inserirPecuarista("1", R"({"nome":"Bento","cpf_cnpj":"824.176.830-68"})", answer)
            .idPecuarista;
    // The lookup below returns the property together with its rancher, which it can find only
    // through this link.
    const TVinculo link = api.inserirVinculo(
        "1", R"({"pecuarista":")" + rancher + R"(","propriedade":")" + property + R"("})", answer);
    QVERIFY2(!property.isEmpty() && !rancher.isEmpty() && !link.idVinculo.isEmpty(),
             qPrintable(link.status));
    const QString token = api.autenticacao("0", "OC").token;
    QVERIFY(!token.isEmpty());

    // Both records are cleared after the token is fetched, so that a login made by
    // listarPropriedade itself would show up.
    clearLog();
    m_server.clearRequests();

    const TPropriedade p = api.listarPropriedade(propertyCar, "0", token);
    QCOMPARE(p.idPropriedade, property);
    QCOMPARE(p.status, QStringLiteral("ATIVO"));
    QCOMPARE(p.pecuarista.idPecuarista, rancher);

    const QJsonArray wire = requests();
    // Two requests and no authentication among them: the property is found by its CAR, and the id
    // from that answer is then used to ask for its links.
    QCOMPARE(wire.size(), 2);
    QCOMPARE(wire[0]["path"].toString(), QStringLiteral("/api/v1/propriedade/consulta"));
    QCOMPARE(wire[1]["method"].toString(), QStringLiteral("GET"));
    QCOMPARE(wire[1]["path"].toString(), "/api/v1/vinculos/" + property);
    const QList<LogRow> log = logRows();
    QCOMPARE(log.size(), 2);
    for (const LogRow &row : log) {
        // Resource 1 is the authentication; no row of it may appear, because the caller passed a
        // token.
        QVERIFY(row.recurso != 1);
        QCOMPARE(row.chave, QStringLiteral("OC 0"));
        QCOMPARE(row.situacao, QStringLiteral("Executada"));
    }
    // A GET has no body, so the log holds the part added to the address.
    QCOMPARE(log[1].envio, "/" + property);

    // This lookup throws when it finds nothing, unlike listarPecuarista, which returns an empty
    // record. A caller has to catch Error.
    try {
        api.listarPropriedade("XX-NAO-EXISTE", "0", token);
        QFAIL("a CAR the platform does not know must fail");
    } catch (const Error &e) {
        QCOMPARE(e.message(), QStringLiteral("Propriedade não encontrada para o car "
                                             "XX-NAO-EXISTE! Por forvor verifique"));
    }
}

void tst_NicePlanet::missingResource_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("logRecords");

    // The authentication still works and is logged, and the failed request adds its own row, which
    // makes two.
    QTest::newRow("request resource")
        << "delete from koval_mat.integracao_recurso where nome_recurso = 'solicitacao'"
        << "Recurso solicitacao não parametrizado na MorvantaAPI! Por farvor verifique" << 2;
    QTest::newRow("authentication resource")
        << "delete from koval_mat.integracao_recurso where nome_recurso = 'autenticacao'"
        << "Autenticação SMGEO - Recurso autenticacao não parametrizado na MorvantaAPI! Por "
           "farvor verifique"
        << 0;
    // The resources are gone as well, yet the message speaks of the address: the client looks at
    // the address first.
    QTest::newRow("no interface at all")
        << "delete from koval_mat.integracao_recurso; update koval_mat.integracao_api set nome = "
           "nome || '_OFF'"
        << "Autenticação SMGEO - Endereço do serviço não informado." << 0;
}

void tst_NicePlanet::missingResource()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(int, logRecords);

    // The statements are cut at each semicolon, so none of them may hold one inside a text.
    for (const QString &statement : setup.split(u';'))
        db().exec(statement);
    tNicePlanetAPI api(DataModule_Library->Database1);
    const TMonitoramento m =
        api.obterMonitoramento(kCarAlvo, "KOV-MAB", "0", "", false, "0", "", "1");
    QCOMPARE(m.smessage, message);
    QCOMPARE(m.status_solicitacao, QStringLiteral("3"));
    QCOMPARE(logRows().size(), logRecords);
}

void tst_NicePlanet::untrustedCertificate()
{
    FakeService untrusted;
    QVERIFY(untrusted.startSmgeo(m_tls.path(), kPassword,
                            {"--user", kUser, "--domain", "koval", "--untrusted"}));
    // Redirects the client to the second service. The password stays the one written by initTest,
    // so the certificate is the one thing that differs.
    db().exec(
        QStringLiteral("update koval_mat.integracao_api set url = '%1'").arg(untrusted.base()));

    tNicePlanetAPI api(DataModule_Library->Database1);
    try {
        // Called directly, the authentication throws. obterMonitoramento turns the same kind of
        // error into the message of its record.
        api.autenticacao("0", "OC");
        QFAIL("an untrusted server must fail the exchange");
    } catch (const Error &e) {
        // The text is compared up to the address, since the reason after it comes from the TLS
        // check.
        QVERIFY2(e.message().startsWith("Autenticação SMGEO - Certificado do servidor " +
                                        untrusted.base()),
                 qPrintable(e.message()));
    }
    QCOMPARE(logRows().size(), 0);
}

void tst_NicePlanet::silentServerTimesOut()
{
    modulesettings::setOverride(QStringLiteral("network/timeout_seconds"), 1.5);
    // The service stays silent for 60 s, far beyond the 1.5 s allowed, and without a path this
    // already hits the authentication.
    control({{"mode", "slow"}, {"delay", 60}});

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton("Solicitar", &window);
    // Has no parent yet; adding it to the layout hands it to the window, which deletes it at the
    // end of the test.
    auto *canvas = new PaintCounter;
    canvas->setMinimumSize(50, 50);
    layout->addWidget(button);
    layout->addWidget(canvas);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int clicks = 0;
    connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });

    bool waited = false;
    bool busyCursor = false;
    int paintsBefore = -1;
    int paintsAfter = -1;
    // Fires while the call below is waiting, which works only if the client keeps handling events.
    // Both timers, at 300 ms and 100 ms later, fall well inside the 1.5 s and must do so, because
    // they use local variables of this function.
    QTimer::singleShot(300, this, [&] {
        waited = true;
        busyCursor = QGuiApplication::overrideCursor() &&
                     QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // A click and a key press, either of which would normally trigger the button. During the
        // wait they must have no effect, so that a second request cannot start inside the first.
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        paintsBefore = canvas->paints;
        canvas->update();
        // Started here, not beside the first: on a stalled machine two timers that are both
        // overdue fire one after the other, before the paint that update() asked for.
        QTimer::singleShot(100, this, [&] { paintsAfter = canvas->paints; });
    });

    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    dialogs->clear(); // what this part shows
    dialogs->expect(QMessageBox::Ok);
    tNicePlanetAPI api(DataModule_Library->Database1);
    const TMonitoramento m =
        api.obterMonitoramento(kCarAlvo, "KOV-MAB", "0", "", true, "0", "", "1");

    QVERIFY2(m.smessage.startsWith("Autenticação SMGEO - Tempo de espera esgotado (1.5 s)"),
             qPrintable(m.smessage));
    QCOMPARE(m.status_solicitacao, QStringLiteral("3"));
    QCOMPARE(dialogs->shown().at(0).text, m.smessage);
    QVERIFY(waited);
    QVERIFY(busyCursor);
    // The canvas was painted again after update(), so the window still draws itself although its
    // input is blocked.
    QVERIFY(paintsAfter > paintsBefore);
    // Gives input that was merely held back the chance to arrive before the clicks are counted.
    QCoreApplication::processEvents();
    QCOMPARE(clicks, 0); // dropped, not replayed afterwards
    QVERIFY(!QGuiApplication::overrideCursor());
    // After the call the button has to react again; one click, and the count goes from 0 to 1.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

QTEST_MAIN(tst_NicePlanet)
#include "tst_niceplanet.moc"
