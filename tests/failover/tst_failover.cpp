#include "registerfixture.h"
#include "serverpair.h"

#include "framework/speedbutton.h"
#include "platform/app/settings.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "register/propriedaderural.h"
#include "register/propriedaderuraldetalhe.h"
#include "session/datamodule.h"
#include "session/routines.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {
const QString kLost = QStringLiteral(
    "A conexão com o banco de dados foi perdida. O que estava sendo gravado não foi salvo e "
    "continua na tela; tente novamente.");
const QString kSessionLost = QStringLiteral(
    "A conexão com o banco de dados foi perdida e não pôde ser restabelecida. Nada foi gravado. "
    "Feche o sistema e entre novamente.");

int backendPid()
{
    return DataModule_Library->Database1->scalar(QStringLiteral("SELECT pg_backend_pid() FROM DUAL"))
        .toInt();
}

// When the server the session is on started: which of the two it is (see ServerPair::started).
QString serverOf(Database &db)
{
    return db.scalar(QStringLiteral("SELECT extract(epoch from pg_postmaster_start_time())::text "
                                    "FROM DUAL"))
        .toString();
}

// Another session on the primary that waits until the module's session waits on `condition`
// (on a row lock it took first with `lockSql`, or on the standby's answer to a commit), then
// stops the primary at once and, when asked, promotes the standby. No timing: the moment is
// the one the server shows.
class Striker : public QThread
{
public:
    Striker(const ServerPair &pair, const QString &database, int victim, const QString &lockSql,
            const QString &condition, bool promote)
        : m_pair(pair), m_database(database), m_victim(victim), m_lockSql(lockSql),
          m_condition(condition), m_promote(promote)
    {
    }
    ~Striker() override { wait(); }
    // Starts and returns once the lock is held.
    void arm()
    {
        start();
        QDeadlineTimer deadline(30000);
        while (!m_ready.loadAcquire() && isRunning() && !deadline.hasExpired())
            msleep(5);
    }
    QString failure() const { return m_failure; }

protected:
    void run() override
    {
        const QString name = QStringLiteral("striker");
        {
            QSqlDatabase db = m_pair.openOn(m_pair.primary(), m_database, name);
            QSqlQuery q(db);
            if (!db.isOpen() ||
                (!m_lockSql.isEmpty() && (!db.transaction() || !q.exec(m_lockSql)))) {
                m_failure = QStringLiteral("lock: ") + q.lastError().text();
                m_ready.storeRelease(1);
                return;
            }
            m_ready.storeRelease(1);
            QDeadlineTimer deadline(60000);
            bool waiting = false;
            while (!waiting && !deadline.hasExpired()) {
                q.exec(QStringLiteral("select pg_stat_clear_snapshot()"));
                q.exec(QStringLiteral("select count(*) from pg_stat_activity where pid = %1 and %2")
                           .arg(m_victim)
                           .arg(m_condition));
                waiting = q.next() && q.value(0).toInt() > 0;
                if (!waiting)
                    msleep(5);
            }
            if (!waiting) {
                m_failure = QStringLiteral("the module's session never waited (%1)").arg(m_condition);
                return;
            }
            // With the lock still held: the server dies under both sessions.
            m_pair.crashPrimary();
        }
        QSqlDatabase::removeDatabase(name);
        if (m_promote)
            m_pair.promote();
    }

private:
    const ServerPair &m_pair;
    QString m_database;
    int m_victim;
    QString m_lockSql;
    QString m_condition;
    bool m_promote;
    QString m_failure;
    QAtomicInt m_ready{0};
};

// Takes PGTARGETSESSIONATTRS out of this process's environment for a while, so that only what
// the program under test asks of libpq decides which server it takes.
class WithoutSessionAttrs
{
public:
    WithoutSessionAttrs() : m_saved(qgetenv("PGTARGETSESSIONATTRS"))
    {
        qunsetenv("PGTARGETSESSIONATTRS");
    }
    ~WithoutSessionAttrs() { qputenv("PGTARGETSESSIONATTRS", m_saved); }

private:
    QByteArray m_saved;
};
} // namespace

