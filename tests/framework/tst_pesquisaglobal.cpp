/*
 * Drives the search dialog as a caller would: prepare() sets the statement, the word search switch
 * and the result field, then Open() runs the dialog and returns the chosen value. While Open() is
 * in progress, whileOpen() runs a callback that types, clicks and records what the grid shows, and
 * the checks follow once the dialog has closed. The tests share one dialog, so each prepares it
 * afresh. The rewriting of the statement for a title click is also tested alone, as plain text.
 */
#include "framework/pesquisaglobal.h"
#include "windowtest.h"
#include "framework/speedbutton.h"
#include "platform/app/dialogs.h"
#include "platform/db/query.h"
#include "platform/ui/dbgrid.h"
#include "scripteddialogs.h"
#include "searchfixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// The first search dialog: the caller prepares the statement with a WordSearch parameter.
class tst_PesquisaGlobal : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void sortedStatement_data();
    void sortedStatement();
    void searchesAtOnceAndBindsTheWord_data();
    void searchesAtOnceAndBindsTheWord();
    void returnsChosenRow();
    void withoutWordPanel();
    void titleClickAlternatesAndKeepsTheWord();
    void failedSortPutsStatementBack();

private:
    void initCase() override;
    void cleanupCase() override;
    void initTest() override;
    void cleanupTest() override;
    // The dialog is reached through the global pointer on each call, so no test keeps a copy of
    // its own.
    TF_PesquisaGlobal *dlg() const { return F_PesquisaGlobal.data(); }
    void prepare(const QString &sql, bool wordSearch, int resultField = 1);

    SearchFixture m_fx;
};

namespace {

// Ends in its condition, so a test can append an order by, with a leading space. The name is
// compared in upper case, so a word typed in small letters matches only if the dialog raises it
// too. The quoted aliases keep their case and become the grid titles.
const QString entidades = QStringLiteral(
    "select codigo_entidade \"Entidade\", nome \"Nome\" from koval_ven.v_entidade where "
    "upper(nome) like :WordSearch");

} // namespace

void tst_PesquisaGlobal::initCase()
{
    m_fx.setUp();
    // Both names contain D'OESTE, the quote doubled only for SQL. Only 902 also ends in OESTE, as
    // 901 goes on with LTDA; the search modes are told apart by this.
    m_fx.db->exec(QStringLiteral(
        "insert into koval_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade) "
        "values (901, 901, 'SÍTIO D''OESTE LTDA', 'J'), (902, 902, 'PEDRO D''OESTE', 'F')"));
}

void tst_PesquisaGlobal::cleanupCase()
{
    m_fx.tearDown();
}

void tst_PesquisaGlobal::initTest()
{
    // The mode chosen in one test would otherwise still be set in the next, since the dialog is
    // shared.
    dlg()->RadioConteudo->setChecked(true);
}

void tst_PesquisaGlobal::cleanupTest()
{
    QVERIFY2(m_fx.errors().isEmpty(), qPrintable(m_fx.errors().join('\n')));
    QVERIFY(!dlg()->isVisible());
    // Closing the dialog has to close its query as well, whether a row was chosen or the search
    // was cancelled.
    QVERIFY(!dlg()->Query->isActive());
}

// Result fields count from one: with 2, Open() returns the second column of the chosen row.
void tst_PesquisaGlobal::prepare(const QString &sql, bool wordSearch, int resultField)
{
    dlg()->Query->setSql(sql);
    dlg()->WordSearch = wordSearch;
    dlg()->ResultField = resultField;
}

