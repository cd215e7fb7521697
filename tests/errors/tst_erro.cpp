#include "errors/inconsistencia.h"
#include "windowtest.h"
#include "errors/tf_erro.h"
#include "framework/moduleservices.h"
#include "platform/app/application.h"
#include "platform/app/guard.h"
#include "platform/app/dialogs.h"
#include "platform/db/database.h"
#include "session/datamodule.h"
#include "scripteddialogs.h"
#include "testdatabase.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// The error dialog: translation through the database, the copied technical text, the
// accounting path.
class tst_Erro : public WindowTest
{
    Q_OBJECT
public:
    tst_Erro() : WindowTest(OwnDatabase::PerTest) { leaveErrorsToTheModule(); }

private Q_SLOTS:
    void translatesThroughDatabase();
    void translationFailureShowsRawText();
    void copiesFiveLines();
    void enterInMessageCloses();
    void accountingPath_data();
    void accountingPath();
    void accountingPathClearsWhenWindowFails();
    void failingAccountingStatementShowsItsMessage();
    void silentAbortShowsNothing();

private:
    void initTest() override;
    void cleanupTest() override;
    // Runs Translate and returns what the dialog showed (it is closed right away).
    QString translate(const QString &message, bool *shown = nullptr);
    TF_Erro *m_erro = nullptr;
};

void tst_Erro::initTest()
{
    db().connect(QStringLiteral("host"));
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1->attach(QStringLiteral("host"));
    m_erro = new TF_Erro;
}

void tst_Erro::cleanupTest()
{
    delete m_erro;
    delete DataModule_Library;
    DataModule_Library = nullptr;
    ModuleApplication::instance()->clearExceptionHandler();
}

QString tst_Erro::translate(const QString &message, bool *shown)
{
    QString text;
    bool wasShown = false;
    QTimer::singleShot(0, m_erro, [&] {
        wasShown = m_erro->isVisible();
        text = m_erro->Memo1->toPlainText();
        // Set KOVAL_SCREENSHOTS to a folder to look at the dialog.
        const QString dir = qEnvironmentVariable("KOVAL_SCREENSHOTS");
        if (!dir.isEmpty())
            m_erro->grab().save(dir + "/erro.png");
        m_erro->SpeedButton1->click();
    });
    m_erro->Translate(nullptr, Error(message));
    if (shown)
        *shown = wasShown;
    return text;
}

void tst_Erro::translatesThroughDatabase()
{
    // A real violation, as the database reports it.
    QString raw;
    try {
        DataModule_Library->Database1->run(
            "insert into koval_fis.empresa (codigo_empresa, razao_social) values (1, 'dup')");
        QFAIL("no error");
    } catch (const DatabaseError &e) {
        raw = e.message();
    }
    bool shown = false;
    const QString text = translate(raw, &shown);
    QVERIFY(shown);
    QVERIFY(!text.isEmpty());
    QVERIFY2(text != raw, qPrintable(text));
    QCOMPARE(m_erro->sMensagemTecnica, raw);
    // Nothing known: the raw text itself.
    QCOMPARE(translate("Algo inesperado aconteceu"), QStringLiteral("Algo inesperado aconteceu"));
}

void tst_Erro::translationFailureShowsRawText()
{
    DataModule_Library->Database1->detach(); // no connection and none can be made
    QCOMPARE(translate("conexão perdida"), QStringLiteral("conexão perdida"));
    QCOMPARE(m_erro->sMensagemTecnica, QStringLiteral("conexão perdida"));
}

void tst_Erro::copiesFiveLines()
{
    translate("Algo inesperado aconteceu");
    m_erro->Copiarinformaestcnicas1->trigger();
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied, QStringLiteral("****** Mensagem Exibida ******\nAlgo inesperado aconteceu\n\n"
                                    "****** Mensagem Técnica ******\nAlgo inesperado aconteceu\n"));
    const QStringList lines = copied.split('\n');
    QCOMPARE(lines.size(), 6); // five lines, each ended by a break
    QVERIFY(lines.at(2).isEmpty());
}

