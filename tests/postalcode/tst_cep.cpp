/*
 * Tests the postal-code lookup from the search form down to the request on the wire, with a fake
 * SOAP service and a test database. Two services, one with sound data and one with defective data,
 * run for all tests, while the session, data module and form are made anew for each. Consulta
 * returns 0 for found, -1 for not found and 9 for a failure described by lastFailure(); Pesquisa
 * also returns -2 when cancelled. Results are checked in Dados, in the local tables and in the
 * requests the service recorded. Started with --consulta, the program does one lookup as a second
 * client.
 */
#include "fakeservice.h"
#include "windowtest.h"
#include "framework/speedbutton.h"
#include "platform/app/dialogs.h"
#include "platform/app/settings.h"
#include "platform/db/query.h"
#include "platform/ui/gridview.h"
#include "postalcode/isdmcep.h"
#include "postalcode/tf_cep.h"
#include "scripteddialogs.h"
#include "session/datamodule.h"
#include "platform/db/roleauth.h"
#include "testdatabase.h"
#include "widgettest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProcess>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

// The postal-code lookup against the fake postal-code service and a test database: the
// wire, the copy into the local tables, the failures, and the search window as a user works
// it.
namespace {

// The same three parts go to the service through serviceEnv() and to the client through the
// settings in initTest. They have to agree, or the service refuses the call.
const QString kPrefix = QStringLiteral("12");
const QString kCode = QStringLiteral("3");
const QString kSuffix = QStringLiteral("4567890");
const QString kCnpj = QStringLiteral("07654321000159"); // company 1

// Postal codes that a broken service might send: a municipality code that is no number, a
// CEP that is no CEP, and a street too long for the local table (the city goes in, the CEP
// does not).
const QByteArray kDefects = "68000001\tRUA UM\tCENTRO\tCIDADE SEM CODIGO\tPA\t15054X7\n"
                            "68ABC001\tRUA DOIS\tCENTRO\tCIDADE DO CEP TORTO\tPA\t1500001\n"
                            "68000002\t" +
                            QByteArray(200, 'X') + "\tCENTRO\tCIDADE NOVA DO TESTE\tPA\t1500000\n";

QProcessEnvironment serviceEnv()
{
    // Starts from the system environment, so that a child process keeps its search paths and other
    // variables. The second buyers of twoSessionsStoreANewCepOnce() build on it too.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FAKE_CEP_ACCESS_PREFIX"), kPrefix);
    env.insert(QStringLiteral("FAKE_CEP_ACCESS_CODE"), kCode);
    env.insert(QStringLiteral("FAKE_CEP_ACCESS_SUFFIX"), kSuffix);
    return env;
}

// Counts its paints, to see that a waiting window still paints.
class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// What cepRow() reads from koval_fin.cep. A row with empty texts and city 0 means that the CEP is
// not stored.
struct CepRow
{
    QString logradouro;
    qlonglong cidade = 0;
    QString bairro;
};

} // namespace

class tst_Cep : public WindowTest
{
    Q_OBJECT
public:
    // The tests store cities and postal codes and compare row counts and the sequence, so none may
    // see what another has written.
    tst_Cep() : WindowTest(OwnDatabase::PerTest) { leaveErrorsToTheModule(); }


private slots:

    void accessDigest();
    void clientDescription();
    void knownCityAddsOnlyTheCep();
    void newCityTakesItsKeyFromTheSequence();
    void existingCepIsNeverChanged();
    void cepAsTyped_data();
    void cepAsTyped();
    void unknownCep();
    void multiReferenceReadsAsInline();
    void serviceFailures_data();
    void serviceFailures();
    void defectiveAnswers_data();
    void defectiveAnswers();
    void writtenBeforeFailureStays();
    void answerThatIsNoList_data();
    void answerThatIsNoList();
    void twoSessionsStoreANewCepOnce();
    void missingSettings_data();
    void missingSettings();
    void refusedAccessCode();
    void untrustedCertificate();
    void deadService();
    void silentServiceTimesOut();
    void answerTooSlowOrTooLarge_data();
    void answerTooSlowOrTooLarge();
    void pesquisaCancelled();
    void pesquisaOkBeforeSearch();
    void searchWindow();
    void searchLimitPassedThrough_data();
    void searchLimitPassedThrough();
    void searchFailureKeepsResults();
    void resultsSortAsABrazilianReadsThem();

private:
    void initCase() override;
    void initTest() override;
    void cleanupTest() override;
    QJsonObject lastRequest();
    void setService(const FakeService &service);
    // For statements that give a single number; anything that is not a number reads as 0.
    int count(const QString &sql) { return db().exec(sql).toInt(); }
    CepRow cepRow(const QString &cep);

    // The services work with this directory and the client reads ca.pem from it. Declared before
    // m_service and m_defective, it is removed after they are destroyed.
    QTemporaryDir m_tls;
    FakeService m_service;
    FakeService m_defective;
    std::unique_ptr<TF_CEP> m_form;
};

void tst_Cep::initCase()
{
    QVERIFY(m_tls.isValid());
    QVERIFY2(m_service.start(QStringLiteral("fake-cep"),
                             {"--tls-dir", m_tls.path(), "--identity", "NONE"}, serviceEnv()),
             "fake-cep did not start");
    QTemporaryFile data;
    // The service opens the file by name, so it has to outlive this object's close(). It is
    // deleted by hand once start() has returned, which means the service must have read its data
    // by then.
    data.setAutoRemove(false);
    QVERIFY(data.open());
    data.write(kDefects);
    data.close();
    QVERIFY2(m_defective.start(
                 QStringLiteral("fake-cep"),
                 {"--tls-dir", m_tls.path(), "--identity", "NONE", "--data", data.fileName()},
                 serviceEnv()),
             "fake-cep with defective data did not start");
    QFile::remove(data.fileName());
    // Both services use the directory m_tls, so one setting covers them. It is made once here, and
    // cleanupTest leaves it alone.
    modulesettings::setOverride(QStringLiteral("network/extra_ca_file"),
                                m_tls.filePath(QStringLiteral("ca.pem")));
}

