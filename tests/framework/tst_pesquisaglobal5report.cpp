/*
 * Drives the report search dialog through its modal Open() and checks the values it hands back,
 * the statement it builds, its filter boxes and its row colours. A test first puts a statement and
 * the selection mode into parametrosPesquisa; then whileOpen does the clicking and typing while
 * Open() waits, and most checks follow once it has returned. What has to be seen inside the open
 * dialog is copied into locals for that purpose. One dialog object serves the whole run, so
 * cleanupTest checks after each test that it is hidden, its query closed and its statement
 * cleared.
 */
#include "framework/pesquisaglobal5report.h"
#include "windowtest.h"
#include "framework/speedbutton.h"
#include "platform/app/dialogs.h"
#include "platform/db/query.h"
#include "platform/ui/gridview.h"
#include "scripteddialogs.h"
#include "searchfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// The search dialog of report parameters: ticks, the active filter, colours, a list back.
class tst_PesquisaGlobal5Report : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void multiSelectionReturnsTickedRows();
    void barButtonsTickEveryRow();
    void doubleClickTicksAndConfirms();
    void oneRowIsReturnedWithoutTicking_data();
    void oneRowIsReturnedWithoutTicking();
    void keptWordFindingOneRowOnOpening();
    void activeFilter_data();
    void activeFilter();
    void inactiveRowsInRedSelectedInBlue();
    void singleSelection();
    void cancelAndFailureResetTheParameters();

private:
    void initCase() override;
    void cleanupCase() override;
    void initTest() override;
    void cleanupTest() override;
    TF_PesquisaGlobal5Report *dlg() const { return F_PesquisaGlobal5Report.data(); }
    QTableView *table() const { return dlg()->cxGrid1->table(); }
    // Column 1 holds the code in both modes: the tick column keeps index 0 and is just hidden when
    // a single row is picked.
    QStringList shownCodes() const { return columnTexts(table(), 1); }
    void clickCell(int row, int column);
    void ask(bool multi);

    SearchFixture m_fx;
};

namespace {

// The leading constant column feeds the tick boxes. It counts when DefaultField is numbered, so
// the name is field 3 here and field 2 in semSel. Ordering by code makes the row numbers used in
// the tests predictable.
const QString comSel = QStringLiteral(
    "select 0 sel, e.codigo_entidade \"Entidade\", e.nome \"Nome\", e.ativa ativo from "
    "koval_ven.v_entidade e order by e.codigo_entidade");
const QString semSel =
    QStringLiteral("select e.codigo_entidade \"Entidade\", e.nome \"Nome\", e.ativa ativo from "
                   "koval_ven.v_entidade e order by e.codigo_entidade");

} // namespace

void tst_PesquisaGlobal5Report::initCase()
{
    m_fx.setUp();
    // The doubled quote stores PEDRO D'OESTE, whose apostrophe the "quote" row searches for. The
    // row also enters the counts: 17 active rows are listed with it, and as its name has no A, the
    // search for "a" finds 16.
    m_fx.db->exec(QStringLiteral(
        "insert into koval_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade) "
        "values (902, 902, 'PEDRO D''OESTE', 'F')"));
}

void tst_PesquisaGlobal5Report::cleanupCase()
{
    m_fx.tearDown();
}

void tst_PesquisaGlobal5Report::initTest()
{
    // The dialog keeps its last word and searches with it on opening, so a word left by one test
    // would filter the rows of the next.
    dlg()->Word_Search->clear();
}

void tst_PesquisaGlobal5Report::cleanupTest()
{
    QVERIFY2(m_fx.errors().isEmpty(), qPrintable(m_fx.errors().join('\n')));
    QVERIFY(!dlg()->isVisible());
    QVERIFY(!dlg()->Query->isActive());
    QVERIFY(dlg()->parametrosPesquisa.Sql.isEmpty());
}

void tst_PesquisaGlobal5Report::clickCell(int row, int column)
{
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                      table()->visualRect(table()->model()->index(row, column)).center());
}

// Needed before each Open(), which clears the statement and the mode when it ends. Fields not set
// here keep their reset values: result field 1, search field 2, operator 3.
void tst_PesquisaGlobal5Report::ask(bool multi)
{
    TParametrosPesquisa &p = dlg()->parametrosPesquisa;
    p.Sql = multi ? comSel : semSel;
    p.utilizaMultiplasSelecao = multi;
}

