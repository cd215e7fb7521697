/*
 * Runs a browse window and its modal criteria dialog against the demo database, and checks the SQL
 * lines the filter leaves in MainTable, the rows that come back and the criteria the window keeps.
 * Criteria reach Q_Criterio_Filtro2 either through the dialog's controls or straight from keep().
 * A WhenModal has to be armed before B_Filtro is clicked, because the click does not return until
 * the dialog has closed. Expected ids come from a condition asked of the table itself, so the
 * generated SQL is compared with an independent answer. The fixture owns the database and the
 * window, m_form only watches the window, and the names changed in initCase() stay changed for all
 * tests.
 */
#include "filterfixture.h"
#include "windowtest.h"
#include "hostiletext.h"
#include "framework/entrygrid5.h"
#include "framework/filtroglobal2.h"
#include "framework/speedbutton.h"
#include "platform/db/datasource.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbctrlgrid.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dbnavigator.h"

#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

// The rural properties of the demo database in a browse window, with the date of their
// newest block: text, number and date columns, and a parameter.
class F_Propriedades : public TF_EntryGrid5
{
public:
    F_Propriedades()
    {
        setObjectName(QStringLiteral("F_Propriedades"));
        setWindowTitle(QStringLiteral("Propriedades Rurais"));
        resize(760, 400);
        // Title clicks go to CliqueTitulo(), which writes the ORDER BY lines that the sort test
        // looks for.
        DBGrid1 = addBrowseGrid(this, clientLayout(), DS_MainTable,
                                [this](DbGrid *g, int column) { CliqueTitulo(g, column); });
        MainTable->setSql(statement());
    }

    // Static, so a test can compare against the unfiltered text without asking a window for it.
    // The comparison is made line by line: joining or splitting lines here changes what the tests
    // see, even where the SQL means the same.
    static QStringList statement()
    {
        // The outer SELECT * FROM( ... ) turns the quoted aliases into real columns, so a WHERE
        // added after the last line can name "Último Bloqueio" although a subquery computes it.
        // With :ID_ENTIDADE null, NVL compares P.ID_ENTIDADE with itself and the condition lets
        // the properties of all owners through.
        return {QStringLiteral("SELECT * FROM("),
                QStringLiteral("SELECT /*PRG# 9001*/ P.ID_PROPRIEDADE_RURAL \"Código\","),
                QStringLiteral("       P.DESCRICAO \"Descrição\","),
                QStringLiteral("       P.AREA_PROPRIEDADE \"Área\","),
                QStringLiteral("       P.MUNICIPIO_PROXIMO \"Município\","),
                QStringLiteral("       (SELECT MAX(H.DATA)"),
                QStringLiteral("          FROM KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H"),
                QStringLiteral("         WHERE H.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL)"
                               " \"Último Bloqueio\""),
                QStringLiteral("  FROM KOVAL_PEC.PROPRIEDADE_RURAL P"),
                QStringLiteral(" WHERE P.ID_ENTIDADE = NVL(:ID_ENTIDADE, P.ID_ENTIDADE)"),
                QStringLiteral(") PROPRIEDADES")};
    }

    DbGrid *DBGrid1;
};

class tst_FiltroGlobal2 : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void typedCriteriaFilterTheBrowse();
    void criteriaWritten_data();
    void criteriaWritten();
    void refusedValues_data();
    void refusedValues();
    void hostileTextIsALiteral_data();
    void hostileTextIsALiteral();
    void sortKeptAfterFilterAndAfterRemovingIt();
    void rowEditing();

private:
    void initCase() override;
    void cleanupCase() override;
    void initTest() override;
    void cleanupTest() override;
    F_Propriedades *open();
    void keep(const QList<QStringList> &rows);
    QStringList tail(int n) const;
    QStringList codes() const;
    QStringList expectedCodes(const QString &condition);
    // The browse's statement and codes after filtering by one criterion.
    std::pair<QString, QStringList> filterBy(const QStringList &criterion);

    // Lives as long as the test object: set up once in initCase(), ended after each test, torn
    // down in cleanupCase().
    FilterFixture m_fx;
    QPointer<F_Propriedades> m_form; // gone at the end of each test
};