// Chooses the service the client talks to. initTest points back to m_service before every test, so
// a test that switches need not undo it.
void tst_Cep::setService(const FakeService &service)
{
    modulesettings::setOverride(QStringLiteral("postalcode/service_url"),
                                service.base() +
                                    QStringLiteral("/WS/ConsultaCepWS.dll/soap/ISDMCep"));
}

void tst_Cep::initTest()
{
    // The session is prepared before the data module attaches to it by name. The company has to be
    // chosen too: the identity set up below contains the CNPJ of company 1.
    QSqlDatabase host = db().connect(QStringLiteral("host"));
    QSqlQuery(host).exec(QStringLiteral("SET search_path = oracle, pg_catalog, \"$user\", public"));
    QSqlQuery(host).exec(QStringLiteral("SELECT koval.pkg_koval__set_empresa(1)"));
    // This global is made before the form and deleted after it in cleanupTest, so that the form
    // never outlives its connection.
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1->attach(QStringLiteral("host"));

    setService(m_service);
    // Set again for every test because missingSettings() overwrites them one at a time.
    modulesettings::setOverride(QStringLiteral("postalcode/access_prefix"), kPrefix);
    modulesettings::setOverride(QStringLiteral("postalcode/access_code"), kCode);
    modulesettings::setOverride(QStringLiteral("postalcode/access_suffix"), kSuffix);
    // The service accepts a single identity, the database name in capitals followed by the CNPJ,
    // in the form KOVAL_DEMO07654321000159 that accessDigest() uses.
    const QJsonArray identities{db().name().toUpper() + kCnpj};
    for (FakeService *s : {&m_service, &m_defective}) {
        // The services live on between tests, so a failure mode, a foreign identity or old
        // requests left by the last test would otherwise show up in this one.
        s->control({{"mode", "normal"}, {"identities", identities}});
        s->clearRequests();
    }
    m_form = std::make_unique<TF_CEP>();
}

void tst_Cep::cleanupTest()
{
    // Nothing the client logged or showed may hold a fixed part of the access code.
    for (FakeService *s : {&m_service, &m_defective})
        for (const QJsonValue &r : s->requests())
            QVERIFY(!QJsonDocument(r.toObject()).toJson().contains(kSuffix.toUtf8()));
    QVERIFY(!m_form->lastFailure().contains(kSuffix));
    m_form.reset();
    // Empties the overrides, so that the short limits set by one test do not reach the next.
    modulesettings::setOverride(QStringLiteral("network/timeout_seconds"), QVariant());
    modulesettings::setOverride(QStringLiteral("network/total_timeout_seconds"), QVariant());
    modulesettings::setOverride(QStringLiteral("network/max_answer_megabytes"), QVariant());
    delete DataModule_Library;
    DataModule_Library = nullptr;
}

// Looks at m_service alone; requests to the defective service are not seen here. Before the first
// request it gives an empty object, whose values all read as empty strings.
QJsonObject tst_Cep::lastRequest()
{
    const QJsonArray all = m_service.requests();
    return all.isEmpty() ? QJsonObject() : all.last().toObject();
}

// Takes the CEP with its dash, as the table stores it. It reads through the client's own
// connection, so it sees what that session has written, committed or not.
CepRow tst_Cep::cepRow(const QString &cep)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("host")));
    q.prepare(QStringLiteral(
        "select logradouro, codigo_cidade, bairro from koval_fin.cep where cep = ?"));
    q.addBindValue(cep);
    if (!q.exec() || !q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString()};
}

void tst_Cep::accessDigest()
{
    // The arguments are prefix, identity, code and suffix, in that order. The fixed result of 32
    // capital hexadecimal digits pins the order of the parts and the spelling without asking the
    // service.
    QCOMPARE(postalcode::accessDigest("12", "KOVAL_DEMO07654321000159", "3", "4567890"),
             QStringLiteral("4FEA2055DEB197BCC237775E628C1AAA"));
}

void tst_Cep::clientDescription()
{
    // The description takes the machine and the user from these two session settings. The last
    // argument, false, makes them last for the session; with true they would be gone when the
    // statement's own transaction ends.
    QSqlQuery(QSqlDatabase::database(QStringLiteral("host")))
        .exec(QStringLiteral("select set_config('koval.client_host', 'balcao-compras', false), "
                             "set_config('koval.os_user', 'maria', false)"));
    QCOMPARE(postalcode::clientDescription(*DataModule_Library->Database1),
             QStringLiteral("SR:balcao-compras CL:balcao-compras DB:%1 U:maria UC:KOVAL")
                 .arg(db().name()));
}