// Ticks rows 0, 2 and 3 and then unticks row 3, so the list must hold just 101 and 103.
void tst_PesquisaGlobal5Report::multiSelectionReturnsTickedRows()
{
    ask(true);
    QStringList columns, rows;
    // The flags start as the opposite of what is expected, so a state that was never read fails
    // the test.
    bool ativo = false, selecao = false, tick = false, ativoShown = true;
    const auto list = whileOpen(
        dlg(),
        [&] {
            for (int i = 0; i < dlg()->ComboBox1->count(); ++i)
                columns << dlg()->ComboBox1->itemText(i);
            ativo = dlg()->findChild<QWidget *>("Panel_Ativo")->isVisible();
            selecao = dlg()->findChild<QWidget *>("Panel_Selecao")->isVisible();
            tick = !table()->isColumnHidden(TCF_PesquisaGlobal5Report::grdColunSelecionado);
            // Finds the active column by its title, whatever its position; column 0, the ticks, is
            // skipped.
            for (int c = 1; c < table()->model()->columnCount(); ++c) {
                if (table()->model()->headerData(c, Qt::Horizontal).toString().toUpper() == "ATIVO")
                    ativoShown = !table()->isColumnHidden(c);
            }
            rows = shownCodes();
            clickCell(0, 0);
            clickCell(2, 0);
            clickCell(3, 0);
            clickCell(3, 0); // ticked and unticked again
            snap(dlg(), "pesquisaglobal5report");
            dlg()->findChild<SpeedButton *>("B_OK")->click();
        },
        [&] { return dlg()->Open(); });
    QCOMPARE(columns, (QStringList{"Entidade", "Nome"}));
    QVERIFY(ativo && selecao && tick);
    QVERIFY(!ativoShown);
    QCOMPARE(rows.size(), 17); // active only at first
    QVERIFY(!rows.contains("113"));
    QVERIFY(list.has_value());
    QCOMPARE(*list, (QStringList{"101", "103"}));
}

// With 17 active rows listed, ticking rows 1 and 5 and inverting leaves 17 - 2 = 15: codes 102 and
// 106 drop out. Enter on the grid confirms like the OK button.
void tst_PesquisaGlobal5Report::barButtonsTickEveryRow()
{
    ask(true);
    int current = -1;
    QStringList allTicked;
    const auto list = whileOpen(
        dlg(),
        [&] {
            // Row 4 is made current first, to catch a button that moves the query's cursor while
            // it ticks the rows.
            dlg()->Query->setCurrentRow(4);
            dlg()->b_SelecionarTodos->click();
            current = dlg()->Query->currentRow();
            allTicked = columnTexts(table(), 0);
            dlg()->b_DesmarcarTodos->click();
            clickCell(1, 0);
            clickCell(5, 0);
            dlg()->b_InverterSelecao->click();
            QTest::keyClick(table(), Qt::Key_Return);
        },
        [&] { return dlg()->Open(); });
    QCOMPARE(current, 4);
    QVERIFY(list.has_value());
    QCOMPARE(list->size(), 15);
    QVERIFY(!list->contains("102") && !list->contains("106"));
    QVERIFY(list->contains("101") && list->contains("117"));
}

// Row 0 is ticked through its box, row 2 by double-clicking its name, which also confirms. The
// plain click on that name must not leave a tick that the double click would undo.
void tst_PesquisaGlobal5Report::doubleClickTicksAndConfirms()
{
    ask(true);
    const auto list = whileOpen(
        dlg(),
        [&] {
            clickCell(0, 0);
            clickCell(2, 2);
            QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {},
                               table()->visualRect(table()->model()->index(2, 2)).center());
        },
        [&] { return dlg()->Open(); });
    QVERIFY(list.has_value());
    QCOMPARE(*list, (QStringList{"101", "103"}));
}

// Operator 1 matches the beginning of the name, operator 3 any part of it. The words are in lower
// case, so the search must ignore case, and the apostrophe has to reach the database as part of
// the word.
void tst_PesquisaGlobal5Report::oneRowIsReturnedWithoutTicking_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("code");
    QTest::newRow("starts") << 1 << "josé r"
                            << "103";
    QTest::newRow("quote") << 3 << "d'oeste"
                           << "902";
}

