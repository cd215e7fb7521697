#include "entrygridstandins.h"
#include "windowtest.h"
#include "framework/entrygrid5.h"
#include "framework/speedbutton.h"
#include "framework/toolbar.h"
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
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

// A small register over a table of cattle lots, built on the browse base the way the
// register's windows are.
class F_Lotes : public TF_EntryGrid5
{
public:
    // The statement is only stored here, not opened: open() still has to bind UF between
    // construction and show(), and the failed-open test has to announce its error before the
    // window is shown.
    explicit F_Lotes(const QStringList &sql = defaultSql())
    {
        setObjectName(QStringLiteral("F_Lotes"));
        setWindowTitle(QStringLiteral("Lotes de Gado"));
        resize(720, 360);
        Panel1 = new QWidget(this);
        Panel1->setObjectName(QStringLiteral("Panel1"));
        Panel1->setFixedHeight(42);
        auto *row = new QHBoxLayout(Panel1);
        Edit1 = new QLineEdit(Panel1);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        Edit2 = new QLineEdit(Panel1);
        Edit2->setObjectName(QStringLiteral("Edit2"));
        row->addWidget(Edit1);
        row->addWidget(Edit2);
        row->addStretch(1);
        DBGrid1 = new DbGrid(this);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        // DS_MainTable belongs to the base, whose constructor has already run by now, so the grid
        // can be bound to it at once.
        DBGrid1->setDataSource(DS_MainTable);
        DBGrid1->setReadOnly(true);
        using standins::gridColumn;
        // The order matters to the tests, which name a column by its index: 0 Código, 1 Descrição,
        // 2 Peso, 3 UF. The names must also match the quoted aliases in defaultSql(), since a
        // title click sorts by the column name in quotes.
        DBGrid1->setColumns(
            {gridColumn(QStringLiteral("Código"), {}, 70),
             gridColumn(QStringLiteral("Descrição"), {}, 260),
             gridColumn(QStringLiteral("Peso"), {}, 90, Qt::AlignRight | Qt::AlignVCenter),
             gridColumn(QStringLiteral("UF"), {}, 40)});
        // The grid only reports the click; the base's CliqueTitulo() rewrites the statement.
        // Without this line the title tests would find the SQL unchanged.
        DBGrid1->OnTitleClick = [this](DbGrid *g, int column) { CliqueTitulo(g, column); };
        clientLayout()->addWidget(Panel1);
        clientLayout()->addWidget(DBGrid1, 1);
        // The Enter key tests walk this chain, Edit1 to Edit2 to DBGrid1, so a change here changes
        // where they expect the focus.
        setTabOrder(Edit1, Edit2);
        setTabOrder(Edit2, DBGrid1);
        MainTable->setSql(sql);
        // Stands for opening a detail window: the entry in the log is all that
        // menuFollowsButtons() needs to see that the handler ran.
        B_Novo->OnClick = [this] { log << QStringLiteral("novo"); };
    }

    // The inner select is wrapped in an outer one so that WHERE and ORDER BY lines can be added
    // after the last line and refer to the quoted aliases. With UF null, NVL turns the condition
    // into L.UF = L.UF and all five lots come back; with 'PA' only lots 1 and 4 do. A row whose
    // own UF is null matches in neither case.
    static QStringList defaultSql()
    {
        return {QStringLiteral("SELECT * FROM("),
                QStringLiteral("SELECT /*PRG# 9001*/ L.ID_LOTE \"Código\","),
                QStringLiteral("       L.DESCRICAO \"Descrição\","),
                QStringLiteral("       L.PESO \"Peso\","),
                QStringLiteral("       L.UF \"UF\""),
                QStringLiteral("  FROM T_LOTE L"),
                QStringLiteral(" WHERE L.UF = NVL(:UF, L.UF)"),
                QStringLiteral(" ORDER BY L.ID_LOTE"),
                QStringLiteral(") LOTES")};
    }

    // Calls the base first and logs afterwards, so the entry shows where the focus is once the
    // base has done its work. A dash means that no widget of the window holds it; logging first
    // would record the edit the user was in.
    void B_LocalizaClick(QObject *Sender) override
    {
        TF_EntryGrid5::B_LocalizaClick(Sender);
        log << QStringLiteral("localiza:%1")
                   .arg(focusWidget() ? focusWidget()->objectName() : QStringLiteral("-"));
    }

    // Lets the test class, which does not derive from the window, read the base's flag.
    bool noDelete() const { return NO_Delete; }

    // The widgets are Qt children of the window and go with it, so no test deletes them.
    QWidget *Panel1;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    DbGrid *DBGrid1;
    // Handlers append here in the order they run. Tests compare the whole list, so an extra call
    // fails them just as a missing one does.
    QStringList log;
};

// Holds the one window under test and the helpers around it. Functions ending in _data supply the
// rows for the test of the same name, which Qt Test runs once per row.
class tst_EntryGrid5 : public WindowTest
{
    Q_OBJECT
public:
    tst_EntryGrid5() : WindowTest(OwnDatabase::PerFile) {}

private Q_SLOTS:
    void toolbarAndMenu();
    void commandsByPermission_data();
    void commandsByPermission();
    void enablingFollowsRows();
    void noDeleteNeverEnablesDelete();
    void titleClicks();
    void titleClickKeepsFilter();
    void whereMarkerNotDoubled();
    void failedSortRestoresCursor();
    void toolkitViewSortsByFocusedColumn();
    void filterCriteriaKeptWhileOpen();
    void failingFilterDialogIsFreed();
    void printListing_data();
    void printListing();
    void languages_data();
    void languages();
    void menuFollowsButtons();
    void enterKey();
    void enterKeyWithKeyPreview();
    void localizaFinishesTheEdit();
    void closeAndDestroy();
    void failedOpenClosesTheWindow_data();
    void failedOpenClosesTheWindow();

private:
    void initCase() override;
    void cleanupCase() override;
    void initTest() override;
    void cleanupTest() override;
    F_Lotes *open(const QString &user = QStringLiteral("KOVAL"), const QVariant &uf = {},
                  const QStringList &sql = F_Lotes::defaultSql());
    QStringList tail(int n) const;
    static void clickTitle(QHeaderView *header, int section);
    QList<int> codes() const;

