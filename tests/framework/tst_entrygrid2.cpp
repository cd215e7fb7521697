#include "entrygridstandins.h"
#include "windowtest.h"
#include "framework/entrygrid2.h"
#include "framework/speedbutton.h"
#include "platform/app/application.h"
#include "platform/app/dialogs.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/gridview.h"
#include "scripteddialogs.h"
#include "session/datamodule.h"
#include "testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

// A postal-code register on the older browse base, as the register builds it.
class F_Ceps : public TF_EntryGrid2
{
public:
    // Needs DataModule_Library to exist already, because the query is tied to its Database1.
    // Nothing is opened here, so a caller can still change PREFIXO between construction and
    // show().
    F_Ceps()
    {
        setObjectName(QStringLiteral("F_Ceps"));
        setWindowTitle(QStringLiteral("Cep"));
        Upd_Cep = new UpdateSql(this);
        Upd_Cep->setObjectName(QStringLiteral("Upd_Cep"));
        Upd_Cep->setModifySql({QStringLiteral("update KOVAL_FIN.CEP"), QStringLiteral("set"),
                               QStringLiteral("  LOGRADOURO = :LOGRADOURO"),
                               QStringLiteral("where"), QStringLiteral("  CEP = :OLD_CEP")});
        Q_Cep = new Query(this, DataModule_Library->Database1);
        Q_Cep->setObjectName(QStringLiteral("Q_Cep"));
        // The join sits in an inner select so that CIDADE, an alias for C.DESCRICAO, is an
        // ordinary column to a condition wrapped around the statement. The left join keeps codes
        // without a matching city; their CIDADE is null.
        Q_Cep->setSql(QStringList{
            QStringLiteral("SELECT * FROM("), QStringLiteral(" SELECT CEP.CEP,"),
            QStringLiteral("        CEP.LOGRADOURO,"), QStringLiteral("        CEP.CODIGO_CIDADE,"),
            QStringLiteral("        C.DESCRICAO CIDADE"), QStringLiteral("   FROM KOVAL_FIN.CEP"),
            QStringLiteral("   LEFT JOIN KOVAL_FIN.CIDADE C ON CEP.CODIGO_CIDADE = C.ID_CIDADE"),
            QStringLiteral("  WHERE CEP.CEP LIKE :PREFIXO"), QStringLiteral(") CEPS")});
        // LIKE '%' matches any code that is not null, so the window starts with the full list; a
        // test narrows it with a value such as 79%.
        Q_Cep->paramByName(QStringLiteral("PREFIXO")).setAsString(QStringLiteral("%"));
        Q_Cep->setUpdateObject(Upd_Cep);
        DS_Cep = new DataSource(this, Q_Cep);
        Edit1 = new QLineEdit(this);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        DBGrid1 = new DbGrid(this);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->setDataSource(DS_Cep);
        DBGrid1->setReadOnly(true);
        using standins::gridColumn;
        DBGrid1->setColumns(
            {gridColumn(QStringLiteral("CEP"), QStringLiteral("Cep"), 90),
             gridColumn(QStringLiteral("LOGRADOURO"), QStringLiteral("Logradouro"), 280),
             gridColumn(QStringLiteral("CIDADE"), QStringLiteral("Cidade"), 160)});
        // Sorting by title depends on this hookup: the header click reaches the base's
        // OnCliqueTitulo only through it.
        DBGrid1->OnTitleClick = [this](DbGrid *g, int column) { OnCliqueTitulo(g, column); };
        clientLayout()->addWidget(Edit1);
        clientLayout()->addWidget(DBGrid1, 1);
        // Enter follows this order, so enterAlwaysMovesOn expects the focus to go from Edit1 to
        // DBGrid1.
        setTabOrder(Edit1, DBGrid1);
        B_Print->setEnabled(true);
        // Must be set before the window is shown, since the base opens this query at that point
        // and reports an error naming MainTable when it is null.
        MainTable = Q_Cep;
    }

    Query *Q_Cep;
    UpdateSql *Upd_Cep;
    DataSource *DS_Cep;
    QLineEdit *Edit1;
    DbGrid *DBGrid1;
};