void tst_PesquisaGlobal::sortedStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no condition") << "select a from t"
                                  << "A"
                                  << "select a from t order by \"A\" ASC /* ORDER ASC */";
    // Texts are compared exactly, spaces included. A kept condition comes out after two spaces,
    // and so does a new order by that replaces an old one directly after the table.
    QTest::newRow("condition kept")
        << "select a from t where a like :WordSearch"
        << "A"
        << "select a from t  where a like :WordSearch order by \"A\" ASC /* ORDER ASC */";
    // The old sorting is replaced, not added to, and its direction is turned round. WHERE in
    // capitals is recognised and comes out in small letters.
    QTest::newRow("ascending becomes descending")
        << "select a from t WHERE a > 1 ORDER BY \"A\" ASC /* ORDER ASC */"
        << "A"
        << "select a from t  where a > 1 order by \"A\" DESC /* ORDER DESC */";
    QTest::newRow("descending becomes ascending")
        << "select a from t order by \"A\" DESC /* ORDER DESC */"
        << "A"
        << "select a from t  order by \"A\" ASC /* ORDER ASC */";
    // A different column starts ascending again, whatever the previous sorting was.
    QTest::newRow("another column") << "select a, b from t order by \"A\" ASC /* ORDER ASC */"
                                    << "B"
                                    << "select a, b from t  order by \"B\" ASC /* ORDER ASC */";
    // A sorting by the same column that carries no direction is removed and nothing takes its
    // place.
    QTest::newRow("sorted by that column alone") << "select a from t where a > 1 order by \"A\""
                                                 << "A"
                                                 << "select a from t  where a > 1";
    // "somewhere" contains "where", but the text must not be split there.
    QTest::newRow("word inside a name is no keyword")
        << "select somewhere from t"
        << "SOMEWHERE"
        << "select somewhere from t order by \"SOMEWHERE\" ASC /* ORDER ASC */";
}

void tst_PesquisaGlobal::sortedStatement()
{
    QFETCH(QString, sql);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QCOMPARE(TF_PesquisaGlobal::sortedStatement(sql, field), expected);
}

void tst_PesquisaGlobal::searchesAtOnceAndBindsTheWord_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("content, quote") << "RadioConteudo"
                                    << "d'oeste" << QStringList{"901", "902"};
    // The spaces around the word have to be trimmed: with them kept, no name would start with it.
    // 109 is an entity that was there before initCase() added its two.
    QTest::newRow("starts") << "RadioIniciado"
                            << " pedro " << QStringList{"109", "902"};
    QTest::newRow("ends") << "RadioFinalizado"
                          << "oeste" << QStringList{"902"};
    // The word is bound to :WordSearch, so its quotes and its "or" are only text to look for. No
    // name contains it and the grid stays empty.
    QTest::newRow("breakout attempt") << "RadioConteudo"
                                      << "x' or '1'='1" << QStringList{};
}

void tst_PesquisaGlobal::searchesAtOnceAndBindsTheWord()
{
    QFETCH(QString, mode);
    QFETCH(QString, word);
    QFETCH(QStringList, shown);
    int atShow = 0;
    // Starts as "?" so that the check for an empty box fails if the callback never ran.
    QString typedBefore = "?";
    QStringList rows;
    // Left in the box on purpose: Open() has to clear it before the first search.
    dlg()->Word_Search->setText("palavra anterior");
    prepare(entidades + " order by codigo_entidade", true);
    whileOpen(
        dlg(),
        [&] {
            typedBefore = dlg()->Word_Search->text();
            // Counted before anything is typed, so these are the rows of the search that Open()
            // makes by itself.
            atShow = columnTexts(dlg()->DBGrid1, 0).size();
            dlg()->findChild<QRadioButton *>(mode)->setChecked(true);
            typeText(dlg()->Word_Search, word);
            QTest::keyClick(dlg()->Word_Search, Qt::Key_Return);
            rows = columnTexts(dlg()->DBGrid1, 0);
        },
        [&] { return dlg()->Open(); });
    QCOMPARE(typedBefore, QString());
    // The empty word filters nothing out: withoutWordPanel() gets the same 19 rows with no
    // condition at all.
    QCOMPARE(atShow, 19); // every row with a name
    QCOMPARE(rows, shown);
}

void tst_PesquisaGlobal::returnsChosenRow()
{
    prepare(entidades + " order by codigo_entidade", true, 2);
    QVariant v = whileOpen(
        dlg(),
        [&] {
            snap(dlg(), "pesquisaglobal");
            typeText(dlg()->Word_Search, "d'oeste");
            dlg()->findChild<QPushButton *>("B_Pesquisa")->click();
            // The search leaves 901 and 902 in that order. Down moves from the first to 902, and
            // Return in the grid chooses it.
            QTest::keyClick(dlg()->DBGrid1, Qt::Key_Down);
            QTest::keyClick(dlg()->DBGrid1, Qt::Key_Return);
        },
        [&] { return dlg()->Open(); });
    QCOMPARE(v.toString(), QStringLiteral("PEDRO D'OESTE"));
    // Read after the dialog has closed: the other columns of the chosen row stay available, not
    // just the one Open() returned.
    QCOMPARE(dlg()->GetResults(1).toInt(), 902);
    QCOMPARE(dlg()->GetResults(2).toString(), QStringLiteral("PEDRO D'OESTE"));

    // The second Open() uses the statement still set from the first. Cancelling must return null
    // and also forget the row chosen before, or a caller would read old results.
    v = whileOpen(
        dlg(), [&] { dlg()->findChild<SpeedButton *>("B_Cancela")->click(); },
        [&] { return dlg()->Open(); });
    QVERIFY(v.isNull());
    QVERIFY(dlg()->GetResults(1).isNull());
}

