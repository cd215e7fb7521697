/*
 * Checks the shared search dialog from the caller's side: how it wraps a statement, turns a typed
 * word into a condition, sorts, and returns a value from the chosen row or null on cancel. Tests
 * open it through whileOpen, whose first callback acts on the visible dialog, usually through
 * searchFor, while the second calls Open and supplies the result. Recorded state is mostly
 * compared after the dialog has closed. Unlike the older dialog, a search that finds exactly one
 * row confirms it and closes at once, so code after a search must know whether the dialog is still
 * there. The dialog and fixture live for the whole run.
 */
#include "framework/pesquisaglobal.h"
#include "windowtest.h"
#include "framework/pesquisaglobal2.h"
#include "framework/pesquisaglobal5.h"
#include "framework/pesquisaglobal5report.h"
#include "framework/speedbutton.h"
#include "platform/db/query.h"
#include "platform/ui/dbgrid.h"
#include "searchfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

// The shared search dialog as the register's windows use it: open with a statement, narrow
// by a typed word, pick a row.
class tst_PesquisaGlobal5 : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void loadCreatesEachDialogOnce();
    void predicado_data();
    void predicado();
    void openBuildsStatementAndPanel();
    void search_data();
    void search();
    void typedTextNeverChangesStatement();
    void markersAfterSearchesAndSorts();
    void emptyWordMatchesNonNullRows();
    void enterInGridAndDoubleClickConfirm();
    void cancelReturnsNull_data();
    void cancelReturnsNull();
    void rowIdIsHiddenAndNotSearchable();
    void singleStyleShowsGridOnly();
    void reusedBySecondCaller();
    void failuresReachTheHandler();

private:
    void initCase() override;
    void cleanupCase() override;
    void initTest() override;
    void cleanupTest() override;
    TF_PesquisaGlobal5 *dlg() const { return F_PesquisaGlobal5.data(); }
    // Chooses column, comparison and case mode, types the word and presses Enter in it.
    void searchFor(const QString &column, const QString &op, QRadioButton *mode,
                   const QString &word);
    // Column 0 is "Entidade" only for statements that select the code first; with a leading rowid
    // column it would be the hidden key.
    QStringList shownCodes() const { return columnTexts(dlg()->DBGrid1, 0); }

    SearchFixture m_fx;
};

namespace {

// Open puts this text into the query as a single line, unchanged, so the expected SQL lists below
// compare it with its odd spacing included.
const QString entidades = QStringLiteral(
    " Select e.codigo_entidade \"Entidade\", e.nome \"Nome\", e.CPF_CNPJ \"CPF/CNPJ\"  from "
    "koval_ven.v_entidade e ");
// This statement has a join and a where of its own. Being wrapped as a subquery, it can take the
// dialog's WHERE without being edited.
const QString pecuaristas = QStringLiteral(
    " Select /*PRG# 3397*/ e.codigo_entidade \"Entidade\", e.nome \"Nome\", e.CPF_CNPJ "
    "\"CPF/CNPJ\"  from koval_ven.v_entidade e, koval_pec.pecuarista p  where e.id_entidade = "
    "p.id_entidade ");

} // namespace

void tst_PesquisaGlobal5::initCase()
{
    // The three entities added next bring the total to 20, a number that later tests compare
    // against; adding or removing one means changing those as well.
    m_fx.setUp();
    // Names with quotes and a percent sign, on entities outside the demo's codes.
    m_fx.db->exec(QStringLiteral(
        "insert into koval_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, "
        "ativa) values (901, 901, 'SÍTIO D''OESTE LTDA', 'J', 1), (902, 902, 'PEDRO D''OESTE', "
        "'F', 1), (903, 903, 'CASA 50% OFF', 'J', 0)"));
}

void tst_PesquisaGlobal5::cleanupCase()
{
    m_fx.tearDown();
}

