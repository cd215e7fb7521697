/*
 * Drives the filter dialog of a browse window against a PostgreSQL database and checks the
 * resulting statement, the rows and the condition and sort that the window keeps. A test opens a
 * fresh window, sets up a WhenModal handler and then triggers the dialog; the handler works the
 * dialog's controls, and the checks after the trigger look at the window. Handlers and expected
 * notices have to be in place before the click that needs them. Expected rows come from separate
 * queries that do not pass through the filter.
 */
#include "filterfixture.h"
#include "windowtest.h"
#include "framework/entrygrid2.h"
#include "framework/filtroglobal.h"
#include "framework/speedbutton.h"
#include "platform/db/datasource.h"
#include "platform/ui/dbgrid.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The block history of the demo properties in the older browse window: number, text and
// date columns, and a parameter.
class F_Historico : public TF_EntryGrid2
{
public:
    // The query is created first because the data source takes it, and the grid in turn takes the
    // data source. MainTable points at the same query, and the tests read the statement and rows
    // through it.
    F_Historico()
    {
        setObjectName(QStringLiteral("F_Historico"));
        setWindowTitle(QStringLiteral("Histórico de Bloqueios"));
        resize(760, 360);
        Q_Historico = new Query(this, DataModule_Library->Database1);
        Q_Historico->setObjectName(QStringLiteral("Q_Historico"));
        Q_Historico->setSql(statement());
        // Counts the opens, so a test can tell a statement that was run again from one that was
        // left alone.
        Q_Historico->AfterOpen = [this](Query *) { ++opened; };
        DS_Historico = new DataSource(this, Q_Historico);
        DBGrid1 = addBrowseGrid(this, clientLayout(), DS_Historico,
                                [this](DbGrid *g, int column) { OnCliqueTitulo(g, column); });
        MainTable = Q_Historico;
    }

    // The quoted aliases are the field names the dialog lists, and their order gives the column
    // numbers used by the tests: Sequencial is 0 and Data is 2. No test binds TIPO; while it is
    // null, the last line compares H.TIPO with itself and lets through the rows that have a TIPO.
    static QStringList statement()
    {
        return {QStringLiteral("SELECT H.SEQUENCIAL_HISTORICO_BLOQUEIO \"Sequencial\","),
                QStringLiteral("       P.DESCRICAO \"Propriedade\","),
                QStringLiteral("       H.DATA \"Data\","),
                QStringLiteral("       H.TIPO \"Tipo\","),
                QStringLiteral("       H.MOTIVO \"Motivo\","),
                QStringLiteral("       H.USUARIO \"Usuário\""),
                QStringLiteral("  FROM KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H"),
                QStringLiteral("  JOIN KOVAL_PEC.PROPRIEDADE_RURAL P"),
                QStringLiteral("    ON P.ID_PROPRIEDADE_RURAL = H.ID_PROPRIEDADE_RURAL"),
                QStringLiteral(" WHERE H.TIPO = NVL(:TIPO, H.TIPO)")};
    }
    // The statement as the filter wraps it.
    static QString wrapped(const QString &tail)
    {
        // The tests compare this character for character, so the blank after the parenthesis and
        // the line break before ") X" matter. The tail is whatever the filter adds, from " where
        // (" on.
        return QStringLiteral("SELECT * FROM ( ") + statement().join(u'\n') +
               QStringLiteral("\n) X") + tail;
    }

    Query *Q_Historico;
    DataSource *DS_Historico;
    DbGrid *DBGrid1;
    int opened = 0;
};

class tst_FiltroGlobal : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void builderAndSortThroughBrowse();
    void builderValues_data();
    void builderValues();
    void conditionTheDatabaseRefuses();
    void oneStatementOnly_data();
    void oneStatementOnly();
    void sameStatementIgnoringCaseIsNotApplied();
    void aplicaFiltroWithoutTheDialog();
    void titleClickSortCarriedIntoTheFilter();

private:
    void initCase() override;
    void cleanupCase() override;
    void cleanupTest() override;
    F_Historico *open();
    static void choose(QListWidget *list, const QString &text);
    // The first column of an unsorted result, in ascending order.
    static QStringList numbersInOrder(Query *q);
    QStringList sequencials(const QString &condition, const QString &order = {});
    int historyRows();

    FilterFixture m_fx;
    QPointer<F_Historico> m_form; // gone at the end of each test
};

void tst_FiltroGlobal::initCase()
{
    m_fx.setUp();
}