void tst_PesquisaGlobal::withoutWordPanel()
{
    // Both start as true, the opposite of what is expected, so they pass only if the callback has
    // run.
    bool panel = true, pesquisar = true;
    int rows = 0;
    prepare("select codigo_entidade \"Entidade\" from koval_ven.v_entidade order by 1", false);
    const QVariant v = whileOpen(
        dlg(),
        [&] {
            panel = dlg()->Panel1->isVisible();
            pesquisar = dlg()->Pesquisar1->isEnabled();
            rows = columnTexts(dlg()->DBGrid1, 0).size();
            QTest::keyClick(dlg()->DBGrid1, Qt::Key_Return);
        },
        [&] { return dlg()->Open(); });
    QVERIFY(!panel && !pesquisar);
    QCOMPARE(rows, 19);
    // Return without moving takes the first row, 101 in code order, and the default result field 1
    // gives its code.
    QCOMPARE(v.toInt(), 101);
}

void tst_PesquisaGlobal::titleClickAlternatesAndKeepsTheWord()
{
    QStringList ascending, descending;
    QString sql;
    // Prepared without an order by, so the sorting seen below comes from the title clicks alone.
    prepare(entidades, true);
    whileOpen(
        dlg(),
        [&] {
            typeText(dlg()->Word_Search, "d'oeste");
            QTest::keyClick(dlg()->Word_Search, Qt::Key_Return);
            // Column 1 is "Nome", as grid columns count from zero here. The word is not typed
            // again: two rows after each click show that it stays bound when the statement is
            // changed and reopened.
            clickTitle(dlg()->DBGrid1, 1);
            ascending = columnTexts(dlg()->DBGrid1, 1);
            clickTitle(dlg()->DBGrid1, 1);
            descending = columnTexts(dlg()->DBGrid1, 1);
            sql = dlg()->Query->sqlText();
        },
        [&] { return dlg()->Open(); });
    QCOMPARE(ascending, (QStringList{"PEDRO D'OESTE", "SÍTIO D'OESTE LTDA"}));
    QCOMPARE(descending, (QStringList{"SÍTIO D'OESTE LTDA", "PEDRO D'OESTE"}));
    QVERIFY(
        sql.endsWith("where upper(nome) like :WordSearch order by \"Nome\" DESC /* ORDER DESC */"));
}

void tst_PesquisaGlobal::failedSortPutsStatementBack()
{
    // Two different columns of one name: sorting by it is ambiguous and fails.
    const QString sql =
        "select nome, lower(nome) nome from koval_ven.v_entidade where upper(nome) like "
        ":WordSearch order by codigo_entidade";
    // The qualified name is needed: the new pointer is also called dialogs and would hide the
    // function in its own initialiser.
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    dialogs->clear(); // what this part shows
    // The answer is scripted before the dialog opens, because the error message appears inside the
    // title click and has to be answered there.
    dialogs->expect(QMessageBox::Ok);
    QStringList before, after;
    QString text;
    prepare(sql, true);
    whileOpen(
        dlg(),
        [&] {
            typeText(dlg()->Word_Search, "oeste");
            QTest::keyClick(dlg()->Word_Search, Qt::Key_Return);
            before = columnTexts(dlg()->DBGrid1, 0);
            clickTitle(dlg()->DBGrid1, 0);
            after = columnTexts(dlg()->DBGrid1, 0);
            text = dlg()->Query->sqlText();
        },
        [&] { return dlg()->Open(); });
    QCOMPARE(dialogs->texts(), QStringList{"Erro no filtro!"});
    QCOMPARE(dialogs->shown().at(0).kind, Dialogs::Kind::Error);
    // The statement must be the caller's own text again, with its order by codigo_entidade, not a
    // rewritten one.
    QCOMPARE(text, sql);
    QCOMPARE(before.size(), 2);
    // Same rows in the same order: after the failure the old statement is run again with the word
    // still in place.
    QCOMPARE(after, before);
}

QTEST_MAIN(tst_PesquisaGlobal)
#include "tst_pesquisaglobal.moc"