// The database server dies under the register, and its synchronous standby takes over (or
// there is none to): every change the user was told is saved is on the new primary, nothing
// the user was told failed is there, one clear message at most, the typing kept, and the
// next action works on the new primary without restarting the host.
class tst_Failover : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void saveInterrupted_data();
    void saveInterrupted();
    void halfReadList();
    void readCutOff_data();
    void readCutOff();
    void betweenTwoSaves();
    void noStandbyToPromote();
    void ownConnectionFollowsThePrimary();
    void hostTakesThePrimary();

private:
    void initCase() override;
    void cleanupCase() override;
    void initTest() override;
    void cleanupTest() override;
    TF_PropriedadeRuralDetalhe *detail() const { return f.browse()->F_PropriedadeRuralDetalhe; }

    ServerPair m_pair;
    RegisterFixture f;
    bool m_setUp = false;
};

void tst_Failover::initCase()
{
    QString error;
    QVERIFY2(m_pair.start(&error), qPrintable(error));
}

void tst_Failover::cleanupCase()
{
    m_pair.stop();
}

void tst_Failover::initTest()
{
    QString error;
    QVERIFY2(m_pair.ready(&error), qPrintable(error));
    f.setUp();
    m_setUp = true;
    f.sql("update koval.config_koval set utiliza_webservice_cep = 0");
    // A promotion takes a few seconds on a busy machine.
    modulesettings::setOverride(QStringLiteral("database/reconnect_seconds"), 120);
}

void tst_Failover::cleanupTest()
{
    modulesettings::setOverride(QStringLiteral("database/reconnect_seconds"), {});
    if (!m_setUp)
        return;
    f.tearDown();
    m_setUp = false;
}

void tst_Failover::saveInterrupted_data()
{
    // What the user changes in the detail window of property 4; when the primary dies: while
    // the row is written (another session holds the row, so the module's statement waits on
    // it), or while the commit waits for the standby, which has received it and not yet applied
    // it (its replay paused), or which never got it (it is down); and what the database holds
    // before and once the user is done.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("after");
    const QString name =
        QStringLiteral("select descricao from koval_pec.propriedade_rural where "
                       "id_propriedade_rural = 4");
    const QString distance = QStringLiteral(
        "select count(*) || '|' || coalesce(max(distancia_asfalto + distancia_terra), 0) from "
        "koval_pec.propriedade_rural_distancia where id_propriedade_rural = 4 and "
        "codigo_empresa = 3");
    QTest::newRow("name, while the row is written")
        << "name" << "lock"
        << "select 1 from koval_pec.propriedade_rural where id_propriedade_rural = 4 for update"
        << name << "FAZENDA DA FALHA";
    QTest::newRow("name, the commit on the standby") << "name" << "commit kept" << "" << name
                                                      << "FAZENDA DA FALHA";
    QTest::newRow("name, the commit not on the standby") << "name" << "commit lost" << "" << name
                                                          << "FAZENDA DA FALHA";
    QTest::newRow("new distance, while the row is written")
        << "new distance" << "lock"
        << "insert into koval_pec.propriedade_rural_distancia (id_propriedade_rural_distancia, "
           "id_propriedade_rural, codigo_empresa, distancia_asfalto, distancia_terra) values "
           "(nextval('koval_pec.sq_propriedade_rural_distancia'), 4, 3, 1, 1)"
        << distance << "1|15";
    QTest::newRow("new distance, the commit on the standby")
        << "new distance" << "commit kept" << "" << distance << "1|15";
}