void tst_FiltroGlobal::cleanupCase()
{
    m_fx.tearDown();
}

void tst_FiltroGlobal::cleanupTest()
{
    m_fx.end();
}

// Every test starts with a new window, so the kept condition, the kept sort and the open counter
// do not carry over from the test before.
F_Historico *tst_FiltroGlobal::open()
{
    return m_form = m_fx.show(new F_Historico);
}

// The text has to match exactly one item. The click goes to the viewport because visualItemRect
// gives viewport coordinates, so the list must be on the visible tab. The last check confirms that
// the click really selected the item. A failed check leaves only this function, not its caller.
void tst_FiltroGlobal::choose(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(text));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.first()).center());
    QCOMPARE(list->currentItem(), found.first());
}

QStringList tst_FiltroGlobal::numbersInOrder(Query *q)
{
    QStringList c = columnOf(q, 0);
    // Compares as numbers, since as text "10" would come before "9" and differ from the order in
    // which sequencials() lists them.
    std::sort(c.begin(), c.end(),
              [](const QString &a, const QString &b) { return a.toLongLong() < b.toLongLong(); });
    return c;
}

// The condition and order use the table aliases h and p, not the quoted titles of the window's
// statement. Both texts go into one arg() call, so percent signs in a condition such as '%SÃO%'
// are not taken for placeholders. With no matching row string_agg gives null, and skipping empty
// parts turns that into an empty list instead of one empty string.
QStringList tst_FiltroGlobal::sequencials(const QString &condition, const QString &order)
{
    return m_fx.db
        ->exec(QStringLiteral("select string_agg(h.sequencial_historico_bloqueio::text, ',' "
                              "order by %1) from koval_pec.historico_bloqueio_propriedade h join "
                              "koval_pec.propriedade_rural p on p.id_propriedade_rural = "
                              "h.id_propriedade_rural where %2")
                   .arg(order.isEmpty() ? QStringLiteral("h.sequencial_historico_bloqueio") : order,
                        condition))
        .toString()
        .split(u',', Qt::SkipEmptyParts);
}

// Counts the whole table without any filter, so that a DELETE that got through would show up as a
// lower number.
int tst_FiltroGlobal::historyRows()
{
    return m_fx.db
        ->exec(QStringLiteral("select count(*) from koval_pec.historico_bloqueio_propriedade"))
        .toInt();
}