class tst_EntryGrid2 : public WindowTest
{
    Q_OBJECT
public:
    tst_EntryGrid2() : WindowTest(OwnDatabase::PerFile) {}

private Q_SLOTS:
    // Qt Test runs the slots in the order declared here, and a slot ending in _data supplies the
    // rows for the test of the same name.
    void toolbarAndMenu();
    void commandsByPermission_data();
    void commandsByPermission();
    void titleClicksToggle();
    void titleClickOnAnotherQuery();
    void filterAppliesAndKeepsCriteria();
    void unchangedFilterDoesNothing_data();
    void unchangedFilterDoesNothing();
    void aplicaFiltroKeepsExtraCondition();
    void enterAlwaysMovesOn();
    void atualizaValueFields();
    void atualizaValueFieldsRestoresOnFailure();
    void printListing_data();
    void printListing();
    void destroyClosesMainTable();

private:
    void initCase() override;
    void cleanupCase() override;
    void initTest() override;
    void cleanupTest() override;
    F_Ceps *open(const QString &user = QStringLiteral("KOVAL"));
    QStringList tail(int n) const;
    QStringList ceps() const;
    static void clickTitle(QHeaderView *header, int section);

    // Owned by the test and deleted in cleanupTest(). It stays null in toolbarAndMenu, which
    // builds its own windows.
    F_Ceps *m_form = nullptr;
};

void tst_EntryGrid2::initCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // These are the users that tests later pass to Database1->attach(), so the connections are
    // made before the data module is created.
    for (const char *user : {"KOVAL", "AUXILIAR", "CONSULTA"})
        db().connect(QString::fromLatin1(user), QString::fromLatin1(user));
    DataModule_Library = new TDataModule_Library;
    standins::install();
}

void tst_EntryGrid2::cleanupCase()
{
    standins::uninstall();
    delete DataModule_Library;
    DataModule_Library = nullptr;
}

void tst_EntryGrid2::initTest()
{
    clearErrors();
    standins::reset();
}