void tst_Erro::enterInMessageCloses()
{
    QTimer::singleShot(0, m_erro, [&] {
        m_erro->Memo1->setFocus();
        QTest::keyClick(m_erro->Memo1, Qt::Key_Return);
    });
    // Should Enter not close it, this does, with another result.
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, m_erro, &QDialog::reject);
    safety.start(10000);
    m_erro->Translate(nullptr, Error("x"));
    QCOMPARE(m_erro->result(), int(QDialog::Accepted));
}

void tst_Erro::accountingPath_data()
{
    QTest::addColumn<int>("pending");
    QTest::newRow("rows recorded") << 2;
    QTest::newRow("nothing recorded") << 0;
}

void tst_Erro::accountingPath()
{
    QFETCH(int, pending);
    for (int i = 0; i < pending; ++i)
        db().exec(QStringLiteral("insert into koval_fis.inconsistencia_contabil_pendente "
                                  "(usuario, codigo_empresa, data, chave, especie, documento, "
                                  "descricao_erro) values ('KOVAL', 1, now(), 'K%1', 'NF', '1', "
                                  "'conta sem contrapartida')")
                       .arg(i));
    // What was recorded when the list was made; the list is the module's own.
    int listed = -1;
    ScopedServiceOverride list(&ModuleServices::inconsistencies, [&](QWidget *) {
        listed = DataModule_Library->Database1
                     ->scalar("select count(*) from koval_fis.inconsistencia_contabilizacao")
                     .toInt();
        return std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
    });
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [] {
        if (auto *w = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(
                QApplication::activeModalWidget()))
            w->close();
    });
    poll.start(10);
    m_erro->sMensagemTecnica = "anterior";
    bool shown = true;
    QTimer::singleShot(0, m_erro, [&] { shown = m_erro->isVisible(); });
    m_erro->Translate(nullptr, Error("ORA-20001: falha CTB_ONLINE na contabilizacao"));
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QCOMPARE(listed, pending);
    QCOMPARE(m_erro->sMensagemTecnica, QStringLiteral("anterior"));
    QCOMPARE(db().exec("select count(*) from koval_fis.inconsistencia_contabilizacao").toInt(), 0);
    QCOMPARE(db().exec("select count(*) from koval_fis.inconsistencia_contabil_pendente").toInt(), 0);
}

void tst_Erro::accountingPathClearsWhenWindowFails()
{
    db().exec("insert into koval_fis.inconsistencia_contabil_pendente (usuario, codigo_empresa, "
               "descricao_erro) values ('KOVAL', 1, 'x')");
    ScopedServiceOverride fail(
        &ModuleServices::inconsistencies,
        [](QWidget *) -> std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> {
            throw Error("janela falhou");
        });
    QVERIFY_THROWS_EXCEPTION(Error, m_erro->Translate(nullptr, Error("CTB_ONLINE")));
    QCOMPARE(db().exec("select count(*) from koval_fis.inconsistencia_contabilizacao").toInt(), 0);
}

void tst_Erro::failingAccountingStatementShowsItsMessage()
{
    // The accounting package is missing: the accounting path's first statement fails.
    db().exec("alter function koval_fis.pkg_inconsistencia_contabil__grava_inconsistencia() "
               "rename to grava_inconsistencia_fora");
    ModuleApplication::instance()->setExceptionHandler(
        [this](const std::exception &e) { m_erro->Translate(m_erro, e); });
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    dialogs->clear(); // what this part shows
    dialogs->expectNotice(QStringLiteral("grava_inconsistencia"));
    guarded([] { throw Error("ORA-20001: falha CTB_ONLINE na contabilizacao"); });
    // Not the text of the error that led there, but why the accounting path failed.
    QCOMPARE(dialogs->shown().size(), 1);
    const QString shown = dialogs->shown().first().text;
    QVERIFY2(!shown.contains("CTB_ONLINE"), qPrintable(shown));
    QVERIFY2(shown.contains("grava_inconsistencia"), qPrintable(shown));
}

void tst_Erro::silentAbortShowsNothing()
{
    bool called = false;
    ModuleApplication::instance()->setExceptionHandler([&](const std::exception &) { called = true; });
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    dialogs->clear(); // what this part shows
    guarded([] { throw Abort(); });
    QVERIFY(!called);
    QCOMPARE(dialogs->shown().size(), 0);
    guarded([] { throw Error("real"); });
    QVERIFY(called);
}

QTEST_MAIN(tst_Erro)
#include "tst_erro.moc"
