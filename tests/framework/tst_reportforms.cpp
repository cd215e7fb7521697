/*
 * Runs a small report form and the preview, print and export code it inherits, against tables
 * created once for the file. The form sends both buttons to produce(), which reopens its query and
 * then shows or prints the report. A test queues the answers to coming dialogs, or registers a
 * whenShown callback for a window, before the call that opens them, because that call returns only
 * when the window is done. cleanupTest deletes the form after each test, while the tables, the
 * data module and m_dir are shared, so tests writing to that folder use different file names.
 */
#include "documents.h"
#include "windowtest.h"
#include "modal.h"
#include "scripteddialogs.h"
#include "testdatabase.h"

#include "framework/preview.h"
#include "framework/printform5.h"
#include "framework/relatorioexportar.h"
#include "framework/speedbutton.h"
#include "platform/app/application.h"
#include "platform/app/dialogs.h"
#include "platform/app/guard.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/report/report.h"
#include "platform/report/reportviewer.h"
#include "platform/ui/progress.h"
#include "session/datamodule.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace report;

// A report parameter window the way the registers write theirs: a parameter with a leave
// check, one handler for both buttons, and a report over the form's query.
class F_TesteRelatorio : public TF_Print_Form5
{
public:
    // Sets up two edits, the query and the report layout, and joins the report to the query. Edit2
    // has to follow Edit1 in the tab order, since leaveCheckStopsTheReport tabs from one to the
    // other.
    F_TesteRelatorio()
    {
        setObjectName(QStringLiteral("F_TesteRelatorio"));
        setWindowTitle(QStringLiteral("Relação de Lotes"));
        Edit1 = new QLineEdit(this);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        Edit2 = new QLineEdit(this);
        Edit2->setObjectName(QStringLiteral("Edit2"));
        auto *body = new QWidget(this);
        auto *layout = new QVBoxLayout(body);
        layout->addWidget(Edit1);
        layout->addWidget(Edit2);
        mainLayout()->addWidget(body);
        // Rejects "x": it warns, puts the focus back and throws Abort, which ends the click before
        // produce() runs. The text is recorded first, so a test can count how often the check ran.
        setLeaveCheck(Edit1, [this](QWidget *) {
            checks << Edit1->text();
            if (Edit1->text() == QStringLiteral("x")) {
                Dialogs::warning(QStringLiteral("Valor inválido."));
                Edit1->setFocus();
                throw Abort();
            }
        });
        MainTable->setSql(
            QStringList{QStringLiteral("select id_lote, descricao, peso from public.t_lote"),
                        QStringLiteral(" order by id_lote")});
        report.definition.title = QStringLiteral("Lotes");
        report.definition.pageHeader.height = 12;
        report.definition.pageHeader.add(
            Element::label("Titulo", {0, 0, 190, 10}, QStringLiteral("Relação de Lotes")));
        // Each lot takes a band of height 5, so 120 lots need 600 in all; the preview and print
        // tests count on at least three pages from that.
        report.definition.detail.height = 5;
        report.definition.detail.add(Element::dataText("Descricao", {0, 0, 120, 5}, "DESCRICAO"));
        report.definition.pageFooter.height = 6;
        report.definition.pageFooter.add(
            Element::system("Pagina", {150, 0, 40, 5}, SystemValue::PageNumber));
        report.setQuery(MainTable);
        // The base class gets a pointer to a member, so the form remains the owner of the report.
        ppRelatorio = &report;
    }

    void B_VisualizaClick(QObject *Sender) override { produce(Sender); }
    void B_ImprimeClick(QObject *Sender) override { produce(Sender); }

    // Common end of both buttons; Sender tells which one was clicked. The name is recorded before
    // the failure switch, so a failing run counts too.
    void produce(QObject *Sender)
    {
        runs << Sender->objectName();
        if (fail)
            throw Error(QStringLiteral("O relatório falhou."));
        MainTable->close();
        MainTable->open();
        if (Sender == B_Visualiza)
            Preview(Sender, &report);
        else
            Print(&report);
    }

    QLineEdit *Edit1;
    QLineEdit *Edit2;
    Report report;
    QStringList runs;
    QStringList checks;
    bool fail = false;
};

