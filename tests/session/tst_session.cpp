#include "platform/app/settings.h"
#include "platform/db/database.h"
#include "session/datamodule.h"
#include "session/routines.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QTest>

// The data module and the shared routines, inside a host session on a fresh database.
class tst_Session : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void leParametrosHost();
    void leParametrosHostEmpty();
    void proximoSequencial();
    void proximoSequencialMissing();
    void proximoSequencialSessionLost();
    void simpleLookups();
    void nomeEmpresaPorCodigoZeroNeedsNoDatabase();
    void buscaCampo();
    void entidadeAtiva();
    void logotipo();
    void inscricaoEstadual_data();
    void inscricaoEstadual();
    void inscricaoEstadualLibraryMissing();
    void timestampsRoundTrip();
    void emptyTextIsNull();
    void attachedSharesTransaction();
    void databaseErrorCarriesMessage();
    void connectsByItselfWithAfterConnect();
    void afterConnectFailureFailsConnect_data();
    void afterConnectFailureFailsConnect();
    void serverNameForms_data();
    void serverNameForms();

private:
    std::unique_ptr<TestDatabase> m_db;
    Database &d() { return *DataModule_Library->Database1; }
};

void tst_Session::init()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->connect(QStringLiteral("host"));
    DataModule_Library = new TDataModule_Library;
    d().attach(QStringLiteral("host"));
    modulesettings::setOverride(QStringLiteral("insce/library"),
                                qEnvironmentVariable("KOVAL_LIB_DIR") + "/libinsce.so");
}

void tst_Session::cleanup()
{
    delete DataModule_Library;
    DataModule_Library = nullptr;
    m_db.reset();
    modulesettings::setOverride(QStringLiteral("insce/library"), {});
    modulesettings::setOverride(QStringLiteral("database/role_password"), {});
}

void tst_Session::leParametrosHost()
{
    // Written by the host on its own session, as the host does.
    QSqlQuery host(QSqlDatabase::database("host"));
    QVERIFY(host.exec("insert into koval.koval_session (name, c_value, n_value) values "
                      "('*BDE*SERVER NAME', 'srv:1/db', 2), ('*BDE*LANGUAGE', '2', 1), "
                      "('OTHER', 'kept', 0)"));
    // Another session's parameters are neither read nor deleted.
    m_db->exec("insert into koval.koval_session (name, c_value, n_value) values "
               "('*BDE*LANGUAGE', '3', 0)");
    QCOMPARE(LeParametrosHost(), QStringLiteral("LANGUAGE=2\nSERVER NAME=srv:1/db"));
    QCOMPARE(m_db->exec("select count(*) from koval.koval_session where name like '*BDE*%'").toInt(),
             1);
    QCOMPARE(m_db->exec("select count(*) from koval.koval_session").toInt(), 2);
}

void tst_Session::leParametrosHostEmpty()
{
    QCOMPARE(LeParametrosHost(), QString());
}

void tst_Session::proximoSequencial()
{
    const double a = ProximoSequencial(QStringLiteral("KOVAL_PEC.SQ_PROPRIEDADE_RURAL"));
    const double b = ProximoSequencial(QStringLiteral(" koval_pec.sq_propriedade_rural "));
    QCOMPARE(b, a + 1);
}

void tst_Session::proximoSequencialMissing()
{
    try {
        ProximoSequencial(QStringLiteral("  KOVAL_PEC.SQ_NAO_EXISTE  "));
        QFAIL("no error");
    } catch (const Error &e) {
        QCOMPARE(e.message(), QStringLiteral("Sequence KOVAL_PEC.SQ_NAO_EXISTE não existe!"));
    }
}

void tst_Session::proximoSequencialSessionLost()
{
    // The server ends the session, and no server takes it again: the user is told the
    // connection was lost, not that an existing sequence is missing.
    const int pid = d().scalar(QStringLiteral("SELECT pg_backend_pid() FROM DUAL")).toInt();
    QSqlDatabase::database(QStringLiteral("host"), false)
        .setHostName(QStringLiteral("/nonexistent-koval"));
    modulesettings::setOverride(QStringLiteral("database/reconnect_seconds"), 0);
    m_db->exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    QTRY_COMPARE(
        m_db->exec(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid))
            .toInt(),
        0);
    QString message;
    try {
        ProximoSequencial(QStringLiteral("KOVAL_PEC.SQ_HIST_BLOQUEIO_PROPRIEDADE"));
    } catch (const ConnectionLostError &e) {
        message = e.message();
    } catch (const Error &e) {
        message = QStringLiteral("not the lost session: ") + e.message();
    }
    modulesettings::setOverride(QStringLiteral("database/reconnect_seconds"), {});
    QVERIFY2(message.startsWith(QStringLiteral("A conexão com o banco de dados foi perdida")),
             qPrintable(message));
}