void tst_FiltroGlobal2::initCase()
{
    // Has to come first: the updates below need both m_fx.db and the connection named "host".
    m_fx.setUp();
    // A name with a quote in it.
    m_fx.db->exec(QStringLiteral("update koval_pec.propriedade_rural set descricao = "
                                 "'FAZENDA OLHO D''ÁGUA' where id_propriedade_rural = 8"));
    // Words that would change a statement pasted into it, as names of properties 20, 21, ...
    for (int i = 0; i < hostile::words().size(); ++i) {
        // The words are bound as parameters, so they are stored exactly as listed, whatever quotes
        // or comment signs they hold.
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("host")));
        q.prepare(QStringLiteral("update koval_pec.propriedade_rural set descricao = ? where "
                                 "id_propriedade_rural = ?"));
        q.addBindValue(hostile::words().at(i).second);
        // hostileTextIsALiteral_data() uses the same 20 + i to name the property it expects: word
        // 0 belongs to property 20, word 3 to property 23. Change both together.
        q.addBindValue(20 + i);
        // An update that matches no row still succeeds, so this check does not notice a missing
        // property. The demo data must hold an id for each word, from 20 upwards.
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
}

void tst_FiltroGlobal2::cleanupCase()
{
    m_fx.tearDown();
}

// Nothing is opened here; the tests call open() themselves, since hostileTextIsALiteral() needs
// two fresh windows within one run.
void tst_FiltroGlobal2::initTest()
{
}

void tst_FiltroGlobal2::cleanupTest()
{
    m_fx.end();
}

F_Propriedades *tst_FiltroGlobal2::open()
{
    // The fixture takes over the new window and shows it. m_form is a QPointer, so it becomes null
    // by itself when the fixture deletes the window.
    return m_form = m_fx.show(new F_Propriedades);
}

// Writes criteria straight into the rows the window keeps, without the dialog's controls. The
// dialog starts from these rows, so a test can then simply confirm it. Each list follows the field
// order: connector, column, operator, first value, second value.
void tst_FiltroGlobal2::keep(const QList<QStringList> &rows)
{
    Query *q = m_form->Q_Criterio_Filtro2;
    for (const QStringList &r : rows) {
        q->append();
        // Fields are filled by position, so a list must not be longer than the query has fields,
        // and its order matters.
        for (int i = 0; i < r.size(); ++i)
            q->field(i)->setValue(r.at(i));
        q->post();
    }
}

// The clause lines stand after the statement, so the last few are enough to see the sort. n must
// not exceed the number of lines.
QStringList tst_FiltroGlobal2::tail(int n) const
{
    const QStringList sql = m_form->MainTable->sql();
    return sql.mid(sql.size() - n);
}

QStringList tst_FiltroGlobal2::codes() const
{
    QStringList c = columnOf(m_form->MainTable, 0);
    // The codes arrive as text, and a plain text sort would put "10" before "9". Sorting by number
    // gives the order of expectedCodes(), so the two lists compare whatever order the browse
    // shows.
    std::sort(c.begin(), c.end(),
              [](const QString &a, const QString &b) { return a.toLongLong() < b.toLongLong(); });
    return c;
}

// The condition uses the table's own column names, not the aliases of the browse, and may refer to
// the table as p, as the subqueries on the block history do.
QStringList tst_FiltroGlobal2::expectedCodes(const QString &condition)
{
    const QString list =
        m_fx.db
            ->exec(QStringLiteral("select string_agg(id_propriedade_rural::text, ',' order "
                                  "by id_propriedade_rural) from koval_pec.propriedade_rural "
                                  "p where ") +
                   condition)
            .toString();
    // With no matching row string_agg gives NULL, which arrives here as an empty text. Splitting
    // that would give a list with one empty item, not the empty list codes() returns for an empty
    // browse.
    return list.isEmpty() ? QStringList() : list.split(u',');
}