void tst_Cep::knownCityAddsOnlyTheCep()
{
    // City 22 is in the local table already, so this lookup may add a postal code and nothing
    // else. The city count and the sequence are noted first to prove it.
    const int cities = count("select count(*) from koval_fin.cidade");
    const QString sequence = db().exec("select last_value from koval_fin.sq_cidade").toString();

    QCOMPARE(m_form->Consulta(QStringLiteral("01001-001")), 0);

    const TDadosCEP &d = m_form->Dados;
    QCOMPARE(d.CEP, QStringLiteral("01001-001"));
    QCOMPARE(d.Endereco, QStringLiteral("PRAÇA DA SÉ - LADO PAR"));
    QCOMPARE(d.Bairro, QStringLiteral("SÉ"));
    QCOMPARE(d.Municipio, QStringLiteral("SÃO PAULO"));
    QCOMPARE(d.UF, QStringLiteral("SP"));
    QCOMPARE(d.CodigoMunicipio, QStringLiteral("3550308"));
    QCOMPARE(d.IDCidade, 22.0);
    const CepRow row = cepRow("01001-001");
    QCOMPARE(row.logradouro, QStringLiteral("PRAÇA DA SÉ - LADO PAR"));
    QCOMPARE(row.cidade, 22);
    QCOMPARE(row.bairro, QStringLiteral("SÉ"));
    QCOMPARE(count("select count(*) from koval_fin.cidade"), cities);
    // In PostgreSQL a sequence does not go back even when a transaction is rolled back. An
    // unchanged value therefore means that no key was drawn at all, not just that no city was
    // kept.
    QCOMPARE(db().exec("select last_value from koval_fin.sq_cidade").toString(), sequence);

    // What went over the wire.
    const QJsonObject r = lastRequest();
    QCOMPARE(r.value("operation").toString(), QStringLiteral("ConsultaCep"));
    // The quotes are part of the header's value.
    QCOMPARE(r.value("soapaction").toString(), QStringLiteral("\"urn:U_VOZ-ISDMCep#ConsultaCep\""));
    QVERIFY(r.value("content_type").toString().startsWith("text/xml"));
    QCOMPARE(r.value("access").toString(), QStringLiteral("accepted"));
    const QJsonObject p = r.value("params").toObject();
    // The dash is dropped on the wire, while Dados and the local table keep it.
    QCOMPARE(p.value("cep").toString(), QStringLiteral("01001001"));
    QVERIFY2(p.value("pInfo").toString().startsWith("SR:") &&
                 p.value("pInfo").toString().endsWith(" UC:KOVAL"),
             qPrintable(p.value("pInfo").toString()));
}

void tst_Cep::newCityTakesItsKeyFromTheSequence()
{
    // Taken before the lookup, to show that the new key lies above all the keys in use.
    const qlonglong highest =
        db().exec("select max(id_cidade) from koval_fin.cidade").toLongLong();
    QCOMPARE(m_form->Consulta(QStringLiteral("68390-000")), 0);
    // With no other session drawing keys here, last_value is the key the lookup has just taken.
    const qlonglong next = db().exec("select last_value from koval_fin.sq_cidade").toLongLong();
    QVERIFY(next > highest);
    QCOMPARE(m_form->Dados.IDCidade, double(next));
    QCOMPARE(m_form->Consulta(QStringLiteral("68390-000")), 0);
    QCOMPARE(m_form->Dados.IDCidade, double(next));
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("host")));
    QVERIFY(q.exec(QStringLiteral("select id_cidade, codigo, uf, codigo_municipio_ibge from "
                                  "koval_fin.cidade where descricao = 'OURILÂNDIA DO NORTE'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), next);
    // The column codigo gets the same number as id_cidade; the service's municipality code goes
    // into a column of its own.
    QCOMPARE(q.value(1).toLongLong(), next);
    QCOMPARE(q.value(2).toString(), QStringLiteral("PA"));
    QCOMPARE(q.value(3).toLongLong(), 1505437);
    // A second row would mean that the repeated lookup had added the city again.
    QVERIFY(!q.next());
    // Looked up twice, written once; the second lookup found the city and drew no key.
    QCOMPARE(count("select count(*) from koval_fin.cep where cep = '68390-000'"), 1);
    QCOMPARE(cepRow("68390-000").cidade, next);
    QCOMPARE(db().exec("select last_value from koval_fin.sq_cidade").toLongLong(), next);
}

void tst_Cep::existingCepIsNeverChanged()
{
    // The local row has a street the service does not know.
    QCOMPARE(m_form->Consulta(QStringLiteral("68555-000")), 0);
    // Dados carries the service's answer, here without a street, while the local row keeps the
    // street and district it had.
    QCOMPARE(m_form->Dados.Endereco, QString());
    QCOMPARE(m_form->Dados.IDCidade, 3.0);
    const CepRow row = cepRow("68555-000");
    QCOMPARE(row.logradouro, QStringLiteral("RODOVIA PA-279, KM 15"));
    QCOMPARE(row.bairro, QStringLiteral("ZONA RURAL"));
}

// The dash is dropped where it stands after the fifth character: 79170-000 becomes 79170000, and
// the empty mask becomes eight blanks. In 7917-0000 it stands elsewhere, so the text goes out as
// typed and the service finds nothing.
void tst_Cep::cepAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("result");
    QTest::newRow("with dash") << "79170-000"
                               << "79170000" << 0;
    QTest::newRow("digits only") << "79170000"
                                 << "79170000" << 0;
    QTest::newRow("dash elsewhere") << "7917-0000"
                                    << "7917-0000" << -1;
    QTest::newRow("blanks of the mask") << "     -   "
                                        << "        " << -1;
    QTest::newRow("empty") << ""
                           << "" << -1;
}

void tst_Cep::cepAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QFETCH(int, result);
    QCOMPARE(m_form->Consulta(typed), result);
    // Checked for the rows that give -1 as well, since an odd text is sent to the service rather
    // than stopped by the client.
    QCOMPARE(lastRequest().value("params").toObject().value("cep").toString(), sent);
}

void tst_Cep::unknownCep()
{
    const int ceps = count("select count(*) from koval_fin.cep");
    // Put there to show that a lookup without a hit empties Dados; otherwise the caller could take
    // an old city for the answer.
    m_form->Dados.Municipio = QStringLiteral("de uma consulta anterior");
    QCOMPARE(m_form->Consulta(QStringLiteral("78740-000")), -1);
    QCOMPARE(m_form->Dados.Municipio, QString());
    QCOMPARE(m_form->Dados.IDCidade, 0.0);
    QCOMPARE(count("select count(*) from koval_fin.cep"), ceps);
}

