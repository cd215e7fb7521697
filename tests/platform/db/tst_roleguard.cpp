/*
 * Runs against one TestDatabase, built before the first test and released after the last. Plain
 * sessions come from a separate psql process or from connections opened with Role::NotEnabled, and
 * the enabled state is asked of the server through koval.role_enabled(). Enabling goes by
 * challenge and proof: the server hands out a salt, an iteration count and a challenge, the client
 * computes the answer from the password, and koval.enable_role checks it. The refusal texts are
 * compared literally, so rewording them on the server or in the client means changing the
 * expectations here.
 */
#include "platform/db/database.h"
#include "platform/db/roleauth.h"
#include "platform/db/sqltext.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The role password guards every change of the KOVAL tables: whoever logs in with an SQL tool
// reads, but inserts, updates and deletes nothing unless the session enabled KOVAL_USER with
// the password, which only the programs know; and the password itself never reaches the
// server.
class tst_RoleGuard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void enableRole_data();
    void enableRole();
    void changesWithoutTheRole_data();
    void changesWithoutTheRole();
    void readingNeedsNoRole_data();
    void readingNeedsNoRole();
    void everyTableIsGuarded();
    void proofServesItsSessionOnly();
    void setRoleThroughTheConnection();
    void passwordNeverInTheServerLog();

private:
    struct Psql
    {
        // Nonzero when the statement was refused, since psql runs with ON_ERROR_STOP.
        int exitCode;
        // Rows and error messages together, trimmed; a single value comes back bare, without
        // header or padding.
        QString output;
    };
    // psql as `user` on the test database, as anyone with an SQL tool can run it.
    Psql psql(const QString &user, const QString &sql) const;
    // One value of a statement on `db`; fails the test on error.
    static QVariant value(const QSqlDatabase &db, const QString &sql);

    std::unique_ptr<TestDatabase> m_db;
};

tst_RoleGuard::Psql tst_RoleGuard::psql(const QString &user, const QString &sql) const
{
    QProcess p;
    // Refusals arrive on stderr and rows on stdout. Without merging, readAll() would miss the
    // error text that the tests search for.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -X ignores the psqlrc of whoever runs the tests, and -q with -At leaves nothing but values
    // in the output, so a count can be compared as a string.
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"),
             QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
             TestDatabase::socketDir(), QStringLiteral("-p"), QString::number(TestDatabase::port()),
             QStringLiteral("-U"), user, QStringLiteral("-d"), m_db->name(), QStringLiteral("-c"),
             sql});
    // Also false when psql could not be started at all. The exit code means nothing until the
    // process has ended, so the run stops here instead of returning a made-up result.
    if (!p.waitForFinished(60000))
        qFatal("psql did not finish");
    return {p.exitCode(), QString::fromUtf8(p.readAll()).trimmed()};
}

QVariant tst_RoleGuard::value(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    // qFatal ends the whole run, not just the current test. QVERIFY does not fit here, because it
    // leaves the function with a bare return and this one must return a value.
    if (!q.exec(sql))
        qFatal("statement failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
    // Reads the first column of the first row; a statement that yields no row gives an invalid
    // QVariant.
    return q.next() ? q.value(0) : QVariant();
}

void tst_RoleGuard::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
}

void tst_RoleGuard::cleanupTestCase()
{
    m_db.reset();
}

void tst_RoleGuard::enableRole_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("password"); // "*": the installation's
    // Text that the error must contain; empty when the role must end up enabled.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("member") << "KOVAL"
                            << "KOVAL_USER"
                            << "*"
                            << "";
    // Enabling must accept the role name in either case.
    QTest::newRow("member, name in lower case") << "KOVAL"
                                                << "koval_user"
                                                << "*"
                                                << "";
    QTest::newRow("read-only member") << "CONSULTA"
                                      << "KOVAL_USER"
                                      << "*"
                                      << "";
    // COMPRADOR does hold the role, as the other tests show by enabling it, so this refusal can
    // come from nothing but the password.
    QTest::newRow("wrong password") << "COMPRADOR"
                                    << "KOVAL_USER"
                                    << "senha-errada-do-papel"
                                    << "Senha inválida para o papel KOVAL_USER.";
    QTest::newRow("no password") << "COMPRADOR"
                                 << "KOVAL_USER"
                                 << ""
                                 << "Senha do papel KOVAL_USER não informada.";
    // pg_monitor is predefined in PostgreSQL, so it exists without being granted to KOVAL. That
    // keeps this refusal apart from the one for an unknown role below.
    QTest::newRow("role not granted") << "KOVAL"
                                      << "pg_monitor"
                                      << "*"
                                      << "O papel pg_monitor não foi concedido ao usuário KOVAL.";
    QTest::newRow("user without the role")
        << "VISITANTE"
        << "KOVAL_USER"
        << "*"
        << "O papel KOVAL_USER não foi concedido ao usuário VISITANTE.";
    // The role is asked for in lower case, yet the refusal names it in upper case.
    QTest::newRow("no such role") << "KOVAL"
                                  << "koval_admin"
                                  << "*"
                                  << "O papel KOVAL_ADMIN não existe.";
}