    // Owned by the test class and deleted in cleanupTest(). A test that deletes the window itself
    // must set this to null or give it a new window, otherwise it would be deleted twice.
    F_Lotes *m_form = nullptr;
};

// Order counts here: the table exists before rights are granted on it, and the data module exists
// before any test, because open() attaches users through its Database1.
void tst_EntryGrid5::initCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    db().exec(QStringLiteral("create table public.t_lote (id_lote bigint primary key, "
                              "descricao varchar(40), peso numeric(10,2), uf varchar(2))"));
    // The weights are out of step with the codes, so a sort shows: by Peso the codes run 2, 4, 3,
    // 1, 5 (380, 390, 410, 450.5, 500). Two lots share PA to give the filter more than one row,
    // and the doubled quote stores D'ÁGUA BRANCA for the quoting check. Changing a row here means
    // changing the expected lists in the tests.
    db().exec(QStringLiteral("insert into public.t_lote values (1, 'NELORE MACHO', 450.5, 'PA'), "
                              "(2, 'ANGUS FÊMEA', 380, 'MT'), (3, 'GIR LEITEIRO', 410, 'GO'), "
                              "(4, 'D''ÁGUA BRANCA', 390, 'PA'), (5, 'BRANGUS', 500, 'MS')"));
    db().exec(QStringLiteral("grant select, insert, update, delete on public.t_lote to "
                              "\"KOVAL_USER\""));
    // These are the users named in the permission tests; open() later picks one of them by name
    // with attach().
    for (const char *user : {"KOVAL", "AUXILIAR", "CONSULTA"})
        db().connect(QString::fromLatin1(user), QString::fromLatin1(user));
    DataModule_Library = new TDataModule_Library;
    standins::install();
}

void tst_EntryGrid5::cleanupCase()
{
    standins::uninstall();
    delete DataModule_Library;
    DataModule_Library = nullptr;
}

void tst_EntryGrid5::initTest()
{
    clearErrors();
    standins::reset();
}