void tst_PesquisaGlobal5::initTest()
{
    // The dialog keeps its word and case mode from one Open to the next, as reusedBySecondCaller
    // verifies, so they would leak into the next test.
    dlg()->Word_Search->clear();
    dlg()->RadioMaiuscula->setChecked(true);
}

void tst_PesquisaGlobal5::cleanupTest()
{
    // An empty error list is not required here, because failuresReachTheHandler ends with one
    // recorded error on purpose.
    QVERIFY(!dlg()->isVisible());
    QVERIFY(!dlg()->Query->isActive());
    // Qt keeps override cursors on a stack; null means that every wait cursor set during the test
    // was also restored.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void tst_PesquisaGlobal5::searchFor(const QString &column, const QString &op, QRadioButton *mode,
                                    const QString &word)
{
    dlg()->ComboBox1->setCurrentText(column);
    // On a combo box that is not editable, setCurrentText ignores unknown text, and the search
    // would run on the previously chosen column. A failure here leaves only searchFor, not the
    // calling test.
    QCOMPARE(dlg()->ComboBox1->currentText(), column);
    dlg()->ComboBox2->setCurrentText(op);
    mode->setChecked(true);
    dlg()->Word_Search->setFocus();
    // The old word must be removed first, or the new one would be typed into text kept from an
    // earlier search.
    dlg()->Word_Search->selectAll();
    QTest::keyClick(dlg()->Word_Search, Qt::Key_Backspace);
    typeText(dlg()->Word_Search, word);
    // If exactly one row matches, this key press also confirms it and closes the dialog.
    QTest::keyClick(dlg()->Word_Search, Qt::Key_Return);
}

void tst_PesquisaGlobal5::loadCreatesEachDialogOnce()
{
    QVERIFY(F_PesquisaGlobal && F_PesquisaGlobal2 && F_PesquisaGlobal5 && F_PesquisaGlobal5Report);
    // The list is compared in order, so creation order matters: the four search windows, then
    // F_Erro. Only the first five entries are taken, which leaves room for windows created later.
    const QList<QWidget *> owned = ModuleApplication::instance()->ownedWindows();
    const QList<QWidget *> order{F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
                                 F_PesquisaGlobal5Report, F_Erro};
    QCOMPARE(owned.mid(0, order.size()), order);
    for (QWidget *w : order)
        QVERIFY(!w->isVisible());
    // A QPointer turns null when its object is destroyed, so a dialog deleted and created anew by
    // the second load fails the comparison.
    QPointer<TF_PesquisaGlobal5> before = F_PesquisaGlobal5;
    lifecycle::load();
    QCOMPARE(F_PesquisaGlobal5.data(), before.data());
    QCOMPARE(dlg()->windowTitle(), QStringLiteral("Pesquisa "));
}

void tst_PesquisaGlobal5::predicado_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // Spaces around the word are trimmed before the percent signs go on: " SILVA " becomes
    // '%SILVA%'. Each predicate ends with a space, which is part of the expected text.
    QTest::newRow("contendo") << "Contendo"
                              << " SILVA "
                              << "LIKE '%SILVA%' ";
    QTest::newRow("iniciado") << "Iniciado"
                              << "JO"
                              << "LIKE 'JO%' ";
    QTest::newRow("finalizado") << "Finalizado"
                                << "LTDA"
                                << "LIKE '%LTDA' ";
    // The plain comparisons take no percent signs, and a number is quoted like any text.
    QTest::newRow("equal") << "="
                           << "101"
                           << "= '101' ";
    QTest::newRow("different") << "<>"
                               << "x"
                               << "<> 'x' ";
    QTest::newRow("quote doubled") << "Contendo"
                                   << "D'OESTE"
                                   << "LIKE '%D''OESTE%' ";
    // Every quote of the value is doubled, so the whole input remains one literal and its OR is
    // never read as SQL.
    QTest::newRow("quote breakout") << "="
                                    << "x' OR '1'='1"
                                    << "= 'x'' OR ''1''=''1' ";
    // An empty word gives '%%', which matches any text except null; emptyWordMatchesNonNullRows
    // builds on this.
    QTest::newRow("empty") << "Contendo"
                           << ""
                           << "LIKE '%%' ";
}

