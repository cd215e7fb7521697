/*
 * Drives the postal-code list window and its detail dialog through key presses and clicks, then
 * checks the stored rows with SQL. A typical test calls open(), picks a row with selectCep(),
 * queues the dialog's steps with whileModal() and only then triggers the command that blocks until
 * the dialog closes. initTest() creates the global data module and search window the forms work
 * with, and cleanupTest() deletes them after the form. Expected errors and message-box answers
 * must be announced before the action that raises them, and the collected texts are compared
 * afterwards.
 */
#include "framework/moduleservices.h"
#include "windowtest.h"
#include "framework/pesquisaglobal2.h"
#include "framework/preview.h"
#include "framework/speedbutton.h"
#include "platform/app/application.h"
#include "platform/app/dialogs.h"
#include "platform/db/oracletranslate.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "postalcode/cepreport.h"
#include "postalcode/relatoriocep.h"
#include "postalcode/tf_cepcadastro.h"
#include "postalcode/tf_cepcadastrodetalhe.h"
#include "session/datamodule.h"
#include "documents.h"
#include "modal.h"
#include "scripteddialogs.h"
#include "testdatabase.h"
#include "widgettest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The postal-code register as a user works it: list, new, change, delete, the city search,
// the print command, with the rows in the database checked afterwards.
namespace {

// Runs `steps` once `window`, about to be shown modally, is the active window. (A dialog
// counts as active while its parent is, so the application's active window is asked.)
void whileModal(QWidget *window, std::function<void()> steps)
{
    // The timer fires only once an event loop runs, so whileModal() has to be called before the
    // command that opens the window; the steps then run inside that window's modal loop.
    QTimer::singleShot(0, window, [window, steps] {
        // A timeout here only warns: the steps still run, and their own checks report what went
        // wrong.
        if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
            qWarning("%s not active", qPrintable(window->objectName()));
        // A failed QVERIFY or QCOMPARE returns from the steps' lambda only, so control comes back
        // here and the test goes on after its modal call.
        steps();
        // A step that failed left the window open: hidden, it ends its modal loop.
        if (window->isVisible()) {
            qWarning("%s still open", qPrintable(window->objectName()));
            window->hide();
        }
    });
}

// Moves the focus the way Tab does, so the left control's leave handler runs.
void leave(QWidget *from, QWidget *to)
{
    // Without the focus on the left control, moving it would send no focus-out event there and the
    // leave handler would not run.
    QVERIFY(from->hasFocus());
    to->setFocus(Qt::TabFocusReason);
    // Lets work queued by the focus change finish before the caller looks at the result.
    QApplication::processEvents();
}

// Takes the place of the printed report: writes one line per row, such as "68555-000 XINGUARA", to
// a list owned by the caller, which must outlive this object.
class RecordingReport : public CepReport
{
public:
    explicit RecordingReport(QStringList *lines) : m_lines(lines) {}
    void Preview(Query *Q_Cep) override
    {
        // Walks the very query it was given and leaves its cursor at the end; nothing here puts it
        // back.
        for (Q_Cep->first(); !Q_Cep->eof(); Q_Cep->next())
            *m_lines << Q_Cep->fieldByName("CEP")->asString() + u' ' +
                            Q_Cep->fieldByName("CIDADE")->asString();
    }

private:
    QStringList *m_lines;
};

} // namespace

class tst_CepCadastro : public WindowTest
{
    Q_OBJECT
public:
    tst_CepCadastro() : WindowTest(OwnDatabase::PerTest) {}


private slots:

    void lists();
    void insert();
    void changeStreetOnly();
    void changeCepMovesTheRow();
    void incompleteCepRefused();
    void deleteRow();
    void citySearch();
    void citySearchCancelled();
    void cityCodeWithoutCity();
    void print();
    void printsTheReport();

private:
    // These stand under plain private, not private slots, so Qt Test does not run them as tests of
    // their own.
    void initCase() override;
    void cleanupCase() override;
    void initTest() override;
    void cleanupTest() override;
    void open();
    bool selectCep(const QString &cep);
    // Asks the database itself, not the form's row set, so a check sees what was stored.
    QVariant dbValue(const QString &sql) { return db().exec(sql); }
    // Reads through m_form, so it is usable only after open(). The dialog exists as soon as the
    // list form does, which lets a test pass it to whileModal() before the command that shows it.
    TF_CepCadastroDetalhe *detail() const { return m_form->F_CepCadastroDetalhe; }

    TF_CepCadastro *m_form = nullptr;
};

void tst_CepCadastro::initCase()
{
    // The register's statement joins with Oracle's (+); without that translation rule the
    // stand-in database cannot open it.
    const auto translated = sql::translate(
        sql::tokenize(QStringLiteral("SELECT * FROM A, B WHERE A.X = B.Y (+)")), sql::Dialect::PostgreSQL);
    // Translation can give several statements; a single one that still contains (+) is enough to
    // skip.
    if (std::any_of(translated.begin(), translated.end(),
                    [](const QList<sql::Token> &s) { return sql::join(s).contains(QStringLiteral("(+)")); }))
        QSKIP("waits for the translation of Oracle's (+) outer join");
    // Set before any window is built, because a default-constructed QLocale takes the default in
    // force at that moment.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_CepCadastro::initTest()
{
    db().connect(QStringLiteral("KOVAL"));
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1->attach(QStringLiteral("KOVAL"));
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2;
    // Drops whatever the setup reported, so that open() can demand an empty error list.
    clearErrors();
}

void tst_CepCadastro::cleanupTest()
{
    // The form goes first, while the search window and the data module still exist. If open()
    // never ran the pointer is null, and deleting null does nothing.
    delete m_form;
    m_form = nullptr;
    delete F_PesquisaGlobal2.data();
    delete DataModule_Library;
    DataModule_Library = nullptr;
}

void tst_CepCadastro::cleanupCase()
{
}

void tst_CepCadastro::open()
{
    m_form = new TF_CepCadastro;
    m_form->show();
    // Key and focus events need an active window. A failure here leaves only open(), not the test
    // that called it.
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    QCOMPARE(errors(), QStringList());
}

bool tst_CepCadastro::selectCep(const QString &cep)
{
    // Moves the list's current row, which the change and delete commands then act on. The code is
    // given with its hyphen, and false means no such row.
    return m_form->Q_Cep->locate(QStringLiteral("CEP"), cep);
}

void tst_CepCadastro::lists()
{
    open();
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Cep"));
    // Equal counts show that the join with the cities neither drops nor repeats a postal code.
    QCOMPARE(m_form->Q_Cep->recordCount(), dbValue("select count(*) from koval_fin.cep").toInt());
    QVERIFY(m_form->B_Print->isEnabled());
    DbGrid *grid = m_form->DBGrid1;
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Cep"));
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Logradouro"));
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Cidade"));
    QVERIFY(selectCep("68555-000"));
    QCOMPARE(m_form->Q_Cep->fieldByName("CIDADE")->asString(), QStringLiteral("XINGUARA"));
    QCOMPARE(m_form->Q_Cep->fieldByName("CEP")->editMask(), QStringLiteral("00000\\-000;1;_"));
    snap(m_form, QStringLiteral("cadastro-cep"));
}

void tst_CepCadastro::insert()
{
    open();
    whileModal(detail(), [this] {
        TF_CepCadastroDetalhe *d = detail();
        QVERIFY(d->DBEdit1->hasFocus());
        // The hyphen is not typed: the mask supplies it, so 68000123 is stored as 68000-123, as
        // the query below confirms.
        QTest::keyClicks(d->DBEdit1, "68000123");
        leave(d->DBEdit1, d->DBEdit2);
        QTest::keyClicks(d->DBEdit2, "RUA DAS CASTANHEIRAS");
        leave(d->DBEdit2, d->DBEdit3);
        QTest::keyClicks(d->DBEdit3, "1");
        // The city name is looked up when the code field is left, so the focus has to move away
        // before DBText1 is compared.
        leave(d->DBEdit3, d->DBEdit1);
        QCOMPARE(d->DBText1->text(), QStringLiteral("MARABÁ"));
        snap(d, QStringLiteral("cadastro-cep-detalhe"));
        d->B_Grava->click();
    });
    // Returns only after the dialog has closed, so the checks below see the finished insert.
    m_form->B_Novo->click();
    QCOMPARE(errors(), QStringList());
    QCOMPARE(dbValue("select logradouro || '/' || codigo_cidade from koval_fin.cep "
                     "where cep = '68000-123'")
                 .toString(),
             QStringLiteral("RUA DAS CASTANHEIRAS/1"));
}

void tst_CepCadastro::changeStreetOnly()
{
    open();
    QVERIFY(selectCep("68501-000"));
    // Counted beforehand to show that the change updates a row and does not add one.
    const int rows = dbValue("select count(*) from koval_fin.cep").toInt();
    whileModal(detail(), [this] {
        TF_CepCadastroDetalhe *d = detail();
        d->DBEdit2->setFocus();
        d->DBEdit2->selectAll();
        QTest::keyClicks(d->DBEdit2, "RODOVIA PA-150, KM 21");
        d->B_Grava->click();
    });
    m_form->DBGrid1->OnDblClick(m_form->DBGrid1); // the grid's double click is "Altera"
    QCOMPARE(errors(), QStringList());
    QCOMPARE(dbValue("select logradouro from koval_fin.cep where cep = '68501-000'").toString(),
             QStringLiteral("RODOVIA PA-150, KM 21"));
    QCOMPARE(dbValue("select count(*) from koval_fin.cep").toInt(), rows);
    // Another row must keep its own street, which shows that the update touched more than nothing
    // but not its neighbour.
    QCOMPARE(dbValue("select logradouro from koval_fin.cep where cep = '68500-970'").toString(),
             QStringLiteral("RODOVIA BR-155, KM 8"));
}

void tst_CepCadastro::changeCepMovesTheRow()
{
    // Other registers refer to the demo's postal codes; this one is free to move.
    db().exec("insert into koval_fin.cep (cep, logradouro, codigo_cidade) values "
               "('01310-300', 'AVENIDA PAULISTA', 22)");
    // Opened after the insert, so the new row is in the set that selectCep() searches.
    open();
    QVERIFY(selectCep("01310-300"));
    whileModal(detail(), [this] {
        TF_CepCadastroDetalhe *d = detail();
        // With everything selected, the typed digits replace the old code.
        d->DBEdit1->selectAll();
        QTest::keyClicks(d->DBEdit1, "01310200");
        d->B_Grava->click();
    });
    m_form->B_Altera->click();
    QCOMPARE(errors(), QStringList());
    // No row under the old code and the same street and city under the new one: the row was
    // renamed, not copied.
    QCOMPARE(dbValue("select count(*) from koval_fin.cep where cep = '01310-300'").toInt(), 0);
    QCOMPARE(dbValue("select logradouro || '/' || codigo_cidade from koval_fin.cep "
                     "where cep = '01310-200'")
                 .toString(),
             QStringLiteral("AVENIDA PAULISTA/22"));
}

void tst_CepCadastro::incompleteCepRefused()
{
    open();
    whileModal(detail(), [this] {
        TF_CepCadastroDetalhe *d = detail();
        QTest::keyClicks(d->DBEdit1, "6800");
        // Four of the eight digits leave blanks, so the text reads "6800_-___" and is refused on
        // leaving the field.
        expectError(QStringLiteral("incompleto ou inválido para a máscara do campo CEP"));
        d->DBEdit2->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(d->DBEdit1->hasFocus()); // refused: back into the field
        QCOMPARE(errors(),
                 QStringList{"Valor \"6800_-___\" incompleto ou inválido para a máscara do "
                             "campo CEP"});
        clearErrors();
        QTest::keyClick(d->DBEdit1, Qt::Key_Escape); // gives the field's value back
        d->B_Sair->click();
    });
    m_form->B_Novo->click();
    // With the typed text undone, leaving the dialog asks no question.
    QCOMPARE(dialogs().texts(), QStringList());
    // The row that insert() stores, 68000-123, would match this pattern too; the zero relies on
    // each test having its own database.
    QCOMPARE(dbValue("select count(*) from koval_fin.cep where cep like '6800%'").toInt(), 0);
}

void tst_CepCadastro::deleteRow()
{
    db().exec("insert into koval_fin.cep (cep, logradouro, codigo_cidade) values "
               "('01310-300', 'AVENIDA PAULISTA', 22)");
    open();
    QVERIFY(selectCep("01310-300"));
    // The answer is queued first because the message box blocks inside the click.
    dialogs().expect(QMessageBox::Yes);
    m_form->B_Exclui->click();
    QCOMPARE(dialogs().texts(), QStringList{"Deseja excluir registro?"});
    QCOMPARE(errors(), QStringList());
    QCOMPARE(dbValue("select count(*) from koval_fin.cep where cep = '01310-300'").toInt(), 0);
    // The row must be gone from the form's own row set as well as from the table.
    QVERIFY(!selectCep("01310-300"));

    // A CEP in use elsewhere: the database refuses, the row stays.
    QVERIFY(selectCep("01310-100"));
    dialogs().expect(QMessageBox::Yes);
    expectError(QStringLiteral("entidade_cep_fkey"));
    // The menu action this time, where the first deletion used the button.
    m_form->Exclui1->trigger();
    QCOMPARE(errors().size(), 1);
    QVERIFY2(errors().first().contains("entidade_cep_fkey"), qPrintable(errors().first()));
    clearErrors();
    QCOMPARE(dbValue("select count(*) from koval_fin.cep where cep = '01310-100'").toInt(), 1);
    QVERIFY(selectCep("01310-100"));
}

void tst_CepCadastro::citySearch()
{
    open();
    QVERIFY(selectCep("78700-100"));
    whileModal(detail(), [this] {
        TF_CepCadastroDetalhe *d = detail();
        // Queued inside the dialog's steps: F3 opens the search on top, and the key press returns
        // only when that window has closed, so the comparisons after it see the chosen city.
        whileModal(F_PesquisaGlobal2, [] {
            TF_PesquisaGlobal2 *search = F_PesquisaGlobal2;
            QCOMPARE(search->ComboBox1->currentText(), QStringLiteral("Descrição"));
            QCOMPARE(search->ComboBox2->currentText(), QStringLiteral("Contendo"));
            // Stops before the accented letter of CUIABÁ; "Contendo" matches on part of the name,
            // and exactly one city is found.
            QTest::keyClicks(search->Word_Search, "CUIAB");
            search->B_Pesquisa->click();
            QCOMPARE(search->Query->recordCount(), 1);
            search->B_OK->click();
        });
        d->DBEdit3->setFocus();
        QTest::keyClick(d->DBEdit3, Qt::Key_F3);
        QCOMPARE(d->DBEdit3->text(), QStringLiteral("6"));
        QCOMPARE(d->DBText1->text(), QStringLiteral("CUIABÁ"));
        d->B_Grava->click();
    });
    m_form->B_Altera->click();
    QCOMPARE(errors(), QStringList());
    QCOMPARE(dbValue("select codigo_cidade from koval_fin.cep where cep = '78700-100'").toInt(), 6);
    // The list must show the new city's name on its current row without being reopened.
    QCOMPARE(m_form->Q_Cep->fieldByName("CIDADE")->asString(), QStringLiteral("CUIABÁ"));
}

void tst_CepCadastro::citySearchCancelled()
{
    open();
    QVERIFY(selectCep("78700-100"));
    whileModal(detail(), [this] {
        TF_CepCadastroDetalhe *d = detail();
        whileModal(F_PesquisaGlobal2, [] { F_PesquisaGlobal2->B_Cancela->click(); });
        d->b_cep->click();
        // The window's focus is in the code, for when the window is active again.
        QCOMPARE(d->focusWidget(), d->DBEdit3);
        QCOMPARE(d->DBEdit3->text(), QStringLiteral("7"));
        QCOMPARE(d->DBText1->text(), QStringLiteral("RONDONÓPOLIS"));
        // A cancelled search must leave the record untouched, so no answer is queued for leaving,
        // unlike in cityCodeWithoutCity().
        QVERIFY(!d->MainTable->isModified());
        d->B_Sair->click();
    });
    m_form->B_Altera->click();
    QCOMPARE(errors(), QStringList());
    QCOMPARE(dbValue("select codigo_cidade from koval_fin.cep where cep = '78700-100'").toInt(), 7);
}

void tst_CepCadastro::cityCodeWithoutCity()
{
    open();
    QVERIFY(selectCep("78700-100"));
    whileModal(detail(), [this] {
        TF_CepCadastroDetalhe *d = detail();
        d->DBEdit3->setFocus();
        d->DBEdit3->selectAll();
        QTest::keyClicks(d->DBEdit3, "999");
        leave(d->DBEdit3, d->DBEdit2);
        QCOMPARE(d->DBText1->text(), QString());
        // The edited code makes leaving ask a question, so the No must be waiting before the
        // click.
        dialogs().expect(QMessageBox::No);
        d->B_Sair->click();
    });
    m_form->B_Altera->click();
    // An unknown city code only blanks the name; it raises no error.
    QCOMPARE(errors(), QStringList());
}

void tst_CepCadastro::print()
{
    open();
    // No report in the module: a clear message.
    expectError(QStringLiteral("O relatório de CEP (TF_Relatorio_Cep) não está disponível."));
    m_form->B_Print->click();
    QCOMPARE(errors(), QStringList{"O relatório de CEP (TF_Relatorio_Cep) não está disponível."});
    clearErrors();

    QStringList lines;
    // Replaces the report factory until the end of this test. The list is declared earlier, so it
    // outlives the override that refers to it.
    const ScopedServiceOverride recording(&ModuleServices::postalCodeReport, [&lines](QWidget *) {
        return std::make_unique<RecordingReport>(&lines);
    });
    m_form->Imprime1->trigger();
    QCOMPARE(errors(), QStringList());
    QCOMPARE(lines.size(), m_form->Q_Cep->recordCount());
    QVERIFY(lines.contains(QStringLiteral("68555-000 XINGUARA")));
}

// The real report from the register's print command: on screen, then from the preview's print
// command to a PDF (no printer here), read back as text.
void tst_CepCadastro::printsTheReport()
{
    // A code without a city (possible where the table does not reference the cities), and
    // enough rows for a second page.
    db().exec("alter table koval_fin.cep drop constraint cep_codigo_cidade_fkey");
    db().exec("insert into koval_fin.cep (cep, logradouro, codigo_cidade) "
               "values ('68999-001', 'RUA SEM CIDADE', 999)");
    // For g = 1 this gives 69001-000 with RUA 1, and for g = 70 it gives 69070-000 with RUA 70.
    db().exec("insert into koval_fin.cep (cep, logradouro, codigo_cidade) "
               "select '69' || lpad(g::text, 3, '0') || '-000', 'RUA ' || g, 1 "
               "from generate_series(1, 70) g");
    const ScopedServiceOverride real(&ModuleServices::postalCodeReport,
                                     [](QWidget *) { return std::make_unique<TF_Relatorio_Cep>(); });
    open();
    QList<QStringList> expected; // CEP and city of each row, in the row set's order
    // Columns 0 and 3 of the register's row set are the CEP and the city name.
    for (const QStringList &row : queryRows(m_form->Q_Cep))
        expected << QStringList{row.at(0), row.at(3)};
    QVERIFY(expected.contains(QStringList{"68999-001", ""}));
    // Puts the cursor on a known row, so the comparison after printing can tell whether the report
    // left it there.
    m_form->Q_Cep->locate(QStringLiteral("CEP"), QStringLiteral("68555-000"));
    const int current = m_form->Q_Cep->currentRow();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ceps.pdf"));
    report::PageModel pages;
    whenShown<TF_Preview>({}, [&](TF_Preview *p) {
        // Closes the preview even when a check below fails and returns early; otherwise its modal
        // loop would keep the test waiting.
        const auto close = qScopeGuard([p] { p->close(); });
        QTRY_VERIFY(p->Executed);
        // Kept outside the lambda because the pages are examined after the preview has closed.
        pages = p->document()->model();
        snap(p, QStringLiteral("relatorio-cep-visualizacao"));
        dialogs().expect(QMessageBox::Yes); // no printer: save as PDF
        dialogs().expect(QMessageBox::Ok);  // saved
        answerFileDialog(QStringLiteral("SaveDialogPdf"), path);
        p->B_Imprime->click();
    });
    m_form->B_Print->click();
    QCOMPARE(errors(), QStringList());
    QCOMPARE(dialogs().pending(), 0);
    QCOMPARE(m_form->Q_Cep->currentRow(), current);

    // Every row once, in order, with an empty city where the code has none.
    QVERIFY(pages.pageCount() >= 2);
    // The map sorts by row number, so values() yields the rows in order, whatever order the items
    // have on a page.
    QMap<int, QStringList> listed; // by row: CEP and city as printed
    for (const report::Page &page : pages.pages) {
        // The codes go first because they create the two-element entry that the city loop writes
        // into. A row without a city item keeps the empty text, as 68999-001 expects.
        for (const report::PageItem *cep : page.find(QStringLiteral("QRDBText1")))
            listed[cep->row] = QStringList{cep->text, QString()};
        for (const report::PageItem *city : page.find(QStringLiteral("QRDBText2")))
            listed[city->row][1] = city->text;
        // Headings and footer on every page.
        const QStringList texts = page.texts();
        for (const char *text : {"Cep", "Cidade", " KOVAL - Sistemas Corporativos", "Página:"})
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
    }
    QCOMPARE(listed.keys().size(), expected.size());
    QCOMPARE(listed.values(), expected);
    QCOMPARE(pages.page.orientation, report::PageSetup::Orientation::Portrait);

    // The same pages in the PDF.
    QVERIFY(QFile::exists(path));
    savePdfPictures(path, QStringLiteral("relatorio-cep"));
    const QStringList pdf = pdfPages(path);
    QCOMPARE(pdf.size(), pages.pageCount());
    // MultilineOption lets ^ and $ match at each line, so the heading is found anywhere within a
    // page's text.
    const QRegularExpression heading(QStringLiteral("^\\s*Cep\\s+Cidade\\s*$"),
                                     QRegularExpression::MultilineOption);
    for (const QString &page : pdf)
        QVERIFY(page.contains(heading));
    const QString all = pdf.join(u'\f');
    QVERIFY(all.contains(QRegularExpression(QStringLiteral("68555-000\\s+XINGUARA"))));
    // The code alone on its line shows that no city was printed beside it.
    QVERIFY(all.contains(QRegularExpression(QStringLiteral("^\\s*68999-001\\s*$"),
                                            QRegularExpression::MultilineOption)));
    // The first row must be on the first page and the last row on the last, so the PDF covers the
    // whole list.
    QVERIFY(pdf.first().contains(expected.first().first()));
    QVERIFY(pdf.last().contains(expected.last().first()));
}

// Supplies main() with a QApplication. The .moc include follows because the Q_OBJECT class is
// defined in this source and not in a header.
QTEST_MAIN(tst_CepCadastro)
#include "tst_cepcadastro.moc"