void tst_EntryGrid5::cleanupTest()
{
    // Deleting null does nothing, so this also suits a test that has already deleted its window
    // and cleared the pointer.
    delete m_form;
    m_form = nullptr;
    // printListing() and languages() leave the dispatcher on 2 or 3, and a window opened
    // afterwards would start in that language and fail the Portuguese captions.
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(1);
    // Run after every test, so an override cursor left behind by any command fails the test that
    // caused it.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// The user is attached before the window is built and UF is bound before it is shown, because
// showing it is what reads the list. An empty QVariant leaves all lots listed, while 'XX' matches
// no lot and gives an empty list.
F_Lotes *tst_EntryGrid5::open(const QString &user, const QVariant &uf, const QStringList &sql)
{
    DataModule_Library->Database1->attach(user);
    m_form = new F_Lotes(sql);
    m_form->MainTable->paramByName(QStringLiteral("UF")).setAsString(uf);
    m_form->show();
    // Missing activation only warns, so tests that do not depend on the focus can still pass. If a
    // key or focus test fails, look for this warning first.
    if (!QTest::qWaitForWindowActive(m_form))
        qWarning("window not active");
    return m_form;
}

// Returns the last n lines of the current statement, where the filter and sort lines are added. n
// must not exceed the number of lines.
QStringList tst_EntryGrid5::tail(int n) const
{
    return m_form->MainTable->sql().mid(m_form->MainTable->sql().size() - n);
}

// Aims at the middle of the section, away from the edges where a drag would resize it: a section
// starting at 70 and 260 wide is clicked at x 200. The click goes to the viewport because a
// QHeaderView is a scroll area and takes its mouse events there. The section has to be laid out
// and in view.
void tst_EntryGrid5::clickTitle(QHeaderView *header, int section)
{
    const QPoint p(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                   header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, p);
}

// Reads the first column, Código, of each row in query order, so a single comparison checks both
// which lots are listed and how they are sorted.
QList<int> tst_EntryGrid5::codes() const
{
    QList<int> out;
    for (const QStringList &r : standins::rows(m_form->MainTable))
        out << r.at(0).toInt();
    return out;
}

void tst_EntryGrid5::toolbarAndMenu()
{
    open();
    struct Button
    {
        const char *name, *caption, *hint;
    };
    const Button buttons[] = {
        {"B_Novo", "&Novo", "Cria um novo registro"},
        {"B_Altera", "&Altera", "Altera o registro corrente"},
        {"B_Exclui", "&Exclui", "Exclui o registro corrente"},
        {"B_Localiza", "&Localiza", "Localiza um registro"},
        {"B_Filtro", "&Filtro", "Filtra os dados"},
        {"B_Print", "&Imprime", "Imprime relatório de conferência"},
        {"B_Sair", "&Sair", "Fechar a janela"},
    };
    // Starts below zero so that a first button at x 0 still passes the comparison.
    int x = -1;
    for (const Button &b : buttons) {
        auto *button = m_form->findChild<SpeedButton *>(QString::fromLatin1(b.name));
        QVERIFY2(button, b.name);
        QCOMPARE(button->caption(), QString::fromUtf8(b.caption));
        QCOMPARE(button->hint(), QString::fromUtf8(b.hint));
        QVERIFY2(button->isVisible(), b.name);
        QVERIFY2(button->x() > x, b.name); // left to right in this order
        x = button->x();
        QCOMPARE(button->parentWidget(), m_form->findChild<QWidget *>("ToolBar1"));
    }
    // isHidden() is true only for a widget that is itself hidden, not for one merely inside an
    // invisible parent, so this checks the button's own state.
    QVERIFY(m_form->findChild<SpeedButton *>("B_Pesquisa_Principal")->isHidden());
    QCOMPARE(m_form->findChild<SpeedButton *>("B_Pesquisa_Principal")->caption(), "&Pesquisa");
    for (const char *name : {"Template_Panel1", "Panel_ToolBar", "Panel_TopToolBar", "Bevel_Panel",
                             "Template_Separator1", "Template_Separator2", "Template_Separator3"})
        QVERIFY2(m_form->findChild<QWidget *>(QString::fromLatin1(name)), name);
    QCOMPARE(m_form->findChild<QWidget *>("Template_Panel1")->height(), 41);
    QCOMPARE(m_form->findChild<QWidget *>("Panel_ToolBar")->height(), 37);
    for (const char *name : {"MainTable", "Q_Criterio_Filtro2"})
        QVERIFY2(m_form->findChild<Query *>(QString::fromLatin1(name)), name);
    QVERIFY(m_form->findChild<DataSource *>("DS_MainTable"));
    QVERIFY(m_form->findChild<UpdateSql *>("UPD_MainTable"));
    QCOMPARE(m_form->findChild<UpdateSql *>("Upd_Criterio")->modifySql(),
             QStringList{"/* inserido para permitir alterar */"});
    // The kept criteria start empty, with the filter dialog's columns.
    Query *criteria = m_form->Q_Criterio_Filtro2;
    QVERIFY(criteria->isActive());
    QVERIFY(criteria->isEmpty());
    QStringList columns;
    for (Field *f : criteria->fields())
        columns << f->fieldName();
    QCOMPARE(columns, (QStringList{"CONECTOR", "CAMPO", "OPERADOR", "VALOR1", "VALOR2"}));
    // Passes if the CAMPO field reports no size (zero or less) or exactly 30; any other length
    // fails.
    QCOMPARE(criteria->field(1)->size() <= 0 || criteria->field(1)->size() == 30, true);

    auto *menu = m_form->findChild<QMenu *>("PopupMenu1");
    QVERIFY(menu);
    // N1 and N2 add an empty caption and an empty shortcut, which keeps the three lists in step:
    // position 4 is Filtro1, "&Filtro" and "Ctrl+F".
    QStringList names, captions, shortcuts;
    for (QAction *a : menu->actions()) {
        names << a->objectName();
        captions << a->text();
        shortcuts << a->shortcut().toString();
        QVERIFY(m_form->actions().contains(a)); // the shortcut works anywhere in the window
    }
    QCOMPARE(names, (QStringList{"Novo1", "Altera1", "Exclui1", "N1", "Filtro1", "Imprime1", "N2",
                                 "Sair1"}));
    QCOMPARE(captions,
             (QStringList{"&Novo", "&Altera", "&Exclui", "", "&Filtro", "&Imprime", "", "&Sair"}));
    QCOMPARE(shortcuts,
             (QStringList{"Ins", "Alt+Return", "Ctrl+Del", "", "Ctrl+F", "Ctrl+P", "", "Alt+F4"}));
}

// The flags cross two things, the user's rights and whether any row is listed. In the uf column an
// empty text means no restriction and 'XX' means an empty list.
void tst_EntryGrid5::commandsByPermission_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("uf");
    QTest::addColumn<bool>("novo");
    QTest::addColumn<bool>("altera");
    QTest::addColumn<bool>("exclui");
    QTest::addColumn<bool>("print");

    QTest::newRow("KOVAL, rows") << "KOVAL"
                                 << "" << true << true << true << true;
    QTest::newRow("KOVAL, no rows") << "KOVAL"
                                    << "XX" << true << false << false << false;
    // Without the right to delete, B_Exclui is never enabled.
    QTest::newRow("AUXILIAR, rows") << "AUXILIAR"
                                    << "" << true << true << false << true;
    // Without the right to change, B_Altera stays: the detail window opens read only.
    QTest::newRow("CONSULTA, rows") << "CONSULTA"
                                    << "" << false << true << false << true;
    QTest::newRow("CONSULTA, no rows") << "CONSULTA"
                                       << "XX" << false << false << false << false;
}

