/*
 * Drives the older search dialog over a city statement and checks the defaults it opens with, the
 * SQL it builds, the rows it shows and the value it returns. A test hands whileOpen one callback
 * that works on the visible dialog and another that calls Open; the first records state into
 * locals, which are compared once Open has returned. The dialog and the database fixture are
 * shared by the whole run, so initTest resets the word and the case mode, and cleanupTest requires
 * a closed dialog, an inactive query and an empty error list.
 */
#include "framework/pesquisaglobal2.h"
#include "windowtest.h"
#include "framework/speedbutton.h"
#include "platform/db/query.h"
#include "platform/ui/dbgrid.h"
#include "searchfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// The older search dialog as the postal-code register uses it (cities).
class tst_PesquisaGlobal2 : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void openPreselectsCallersDefaults();
    void search_data();
    void search();
    void oneRowStaysOpenUntilConfirmed();
    void enterInPanelSearchesEnterInGridConfirms();
    void markersAfterSearchesAndSorts();
    void singleStyleAndCancel();

private:
    void initCase() override;
    void cleanupCase() override;
    void initTest() override;
    void cleanupTest() override;
    TF_PesquisaGlobal2 *dlg() const { return F_PesquisaGlobal2.data(); }
    // Grid columns count from 0, so 1 is "Descrição"; the column arguments of Open count from 1,
    // where the same column is 2.
    QStringList shownNames() const { return columnTexts(dlg()->DBGrid1, 1); }
    void type(const QString &word);

    SearchFixture m_fx;
};

namespace {

// The quoted aliases matter: they are the names offered in ComboBox1, and the dialog's own WHERE
// and ORDER BY lines refer to them.
const QString cidades = QStringLiteral("select id_cidade \"Código\", descricao \"Descrição\", uf "
                                       "\"UF\" from koval_fin.cidade");

} // namespace

void tst_PesquisaGlobal2::initCase()
{
    m_fx.setUp();
    // The searches for "d'" expect exactly these two names, so another city containing D' would
    // break them. Each doubled quote is stored as one.
    m_fx.db->exec(QStringLiteral("insert into koval_fin.cidade (id_cidade, codigo, descricao, uf) "
                                 "values (901, 901, 'PAU D''ARCO', 'PA'), (902, 902, 'SANTA RITA "
                                 "D''OESTE', 'SP')"));
}

void tst_PesquisaGlobal2::cleanupCase()
{
    m_fx.tearDown();
}

void tst_PesquisaGlobal2::initTest()
{
    // Needed because the dialog outlives a test: markersAfterSearchesAndSorts, for one, types
    // words and leaves RadioIdentico checked.
    dlg()->Word_Search->clear();
    dlg()->RadioMaiuscula->setChecked(true);
}

void tst_PesquisaGlobal2::cleanupTest()
{
    // A failed search shows up in the fixture's error list, so its message is reported before the
    // checks on the dialog's state.
    QVERIFY2(m_fx.errors().isEmpty(), qPrintable(m_fx.errors().join('\n')));
    QVERIFY(!dlg()->isVisible());
    QVERIFY(!dlg()->Query->isActive());
}

void tst_PesquisaGlobal2::type(const QString &word)
{
    // Replaces the old word with key events, as a user would, so the field's edit handling runs
    // too. An empty word just clears the field.
    dlg()->Word_Search->setFocus();
    dlg()->Word_Search->selectAll();
    QTest::keyClick(dlg()->Word_Search, Qt::Key_Backspace);
    typeText(dlg()->Word_Search, word);
}