// When the search leaves one row, Enter in the word field returns it at once, although multiple
// selection is on and nothing is ticked.
void tst_PesquisaGlobal5Report::oneRowIsReturnedWithoutTicking()
{
    QFETCH(int, op);
    QFETCH(QString, word);
    QFETCH(QString, code);
    ask(true);
    dlg()->parametrosPesquisa.DefaultField = 3; // "Nome", in select order after SEL
    dlg()->parametrosPesquisa.DefaultOperator = op;
    const auto list = whileOpen(
        dlg(),
        [&] {
            typeText(dlg()->Word_Search, word);
            QTest::keyClick(dlg()->Word_Search, Qt::Key_Return);
        },
        [&] { return dlg()->Open(); });
    QVERIFY(list.has_value());
    QCOMPARE(*list, QStringList{code});
}

void tst_PesquisaGlobal5Report::keptWordFindingOneRowOnOpening()
{
    // The word stays from the last search; opening searches with it at once, finds one row
    // and closes with it before the user sees the dialog. That close came before the dialog's
    // own loop had started, which then waited for ever on a hidden dialog.
    ask(false);
    dlg()->Word_Search->setText(QStringLiteral("JOSÉ R"));
    dlg()->parametrosPesquisa.DefaultOperator = 1;
    // A timer needs a running event loop to fire, and a dialog that hangs in its own loop provides
    // one. After 20 seconds qFatal ends the run instead of letting it block.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { qFatal("the dialog never returned"); });
    watchdog.start(20000);
    const auto list = dlg()->Open();
    watchdog.stop();
    QVERIFY(list.has_value());
    QCOMPARE(*list, QStringList{"103"});
    QVERIFY(!dlg()->isVisible());
}

// The counts are of names containing an A: 16 active, 1 inactive, 17 together. -1 marks the case
// with both boxes off, where a message is expected in place of a search.
void tst_PesquisaGlobal5Report::activeFilter_data()
{
    QTest::addColumn<bool>("ativos");
    QTest::addColumn<bool>("inativos");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("active") << true << false << 16 << "AND \"ativo\" = 1";
    QTest::newRow("inactive") << false << true << 1 << "AND \"ativo\" = 0";
    QTest::newRow("both") << true << true << 17 << "";
    QTest::newRow("neither") << false << false << -1 << "";
}

void tst_PesquisaGlobal5Report::activeFilter()
{
    QFETCH(bool, ativos);
    QFETCH(bool, inativos);
    QFETCH(int, rows);
    QFETCH(QString, lastLine);
    ask(false);
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    dialogs->clear(); // what this part shows
    if (rows < 0)
        dialogs->expect(QMessageBox::Ok);
    int shown = 0, before = 0;
    QStringList sql;
    whileOpen(
        dlg(),
        [&] {
            typeText(dlg()->Word_Search, "a");
            QTest::keyClick(dlg()->Word_Search, Qt::Key_Return);
            before = shownCodes().size();
            // Each click searches again; ticking comes before unticking, as a user would.
            if (inativos && !dlg()->chkInativos->isChecked())
                dlg()->chkInativos->click();
            // In the "inactive" case the other box is already on by now, so the two are not off
            // together and the message stays away.
            if (ativos != dlg()->chkAtivos->isChecked())
                dlg()->chkAtivos->click();
            // Can only untick, as a wanted tick was made by the first step.
            if (inativos != dlg()->chkInativos->isChecked())
                dlg()->chkInativos->click();
            shown = shownCodes().size();
            sql = dlg()->Query->sql();
        },
        [&] { return dlg()->Open(); });
    if (rows < 0) {
        QCOMPARE(dialogs->texts(),
                 QStringList{"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"});
        QCOMPARE(dialogs->shown().at(0).kind, Dialogs::Kind::Information);
        QCOMPARE(shown, before); // no search
        return;
    }
    QCOMPARE(dialogs->shown().size(), 0);
    QCOMPARE(shown, rows);
    QCOMPARE(sql.at(0), QStringLiteral("SELECT T.*  FROM (") + semSel + ") T ");
    QCOMPARE(sql.at(1), QStringLiteral("/* Clausula WHERE */"));
    QCOMPARE(sql.at(2), QStringLiteral("WHERE Upper(\"Nome\") LIKE '%A%' "));
    // With both kinds wanted no filter line is written, and the ORDER BY marker moves up to index
    // 3.
    QCOMPARE(sql.at(3), lastLine.isEmpty() ? QStringLiteral("/* Clausula ORDER BY */") : lastLine);
}