void tst_Session::simpleLookups()
{
    QCOMPARE(UsuarioBanco(), QStringLiteral("KOVAL"));
    DataModule_Library->SetEmpresa(2);
    QCOMPARE(EmpresaAtual(), 2);
    const QString name =
        m_db->exec("select upper(razao_social) from koval_fis.empresa where codigo_empresa = 2")
            .toString();
    QVERIFY(!name.isEmpty());
    QCOMPARE(NomeEmpresaPorCodigo(2), name);
    QCOMPARE(NomeEmpresaPorCodigo(987654), QString());
    const QDateTime server = DataHoraServidor();
    QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 5);
    QCOMPARE(ValorConfig(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt(), 55);
}

void tst_Session::nomeEmpresaPorCodigoZeroNeedsNoDatabase()
{
    d().detach(); // no connection, and none can be opened without settings
    QCOMPARE(NomeEmpresaPorCodigo(0), QStringLiteral("<Todas>"));
    QCOMPARE(NomeEmpresaPorCodigo(-1), QStringLiteral("<Todas>"));
}

void tst_Session::buscaCampo()
{
    const QVariant id = m_db->exec("select min(id_entidade) from koval_ven.entidade");
    const QString nome =
        m_db->exec("select nome from koval_ven.entidade where id_entidade = " + id.toString())
            .toString();
    QCOMPARE(BuscaCampo("KOVAL_VEN.ENTIDADE", "NOME", "ID_ENTIDADE", "", id).toString(), nome);
    QVERIFY(BuscaCampo("KOVAL_VEN.ENTIDADE", "NOME", "ID_ENTIDADE", "1 = 0", id).isNull());
    QVERIFY(BuscaCampo("KOVAL_VEN.ENTIDADE", "NOME", "ID_ENTIDADE", "", -5).isNull());
    // The key is bound, never part of the statement.
    QVERIFY(BuscaCampo("KOVAL_VEN.ENTIDADE", "NOME", "NOME", "", "x' or '1'='1").isNull());
}

void tst_Session::entidadeAtiva()
{
    const QVariant active =
        m_db->exec("select id_entidade from koval_ven.entidade where ativa = 1 limit 1");
    const QVariant inactive =
        m_db->exec("select id_entidade from koval_ven.entidade where ativa = 0 limit 1");
    QCOMPARE(EntidadeAtiva(active.toDouble()), 1);
    QCOMPARE(EntidadeAtiva(inactive.toDouble()), 0);
    QCOMPARE(EntidadeAtiva(-1), 0);
}

void tst_Session::logotipo()
{
    DataModule_Library->SetEmpresa(1);
    const auto logo = LogotipoEmpresa();
    QVERIFY(logo.has_value());
    QVERIFY(!logo->isNull());
    m_db->exec("update koval_fis.empresa set logotipo = null where codigo_empresa = 1");
    QVERIFY(!LogotipoEmpresa().has_value());
    m_db->exec("update koval_fis.empresa set logotipo = 'not an image' where codigo_empresa = 1");
    QVERIFY(!LogotipoEmpresa().has_value());
    DataModule_Library->SetEmpresa(424242);
    QVERIFY(!LogotipoEmpresa().has_value());
}

void tst_Session::inscricaoEstadual_data()
{
    QTest::addColumn<QString>("ie");
    QTest::addColumn<QString>("uf");
    QTest::addColumn<int>("expected");
    QTest::newRow("exempt") << "ISENTO" << "SP" << 0;
    QTest::newRow("SP valid with dots") << "110.042.490.114" << "SP" << 0;
    QTest::newRow("SP wrong digit") << "110.042.490.115" << "SP" << 1;
    QTest::newRow("PA valid") << "15-999999-5" << "PA" << 0;
    QTest::newRow("unknown state") << "110042490114" << "XX" << 1;
}