// Runs even when a check made the test return early, so the form does not leak into the next test.
// Deleting a null m_form is harmless. The cursor is checked after the delete, which catches a wait
// cursor that was set and not restored.
void tst_EntryGrid2::cleanupTest()
{
    delete m_form;
    m_form = nullptr;
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// The user is attached before the form is built and shown, so that the commands reflect that
// user's permissions. A window that does not become active gives only a warning: QVERIFY returns
// without a value and cannot be used in a function that returns a pointer.
F_Ceps *tst_EntryGrid2::open(const QString &user)
{
    DataModule_Library->Database1->attach(user);
    m_form = new F_Ceps;
    m_form->show();
    if (!QTest::qWaitForWindowActive(m_form))
        qWarning("window not active");
    return m_form;
}

// After a title click the nine lines of Q_Cep have become twelve, so tail(2) starts at index 10
// and gives the marker line and the ORDER BY line.
QStringList tst_EntryGrid2::tail(int n) const
{
    const QStringList sql = m_form->Q_Cep->sql();
    return sql.mid(sql.size() - n);
}

// Takes column 0 of each row, which is CEP because the statement selects it first, and keeps the
// query's row order so that sorting can be checked.
QStringList tst_EntryGrid2::ceps() const
{
    QStringList out;
    for (const QStringList &r : standins::rows(m_form->Q_Cep))
        out << r.at(0);
    return out;
}

// Aims at the middle of the section, since a press near its edge could start a column resize
// instead of a click. A section 90 wide that begins at 0 is clicked at x = 45. The event goes to
// the viewport, where a header receives its mouse input.
void tst_EntryGrid2::clickTitle(QHeaderView *header, int section)
{
    const QPoint p(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                   header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, p);
}

void tst_EntryGrid2::toolbarAndMenu()
{
    TF_EntryGrid2 base;
    QVERIFY(base.keyPreview());
    QVERIFY(!base.B_Print->isEnabled()); // until a descendant enables it
    QCOMPARE(base.B_Sair->hint(), QStringLiteral("Fechar a tela"));
    // Controls this base must not have; the name doubles as the failure message.
    for (const char *absent : {"Template_Panel1", "B_Localiza", "B_Pesquisa_Principal",
                               "Q_Criterio_Filtro2", "Upd_Criterio"})
        QVERIFY2(!base.findChild<QObject *>(QString::fromLatin1(absent)), absent);
    QList<QWidget *> bar;
    // Listed in the expected order from left to right. The x positions are compared only after the
    // window is exposed, when the layout has placed the buttons.
    for (const char *name : {"B_Novo", "B_Altera", "B_Exclui", "Template_Separator2", "B_Filtro",
                             "B_Print", "Template_Separator3", "B_Sair"}) {
        auto *w = base.findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY2(w, name);
        bar << w;
    }
    // The base opens the descendant's query when shown.
    DataModule_Library->Database1->attach(QStringLiteral("KOVAL"));
    auto *rows = new Query(&base, DataModule_Library->Database1);
    rows->setSql(QStringList{QStringLiteral("select 1 a from dual")});
    base.MainTable = rows;
    base.show();
    QVERIFY(QTest::qWaitForWindowExposed(&base));
    for (int i = 1; i < bar.size(); ++i)
        QVERIFY2(bar.at(i)->x() > bar.at(i - 1)->x(), qPrintable(bar.at(i)->objectName()));

    // Separators are actions too, so N1, N2 and N3 appear in the list and their places are checked
    // along with the commands.
    QStringList names;
    for (QAction *a : base.PopupMenu1->actions())
        names << a->objectName();
    QCOMPARE(names, (QStringList{"Novo1", "Altera1", "Exclui1", "N1", "Filtro1", "Imprime1", "N2",
                                 "Sair1", "N3", "Permisses1"}));
    QCOMPARE(base.Permisses1->text(), QStringLiteral("Permissões"));
    base.Permisses1->trigger(); // no action
    QVERIFY(base.isVisible());
    base.close();
    QCOMPARE(errors().size(), 0);

    // Shown without a query to browse: a clear message, not a crash, and the window closes.
    TF_EntryGrid2 empty;
    // Announced before show(), because showing the window is what raises the error. The check that
    // follows retries, so the window may close from the event loop.
    expectError(QStringLiteral("MainTable"));
    empty.show();
    QTRY_VERIFY(!empty.isVisible());
    QCOMPARE(errors().size(), 1);
    QVERIFY(errors().first().contains("MainTable"));
    clearErrors();
}

void tst_EntryGrid2::commandsByPermission_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("novo");
    QTest::addColumn<QString>("altera");
    QTest::addColumn<bool>("exclui");

    // Altera differs from the other commands: a user without the right to change keeps the button
    // enabled, but it reads &Visualiza.
    QTest::newRow("KOVAL") << "KOVAL" << true << "&Altera" << true;
    QTest::newRow("AUXILIAR") << "AUXILIAR" << true << "&Altera" << false;
    QTest::newRow("CONSULTA") << "CONSULTA" << false << "&Visualiza" << false;
}

// Does not use open(), because PREFIXO has to change before show() opens the query. X% matches no
// code, which gives the empty result these checks need.
void tst_EntryGrid2::commandsByPermission()
{
    QFETCH(QString, user);
    QFETCH(bool, novo);
    QFETCH(QString, altera);
    QFETCH(bool, exclui);
    DataModule_Library->Database1->attach(user);
    m_form = new F_Ceps;
    // No rows: this base does not enable by the current row.
    m_form->Q_Cep->paramByName(QStringLiteral("PREFIXO")).setAsString(QStringLiteral("X%"));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QCOMPARE(errors(), QStringList());
    QVERIFY(m_form->Q_Cep->isActive());
    QVERIFY(m_form->Q_Cep->isEmpty());
    QCOMPARE(m_form->B_Novo->isEnabled(), novo);
    QCOMPARE(m_form->B_Altera->caption(), altera);
    QVERIFY(m_form->B_Altera->isEnabled());
    QCOMPARE(m_form->B_Exclui->isEnabled(), exclui);
    QCOMPARE(m_form->Novo1->isEnabled(), novo);
    QCOMPARE(m_form->Altera1->text(), altera);
    QCOMPARE(m_form->Exclui1->isEnabled(), exclui);
    QVERIFY(m_form->B_Print->isEnabled());
}