// SOAP lets an answer hold its values elsewhere in the body and point to them by reference. Both
// forms have to give the same fields.
void tst_Cep::multiReferenceReadsAsInline()
{
    QCOMPARE(m_form->Consulta(QStringLiteral("01310-200")), 0);
    // A copy, because the next Consulta fills Dados again.
    const TDadosCEP inlineAnswer = m_form->Dados;
    m_service.control({{"mode", "multiref"}});
    QCOMPARE(m_form->Consulta(QStringLiteral("01310-200")), 0);
    const TDadosCEP &d = m_form->Dados;
    QCOMPARE(d.CEP, inlineAnswer.CEP);
    QCOMPARE(d.Endereco, inlineAnswer.Endereco);
    QCOMPARE(d.Bairro, inlineAnswer.Bairro);
    QCOMPARE(d.Municipio, inlineAnswer.Municipio);
    QCOMPARE(d.UF, inlineAnswer.UF);
    QCOMPARE(d.CodigoMunicipio, inlineAnswer.CodigoMunicipio);
    QCOMPARE(d.IDCidade, inlineAnswer.IDCidade);
    // One fixed text as well, so that two equally empty answers would not pass.
    QCOMPARE(d.Endereco, QStringLiteral("AVENIDA PAULISTA - DE 1512 A 2132 - LADO PAR"));
}

void tst_Cep::serviceFailures_data()
{
    QTest::addColumn<QString>("mode");
    // Part of the expected message, not the whole of it: the texts are compared with contains().
    QTest::addColumn<QString>("cause");
    QTest::newRow("SOAP fault") << "fault"
                                << "O serviço respondeu com uma falha: Serviço de consulta de CEP "
                                   "temporariamente indisponível. [SOAP-ENV:Server]";
    QTest::newRow("broken XML") << "garbage"
                                << "Resposta inválida do serviço: XML mal formado";
    QTest::newRow("HTTP error") << "error"
                                << "respondeu com o código HTTP 503";
    QTest::newRow("connection cut") << "drop"
                                    << "Falha na comunicação com";
}

void tst_Cep::serviceFailures()
{
    QFETCH(QString, mode);
    QFETCH(QString, cause);
    const int ceps = count("select count(*) from koval_fin.cep");
    m_service.control({{"mode", mode}});
    // A failure gives 9 and not -1, so that the caller can tell a broken service from a code that
    // does not exist. Dados stays empty and no postal code is stored, whichever way the call
    // broke.
    QCOMPARE(m_form->Consulta(QStringLiteral("68390-000")), 9);
    QVERIFY2(m_form->lastFailure().contains(cause), qPrintable(m_form->lastFailure()));
    QCOMPARE(m_form->Dados.CEP, QString());
    QCOMPARE(count("select count(*) from koval_fin.cep"), ceps);
}

void tst_Cep::defectiveAnswers_data()
{
    QTest::addColumn<QString>("cep");
    QTest::addColumn<QString>("cause");
    QTest::newRow("municipality code not a number")
        << "68000-001"
        << "Código de município inválido na resposta do serviço de CEP: \"15054X7\"";
    QTest::newRow("CEP not a CEP")
        << "68ABC-001"
        << "O serviço de CEP respondeu com um CEP inválido: \"68ABC001\"";
}

void tst_Cep::defectiveAnswers()
{
    QFETCH(QString, cep);
    QFETCH(QString, cause);
    // These answers are good XML with one bad value. Both kinds must be refused before the first
    // write: the second line has a new city with a valid code, so storing the city before checking
    // the CEP would show in the counts or the sequence.
    setService(m_defective);
    const int cities = count("select count(*) from koval_fin.cidade");
    const int ceps = count("select count(*) from koval_fin.cep");
    const QString sequence = db().exec("select last_value from koval_fin.sq_cidade").toString();
    QCOMPARE(m_form->Consulta(cep), 9);
    QCOMPARE(m_form->lastFailure(), cause);
    QCOMPARE(count("select count(*) from koval_fin.cidade"), cities);
    QCOMPARE(count("select count(*) from koval_fin.cep"), ceps);
    QCOMPARE(db().exec("select last_value from koval_fin.sq_cidade").toString(), sequence);
}

void tst_Cep::writtenBeforeFailureStays()
{
    // The city is written before the CEP, and a failure at the CEP does not take it back. The
    // 200-letter street does not fit the cep table, so the lookup gives 9, the new city stays and
    // no postal code is stored.
    setService(m_defective);
    QCOMPARE(m_form->Consulta(QStringLiteral("68000-002")), 9);
    QCOMPARE(count("select count(*) from koval_fin.cidade where descricao = 'CIDADE NOVA DO "
                   "TESTE' and codigo_municipio_ibge = 1500000"),
             1);
    QCOMPARE(count("select count(*) from koval_fin.cep where cep = '68000-002'"), 0);
}

void tst_Cep::answerThatIsNoList_data()
{
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("items"); // -1: refused
    // Builds one complete entry of the list, with the CEP as the only part that varies.
    const auto item = [](const char *cep) {
        return QByteArray("<item><cod_munic>1500107</cod_munic><cep>") + cep +
               "</cep><endereco>RUA A</endereco><uf>PA</uf><nome_munic>ABAETETUBA</nome_munic>"
               "<bairro>CENTRO</bairro></item>";
    };
    QTest::newRow("a list of two") << "<return>" + item("68440000") + item("68440001") + "</return>"
                                   << 2;
    // An empty list and a nil result both count as an answer without hits. The remaining rows have
    // no list in them and must be refused.
    QTest::newRow("an empty list") << QByteArray("<return SOAP-ENC:arrayType=\"NS2:CepStruct[0]\"/>")
                                   << 0;
    QTest::newRow("nil") << QByteArray("<return xsi:nil=\"true\"/>") << 0;
    QTest::newRow("a text") << QByteArray("<return xsi:type=\"xsd:string\">Acesso negado</return>")
                            << -1;
    QTest::newRow("one structure, not in a list")
        << QByteArray("<return><cod_munic>1500107</cod_munic><cep>68440000</cep></return>") << -1;
    QTest::newRow("no return at all") << QByteArray() << -1;
}