void tst_PesquisaGlobal5::predicado()
{
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // Predicado is static, so it can be tested without opening the dialog.
    QCOMPARE(TF_PesquisaGlobal5::Predicado(op, value), expected);
}

void tst_PesquisaGlobal5::openBuildsStatementAndPanel()
{
    QStringList sqlAtOpen, columns;
    QString column, op, focus, firstCode;
    bool panel = false, localiza = false, pesquisar = false;
    const QVariant v = whileOpen(
        dlg(),
        [&] {
            sqlAtOpen = dlg()->Query->sql();
            for (int i = 0; i < dlg()->ComboBox1->count(); ++i)
                columns << dlg()->ComboBox1->itemText(i);
            column = dlg()->ComboBox1->currentText();
            op = dlg()->ComboBox2->currentText();
            panel = dlg()->findChild<QWidget *>("Panel1")->isVisible();
            localiza = dlg()->findChild<SpeedButton *>("B_Localiza")->isVisible();
            pesquisar = dlg()->findChild<QAction *>("Pesquisar1")->isEnabled();
            focus =
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // value(0) gives an empty string when there are no rows, so a failure shows up in the
            // comparison below instead of as an index out of range.
            firstCode = shownCodes().value(0);
            snap(dlg(), "pesquisaglobal5");
            // Third row, then OK from the toolbar.
            dlg()->DBGrid1->setFocus();
            QTest::keyClick(dlg()->DBGrid1, Qt::Key_Down);
            QTest::keyClick(dlg()->DBGrid1, Qt::Key_Down);
            dlg()->B_OK->click();
        },
        [&] { return dlg()->Open(pecuaristas, 1, 2, 3, pgWordSearch, " Entidade "); });

    // The sort name is passed as " Entidade " and arrives trimmed and quoted. It gets a line of
    // its own below the ORDER BY marker, which stays in place.
    QCOMPARE(sqlAtOpen, (QStringList{"SELECT * FROM (", pecuaristas, ") T", "/* Clausula WHERE */",
                                     "/* Clausula ORDER BY */", "ORDER BY \"Entidade\""}));
    QCOMPARE(columns, (QStringList{"Entidade", "Nome", "CPF/CNPJ"}));
    QCOMPARE(column, QStringLiteral("Nome"));
    // Comparison 3 is "Contendo" in this dialog, and 1 is "Iniciado".
    QCOMPARE(op, QStringLiteral("Contendo"));
    QVERIFY(panel && localiza && pesquisar);
    QCOMPARE(focus, QStringLiteral("Word_Search"));
    QCOMPARE(firstCode, QStringLiteral("101"));
    // Two steps down from 101 reach 103, and result column 1 is the code.
    QCOMPARE(v.toInt(), 103);
    // Tag is 1 after opening with pgWordSearch; singleStyleShowsGridOnly expects 0 for pgSingle.
    QCOMPARE(dlg()->Tag, 1);
}