// The first click wraps the statement in SELECT * FROM ( ... ) X and appends a marker line and an
// ORDER BY line. Later clicks replace only the sort and do not wrap again, so the text stays at
// twelve lines however often a title is clicked.
void tst_EntryGrid2::titleClicksToggle()
{
    open();
    const QStringList original = m_form->Q_Cep->sql();
    // Sorted here because the statement has no ORDER BY of its own, so the order in which rows
    // first arrive proves nothing.
    QStringList ascending = ceps();
    ascending.sort();
    const QString first = ascending.first();
    const QString last = ascending.last();
    QHeaderView *header = m_form->DBGrid1->horizontalHeader();

    clickTitle(header, 0);
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    QStringList wrapped = original;
    wrapped.first().prepend("SELECT * FROM (");
    wrapped << ") X";
    QCOMPARE(m_form->Q_Cep->sql(), (wrapped + QStringList{"/* Clausula ORDER BY */",
                                                          "ORDER BY \"cep\" ASC /* ORDER ASC */"}));
    QCOMPARE(ceps().first(), first);
    QCOMPARE(m_form->ULTIMO_ORDER_BY_Filtro, QStringLiteral("\"cep\""));

    clickTitle(header, 0);
    QCOMPARE(m_form->Q_Cep->sql(),
             (wrapped +
              QStringList{"/* Clausula ORDER BY */", "ORDER BY \"cep\" DESC /* ORDER DESC */"}));
    QCOMPARE(ceps().first(), last);

    clickTitle(header, 0);
    QCOMPARE(tail(1), QStringList{"ORDER BY \"cep\" ASC /* ORDER ASC */"});
    QCOMPARE(ceps().first(), first);

    // The sort on cep was ascending at this point, yet the new column also starts ascending: the
    // direction turns round only when the same title is clicked again.
    clickTitle(header, 1);
    QCOMPARE(m_form->Q_Cep->sql(),
             (wrapped + QStringList{"/* Clausula ORDER BY */",
                                    "ORDER BY \"logradouro\" ASC /* ORDER ASC */"}));
    QCOMPARE(m_form->ULTIMO_ORDER_BY_Filtro, QStringLiteral("\"logradouro\""));
    // Rewriting the SQL must not lose the parameter value, or the reopened query would list other
    // rows.
    QCOMPARE(m_form->Q_Cep->paramByName("PREFIXO").value.toString(), QStringLiteral("%"));

    const QString dir = qEnvironmentVariable("KOVAL_SCREENSHOTS");
    // A picture is saved only when the variable names a folder; the short wait lets the last
    // repaint finish.
    if (!dir.isEmpty()) {
        QTest::qWait(50);
        m_form->grab().save(dir + "/entrygrid2.png");
    }
}

// When the filter works on a query other than the one in the grid, a title click still sorts the
// grid's query but leaves the remembered order alone, since that order belongs to the filter's
// query.
void tst_EntryGrid2::titleClickOnAnotherQuery()
{
    open();
    Query other(m_form, DataModule_Library->Database1);
    m_form->SetMaintableFiltro(&other);
    m_form->ULTIMO_ORDER_BY_Filtro = QStringLiteral("\"logradouro\"");
    clickTitle(m_form->DBGrid1->horizontalHeader(), 0);
    QCOMPARE(tail(1), QStringList{"ORDER BY \"cep\" ASC /* ORDER ASC */"});
    QCOMPARE(m_form->ULTIMO_ORDER_BY_Filtro, QStringLiteral("\"logradouro\""));
    // The form outlives the local query, so it must let go of the pointer before this function
    // returns.
    m_form->SetMaintableFiltro(nullptr);
}

