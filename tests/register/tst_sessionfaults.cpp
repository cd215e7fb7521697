#include "registerfixture.h"
#include "sessionkiller.h"

#include "framework/speedbutton.h"
#include "modal.h"
#include "platform/app/settings.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "register/propriedaderural.h"
#include "register/propriedaderuraldetalhe.h"
#include "register/propriedaderuraldetalhedocumentos.h"
#include "register/propriedaderuraltables.h"
#include "session/datamodule.h"
#include "session/ui_routines.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>

namespace {
const QString kLost = QStringLiteral(
    "A conexão com o banco de dados foi perdida. O que estava sendo gravado não foi salvo e "
    "continua na tela; tente novamente.");
const QString kSessionLost = QStringLiteral(
    "A conexão com o banco de dados foi perdida e não pôde ser restabelecida. Nada foi gravado. "
    "Feche o sistema e entre novamente.");
} // namespace

// The module's database session ended under it (terminated by an administrator, the server
// gone) in the middle of the user's work: nothing half-written, one clear message, the typing
// kept, and the next action works once the session can be opened again.
class tst_SessionFaults : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void saveInterrupted_data();
    void saveInterrupted();
    void pdfAttachInterrupted();
    void halfReadList_data();
    void halfReadList();
    void firstScreenOnly_data();
    void firstScreenOnly();
    void sessionCannotBeReopened();
    void serverRestartedWhileTheWindowIsOpen();

private:
    void initTest() override;
    void cleanupTest() override;
    TF_PropriedadeRuralDetalhe *detail() const { return f.browse()->F_PropriedadeRuralDetalhe; }

    RegisterFixture f;
};

void tst_SessionFaults::initTest()
{
    f.setUp();
    f.sql("update koval.config_koval set utiliza_webservice_cep = 0");
}

void tst_SessionFaults::cleanupTest()
{
    modulesettings::setOverride(QStringLiteral("database/reconnect_seconds"), {});
    f.tearDown();
}

void tst_SessionFaults::saveInterrupted_data()
{
    // What the user changes in the detail window of property 4, the row another session locks
    // so that the module's session is ended exactly while it writes, and what the database holds
    // before and after the retried save.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("property row")
        << "name"
        << "select 1 from koval_pec.propriedade_rural where id_propriedade_rural = 4 for update"
        << "select descricao from koval_pec.propriedade_rural where id_propriedade_rural = 4"
        << ""
        << "FAZENDA INTERROMPIDA";
    QTest::newRow("distance changed")
        << "distance"
        << "select 1 from koval_pec.propriedade_rural_distancia where id_propriedade_rural = 4 "
           "and codigo_empresa = 2 for update"
        << "select distancia_asfalto from koval_pec.propriedade_rural_distancia where "
           "id_propriedade_rural = 4 and codigo_empresa = 2"
        << ""
        << "99";
    QTest::newRow("distance added")
        << "new distance"
        << "insert into koval_pec.propriedade_rural_distancia (id_propriedade_rural_distancia, "
           "id_propriedade_rural, codigo_empresa, distancia_asfalto, distancia_terra) values "
           "(nextval('koval_pec.sq_propriedade_rural_distancia'), 4, 3, 1, 1)"
        << "select count(*) || '|' || coalesce(max(distancia_asfalto + distancia_terra), 0) from "
           "koval_pec.propriedade_rural_distancia where id_propriedade_rural = 4 and "
           "codigo_empresa = 3"
        << "0|0"
        << "1|15";
}