void tst_Failover::saveInterrupted()
{
    QFETCH(QString, change);
    QFETCH(QString, moment);
    QFETCH(QString, lock);
    QFETCH(QString, stored);
    QFETCH(QString, after);
    const QString initial = f.sql(stored).toString();
    QVERIFY(initial != after);
    const QString standby = m_pair.standby();
    // Kept: the standby has the commit when the primary dies, so the save happened, and the
    // module learns it from the new primary. Otherwise the save did not happen.
    const bool kept = moment == u"commit kept";

    TF_PropriedadeRural *w = f.locate(QStringLiteral("102"), 4);
    f.drive([w] { w->B_Altera->click(); },
            [&] {
                TF_PropriedadeRuralDetalhe *d = detail();
                if (change == u"name") {
                    RegisterFixture::type(d->DBEdit2, QStringLiteral("fazenda da falha"));
                    RegisterFixture::tab();
                } else {
                    d->PageControl1->setCurrentWidget(d->TabSheet9);
                    d->SpeedButton5->click();
                    RegisterFixture::typeCell(d->DBGrid2, 0, QStringLiteral("3"));
                    RegisterFixture::typeCell(d->DBGrid2, 2, QStringLiteral("12"));
                    RegisterFixture::typeCell(d->DBGrid2, 3, QStringLiteral("3"));
                    d->DBGrid2->setSelectedColumn(0);
                }
                const int pid = backendPid();
                if (kept) {
                    QSqlDatabase replay = m_pair.openOn(standby, f.db().name(), "replay");
                    QVERIFY(QSqlQuery(replay).exec("select pg_wal_replay_pause()"));
                    replay.close();
                } else if (moment == u"commit lost") {
                    m_pair.crashStandby();
                }
                QSqlDatabase::removeDatabase("replay");
                Striker striker(m_pair, f.db().name(), pid, lock,
                                lock.isEmpty() ? QStringLiteral("wait_event = 'SyncRep'")
                                               : QStringLiteral("wait_event_type = 'Lock'"),
                                true);
                striker.arm();
                if (!kept)
                    f.expectError(kLost);
                d->B_Grava->click();
                striker.wait();
                QVERIFY2(striker.failure().isEmpty(), qPrintable(striker.failure()));

                if (kept) {
                    // Saved, and told so: the window closed without a word.
                    QCOMPARE(f.shown(), QStringList());
                    QVERIFY(!d->isVisible());
                    return;
                }
                // One message; nothing of it on the new primary; the window open with the typing.
                QCOMPARE(f.shown(), QStringList{kLost});
                f.clearShown();
                QVERIFY(d->isVisible());
                QCOMPARE(f.sql(stored).toString(), initial);
                if (change == u"name")
                    QCOMPARE(d->DBEdit2->text(), QStringLiteral("FAZENDA DA FALHA"));
                else
                    QVERIFY(d->Q_Propriedade_Rural_Distancia->updatesPending() ||
                            d->Q_Propriedade_Rural_Distancia->isEditing());
                // Saving again works on the new primary.
                d->B_Grava->click();
                QCOMPARE(f.shown(), QStringList());
                QVERIFY(!d->isVisible());
            });
    // What the user was told is saved is on the new primary, once.
    QCOMPARE(f.sql(stored).toString().remove(QStringLiteral(".00")), after);
    QCOMPARE(f.sql("select current_setting('unix_socket_directories')").toString(), standby);
    QCOMPARE(serverOf(*DataModule_Library->Database1), m_pair.started(standby));
    // And the register goes on there: the list is read anew.
    f.locate(QStringLiteral("102"), 4);
    QCOMPARE(f.shown(), QStringList());
}

void tst_Failover::halfReadList()
{
    // The rest of the list still has to come from the server when it dies.
    const RegisterFixture::HalfReadList half = f.halfReadList();
    Query &list = *half.list;
    const int total = half.total, read = half.read;
    QVERIFY(!list.fetchedAll());

    const QString standby = m_pair.standby();
    m_pair.crashPrimary();
    m_pair.promote();
    QStringList messages;
    try {
        list.last();
    } catch (const ConnectionLostError &e) {
        messages << e.message();
    }
    // The one clear message; what was read stays and is not taken for the whole list.
    QCOMPARE(messages, QStringList{kLost});
    QVERIFY(list.loadedRowCount() >= read);
    QVERIFY(list.loadedRowCount() < total);
    QVERIFY(list.readCutShort());

    // Reading on reads the whole list from the new primary.
    list.last();
    QCOMPARE(list.recordCount(), total);
    QVERIFY(list.fetchedAll());
    QCOMPARE(serverOf(*DataModule_Library->Database1), m_pair.started(standby));
    QCOMPARE(f.shown(), QStringList());
}

void tst_Failover::readCutOff_data()
{
    // A read outside any transaction when the primary dies: one that waits on a table another
    // session holds, or a sequence value whose own commit waits for the standby (it is down, so
    // the value never reaches it) — libpq hands that value over all the same.
    QTest::addColumn<QString>("moment");
    QTest::newRow("a list read") << "read";
    QTest::newRow("a sequence value") << "sequence";
}