void tst_Session::inscricaoEstadual()
{
    QFETCH(QString, ie);
    QFETCH(QString, uf);
    QFETCH(int, expected);
    QCOMPARE(ValidaInscricaoEstadual(ie, uf), expected);
}

void tst_Session::inscricaoEstadualLibraryMissing()
{
    modulesettings::setOverride(QStringLiteral("insce/library"),
                                QStringLiteral("/nonexistent/libinsce.so"));
    QCOMPARE(ValidaInscricaoEstadual(QStringLiteral("ISENTO"), QStringLiteral("MT")), 0);
    try {
        ValidaInscricaoEstadual(QStringLiteral("110042490114"), QStringLiteral("SP"));
        QFAIL("no error");
    } catch (const Error &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("DllInscE32.Dll Checagem Inscrição Estadual não carregada"));
    }
    // A library without the entry.
    modulesettings::setOverride(QStringLiteral("insce/library"),
                                qEnvironmentVariable("KOVAL_LIB_DIR") + "/libpropriedaderural.so");
    try {
        ValidaInscricaoEstadual(QStringLiteral("110042490114"), QStringLiteral("SP"));
        QFAIL("no error");
    } catch (const Error &e) {
        QCOMPARE(e.message(), QStringLiteral("Entrypoint Download não encontrado em DllInscE32.Dll "
                                             "Checagem Inscrição Estadual"));
    }
}

void tst_Session::timestampsRoundTrip()
{
    m_db->exec("create table public.t_ts (d timestamp(0), dd date)");
    m_db->exec("grant all on public.t_ts to \"KOVAL\"");
    const QDateTime when(QDate(2026, 3, 1), QTime(23, 30, 15));
    d().execute("insert into t_ts values (:d, :dd)",
                SqlParams().dateTime("d", when).set("dd", ParamType::Date, QDate(2026, 12, 31)));
    QCOMPARE(m_db->exec("select to_char(d, 'YYYY-MM-DD HH24:MI:SS') from t_ts").toString(),
             QStringLiteral("2026-03-01 23:30:15"));
    QSqlQuery q = d().run("select d, dd from t_ts");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDateTime(), when);
    QCOMPARE(q.value(1).toDate(), QDate(2026, 12, 31));
}

void tst_Session::emptyTextIsNull()
{
    m_db->exec("create table public.t_txt (a varchar(10), n numeric)");
    m_db->exec("grant all on public.t_txt to \"KOVAL\"");
    d().execute("insert into t_txt values (:a, :n)", SqlParams().text("a", "").number("n", ""));
    QCOMPARE(m_db->exec("select count(*) from t_txt where a is null and n is null").toInt(), 1);
    d().execute("insert into t_txt values (:a, :a)", SqlParams().text("a", "7"));
    QCOMPARE(m_db->exec("select count(*) from t_txt where a = '7' and n = 7").toInt(), 1);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, SqlParams().number("n", "abc"));
}

void tst_Session::attachedSharesTransaction()
{
    // The module's statements run in the host's transaction: the host rolls back, they go.
    QSqlDatabase host = QSqlDatabase::database(QStringLiteral("host"));
    QVERIFY(host.transaction());
    d().execute("delete koval.koval_session");
    QSqlQuery q(host);
    QVERIFY(q.exec("select count(*) from koval.koval_session") && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QVERIFY(host.rollback());
    QVERIFY(q.exec("insert into koval.koval_session (name, c_value, n_value) values ('x', 'y', 1)"));
    QCOMPARE(d().scalar("select count(*) from koval.koval_session").toInt(), 1);
    QCOMPARE(d().scalar("select pg_backend_pid()"),
             QVariant([&] {
                 QSqlQuery p(host);
                 p.exec("select pg_backend_pid()");
                 p.next();
                 return p.value(0);
             }()));
}

void tst_Session::databaseErrorCarriesMessage()
{
    try {
        d().run("select * from koval.nao_existe");
        QFAIL("no error");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains("nao_existe"), qPrintable(e.message()));
        QCOMPARE(e.sqlState(), QStringLiteral("42P01"));
    }
}