void tst_SessionFaults::saveInterrupted()
{
    QFETCH(QString, change);
    QFETCH(QString, lock);
    QFETCH(QString, stored);
    QFETCH(QString, before);
    QFETCH(QString, after);
    const QString initial = f.sql(stored).toString();
    if (!before.isEmpty())
        QCOMPARE(initial, before);
    TF_PropriedadeRural *w = f.locate(QStringLiteral("102"), 4);
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              Query *dist = d->Q_Propriedade_Rural_Distancia;
              if (change == QLatin1String("name")) {
                  RegisterFixture::type(d->DBEdit2, QStringLiteral("fazenda interrompida"));
                  RegisterFixture::tab();
              } else if (change == QLatin1String("distance")) {
                  d->PageControl1->setCurrentWidget(d->TabSheet9);
                  d->SpeedButton5->click();                // the grid opens for typing on a new row
                  QTest::keyClick(d->DBGrid2, Qt::Key_Up); // left empty: dropped
                  QVERIFY(dist->locate("CODIGO_EMPRESA", 2));
                  RegisterFixture::typeCell(d->DBGrid2, 2, QStringLiteral("99"));
              } else {
                  d->PageControl1->setCurrentWidget(d->TabSheet9);
                  d->SpeedButton5->click();
                  RegisterFixture::typeCell(d->DBGrid2, 0, QStringLiteral("3"));
                  RegisterFixture::typeCell(d->DBGrid2, 2, QStringLiteral("12"));
                  RegisterFixture::typeCell(d->DBGrid2, 3, QStringLiteral("3"));
                  d->DBGrid2->setSelectedColumn(0);
              }
              SessionKiller killer(f.db().name(), SessionKiller::backendPid(), lock);
              killer.arm();
              f.expectError(kLost);
              d->B_Grava->click();
              killer.wait();
              QVERIFY2(killer.failure().isEmpty(), qPrintable(killer.failure()));
              QVERIFY(killer.killed());

              // One message; nothing of it stored; the window open with the typing.
              QCOMPARE(f.shown(), QStringList{kLost});
              f.clearShown();
              QVERIFY(d->isVisible());
              QCOMPARE(f.sql(stored).toString(), initial);
              if (change == QLatin1String("name"))
                  QCOMPARE(d->DBEdit2->text(), QStringLiteral("FAZENDA INTERROMPIDA"));
              else
                  QVERIFY(dist->updatesPending() || dist->isEditing());
              QCOMPARE(f.count("select count(*) from koval_pec.propriedade_rural_distancia d where "
                               "not exists (select 1 from koval_pec.propriedade_rural p where "
                               "p.id_propriedade_rural = d.id_propriedade_rural)"),
                       0);

              // Saving again reconnects and writes it all.
              d->B_Grava->click();
              QCOMPARE(f.shown(), QStringList());
              QVERIFY(!d->isVisible());
          });
    QCOMPARE(f.sql(stored).toString().remove(QStringLiteral(".00")), after);
    QCOMPARE(f.shown(), QStringList());
}

