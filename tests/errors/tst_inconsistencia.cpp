#include "documents.h"
#include "windowtest.h"
#include "errors/inconsistencia.h"
#include "errors/tf_erro.h"
#include "framework/moduleservices.h"
#include "framework/speedbutton.h"
#include "host/module.h"
#include "modal.h"
#include "platform/app/application.h"
#include "platform/app/dialogs.h"
#include "platform/db/displayformat.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/gridview.h"
#include "session/datamodule.h"
#include "session/routines.h"
#include "scripteddialogs.h"
#include "testdatabase.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

// The accounting inconsistency window: what it lists, its creation, and how the error dialog's
// accounting path shows it.
class tst_Inconsistencia : public WindowTest
{
    Q_OBJECT
public:
    tst_Inconsistencia() : WindowTest(OwnDatabase::PerTest) { leaveErrorsToTheModule(); }

private Q_SLOTS:
    void listsRecordedRows();
    void printCommand_data();
    void printCommand();
    void accountingPath_data();
    void accountingPath();

private:
    void initCase() override;
    void initTest() override;
    void cleanupTest() override;
    void record(int empresa, const QString &data, const QString &especie, const QString &descricao,
                const char *table = "inconsistencia_contabilizacao");
};

void tst_Inconsistencia::initCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_Inconsistencia::initTest()
{
    db().connect(QStringLiteral("host"));
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1->attach(QStringLiteral("host"));
    DataModule_Library->SetEmpresa(1);
}

void tst_Inconsistencia::cleanupTest()
{
    services() = ModuleServices();
    delete DataModule_Library;
    DataModule_Library = nullptr;
}

void tst_Inconsistencia::record(int empresa, const QString &data, const QString &especie,
                                const QString &descricao, const char *table)
{
    db().exec(QStringLiteral("insert into koval_fis.%1 (usuario, codigo_empresa, data, chave, "
                              "especie, documento, descricao_erro) values ('KOVAL', %2, "
                              "timestamp '%3', 'LANC-%2', '%4', '000123', '%5')")
                   .arg(QString::fromLatin1(table))
                   .arg(empresa)
                   .arg(data, especie, descricao));
}

void tst_Inconsistencia::listsRecordedRows()
{
    const QString longText = QString(300, u'x');
    record(1, "2024-03-02 10:00:00", "NF", "conta sem contrapartida");
    record(1, "2024-03-01 08:30:00", "NFS", longText);
    record(1, "2024-03-01 08:30:00", "CTE", "centro de custo inativo");

    TF_ProcessarContabilizacaoInconsistencia w;
    QCOMPARE(w.Q_Inconsistencia->objectName(), QStringLiteral("Q_Inconsistencia"));
    QVERIFY(w.Q_Inconsistencia->isActive()); // opened at creation
    QCOMPARE(w.Q_Inconsistencia->recordCount(), 3);
    // Ordered by date, then kind; the description cut to 250 characters.
    QCOMPARE(w.Q_Inconsistencia->fieldByName("ESPECIE")->asString(), QStringLiteral("CTE"));
    w.Q_Inconsistencia->next();
    QCOMPARE(w.Q_Inconsistencia->fieldByName("DESCRICAO")->asString(), QString(250, u'x'));
    QCOMPARE(w.Q_Inconsistencia->fieldByName("DESCRICAO_ERRO")->asString(), longText);

    QCOMPARE(w.sEmpresaContabil, NomeEmpresaPorCodigo(1));
    QVERIFY(!w.sEmpresaContabil.isEmpty());
    const QString today = fmt::dateText(DataHoraServidor().date());
    QCOMPARE(w.sPeriodoContabil, today + " a " + today);

    QStringList captions;
    for (const GridViewColumn &c : w.cxGrid1->columns()) {
        captions << c.caption;
        QCOMPARE(c.headerAlignment, Qt::AlignCenter);
    }
    QCOMPARE(captions,
             (QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
    QCOMPARE(w.cxGrid1->footerText(0), QStringLiteral("Total:3"));
    QCOMPARE(w.B_Imprime->caption(), QStringLiteral("&Imprime"));
    QCOMPARE(w.B_Imprime->hint(), QStringLiteral("Imprimir o relatório"));

    QTimer::singleShot(0, &w, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.cxGrid1->queryModel()->rowCount(), 3);
        const QString dir = qEnvironmentVariable("KOVAL_SCREENSHOTS");
        if (!dir.isEmpty())
            w.grab().save(dir + QStringLiteral("/inconsistencia.png"));
        QTest::keyClick(w.cxGrid1->table(), Qt::Key_Escape);
    });
    QTimer::singleShot(10000, &w, [&] { w.QDialog::done(0); });
    w.showModal();
    QVERIFY(!w.isVisible());
}

void tst_Inconsistencia::printCommand_data()
{
    QTest::addColumn<bool>("savePdf");
    QTest::newRow("no printer: saved as PDF") << true;
    QTest::newRow("no printer: declined") << false;
}