void tst_PesquisaGlobal5Report::inactiveRowsInRedSelectedInBlue()
{
    ask(false);
    QImage image;
    QRect selectedRow, inactiveRow;
    whileOpen(
        dlg(),
        [&] {
            dlg()->chkInativos->click(); // both
            const int inactive = shownCodes().indexOf("113");
            // Row 0 is the selected one and painted navy, so 113 must be found (not -1) and must
            // lie below it.
            QVERIFY(inactive > 0);
            auto rowRect = [&](int row) {
                return table()->visualRect(table()->model()->index(row, 1)) |
                       table()->visualRect(table()->model()->index(row, 2));
            };
            selectedRow = rowRect(0);
            inactiveRow = rowRect(inactive);
            table()->viewport()->repaint();
            image = table()->viewport()->grab().toImage();
            snap(dlg(), "pesquisaglobal5report_ativos");
        },
        [&] { return dlg()->Open(); });
    auto count = [&](const QRect &r, auto test) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += test(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    const QColor navy(10, 36, 106);
    // More navy pixels than the row is wide means more than one full line of them, so a thin frame
    // would not be enough.
    QVERIFY(count(selectedRow, [&](const QColor &c) { return c == navy; }) > selectedRow.width());
    // Takes a range of reds, because smoothed letter edges mix with the background.
    QVERIFY(count(inactiveRow, [](const QColor &c) {
                return c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }) > 10);
    QCOMPARE(count(inactiveRow, [&](const QColor &c) { return c == navy; }), 0);
}

// Down moves from the first row to the second and Enter confirms it. ResultField 2 makes the
// answer the name instead of the code.
void tst_PesquisaGlobal5Report::singleSelection()
{
    ask(false);
    dlg()->parametrosPesquisa.ResultField = 2;
    bool tick = true, selecao = true;
    const auto list = whileOpen(
        dlg(),
        [&] {
            tick = !table()->isColumnHidden(TCF_PesquisaGlobal5Report::grdColunSelecionado);
            selecao = dlg()->Panel_Selecao->isVisible();
            QTest::keyClick(table(), Qt::Key_Down);
            QTest::keyClick(table(), Qt::Key_Return);
        },
        [&] { return dlg()->Open(); });
    QVERIFY(!tick && !selecao);
    QVERIFY(list.has_value());
    QCOMPARE(*list, QStringList{"MARIA APARECIDA DOS SANTOS"});
}

// Escape must give no list and still put the parameters back to their defaults, so that the next
// caller does not inherit the mode or the result field set here.
void tst_PesquisaGlobal5Report::cancelAndFailureResetTheParameters()
{
    ask(true);
    dlg()->parametrosPesquisa.ResultField = 2;
    auto list = whileOpen(
        dlg(), [&] { QTest::keyClick(table(), Qt::Key_Escape); }, [&] { return dlg()->Open(); });
    QVERIFY(!list.has_value());
    const TParametrosPesquisa &p = dlg()->parametrosPesquisa;
    QVERIFY(p.Sql.isEmpty() && p.nomeCampoAtivo.isEmpty() && !p.utilizaMultiplasSelecao);
    QCOMPARE(p.ResultField.toInt(), 1);
    QCOMPARE(p.DefaultField.toInt(), 2);
    QCOMPARE(p.DefaultOperator.toInt(), 3);
    QCOMPARE(p.Style, pgWordSearch);

    // A statement that fails: no list, nothing shown, parameters reset.
    dlg()->parametrosPesquisa.Sql = "select nada from tabela_inexistente";
    dlg()->parametrosPesquisa.utilizaMultiplasSelecao = true;
    // Called without whileOpen, because a failing statement must end Open() before the dialog is
    // shown. cleanupTest also requires that no error was recorded.
    list = dlg()->Open();
    QVERIFY(!list.has_value());
    QVERIFY(!dlg()->isVisible());
    QVERIFY(!dlg()->parametrosPesquisa.utilizaMultiplasSelecao);
}

QTEST_MAIN(tst_PesquisaGlobal5Report)
#include "tst_pesquisaglobal5report.moc"