// Each flag is checked on the button and on its menu item, so the two cannot drift apart. Filtro,
// Localiza and Sair must stay enabled in every row of the data, with or without lots.
void tst_EntryGrid5::commandsByPermission()
{
    QFETCH(QString, user);
    QFETCH(QString, uf);
    QFETCH(bool, novo);
    QFETCH(bool, altera);
    QFETCH(bool, exclui);
    QFETCH(bool, print);
    // An empty text is turned into a null value here; NVL needs a null to fall back to the row's
    // own UF.
    open(user, uf.isEmpty() ? QVariant() : QVariant(uf));
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    QCOMPARE(m_form->B_Novo->isEnabled(), novo);
    QCOMPARE(m_form->B_Altera->isEnabled(), altera);
    QCOMPARE(m_form->B_Exclui->isEnabled(), exclui);
    QCOMPARE(m_form->B_Print->isEnabled(), print);
    QCOMPARE(m_form->Novo1->isEnabled(), novo);
    QCOMPARE(m_form->Altera1->isEnabled(), altera);
    QCOMPARE(m_form->Exclui1->isEnabled(), exclui);
    QCOMPARE(m_form->Imprime1->isEnabled(), print);
    QVERIFY(m_form->Filtro1->isEnabled());
    QVERIFY(m_form->Sair1->isEnabled());
    QVERIFY(m_form->B_Localiza->isEnabled());
    QVERIFY(m_form->B_Filtro->isEnabled());
}

// Starts from an empty list and changes the rows through MainTable itself, without reopening it,
// to show that the commands follow the query's own changes.
void tst_EntryGrid5::enablingFollowsRows()
{
    open(QStringLiteral("KOVAL"), QStringLiteral("XX"));
    // A hidden button is never touched.
    m_form->B_Print->setEnabled(false);
    // Disabled first and then hidden, so that if the base did touch hidden buttons, the post below
    // would enable it and the checks on B_Print and Imprime1 would fail.
    m_form->B_Print->hide();
    QVERIFY(!m_form->B_Altera->isEnabled());
    QVERIFY(!m_form->Altera1->isEnabled());

    // The first row posted (as the detail window does on this query) enables the commands.
    Query *q = m_form->MainTable;
    q->append();
    q->fieldByName(QStringLiteral("Código"))->setValue(9);
    q->fieldByName(QStringLiteral("Descrição"))->setValue(QStringLiteral("NOVO LOTE"));
    QVERIFY(!m_form->B_Altera->isEnabled()); // not before it is posted
    // The appended row counts only from here on; while it is still being edited the commands stay
    // off.
    q->post();
    QVERIFY(m_form->B_Altera->isEnabled());
    QVERIFY(m_form->B_Exclui->isEnabled());
    QVERIFY(m_form->Altera1->isEnabled());
    QVERIFY(m_form->Exclui1->isEnabled());
    QVERIFY(!m_form->B_Print->isEnabled());
    QVERIFY(!m_form->Imprime1->isEnabled());

    // Deleting the last row disables them again.
    q->deleteRecord();
    QVERIFY(!m_form->B_Altera->isEnabled());
    QVERIFY(!m_form->B_Exclui->isEnabled());
    QVERIFY(!m_form->Altera1->isEnabled());
    QVERIFY(!m_form->Exclui1->isEnabled());
    // B_Novo depends on the user's rights and not on the rows, so it survives the empty list.
    QVERIFY(m_form->B_Novo->isEnabled());
}

// Tries both ways in which rows can appear, a post on an empty list and a fresh read, because each
// one enables the other commands and must still leave B_Exclui alone.
void tst_EntryGrid5::noDeleteNeverEnablesDelete()
{
    open(QStringLiteral("AUXILIAR"), QStringLiteral("XX"));
    QVERIFY(m_form->noDelete());
    QVERIFY(!m_form->B_Exclui->isEnabled());
    Query *q = m_form->MainTable;
    q->append();
    q->fieldByName(QStringLiteral("Código"))->setValue(9);
    q->post();
    QVERIFY(m_form->B_Altera->isEnabled());
    QVERIFY(m_form->B_Print->isEnabled());
    QVERIFY(!m_form->B_Exclui->isEnabled());
    QVERIFY(!m_form->Exclui1->isEnabled());
    // Nor when the list is read again with rows.
    m_form->MainTable->paramByName(QStringLiteral("UF")).clear();
    // The cleared parameter takes effect only when the statement is run again, hence the close and
    // open.
    m_form->MainTable->close();
    m_form->MainTable->open();
    QVERIFY(!m_form->B_Exclui->isEnabled());
    QVERIFY(m_form->B_Altera->isEnabled());
}

// The first click adds three lines: the WHERE marker, the ORDER BY marker and the sort itself.
// Later clicks must replace only the sort, so the statement stays at its original size plus three.
void tst_EntryGrid5::titleClicks()
{
    open(QStringLiteral("KOVAL"));
    const QStringList original = m_form->MainTable->sql();
    QHeaderView *header = m_form->DBGrid1->horizontalHeader();

    clickTitle(header, 2); // Peso
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    QCOMPARE(m_form->MainTable->sql(),
             (original +
              QStringList{"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"Peso\""}));
    // By ascending weight: 380, 390, 410, 450.5, 500.
    QCOMPARE(codes(), (QList<int>{2, 4, 3, 1, 5}));
    QVERIFY(m_form->MainTable->isActive());
    QVERIFY(m_form->B_Altera->isEnabled());

    // The same title again: still one of each marker, still ascending.
    clickTitle(header, 2);
    QCOMPARE(m_form->MainTable->sql().size(), original.size() + 3);
    QCOMPARE(m_form->MainTable->sql().count("/* Clausula WHERE */"), 1);
    QCOMPARE(m_form->MainTable->sql().count("/* Clausula ORDER BY */"), 1);
    QCOMPARE(tail(1), QStringList{"ORDER BY \"Peso\""});
    QCOMPARE(codes(), (QList<int>{2, 4, 3, 1, 5}));

    // Another title replaces the sort; the statement's parameter keeps its value.
    m_form->MainTable->paramByName(QStringLiteral("UF")).setAsString(QStringLiteral("PA"));
    clickTitle(header, 1); // Descrição
    QCOMPARE(m_form->MainTable->sql(),
             (original + QStringList{"/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                     "ORDER BY \"Descrição\""}));
    // The click reads the list again, so the new UF applies without an explicit reopen. Of the two
    // PA lots, D'ÁGUA BRANCA (4) comes before NELORE MACHO (1).
    QCOMPARE(codes(), (QList<int>{4, 1}));
    QCOMPARE(errors(), QStringList());

    // Set KOVAL_SCREENSHOTS to a folder to look at the window.
    const QString dir = qEnvironmentVariable("KOVAL_SCREENSHOTS");
    // Skipped unless the variable is set. UF is cleared first so that the picture shows all the
    // lots, not just the two from PA.
    if (!dir.isEmpty()) {
        m_form->MainTable->paramByName(QStringLiteral("UF")).clear();
        m_form->MainTable->close();
        m_form->MainTable->open();
        QTest::qWait(50);
        m_form->grab().save(dir + "/entrygrid5.png");
    }
}