void tst_FiltroGlobal2::typedCriteriaFilterTheBrowse()
{
    open();
    const QStringList original = F_Propriedades::statement();
    QCOMPARE(m_form->MainTable->sql(), original);

    WhenModal<TF_FiltroGlobal2> typing([this](TF_FiltroGlobal2 *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Filtro"));
        QCOMPARE(d->parentWidget(), m_form);
        // Five entries for the five output columns of statement(). The list of twelve operators is
        // as long as the set of different operators used by the rows of criteriaWritten_data().
        QCOMPARE(d->DBComboBox1->count(), 5);
        QCOMPARE(d->DBComboBox2->count(), 12);
        QVERIFY(d->Q_Criterio->isEmpty());
        auto *insert = d->DBNavigator1->findChild<QToolButton *>(QStringLiteral("nbInsert"));

        // A new row starts as "E", the first column, "IGUAL".
        insert->click();
        QCOMPARE(queryRows(d->Q_Criterio), (QList<QStringList>{{"E", "Código", "IGUAL", "", ""}}));
        // IGUAL takes one value, so the second edit is locked; rowEditing() shows it opening for
        // ENTRE.
        QVERIFY(d->DBEdit2->isReadOnly());
        QVERIFY(pick(d->DBComboBox1, QStringLiteral("Município")));
        QVERIFY(focusOn(d->DBEdit1));
        typeText(d->DBEdit1, QStringLiteral("MARABÁ"));

        // The second row is started right after typing, with no post in between. MARABÁ must
        // therefore be written to the first row by the insert itself, which the comparison with
        // kept checks further down.
        insert->click();
        QVERIFY(pick(d->DBComboBox3, QStringLiteral("OU")));
        QVERIFY(pick(d->DBComboBox1, QStringLiteral("Município")));
        QVERIFY(focusOn(d->DBEdit1));
        typeText(d->DBEdit1, QStringLiteral("REDENÇÃO"));
        // Lets the event loop run for a moment, so pending repaints are done before the picture is
        // taken.
        QTest::qWait(20);
        snap(d, QStringLiteral("filtroglobal2"));
        d->B_OK->click();
    });
    m_form->B_Filtro->click();
    QVERIFY(typing.ran());
    QCOMPARE(m_fx.errors(), QStringList());
    // The first criterion has two blanks where the others have their connector, so its "E" is not
    // written; the "OU" of the second becomes OR.
    QCOMPARE(m_form->MainTable->sql(),
             (original + QStringList{"/* Clausula WHERE */", "WHERE ", "  \"Município\" = 'MARABÁ'",
                                     "OR  \"Município\" = 'REDENÇÃO'"}));
    QCOMPARE(codes(), expectedCodes("municipio_proximo in ('MARABÁ', 'REDENÇÃO')"));
    const QList<QStringList> kept{{"E", "Município", "IGUAL", "MARABÁ", ""},
                                  {"OU", "Município", "IGUAL", "REDENÇÃO", ""}};
    QCOMPARE(queryRows(m_form->Q_Criterio_Filtro2), kept);
    snap(m_form, QStringLiteral("filtroglobal2-browse"));

    // Opened again, the dialog shows the rows; cancelled, nothing changes.
    const QStringList filtered = m_form->MainTable->sql();
    // The changed value is left unposted and the dialog cancelled. XINGUARA must show up neither
    // in the statement nor in the rows the window keeps, which means the dialog edits rows of its
    // own.
    WhenModal<TF_FiltroGlobal2> cancelling([&](TF_FiltroGlobal2 *d) {
        QCOMPARE(queryRows(d->Q_Criterio), kept);
        d->Q_Criterio->first();
        d->Q_Criterio->edit();
        d->Q_Criterio->fieldByName(QStringLiteral("VALOR1"))->setValue(QStringLiteral("XINGUARA"));
        d->B_Cancela->click();
    });
    // This time the dialog is opened with Ctrl+F in place of the button, with the focus in the
    // grid, as it would be while browsing.
    QVERIFY(focusOn(m_form->DBGrid1));
    QTest::keyClick(m_form, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(cancelling.ran());
    QCOMPARE(m_form->MainTable->sql(), filtered);
    QCOMPARE(queryRows(m_form->Q_Criterio_Filtro2), kept);
    QCOMPARE(codes(), expectedCodes("municipio_proximo in ('MARABÁ', 'REDENÇÃO')"));
    QCOMPARE(m_fx.dialogs().shown().size(), 0);
}

void tst_FiltroGlobal2::criteriaWritten_data()
{
    QTest::addColumn<QList<QStringList>>("criteria");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected"); // the same rows, asked of the table itself

    // The quote is doubled in the literal, while the kept criterion holds the text as typed. The
    // matching name was given to property 8 in initCase().
    QTest::newRow("quote in a value")
        << QList<QStringList>{{"E", "Descrição", "IGUAL", "FAZENDA OLHO D'ÁGUA", ""}}
        << QStringList{"  \"Descrição\" = 'FAZENDA OLHO D''ÁGUA'"}
        << "descricao = 'FAZENDA OLHO D''ÁGUA'";
    // The second date is typed with a one-digit month, 31/7/2024, and is written padded as
    // 31/07/2024. Both limits belong to the range, as BETWEEN includes its ends.
    QTest::newRow("ENTRE on a date column")
        << QList<QStringList>{{"E", "Último Bloqueio", "ENTRE", "01/01/2024", "31/7/2024"}}
        << QStringList{"  \"Último Bloqueio\" BETWEEN TO_DATE('01/01/2024','DD/MM/YYYY') AND "
                       "TO_DATE('31/07/2024','DD/MM/YYYY')"}
        << "(select max(data) from koval_pec.historico_bloqueio_propriedade h where "
           "h.id_propriedade_rural = p.id_propriedade_rural) between '2024-01-01' and "
           "'2024-07-31'";
    // AND binds tighter than OR, so this reads as (MARABÁ and area above 3000) or code 3. Property
    // 3 is returned whatever its town or area, and parentheses added around the criteria would
    // change the rows.
    QTest::newRow("first connector ignored, the others in order without parentheses")
        << QList<QStringList>{{"OU", "Município", "IGUAL", "MARABÁ", ""},
                              {"E", "Área", "MAIOR", "3000", ""},
                              {"OU", "Código", "IGUAL", "3", ""}}
        << QStringList{"  \"Município\" = 'MARABÁ'", "AND  \"Área\" > 3000", "OR  \"Código\" = 3"}
        << "municipio_proximo = 'MARABÁ' and area_propriedade > 3000 or id_propriedade_rural = 3";
    // The position of the % follows the operator: after the text for INICIADO, on both sides for
    // CONTENDO, before it for FINALIZADO. The blanks around " I " are dropped first, giving '%I'
    // and not '% I '.
    QTest::newRow("text comparisons with LIKE")
        << QList<QStringList>{{"E", "Descrição", "INICIADO", "FAZENDA", ""},
                              {"E", "Descrição", "CONTENDO", "SANTA", ""},
                              {"E", "Descrição", "FINALIZADO", " I ", ""}}
        << QStringList{"  \"Descrição\" LIKE 'FAZENDA%'", "AND  \"Descrição\" LIKE '%SANTA%'",
                       "AND  \"Descrição\" LIKE '%I'"}
        << "descricao like 'FAZENDA%' and descricao like '%SANTA%' and descricao like '%I'";
    // Each item between commas loses its blanks and its own quotes, then is written by the
    // column's type: '2' becomes the number 2, and REDENÇÃO gets the quotes it was typed without.
    QTest::newRow("DENTRO of numbers and of texts, quotes optional")
        << QList<QStringList>{{"E", "Código", "DENTRO", "1, '2',3,14", ""},
                              {"E", "Município", "DENTRO", "'MARABÁ', REDENÇÃO", ""}}
        << QStringList{"  \"Código\" IN (1,2,3,14)", "AND  \"Município\" IN ('MARABÁ','REDENÇÃO')"}
        << "id_propriedade_rural in (1, 2, 3, 14) and municipio_proximo in ('MARABÁ', "
           "'REDENÇÃO')";
    // The blank after IS NULL is part of the compared line. MAX over no rows is NULL, so a
    // property that was never blocked matches, which the table is asked with not exists.
    QTest::newRow("NULO writes no value")
        << QList<QStringList>{{"E", "Último Bloqueio", "NULO", "", ""},
                              {"E", "Código", "MENOR IGUAL", "5", ""}}
        << QStringList{"  \"Último Bloqueio\" IS NULL ", "AND  \"Código\" <= 5"}
        << "id_propriedade_rural <= 5 and not exists (select 1 from "
           "koval_pec.historico_bloqueio_propriedade h where h.id_propriedade_rural = "
           "p.id_propriedade_rural)";
    // In 4.865,375 the dot groups thousands and the comma starts the decimals, so the literal is
    // 4865.375. Three criteria may also share a column, as the two limits on the area do here.
    QTest::newRow("number typed with decimal comma")
        << QList<QStringList>{{"E", "Área", "MAIOR IGUAL", "4.865,375", ""},
                              {"E", "Área", "MENOR", "5000", ""},
                              {"E", "Código", "DIFERENTE", "4", ""}}
        << QStringList{"  \"Área\" >= 4865.375", "AND  \"Área\" < 5000", "AND  \"Código\" <> 4"}
        << "area_propriedade >= 4865.375 and area_propriedade < 5000 and id_propriedade_rural <> 4";
}

void tst_FiltroGlobal2::criteriaWritten()
{
    QFETCH(QList<QStringList>, criteria);
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);

    open();
    keep(criteria);
    // The dialog is confirmed untouched, so the kept rows alone decide what is written.
    WhenModal<TF_FiltroGlobal2> confirm([](TF_FiltroGlobal2 *d) { d->B_OK->click(); });
    m_form->B_Filtro->click();
    QVERIFY(confirm.ran());
    QCOMPARE(m_fx.errors(), QStringList());
    QCOMPARE(m_fx.dialogs().texts(), QStringList());
    QCOMPARE(m_form->MainTable->sql(),
             (F_Propriedades::statement() + QStringList{"/* Clausula WHERE */", "WHERE "} + lines));
    // Equal text is not enough: the rows also show that the database reads the criteria as meant,
    // for example in the order of AND and OR.
    QCOMPARE(codes(), expectedCodes(expected));
}