// Straight to the printer, without a preview; with no printer installed (as here) the user
// may save the same pages as PDF.
void tst_Inconsistencia::printCommand()
{
    QFETCH(bool, savePdf);
    QStringList words;
    for (int i = 1; i <= 60; ++i)
        words << QStringLiteral("parte%1").arg(i);
    record(1, "2024-03-02 10:00:00", "NF", words.join(u' '));
    record(1, "2024-03-01 08:30:00", "CTE", "centro de custo inativo");
    QTemporaryDir dir;
    const QString path = dir.filePath("inconsistencias.pdf");

    TF_ProcessarContabilizacaoInconsistencia w;
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    dialogs->clear(); // what this part shows
    dialogs->expect(savePdf ? QMessageBox::Yes : QMessageBox::No);
    if (savePdf) {
        dialogs->expectNotice(QStringLiteral("Relatório salvo em"));
        answerFileDialog(QStringLiteral("SaveDialogPdf"), path);
    }
    w.B_Imprime->click();
    QCOMPARE(dialogs->shown().first().text,
             QStringLiteral("Nenhuma impressora está instalada neste computador.\r\n"
                            "Deseja salvar o relatório em um arquivo PDF?"));
    QCOMPARE(QFile::exists(path), savePdf);
    if (!savePdf)
        return;
    savePdfPictures(path, QStringLiteral("inconsistencias"));
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 1);
    const QString page = pages.first();
    for (const QString &text :
         {QStringLiteral("Relação Inconsistências Contabilização"), QStringLiteral("Empresa:"),
          w.sEmpresaContabil, QStringLiteral("Período:"), w.sPeriodoContabil,
          QStringLiteral("Espécie"), QStringLiteral("Documento"), QStringLiteral("Descrição"),
          QStringLiteral("CTE"), QStringLiteral("centro de custo inativo"),
          QStringLiteral("Koval - Sistemas Corporativos - RB"), QStringLiteral("Emissão:")})
        QVERIFY2(page.contains(text), qPrintable(text));
    QVERIFY(page.contains(QRegularExpression(QStringLiteral("Pag\\.:\\s+1\\s"))));
    // The whole description, over as many lines as it takes.
    for (const QString &word : words)
        QVERIFY2(page.contains(word + u' ') || page.contains(word + u'\n'), qPrintable(word));
    // Ordered by date: the CTE of the 1st before the NF of the 2nd.
    QVERIFY(page.indexOf(QStringLiteral("CTE")) < page.indexOf(QStringLiteral("parte1 ")));
}

void tst_Inconsistencia::accountingPath_data()
{
    QTest::addColumn<int>("pending");
    QTest::newRow("rows recorded: the window lists them") << 2;
    QTest::newRow("nothing recorded: no window") << 0;
}

void tst_Inconsistencia::accountingPath()
{
    QFETCH(int, pending);
    for (int i = 0; i < pending; ++i)
        record(1, QStringLiteral("2024-03-0%1 09:00:00").arg(i + 1), "NF", "sem contrapartida",
               "inconsistencia_contabil_pendente");
    lifecycle::fillServices();
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    dialogs->clear(); // what this part shows
    TF_Erro erro;
    int listed = -1;
    QString footer;
    bool erroShown = false;
    // The window's creation lets pending events run, so look for it until it is up.
    QTimer poll;
    connect(&poll, &QTimer::timeout, &erro, [&] {
        erroShown = erroShown || erro.isVisible();
        auto *w = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(
            QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        listed = w->cxGrid1->queryModel()->rowCount();
        footer = w->cxGrid1->footerText(0);
        w->B_Sair->click();
    });
    poll.start(10);
    QTimer::singleShot(10000, &erro, [&] {
        if (QWidget *w = QApplication::activeModalWidget())
            static_cast<QDialog *>(w)->done(0);
    });
    erro.Translate(nullptr,
                   Error("ORA-20001: lançamento recusado CTB_ONLINE: ver inconsistências"));
    QTest::qWait(30);
    poll.stop();
    QCOMPARE(listed, pending ? pending : -1);
    if (pending)
        QCOMPARE(footer, QStringLiteral("Total:%1").arg(pending));
    QVERIFY(!erroShown);
    QCOMPARE(dialogs->shown().size(), 0);
    // The window is gone and the list was cleared after it.
    const auto windows = ModuleApplication::instance()->ownedWindows();
    QVERIFY(std::none_of(windows.begin(), windows.end(), [](QWidget *w) {
        return qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(w) != nullptr;
    }));
    QCOMPARE(db().exec("select count(*) from koval_fis.inconsistencia_contabilizacao").toInt(), 0);
    QCOMPARE(db().exec("select count(*) from koval_fis.inconsistencia_contabil_pendente").toInt(),
             0);
}

QTEST_MAIN(tst_Inconsistencia)
#include "tst_inconsistencia.moc"