void tst_EntryGrid5::titleClickKeepsFilter()
{
    open(QStringLiteral("KOVAL"));
    standins::filtro2().addRows = {{"E", "UF", "IGUAL", "PA", ""}};
    m_form->B_Filtro->click();
    QCOMPARE(codes(), (QList<int>{1, 4}));

    clickTitle(m_form->DBGrid1->horizontalHeader(), 2); // Peso
    // The filter lines belong between the two markers. The sort has to go after them, since SQL
    // does not accept a WHERE behind an ORDER BY.
    QCOMPARE(tail(5), (QStringList{"/* Clausula WHERE */", "WHERE ", "  \"UF\" = 'PA'",
                                   "/* Clausula ORDER BY */", "ORDER BY \"Peso\""}));
    // Both filters and sorts: the PA lots by weight are 4 (390) and then 1 (450.5), the reverse of
    // the order seen before the click.
    QCOMPARE(codes(), (QList<int>{4, 1}));

    // A new filter keeps the sort after it; a value with a quote stays a literal.
    standins::filtro2().clearRows = true;
    // With clearRows set the kept PA row goes away first, so the statement holds one condition and
    // not two. The quote in the value must come out doubled in the SQL, or it would end the
    // literal early.
    standins::filtro2().addRows = {{"E", "Descrição", "IGUAL", "D'ÁGUA BRANCA", ""}};
    m_form->B_Filtro->click();
    QCOMPARE(tail(5),
             (QStringList{"/* Clausula WHERE */", "WHERE ", "  \"Descrição\" = 'D''ÁGUA BRANCA'",
                          "/* Clausula ORDER BY */", "ORDER BY \"Peso\""}));
    QCOMPARE(codes(), QList<int>{4});

    clickTitle(m_form->DBGrid1->horizontalHeader(), 0);
    // Sorting a filtered list must reuse the existing marker; a second one would leave two places
    // where a filter could go.
    QCOMPARE(m_form->MainTable->sql().count("/* Clausula WHERE */"), 1);
    QCOMPARE(tail(3), (QStringList{"  \"Descrição\" = 'D''ÁGUA BRANCA'", "/* Clausula ORDER BY */",
                                   "ORDER BY \"Código\""}));
    QCOMPARE(errors(), QStringList());
}

// The statement arrives with its own WHERE marker, so the click on UF may add only the ORDER BY
// marker and the sort line.
void tst_EntryGrid5::whereMarkerNotDoubled()
{
    QStringList sql = F_Lotes::defaultSql();
    sql << "/* Clausula WHERE */";
    open(QStringLiteral("KOVAL"), {}, sql);
    clickTitle(m_form->DBGrid1->horizontalHeader(), 3);
    QCOMPARE(m_form->MainTable->sql(),
             (sql + QStringList{"/* Clausula ORDER BY */", "ORDER BY \"UF\""}));
    QCOMPARE(errors(), QStringList());
}

// The database rejects the sort while the list is being read again. The user must get exactly one
// message, and the cursor must be back to normal despite the error.
void tst_EntryGrid5::failedSortRestoresCursor()
{
    open(QStringLiteral("KOVAL"));
    // A grid column over a name the outer select does not have.
    m_form->DBGrid1->addColumn(
        standins::gridColumn(QStringLiteral("INEXISTENTE"), QStringLiteral("Inexistente"), 80));
    // Announced before the click that raises it, as the other tests with a deliberate error do.
    expectError(QStringLiteral("INEXISTENTE"));
    clickTitle(m_form->DBGrid1->horizontalHeader(), 4);
    QCOMPARE(errors().size(), 1);
    QVERIFY2(errors().first().contains("INEXISTENTE"), qPrintable(errors().first()));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // The rejected sort line stays in the statement; the failure does not bring the earlier text
    // back.
    QCOMPARE(tail(1), QStringList{"ORDER BY \"INEXISTENTE\""});
}