class tst_ReportForms : public WindowTest
{
    Q_OBJECT
public:
    tst_ReportForms() : WindowTest(OwnDatabase::PerFile) {}

private Q_SLOTS:
    void toolbar();
    void doubleClickProducesOneReport();
    void previewNavigation();
    void failedReportReleasesTheButtons();
    void leaveCheckStopsTheReport();
    void printWithoutPrinterOffersPdf_data();
    void printWithoutPrinterOffersPdf();
    void exportPdf_data();
    void exportPdf();
    void exportSpreadsheetCells();
    void exportSpreadsheetEmptyQuery();
    void exportSpreadsheetExistingFile();
    void openingTheSpreadsheet();
    void exportThroughApplicationRules();
    void cancelledExportLeavesNoFile();
    void cancelledPdfLeavesTheFileAsItWas();
    void exportWindow_data();
    void exportWindow();
    void missingReportIsAClearError();

private:
    void initCase() override;
    void cleanupCase() override;
    void initTest() override;
    void cleanupTest() override;
    F_TesteRelatorio *openForm();
    // The export tests' start: the form open and a query of the test database, open.
    std::unique_ptr<Query> openQuery(const QStringList &sql);
    // A file as an earlier export left it.
    static void writeFile(const QString &path, const QByteArray &content);
    // Cancels the progress of the next long export; `cancelled` tells it was shown.
    static void cancelProgress(bool *cancelled);
    QString shot(const QString &name) const;

    // Created by openForm, deleted and set to null in cleanupTest.
    F_TesteRelatorio *m_form = nullptr;
    QTemporaryDir m_dir;
};

// The order matters: tables and grants first, then the KOVAL connection, then the data module,
// which attaches under the same name.
void tst_ReportForms::initCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    db().exec(QStringLiteral("create table public.t_lote (id_lote bigint primary key, "
                              "descricao varchar(40), peso numeric(10,2), cabecas numeric(6), "
                              "pesagem timestamp, nascimento date, obs text)"));
    // The values can be worked out from the lot number g. Lot 1 has weight 300 + 0.25 = 300.25,
    // time 09:30:15, date 2023-01-02 and a null obs; lot 2 has 300.5 and 'obs 2'.
    db().exec(QStringLiteral(
        "insert into public.t_lote select g, 'LOTE ' || g, 300 + g * 0.25, g % 50, "
        "timestamp '2024-03-01 08:30:15' + g * interval '1 hour', date '2023-01-01' + g, "
        "case when g % 2 = 0 then 'obs ' || g end from generate_series(1, 120) g"));
    db().exec(QStringLiteral("create table public.t_vazia (codigo bigint, nome varchar(20))"));
    db().exec(QStringLiteral("grant select on public.t_lote, public.t_vazia to \"KOVAL_USER\""));
    db().connect(QStringLiteral("KOVAL"), QStringLiteral("KOVAL"));
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1->attach(QStringLiteral("KOVAL"));
}

void tst_ReportForms::cleanupCase()
{
    delete DataModule_Library;
    DataModule_Library = nullptr;
}

void tst_ReportForms::initTest()
{
    clearErrors();
    // Restores the delay after cancelProgress, which sets it to 0 and does not put it back.
    ProgressFeedback::setShowDelay(400);
}