void tst_SessionFaults::pdfAttachInterrupted()
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("ccir-2024.pdf"));
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("%PDF-1.4\nCCIR 2024\n%%EOF\n");
    }
    const int key =
        f.count("select min(id_propriedade_rural_doctos) from "
                "koval_pec.propriedade_rural_documentos where id_propriedade_rural = 2");
    const QString stored = QStringLiteral("select coalesce(nome_arquivo, '-') || '|' || "
                                          "coalesce(length(arquivo), 0) from "
                                          "koval_pec.propriedade_rural_documentos where "
                                          "id_propriedade_rural_doctos = %1")
                               .arg(key);
    const QString before = f.sql(stored).toString();
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"), 2);
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              d->PageControl1->setCurrentWidget(d->tabDocumentos);
              QVERIFY(d->Q_Documentos->locate("ID_PROPRIEDADE_RURAL_DOCTOS", key));
              RegisterFixture::whenModal(
                  [&](QWidget *window) {
                      RegisterFixture::activate(window);
                      auto *e = qobject_cast<TF_PropriedadeRuralDetalheDocumentos *>(window);
                      SessionKiller killer(f.db().name(), SessionKiller::backendPid(),
                                           QStringLiteral("select 1 from "
                                                          "koval_pec.propriedade_rural_documentos "
                                                          "where id_propriedade_rural_doctos = %1 "
                                                          "for update")
                                               .arg(key));
                      killer.arm();
                      f.expectError(kLost);
                      answerFileDialog(QStringLiteral("opdArquivo"), path);
                      e->btnArquivo->click();
                      killer.wait();
                      QVERIFY2(killer.failure().isEmpty(), qPrintable(killer.failure()));
                      QCOMPARE(f.shown(), QStringList{kLost});
                      f.clearShown();
                      QVERIFY(e->isVisible());
                      QCOMPARE(f.sql(stored).toString(), before);

                      answerFileDialog(QStringLiteral("opdArquivo"), path);
                      e->btnArquivo->click(); // reconnects and stores it
                      QCOMPARE(f.shown(), QStringList());
                      QCOMPARE(f.sql(stored).toString(),
                               QStringLiteral("ccir-2024.pdf|%1").arg(QFileInfo(path).size()));
                      e->B_Grava->click();
                      QVERIFY(!e->isVisible());
                  },
                  "TF_PropriedadeRuralDetalheDocumentos");
              d->btnAlterarDocumentos->click();
              QCOMPARE(f.shown(), QStringList());
              if (w->MainTable->updatesPending() || RegistroAlterado(w->MainTable))
                  f.dialogs().expect(QMessageBox::No);
              d->B_Sair->click();
              QVERIFY(!d->isVisible());
          });
    QCOMPARE(f.errors(), QStringList());
}

void tst_SessionFaults::halfReadList_data()
{
    // How the session ends while the list is still being read from the server, and what
    // notices it: the list read on, or the next statement of the module, which reads the rest
    // of the list first.
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("byStatement");
    QTest::newRow("ended by the server, list read on") << false << false;
    QTest::newRow("ended by the server, next statement") << false << true;
    QTest::newRow("connection dropped, list read on") << true << false;
    QTest::newRow("connection dropped, next statement") << true << true;
}

void tst_SessionFaults::halfReadList()
{
    QFETCH(bool, cut);
    QFETCH(bool, byStatement);
    // The rest of the list still has to come from the server when the session ends.
    const RegisterFixture::HalfReadList half = f.halfReadList();
    Query &list = *half.list;
    const int total = half.total, read = half.read;
    QVERIFY(!list.fetchedAll());
    int toldUpTo = read - 1; // the last row the views were told of
    connect(&list, &Query::rowsFetched, &list, [&](int, int last) { toldUpTo = last; });

    if (cut) {
        SessionKiller::cutConnection();
    } else {
        // Its process id asked from the server's side: a statement of the module's own would
        // read the rest of the list first.
        SessionKiller::terminateNow(f.db().name(),
                                    f.count("select pid from pg_stat_activity where usename = "
                                            "'KOVAL' and datname = current_database()"));
    }
    const auto next = [&] {
        if (byStatement)
            DataModule_Library->Database1->scalar(QStringLiteral("SELECT 1 FROM DUAL"));
        else
            list.last();
    };
    QStringList messages;
    try {
        next();
    } catch (const ConnectionLostError &e) {
        messages << e.message();
    }
    // The one clear message, at once; what was read stays, shown, and is not taken for all.
    QCOMPARE(messages, QStringList{kLost});
    QVERIFY(list.loadedRowCount() >= read);
    QVERIFY(list.loadedRowCount() < total);
    QCOMPARE(toldUpTo, list.loadedRowCount() - 1);
    QVERIFY(list.readCutShort());
    QVERIFY(!list.fetchedAll());

    // The user's next action works on a session opened anew, and reading on reads the list
    // again, whole, where it stood.
    next();
    QCOMPARE(list.recordCount(), total);
    QVERIFY(list.fetchedAll());
    QVERIFY(!list.readCutShort());
    QCOMPARE(f.shown(), QStringList());
}