// CliqueTituloCxGrid() works differently from the plain grid's handler: it takes the column from
// the view's focus rather than from the click, and it writes ASC or DESC where the plain grid
// writes neither.
void tst_EntryGrid5::toolkitViewSortsByFocusedColumn()
{
    open(QStringLiteral("KOVAL"));
    auto *view = new GridView(m_form);
    view->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    view->setDataSource(m_form->DS_MainTable);
    view->setColumns({standins::viewColumn(QStringLiteral("Código")),
                      standins::viewColumn(QStringLiteral("Descrição")),
                      standins::viewColumn(QStringLiteral("Peso"))});
    view->OnColumnHeaderClick = [this](GridView *v, int column) {
        m_form->CliqueTituloCxGrid(v, column);
    };
    m_form->clientLayout()->addWidget(view, 1);
    // Gives the layout time to place the new view, because clickTitle() reads the header's section
    // positions.
    QTest::qWait(20);
    QHeaderView *header = view->table()->horizontalHeader();

    // The focused column decides, whichever header is clicked; the direction alternates.
    view->setFocusedColumn(2);
    // Clicks Descrição while Peso has the focus; the sort must come out on Peso.
    clickTitle(header, 1);
    QCOMPARE(tail(1), QStringList{"ORDER BY \"Peso\" ASC"});
    QCOMPARE(view->sortOrder(2), ColumnSort::Ascending);
    QCOMPARE(codes(), (QList<int>{2, 4, 3, 1, 5}));
    // Set again before each click, so the result does not depend on whether the click before moved
    // the focus.
    view->setFocusedColumn(2);
    clickTitle(header, 2);
    QCOMPARE(tail(1), QStringList{"ORDER BY \"Peso\" DESC"});
    QCOMPARE(codes(), (QList<int>{5, 1, 3, 4, 2}));
    view->setFocusedColumn(2);
    clickTitle(header, 2);
    QCOMPARE(tail(3), (QStringList{"/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                   "ORDER BY \"Peso\" ASC"}));
    // After three clicks there is still only one set of added lines, as with the plain grid.
    QCOMPARE(m_form->MainTable->sql().size(), F_Lotes::defaultSql().size() + 3);
    QCOMPARE(errors(), QStringList());
}

// The criteria live in Q_Criterio_Filtro2 and not in the dialog, which is created for each use and
// freed afterwards. That query is what carries them from one opening to the next, until the window
// closes.
void tst_EntryGrid5::filterCriteriaKeptWhileOpen()
{
    open(QStringLiteral("KOVAL"));
    standins::Filtro2 &dialog = standins::filtro2();
    dialog.addRows = {{"E", "UF", "IGUAL", "PA", ""}};
    m_form->B_Filtro->click();
    QCOMPARE(dialog.created, 1);
    QCOMPARE(dialog.owner, m_form);
    // The dialog is already gone when the click returns, so everything checked from here on comes
    // from the window.
    QCOMPARE(dialog.alive, 0);
    QCOMPARE(dialog.rowsAtEntry, QList<QStringList>());
    const QList<QStringList> kept{{"E", "UF", "IGUAL", "PA", ""}};
    QCOMPARE(standins::rows(m_form->Q_Criterio_Filtro2), kept);

    // Reopened, the dialog starts from the kept rows; cancelled, its changes are dropped.
    dialog.addRows = {{"OU", "UF", "IGUAL", "MT", ""}};
    // The dialog still adds its MT row and then cancels, so both the kept rows and the filtered
    // list must stay as they were.
    dialog.ok = false;
    m_form->Filtro1->trigger();
    QCOMPARE(dialog.rowsAtEntry, kept);
    QCOMPARE(standins::rows(m_form->Q_Criterio_Filtro2), kept);
    QCOMPARE(codes(), (QList<int>{1, 4}));

    dialog.addRows = {};
    m_form->B_Filtro->click();
    // A second look after the cancel: the dropped MT row must not turn up when the dialog opens
    // again.
    QCOMPARE(dialog.rowsAtEntry, kept);
    QCOMPARE(dialog.alive, 0);

    // Closing the window drops them.
    m_form->B_Sair->click();
    // Closing only hides the window. The object lives on and can be shown again below, this time
    // with empty criteria.
    QVERIFY(!m_form->isVisible());
    QVERIFY(!m_form->Q_Criterio_Filtro2->isActive());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    m_form->B_Filtro->click();
    QCOMPARE(dialog.rowsAtEntry, QList<QStringList>());
    QCOMPARE(errors(), QStringList());
}

// An error thrown out of the dialog must not leak it, and it must leave the criteria and the
// statement untouched, as if the filter had never been opened.
void tst_EntryGrid5::failingFilterDialogIsFreed()
{
    open(QStringLiteral("KOVAL"));
    standins::filtro2().fail = true;
    expectError(QStringLiteral("O filtro falhou."));
    m_form->B_Filtro->click();
    QCOMPARE(errors(), QStringList{"O filtro falhou."});
    QCOMPARE(standins::filtro2().alive, 0);
    QVERIFY(m_form->Q_Criterio_Filtro2->isEmpty());
    QCOMPARE(m_form->MainTable->sql(), F_Lotes::defaultSql());
}

// The words in the grids column say which of the window's grid members get set. Where several are
// set, the expected choice is Grid, then cxGridTV, then cxGridBandTV; with none set, nothing is
// printed.
void tst_EntryGrid5::printListing_data()
{
    QTest::addColumn<QString>("grids");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("no grid named") << "" << 1 << QStringList{};
    QTest::newRow("plain grid") << "grid" << 1
                                << QStringList{"Listagem5:DbGrid:DBGrid1",
                                               "title:Listagem Lotes de Gado", "preview"};
    QTest::newRow("plain grid first")
        << "grid view banded" << 1
        << QStringList{"Listagem5:DbGrid:DBGrid1", "title:Listagem Lotes de Gado", "preview"};
    QTest::newRow("table view before banded")
        << "view banded" << 1
        << QStringList{"Listagem5:GridView:cxGridTV", "title:Listagem Lotes de Gado", "preview"};
    QTest::newRow("banded view") << "banded" << 1
                                 << QStringList{"Listagem5:BandedGridView:cxGridBandTV",
                                                "title:Listagem Lotes de Gado", "preview"};
    QTest::newRow("Spanish title")
        << "grid" << 2
        << QStringList{"Listagem5:DbGrid:DBGrid1", "title:Listado Lotes de Gado", "preview"};
    QTest::newRow("English title")
        << "grid" << 3
        << QStringList{"Listagem5:DbGrid:DBGrid1", "title:Report Lotes de Gado", "preview"};
}