// The dialog's answer replaces the whole statement, along with its parameters, condition and sort
// order. The test then checks that a title click and a second filter build on those kept values.
void tst_EntryGrid2::filterAppliesAndKeepsCriteria()
{
    open();
    const QString initial = m_form->GetSQLPrincipal();
    // GetSQLPrincipal() ends every line with a line break, the last one included, so a plain join
    // needs one more.
    QCOMPARE(initial, m_form->Q_Cep->sql().join('\n') + '\n');
    standins::Filtro &dialog = standins::filtro();
    dialog.result = "SELECT * FROM ( " + initial +
                    ") X where (CIDADE = 'MARABÁ') /* Clausula ORDER BY */ order by CEP desc";
    // Both limits must take effect: 68% arrives as a parameter and the city through the wrapped
    // condition. The four codes expected below come in descending order, as the dialog's statement
    // asks.
    dialog.parameters = {{QStringLiteral("68%"), QStringLiteral("PREFIXO"), ParamType::Text}};
    dialog.conditionOut = QStringLiteral("CIDADE = 'MARABÁ'");
    dialog.sortOut = QStringLiteral("\"CEP desc\"");
    m_form->B_Filtro->click();
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    QCOMPARE(dialog.created, 1);
    // One dialog created and none alive shows that the window destroys it once the answer has been
    // taken.
    QCOMPARE(dialog.alive, 0);
    QVERIFY(!dialog.oculto);
    QCOMPARE(dialog.sqlMainTable, initial);
    QCOMPARE(dialog.conditionIn, QString());
    QCOMPARE(dialog.sortIn, QString());
    QVERIFY(m_form->Q_Cep->isActive());
    QCOMPARE(m_form->Q_Cep->sqlText(), dialog.result);
    QCOMPARE(m_form->Q_Cep->paramByName("PREFIXO").value.toString(), QStringLiteral("68%"));
    QCOMPARE(ceps(), (QStringList{"68503-600", "68501-010", "68501-000", "68500-970"}));
    QCOMPARE(m_form->GetCriterioFiltro(), dialog.conditionOut);
    QCOMPARE(m_form->ULTIMO_ORDER_BY_Filtro, dialog.sortOut);
    // The next filter therefore wraps the original statement again instead of nesting around the
    // filtered one.
    QCOMPARE(m_form->GetSQLPrincipal(), initial); // the first statement stays the base

    // A title click on the filtered statement keeps the condition and tells the next filter.
    clickTitle(m_form->DBGrid1->horizontalHeader(), 0);
    QCOMPARE(tail(2),
             (QStringList{"/* Clausula ORDER BY */", "ORDER BY \"cep\" ASC /* ORDER ASC */"}));
    // The click cuts the text at the marker comment and puts the new sort on lines of its own. The
    // blank that stood before the marker remains, hence the space before the line break.
    QVERIFY(m_form->Q_Cep->sqlText().contains("where (CIDADE = 'MARABÁ') \n"));
    QCOMPARE(m_form->ULTIMO_ORDER_BY_Filtro, QStringLiteral("\"cep\""));
    dialog.result.clear(); // cancelled
    m_form->Filtro1->trigger();
    QCOMPARE(dialog.conditionIn, QStringLiteral("CIDADE = 'MARABÁ'"));
    // The sort handed in comes from the title click, which has replaced the dialog's earlier "CEP
    // desc".
    QCOMPARE(dialog.sortIn, QStringLiteral("\"cep\""));
    QCOMPARE(errors(), QStringList());
}

void tst_EntryGrid2::unchangedFilterDoesNothing_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("cancelled") << true;
    QTest::newRow("same text in other case") << false;
}

// An empty answer means cancelled, and an answer differing from the base statement only in letter
// case counts as unchanged. In both cases the query is not reopened, and the condition and sort
// the dialog offers are dropped.
void tst_EntryGrid2::unchangedFilterDoesNothing()
{
    QFETCH(bool, cancelled);
    open();
    int opens = 0;
    // Connected after open(), so the opening caused by showing the window is not counted and zero
    // is the right result.
    connect(m_form->Q_Cep, &Query::opened, this, [&] { ++opens; });
    standins::Filtro &dialog = standins::filtro();
    if (!cancelled)
        dialog.result = m_form->GetSQLPrincipal().toLower();
    dialog.conditionOut = QStringLiteral("CEP LIKE '6%'");
    dialog.sortOut = QStringLiteral("CEP");
    m_form->B_Filtro->click();
    QCOMPARE(dialog.created, 1);
    QCOMPARE(dialog.alive, 0);
    QCOMPARE(opens, 0);
    QCOMPARE(m_form->GetCriterioFiltro(), QString());
    QCOMPARE(m_form->ULTIMO_ORDER_BY_Filtro, QString());
    QVERIFY(m_form->Q_Cep->isActive());
}