void tst_FiltroGlobal::builderAndSortThroughBrowse()
{
    open();
    // The text as three buttons build it: B_Contendo adds the like part, B_OU adds " OR " and
    // B_Igual adds a part with its own leading blank. That is why two blanks follow OR.
    const QString memo = QStringLiteral(" \"Propriedade\" like '%SÃO%' OR  \"Tipo\" = 'B'");
    // Declared outside the handler so that the answers live on after the handler returns.
    std::unique_ptr<InputAnswers> answers;
    WhenModal<TF_FiltroGlobal> building([&](TF_FiltroGlobal *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Filtro"));
        QCOMPARE(d->ListFieldWhere->count(), 6);
        // The answers are used in order: "SÃO" goes to the B_Contendo box and "B" to the B_Igual
        // box.
        answers = std::make_unique<InputAnswers>(QStringList{"SÃO", "B"});
        choose(d->ListFieldWhere, QStringLiteral("Propriedade"));
        d->B_Contendo->click();
        d->B_OU->click();
        choose(d->ListFieldWhere, QStringLiteral("Tipo"));
        d->B_Igual->click();
        QCOMPARE(d->MemoWhere->toPlainText(), memo);
        QCOMPARE(answers->boxes(), (QStringList{"Contendo|Propriedade", "Valor igual a|Tipo"}));
        snap(d, QStringLiteral("filtroglobal-criterio"));

        // The sort list is on the second tab and has to be showing before choose() can click in
        // it.
        d->PageControl1->setCurrentWidget(d->TabSheet2);
        choose(d->ListFieldOrder, QStringLiteral("Data"));
        // The box is ticked before the field is added, so the entry becomes "Data desc". Adding
        // also takes Data out of the available fields, which leaves 5 of the 6 when the dialog is
        // opened again.
        d->ckDesc->click();
        d->B_adiciona->click();
        QCOMPARE(d->ListFieldOrderSelect->item(0)->text(), QStringLiteral("Data desc"));
        QVERIFY(d->ListFieldOrder->findItems(QStringLiteral("Data"), Qt::MatchExactly).isEmpty());
        QTest::qWait(20);
        snap(d, QStringLiteral("filtroglobal-classificacao"));
        d->B_OK->click();
    });
    m_form->B_Filtro->click();
    QVERIFY(building.ran());
    QCOMPARE(m_fx.errors(), QStringList());
    QCOMPARE(m_fx.dialogs().texts(), QStringList());
    QCOMPARE(
        m_form->MainTable->sqlText(),
        F_Historico::wrapped(QStringLiteral(" where (") + memo +
                             QStringLiteral(")/* Clausula ORDER BY */ order by \"Data\" desc")));
    // The order is compared too, so the matching rows need distinct dates; rows with equal dates
    // have no fixed order between them.
    QCOMPARE(columnOf(m_form->MainTable, 0),
             sequencials("p.descricao like '%SÃO%' or h.tipo = 'B'", "h.data desc"));
    QCOMPARE(m_form->ULTIMO_CRITERIO_Filtro, memo);
    // The kept sort is comma text. "Data desc" contains a blank and is therefore quoted; without
    // the quotes it would read back as two items, Data and desc.
    QCOMPARE(m_form->ULTIMO_ORDER_BY_Filtro, QStringLiteral("\"Data desc\""));
    snap(m_form, QStringLiteral("filtroglobal-browse"));

    // Opened again it starts from the kept condition and sort; cancelled, nothing changes.
    const QString filtered = m_form->MainTable->sqlText();
    const int opened = m_form->opened;
    WhenModal<TF_FiltroGlobal> cancelling([&](TF_FiltroGlobal *d) {
        QCOMPARE(d->MemoWhere->toPlainText(), memo);
        QCOMPARE(d->ListFieldOrderSelect->count(), 1);
        QCOMPARE(d->ListFieldOrderSelect->item(0)->text(), QStringLiteral("Data desc"));
        QCOMPARE(d->ListFieldOrder->count(), 5);
        d->SpeedButton1->click(); // Limpar
        QVERIFY(d->MemoWhere->toPlainText().isEmpty());
        d->SpeedButton2->click(); // Restaurar
        QCOMPARE(d->MemoWhere->toPlainText(), memo);
        // Cleared once more so that the dialog is cancelled with an empty condition. The checks
        // below then show that cancelling does not overwrite the kept one.
        d->SpeedButton1->click();
        d->B_Cancela->click();
    });
    m_form->Filtro1->trigger();
    QVERIFY(cancelling.ran());
    QCOMPARE(m_form->MainTable->sqlText(), filtered);
    QCOMPARE(m_form->opened, opened);
    QCOMPARE(m_form->ULTIMO_CRITERIO_Filtro, memo);
    QCOMPARE(m_fx.errors(), QStringList());
}