void tst_PesquisaGlobal5::search_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("mode"); // object name of the radio button
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("shown"); // rows left on screen, when the dialog stays open
    QTest::addColumn<int>("confirmed");     // code returned, when a single row closed it

    // A confirmed value of 0 tells search() that the dialog must stay open, so no row may expect a
    // code of 0.
    const QString up = "RadioMaiuscula", low = "RadioMinuscula", same = "RadioIdentico";
    QTest::newRow("contendo, several rows")
        << "Nome"
        << "Contendo" << up << "agropecu" << QStringList{"104", "110", "117"} << 0;
    // The accent has to survive the change of case: "josé" must match JOSÉ in exactly one name.
    QTest::newRow("one row confirms") << "Nome"
                                      << "Contendo" << up << "josé" << QStringList{} << 103;
    QTest::newRow("quote, two rows")
        << "Nome"
        << "Contendo" << up << "d'oeste" << QStringList{"901", "902"} << 0;
    QTest::newRow("quote, one row") << "Nome"
                                    << "Iniciado" << up << "sítio d'o" << QStringList{} << 901;
    // "Finalizado" leaves only PEDRO D'OESTE, because the other D'OESTE name ends in LTDA.
    QTest::newRow("lower case") << "Nome"
                                << "Finalizado" << low << "D'OESTE" << QStringList{} << 902;
    // The word is compared exactly as typed, so the mixed case "José" does not match the capitals
    // in the stored names.
    QTest::newRow("identical finds no lower case")
        << "Nome"
        << "Contendo" << same << "José" << QStringList{} << 0;
    QTest::newRow("equal") << "Nome"
                           << "=" << same << "PEDRO HENRIQUE SOUZA" << QStringList{} << 109;
    QTest::newRow("percent typed") << "Nome"
                                   << "Contendo" << up << "50%" << QStringList{} << 903;
    // LIKE also works on the code column: "11" finds 110 to 117 but not 101 or 111's neighbours
    // outside that range.
    QTest::newRow("code starts with")
        << "Entidade"
        << "Iniciado" << up << "11"
        << QStringList{"110", "111", "112", "113", "114", "115", "116", "117"} << 0;
    QTest::newRow("code equal") << "Entidade"
                                << "=" << same << "105" << QStringList{} << 105;
    // 903 is the highest code in the data, so exactly one row lies above 902 and the dialog
    // confirms it.
    QTest::newRow("code greater") << "Entidade"
                                  << ">" << same << "902" << QStringList{} << 903;
    QTest::newRow("nothing found") << "Nome"
                                   << "Contendo" << up << "zzz" << QStringList{} << 0;
}

void tst_PesquisaGlobal5::search()
{
    QFETCH(QString, column);
    QFETCH(QString, op);
    QFETCH(QString, mode);
    QFETCH(QString, word);
    QFETCH(QStringList, shown);
    QFETCH(int, confirmed);

    QStringList rows;
    bool stayed = false;
    // -2 is neither of the valid results, -1 for no current row and 0 for the first row, so a
    // value that was never read cannot pass.
    int current = -2;
    QString focus;
    const QVariant v = whileOpen(
        dlg(),
        [&] {
            searchFor(column, op, dlg()->findChild<QRadioButton *>(mode), word);
            stayed = dlg()->isVisible();
            // A single hit has already closed the dialog, which leaves no rows to read and no
            // window to cancel.
            if (!stayed)
                return;
            rows = shownCodes();
            current = dlg()->Query->currentRow();
            focus =
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // Escape cancels, which is why the result must be null for the searches that stay
            // open.
            QTest::keyClick(dlg()->DBGrid1, Qt::Key_Escape);
        },
        [&] { return dlg()->Open(entidades, 1, 2, 3, pgWordSearch, "Entidade"); });

    // Errors come first, so a broken statement is reported with its message and not as a puzzling
    // difference in rows.
    QVERIFY2(m_fx.errors().isEmpty(), qPrintable(m_fx.errors().join('\n')));
    if (confirmed) {
        QVERIFY(!stayed);
        QCOMPARE(v.toInt(), confirmed);
        return;
    }
    QVERIFY(stayed);
    QVERIFY(v.isNull());
    QCOMPARE(rows, shown);
    QCOMPARE(current, shown.isEmpty() ? -1 : 0);
    // The focus moves to the grid after a search even when nothing was found.
    QCOMPARE(focus, QStringLiteral("DBGrid1"));
}