void tst_ReportForms::cleanupTest()
{
    delete m_form;
    m_form = nullptr;
    // A wait cursor left behind by a failed or cancelled report would show up here.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// Call it once per test, and not together with openQuery, which calls it too: m_form holds a
// single form for cleanupTest to delete. A window that does not become active gives just a
// warning, since not all tests depend on the focus.
F_TesteRelatorio *tst_ReportForms::openForm()
{
    m_form = new F_TesteRelatorio;
    m_form->show();
    if (!QTest::qWaitForWindowActive(m_form))
        qWarning("window not active");
    return m_form;
}

// The query has no owner object, so the caller's unique_ptr frees it when the test function ends,
// before cleanupTest deletes the form.
std::unique_ptr<Query> tst_ReportForms::openQuery(const QStringList &sql)
{
    openForm();
    auto q = std::make_unique<Query>(nullptr, DataModule_Library->Database1);
    q->setSql(sql);
    q->open();
    return q;
}

// WriteOnly replaces old content, and the QFile destructor flushes and closes the file on return.
// A failed QVERIFY leaves just this helper, not the calling test.
void tst_ReportForms::writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Has to be called before the export starts. With a delay of 0 the progress window need not wait
// for a slow export, and its button is clicked while the export is still running. The flag is
// written later through the pointer, so the caller's variable must live until the export returns.
void tst_ReportForms::cancelProgress(bool *cancelled)
{
    ProgressFeedback::setShowDelay(0);
    whenShown<QProgressDialog>(QStringLiteral("ProgressDialog"), [cancelled](QProgressDialog *d) {
        *cancelled = true;
        d->findChild<QPushButton *>()->click();
    });
}

// Gives an empty string when KOVAL_SCREENSHOTS is not set; callers test for that and skip the
// picture.
QString tst_ReportForms::shot(const QString &name) const
{
    const QString dir = qEnvironmentVariable("KOVAL_SCREENSHOTS");
    return dir.isEmpty() ? QString() : dir + u'/' + name;
}

void tst_ReportForms::toolbar()
{
    openForm();
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Relação de Lotes"));
    QCOMPARE(m_form->B_Visualiza->caption(), QStringLiteral("&Visualiza"));
    QCOMPARE(m_form->B_Visualiza->hint(), QStringLiteral("Exibir o relatório em vídeo"));
    QCOMPARE(m_form->B_Imprime->hint(), QStringLiteral("Imprimir o relatório"));
    QCOMPARE(m_form->B_Sair->hint(), QStringLiteral("Fechar a janela"));
    QVERIFY(!m_form->B_Exportar->isVisible());
    QVERIFY(!m_form->B_Envia->isVisible());
    QVERIFY(m_form->keyPreview());
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(3);
    QCOMPARE(m_form->B_Visualiza->caption(), QStringLiteral("&View"));
    QCOMPARE(m_form->B_Sair->caption(), QStringLiteral("E&xit"));
    // The dispatcher belongs to the data module shared by the whole file, so the language is set
    // back; exportWindow later expects the caption "&Salvar".
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(1);
    if (const QString path = shot("printform.png"); !path.isEmpty())
        m_form->grab().save(path);
    m_form->B_Sair->click();
    QVERIFY(!m_form->isVisible());
}

// The outer click returns after the preview has closed. Clicks made from inside it must be
// ignored, so runs holds a single entry, and BotaoClicado() is true during the preview and false
// again afterwards.
void tst_ReportForms::doubleClickProducesOneReport()
{
    openForm();
    int previews = 0;
    whenShown<TF_Preview>({}, [&](TF_Preview *preview) {
        // Closes the preview on every way out of the callback. A failed QVERIFY returns early, and
        // without the guard the click that opened the preview would go on waiting.
        const auto close = qScopeGuard([preview] { preview->close(); });
        ++previews;
        QVERIFY(m_form->BotaoClicado());
        m_form->B_Visualiza->click(); // a second click while the report is on screen
        m_form->B_Imprime->click();
        QTRY_VERIFY(preview->Executed);
    });
    m_form->B_Visualiza->click();
    QCOMPARE(previews, 1);
    QCOMPARE(m_form->runs, QStringList{"B_Visualiza"});
    QVERIFY(!m_form->BotaoClicado());
    QCOMPARE(errors(), QStringList());
}

// Uses a preview of its own instead of the form's buttons. As produce() does not run, the query is
// opened here. Execute() blocks until the window closes, and the callback does its work meanwhile.
void tst_ReportForms::previewNavigation()
{
    openForm();
    m_form->MainTable->open();
    TF_Preview preview;
    QStringList seen;
    whenShown<TF_Preview>({}, [&](TF_Preview *p) {
        const auto close = qScopeGuard([p] { p->close(); });
        QTRY_VERIFY(p->Executed);
        // The focus checks below need the window active, which may come after the report.
        QVERIFY(QTest::qWaitForWindowActive(p));
        QVERIFY(p->isMaximized());
        QCOMPARE(p->windowTitle(), QStringLiteral("Visualização"));
        QCOMPARE(p->AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        const int pages = p->document()->pageCount();
        QVERIFY(pages >= 3);
        QCOMPARE(p->NumEdit1->text(), QStringLiteral("1"));
        QCOMPARE(p->L_Status->text(), QStringLiteral("Página 1 de %1").arg(pages));
        if (const QString path = shot("preview.png"); !path.isEmpty())
            p->grab().save(path);
        ReportViewer *v = p->ppViewer1;
        // The four buttons are next, last, previous and first page. With three pages the edit
        // would show 2, 3, 2, 1; the values are compared after the window has closed.
        p->SpeedButton5->click();
        seen << p->NumEdit1->text();
        p->SpeedButton6->click();
        seen << p->NumEdit1->text();
        p->SpeedButton4->click();
        seen << p->NumEdit1->text();
        p->SpeedButton3->click();
        seen << p->NumEdit1->text();
        // Page Down scrolls, and at the bottom turns to the top of the next page.
        QVERIFY(v->atTop());
        // The keys are sent to the page edit and yet must move the viewer, so a user can page
        // without leaving the edit.
        QTest::keyClick(p->NumEdit1, Qt::Key_PageDown);
        QVERIFY(!v->atTop());
        QCOMPARE(v->currentPage(), 1);
        while (!v->atBottom())
            QTest::keyClick(p->NumEdit1, Qt::Key_PageDown);
        // The loop above stops at the bottom, however many presses that takes for the window's
        // size; this further press is the one that turns the page.
        QTest::keyClick(p->NumEdit1, Qt::Key_PageDown);
        QCOMPARE(v->currentPage(), 2);
        QVERIFY(v->atTop());
        // Page Up at the top goes back to the bottom of the previous page.
        QTest::keyClick(p->NumEdit1, Qt::Key_PageUp);
        QCOMPARE(v->currentPage(), 1);
        QVERIFY(v->atBottom());
        QTest::keyClick(p->NumEdit1, Qt::Key_Home);
        QVERIFY(v->atTop());
        QTest::keyClick(p->NumEdit1, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(v->currentPage(), pages);
        QTest::keyClick(p->NumEdit1, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(v->currentPage(), 1);
        // Typing a page number and Enter goes there.
        p->NumEdit1->selectAll();
        QTest::keyClicks(p->NumEdit1, QStringLiteral("2"));
        QTest::keyClick(p->NumEdit1, Qt::Key_Return);
        QCOMPARE(v->currentPage(), 2);
        QCOMPARE(p->L_Status->text(), QStringLiteral("Página 2 de %1").arg(pages));
        // Zoom: whole page is smaller than the page width; 50% is half of normal size.
        const qreal width = v->pixelsPerMm();
        // The width scale was read while the list still stood on page width. Index 1 is the whole
        // page, 2 normal size and 5 is 50%. The change handler is called explicitly after each
        // index set from code.
        p->AdrockComboBox1->setCurrentIndex(1);
        p->AdrockComboBox1Change();
        QVERIFY(v->pixelsPerMm() < width);
        p->AdrockComboBox1->setCurrentIndex(2);
        p->AdrockComboBox1Change();
        const qreal normal = v->pixelsPerMm();
        p->AdrockComboBox1->setCurrentIndex(5);
        p->AdrockComboBox1Change();
        QCOMPARE(v->pixelsPerMm(), normal / 2);
        // Changing the zoom must leave the focus in the page edit, where the paging keys are
        // typed.
        QCOMPARE(QApplication::focusWidget(), p->NumEdit1);
        // Ctrl+Z goes to the zoom list, Ctrl+G back to the page edit, Esc closes.
        QTest::keyClick(p, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), p->AdrockComboBox1);
        QTest::keyClick(p, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), p->NumEdit1);
        QTest::keyClick(p->NumEdit1, Qt::Key_Escape);
        QVERIFY(!p->isVisible());
    });
    preview.Execute(&m_form->report);
    QVERIFY(!preview.isVisible());
    QCOMPARE(seen, (QStringList{"2", QString::number(preview.document()->pageCount()),
                                QString::number(preview.document()->pageCount() - 1), "1"}));
    QCOMPARE(errors(), QStringList());
}

// The error must end up in errors() instead of escaping from click(), and BotaoClicado() must be
// false afterwards: a flag left set would make the form ignore later clicks. Each failure needs
// its own expectError beforehand.
void tst_ReportForms::failedReportReleasesTheButtons()
{
    openForm();
    m_form->fail = true;
    expectError(QStringLiteral("O relatório falhou."));
    m_form->B_Visualiza->click();
    QCOMPARE(errors(), QStringList{"O relatório falhou."});
    QVERIFY(!m_form->BotaoClicado());
    // The button works again: the report runs, and fails, again.
    expectError(QStringLiteral("O relatório falhou."));
    m_form->B_Visualiza->click();
    QCOMPARE(m_form->runs, (QStringList{"B_Visualiza", "B_Visualiza"}));
    QCOMPARE(errors().size(), 2);
}

// The check runs before produce(), so runs stays empty. The warning takes the focus away from
// Edit1, which must not start the check a second time: checks holds one "x".
void tst_ReportForms::leaveCheckStopsTheReport()
{
    openForm();
    m_form->Edit1->setFocus();
    QTest::keyClicks(m_form->Edit1, QStringLiteral("x"));
    dialogs().expect(QMessageBox::Ok);
    m_form->B_Visualiza->click();
    QCOMPARE(dialogs().texts(), QStringList{"Valor inválido."});
    QCOMPARE(m_form->runs, QStringList());
    QCOMPARE(m_form->checks, QStringList{"x"}); // once, not again when the focus left
    QVERIFY(!m_form->BotaoClicado());
    // The focus may come back only after further events, hence the waiting comparison.
    QTRY_COMPARE(QApplication::focusWidget(), m_form->Edit1);

    // Tabbing away runs the check too.
    dialogs().clear();
    m_form->checks.clear();
    m_form->Edit1->setText(QStringLiteral("ok"));
    QTest::keyClick(m_form->Edit1, Qt::Key_Tab);
    QCOMPARE(m_form->checks, QStringList{"ok"});
    QCOMPARE(QApplication::focusWidget(), m_form->Edit2);
}

void tst_ReportForms::printWithoutPrinterOffersPdf_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("saved as PDF instead") << true;
    QTest::newRow("declined") << false;
}

// Relies on a machine without printers, where Print() offers a PDF instead. The bool becomes 1 or
// 0 in the name, so the rows use impresso-1.pdf and impresso-0.pdf.
void tst_ReportForms::printWithoutPrinterOffersPdf()
{
    QFETCH(bool, accept);
    const QString path = m_dir.filePath(QStringLiteral("impresso-%1.pdf").arg(accept));
    openForm();
    // The question comes first, then the notice about the saved file, and the answers are queued
    // in that order. The declined row queues the question alone, because nothing may follow it.
    dialogs().expect(accept ? QMessageBox::Yes : QMessageBox::No);
    if (accept) {
        dialogs().expectNotice(QStringLiteral("Relatório salvo em"));
        answerFileDialog(QStringLiteral("SaveDialogPdf"), path);
    }
    m_form->B_Imprime->click();
    QCOMPARE(errors(), QStringList());
    QCOMPARE(dialogs().shown().first().text,
             QStringLiteral("Nenhuma impressora está instalada neste computador.\r\n"
                            "Deseja salvar o relatório em um arquivo PDF?"));
    QCOMPARE(QFile::exists(path), accept);
    if (accept) {
        QCOMPARE(dialogs().texts().last(),
                 QStringLiteral("Relatório salvo em %1").arg(QDir::toNativeSeparators(path)));
        const QStringList pages = pdfPages(path);
        // Several pages, with the last lot among them, show that the report ran through the whole
        // query and not just its first page.
        QVERIFY(pages.size() >= 3);
        QVERIFY(pages.first().contains("Relação de Lotes"));
        QVERIFY(pages.join(u' ').contains("LOTE 120"));
    }
}

// NoButton stands for no question at all: a new file is written without asking. An existing file
// is replaced after Yes and kept after No.
void tst_ReportForms::exportPdf_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("new file") << false << int(QMessageBox::NoButton) << true;
    QTest::newRow("existing file, replace") << true << int(QMessageBox::Yes) << true;
    QTest::newRow("existing file, keep") << true << int(QMessageBox::No) << false;
}