void tst_EntryGrid5::printListing()
{
    QFETCH(QString, grids);
    QFETCH(int, language);
    QFETCH(QStringList, calls);
    open();
    // Switched after the window is open, so the listing's title has to be put together in the
    // language current at the time of printing.
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language);
    // A plain substring test is enough here because none of the three words contains another.
    if (grids.contains("grid"))
        m_form->Grid = m_form->DBGrid1;
    if (grids.contains("view")) {
        m_form->cxGridTV = new GridView(m_form);
        m_form->cxGridTV->setObjectName("cxGridTV");
    }
    if (grids.contains("banded")) {
        m_form->cxGridBandTV = new BandedGridView(m_form);
        m_form->cxGridBandTV->setObjectName("cxGridBandTV");
    }
    m_form->B_Print->click();
    QCOMPARE(standins::listing().calls, calls);
    // The listing must be freed once the preview returns, whichever grid was printed.
    QCOMPARE(standins::listing().alive, 0);
    QCOMPARE(errors(), QStringList());
}

void tst_EntryGrid5::languages_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("captions");
    // B_Novo, B_Altera, B_Exclui, B_Localiza, B_Filtro, B_Print, B_Sair
    QTest::newRow("Spanish") << 2 << QStringList{"&Nuevo",  "&Edita",   "&Borra", "En&contra",
                                                 "&Filtro", "&Imprime", "&Salir"};
    QTest::newRow("English") << 3 << QStringList{"&New",    "&Edit",  "&Delete", "&Find",
                                                 "&Filter", "&Print", "E&xit"};
    QTest::newRow("Portuguese") << 1 << QStringList{"&Novo",   "&Altera",  "&Exclui", "&Localiza",
                                                    "&Filtro", "&Imprime", "&Sair"};
}

// Checks both ways a language reaches the window: a switch while it is open, and the state it
// finds when it is created.
void tst_EntryGrid5::languages()
{
    QFETCH(int, language);
    QFETCH(QStringList, captions);
    open();
    // From another language to this one, while the window is open.
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language == 3 ? 2 : 3);
    // The call before goes to 2 when 3 is under test and to 3 otherwise, so this is a real change
    // in every row. For Portuguese the path is 1, 3, 1, which shows that the captions also come
    // back.
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language);
    const QList<SpeedButton *> buttons{m_form->B_Novo,     m_form->B_Altera, m_form->B_Exclui,
                                       m_form->B_Localiza, m_form->B_Filtro, m_form->B_Print,
                                       m_form->B_Sair};
    QStringList shown;
    for (SpeedButton *b : buttons)
        shown << b->caption();
    QCOMPARE(shown, captions);
    QCOMPARE(m_form->Novo1->text(), captions.at(0));
    QCOMPARE(m_form->Altera1->text(), captions.at(1));
    QCOMPARE(m_form->Exclui1->text(), captions.at(2));
    // Index 3, B_Localiza, is skipped because the menu has no item for it.
    QCOMPARE(m_form->Filtro1->text(), captions.at(4));
    QCOMPARE(m_form->Imprime1->text(), captions.at(5));
    QCOMPARE(m_form->Sair1->text(), captions.at(6));

    // A window opened while the language is set starts in it.
    delete m_form;
    m_form = nullptr;
    open();
    QCOMPARE(m_form->B_Sair->caption(), captions.at(6));
}