// AplicaFiltro() runs the same dialog with oculto set, passes it the extra condition and keeps
// that in ULTIMA_CONDICAO_EXTRA for later filters.
void tst_EntryGrid2::aplicaFiltroKeepsExtraCondition()
{
    open();
    const QString initial = m_form->GetSQLPrincipal();
    standins::Filtro &dialog = standins::filtro();
    const QString extra = QStringLiteral("CIDADE = 'REDENÇÃO'");
    dialog.result = "SELECT * FROM ( " + initial + ") X where (" + extra + ")";
    m_form->AplicaFiltro(extra);
    QVERIFY(dialog.oculto);
    QCOMPARE(dialog.extraIn, extra);
    QCOMPARE(m_form->ULTIMA_CONDICAO_EXTRA, extra);
    QStringList found = ceps();
    // The filtered statement has no ORDER BY, so the codes are sorted before they are compared.
    found.sort();
    QCOMPARE(found, (QStringList{"68550-000", "68552-000"}));

    // The filter command hands the kept extra condition in, and a change made there does not
    // replace it.
    dialog.result =
        "SELECT * FROM ( " + initial + ") X where (CEP LIKE '6855%') AND (" + extra + ")";
    m_form->B_Filtro->click();
    QVERIFY(!dialog.oculto);
    QCOMPARE(dialog.extraIn, extra);
    QCOMPARE(m_form->ULTIMA_CONDICAO_EXTRA, extra);
    QCOMPARE(errors(), QStringList());
}

void tst_EntryGrid2::enterAlwaysMovesOn()
{
    open();
    m_form->Edit1->setFocus();
    QTest::keyClick(m_form->Edit1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_form->DBGrid1);
    // In the grid too: no column stepping, the focus moves on.
    m_form->DBGrid1->setSelectedColumn(1);
    // Column 1 is selected beforehand so that a step to the next column would show up as 2.
    QTest::keyClick(m_form->DBGrid1, Qt::Key_Return);
    QCOMPARE(m_form->DBGrid1->selectedColumn(), 1);
    QVERIFY(QApplication::focusWidget() != m_form->DBGrid1);
}

// AtualizaValueFields() reads the current row again, found by the given key field, and puts the
// fresh values in the loaded row. The result must look like a row just fetched: browse state, no
// pending update, and old values equal to the new ones.
void tst_EntryGrid2::atualizaValueFields()
{
    open();
    Query *q = m_form->Q_Cep;
    m_form->Q_Cep->paramByName(QStringLiteral("PREFIXO")).setAsString(QStringLiteral("79%"));
    // The new prefix takes effect only when the query is opened again.
    q->close();
    q->open();
    QVERIFY(q->locate(QStringLiteral("CEP"), QStringLiteral("79002-970")));
    // BAIRRO is not in the query's select list, so it is read straight from the table, to be
    // compared after the refresh.
    const QString bairro =
        db().exec("select bairro from koval_fin.cep where cep = '79002-970'").toString();
    db().exec("update koval_fin.cep set logradouro = 'RODOVIA MS-010, KM 26' "
               "where cep = '79002-970'");
    // Whatever the update object would send must not be sent.
    const QStringList modify{QStringLiteral("update KOVAL_FIN.CEP set BAIRRO = 'ESCRITO'"),
                             QStringLiteral(" where CEP = :OLD_CEP")};
    // Acts as a tripwire: if the refresh sent this statement, BAIRRO would become ESCRITO and the
    // later comparison with bairro would fail.
    m_form->Upd_Cep->setModifySql(modify);

    m_form->AtualizaValueFields(QStringLiteral("CEP"));
    QCOMPARE(q->fieldByName(QStringLiteral("LOGRADOURO"))->asString(),
             QStringLiteral("RODOVIA MS-010, KM 26"));
    QCOMPARE(q->fieldByName(QStringLiteral("CEP"))->asString(), QStringLiteral("79002-970"));
    QCOMPARE(q->state(), DataSetState::Browse);
    QVERIFY(!q->updatesPending());
    QCOMPARE(q->fieldByName(QStringLiteral("LOGRADOURO"))->oldValue().toString(),
             QStringLiteral("RODOVIA MS-010, KM 26"));
    // The update object must come back with its own statement, or the next real edit would not be
    // written as the form intends.
    QCOMPARE(m_form->Upd_Cep->modifySql(), modify);
    QCOMPARE(db().exec("select bairro from koval_fin.cep where cep = '79002-970'").toString(),
             bairro);
    QCOMPARE(DataModule_Library->Database1->inTransaction(), false);

    // A row gone from the database leaves the list as it was.
    db().exec("delete from koval_fin.cep where cep = '79800-000'");
    // The row is still found because the query holds the rows it loaded before the delete. This
    // test does not put the row back, so a later test must not count on it.
    QVERIFY(q->locate(QStringLiteral("CEP"), QStringLiteral("79800-000")));
    const QString before = q->fieldByName(QStringLiteral("LOGRADOURO"))->asString();
    m_form->AtualizaValueFields(QStringLiteral("CEP"));
    QCOMPARE(q->fieldByName(QStringLiteral("LOGRADOURO"))->asString(), before);
    QCOMPARE(q->state(), DataSetState::Browse);
    QCOMPARE(errors(), QStringList());
}