void tst_ReportForms::exportPdf()
{
    QFETCH(bool, exists);
    QFETCH(int, answer);
    QFETCH(bool, written);
    // The row's tag goes into the name, so a file left by one row does not count as existing for
    // the next.
    const QString path =
        m_dir.filePath(QStringLiteral("exportado-%1.pdf").arg(QTest::currentDataTag()));
    if (exists)
        writeFile(path, "anterior");
    openForm();
    // exportar_pdf is called directly, not through produce(), so the query has to be open already.
    m_form->MainTable->open();
    if (exists)
        dialogs().expect(QMessageBox::StandardButton(answer));
    if (written)
        dialogs().expectNotice(QStringLiteral("Relatório exportado com sucesso"));
    m_form->exportar_pdf(&m_form->report, path);
    QStringList texts;
    // Builds the expected messages in their order: overwrite question, then success. A kept file
    // gives the question alone, a new file the success alone.
    if (exists)
        texts << QStringLiteral(
            "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
    if (written)
        texts << QStringLiteral("Relatório exportado com sucesso");
    QCOMPARE(dialogs().texts(), texts);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    if (!written) {
        QCOMPARE(f.readAll(), QByteArray("anterior"));
        return;
    }
    QVERIFY(f.readAll().startsWith("%PDF"));
    const QStringList pages = pdfPages(path);
    // The character after the number matters, since a bare "LOTE 1" would also be found in "LOTE
    // 10".
    QVERIFY(pages.first().contains("LOTE 1\n") || pages.first().contains("LOTE 1 "));
    QVERIFY(pages.last().contains("LOTE 120"));
    savePdfPictures(path, QStringLiteral("exportado"));
}

// Exports lots 1 and 2 and reads the file back. Row 1 has the titles, so lot 1 is in row 2 and lot
// 2 in row 3, and A4 must be missing.
void tst_ReportForms::exportSpreadsheetCells()
{
    const QString path = m_dir.filePath(QStringLiteral("lotes.xlsx"));
    const std::unique_ptr<Query> q = openQuery({
        QStringLiteral("select id_lote, descricao, peso, cabecas, pesagem, nascimento, obs"),
        QStringLiteral("  from public.t_lote where id_lote in (1, 2) order by id_lote")});
    // A display label replaces the field name in the header; the other columns show their names in
    // capitals.
    q->fieldByName("DESCRICAO")->setDisplayLabel(QStringLiteral("Descrição"));
    dialogs().expect(QMessageBox::No);
    m_form->exportar_excel2(q.get(), path);
    QCOMPARE(dialogs().shown().size(), 1);
    QCOMPARE(dialogs().shown().first().caption, QStringLiteral(".:: Processo Concluído ::."));
    QCOMPARE(dialogs().shown().first().text,
             QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"));

    const QJsonObject book = readSpreadsheet(path);
    QCOMPARE(book["sheets"].toArray().toVariantList(), QVariantList{QStringLiteral("Relatório")});
    const QJsonObject cells = book["cells"].toObject();
    // A cell that is not there gives an empty string here and an invalid value below, so its
    // absence fails a comparison instead of stopping the test.
    const auto kind = [&](const char *ref) { return cells[ref].toObject()["kind"].toString(); };
    const auto value = [&](const char *ref) { return cells[ref].toObject()["value"].toVariant(); };
    QStringList header;
    for (const char *ref : {"A1", "B1", "C1", "D1", "E1", "F1", "G1"})
        header << value(ref).toString();
    QCOMPARE(header, (QStringList{"ID_LOTE", "Descrição", "PESO", "CABECAS", "PESAGEM",
                                  "NASCIMENTO", "OBS"}));
    QCOMPARE(kind("A2"), "integer"); // bigint
    QCOMPARE(value("A2").toDouble(), 1.0);
    QCOMPARE(kind("B2"), "text");
    QCOMPARE(value("B2").toString(), "LOTE 1");
    QCOMPARE(kind("C2"), "number"); // numeric(10,2)
    QCOMPARE(value("C2").toDouble(), 300.25);
    QCOMPARE(kind("D2"), "integer"); // numeric(6)
    // Lot 1 has 08:30:15 plus one hour. The fraction is (32400 + 1800 + 15) / 86400, about 0.396,
    // and the tolerance of 1e-6 days is under a tenth of a second.
    QCOMPARE(kind("E2"), "datetime");
    // 2024-03-01 09:30:15 → serial 45352 and the fraction of the day.
    QVERIFY(qAbs(value("E2").toDouble() - (45352 + (9 * 3600 + 30 * 60 + 15) / 86400.0)) < 1e-6);
    QCOMPARE(kind("F2"), "date");
    // A date is a whole serial number, here 424 days before the 45352 above.
    QCOMPARE(value("F2").toDouble(), 44928.0); // 2023-01-02
    QVERIFY(!cells.contains("G2"));            // null
    QCOMPARE(value("G3").toString(), "obs 2");
    QVERIFY(!cells.contains("A4"));
}

// A query without rows still gives a file with its header row and nothing below. keys() comes
// sorted, so the list can be compared directly.
void tst_ReportForms::exportSpreadsheetEmptyQuery()
{
    const QString path = m_dir.filePath(QStringLiteral("vazia.xlsx"));
    const std::unique_ptr<Query> q = openQuery({QStringLiteral("select codigo, nome from public.t_vazia")});
    dialogs().expect(QMessageBox::No);
    m_form->exportar_excel2(q.get(), path);
    const QJsonObject cells = readSpreadsheet(path)["cells"].toObject();
    QCOMPARE(cells.keys(), (QStringList{"A1", "B1"}));
    QCOMPARE(cells["B1"].toObject()["value"].toString(), "NOME");
}

// No to the overwrite question ends the export there: one dialog, no offer to view the sheet, and
// the old bytes kept.
void tst_ReportForms::exportSpreadsheetExistingFile()
{
    const QString path = m_dir.filePath(QStringLiteral("existente.xlsx"));
    writeFile(path, "planilha anterior");
    const std::unique_ptr<Query> q = openQuery({QStringLiteral("select codigo, nome from public.t_vazia")});
    dialogs().expect(QMessageBox::No);
    m_form->exportar_excel2(q.get(), path);
    QCOMPARE(dialogs().shown().size(), 1);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("planilha anterior"));

    // A folder that cannot be written: the export's failure message, with the reason.
    dialogs().clear();
    dialogs().expectNotice(QStringLiteral("Erro ao Gerar Arquivo!"));
    // The target does not exist, so no overwrite question comes up and the failure message is the
    // single dialog. The query from the first half is still open and used again.
    m_form->exportar_excel2(q.get(), QStringLiteral("/nao-existe/planilha.xlsx"));
    QCOMPARE(dialogs().shown().size(), 1);
    QVERIFY(dialogs()
                .texts()
                .first()
                .startsWith(QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta "
                                           "instalado o programa: Office ou "
                                           "OpenOffice.")));
}