void tst_FiltroGlobal::builderValues_data()
{
    QTest::addColumn<QString>("column"); // empty: none chosen
    // The object name of the button to click, because the test looks the button up by name. An
    // empty "appended" means the condition stays as it was, and an empty "message" means no notice
    // is expected.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("appended");
    QTest::addColumn<QString>("message");

    QTest::newRow("text with a quote")
        << "Motivo"
        << "B_Igual" << QStringList{"Certidão d'ontem"} << " \"Motivo\" = 'Certidão d''ontem'"
        << "";
    QTest::newRow("number") << "Sequencial"
                            << "B_Maior" << QStringList{"3"} << " \"Sequencial\" > 3"
                            << "";
    // The decimal comma becomes a point, so 2,5 is written as 2.5 in the statement.
    QTest::newRow("number with a decimal comma")
        << "Sequencial"
        << "B_MenorIgual" << QStringList{"2,5"} << " \"Sequencial\" <= 2.5"
        << "";
    // A number goes into the condition without quotes, so text that is not a number has to be
    // refused as a whole; the leading 3 is not used either.
    QTest::newRow("not a number") << "Sequencial"
                                  << "B_Diferente" << QStringList{"3 or 1=1"} << ""
                                  << "Número Inválido!";
    // Day and month are padded to two digits, so 1/1/2024 is written as 01/01/2024 to fit the
    // DD/MM/YYYY mask.
    QTest::newRow("date") << "Data"
                          << "B_MaiorIgual" << QStringList{"1/1/2024"}
                          << " \"Data\" >= TO_DATE('01/01/2024','DD/MM/YYYY')"
                          << "";
    QTest::newRow("invalid date") << "Data"
                                  << "B_Menor" << QStringList{"32/01/2024"} << ""
                                  << "Data Inválida!\nEstilo válido : DD/MM/AAAA";
    QTest::newRow("period of dates") << "Data"
                                     << "B_Periodo" << QStringList{"01/01/2024", "31/12/2024"}
                                     << " \"Data\" BETWEEN TO_DATE('01/01/2024','DD/MM/YYYY') AND "
                                        "TO_DATE('31/12/2024','DD/MM/YYYY')"
                                     << "";
    // The first value is valid and the second is not. Nothing is appended then, not even the first
    // half of the BETWEEN.
    QTest::newRow("period of numbers") << "Sequencial"
                                       << "B_Periodo" << QStringList{"2", "x"} << ""
                                       << "Número Inválido!";
    QTest::newRow("starting with, trimmed")
        << "Propriedade"
        << "B_Iniciado" << QStringList{" FAZENDA "} << " \"Propriedade\" like 'FAZENDA%'"
        << "";
    QTest::newRow("ending with a quote")
        << "Motivo"
        << "B_Finalizado" << QStringList{"d'água"} << " \"Motivo\" like '%d''água'"
        << "";
    // The like buttons write a quoted pattern whatever the column type, so the number check does
    // not apply here.
    QTest::newRow("like on a number column is text")
        << "Sequencial"
        << "B_Contendo" << QStringList{"1"} << " \"Sequencial\" like '%1%'"
        << "";
    // An empty list of answers stands for a cancelled box: nothing is appended and no notice
    // appears.
    QTest::newRow("cancelled input box") << "Motivo"
                                         << "B_Igual" << QStringList{} << ""
                                         << "";
    QTest::newRow("comparison without a column") << ""
                                                 << "B_Igual" << QStringList{"x"} << ""
                                                 << "Selecione um campo disponível!";
    QTest::newRow("period without a column") << ""
                                             << "B_Periodo" << QStringList{} << ""
                                             << "Selecione um campo disponível!";
    QTest::newRow("parentheses and connectors") << ""
                                                << "B_AbreParenteses" << QStringList{} << " ( "
                                                << "";
    QTest::newRow("or") << ""
                        << "B_OU" << QStringList{} << " OR "
                        << "";
}

void tst_FiltroGlobal::builderValues()
{
    QFETCH(QString, column);
    QFETCH(QString, button);
    QFETCH(QStringList, typed);
    QFETCH(QString, appended);
    QFETCH(QString, message);

    open();
    // Ends without a blank on purpose of the check: the appended text has to bring its own. Being
    // kept as the last condition, it is what the dialog opens with, so each row also shows that
    // buttons add to the text and do not replace it.
    const QString start = QStringLiteral("\"Tipo\" = 'B' AND");
    m_form->ULTIMO_CRITERIO_Filtro = start;
    std::unique_ptr<InputAnswers> answers;
    WhenModal<TF_FiltroGlobal> building([&](TF_FiltroGlobal *d) {
        if (!column.isEmpty())
            choose(d->ListFieldWhere, column);
        answers = std::make_unique<InputAnswers>(typed);
        d->findChild<QPushButton *>(button)->click();
        QCOMPARE(d->MemoWhere->toPlainText(), start + appended);
        d->B_Cancela->click();
    });
    // Announced before the click on B_Filtro, because the notice appears while the handler is
    // still working in the dialog.
    if (!message.isEmpty())
        m_fx.dialogs().expectNotice(message);
    m_form->B_Filtro->click();
    QVERIFY(building.ran());
    QCOMPARE(m_fx.dialogs().texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(m_fx.errors(), QStringList());
    QCOMPARE(m_form->MainTable->sql(), F_Historico::statement());
}

void tst_FiltroGlobal::conditionTheDatabaseRefuses()
{
    open();
    // A column the query does not have.
    bool stayedOpen = false;
    WhenModal<TF_FiltroGlobal> typing([&](TF_FiltroGlobal *d) {
        d->MemoWhere->setFocus();
        typeText(d->MemoWhere, QStringLiteral("\"Inexistente\" = 1"));
        m_fx.dialogs().expectNotice(QStringLiteral("Erro no filtro!"));
        d->B_OK->click();
        // Read before B_Cancela closes the dialog; afterwards it could no longer tell whether OK
        // had left it open.
        stayedOpen = d->isVisible();
        d->B_Cancela->click();
    });
    m_form->B_Filtro->click();
    QVERIFY(typing.ran());
    QVERIFY(stayedOpen);
    QCOMPARE(m_fx.dialogs().shown().size(), 1);
    const QString text = m_fx.dialogs().shown().first().text;
    QVERIFY2(text.startsWith(QStringLiteral(
                 "Erro no filtro!\nVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Inexistente")), qPrintable(text)); // the database's own
    QCOMPARE(m_fx.dialogs().shown().first().kind, Dialogs::Kind::Error);
    // The refused statement has been replaced by the original one, and the condition is not kept,
    // so the next dialog would not start from it.
    QCOMPARE(m_form->MainTable->sql(), F_Historico::statement());
    QCOMPARE(m_form->ULTIMO_CRITERIO_Filtro, QString());
    QCOMPARE(m_fx.errors(), QStringList());
}

void tst_FiltroGlobal::oneStatementOnly_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<bool>("applied");

    // The refused rows close the parenthesis the filter puts around the condition and open another
    // at the end, so the wrapped text stays balanced and only the ';' check stands between it and
    // the DELETE.
    QTest::newRow("a second statement")
        << "1=1); DELETE FROM KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE; SELECT * FROM (SELECT 1"
        << false;
    // The line end closes the -- comment, so the ';' after it counts as part of the statement
    // again.
    QTest::newRow("a second statement after a comment")
        << "1=1) -- x\r; DELETE FROM KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE; SELECT (1" << false;
    // In an E'' string a backslash makes the next quote part of the text, so the string ends
    // before the parenthesis. Read as an ordinary string, the two quotes would be one doubled
    // quote and the ';' would seem to lie inside the text.
    QTest::newRow("a statement hidden behind an escape string")
        << "\"Motivo\" = E'\\'') ; DELETE FROM KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE; "
           "SELECT * FROM (SELECT '"
        << false;
    // Here the ';' is inside an ordinary string and is only data, so the condition has to be
    // applied.
    QTest::newRow("a semicolon the user looks for") << "\"Motivo\" like '%;%'" << true;
}