void tst_FiltroGlobal2::refusedValues_data()
{
    QTest::addColumn<QStringList>("criterion");
    QTest::addColumn<QString>("message");

    const QString criterio = QStringLiteral("Erro no Critério de Seleção!");
    // The line break is part of the message, which is compared whole.
    const QString data = QStringLiteral("Data Inválida!\nFormato válido : DD/MM/AAAA");
    QTest::newRow("not a number") << QStringList{"E", "Área", "MAIOR", "3 mil", ""} << criterio;
    QTest::newRow("a number list with a word")
        << QStringList{"E", "Código", "DENTRO", "1,2,x", ""} << criterio;
    // The value 1 is a good number, so it is the operator that does not fit the column.
    QTest::newRow("LIKE on a number")
        << QStringList{"E", "Código", "CONTENDO", "1", ""} << criterio;
    // The shape is right and only the calendar rules it out, so the date must be checked as a date
    // and not just by its pattern.
    QTest::newRow("an impossible day")
        << QStringList{"E", "Último Bloqueio", "IGUAL", "31/02/2024", ""} << data;
    // The first value is valid, which shows that the second is checked too; year-first order is
    // not accepted.
    QTest::newRow("ENTRE with a second value that is no date")
        << QStringList{"E", "Último Bloqueio", "ENTRE", "01/01/2024", "2024-12-31"} << data;
    // The text begins with a valid number. It is refused because the whole value has to be a
    // number, not just its start.
    QTest::newRow("a value that tries to end the statement")
        << QStringList{"E", "Código", "IGUAL", "1; DELETE FROM KOVAL_PEC.PECUARISTA", ""}
        << criterio;
}