// Records the files the desktop was asked to open.
class Opener : public QObject
{
    Q_OBJECT
public:
    QStringList opened;
public Q_SLOTS:
    // Has to stay a slot taking a QUrl, because QDesktopServices calls it by the name "open".
    void open(const QUrl &url) { opened << url.toLocalFile(); }
};

// Exports to the same path twice. Without a handler, Yes to viewing ends in a warning. With one,
// the overwrite question comes first, as the file now exists, and then the question about viewing.
void tst_ReportForms::openingTheSpreadsheet()
{
    const QString path = m_dir.filePath(QStringLiteral("abrir.xlsx"));
    const std::unique_ptr<Query> q = openQuery({QStringLiteral("select codigo, nome from public.t_vazia")});
    // Nothing on this desktop opens files: the warning.
    dialogs().expect(QMessageBox::Yes);
    dialogs().expectNotice(QStringLiteral("Não foi possível iniciar o Microsoft Excel"));
    m_form->exportar_excel2(q.get(), path);
    QCOMPARE(dialogs().shown().last().caption, QStringLiteral(".:: Advertência ::."));
    QCOMPARE(dialogs().shown().last().text,
             QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                            "Verifique se algum destes softwares estão instalado!"));
    QVERIFY(QFile::exists(path)); // the file stays
    // With an application for files: it gets the file, and nothing is said.
    Opener opener;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    dialogs().clear();
    dialogs().expect(QMessageBox::Yes); // replace
    dialogs().expect(QMessageBox::Yes); // open it
    m_form->exportar_excel2(q.get(), path);
    // The handler is a local object, so it is unregistered before the checks, which may return
    // early and destroy it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(opener.opened, QStringList{QFileInfo(path).absoluteFilePath()});
    QCOMPARE(dialogs().shown().size(), 2);
}