void tst_PesquisaGlobal2::openPreselectsCallersDefaults()
{
    // Filled while the dialog is open and compared afterwards: a failing QCOMPARE inside the
    // callback would only leave the callback, not the test.
    QStringList ops, sql;
    QString column, op, focus;
    bool pesquisa = false;
    whileOpen(
        dlg(),
        [&] {
            for (int i = 0; i < dlg()->ComboBox2->count(); ++i)
                ops << dlg()->ComboBox2->itemText(i);
            column = dlg()->ComboBox1->currentText();
            op = dlg()->ComboBox2->currentText();
            sql = dlg()->Query->sql();
            pesquisa = dlg()->findChild<QPushButton *>("B_Pesquisa")->isEnabled();
            focus =
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            snap(dlg(), "pesquisaglobal2");
        },
        [&] { return dlg()->Open(cidades, 1, 2, 1, pgWordSearch); });
    // The order counts, since Open picks the comparison by position: its fourth argument 1 gives
    // "Contendo" here, while 1 gives "Iniciado" in TF_PesquisaGlobal5.
    QCOMPARE(ops,
             (QStringList{"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}));
    QCOMPARE(column, QStringLiteral("Descrição"));
    QCOMPARE(op, QStringLiteral("Contendo"));
    // The caller's statement is wrapped whole as subquery T. The two marker lines stay in the text
    // and show where a condition and a sort go later.
    QCOMPARE(sql, (QStringList{"SELECT * FROM (", cidades, ") T", "/* Clausula WHERE */",
                               "/* Clausula ORDER BY */"}));
    QVERIFY(pesquisa); // enabled even with no word
    QCOMPARE(focus, QStringLiteral("Word_Search"));
}

void tst_PesquisaGlobal2::search_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("quote") << "Contendo"
                           << "d'" << QStringList{"PAU D'ARCO", "SANTA RITA D'OESTE"};
    QTest::newRow("quote at the end") << "Finalizado"
                                      << "d'arco" << QStringList{"PAU D'ARCO"};
    // No rows means the quotes stayed inside the literal; as a condition of its own, 'a'='a' would
    // have listed every city.
    QTest::newRow("breakout attempt") << "="
                                      << "x' or 'a'='a" << QStringList{};
    QTest::newRow("statement end attempt")
        << "Contendo"
        << "'); delete from koval_fin.cidade; --" << QStringList{};
}

void tst_PesquisaGlobal2::search()
{
    QFETCH(QString, op);
    QFETCH(QString, word);
    QFETCH(QStringList, shown);
    QStringList rows;
    whileOpen(
        dlg(),
        [&] {
            dlg()->ComboBox2->setCurrentText(op);
            type(word);
            dlg()->B_Pesquisa->click();
            rows = shownNames();
        },
        [&] { return dlg()->Open(cidades + " order by descricao", 1, 2, 1, pgWordSearch); });
    // The expected order relies on the "order by descricao" inside the wrapped statement, as the
    // dialog adds no sort here.
    QCOMPARE(rows, shown);
    // More than the two cities added in initCase must remain, which shows that the typed delete
    // never ran.
    QVERIFY(m_fx.db->exec("select count(*) from koval_fin.cidade").toInt() > 2);
}

void tst_PesquisaGlobal2::oneRowStaysOpenUntilConfirmed()
{
    bool open = false;
    QStringList rows;
    const QVariant v = whileOpen(
        dlg(),
        [&] {
            type("xinguara");
            QTest::keyClick(dlg()->Word_Search, Qt::Key_Return);
            open = dlg()->isVisible();
            rows = shownNames();
            // The single hit did not close the dialog, so a second Enter, now in the grid, has to
            // confirm it. It returns column 1 of the row, the id 3.
            QTest::keyClick(dlg()->DBGrid1, Qt::Key_Return);
        },
        [&] { return dlg()->Open(cidades, 1, 2, 1, pgWordSearch); });
    QVERIFY(open);
    QCOMPARE(rows, QStringList{"XINGUARA"});
    QCOMPARE(v.toInt(), 3);
}

void tst_PesquisaGlobal2::enterInPanelSearchesEnterInGridConfirms()
{
    // The panel's menu serves every control of the panel: Enter in the comparison searches.
    QStringList rows;
    QString focus;
    bool open = false;
    const QVariant v = whileOpen(
        dlg(),
        [&] {
            type("d'");
            dlg()->ComboBox2->setFocus();
            QTest::keyClick(dlg()->ComboBox2, Qt::Key_Return);
            open = dlg()->isVisible();
            rows = shownNames();
            focus =
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            QTest::keyClick(dlg()->DBGrid1, Qt::Key_Down);
            // Key_Enter is the keypad key and Key_Return the main one; Qt reports them separately,
            // so both are exercised in this test. Down has moved from PAU D'ARCO to the second
            // row, and result column 2 returns its name.
            QTest::keyClick(dlg()->DBGrid1, Qt::Key_Enter);
        },
        [&] { return dlg()->Open(cidades + " order by descricao", 2, 2, 1, pgWordSearch); });
    QVERIFY(open);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(focus, QStringLiteral("DBGrid1"));
    QCOMPARE(v.toString(), QStringLiteral("SANTA RITA D'OESTE"));
}

void tst_PesquisaGlobal2::markersAfterSearchesAndSorts()
{
    QStringList sql;
    whileOpen(
        dlg(),
        [&] {
            type("a");
            dlg()->B_Pesquisa->click();
            clickTitle(dlg()->DBGrid1, 2);
            dlg()->RadioIdentico->setChecked(true);
            type("PA");
            dlg()->ComboBox1->setCurrentText("UF");
            dlg()->ComboBox2->setCurrentText("=");
            // F3 starts the search from the grid, without going back to the panel.
            QTest::keyClick(dlg()->DBGrid1, Qt::Key_F3);
            clickTitle(dlg()->DBGrid1, 1);
            sql = dlg()->Query->sql();
        },
        [&] { return dlg()->Open(cidades, 1, 2, 1, pgWordSearch); });
    // Two searches and two sorts leave one WHERE and one ORDER BY line, because each new one
    // replaces the last. RadioIdentico compares the column as it is, without a case function
    // around it.
    QCOMPARE(sql, (QStringList{"SELECT * FROM (", cidades, ") T", "/* Clausula WHERE */",
                               "WHERE \"UF\" = 'PA' ", "/* Clausula ORDER BY */",
                               "ORDER BY \"Descrição\""}));
}

void tst_PesquisaGlobal2::singleStyleAndCancel()
{
    // These start as true so that the test fails if the callback never runs.
    bool panel = true, pesquisar = true;
    QString focus;
    const QVariant v = whileOpen(
        dlg(),
        [&] {
            panel = dlg()->Panel1->isVisible();
            pesquisar = dlg()->Pesquisar1->isEnabled();
            focus =
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            QTest::keyClick(dlg()->DBGrid1, Qt::Key_Escape);
        },
        [&] { return dlg()->Open(cidades, 1, 2, 1, pgSingle); });
    QVERIFY(!panel && !pesquisar);
    QCOMPARE(focus, QStringLiteral("DBGrid1"));
    QVERIFY(v.isNull());
}

QTEST_MAIN(tst_PesquisaGlobal2)
#include "tst_pesquisaglobal2.moc"