void tst_FiltroGlobal2::refusedValues()
{
    QFETCH(QStringList, criterion);
    QFETCH(QString, message);

    open();
    keep({criterion});
    // Counted before the dialog opens, to show afterwards that the browse still holds the same
    // rows.
    const int before = int(m_form->MainTable->recordCount());
    bool stayedOpen = false;
    WhenModal<TF_FiltroGlobal2> confirm([&](TF_FiltroGlobal2 *d) {
        d->B_OK->click();
        // Read between the two clicks: a refused value must leave the dialog open for correction.
        // Cancela then closes it, without which the click on B_Filtro would not return.
        stayedOpen = d->isVisible();
        d->B_Cancela->click();
    });
    // Announced beforehand, because the message appears while B_OK is still being clicked.
    m_fx.dialogs().expectNotice(message);
    m_form->B_Filtro->click();
    QVERIFY(confirm.ran());
    QVERIFY(stayedOpen);
    QCOMPARE(m_fx.dialogs().texts(), QStringList{message});
    QCOMPARE(m_fx.dialogs().shown().first().kind, Dialogs::Kind::Error);
    QCOMPARE(m_fx.errors(), QStringList());
    // The refusal comes before the browse is touched: same statement, still open, same number of
    // rows.
    QCOMPARE(m_form->MainTable->sql(), F_Propriedades::statement());
    QVERIFY(m_form->MainTable->isActive());
    QCOMPARE(m_form->MainTable->recordCount(), before);
    // The refused criterion is still kept by the window, as it was before the dialog opened.
    QCOMPARE(queryRows(m_form->Q_Criterio_Filtro2), QList<QStringList>{criterion});
    // The owners' table named in the last data row must still have its rows.
    QVERIFY(m_fx.db->exec(QStringLiteral("select count(*) from koval_pec.pecuarista")).toInt() > 0);
}