// Unlike exportar_excel2, this export ends with a plain notice instead of a question about
// viewing, takes a number of columns, and writes the date as "datetime".
void tst_ReportForms::exportThroughApplicationRules()
{
    const QString path = m_dir.filePath(QStringLiteral("aplicacao.xlsx"));
    const std::unique_ptr<Query> q = openQuery({QStringLiteral("select descricao, peso, nascimento, obs, id_lote from public.t_lote "
                            "where id_lote = 2")});
    dialogs().expectNotice(QStringLiteral("Relatório exportado com sucesso"));
    // The 4 keeps the first four of the five selected columns, so id_lote gets no header in E1.
    m_form->exportar_excel(q.get(), path, 4);
    QCOMPARE(dialogs().texts(), QStringList{"Relatório exportado com sucesso"});
    const QJsonObject cells = readSpreadsheet(path)["cells"].toObject();
    QCOMPARE(cells["A2"].toObject()["kind"].toString(), "text");
    QCOMPARE(cells["B2"].toObject()["kind"].toString(), "number");
    QCOMPARE(cells["B2"].toObject()["value"].toDouble(), 300.5);
    QCOMPARE(cells["C2"].toObject()["kind"].toString(), "datetime");
    QCOMPARE(cells["D2"].toObject()["value"].toString(), "obs 2");
    QVERIFY(!cells.contains("E1")); // four columns only
}