void tst_RoleGuard::enableRole()
{
    QFETCH(QString, user);
    QFETCH(QString, role);
    QFETCH(QString, password);
    QFETCH(QString, refusal);
    // The mark is swapped for the real password at run time. The empty password is not touched and
    // reaches enable() as it is.
    if (password == u'*')
        password = TestDatabase::rolePassword();
    // A session of its own per case: what an earlier one enabled must not count.
    QSqlDatabase db = m_db->connect(QStringLiteral("role_") + QTest::currentDataTag(), user,
                                    TestDatabase::Role::NotEnabled);
    // enable() reports a refusal through the returned QSqlError, so success has to be read from
    // its type.
    const QSqlError e = roleauth::enable(db, role, password);
    if (refusal.isEmpty()) {
        QVERIFY2(e.type() == QSqlError::NoError, qPrintable(e.text()));
        QCOMPARE(value(db, "select koval.role_enabled()").toBool(), true);
        // The session keeps its user: history rows name who did it.
        QCOMPARE(value(db, "select user from dual").toString(), user);
    } else {
        // Looks for the text inside the message, which leaves room for whatever else the error
        // carries around it.
        QVERIFY2(e.text().contains(refusal), qPrintable(e.text()));
        // value() ends the run when its statement fails, so VISITANTE, who was never granted the
        // role, is not asked for its state.
        if (user != "VISITANTE")
            QCOMPARE(value(db, "select koval.role_enabled()").toBool(), false);
    }
}

void tst_RoleGuard::changesWithoutTheRole_data()
{
    // What a user with an SQL tool might try on the register's data, and a statement that
    // shows whether it changed anything.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("witness");
    // Both columns are joined because a witness is one value. Without coalesce a null cep would
    // make the whole string null, and a changed descricao would then go unnoticed.
    const QString property = "select descricao || '|' || coalesce(cep, '') from "
                             "koval_pec.propriedade_rural where id_propriedade_rural = 1";
    // The count shows deleted rows and the sum shows changed distances, so one witness serves both
    // changes of this table.
    const QString distances = "select count(*) || '|' || sum(distancia_asfalto) from "
                              "koval_pec.propriedade_rural_distancia";
    const QString history = "select count(*) || '|' || max(data) from "
                            "koval_pec.historico_bloqueio_propriedade";
    // Listed once and crossed with the users below. The witness is a QString because several rows
    // share the ones built above.
    const struct
    {
        const char *name, *change;
        QString witness;
    } changes[] = {
        {"property changed",
         "update koval_pec.propriedade_rural set descricao = 'MUDADA POR FORA' "
         "where id_propriedade_rural = 1",
         property},
        {"property added",
         "insert into koval_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, "
         "cep) select 990001, id_entidade, 'NOVA POR FORA', cep from koval_pec.propriedade_rural "
         "where id_propriedade_rural = 1",
         "select count(*) from koval_pec.propriedade_rural"},
        {"distance changed",
         "update koval_pec.propriedade_rural_distancia set distancia_asfalto = 1", distances},
        {"distances deleted", "delete from koval_pec.propriedade_rural_distancia", distances},
        {"property unblocked",
         "insert into koval_pec.historico_bloqueio_propriedade (sequencial_historico_bloqueio, "
         "id_propriedade_rural, data, tipo, motivo, usuario) values "
         "(nextval('koval_pec.sq_hist_bloqueio_propriedade'), 3, localtimestamp, 'D', "
         "'por fora', user)",
         history},
        {"block history deleted",
         "delete from koval_pec.historico_bloqueio_propriedade where id_propriedade_rural = 3",
         history},
        {"documents deleted", "delete from koval_pec.propriedade_rural_documentos",
         "select count(*) from koval_pec.propriedade_rural_documentos"},
        {"monitoring changed",
         "update koval_pec.ordem_compra_monitoramento set situacao_monitoramento = 1",
         "select string_agg(coalesce(situacao_monitoramento::text, '-'), ',' order by "
         "id_ordem_compra_monitoramento) from koval_pec.ordem_compra_monitoramento"},
        {"postal code changed", "update koval_fin.cep set logradouro = 'RUA POR FORA'",
         "select count(*) from koval_fin.cep where logradouro = 'RUA POR FORA'"},
        {"city added",
         "insert into koval_fin.cidade (id_cidade, codigo, descricao, uf) values "
         "(990001, 990001, 'CIDADE POR FORA', 'PA')",
         "select count(*) from koval_fin.cidade"},
        {"rancher through the entity view",
         "update koval_ven.v_entidade set nome = 'MUDADO POR FORA' where codigo_entidade = 101",
         "select nome from koval_ven.entidade where codigo_entidade = 101"},
        {"integration log through its package",
         "select koval_mat.pkg_integracao_log__inserir_log(1, 'x', 'x', 'x', '{}', '{}', 'x', 0, "
         "0)",
         "select count(*) from koval_mat.integracao_log"},
        {"work list", "insert into koval.clausula_in (chave, numero) values (31, 1)",
         "select count(*) from koval.clausula_in"},
    };
    // Four users by thirteen changes give 52 rows, with names such as "KOVAL: city added".
    // VISITANTE is left out: it lacks the grants, so its refusal would be another one than the
    // guard's.
    for (const char *user : {"KOVAL", "COMPRADOR", "AUXILIAR", "CONSULTA"}) {
        for (const auto &c : changes)
            QTest::addRow("%s: %s", user, c.name) << user << c.change << c.witness;
    }
}