// Opens a window of its own for each call, so two results can be compared without one filter
// building on the other. It checks nothing itself, as the QtTest macros return without a value;
// the caller looks at errors and messages.
std::pair<QString, QStringList> tst_FiltroGlobal2::filterBy(const QStringList &criterion)
{
    open();
    keep({criterion});
    WhenModal<TF_FiltroGlobal2> confirm([](TF_FiltroGlobal2 *d) { d->B_OK->click(); });
    m_form->B_Filtro->click();
    // Copied out before the window is dropped, since both the statement and the codes are read
    // through m_form.
    std::pair<QString, QStringList> out{m_form->MainTable->sql().join(u'\n'), codes()};
    m_fx.window.reset(); // the fixture owns the window it showed
    m_form = nullptr;
    return out;
}

// Pairs each word with an exact and a LIKE comparison. A word may occur in the name of one
// property only, or CONTENDO would find more than the single code expected.
void tst_FiltroGlobal2::hostileTextIsALiteral_data()
{
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("code");
    for (const char *operador : {"IGUAL", "CONTENDO"})
        for (int i = 0; i < hostile::words().size(); ++i)
            QTest::addRow("%s: %s", operador, hostile::words().at(i).first)
                << operador << hostile::words().at(i).second << QString::number(20 + i);
}

void tst_FiltroGlobal2::hostileTextIsALiteral()
{
    QFETCH(QString, operador);
    QFETCH(QString, word);
    QFETCH(QString, code);
    const int owners = m_fx.db->exec(QStringLiteral("select count(*) from koval_pec.pecuarista")).toInt();
    // An ordinary name filtered the same way serves as the model. The typed word may change the
    // inside of the literal, but the statement around it must keep the shape it has for FAZENDA.
    const auto plain = filterBy({"E", "Descrição", operador, "FAZENDA", ""});
    const auto typed = filterBy({"E", "Descrição", operador, word, ""});
    QCOMPARE(m_fx.errors(), QStringList());
    QCOMPARE(m_fx.dialogs().texts(), QStringList());
    QCOMPARE(hostile::shapeOf(typed.first), hostile::shapeOf(plain.first));
    // Finding exactly the property that bears the word shows that it reached the database
    // unchanged, not merely that the statement ran.
    QCOMPARE(typed.second, QStringList{code});
    QCOMPARE(m_fx.db->exec(QStringLiteral("select count(*) from koval_pec.pecuarista")).toInt(), owners);
}