// What the service returns must be a list of postal codes: anything else is a failure of the
// service, never "not found".
void tst_Cep::answerThatIsNoList()
{
    QFETCH(QByteArray, result);
    QFETCH(int, items);
    // The envelope is put together here and read without a service. It declares the prefixes that
    // the fragments use, such as xsi:nil and SOAP-ENC:arrayType.
    const QByteArray xml =
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body>"
        "<NS1:ConsultaCepResponse xmlns:NS1=\"urn:U_VOZ-ISDMCep\">" +
        result + "</NS1:ConsultaCepResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    if (items < 0) {
        QVERIFY_THROWS_EXCEPTION(Error, ISDMCep::readAnswer(xml));
        return;
    }
    QCOMPARE(ISDMCep::readAnswer(xml).size(), items);

    // Through the lookup, a service that answers with a text fails as every broken answer does.
    if (items == 2) {
        // Runs for one data row only, as the service's "text" answer does not depend on the row.
        const int ceps = count("select count(*) from koval_fin.cep");
        m_service.control({{"mode", "text"}});
        QCOMPARE(m_form->Consulta(QStringLiteral("68390-000")), 9);
        QVERIFY2(m_form->lastFailure().contains(QStringLiteral("não é uma lista")),
                 qPrintable(m_form->lastFailure()));
        QCOMPARE(count("select count(*) from koval_fin.cep"), ceps);
    }
}

// Two buyers look the same new postal code up at the same moment, each in a session of its own
// (a second run of this program): both are told it was found, and the city and the CEP are
// stored once. This test's own session holds both tables until both buyers wait for them, so
// that they go on at the same moment.
void tst_Cep::twoSessionsStoreANewCepOnce()
{
    // A connection apart from "host", so that its open transaction holds the locks while the test
    // goes on asking the database through db().
    QSqlDatabase holder =
        TestDatabase::openSuperuser(QStringLiteral("holder"), db().name());
    QVERIFY(holder.isOpen());
    {
        QSqlQuery h(holder);
        QVERIFY(h.exec(QStringLiteral("begin")));
        // This mode conflicts with every other table lock, even that of a plain select, so a buyer
        // stops at its first touch of either table.
        QVERIFY(h.exec(QStringLiteral(
            "lock table koval_fin.cidade, koval_fin.cep in access exclusive mode")));
    }
    QProcessEnvironment env = serviceEnv();
    // lookUpInAnotherSession() reads these three variables, because settings overridden in this
    // process do not reach a child.
    env.insert(QStringLiteral("KOVAL_TEST_DATABASE"), db().name());
    env.insert(QStringLiteral("KOVAL_TEST_CEP_URL"),
               m_service.base() + QStringLiteral("/WS/ConsultaCepWS.dll/soap/ISDMCep"));
    env.insert(QStringLiteral("KOVAL_TEST_CA"), m_tls.filePath(QStringLiteral("ca.pem")));
    QProcess buyers[2];
    for (QProcess &p : buyers) {
        p.setProcessEnvironment(env);
        // Starts this same program again; main() sees --consulta and does the lookup instead of
        // the tests.
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--consulta"), QStringLiteral("68390-000")});
        QVERIFY(p.waitForStarted());
    }
    const auto waitingAtTheTables = [this] {
        // Counts the sessions that wait for a lock in a statement on the city table. The session
        // that asks is running and not waiting, so it does not count itself, although its own text
        // contains the pattern.
        return count("select count(*) from pg_stat_activity where datname = current_database() "
                     "and wait_event_type = 'Lock' and query ilike '%koval_fin.ci%'");
    };
    // Letting go earlier could allow one buyer to finish before the other had begun, and nothing
    // would be tested.
    QVERIFY(QTest::qWaitFor([&] { return waitingAtTheTables() == 2; }, 30000));
    QSqlQuery(holder).exec(QStringLiteral("commit"));
    for (QProcess &p : buyers) {
        QVERIFY(p.waitForFinished(30000));
        // The exit code tells that the session could be set up; the printed number is what
        // Consulta returned. The buyer that comes second has to report 0 too, not a duplicate key.
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("0"));
    }
    QCOMPARE(count("select count(*) from koval_fin.cidade where descricao = 'OURILÂNDIA DO NORTE'"), 1);
    QCOMPARE(count("select count(*) from koval_fin.cep where cep = '68390-000'"), 1);
}

void tst_Cep::missingSettings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("address") << "postalcode/service_url" << QVariant(QString());
    QTest::newRow("address not http") << "postalcode/service_url" << QVariant("ftp://cep.example");
    QTest::newRow("prefix") << "postalcode/access_prefix" << QVariant(QString());
    QTest::newRow("code") << "postalcode/access_code" << QVariant(QString());
    QTest::newRow("suffix") << "postalcode/access_suffix" << QVariant(QString());
    // Six digits, where kSuffix has seven.
    QTest::newRow("suffix too short") << "postalcode/access_suffix" << QVariant("456789");
    QTest::newRow("prefix not digits") << "postalcode/access_prefix" << QVariant("1a");
}