void tst_Failover::readCutOff()
{
    QFETCH(QString, moment);
    const QString standby = m_pair.standby();
    const bool sequence = moment == u"sequence";
    if (sequence) {
        // The first value after a checkpoint is written ahead to the log, with a commit of its own.
        QSqlDatabase admin = m_pair.openOn(m_pair.primary(), f.db().name(), "admin");
        QVERIFY(QSqlQuery(admin).exec("checkpoint"));
        admin.close();
        QSqlDatabase::removeDatabase("admin");
        m_pair.crashStandby();
    }
    const int pid = backendPid();
    Striker striker(m_pair, f.db().name(), pid,
                    sequence ? QString()
                             : QStringLiteral("lock table koval_fin.cidade in access exclusive mode"),
                    sequence ? QStringLiteral("wait_event = 'SyncRep'")
                             : QStringLiteral("wait_event_type = 'Lock'"),
                    true);
    striker.arm();
    QVariant value;
    QString message;
    try {
        value = sequence ? QVariant(ProximoSequencial(
                               QStringLiteral("KOVAL_PEC.SQ_PROPRIEDADE_RURAL_DISTANCIA")))
                         : DataModule_Library->Database1->scalar(
                               QStringLiteral("SELECT COUNT(*) FROM KOVAL_FIN.CIDADE"));
    } catch (const Error &e) {
        message = e.message();
    }
    striker.wait();
    QVERIFY2(striker.failure().isEmpty(), qPrintable(striker.failure()));
    // Nothing was under way: the read goes on on the new primary, without a word.
    QCOMPARE(message, QString());
    QCOMPARE(serverOf(*DataModule_Library->Database1), m_pair.started(standby));
    if (sequence) {
        // The value is the new primary's own: it never hands it out again.
        QVERIFY(f.sql("select nextval('koval_pec.sq_propriedade_rural_distancia')").toLongLong() >
                value.toLongLong());
    } else {
        QCOMPARE(value.toInt(), f.count("select count(*) from koval_fin.cidade"));
    }
    QCOMPARE(f.shown(), QStringList());
}

void tst_Failover::betweenTwoSaves()
{
    const QString standby = m_pair.standby();
    const QString stored =
        QStringLiteral("select descricao from koval_pec.propriedade_rural where "
                       "id_propriedade_rural = 4");
    TF_PropriedadeRural *w = f.locate(QStringLiteral("102"), 4);
    const auto save = [&](const QString &name) {
        f.drive([w] { w->B_Altera->click(); },
                [&] {
                    TF_PropriedadeRuralDetalhe *d = detail();
                    RegisterFixture::type(d->DBEdit2, name);
                    RegisterFixture::tab();
                    d->B_Grava->click();
                    QCOMPARE(f.shown(), QStringList());
                    QVERIFY(!d->isVisible());
                });
    };
    save(QStringLiteral("fazenda antes da falha"));
    QCOMPARE(f.sql(stored).toString(), QStringLiteral("FAZENDA ANTES DA FALHA"));

    // The primary dies while the user reads; the standby is promoted a second later, while the
    // user's next action already waits for a server that takes writes.
    m_pair.crashPrimary();
    QElapsedTimer waited;
    waited.start();
    {
        Later promotion(1000, [this] { m_pair.promote(); });
        save(QStringLiteral("fazenda depois da falha"));
    }
    qInfo("the next action waited %lld ms for the new primary", waited.elapsed());
    QCOMPARE(f.sql(stored).toString(), QStringLiteral("FAZENDA DEPOIS DA FALHA"));
    QCOMPARE(serverOf(*DataModule_Library->Database1), m_pair.started(standby));
    QCOMPARE(f.shown(), QStringList());
}