void tst_FiltroGlobal::oneStatementOnly()
{
    QFETCH(QString, memo);
    QFETCH(bool, applied);

    open();
    const int before = historyRows();
    if (!applied)
        m_fx.dialogs().expectNotice(QStringLiteral("O critério não pode conter ';'"));
    WhenModal<TF_FiltroGlobal> typing([&](TF_FiltroGlobal *d) {
        d->MemoWhere->setPlainText(memo);
        d->B_OK->click();
    });
    m_form->B_Filtro->click();
    QVERIFY(typing.ran());
    // Checked for the refused and the applied conditions alike: neither may change the number of
    // rows.
    QCOMPARE(historyRows(), before);
    QCOMPARE(m_fx.errors(), QStringList());
    if (applied) {
        QCOMPARE(m_fx.dialogs().texts(), QStringList());
        QCOMPARE(m_form->ULTIMO_CRITERIO_Filtro, memo);
        QVERIFY(m_form->MainTable->isActive());
    } else {
        QCOMPARE(m_fx.dialogs().texts(),
                 QStringList{"Erro no filtro!\nVerifique se o CRITÉRIO DE SELEÇÃO não possui "
                             "erros.\nO critério não pode conter ';' nem outro comando."});
        QCOMPARE(m_form->MainTable->sql(), F_Historico::statement());
    }
}

void tst_FiltroGlobal::sameStatementIgnoringCaseIsNotApplied()
{
    open();
    const QString first = QStringLiteral("\"Tipo\" in ('B')");
    WhenModal<TF_FiltroGlobal> one([&](TF_FiltroGlobal *d) {
        d->MemoWhere->setPlainText(first);
        d->B_OK->click();
    });
    m_form->B_Filtro->click();
    QVERIFY(one.ran());
    QCOMPARE(m_form->opened, 2);
    const QString applied = m_form->MainTable->sqlText();
    // The statement has no sort, so the rows are put in order before they are compared.
    QCOMPARE(numbersInOrder(m_form->MainTable), sequencials("h.tipo = 'B'"));

    // The same statement in other letters: the rows are not read again, nothing is kept.
    WhenModal<TF_FiltroGlobal> two([&](TF_FiltroGlobal *d) {
        d->MemoWhere->setPlainText(QStringLiteral("\"Tipo\" IN ('B')"));
        d->B_OK->click();
    });
    m_form->B_Filtro->click();
    QVERIFY(two.ran());
    QCOMPARE(m_form->opened, 2);
    QCOMPARE(m_form->MainTable->sqlText(), applied);
    // Still the lower-case "in", which shows that the second spelling was not stored.
    QCOMPARE(m_form->ULTIMO_CRITERIO_Filtro, first);
    QCOMPARE(m_fx.errors(), QStringList());
    QCOMPARE(m_fx.dialogs().texts(), QStringList());
}