void tst_RoleGuard::changesWithoutTheRole()
{
    QFETCH(QString, user);
    QFETCH(QString, change);
    QFETCH(QString, witness);
    // Read through the test database's own connection, so the witness does not depend on what the
    // tested user may see.
    const QVariant before = m_db->exec(witness);
    const Psql refused = psql(user, change);
    QVERIFY2(refused.exitCode != 0, qPrintable(refused.output));
    // The exit code alone is not enough: a misspelt column or a missing grant would fail as well.
    // The message proves that the guard stopped the change.
    QVERIFY2(refused.output.contains("esta sessão não habilitou o papel KOVAL_USER"),
             qPrintable(refused.output));
    QCOMPARE(m_db->exec(witness), before);

    // The same statement goes through for the same user once the role is enabled, as in the
    // programs (undone again).
    QSqlDatabase enabled = m_db->connect("enabled_" + user, user);
    // The change really runs here, so it must be undone: the next users try the same statements on
    // the same data.
    QVERIFY(enabled.transaction());
    QSqlQuery q(enabled);
    // The result and its error text are kept and checked after the rollback. A check placed here
    // would leave the function on failure with the transaction still open.
    const bool ok = q.exec(change);
    const QString error = q.lastError().text();
    // Releases the result first; the package call is a select and would otherwise still be active
    // during the rollback.
    q.finish();
    QVERIFY(enabled.rollback());
    QVERIFY2(ok, qPrintable(error));
}

void tst_RoleGuard::readingNeedsNoRole_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("reads");
    QTest::newRow("KOVAL") << "KOVAL" << true;
    QTest::newRow("COMPRADOR") << "COMPRADOR" << true;
    QTest::newRow("AUXILIAR") << "AUXILIAR" << true;
    QTest::newRow("CONSULTA") << "CONSULTA" << true;
    QTest::newRow("VISITANTE") << "VISITANTE" << false;
}

void tst_RoleGuard::readingNeedsNoRole()
{
    QFETCH(QString, user);
    QFETCH(bool, reads);
    const Psql r = psql(user, "select count(*) from koval_pec.propriedade_rural");
    if (reads) {
        QCOMPARE(r.exitCode, 0);
        // The count must equal the one seen by the test database's own connection, so a user who
        // was shown only part of the rows would fail too.
        QCOMPARE(r.output,
                 m_db->exec("select count(*) from koval_pec.propriedade_rural").toString());
    } else {
        QVERIFY(r.exitCode != 0);
        // Refused by PostgreSQL's own privileges, not by the guard, whose message is a different
        // one.
        QVERIFY2(r.output.contains("permission denied"), qPrintable(r.output));
    }
}