void tst_Cep::missingSettings()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    // Lasts until the next initTest, which sets the address and the three parts again.
    modulesettings::setOverride(key, value);
    QCOMPARE(m_form->Consulta(QStringLiteral("68390-000")), 9);
    QVERIFY2(
        m_form->lastFailure().startsWith(
            "O serviço de consulta de CEP não está configurado: a configuração \"" + key + "\""),
        qPrintable(m_form->lastFailure()));
    // The message may name the setting but not show its value. Empty values are left out because
    // every string contains the empty one.
    if (!value.toString().isEmpty())
        QVERIFY(!m_form->lastFailure().contains(value.toString()));
    // No call with an empty or broken key.
    QCOMPARE(m_service.requests().size(), 0);

    // The search window tells the same through the error box.
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    dialogs->clear(); // what this part shows
    // The answer has to be lined up before the click, because the box opens while click() is still
    // running.
    dialogs->expect(QMessageBox::Ok);
    m_form->B_Localiza->click();
    QCOMPARE(dialogs->shown().size(), 1);
    QCOMPARE(dialogs->shown().first().text, m_form->lastFailure());
}

void tst_Cep::refusedAccessCode()
{
    // The service now expects another installation's name, so the client's unchanged key no longer
    // fits.
    m_service.control({{"identities", QJsonArray{"OUTRA_INSTALACAO" + kCnpj}}});
    QCOMPARE(m_form->Consulta(QStringLiteral("68390-000")), 9);
    QVERIFY(m_form->lastFailure().contains(QStringLiteral("Código de acesso inválido.")));
    // Unlike a missing setting, this failure is found by the service, so the request is on record.
    QCOMPARE(lastRequest().value("access").toString(), QStringLiteral("refused"));
}

void tst_Cep::untrustedCertificate()
{
    FakeService untrusted;
    // Uses the same directory as the other services, but with --untrusted; the CA set in initCase
    // must not be enough for this one. The failure text has to speak of the certificate and not of
    // a lost connection.
    QVERIFY(untrusted.start(QStringLiteral("fake-cep"),
                            {"--tls-dir", m_tls.path(), "--identity", "NONE", "--untrusted"},
                            serviceEnv()));
    setService(untrusted);
    QCOMPARE(m_form->Consulta(QStringLiteral("68390-000")), 9);
    QVERIFY2(m_form->lastFailure().startsWith("Certificado do servidor"),
             qPrintable(m_form->lastFailure()));
}

void tst_Cep::deadService()
{
    FakeService gone;
    QVERIFY(gone.start(QStringLiteral("fake-cep"),
                       {"--tls-dir", m_tls.path(), "--identity", "NONE"}, serviceEnv()));
    // The address is read while the service still runs. After stop() it names a port where nothing
    // answers.
    setService(gone);
    gone.stop();
    QCOMPARE(m_form->Consulta(QStringLiteral("68390-000")), 9);
    QVERIFY2(m_form->lastFailure().startsWith("Falha na comunicação com"),
             qPrintable(m_form->lastFailure()));
}

void tst_Cep::silentServiceTimesOut()
{
    // The service stays silent for 60 seconds and the client gives up after 1.5. The test allows
    // 10 seconds in all, to leave room for a busy machine.
    modulesettings::setOverride(QStringLiteral("network/timeout_seconds"), 1.5);
    m_service.control({{"mode", "slow"}, {"delay", 60}});

    PaintCounter window;
    window.resize(80, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool busyCursor = false;
    // Both start equal, so the check fails if the timers never fire while the lookup waits.
    int paintsBefore = -1;
    int paintsAfter = -1;
    // Fires inside Consulta, which has to keep the event loop going while it waits; 300 ms is well
    // before the 1.5 s limit. update() merely asks for a paint, so the second timer looks 100 ms
    // later whether it came.
    QTimer::singleShot(300, this, [&] {
        busyCursor = QGuiApplication::overrideCursor() &&
                     QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        paintsBefore = window.paints;
        window.update();
        // Started here, not beside the first: on a stalled machine two timers that are both
        // overdue fire one after the other, before the paint that update() asked for.
        QTimer::singleShot(100, this, [&] { paintsAfter = window.paints; });
    });

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_form->Consulta(QStringLiteral("68390-000")), 9);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(m_form->lastFailure().startsWith("Tempo de espera esgotado (1.5 s)"),
             qPrintable(m_form->lastFailure()));
    QVERIFY(busyCursor);
    QVERIFY2(paintsAfter > paintsBefore, "the window did not paint while waiting");
    // The wait cursor has to go after a failure as well as after an answer.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_Cep::answerTooSlowOrTooLarge_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<double>("totalSeconds");
    // Never silent for long, yet never done: the total limit (1.5 s here) ends it.
    QTest::newRow("answer trickles") << "trickle"
                                     << "Tempo de espera esgotado (1.5 s) sem que https://127.0.0.1:"
                                     << 1.5;
    // Only the cap may end this one: the total limit is out of its way, since a loaded machine
    // can take longer than 1.5 s to receive the first megabyte.
    QTest::newRow("answer without end") << "huge"
                                        << "A resposta de https://127.0.0.1:" << 60.0;
}

void tst_Cep::answerTooSlowOrTooLarge()
{
    QFETCH(QString, mode);
    QFETCH(QString, failure);
    QFETCH(double, totalSeconds);
    modulesettings::setOverride(QStringLiteral("network/total_timeout_seconds"), totalSeconds);
    // The cap holds for both rows, but a trickling answer meets its time limit first.
    modulesettings::setOverride(QStringLiteral("network/max_answer_megabytes"), 1);
    m_service.control({{"mode", mode}, {"delay", 0.05}});
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_form->Consulta(QStringLiteral("68390-000")), 9);
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(m_form->lastFailure().startsWith(failure), qPrintable(m_form->lastFailure()));
    // The start of the message names the address and gives no reason; the end tells that the cap
    // of 1 MB was the cause.
    if (mode == u"huge")
        QVERIFY2(m_form->lastFailure().endsWith("passou do tamanho máximo aceito (1 MB) e foi "
                                                "abandonada."),
                 qPrintable(m_form->lastFailure()));
    // The next lookup, with the service well again, just works.
    m_service.control({{"mode", "normal"}});
    // Still under this row's time limit and cap, so a normal answer has to fit within both.
    QCOMPARE(m_form->Consulta(QStringLiteral("68390-000")), 0);
}