void tst_PesquisaGlobal5::typedTextNeverChangesStatement()
{
    // Besides quotes, the list holds text that other layers could interpret: the placeholders
    // :nome and ?, the dialog's own marker lines, a quoted column name and a backslash before a
    // quote.
    const QStringList words{"x' OR '1'='1",
                            "'; delete from koval_ven.entidade; --",
                            ":nome",
                            "?",
                            "/* Clausula WHERE */",
                            "/* Clausula ORDER BY */",
                            "\"Nome\"",
                            "a\\' OR 1=1 --"};
    for (const QString &word : words) {
        // Starts with one entry so that the check for no rows fails if the callback never runs.
        QStringList rows{"?"};
        QStringList sql;
        whileOpen(
            dlg(),
            [&] {
                searchFor("Nome", "Contendo", dlg()->RadioIdentico, word);
                rows = shownCodes();
                sql = dlg()->Query->sql();
            },
            [&] { return dlg()->Open(entidades, 1, 2, 3, pgWordSearch); });
        QVERIFY2(m_fx.errors().isEmpty(), qPrintable(word + ": " + m_fx.errors().join('\n')));
        QVERIFY2(rows.isEmpty(), qPrintable(word));
        // Three lines of wrapping, the WHERE marker, the condition and the ORDER BY marker make
        // six. Open got no sort column here, so nothing follows the last marker.
        QCOMPARE(sql.size(), 6);
        QCOMPARE(sql.at(3), QStringLiteral("/* Clausula WHERE */"));
        QCOMPARE(sql.at(5), QStringLiteral("/* Clausula ORDER BY */"));
    }
    // All 20 entities are still there, so the typed delete never ran as a statement.
    QCOMPARE(m_fx.db->exec("select count(*) from koval_ven.entidade").toInt(), 20);
}

void tst_PesquisaGlobal5::markersAfterSearchesAndSorts()
{
    QStringList afterTwoSearches, afterSort, afterThirdSearch, afterTypedMarker, rows;
    whileOpen(
        dlg(),
        [&] {
            searchFor("Nome", "Contendo", dlg()->RadioMaiuscula, "a");
            searchFor("Nome", "Contendo", dlg()->RadioMaiuscula, "agro");
            afterTwoSearches = dlg()->Query->sql();
            // Title indexes count from 0, unlike the column arguments of Open.
            clickTitle(dlg()->DBGrid1, 1); // "Nome"
            afterSort = dlg()->Query->sql();
            rows = shownCodes();
            searchFor("Nome", "Iniciado", dlg()->RadioMaiuscula, "agropecuária");
            afterThirdSearch = dlg()->Query->sql();
            // A typed marker is only text inside the literal: the next search still finds the
            // real marker lines.
            searchFor("Nome", "Contendo", dlg()->RadioIdentico, "/* Clausula ORDER BY */");
            // This sort runs while the condition above contains the marker text; the ORDER BY line
            // must still go below the real marker.
            clickTitle(dlg()->DBGrid1, 0);
            searchFor("Nome", "Contendo", dlg()->RadioMaiuscula, "agro");
            afterTypedMarker = dlg()->Query->sql();
        },
        [&] { return dlg()->Open(entidades, 1, 2, 3, pgWordSearch); });

    QVERIFY2(m_fx.errors().isEmpty(), qPrintable(m_fx.errors().join('\n')));
    // These four lines are the same in every state; only what follows the WHERE marker changes.
    const QStringList head{"SELECT * FROM (", entidades, ") T", "/* Clausula WHERE */"};
    // The second search replaced the condition of the first instead of adding to it. With
    // RadioMaiuscula the column is wrapped in Upper and the typed "agro" is turned into capitals,
    // so both sides agree.
    QCOMPARE(afterTwoSearches, head + QStringList({"WHERE Upper(\"Nome\") LIKE '%AGRO%' ",
                                                   "/* Clausula ORDER BY */"}));
    QCOMPARE(afterSort, head + QStringList({"WHERE Upper(\"Nome\") LIKE '%AGRO%' ",
                                            "/* Clausula ORDER BY */", "ORDER BY \"Nome\""}));
    // By code the order would be 104, 110, 117; the reverse shows that the sort really took
    // effect.
    QCOMPARE(rows, (QStringList{"117", "110", "104"})); // CAMPO LIMPO, RIO DAS ALMAS, SANTA FÉ
    // A new search changes the condition and keeps the sort chosen before it.
    QCOMPARE(afterThirdSearch,
             head + QStringList({"WHERE Upper(\"Nome\") LIKE 'AGROPECUÁRIA%' ",
                                 "/* Clausula ORDER BY */", "ORDER BY \"Nome\""}));
    QCOMPARE(afterTypedMarker,
             head + QStringList({"WHERE Upper(\"Nome\") LIKE '%AGRO%' ", "/* Clausula ORDER BY */",
                                 "ORDER BY \"Entidade\""}));
}