void tst_RoleGuard::everyTableIsGuarded()
{
    // Used by both queries below. A schema that is not in this list is not checked, so a new one
    // has to be added here.
    const QString schemas =
        "('koval', 'koval_pec', 'koval_fin', 'koval_fis', 'koval_ven', 'koval_mat', 'koval_rh')";
    // Makes sure there is something to check: with a misspelt schema or an empty database, the
    // search for unguarded tables would find none and pass.
    QVERIFY(m_db->exec("select count(*) from pg_class c join pg_namespace n on n.oid = "
                       "c.relnamespace where c.relkind = 'r' and n.nspname in " +
                       schemas)
                .toInt() > 20);
    // string_agg over no rows is null, so null means that no table lacks the trigger; otherwise
    // the value names the tables for the failure message. Partitioned tables ('p') count as well,
    // and a disabled trigger (tgenabled 'D') counts as missing.
    const QVariant unguarded = m_db->exec(
        "select string_agg(c.oid::regclass::text, ', ') from pg_class c join pg_namespace n on "
        "n.oid = c.relnamespace where c.relkind in ('r', 'p') and n.nspname in " +
        schemas +
        " and not exists (select 1 from pg_trigger t where t.tgrelid = c.oid and t.tgname = "
        "'koval_role_guard' and t.tgenabled <> 'D')");
    QVERIFY2(unguarded.isNull(), qPrintable(unguarded.toString()));
    // Nobody but its owner reaches the record of enabled sessions or the verifier.
    const Psql r = psql("KOVAL", "delete from koval_guard.enabled_session");
    // Matching the schema in the message shows that access ends there, before any right or trigger
    // of the table itself comes into play.
    QVERIFY2(r.output.contains("permission denied for schema koval_guard"), qPrintable(r.output));
}

void tst_RoleGuard::proofServesItsSessionOnly()
{
    // Same user and same starting state, so the session is the one thing that differs between a
    // and b.
    QSqlDatabase a = m_db->connect("proof_a", "COMPRADOR", TestDatabase::Role::NotEnabled);
    QSqlDatabase b = m_db->connect("proof_b", "COMPRADOR", TestDatabase::Role::NotEnabled);
    // Asks for a challenge on the given session and returns the answer to it, not the challenge
    // itself.
    auto challenge = [](const QSqlDatabase &db) {
        QSqlQuery q(db);
        if (!q.exec("select salt, iterations, challenge from koval.role_challenge('KOVAL_USER')") ||
            !q.next())
            qFatal("no challenge: %s", qPrintable(q.lastError().text()));
        // The salt travels as base64 and is decoded first, while the challenge goes into the proof
        // as the bytes of its text.
        return roleauth::proof(TestDatabase::rolePassword(),
                               QByteArray::fromBase64(q.value(0).toByteArray()), q.value(1).toInt(),
                               q.value(2).toString().toUtf8());
    };
    const QByteArray proofOfA = challenge(a);
    // The password is the same for both, so the difference comes from what the server handed out.
    // B has now asked for a challenge too, so its refusal below cannot come from never having
    // asked.
    QVERIFY(challenge(b) != proofOfA);
    // Seen in a log, A's answer is of no use to another session of the same user.
    const QString enable = QStringLiteral("select koval.enable_role('KOVAL_USER', '%1')")
                               .arg(QString::fromLatin1(proofOfA.toBase64()));
    QSqlQuery q(b);
    // B tries before A has used the proof; the other way round, a refusal might mean no more than
    // that the proof was already spent.
    QVERIFY(!q.exec(enable));
    QVERIFY2(q.lastError().text().contains("Senha inválida"), qPrintable(q.lastError().text()));
    QCOMPARE(value(b, "select koval.role_enabled()").toBool(), false);
    // The identical statement works in A, which shows that the proof was right and that B's failed
    // attempt did not spoil it. value() stops the run if it is refused.
    value(a, enable);
    QCOMPARE(value(a, "select koval.role_enabled()").toBool(), true);
    QCOMPARE(value(b, "select koval.role_enabled()").toBool(), false);
}