void tst_SessionFaults::firstScreenOnly_data()
{
    // How the session ends while a list shows its first screen, read on its own, and nothing of
    // the list waits on the connection; what asks for the rest of it; and whether another list
    // is still being read from the server then (the session's end is then found by that one,
    // before the rest can run on a session opened anew).
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("otherList");
    QTest::newRow("ended by the server, next past the screen") << false << "next" << false;
    QTest::newRow("ended by the server, last") << false << "last" << false;
    QTest::newRow("ended by the server, record count") << false << "count" << false;
    QTest::newRow("ended by the server, fetch all") << false << "fetch all" << false;
    QTest::newRow("ended by the server, another statement first") << false << "statement" << false;
    QTest::newRow("connection dropped, next past the screen") << true << "next" << false;
    QTest::newRow("connection dropped, record count") << true << "count" << false;
    QTest::newRow("ended by the server, another list half read, last") << false << "last" << true;
    QTest::newRow("connection dropped, another list half read, record count")
        << true << "count" << true;
}

// The rest is read on a session opened anew, whole; or, when the end of the session is found
// under way, the one clear message, the list kept as shown and marked not whole, and the next
// read reads it again. Never a raw driver error, a row twice, or a list taken for whole while
// rows are missing.
void tst_SessionFaults::firstScreenOnly()
{
    QFETCH(bool, cut);
    QFETCH(QString, action);
    QFETCH(bool, otherList);
    f.addProperties(300, 1);
    const int total = f.count("select count(*) from koval_pec.propriedade_rural");
    Database *db = DataModule_Library->Database1;
    const int pid = SessionKiller::backendPid();
    Query list(nullptr, db);
    list.setSql(propertytables::propertyList());
    list.paramByName("ENTIDADE").setAsNumber(0);
    list.open();
    const int screen = list.loadedRowCount();
    QCOMPARE(screen, list.fetchBatch());
    QVERIFY(!list.fetchedAll());
    list.setRecNo(screen);
    const int key = list.fieldByName("ID_PROPRIEDADE_RURAL")->asInteger();
    // A list without an order is read from its own statement's result, more than the
    // connection buffers.
    Query other(nullptr, db);
    other.setSql(QStringLiteral("select g, rpad('x', 200, 'x') from generate_series(1, 20000) g"));
    if (otherList) {
        other.open();
        QVERIFY(!other.fetchedAll());
    }

    if (cut)
        SessionKiller::cutConnection();
    else
        SessionKiller::terminateNow(f.db().name(), pid);
    const auto keys = [&] {
        QList<int> out;
        for (int row = 0; row < list.loadedRowCount(); ++row)
            out << list.valueAt(row, list.fieldByName("ID_PROPRIEDADE_RURAL")->index()).toInt();
        return out;
    };
    const auto distinct = [](QList<int> k) {
        std::sort(k.begin(), k.end());
        return std::adjacent_find(k.begin(), k.end()) == k.end();
    };
    QStringList messages;
    try {
        if (action == u"next")
            list.next();
        else if (action == u"last")
            list.last();
        else if (action == u"count")
            list.recordCount();
        else if (action == u"fetch all")
            list.fetchAll();
        else
            db->scalar(QStringLiteral("SELECT 1 FROM DUAL"));
    } catch (const ConnectionLostError &e) {
        messages << e.message();
    } catch (const std::exception &e) {
        QFAIL(e.what()); // not the clear message
    }
    // Nothing of the list waits on the connection: the session is opened anew at once, unless
    // the other list's read finds it ended first.
    QCOMPARE(messages, otherList ? QStringList{kLost} : QStringList());
    QVERIFY(distinct(keys()));
    if (list.fetchedAll())
        QCOMPARE(list.loadedRowCount(), total);
    if (otherList) {
        QCOMPARE(list.loadedRowCount(), screen);
        QVERIFY(list.readCutShort());
        QVERIFY(!list.fetchedAll());
        QCOMPARE(list.recNo(), screen);
    } else if (action == u"next") {
        QCOMPARE(list.recNo(), screen + 1);
        QVERIFY(list.loadedRowCount() > screen);
        QVERIFY(!list.readCutShort());
    } else if (action != u"statement") {
        QVERIFY(list.fetchedAll());
    }

    list.last();
    QCOMPARE(list.recordCount(), total);
    QVERIFY(list.fetchedAll());
    QVERIFY(!list.readCutShort());
    QVERIFY(distinct(keys()));
    list.setRecNo(screen);
    QCOMPARE(list.fieldByName("ID_PROPRIEDADE_RURAL")->asInteger(), key);
    QCOMPARE(f.shown(), QStringList());
}