void tst_PesquisaGlobal5::emptyWordMatchesNonNullRows()
{
    // Fantasy names are null for most entities; Enter searches even with the button disabled.
    const QString sql = QStringLiteral("select e.codigo_entidade \"Entidade\", e.nome_fantasia "
                                       "\"Fantasia\" from koval_ven.v_entidade e");
    // Counted from the table, so the test does not depend on how many fantasy names the data has.
    const int nonNull =
        m_fx.db->exec("select count(*) from koval_ven.entidade where nome_fantasia is not null")
            .toInt();
    int all = 0, found = 0;
    bool enabled = true;
    whileOpen(
        dlg(),
        [&] {
            all = shownCodes().size();
            enabled = dlg()->B_Localiza->isEnabled();
            QTest::keyClick(dlg()->Word_Search, Qt::Key_Return);
            found = shownCodes().size();
            QTest::keyClicks(dlg()->Word_Search, "x");
            // One flag covers both readings: it stays false only if the button was disabled while
            // the word was empty and is enabled after typing "x".
            enabled = enabled || !dlg()->B_Localiza->isEnabled();
        },
        [&] { return dlg()->Open(sql, 1, 2, 3, pgWordSearch); });
    QVERIFY(!enabled); // disabled while empty, enabled once something is typed
    QCOMPARE(all, 20);
    // A single match would close the dialog before the rows are read, and a count equal to all
    // rows would not show that nulls are left out.
    QVERIFY(nonNull > 1 && nonNull < all);
    QCOMPARE(found, nonNull);
}