void tst_RoleGuard::setRoleThroughTheConnection()
{
    // The module's own connection, as after connecting by itself or reopening a lost session.
    m_db->connect("module", "AUXILIAR", TestDatabase::Role::NotEnabled);
    Database db;
    db.attach("module");
    const QString write = "insert into koval.clausula_in (chave, numero) values (32, 1)";
    try {
        // PostgreSQL's SET ROLE has no IDENTIFIED BY, so run() has to turn this Oracle form into
        // the challenge and proof before anything reaches the server.
        db.run("SET ROLE KOVAL_USER IDENTIFIED BY \"senha-errada-do-papel\"");
        QFAIL("a wrong password was taken");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains("Senha inválida para o papel KOVAL_USER."),
                 qPrintable(e.message()));
        // The exception carries the statement with the quoted password masked. The mask is eight
        // asterisks for a password of 21 characters, so it does not give away the length either.
        QCOMPARE(e.statement(), QStringLiteral("SET ROLE KOVAL_USER IDENTIFIED BY ********"));
    }
    // After the failed attempt the session must still be without the role, and the refused write
    // must leave it usable for the scalar() call below.
    try {
        db.execute(write);
        QFAIL("written without the role");
    } catch (const DatabaseError &e) {
        // What the error dialog shows for it.
        QCOMPARE(db.scalar("select koval.pkg_erro__mensagem_erro(:t) from dual",
                           SqlParams().text("t", e.message()))
                     .toString(),
                 QStringLiteral("Esta conexão não pode gravar: o papel KOVAL_USER não foi "
                                "habilitado com a senha do sistema. Feche o sistema e entre "
                                "novamente."));
    }
    // The password has to stand in double quotes, as the wrong one does above, hence
    // quoteIdentifier().
    db.run("SET ROLE KOVAL_USER IDENTIFIED BY " +
           sql::quoteIdentifier(TestDatabase::rolePassword()));
    // The same write that was refused above, on the same connection: a wrong password and a
    // refused statement do not bar the session from enabling the role later.
    QCOMPARE(db.execute(write), 1);
    // Enabling must not switch the session to the role, or changes would be recorded under the
    // role's name.
    QCOMPARE(db.scalar("select user from dual").toString(), QStringLiteral("AUXILIAR"));
}

void tst_RoleGuard::passwordNeverInTheServerLog()
{
    // The server log of the test cluster sits beside its socket folder.
    const QString logPath = QFileInfo(TestDatabase::socketDir()).dir().filePath("server.log");
    QFile log(logPath);
    // Skipped rather than failed, since a log that cannot be read says nothing about the password.
    if (!log.open(QIODevice::ReadOnly))
        QSKIP("the server log cannot be read here");
    // Marks where this test's entries begin, so that what earlier tests caused to be logged does
    // not count.
    const qint64 start = log.size();
    // Every statement of this user's sessions logged, in full.
    m_db->exec(
        QStringLiteral("alter role \"COMPRADOR\" in database \"%1\" set log_statement = 'all'")
            .arg(m_db->name()));
    // Settings made with "alter role" take effect at login, so this session must be opened after
    // the statement above.
    m_db->connect("logged", "COMPRADOR", TestDatabase::Role::NotEnabled);
    Database db;
    db.attach("logged");
    // A mistyped password is often close to the real one, so the refused attempt must keep it out
    // of the log too.
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             db.run("SET ROLE KOVAL_USER IDENTIFIED BY \"senha-errada-do-papel\""));
    db.run("SET ROLE KOVAL_USER IDENTIFIED BY " +
           sql::quoteIdentifier(TestDatabase::rolePassword()));
    // Shows that the role was really enabled, so the search below covers a successful exchange and
    // not just two refusals.
    QCOMPARE(db.execute("insert into koval.clausula_in (chave, numero) values (33, 1)"), 1);
    // The Database lets go of the connection before it is closed by name.
    db.detach();
    QSqlDatabase::database("logged").close();

    log.seek(start);
    const QByteArray written = log.readAll();
    // Without this check a log that recorded no statements would pass the two searches below
    // without proving anything.
    QVERIFY2(written.contains("koval.enable_role"), "the statements were not logged");
    QVERIFY(!written.contains(TestDatabase::rolePassword().toUtf8()));
    QVERIFY(!written.contains("senha-errada-do-papel"));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(tst_RoleGuard)
#include "tst_roleguard.moc"