// 60000 rows keep the export busy long enough to be cancelled on the way. guarded() takes in the
// cancel, so the checks after it still run.
void tst_ReportForms::cancelledExportLeavesNoFile()
{
    db().exec(QStringLiteral("create table if not exists public.t_muitos as select g as codigo, "
                              "'linha ' || g as nome from generate_series(1, 60000) g"));
    db().exec(QStringLiteral("grant select on public.t_muitos to \"KOVAL_USER\""));
    const QString path = m_dir.filePath(QStringLiteral("cancelada.xlsx"));
    const std::unique_ptr<Query> q = openQuery({QStringLiteral(
        "select codigo, nome, codigo * 1.5 valor from public.t_muitos order by codigo")});
    bool cancelled = false;
    cancelProgress(&cancelled);
    guarded([&] { m_form->exportar_excel2(q.get(), path); }); // a cancel ends silently
    QVERIFY(cancelled);
    QCOMPARE(dialogs().shown().size(), 0);
    // The pattern allows for text around the target's name, and Hidden includes dot files, so a
    // temporary file with such a name would be found too.
    QCOMPARE(
        QDir(m_dir.path()).entryList({QStringLiteral("*cancelada*")}, QDir::Files | QDir::Hidden),
        QStringList());
}

// Replacing was agreed to, yet the old report has to survive a cancel, so the target must not be
// touched before the new file is complete.
void tst_ReportForms::cancelledPdfLeavesTheFileAsItWas()
{
    const QString path = m_dir.filePath(QStringLiteral("cancelado.pdf"));
    writeFile(path, "relatório anterior");
    openForm();
    Report big;
    // Same layout with other data: the detail band reads DESCRICAO, so the rows in memory carry
    // one column of that name and no query is needed.
    big.definition = m_form->report.definition;
    auto rows = std::make_shared<TableReportData>(QStringList{"DESCRICAO"});
    for (int i = 0; i < 40000; ++i)
        rows->append({QStringLiteral("LINHA %1").arg(i)});
    big.setData(rows);
    bool cancelled = false;
    cancelProgress(&cancelled);
    dialogs().expect(QMessageBox::Yes); // replace the file
    guarded([&] { m_form->exportar_pdf(&big, path); });
    QVERIFY(cancelled);
    QCOMPARE(dialogs().shown().size(), 1); // no "exported" message
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("relatório anterior"));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*cancelado*")}, QDir::Files | QDir::Hidden),
             QStringList{"cancelado.pdf"});
}