void tst_PesquisaGlobal5::enterInGridAndDoubleClickConfirm()
{
    // Enter in the grid is the window's OK.
    QVariant v = whileOpen(
        dlg(),
        [&] {
            // Sorted by code, the hits are 901 and 902. One step down selects 902, and result
            // column 2 returns its name instead of the code.
            searchFor("Nome", "Contendo", dlg()->RadioMaiuscula, "d'oeste");
            QTest::keyClick(dlg()->DBGrid1, Qt::Key_Down);
            QTest::keyClick(dlg()->DBGrid1, Qt::Key_Return);
        },
        [&] { return dlg()->Open(entidades, 2, 2, 3, pgWordSearch, "Entidade"); });
    QCOMPARE(v.toString(), QStringLiteral("PEDRO D'OESTE"));

    v = whileOpen(
        dlg(),
        [&] {
            QTableView *grid = dlg()->DBGrid1;
            // visualRect is given in viewport coordinates, so the mouse events go to the viewport
            // and not to the grid itself. Row 1 is the second row.
            const QRect cell = grid->visualRect(grid->model()->index(1, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        },
        [&] { return dlg()->Open(entidades, 1, 2, 3, pgWordSearch, "Entidade"); });
    // The result comes from the column given to Open, not from the cell that was clicked: the name
    // was double-clicked, yet the code 102 is returned.
    QCOMPARE(v.toInt(), 102);
}

void tst_PesquisaGlobal5::cancelReturnsNull_data()
{
    QTest::addColumn<QString>("how");
    // cancelReturnsNull compares these words one by one and treats any other value as closing the
    // window.
    QTest::newRow("button") << "button";
    QTest::newRow("escape") << "escape";
    QTest::newRow("menu") << "menu";
    QTest::newRow("close window") << "close";
}

void tst_PesquisaGlobal5::cancelReturnsNull()
{
    QFETCH(QString, how);
    bool closed = false;
    const QVariant v = whileOpen(
        dlg(),
        [&] {
            dlg()->DBGrid1->setFocus();
            if (how == "button")
                dlg()->findChild<SpeedButton *>("B_Cancela")->click();
            else if (how == "escape")
                QTest::keyClick(dlg()->DBGrid1, Qt::Key_Escape);
            else if (how == "menu")
                dlg()->findChild<QAction *>("Cancela1")->trigger();
            else
                dlg()->close();
            // Read inside the callback, to prove that the action itself closed the dialog and
            // nothing afterwards did.
            closed = !dlg()->isVisible();
        },
        [&] { return dlg()->Open(entidades, 1, 2, 3, pgWordSearch); });
    QVERIFY(closed);
    QVERIFY(v.isNull());
}

void tst_PesquisaGlobal5::rowIdIsHiddenAndNotSearchable()
{
    const QString sql = QStringLiteral("select e.id_entidade rowid, e.codigo_entidade "
                                       "\"Entidade\", e.nome \"Nome\" from koval_ven.v_entidade e");
    QStringList columns, headers;
    QString column;
    const QVariant v = whileOpen(
        dlg(),
        [&] {
            for (int i = 0; i < dlg()->ComboBox1->count(); ++i)
                columns << dlg()->ComboBox1->itemText(i);
            column = dlg()->ComboBox1->currentText();
            QAbstractItemModel *m = dlg()->DBGrid1->model();
            // The rowid column stays in the model and is only hidden in the view, so the loop
            // skips it by asking the grid.
            for (int c = 0; c < m->columnCount(); ++c) {
                if (!dlg()->DBGrid1->isColumnHidden(c))
                    headers << m->headerData(c, Qt::Horizontal).toString();
            }
            // Only PEDRO HENRIQUE SOUZA matches, so the search itself confirms and closes the
            // dialog.
            searchFor("Nome", "Iniciado", dlg()->RadioMaiuscula, "pedro h");
        },
        [&] { return dlg()->Open(sql, 1, 3, 1, pgWordSearch); });
    QCOMPARE(columns, (QStringList{"Entidade", "Nome"}));
    // Column arguments of Open count the hidden rowid as well: 3 is "Nome", although it is second
    // in the combo box.
    QCOMPARE(column, QStringLiteral("Nome")); // third in select order
    QCOMPARE(headers, (QStringList{"Entidade", "Nome"}));
    // That entity's code is 109, so 9 can only have come from the hidden id column.
    QCOMPARE(v.toInt(), 9); // the hidden key, as result column
}

void tst_PesquisaGlobal5::singleStyleShowsGridOnly()
{
    bool panel = true, localiza = true, pesquisar = true;
    QString focus;
    const QVariant v = whileOpen(
        dlg(),
        [&] {
            panel = dlg()->Panel1->isVisible();
            localiza = dlg()->B_Localiza->isVisible();
            pesquisar = dlg()->Pesquisar1->isEnabled();
            focus =
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            QTest::keyClick(dlg()->DBGrid1, Qt::Key_F3); // no search in this style
            QTest::keyClick(dlg()->DBGrid1, Qt::Key_Down);
            QTest::keyClick(dlg()->DBGrid1, Qt::Key_Return);
        },
        [&] { return dlg()->Open(entidades, 1, 2, 3, pgSingle, "Entidade"); });
    QVERIFY(!panel && !localiza && !pesquisar);
    QCOMPARE(focus, QStringLiteral("DBGrid1"));
    QCOMPARE(dlg()->Tag, 0);
    // One step down from the first row, 101.
    QCOMPARE(v.toInt(), 102);
}

void tst_PesquisaGlobal5::reusedBySecondCaller()
{
    // First caller: ranchers, lower case, a word and a sort.
    whileOpen(
        dlg(),
        [&] {
            searchFor("Nome", "Contendo", dlg()->RadioMinuscula, "Silva");
            clickTitle(dlg()->DBGrid1, 2);
        },
        [&] { return dlg()->Open(pecuaristas, 1, 2, 3, pgWordSearch); });

    // Second caller: postal codes with their cities, city and "Iniciado" preselected.
    const QString ceps = QStringLiteral(
        "select c.cep \"CEP\", c.logradouro \"Logradouro\", d.descricao \"Cidade\", d.uf "
        "\"Estado\" from koval_fin.cep c join koval_fin.cidade d on d.id_cidade = c.codigo_cidade");
    QStringList columns, sql;
    QString word, column, op, firstCity;
    bool lower = false;
    const QVariant v = whileOpen(
        dlg(),
        [&] {
            for (int i = 0; i < dlg()->ComboBox1->count(); ++i)
                columns << dlg()->ComboBox1->itemText(i);
            // Reading the selection instead of the text checks both things at once.
            word = dlg()->Word_Search->selectedText(); // kept, and selected for typing over
            lower = dlg()->RadioMinuscula->isChecked();
            column = dlg()->ComboBox1->currentText();
            op = dlg()->ComboBox2->currentText();
            sql = dlg()->Query->sql();
            snap(dlg(), "pesquisaglobal5_ceps");
            searchFor("Cidade", "Iniciado", dlg()->RadioMaiuscula, "xinguara");
            firstCity = columnTexts(dlg()->DBGrid1, 2).value(0);
            // Several postal codes can share a city, so the search left the dialog open and OK has
            // to confirm the current row.
            dlg()->B_OK->click();
        },
        [&] { return dlg()->Open(ceps, 1, 3, 1, pgWordSearch); });

    QCOMPARE(word, QStringLiteral("Silva")); // kept from the first caller
    QVERIFY(lower);
    QCOMPARE(columns, (QStringList{"CEP", "Logradouro", "Cidade", "Estado"}));
    QCOMPARE(column, QStringLiteral("Cidade"));
    QCOMPARE(op, QStringLiteral("Iniciado"));
    // Just the three wrapping lines and the two markers; Open rebuilds the statement from the new
    // caller's text.
    QCOMPARE(sql.size(), 5); // no condition and no sort of the first caller
    QCOMPARE(firstCity, QStringLiteral("XINGUARA"));
    QCOMPARE(v.toString(), QStringLiteral("68555-000"));
}

void tst_PesquisaGlobal5::failuresReachTheHandler()
{
    // A bad statement fails at Open, in the caller.
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, dlg()->Open("select nada from tabela_inexistente", 1, 1, 1, pgWordSearch));
    QVERIFY(!dlg()->isVisible());

    // A failing search goes to the error handler; the dialog stays and works on.
    bool open = false;
    // Must come before the search, which fails because the code column cannot be compared with
    // "abc"; the message is expected to contain that value.
    expectError(QStringLiteral("\"abc\""));
    const QVariant v = whileOpen(
        dlg(),
        [&] {
            searchFor("Entidade", "=", dlg()->RadioIdentico, "abc");
            open = dlg()->isVisible();
            QVERIFY(QGuiApplication::overrideCursor() == nullptr);
            // The condition that failed must not linger: this search replaces it, finds one row
            // and closes the dialog with 101.
            searchFor("Entidade", "=", dlg()->RadioIdentico, "101");
        },
        [&] { return dlg()->Open(entidades, 1, 2, 3, pgWordSearch); });
    QVERIFY(open);
    // Only the first search may add an error; the second has to run without one.
    QCOMPARE(m_fx.errors().size(), 1);
    QCOMPARE(v.toInt(), 101);
}

QTEST_MAIN(tst_PesquisaGlobal5)
#include "tst_pesquisaglobal5.moc"