void tst_Cep::pesquisaCancelled()
{
    // Pesquisa() does not return until its window closes. The user's part is therefore queued
    // beforehand and runs once the window's event loop has started.
    QTimer::singleShot(0, m_form.get(), [this] {
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QTest::keyClick(m_form->EdtMunicipio, Qt::Key_Escape);
    });
    QCOMPARE(m_form->Pesquisa(), -2);
    // Opening and leaving the window must not call the service.
    QCOMPARE(m_service.requests().size(), 0);
}

void tst_Cep::pesquisaOkBeforeSearch()
{
    QTimer::singleShot(0, m_form.get(), [this] {
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        m_form->B_OK->click();
    });
    // OK with no row to choose ends as not found, -1, and so differs from the -2 of a cancelled
    // window.
    QCOMPARE(m_form->Pesquisa(), -1);
    QCOMPARE(lastRequest().value("params").toObject().value("cep").toString(), QString());
}

void tst_Cep::searchWindow()
{
    bool searched = false;
    QStringList shown;
    QTimer::singleShot(0, m_form.get(), [&] {
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        // Typed key by key and in small letters, so that the fields themselves must turn the text
        // into capitals, as the check on EdtMunicipio shows.
        QTest::keyClicks(m_form->EdtUF, "sp");
        QTest::keyClicks(m_form->EdtMunicipio, "sao paulo");
        QTest::keyClicks(m_form->EdtEndereco, "paulista");
        QCOMPARE(m_form->EdtMunicipio->text(), QStringLiteral("SAO PAULO"));
        m_form->EdtEndereco->setFocus();
        QTest::keyClick(m_form->EdtEndereco, Qt::Key_Return); // searches
        // Shows afterwards that the steps got this far; a check that fails inside the lambda
        // leaves the lambda alone.
        searched = true;
        QTableView *table = m_form->cxGrid1DBTableView1->table();
        // The search moves the focus to the results, so the user can go on with the keyboard.
        QVERIFY(table->hasFocus());
        for (int row = 0; row < table->model()->rowCount(); ++row)
            shown << table->model()->index(row, 0).data().toString() + u' ' +
                         table->model()->index(row, 1).data().toString();
        snap(m_form.get(), QStringLiteral("pesquisa-cep"));
        // The second row, chosen with a double click.
        const QPoint second = table->visualRect(table->model()->index(1, 1)).center();
        // A real double click begins with a single one, which chooses the row; the second press
        // then accepts it and closes the window with 0.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, second);
    });
    QCOMPARE(m_form->Pesquisa(), 0);
    QVERIFY(searched);
    QCOMPARE(shown, (QStringList{"01310-100 AVENIDA PAULISTA - DE 612 A 1510 - LADO PAR",
                                 "01310-200 AVENIDA PAULISTA - DE 1512 A 2132 - LADO PAR",
                                 "01311-300 AVENIDA PAULISTA - DE 1867 AO FIM - LADO ÍMPAR"}));
    QCOMPARE(m_form->Dados.CEP, QStringLiteral("01310-200"));
    QCOMPARE(cepRow("01310-200").cidade, 22);

    const QJsonArray all = m_service.requests();
    // One request for the search and one for the row chosen, whose postal code is then stored like
    // that of any other lookup.
    QCOMPARE(all.size(), 2);
    const QJsonObject search = all.first().toObject().value("params").toObject();
    QCOMPARE(search.value("uf").toString(), QStringLiteral("SP"));
    // Sent without the accent, as typed; the service still finds SÃO PAULO.
    QCOMPARE(search.value("nome_munic").toString(), QStringLiteral("SAO PAULO"));
    QCOMPARE(search.value("endereco").toString(), QStringLiteral("PAULISTA"));
    QCOMPARE(search.value("bairro").toString(), QString());
    // What the window sends when the user leaves the limit alone.
    QCOMPARE(search.value("limit").toString(), QStringLiteral("30"));

    // The filters and the results are still there when the window shows again.
    QTimer::singleShot(0, m_form.get(), [this] {
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QCOMPARE(m_form->EdtEndereco->text(), QStringLiteral("PAULISTA"));
        QCOMPARE(m_form->cxGrid1DBTableView1->table()->model()->rowCount(), 3);
        m_form->B_Cancela->click();
    });
    QCOMPARE(m_form->Pesquisa(), -2);
}

void tst_Cep::searchLimitPassedThrough_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("rows");
    QTest::newRow("two") << 2 << 2;
    // Zero is neither replaced by the usual 30 nor refused in the window. The fake service answers
    // it with all 9 rows it has for the city.
    QTest::newRow("zero, the service's affair") << 0 << 9;
}

void tst_Cep::searchLimitPassedThrough()
{
    QFETCH(int, limit);
    QFETCH(int, rows);
    m_form->EdtMunicipio->setText(QStringLiteral("SÃO PAULO"));
    m_form->EdtLimite->setValue(limit);
    m_form->B_Localiza->click();
    QCOMPARE(lastRequest().value("params").toObject().value("limit").toString(),
             QString::number(limit));
    QCOMPARE(m_form->CDS->recordCount(), rows);
}

void tst_Cep::searchFailureKeepsResults()
{
    m_form->EdtUF->setText(QStringLiteral("MS"));
    m_form->B_Localiza->click();
    const int rows = m_form->CDS->recordCount();
    // Makes sure there is something to keep: with no rows at all, the comparison after the failure
    // would prove nothing.
    QVERIFY(rows > 5);

    m_service.control({{"mode", "fault"}, {"message", "Base de CEP em manutenção"}});
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    dialogs->clear(); // what this part shows
    dialogs->expect(QMessageBox::Ok);
    // Asks for another state than the one shown, so that rows of a new answer could not pass for
    // the old ones. The field Uf must still read MS at the end.
    m_form->EdtUF->setText(QStringLiteral("PA"));
    m_form->B_Localiza->click();
    QCOMPARE(dialogs->texts(),
             QStringList{"O serviço respondeu com uma falha: Base de CEP em manutenção "
                         "[SOAP-ENV:Server]"});
    QCOMPARE(m_form->CDS->recordCount(), rows);
    QCOMPARE(m_form->CDS->fieldByName("Uf")->asString(), QStringLiteral("MS"));
}