void tst_Session::connectsByItselfWithAfterConnect()
{
    // With the installation's role password (the test settings file).
    d().detach();
    d().setParams({QStringLiteral("SERVER NAME=%1:%2/%3")
                       .arg(TestDatabase::socketDir())
                       .arg(TestDatabase::port())
                       .arg(m_db->name()),
                   QStringLiteral("USER NAME=COMPRADOR"), QStringLiteral("DEFAULT COMPANY=2")});
    QCOMPARE(UsuarioBanco(), QStringLiteral("COMPRADOR"));
    QCOMPARE(EmpresaAtual(), 2);
    // The role is enabled: the session may change the KOVAL tables.
    QCOMPARE(d().execute("insert into koval.clausula_in (chave, numero) values (27, 1)"), 1);
    d().close();
    d().setParams({QStringLiteral("SERVER NAME=%1:%2/%3")
                       .arg(TestDatabase::socketDir())
                       .arg(TestDatabase::port())
                       .arg(m_db->name()),
                   QStringLiteral("USER NAME=COMPRADOR"), QStringLiteral("DEFAULT COMPANY=x")});
    QCOMPARE(EmpresaAtual(), 1);
}

void tst_Session::afterConnectFailureFailsConnect_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QVariant>("rolePassword"); // invalid: the settings file's
    QTest::addColumn<QString>("message");
    QTest::newRow("no role password configured")
        << "COMPRADOR" << QVariant(QString())
        << "Senha do papel KOVAL_USER não configurada (database/role_password)";
    QTest::newRow("wrong role password")
        << "COMPRADOR" << QVariant(QStringLiteral("senha-errada-do-papel"))
        << "Senha inválida para o papel KOVAL_USER.";
    QTest::newRow("user without the role")
        << "VISITANTE" << QVariant()
        << "O papel KOVAL_USER não foi concedido ao usuário VISITANTE.";
}

void tst_Session::afterConnectFailureFailsConnect()
{
    d().detach();
    const QString server = QStringLiteral("SERVER NAME=%1:%2/%3")
                               .arg(TestDatabase::socketDir())
                               .arg(TestDatabase::port())
                               .arg(m_db->name());
    QFETCH(QString, user);
    QFETCH(QVariant, rolePassword);
    QFETCH(QString, message);
    modulesettings::setOverride(QStringLiteral("database/role_password"), rolePassword);
    const QString used = modulesettings::value(QStringLiteral("database/role_password")).toString();
    d().setParams({server, QStringLiteral("USER NAME=") + user});
    try {
        UsuarioBanco();
        QFAIL("connected");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        // The password is in no text an error carries.
        if (!used.isEmpty())
            QVERIFY(!e.message().contains(used) && !e.statement().contains(used));
    }
    QVERIFY(!d().isConnected());
}

void tst_Session::serverNameForms_data()
{
    // SERVER NAME as the installation gives it (%s the test cluster's socket folder, %p its
    // port, %d the database): the servers are tried in order, the first that takes the session
    // is used. Empty `failure`: it connects.
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("failure");
    QTest::newRow("one server") << "%s:%p/%d" << "";
    QTest::newRow("a server that is gone, then ours") << "/nonexistent-koval:%p,%s:%p/%d" << "";
    QTest::newRow("no port for the one that is gone") << "/nonexistent-koval,%s:%p/%d" << "";
    QTest::newRow("only servers that are gone")
        << "/nonexistent-koval:%p,/nonexistent-koval-2:%p/%d" << "/nonexistent-koval-2";
    QTest::newRow("a port that is no number") << "%s:%p x=1/%d"
                                              << "Porta do servidor inválida: \"%p x=1\"";
}

void tst_Session::serverNameForms()
{
    QFETCH(QString, server);
    QFETCH(QString, failure);
    const auto fill = [this](QString text) {
        return text.replace("%s", TestDatabase::socketDir())
            .replace("%p", QString::number(TestDatabase::port()))
            .replace("%d", m_db->name());
    };
    d().detach();
    d().setParams({QStringLiteral("SERVER NAME=") + fill(server),
                   QStringLiteral("USER NAME=COMPRADOR")});
    if (failure.isEmpty()) {
        QCOMPARE(UsuarioBanco(), QStringLiteral("COMPRADOR"));
        return;
    }
    try {
        UsuarioBanco();
        QFAIL("connected");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains(fill(failure)), qPrintable(e.message()));
    }
    QVERIFY(!d().isConnected());
}

QTEST_MAIN(tst_Session)
#include "tst_session.moc"