// The PDF extension is added when missing and not doubled when present; the file that must exist
// at the end is in "written".
void tst_ReportForms::exportWindow_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("Excel, the path as typed") << "Excel"
                                              << "saida.xlsx"
                                              << "saida.xlsx";
    QTest::newRow("PDF gets its extension") << "PDF"
                                            << "saida"
                                            << "saida.pdf";
    QTest::newRow("PDF already named .pdf") << "PDF"
                                            << "outra.pdf"
                                            << "outra.pdf";
}

// The callback works the export window while exportar_relatorio waits further down. Each row has a
// folder of its own, so no overwrite question comes up.
void tst_ReportForms::exportWindow()
{
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QTemporaryDir dir;
    openForm();
    m_form->MainTable->open();
    whenShown<TF_RelatorioExportar>({}, [&](TF_RelatorioExportar *w) {
        const auto close = qScopeGuard([w] { w->close(); }); // also when a check fails
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("Exportar"));
        QCOMPARE(w->cxComboFormaExportar->currentText(), QStringLiteral("Excel"));
        QCOMPARE(w->B_Localiza->caption(), QStringLiteral("&Salvar"));
        QVERIFY(!w->b_detalhe->isVisible());
        QVERIFY(!w->b_imprime->isVisible());
        if (const QString path = shot("exportar.png"); !path.isEmpty())
            w->grab().save(path);
        // Without a path: the message, and the focus on the path.
        dialogs().expect(QMessageBox::Ok);
        // With an empty path the window must stay open, as the same callback goes on to fill it
        // in.
        w->B_Localiza->click();
        QCOMPARE(dialogs().texts(),
                 QStringList{
                     "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"});
        QTRY_COMPARE(QApplication::focusWidget(), w->caminho);
        dialogs().clear();
        w->cxComboFormaExportar->setCurrentText(format);
        // The file button puts the chosen name into the path.
        answerFileDialog(QStringLiteral("SaveDialog1"), dir.filePath(typed));
        w->b_arquivo->click();
        QCOMPARE(QFileInfo(w->caminho->text()).fileName(),
                 format == "PDF" && !typed.endsWith(".pdf") ? typed + ".pdf" : typed);
        // Puts the name back as typed, so the save button has to add a missing extension itself,
        // without help from the file button.
        w->caminho->setText(dir.filePath(typed));
        if (format == "Excel")
            dialogs().expect(QMessageBox::No);
        else
            dialogs().expectNotice(QStringLiteral("Relatório exportado com sucesso"));
        w->B_Localiza->click();
    });
    m_form->exportar_relatorio(m_form->MainTable, &m_form->report, 0);
    QCOMPARE(errors(), QStringList());
    QVERIFY(QFile::exists(dir.filePath(written)));
    // Row 1 of the sheet is the header, so lot 120 sits in row 121; column B is descricao, the
    // second field.
    if (format == "PDF")
        QVERIFY(pdfPages(dir.filePath(written)).first().contains("Relação de Lotes"));
    else
        QCOMPARE(readSpreadsheet(dir.filePath(written))["cells"]
                     .toObject()["B121"]
                     .toObject()["value"]
                     .toString(),
                 "LOTE 120");
}

// A report form whose report was never set says what is missing, from the export window's PDF
// and from printing, instead of failing on nothing; no file is written.
void tst_ReportForms::missingReportIsAClearError()
{
    // The export window still opens with a null report, and the error comes when saving as PDF.
    openForm();
    m_form->MainTable->open();
    const QString path = m_dir.filePath(QStringLiteral("sem-relatorio.pdf"));
    whenShown<TF_RelatorioExportar>({}, [&](TF_RelatorioExportar *w) {
        const auto close = qScopeGuard([w] { w->close(); });
        w->cxComboFormaExportar->setCurrentText(QStringLiteral("PDF"));
        w->caminho->setText(path);
        w->B_Localiza->click();
    });
    const QString missing = QStringLiteral("O relatório (ppRelatorio) não está disponível.");
    // Queued twice, once for the save button and once for the direct Print(), which runs inside
    // guarded() because no button click is there to take the error.
    expectError(missing);
    expectError(missing);
    m_form->exportar_relatorio(m_form->MainTable, nullptr, 0);
    guarded([&] { m_form->Print(nullptr); });
    QCOMPARE(errors(), (QStringList{missing, missing}));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(dialogs().shown().size(), 0);
}

QTEST_MAIN(tst_ReportForms)
#include "tst_reportforms.moc"