void tst_SessionFaults::sessionCannotBeReopened()
{
    // Not let in is not a server on its way back: the user is told after a short try.
    modulesettings::setOverride(QStringLiteral("database/reconnect_seconds"), 1);
    TF_PropriedadeRural *w = f.locate(QStringLiteral("102"), 4);
    f.drive(
        [w] { w->B_Altera->click(); },
        [&] {
            TF_PropriedadeRuralDetalhe *d = detail();
            RegisterFixture::type(d->DBEdit2, QStringLiteral("fazenda sem sessão"));
            RegisterFixture::tab();
            f.sql(
                QStringLiteral("revoke connect on database \"%1\" from public").arg(f.db().name()));
            SessionKiller::terminateNow(f.db().name(), SessionKiller::backendPid());
            f.expectError(); // the lost session, whichever way it is noticed
            d->B_Grava->click();
            // Noticed before the first statement, or by it (then the next action tries to
            // reconnect): one message each time, ending with the session lost.
            QCOMPARE(f.shown().size(), 1);
            if (f.shown().constFirst() == kLost) {
                f.clearShown();
                f.expectError(kSessionLost);
                d->B_Grava->click();
            }
            QCOMPARE(f.shown(), QStringList{kSessionLost});
            f.clearShown();
            QVERIFY(d->isVisible());
            QCOMPARE(d->DBEdit2->text(), QStringLiteral("FAZENDA SEM SESSÃO"));

            // Allowed in again: the same save goes through.
            f.sql(QStringLiteral("grant connect on database \"%1\" to public").arg(f.db().name()));
            d->B_Grava->click();
            QCOMPARE(f.shown(), QStringList());
            QVERIFY(!d->isVisible());
        });
    QCOMPARE(
        f.sql("select descricao from koval_pec.propriedade_rural where id_propriedade_rural = 4")
            .toString(),
        QStringLiteral("FAZENDA SEM SESSÃO"));
}

void tst_SessionFaults::serverRestartedWhileTheWindowIsOpen()
{
    TF_PropriedadeRural *w = f.locate(QStringLiteral("102"), 4);
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              RegisterFixture::type(d->DBEdit2, QStringLiteral("fazenda depois do reinício"));
              RegisterFixture::tab();
              // This checkout's test cluster; the test runs alone (RUN_SERIAL).
              const QString pgLocal =
                  qEnvironmentVariable("KOVAL_SOURCE_DIR") + QStringLiteral("/scripts/pg-local");
              for (const char *step : {"stop", "start"}) {
                  QProcess p;
                  p.setProcessChannelMode(QProcess::ForwardedChannels);
                  p.start(pgLocal, {QString::fromLatin1(step)});
                  QVERIFY(p.waitForFinished(120000));
                  QCOMPARE(p.exitCode(), 0);
              }
              // The user's next action simply works.
              d->B_Grava->click();
              QCOMPARE(f.shown(), QStringList());
              QVERIFY(!d->isVisible());
          });
    QSqlQuery q(f.db().connect(QStringLiteral("after restart")));
    QVERIFY(
        q.exec("select descricao from koval_pec.propriedade_rural where id_propriedade_rural = 4"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("FAZENDA DEPOIS DO REINÍCIO"));
}

QTEST_MAIN(tst_SessionFaults)
#include "tst_sessionfaults.moc"