// The refresh passes through a post, so a BeforePost that throws interrupts it midway. The error
// must reach the caller, and the update object must have its statement back all the same.
void tst_EntryGrid2::atualizaValueFieldsRestoresOnFailure()
{
    open();
    Query *q = m_form->Q_Cep;
    const QStringList modify = m_form->Upd_Cep->modifySql();
    q->BeforePost = [](Query *) { throw Error(QStringLiteral("recusado")); };
    QVERIFY_THROWS_EXCEPTION(Error, m_form->AtualizaValueFields(QStringLiteral("CEP")));
    QCOMPARE(m_form->Upd_Cep->modifySql(), modify);
    // The hook is removed and the unfinished edit cancelled, so that neither is left when
    // cleanupTest() deletes the form.
    q->BeforePost = nullptr;
    q->cancel();
}

// The expected calls give the listing used, the class and name of the grid passed to it, the title
// and the preview. With no grid set, nothing is printed and no error is raised.
void tst_EntryGrid2::printListing_data()
{
    QTest::addColumn<QString>("grids");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("none") << "" << QStringList{};
    QTest::newRow("plain grid: older listing")
        << "grid" << QStringList{"Listagem:DbGrid:DBGrid1", "title:Listagem Cep", "preview"};
    QTest::newRow("table view: current listing")
        << "view" << QStringList{"Listagem5:GridView:cxGridTV", "title:Listagem Cep", "preview"};
    QTest::newRow("banded view: current listing")
        << "banded"
        << QStringList{"Listagem5:BandedGridView:cxGridBandTV", "title:Listagem Cep", "preview"};
}

void tst_EntryGrid2::printListing()
{
    QFETCH(QString, grids);
    QFETCH(QStringList, calls);
    open();
    // The title stays Portuguese in this base.
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(3);
    // Each data row sets at most one of Grid, cxGridTV and cxGridBandTV, and that pointer decides
    // which listing is used.
    if (grids == "grid")
        m_form->Grid = m_form->DBGrid1;
    if (grids == "view") {
        m_form->cxGridTV = new GridView(m_form);
        m_form->cxGridTV->setObjectName("cxGridTV");
    }
    if (grids == "banded") {
        m_form->cxGridBandTV = new BandedGridView(m_form);
        m_form->cxGridBandTV->setObjectName("cxGridBandTV");
    }
    m_form->Imprime1->trigger();
    // Set back before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the shared data module in the other language for later tests.
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(1);
    QCOMPARE(standins::listing().calls, calls);
    QCOMPARE(standins::listing().alive, 0);
    QCOMPARE(errors(), QStringList());
}

// The exit button only hides the window; the query stays open until the form is destroyed.
void tst_EntryGrid2::destroyClosesMainTable()
{
    open();
    bool closed = false;
    connect(m_form->Q_Cep, &Query::closed, this, [&] { closed = true; });
    m_form->B_Sair->click();
    QVERIFY(!m_form->isVisible());
    QVERIFY(!closed);
    delete m_form;
    // Cleared at once so that cleanupTest() does not delete the form a second time.
    m_form = nullptr;
    QVERIFY(closed);
}

// The test class is declared in a .cpp file, so its moc output has to be included after it;
// without that the Q_OBJECT members would have no definition.
QTEST_MAIN(tst_EntryGrid2)
#include "tst_entrygrid2.moc"