// A click on a heading sorts the results by it, accented letters beside their plain ones
// (the service sends ÁGUA AZUL DO NORTE last); a second click turns the order round, the row
// chosen stays chosen and a new search keeps the order.
void tst_Cep::resultsSortAsABrazilianReadsThem()
{
    m_form->EdtUF->setText(QStringLiteral("PA"));
    m_form->B_Localiza->click();
    GridView *view = m_form->cxGrid1DBTableView1;
    QTableView *table = view->table();
    // Found by field name, so the test does not depend on the order of the columns.
    const int municipio = view->columnIndex(QStringLiteral("Municipio"));
    const auto cities = [&] {
        QStringList out;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            out << table->model()->index(row, municipio).data().toString();
        return out;
    };
    // Á is U+00C1 and comes after Z by character code, so a plain comparison would leave this city
    // last. Brazilian order treats it as an A and puts it first.
    QCOMPARE(cities().last(), QStringLiteral("ÁGUA AZUL DO NORTE"));
    // A row other than the first, so that a sort which falls back to the top of the list would be
    // noticed.
    m_form->CDS->locate(QStringLiteral("Municipio"), QStringLiteral("RIO MARIA"));
    const QStringList portuguese{
        "ÁGUA AZUL DO NORTE",  "CANAÃ DOS CARAJÁS", "CONCEIÇÃO DO ARAGUAIA",
        "DOM ELISEU",          "ELDORADO DO CARAJÁS", "NOVO REPARTIMENTO",
        "OURILÂNDIA DO NORTE", "RIO MARIA",         "RONDON DO PARÁ",
        "SANTANA DO ARAGUAIA", "SÃO FÉLIX DO XINGU", "TAILÂNDIA",
        "TUCUMÃ",              "ULIANÓPOLIS",       "XINGUARA"};
    QHeaderView *header = table->horizontalHeader();
    const QPoint heading(header->sectionViewportPosition(municipio) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, heading);
    QCOMPARE(cities(), portuguese);
    QCOMPARE(view->sortOrder(municipio), ColumnSort::Ascending);
    QCOMPARE(m_form->CDS->fieldByName("Municipio")->asString(), QStringLiteral("RIO MARIA"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, heading);
    // No two names are alike, so the descending order is exactly the ascending one turned round.
    QStringList reversed = portuguese;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(cities(), reversed);
    QCOMPARE(m_form->CDS->fieldByName("Municipio")->asString(), QStringLiteral("RIO MARIA"));
    // The new answer comes in the service's order again, so the chosen sorting has to be applied
    // to it afresh.
    m_form->B_Localiza->click();
    QCOMPARE(cities(), reversed);
    snap(m_form.get(), QStringLiteral("pesquisa-cep-ordenada"));
}

namespace {

// The second buyer of twoSessionsStoreANewCepOnce(): looks one CEP up in a session of its own
// and prints the result.
int lookUpInAnotherSession(const QString &cep)
{
    // Does by hand what initTest does for the tests: opens the session named "host", sets the path
    // and the company, and makes the data module. The order matters here too, as the data module
    // attaches to a session that is ready.
    QSqlDatabase host = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("host"));
    host.setHostName(TestDatabase::socketDir());
    host.setPort(TestDatabase::port());
    host.setDatabaseName(qEnvironmentVariable("KOVAL_TEST_DATABASE"));
    host.setUserName(QStringLiteral("KOVAL"));
    // Exit code 2 means that no session could be set up. A lookup that fails still exits with 0,
    // and its result is in the output.
    if (!host.open() ||
        roleauth::enable(host, QStringLiteral("KOVAL_USER"), TestDatabase::rolePassword()).type() !=
            QSqlError::NoError)
        return 2;
    QSqlQuery(host).exec(QStringLiteral("SET search_path = oracle, pg_catalog, \"$user\", public"));
    QSqlQuery(host).exec(QStringLiteral("SELECT koval.pkg_koval__set_empresa(1)"));
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1->attach(QStringLiteral("host"));
    modulesettings::setOverride(QStringLiteral("network/extra_ca_file"),
                                qEnvironmentVariable("KOVAL_TEST_CA"));
    modulesettings::setOverride(QStringLiteral("postalcode/service_url"),
                                qEnvironmentVariable("KOVAL_TEST_CEP_URL"));
    modulesettings::setOverride(QStringLiteral("postalcode/access_prefix"), kPrefix);
    modulesettings::setOverride(QStringLiteral("postalcode/access_code"), kCode);
    modulesettings::setOverride(QStringLiteral("postalcode/access_suffix"), kSuffix);
    int result = 0;
    {
        // The block destroys the form before the data module it works with is deleted.
        TF_CEP form;
        result = form.Consulta(cep);
        // The reason goes out as a warning, because the parent compares standard output with the
        // bare number.
        if (result != 0)
            qWarning("%s", qPrintable(form.lastFailure()));
    }
    delete DataModule_Library;
    DataModule_Library = nullptr;
    printf("%d\n", result);
    return 0;
}

} // namespace

// Written out instead of QTEST_MAIN because the program has two roles. The option is looked at
// before QTest sees the arguments, and the QApplication is made for both, since TF_CEP is a window
// even when it is never shown.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--consulta") == 0)
        return lookUpInAnotherSession(QString::fromUtf8(argv[2]));
    tst_Cep test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_cep.moc"