void tst_Failover::noStandbyToPromote()
{
    modulesettings::setOverride(QStringLiteral("database/reconnect_seconds"), 2);
    TF_PropriedadeRural *w = f.locate(QStringLiteral("102"), 4);
    f.drive([w] { w->B_Altera->click(); },
            [&] {
                TF_PropriedadeRuralDetalhe *d = detail();
                RegisterFixture::type(d->DBEdit2, QStringLiteral("fazenda sem servidor"));
                RegisterFixture::tab();
                m_pair.crashPrimary();
                f.expectError(kSessionLost);
                d->B_Grava->click();
                // The standby only reads: no server takes the session, and the user is told so
                // once the time to reconnect ran out.
                QCOMPARE(f.shown(), QStringList{kSessionLost});
                f.clearShown();
                QVERIFY(d->isVisible());
                QCOMPARE(d->DBEdit2->text(), QStringLiteral("FAZENDA SEM SERVIDOR"));

                // The primary back: the same save goes through, without restarting anything.
                QString error;
                QVERIFY2(m_pair.ready(&error), qPrintable(error));
                d->B_Grava->click();
                QCOMPARE(f.shown(), QStringList());
                QVERIFY(!d->isVisible());
            });
    QCOMPARE(
        f.sql("select descricao from koval_pec.propriedade_rural where id_propriedade_rural = 4")
            .toString(),
        QStringLiteral("FAZENDA SEM SERVIDOR"));
}

void tst_Failover::ownConnectionFollowsThePrimary()
{
    // The module connected by itself, the standby named first: only the primary takes it. The
    // primary dies in the middle of a transaction: its next statement, which cannot even be
    // sent, fails with the clear message, and the one after it finds the new primary.
    const WithoutSessionAttrs onlyOurs;
    const QString primary = m_pair.primary();
    const QString standby = m_pair.standby();
    const QString rename = QStringLiteral("UPDATE koval_pec.propriedade_rural SET descricao = :NAME "
                                          "WHERE id_propriedade_rural = 4");
    Database db(QStringLiteral("Own"));
    db.setParams({QStringLiteral("SERVER NAME=%1:%3,%2:%3/%4")
                      .arg(standby, primary, m_pair.port(), f.db().name()),
                  QStringLiteral("USER NAME=postgres")});
    QCOMPARE(serverOf(db), m_pair.started(primary));
    QCOMPARE(db.scalar(QStringLiteral("SELECT pg_is_in_recovery() FROM DUAL")).toBool(), false);

    db.startTransaction();
    QCOMPARE(db.execute(rename, SqlParams().text("NAME", "FAZENDA PERDIDA")), 1);
    m_pair.crashPrimary();
    QStringList messages;
    try {
        db.execute(rename, SqlParams().text("NAME", "FAZENDA PERDIDA DE NOVO"));
    } catch (const ConnectionLostError &e) {
        messages << e.message();
    } catch (const DatabaseError &e) {
        QFAIL(qPrintable(QStringLiteral("not the clear message: ") + e.message()));
    }
    QCOMPARE(messages, QStringList{kLost});
    QVERIFY(!db.inTransaction());
    {
        Later promotion(500, [this] { m_pair.promote(); });
        QCOMPARE(db.execute(rename, SqlParams().text("NAME", "FAZENDA PROPRIA")), 1);
    }
    QCOMPARE(serverOf(db), m_pair.started(standby));
    QCOMPARE(
        f.sql("select descricao from koval_pec.propriedade_rural where id_propriedade_rural = 4")
            .toString(),
        QStringLiteral("FAZENDA PROPRIA"));
}

void tst_Failover::hostTakesThePrimary()
{
    // koval-host given the standby first takes the primary; it writes its session's parameters,
    // which a standby would refuse.
    const WithoutSessionAttrs onlyOurs;
    QTemporaryDir shots;
    const QString shot = shots.filePath(QStringLiteral("host.png"));
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(qEnvironmentVariable("KOVAL_BIN_DIR") + QStringLiteral("/koval-host"),
               {QStringLiteral("--host"), m_pair.standby() + u',' + m_pair.primary(),
                QStringLiteral("--port"), m_pair.port(), QStringLiteral("--database"),
                f.db().name(), QStringLiteral("--screenshot"), shot,
                QStringLiteral("--screenshot-delay"), QStringLiteral("300")});
    QVERIFY(host.waitForFinished(60000));
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0,
             host.readAll().constData());
    QVERIFY(QFileInfo::exists(shot));
}

QTEST_MAIN(tst_Failover)
#include "tst_failover.moc"