void tst_FiltroGlobal2::sortKeptAfterFilterAndAfterRemovingIt()
{
    open();
    clickTitle(m_form->DBGrid1, 2); // Área
    QCOMPARE(tail(2), (QStringList{"/* Clausula ORDER BY */", "ORDER BY \"Área\""}));

    keep({{"E", "Município", "IGUAL", "MARABÁ", ""}});
    WhenModal<TF_FiltroGlobal2> confirm([](TF_FiltroGlobal2 *d) { d->B_OK->click(); });
    m_form->B_Filtro->click();
    QVERIFY(confirm.ran());
    // The sort was chosen before the filter, yet the WHERE lines go in ahead of the ORDER BY
    // lines, where SQL needs them.
    QCOMPARE(m_form->MainTable->sql(),
             (F_Propriedades::statement() +
              QStringList{"/* Clausula WHERE */", "WHERE ", "  \"Município\" = 'MARABÁ'",
                          "/* Clausula ORDER BY */", "ORDER BY \"Área\""}));
    const QString areaOrder =
        m_fx.db
            ->exec(QStringLiteral("select string_agg(id_propriedade_rural::text, ',' order by "
                                  "area_propriedade) from koval_pec.propriedade_rural where "
                                  "municipio_proximo = 'MARABÁ'"))
            .toString();
    // Compared in the order shown, not through codes(), which sorts by code and would hide a lost
    // sort. Two equal areas in MARABÁ would leave the expected order open.
    QCOMPARE(columnOf(m_form->MainTable, 0), areaOrder.split(u','));

    // Every row removed and confirmed: no filter, the same sort.
    WhenModal<TF_FiltroGlobal2> removing([](TF_FiltroGlobal2 *d) {
        auto *remove = d->DBNavigator1->findChild<QToolButton *>(QStringLiteral("nbDelete"));
        QVERIFY(remove->isEnabled());
        remove->click();
        QVERIFY(d->Q_Criterio->isEmpty());
        // With the last row gone there is nothing left to delete, so the button turns itself off.
        QVERIFY(!remove->isEnabled());
        d->B_OK->click();
    });
    m_form->B_Filtro->click();
    QVERIFY(removing.ran());
    // An empty set of criteria takes out the WHERE marker too, not just the conditions under it.
    QCOMPARE(m_form->MainTable->sql(),
             (F_Propriedades::statement() +
              QStringList{"/* Clausula ORDER BY */", "ORDER BY \"Área\""}));
    QCOMPARE(
        m_form->MainTable->recordCount(),
        m_fx.db->exec(QStringLiteral("select count(*) from koval_pec.propriedade_rural")).toInt());
    QVERIFY(m_form->Q_Criterio_Filtro2->isEmpty());
    QCOMPARE(m_fx.errors(), QStringList());
    QCOMPARE(m_fx.dialogs().texts(), QStringList());

    // The title click after that still finds one marker of each.
    clickTitle(m_form->DBGrid1, 0);
    QCOMPARE(m_form->MainTable->sql().count("/* Clausula ORDER BY */"), 1);
    QCOMPARE(tail(1), QStringList{"ORDER BY \"Código\""});
}