// The menu items must look up the button's handler when they run, not when they are created;
// otherwise replacing B_Altera's OnClick after the window is open would have no effect on them.
void tst_EntryGrid5::menuFollowsButtons()
{
    open();
    // A descendant re-wires B_Altera; its menu item and shortcut follow.
    m_form->B_Altera->OnClick = [this] { m_form->log << QStringLiteral("altera do descendente"); };
    m_form->Altera1->trigger();
    // Sent to the grid and not to the menu, which is closed: the shortcuts work because the
    // actions belong to the window too.
    QTest::keyClick(m_form->DBGrid1, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClick(m_form->DBGrid1, Qt::Key_Insert);
    QCOMPARE(m_form->log, (QStringList{"altera do descendente", "altera do descendente", "novo"}));

    QTest::keyClick(m_form->DBGrid1, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(standins::filtro2().created, 1);

    // With no row the item is disabled and its shortcut does nothing.
    m_form->MainTable->paramByName(QStringLiteral("UF")).setAsString(QStringLiteral("XX"));
    m_form->MainTable->close();
    m_form->MainTable->open();
    QVERIFY(!m_form->Altera1->isEnabled());
    m_form->log.clear();
    // The item is disabled, so the log, emptied just before, must stay empty.
    QTest::keyClick(m_form->DBGrid1, Qt::Key_Return, Qt::AltModifier);
    QCOMPARE(m_form->log, QStringList());

    // Sair1 runs B_Sair's handler.
    m_form->Sair1->trigger();
    QVERIFY(!m_form->isVisible());
    QCOMPARE(errors(), QStringList());
}

// Without key preview the edit still sees Enter and reports returnPressed, and the focus moves on
// as well. The main Enter key and the keypad's have different key codes, so each is tried once.
void tst_EntryGrid5::enterKey()
{
    open();
    QVERIFY(!m_form->keyPreview());
    int returns = 0;
    connect(m_form->Edit1, &QLineEdit::returnPressed, this, [&] { ++returns; });
    m_form->Edit1->setFocus();
    QTest::keyClick(m_form->Edit1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_form->Edit2);
    QTest::keyClick(m_form->Edit2, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), m_form->DBGrid1);

    // In the plain grid Enter steps to the next column and wraps.
    m_form->DBGrid1->setSelectedColumn(2);
    QTest::keyClick(m_form->DBGrid1, Qt::Key_Return);
    QCOMPARE(m_form->DBGrid1->selectedColumn(), 3);
    QTest::keyClick(m_form->DBGrid1, Qt::Key_Return);
    // Column 3 is the last of four, so the next step goes back to 0 and the focus stays in the
    // grid.
    QCOMPARE(m_form->DBGrid1->selectedColumn(), 0);
    QCOMPARE(QApplication::focusWidget(), m_form->DBGrid1);
    // Only the one Enter in Edit1 counts; the later ones went to Edit2 and to the grid.
    QCOMPARE(returns, 1);
}

// Key preview lets the window handle the key before the focused widget does. The focus moves as
// before, but the edit gets no returnPressed and the grid must not take a second step of its own.
void tst_EntryGrid5::enterKeyWithKeyPreview()
{
    open();
    m_form->setKeyPreview(true);
    int returns = 0;
    connect(m_form->Edit1, &QLineEdit::returnPressed, this, [&] { ++returns; });
    m_form->Edit1->setFocus();
    QTest::keyClick(m_form->Edit1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_form->Edit2);
    QCOMPARE(returns, 0); // swallowed before the edit saw it
    m_form->DBGrid1->setFocus();
    m_form->DBGrid1->setSelectedColumn(1);
    QTest::keyClick(m_form->DBGrid1, Qt::Key_Return);
    QCOMPARE(m_form->DBGrid1->selectedColumn(), 2); // one step, not two
    QCOMPARE(QApplication::focusWidget(), m_form->DBGrid1);
}

// A QLineEdit reports editingFinished when it loses the focus, so the search must take the focus
// away for the typed text to be committed. The handler in F_Lotes logs after that, which is why
// its entry has a dash and not Edit1.
void tst_EntryGrid5::localizaFinishesTheEdit()
{
    open();
    QString finished;
    connect(m_form->Edit1, &QLineEdit::editingFinished, this,
            [&] { finished = m_form->Edit1->text(); });
    m_form->Edit1->setFocus();
    QTest::keyClicks(m_form->Edit1, QStringLiteral("101"));
    m_form->B_Localiza->click();
    QCOMPARE(finished, QStringLiteral("101"));
    QCOMPARE(m_form->log, QStringList{"localiza:-"});
    QCOMPARE(QApplication::focusWidget(), nullptr);
}

void tst_EntryGrid5::closeAndDestroy()
{
    open();
    QVERIFY(m_form->MainTable->isActive());
    bool closed = false;
    // The lambda writes to a local variable. That holds because the query is destroyed with the
    // window further down, while the variable still exists.
    connect(m_form->MainTable, &Query::closed, this, [&] { closed = true; });
    m_form->B_Sair->click();
    QVERIFY(!m_form->isVisible());
    QVERIFY(!m_form->Q_Criterio_Filtro2->isActive());
    QVERIFY(!closed); // closing the window keeps the rows; destroying it closes them
    delete m_form;
    m_form = nullptr;
    QVERIFY(closed);
}

// Both ways of showing the window are tried, since showModal() does not return until the window
// has closed, whereas show() returns at once.
void tst_EntryGrid5::failedOpenClosesTheWindow_data()
{
    QTest::addColumn<bool>("modal");
    QTest::newRow("shown") << false;
    QTest::newRow("modal") << true;
}

void tst_EntryGrid5::failedOpenClosesTheWindow()
{
    QFETCH(bool, modal);
    // The list cannot be read: the user is told, and no window is left open with commands
    // enabled by permissions nobody checked.
    DataModule_Library->Database1->attach(QStringLiteral("KOVAL"));
    // Built directly and not through open(), which would bind a UF parameter that this statement
    // does not have and would wait for a window that is meant to close.
    m_form = new F_Lotes({QStringLiteral("SELECT * FROM T_LOTE_INEXISTENTE")});
    expectError(QStringLiteral("t_lote_inexistente"));
    if (modal) {
        QTimer::singleShot(2000, m_form, [this] { m_form->reject(); }); // never left hanging
        m_form->showModal();
    } else {
        m_form->show();
        // Polls rather than checking once, because the window may close only after show() has
        // returned and events have run.
        QTRY_VERIFY(!m_form->isVisible());
    }
    // One failure, one message, with the missing table named in it.
    QCOMPARE(errors().size(), 1);
    QVERIFY2(errors().first().contains("t_lote_inexistente"), qPrintable(errors().first()));
    QVERIFY(!m_form->isVisible());
    QVERIFY(!m_form->Q_Criterio_Filtro2->isActive());
}

// Supplies main() with the application object the widgets need. The moc file has to be included
// after the class because tst_EntryGrid5 is declared in this source and not in a header.
QTEST_MAIN(tst_EntryGrid5)
#include "tst_entrygrid5.moc"