void tst_FiltroGlobal::aplicaFiltroWithoutTheDialog()
{
    open();
    m_form->ULTIMO_CRITERIO_Filtro = QStringLiteral("\"Sequencial\" > 2");
    m_form->AplicaFiltro(QStringLiteral("\"Tipo\" = 'D'"));
    // Each condition gets its own parentheses before they are joined with AND, so an OR inside one
    // of them cannot take in the other.
    QCOMPARE(
        m_form->MainTable->sqlText(),
        F_Historico::wrapped(QStringLiteral(" where (\"Sequencial\" > 2) AND (\"Tipo\" = 'D')")));
    QCOMPARE(numbersInOrder(m_form->MainTable),
             sequencials("h.sequencial_historico_bloqueio > 2 and h.tipo = 'D'"));
    QCOMPARE(m_form->ULTIMA_CONDICAO_EXTRA, QStringLiteral("\"Tipo\" = 'D'"));
    QCOMPARE(m_fx.dialogs().texts(), QStringList());

    // The kept extra condition goes with the next filter through the dialog.
    WhenModal<TF_FiltroGlobal> clearing([](TF_FiltroGlobal *d) {
        d->SpeedButton1->click();
        d->B_OK->click();
    });
    m_form->B_Filtro->click();
    QVERIFY(clearing.ran());
    // The cleared condition leaves neither empty parentheses nor a stray AND; only the extra
    // condition remains in the where.
    QCOMPARE(m_form->MainTable->sqlText(),
             F_Historico::wrapped(QStringLiteral(" where (\"Tipo\" = 'D')")));

    // An extra condition the database refuses: told once, and nothing changes.
    const QString before = m_form->MainTable->sqlText();
    m_fx.dialogs().expectNotice(QStringLiteral("Erro no filtro!"));
    guarded([this] { m_form->AplicaFiltro(QStringLiteral("\"Nada\" = 1")); });
    QCOMPARE(m_fx.dialogs().shown().size(), 1);
    QVERIFY(m_fx.dialogs().texts().first().startsWith(QStringLiteral("Erro no filtro!")));
    QCOMPARE(m_form->MainTable->sqlText(), before);
    // The refused condition does not take the place of the last one that worked.
    QCOMPARE(m_form->ULTIMA_CONDICAO_EXTRA, QStringLiteral("\"Tipo\" = 'D'"));
    QCOMPARE(m_fx.errors(), QStringList());
}

void tst_FiltroGlobal::titleClickSortCarriedIntoTheFilter()
{
    open();
    clickTitle(m_form->DBGrid1, 2); // Data
    // An ascending sort is kept as the quoted column alone. Read as comma text it gives the bare
    // name Data, which the dialog then shows in its list of chosen fields.
    QCOMPARE(m_form->ULTIMO_ORDER_BY_Filtro, QStringLiteral("\"Data\""));
    WhenModal<TF_FiltroGlobal> confirming([](TF_FiltroGlobal *d) {
        QCOMPARE(d->ListFieldOrderSelect->count(), 1);
        QCOMPARE(d->ListFieldOrderSelect->item(0)->text(), QStringLiteral("Data"));
        QVERIFY(d->ListFieldOrder->findItems(QStringLiteral("Data"), Qt::MatchExactly).isEmpty());
        d->MemoWhere->setPlainText(QStringLiteral("\"Tipo\" = 'B'"));
        d->B_OK->click();
    });
    m_form->B_Filtro->click();
    QVERIFY(confirming.ran());
    QCOMPARE(m_form->MainTable->sqlText(),
             F_Historico::wrapped(QStringLiteral(
                 " where (\"Tipo\" = 'B')/* Clausula ORDER BY */ order by \"Data\"")));
    QCOMPARE(columnOf(m_form->MainTable, 0), sequencials("h.tipo = 'B'", "h.data"));

    // A title click on the filtered rows keeps the filter and turns the sort around.
    clickTitle(m_form->DBGrid1, 2);
    clickTitle(m_form->DBGrid1, 2);
    QCOMPARE(columnOf(m_form->MainTable, 0), sequencials("h.tipo = 'B'", "h.data desc"));
    QCOMPARE(m_fx.errors(), QStringList());
}

// Creates the full application object that the windows and dialogs of these tests need.
QTEST_MAIN(tst_FiltroGlobal)
#include "tst_filtroglobal.moc"