void tst_FiltroGlobal2::rowEditing()
{
    open();
    WhenModal<TF_FiltroGlobal2> editing([this](TF_FiltroGlobal2 *d) {
        auto *insert = d->DBNavigator1->findChild<QToolButton *>(QStringLiteral("nbInsert"));
        Query *q = d->Q_Criterio;
        // Picking in the empty grid starts the first row, with its defaults.
        QVERIFY(q->isEmpty());
        QVERIFY(d->DBCtrlGrid1->panel()->isVisible());
        QVERIFY(pick(d->DBComboBox2, QStringLiteral("ENTRE")));
        QCOMPARE(queryRows(q), (QList<QStringList>{{"E", "Código", "ENTRE", "", ""}}));
        // ENTRE is the operator here that opens the second value.
        QVERIFY(!d->DBEdit2->isReadOnly());
        QVERIFY(focusOn(d->DBEdit1));
        typeText(d->DBEdit1, QStringLiteral("1"));
        QVERIFY(focusOn(d->DBEdit2));
        typeText(d->DBEdit2, QStringLiteral("9"));
        QVERIFY(pick(d->DBComboBox2, QStringLiteral("MAIOR")));
        // Leaving ENTRE clears the 9 in the second value but keeps the 1, so no unseen value stays
        // behind in the locked edit.
        QCOMPARE(queryRows(q), (QList<QStringList>{{"E", "Código", "MAIOR", "1", ""}}));
        QVERIFY(d->DBEdit2->isReadOnly());
        QVERIFY(!d->DBEdit1->isReadOnly());
        QVERIFY(pick(d->DBComboBox2, QStringLiteral("NULO")));
        // NULO takes no value at all, so the first one is cleared and locked as well.
        QCOMPARE(queryRows(q), (QList<QStringList>{{"E", "Código", "NULO", "", ""}}));
        QVERIFY(d->DBEdit1->isReadOnly());
        QCOMPARE(d->DBEdit1->cursor().shape(), Qt::ForbiddenCursor);

        // A second row; a click on the first one drawn in the grid makes it current, and
        // Up and Down in a value move between rows.
        insert->click();
        QCOMPARE(q->currentRow(), 1);
        // The live controls sit on one panel that moves to the current row. Row 1 is one panel
        // height below the top of the grid.
        QCOMPARE(d->DBCtrlGrid1->panel()->y(),
                 d->DBCtrlGrid1->contentsRect().top() + d->DBCtrlGrid1->panelHeight());
        // A point in the grid's coordinates: across, the middle of DBEdit1 shifted by the frame;
        // down, 10 pixels below the top and so within row 0, where the panel is not at the moment.
        const QPoint first(d->DBEdit1->geometry().center().x() + d->DBCtrlGrid1->frameWidth(),
                           d->DBCtrlGrid1->contentsRect().top() + 10);
        QCOMPARE(d->DBCtrlGrid1->rowAt(first), 0);
        QTest::mouseClick(d->DBCtrlGrid1, Qt::LeftButton, {}, first);
        QCOMPARE(q->currentRow(), 0);
        QCOMPARE(queryRows(q).size(), 2);
        QCOMPARE(d->DBComboBox2->currentText(), QStringLiteral("NULO"));
        QVERIFY(pick(d->DBComboBox2, QStringLiteral("IGUAL")));
        QVERIFY(focusOn(d->DBEdit1));
        typeText(d->DBEdit1, QStringLiteral("7"));
        QTest::keyClick(d->DBEdit1, Qt::Key_Down);
        QCOMPARE(q->currentRow(), 1);
        QTest::keyClick(d->DBEdit1, Qt::Key_Up);
        QCOMPARE(q->currentRow(), 0);
        // The 7 was typed and left with the Down key alone, so moving between rows has to store
        // it.
        QCOMPARE(queryRows(q), (QList<QStringList>{{"E", "Código", "IGUAL", "7", ""},
                                                   {"E", "Código", "IGUAL", "", ""}}));

        // Eight rows show at a time; the current one stays in view.
        for (int i = 0; i < 8; ++i)
            insert->click();
        // Two rows and eight more make ten, numbered 0 to 9. With eight in view, the last one is
        // visible when the top row is 9 - 7 = 2.
        QCOMPARE(q->currentRow(), 9);
        QCOMPARE(d->DBCtrlGrid1->topRow(), 2);
        QVERIFY(d->DBCtrlGrid1->findChild<QScrollBar *>()->isVisible());
        snap(d, QStringLiteral("filtroglobal2-rows"));
        QVERIFY(focusOn(d->DBEdit1));
        // Nine steps up lead from row 9 to row 0, and the view scrolls back with them.
        for (int i = 0; i < 9; ++i)
            QTest::keyClick(d->DBEdit1, Qt::Key_Up);
        QCOMPARE(q->currentRow(), 0);
        QCOMPARE(d->DBCtrlGrid1->topRow(), 0);
        QCOMPARE(d->DBEdit1->text(), QStringLiteral("7"));
        QTest::keyClick(d, Qt::Key_Escape); // Cancela
        QVERIFY(!d->isVisible());
    });
    m_form->B_Filtro->click();
    QVERIFY(editing.ran());
    QCOMPARE(m_fx.errors(), QStringList());
    // The dialog was left with Esc, so none of the ten rows may reach the statement or the
    // window's kept criteria.
    QCOMPARE(m_form->MainTable->sql(), F_Propriedades::statement());
    QVERIFY(m_form->Q_Criterio_Filtro2->isEmpty());
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(tst_FiltroGlobal2)
#include "tst_filtroglobal2.moc"
