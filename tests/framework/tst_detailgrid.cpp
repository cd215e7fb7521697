/*
 * Runs two detail-window bases the way a user would and compares the screen, the browse query's
 * state and the stored rows. Before a test, initTest builds small tables, a data module and a
 * browse side made of a query, its update statements and a data source. makeForm then puts a
 * TestDetail window on that same query, and drive opens it while a queued callback types, clicks
 * and checks. Answers to message boxes are queued before the action that raises them. The OnCommit
 * hook writes a log row, so the tests can see whether it was committed or undone with the record.
 */
#include "framework/detailgrid2.h"
#include "windowtest.h"
#include "framework/detailgrid5.h"
#include "framework/speedbutton.h"
#include "platform/app/application.h"
#include "platform/app/dialogs.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/updatesql.h"
#include "platform/error.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/gridview.h"
#include "scripteddialogs.h"
#include "session/datamodule.h"
#include "testdatabase.h"

#include <QAction>
#include <QFormLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Not a plain speed button: view-only mode leaves it alone.
class GlyphButton : public SpeedButton
{
public:
    using SpeedButton::SpeedButton;
};

// A detail window as a register builds one: edits bound to the browse form's data source,
// a memo, a plain grid of child rows with its own menu, a toolkit grid, further commands.
template <class Base> class TestDetail : public Base
{
public:
    // The window has no parent because m_form owns it. Base depends on the template parameter, so
    // its members are reached through this-> below; without it the compiler would not look them up
    // in Base.
    TestDetail(DataSource *main, Database *db) : Base(nullptr)
    {
        this->setObjectName(QStringLiteral("F_TestDetail"));
        this->setWindowTitle(QStringLiteral("Detalhes da Fazenda"));
        auto *page = new QWidget(this);
        auto *form = new QFormLayout(page);
        form->setContentsMargins(10, 10, 10, 10);
        // Names the control so that ctl can find it later, binds it to a field of the browse query
        // and adds it to the form layout, which gives it a parent. The generic parameter lets the
        // caller get its own control type back.
        const auto edit = [&](auto *control, const char *name, const char *field,
                              const char *caption) {
            control->setObjectName(QString::fromUtf8(name));
            control->setDataSource(main);
            control->setDataField(QString::fromUtf8(field));
            form->addRow(QString::fromUtf8(caption), control);
            return control;
        };
        DBEdit1 = edit(new DbEdit, "DBEdit1", "NOME", "Propriedade Rural");
        // This is why the tests type in lower case and look for upper case in the database:
        // "fazenda nova" is stored as 'FAZENDA NOVA'.
        DBEdit1->setUpperCase(true);
        DBEdit2 = edit(new DbEdit, "DBEdit2", "VALOR", "Valor");
        DBMemo1 = edit(new DbMemo, "DBMemo1", "OBS", "Observação");
        DBMemo1->setFixedHeight(60);

        // Stays closed here; makeForm opens it once the window is built.
        Q_Itens = new Query(this, db);
        Q_Itens->setObjectName(QStringLiteral("Q_Itens"));
        // The select is wrapped as X so that a title click can append its ORDER BY after the last
        // line and sort the result without touching the inner statement.
        Q_Itens->setSql(QStringList{QStringLiteral("SELECT * FROM("),
                                    QStringLiteral(" select item, qtd, id_det from t_det_item"),
                                    QStringLiteral(") X")});
        // One data source feeds both the plain grid and the toolkit grid, so both follow the same
        // child rows.
        DS_Itens = new DataSource(this, Q_Itens);
        DBGrid1 = new DbGrid;
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->setDataSource(DS_Itens);
        // The order matters to the tests: ITEM is column 0, QTD is 1 and ID_DET is 2. enterKey
        // steps from 1 to 2 and back to 0, and cliqueTitulo clicks titles by these numbers.
        DBGrid1->setColumns({{QStringLiteral("ITEM"), QStringLiteral("Item"), 120},
                             {QStringLiteral("QTD"), QStringLiteral("Quantidade"), 90},
                             {QStringLiteral("ID_DET"), QStringLiteral("Fazenda"), 70}});
        DBGrid1->setFixedHeight(110);
        // Hands the click to the base's own sort handler, which is what cliqueTitulo tests.
        DBGrid1->OnTitleClick = [this](DbGrid *g, int c) { this->CliqueTitulo(g, c); };
        form->addRow(QStringLiteral("Itens"), DBGrid1);
        cxGridItens = new GridView;
        cxGridItens->setObjectName(QStringLiteral("cxGridItens"));
        cxGridItens->setDataSource(DS_Itens);
        cxGridItens->setFixedHeight(90);
        form->addRow(QStringLiteral("Resumo"), cxGridItens);

        auto *buttons = new QWidget;
        auto *row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        SpeedButton5 = new SpeedButton;
        SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
        SpeedButton5->setCaption(QStringLiteral("Inclui"));
        SpeedButton7 = new SpeedButton;
        SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
        SpeedButton7->setCaption(QStringLiteral("Exclui"));
        // The member is declared as a SpeedButton pointer but holds the derived class, so only the
        // object's run-time type tells it apart from SpeedButton5 and SpeedButton7.
        Glyph = new GlyphButton;
        Glyph->setObjectName(QStringLiteral("Glyph"));
        Glyph->setCaption(QStringLiteral("Mapa"));
        Push = new QPushButton(QStringLiteral("Anexo"));
        Push->setObjectName(QStringLiteral("Push"));
        // The casts give the braced list a single element type; with mixed pointer types the loop
        // would not compile.
        for (QWidget *w :
             {static_cast<QWidget *>(SpeedButton5), static_cast<QWidget *>(SpeedButton7),
              static_cast<QWidget *>(Glyph), static_cast<QWidget *>(Push)})
            row->addWidget(w);
        row->addStretch(1);
        form->addRow(QString(), buttons);
        // Adding the page to the base's layout places it in the window beside what the base brings
        // itself.
        this->mainLayout()->addWidget(page);

        PopupMenu3 = new QMenu(this);
        PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
        Adiciona2 = PopupMenu3->addAction(QStringLiteral("&Adiciona"));
        Adiciona2->setObjectName(QStringLiteral("Adiciona2"));
        // The same key as the window's "Novo" command. The clash is deliberate:
        // gridMenuShortcutWins checks that the grid's menu gets the key while the grid has the
        // focus.
        Adiciona2->setShortcut(QKeySequence(Qt::Key_Insert));
        // Counts the call and adds no child row, so t_det_item stays as initTest filled it.
        QObject::connect(Adiciona2, &QAction::triggered, this, [this] { ++childAdds; });
        this->usePopupMenu(DBGrid1, PopupMenu3);

        // A window the form owns (an editor it opens): its commands are its own.
        Child = new QDialog(this);
        // Being a child of the form, this dialog and its button turn up in the form's recursive
        // findChild searches. That makes it a real test of whether the form leaves an owned
        // window's controls alone.
        Child->setObjectName(QStringLiteral("Child"));
        ChildButton = new SpeedButton(Child);
        ChildButton->setObjectName(QStringLiteral("ChildButton"));

        // The branch is compiled for TF_DetailGrid5 alone, so the other base needs no
        // setInitialControl. TF_DetailGrid2 gets its first field in FormShow instead.
        if constexpr (std::is_same_v<Base, TF_DetailGrid5>)
            this->setInitialControl(DBEdit1);
    }

    // Runs when the window opens and again when a further record is started from inside it;
    // newAfterSave relies on that and expects two runs.
    void FormShow(QObject *Sender) override
    {
        ++shows;
        // Set before the base's handler runs, so that the handler already finds the field that is
        // to take the focus.
        if constexpr (std::is_same_v<Base, TF_DetailGrid2>)
            this->FirstTabField = DBEdit1;
        Base::FormShow(Sender);
    }

    // All these pointers are set in the constructor. The objects belong to the window through
    // their Qt parents, so none is deleted here and none may be used once the window is gone.
    DbEdit *DBEdit1, *DBEdit2;
    DbMemo *DBMemo1;
    Query *Q_Itens;
    DataSource *DS_Itens;
    DbGrid *DBGrid1;
    GridView *cxGridItens;
    SpeedButton *SpeedButton5, *SpeedButton7, *Glyph, *ChildButton;
    QPushButton *Push;
    QMenu *PopupMenu3;
    QAction *Adiciona2;
    QDialog *Child;
    int shows = 0;
    int childAdds = 0;
};

using Detail5 = TestDetail<TF_DetailGrid5>;
using Detail2 = TestDetail<TF_DetailGrid2>;

} // namespace

// The detail form bases driven as a user does: entry points of a browse form, typing, the
// toolbar, the close question, view-only mode; checked against what the window shows and what
// the database holds.
class tst_DetailGrid : public WindowTest
{
    Q_OBJECT
public:
    // What the user is shown of a failure is the module's own plain error box.
    tst_DetailGrid() : WindowTest(OwnDatabase::PerTest) { leaveErrorsToTheModule(); }

private Q_SLOTS:
    void newRecordIsSaved_data();
    void newRecordIsSaved();
    void menuItemRunsItsButtonsHandler_data();
    void menuItemRunsItsButtonsHandler();
    void saveFailureKeepsChangePending_data();
    void saveFailureKeepsChangePending();
    void closeQuestion_data();
    void closeQuestion();
    void closeQuestionSaveFails();
    void newAfterSave_data();
    void newAfterSave();
    void leaveHandlerRunsOnceAndCanStopSave();
    void olderVariantFinishesOnlyEdits();
    void viewOnlyMode_data();
    void viewOnlyMode();
    void consultaRegistro_data();
    void consultaRegistro();
    void excluiRegistro_data();
    void excluiRegistro();
    void excluiRegistroOlderVariantAsks();
    void enterKey();
    void gridMenuShortcutWins();
    void cliqueTitulo();
    void languages();

private:
    // These three overrides are the hooks WindowTest offers for the set-up of the whole run, of
    // one test and for the clean-up after it.
    void initCase() override;
    void initTest() override;
    void cleanupTest() override;
    DetailGridForm *makeForm(int variant);
    // Opens the window through `open`, runs `inside` once it is active; `inside` must close it.
    void drive(DetailGridForm *form, const std::function<void()> &open,
               const std::function<void()> &inside);
    void grab(QWidget *w, const QString &name);
    int count(const QString &where);
    void type(QLineEdit *edit, const QString &text);

    // Takes the browse form's place as the owner of the three objects below. Resetting it deletes
    // them, and the raw pointers stay stale until the next initTest.
    std::unique_ptr<QObject> m_browse;
    Query *MainTable = nullptr;
    UpdateSql *UPD_MainTable = nullptr;
    DataSource *DS_MainTable = nullptr;
    // Its controls are bound to DS_MainTable, so it has to go before m_browse. cleanupTest does
    // that, and the order of these two members gives the same result on destruction.
    std::unique_ptr<DetailGridForm> m_form;
    // What OnCommit saw.
    QList<bool> m_commits;
    // Holds what the latest OnCommit call saw; an earlier call's value is overwritten.
    bool m_commitInTransaction = false;
    // Read each time the hook runs, so a test can change it while the window is open: the first
    // save fails and the next one passes.
    bool m_commitFails = false;
};

// Brazilian number format uses a decimal comma, so the tests type "15,5" and expect 15.5 in the
// database.
void tst_DetailGrid::initCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_DetailGrid::initTest()
{
    // The check on valor is left unnamed, and the failure tests look for its resulting name,
    // t_det_valor_check, in the error text. Renaming the table or the column would break them.
    db().exec("create table t_det (id numeric primary key, nome varchar(40) not null, obs text, "
               "valor numeric(12,2) check (valor >= 0))");
    // The reference makes the database refuse to delete a farm that still has items. That is the
    // failure excluiRegistro provokes with row 2.
    db().exec("create table t_det_item (id_det numeric references t_det (id), item varchar(20), "
               "qtd numeric)");
    // Filled by the OnCommit hook alone, so its row count shows whether the hook's work was
    // committed.
    db().exec("create table t_det_log (id numeric, exclusao numeric)");
    // Ids and row positions match: row 1 is id 1 and row 2 is id 2. The highest id is 2, so the
    // first new record gets 12.
    db().exec("insert into t_det values (1, 'FAZENDA A', 'sede', 10), (2, 'FAZENDA B', null, 20)");
    // All three items belong to farm 2, so farm 1 can be deleted. Sorting by quantity puts CURRAL
    // first and sorting by name puts BALANCA first, so the two sorts can be told apart.
    db().exec("insert into t_det_item values (2, 'CURRAL', 1), (2, 'BALANCA', 2), (2, 'SILO', 3)");
    // Gives the KOVAL user the rights on the new tables that the windows' reads and saves need.
    db().exec("grant all on t_det, t_det_item, t_det_log to \"KOVAL\"");
    // Starts without a permission row for this user; viewOnlyMode inserts its own.
    db().exec("delete from koval.permissao_usuario where username = 'KOVAL'");
    // Connected under the name "host" first, because Database1 attaches to the connection by that
    // name two lines on.
    db().connect(QStringLiteral("host"));
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1->attach(QStringLiteral("host"));
    Database *db = DataModule_Library->Database1;

    m_browse = std::make_unique<QObject>();
    MainTable = new Query(m_browse.get(), db);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    // The order puts id 1 first, so a test that does not move the cursor works on FAZENDA A.
    MainTable->setSql(QStringList{QStringLiteral("select id, nome, obs, valor from t_det"),
                                  QStringLiteral("order by id")});
    UPD_MainTable = new UpdateSql(m_browse.get());
    UPD_MainTable->setObjectName(QStringLiteral("UPD_MainTable"));
    UPD_MainTable->setInsertSql(
        {"insert into t_det (id, nome, obs, valor)", "values (:ID, :NOME, :OBS, :VALOR)"});
    // :OLD_ID is the key as it was before the edit, so the row is still found if the id itself was
    // changed.
    UPD_MainTable->setModifySql({"update t_det set id = :ID, nome = :NOME, obs = :OBS,",
                                 "valor = :VALOR where id = :OLD_ID"});
    UPD_MainTable->setDeleteSql({"delete from t_det where id = :OLD_ID"});
    // From here on the query's pending changes are written with the three statements above.
    MainTable->setUpdateObject(UPD_MainTable);
    DS_MainTable = new DataSource(m_browse.get(), MainTable);
    DS_MainTable->setObjectName(QStringLiteral("DS_MainTable"));
    // As a browse form's start handler: the key is drawn when the row is started.
    MainTable->OnNewRecord = [this](Query *q) {
        // Drawn from the stored rows: with ids 1 and 2 it gives 2 + 10 = 12, and once 12 is saved
        // it gives 22. An empty table would give 10. A row that was started but not saved does not
        // count.
        q->fieldByName("ID")->setValue(
            DataModule_Library->Database1->scalar("select coalesce(max(id), 0) + 10 from t_det"));
    };
    MainTable->open();

    // The same test object serves the whole run, so what an earlier test recorded or switched on
    // has to be cleared here.
    m_commits.clear();
    m_commitInTransaction = false;
    m_commitFails = false;
}

// Takes things down in the reverse of their creation: the window uses the browse side's data
// source, and the browse query uses the data module's database.
void tst_DetailGrid::cleanupTest()
{
    m_form.reset();
    m_browse.reset();
    delete DataModule_Library;
    // The pointer is global; cleared, it cannot be taken for a live data module.
    DataModule_Library = nullptr;
}

// 5 gives a window on TF_DetailGrid5, any other number one on TF_DetailGrid2. The new window
// replaces the one in m_form and deletes it, so a pointer from an earlier call is no longer valid.
DetailGridForm *tst_DetailGrid::makeForm(int variant)
{
    Database *db = DataModule_Library->Database1;
    if (variant == 5)
        m_form = std::make_unique<Detail5>(DS_MainTable, db);
    else
        m_form = std::make_unique<Detail2>(DS_MainTable, db);
    // The argument is false for a save and true for a delete. It is recorded before anything can
    // fail, so m_commits also counts the calls that end in an error.
    m_form->OnCommit = [this, db](bool exclusao) {
        m_commits << exclusao;
        m_commitInTransaction = db->inTransaction();
        // Written through the same Database as the record, so it shares that transaction. The ID
        // is a fixed 1 whatever the record, since the tests count log rows and do not look at it.
        // The insert comes before the throw below, so an empty log after a failure proves the
        // rollback.
        db->execute("insert into t_det_log values (:ID, :EXCLUSAO)",
                    SqlParams().number("ID", 1).number("EXCLUSAO", exclusao ? 1 : 0));
        if (m_commitFails)
            throw Error(QStringLiteral("falha ao gravar o histórico"));
    };
    // The query has no filter on the current farm, so the grids show the three items whichever
    // browse row is open.
    m_form->findChild<Query *>("Q_Itens")->open();
    return m_form.get();
}

// Finds a child by class and object name. A missing control ends the run with its name, so callers
// use the result without a null check.
template <class F> static auto *ctl(DetailGridForm *form, const char *name)
{
    auto *w = form->findChild<F *>(QString::fromUtf8(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// open is expected to block in the window's modal loop, so the steps are queued first and run
// inside that loop. Because it blocks, the lambdas may capture locals by reference. A failed check
// here or in inside returns from that function alone; the calling test still goes on to its own
// later checks.
void tst_DetailGrid::drive(DetailGridForm *form, const std::function<void()> &open,
                           const std::function<void()> &inside)
{
    bool ran = false, forced = false;
    QTimer::singleShot(0, form, [&] {
        // Typing and focus checks need the active window. If it does not become active, a warning
        // is logged and the steps run anyway.
        if (!QTest::qWaitForWindowActive(form))
            qWarning("window not active");
        inside();
        // Also reached when a check inside the steps has failed, because that check only leaves
        // the steps' own function. ran therefore says that the steps were started, not that they
        // passed.
        ran = true;
    });
    // Steps that stop at a failed check leave the window open, and open() would then not return.
    // After 15 seconds this timer closes the window and the test is reported as failed.
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, form, [&] {
        if (form->isVisible()) {
            forced = true;
            // The qualified call goes straight to QDialog's version and passes over any override
            // in the form, so no close question can keep the window open.
            form->QDialog::done(0);
        }
    });
    safety.start(15000);
    open();
    // Catches an open() that returned without running the queued steps, for example because the
    // window was not shown.
    QVERIFY(ran);
    QVERIFY2(!forced, "the window was left open");
}

// Writes a picture only when KOVAL_SCREENSHOTS names a folder; in a normal run it does nothing.
void tst_DetailGrid::grab(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KOVAL_SCREENSHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

// The text goes into the statement as it stands, so "true" counts the whole table. It asks the
// database and not MainTable, so changes still pending in the query do not show up in the result.
int tst_DetailGrid::count(const QString &where)
{
    return db().exec("select count(*) from t_det where " + where).toInt();
}

// Selecting the old text first makes the typing replace it. The focus stays in the edit
// afterwards, so the new text has not been passed on by leaving the field. Several tests depend on
// exactly that state.
void tst_DetailGrid::type(QLineEdit *edit, const QString &text)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void tst_DetailGrid::newRecordIsSaved_data()
{
    QTest::addColumn<int>("variant");
    QTest::newRow("TF_DetailGrid5") << 5;
    QTest::newRow("TF_DetailGrid2") << 2;
}

// Follows one new record from an empty row to the committed one, then checks that the browse
// query, the OnCommit hook and the transaction agree on the result.
void tst_DetailGrid::newRecordIsSaved()
{
    QFETCH(int, variant);
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    DetailGridForm *form = makeForm(variant);
    auto *nome = ctl<DbEdit>(form, "DBEdit1");
    drive(
        form, [&] { form->NovoRegistro(MainTable); },
        [&] {
            // NovoRegistro has already started the row by the time the window is up.
            QCOMPARE(MainTable->state(), DataSetState::Insert);
            QCOMPARE(QApplication::focusWidget(), nome); // the first field
            type(nome, "fazenda nova");
            type(ctl<DbEdit>(form, "DBEdit2"), "15,5");
            grab(form, QStringLiteral("detailgrid%1").arg(variant));
            form->B_Grava->click(); // the value is still in the edit: saving takes it
            QVERIFY(!form->isVisible());
        });
    QCOMPARE(dialogs->shown().size(), 0);
    // 12 is the highest stored id, 2, plus the 10 that OnNewRecord adds.
    QCOMPARE(count("id = 12 and nome = 'FAZENDA NOVA' and valor = 15.5"), 1);
    QCOMPARE(MainTable->state(), DataSetState::Browse);
    QVERIFY(!MainTable->updatesPending());
    // The browse query stays on the row just saved and shows it without being opened again.
    QCOMPARE(MainTable->fieldByName("NOME")->asString(), QStringLiteral("FAZENDA NOVA"));
    // The hook ran once, inside the transaction, and its row was committed with the save.
    QCOMPARE(m_commits, QList<bool>{false});
    QVERIFY(m_commitInTransaction);
    QCOMPARE(db().exec("select count(*) from t_det_log where exclusao = 0").toInt(), 1);
    QVERIFY(!DataModule_Library->Database1->inTransaction());
}

void tst_DetailGrid::menuItemRunsItsButtonsHandler_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("item");
    QTest::newRow("5: Grava1") << 5 << "Grava1";
    QTest::newRow("2: Grava1") << 2 << "Grava1";
    QTest::newRow("5: Sair1") << 5 << "Sair1";
}

// Saving is tested on a new record and leaving on an unchanged one, so in neither case should a
// box appear.
void tst_DetailGrid::menuItemRunsItsButtonsHandler()
{
    QFETCH(int, variant);
    QFETCH(QString, item);
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    DetailGridForm *form = makeForm(variant);
    const bool save = item == "Grava1";
    bool closed = false;
    drive(
        form,
        [&] {
            // Nothing changed when closing: no question.
            if (save)
                form->NovoRegistro(MainTable);
            else
                form->AlteraRegistro(MainTable);
        },
        [&] {
            if (save)
                type(ctl<DbEdit>(form, "DBEdit1"), "fazenda do menu");
            // The descendant turned the button off, not its menu item: the item clicks the
            // button, which runs the button's handler whatever the button's state.
            (save ? form->B_Grava : form->B_Sair)->setEnabled(false);
            form->findChild<QAction *>(item)->trigger();
            // Noted and closed here, so a menu item that does nothing fails at once in
            // QVERIFY(closed) and does not wait for drive's timer.
            closed = !form->isVisible();
            if (!closed)
                form->QDialog::done(0);
        });
    QVERIFY(closed);
    QCOMPARE(dialogs->shown().size(), 0);
    QCOMPARE(count("nome = 'FAZENDA DO MENU'"), save ? 1 : 0);
}

void tst_DetailGrid::saveFailureKeepsChangePending_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("commitFails");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("message");
    // Two kinds of failure: -3 breaks the check on valor, so the database refuses the row itself,
    // while 7 is a valid value and it is the hook that throws after the row was accepted.
    QTest::newRow("5: apply refused") << 5 << false << "-3"
                                      << "t_det_valor_check";
    QTest::newRow("5: OnCommit fails") << 5 << true << "7"
                                       << "falha ao gravar o histórico";
    QTest::newRow("2: apply refused") << 2 << false << "-3"
                                      << "t_det_valor_check";
    QTest::newRow("2: OnCommit fails") << 2 << true << "7"
                                       << "falha ao gravar o histórico";
}

// Makes the first save fail and the second succeed in the same window, to show that a failed save
// leaves the user able to correct the value and go on.
void tst_DetailGrid::saveFailureKeepsChangePending()
{
    QFETCH(int, variant);
    QFETCH(bool, commitFails);
    QFETCH(QString, valor);
    QFETCH(QString, message);
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    DetailGridForm *form = makeForm(variant);
    // Set after makeForm but before the save; the hook looks at it when it runs.
    m_commitFails = commitFails;
    auto *edit = ctl<DbEdit>(form, "DBEdit2");
    drive(
        form, [&] { form->AlteraRegistro(MainTable); },
        [&] {
            type(edit, valor);
            // Queued before the click, because the error box opens while click() is still running.
            dialogs->expectNotice(message);
            form->B_Grava->click();
            // The failure reached the user; the window stays, the row is in edit again with the
            // change still pending, and nothing was written.
            QCOMPARE(dialogs->shown().size(), 1);
            QVERIFY2(dialogs->texts().value(0).contains(message),
                     qPrintable(dialogs->texts().value(0)));
            QCOMPARE(dialogs->shown().value(0).kind, Dialogs::Kind::Error);
            QVERIFY(form->isVisible());
            QCOMPARE(MainTable->state(), DataSetState::Edit);
            QVERIFY(MainTable->updatesPending());
            QCOMPARE(MainTable->fieldByName("VALOR")->asFloat(), valor.toDouble());
            // Compares the beginning only, so decimals that the edit adds when it formats the
            // number do not matter.
            QVERIFY2(edit->text().startsWith(valor), qPrintable(edit->text()));
            QVERIFY(!DataModule_Library->Database1->inTransaction());
            QCOMPARE(count("id = 1 and valor = 10"), 1);
            // In the OnCommit cases the hook had already inserted its row before throwing, so zero
            // shows that the rollback took it back as well.
            QCOMPARE(db().exec("select count(*) from t_det_log").toInt(), 0);

            // Corrected, the next save writes it.
            m_commitFails = false;
            type(edit, "8");
            form->B_Grava->click();
            QVERIFY(!form->isVisible());
        });
    // Still the one box from the failed save; the second save showed nothing.
    QCOMPARE(dialogs->shown().size(), 1);
    QCOMPARE(count("id = 1 and valor = 8"), 1);
    QCOMPARE(db().exec("select count(*) from t_det_log").toInt(), 1);
    QVERIFY(!MainTable->updatesPending());
}

void tst_DetailGrid::closeQuestion_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("how"); // typed | new-empty | new-defaults | typed-left
    QTest::addColumn<int>("answer");  // QMessageBox::StandardButton, 0: no question
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("rowsAfter"); // rows of t_det named 'MUDOU' afterwards
    // Kept as int to fit the column type, where 0 can also stand for "no question expected".
    const int yes = QMessageBox::Yes, no = QMessageBox::No, cancel = QMessageBox::Cancel;
    QTest::newRow("5: typed, not left; Yes saves") << 5 << "typed" << yes << true << 1;
    QTest::newRow("5: typed, not left; No discards") << 5 << "typed" << no << true << 0;
    // After Cancel the test closes a second time with No, so nothing is saved and the expected
    // count is 0.
    QTest::newRow("5: typed; Cancel keeps the window") << 5 << "typed" << cancel << true << 0;
    QTest::newRow("5: new row left empty: no question") << 5 << "new-empty" << 0 << false << 0;
    QTest::newRow("5: new row with its key asks") << 5 << "new-defaults" << no << true << 0;
    // The older variant does not finish the focused field before its check.
    QTest::newRow("2: typed, not left: no question") << 2 << "typed" << 0 << false << 0;
    QTest::newRow("2: typed and left; Yes saves") << 2 << "typed-left" << yes << true << 1;
    QTest::newRow("2: typed and left; No discards") << 2 << "typed-left" << no << true << 0;
}

void tst_DetailGrid::closeQuestion()
{
    QFETCH(int, variant);
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(int, rowsAfter);
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    DetailGridForm *form = makeForm(variant);
    // Covers both "new-empty" and "new-defaults"; in neither is anything typed.
    const bool isNew = how.startsWith("new");
    // The key drawn when the row starts is already a change; without it the row is empty.
    if (how == "new-empty")
        MainTable->OnNewRecord = nullptr;
    auto *nome = ctl<DbEdit>(form, "DBEdit1");
    drive(
        form, [&] { isNew ? form->NovoRegistro(MainTable) : form->AlteraRegistro(MainTable); },
        [&] {
            if (!isNew) {
                type(nome, "mudou");
                // Moving to the next field passes the typed text on to the query. The older
                // variant sees the change only then, so its "typed" case expects no question and
                // its "typed-left" case does.
                if (how == "typed-left")
                    ctl<DbEdit>(form, "DBEdit2")->setFocus(Qt::TabFocusReason);
            }
            if (answer)
                dialogs->expect(QMessageBox::StandardButton(answer));
            // Esc is the shortcut of "Sair".
            QTest::keyClick(nome, Qt::Key_Escape);
            // Cancel must leave the row in edit with the typed text intact. The second close is
            // answered with No so that the window goes away and the common checks below hold for
            // this case too.
            if (answer == QMessageBox::Cancel) {
                QVERIFY(form->isVisible());
                QCOMPARE(MainTable->state(), DataSetState::Edit);
                QCOMPARE(nome->text(), QStringLiteral("MUDOU"));
                dialogs->expect(QMessageBox::No);
                form->B_Sair->click();
            }
            QVERIFY(!form->isVisible());
        });
    const QString question = QStringLiteral("Dados alterados. Deseja gravar o registro?");
    QCOMPARE(dialogs->texts().contains(question), asked);
    // In the cases without an answer, a box that opened all the same would be counted here.
    QCOMPARE(dialogs->unexpected(), 0);
    // Guarded because first() on an empty list is not allowed when no question was shown.
    if (asked)
        QCOMPARE(dialogs->shown().first().buttons,
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(count("nome = 'MUDOU'"), rowsAfter);
    // Whatever was answered, nothing is left in edit and the browse row shows the database.
    QCOMPARE(MainTable->state(), DataSetState::Browse);
    QVERIFY(!MainTable->updatesPending());
    // No case saves a new record, so the query and the table both end with the original two rows.
    QCOMPARE(MainTable->recordCount(), 2);
    QCOMPARE(count("true"), 2);
}

// The same close question with Yes, but the save behind it is refused. The window must not close
// as if the save had worked.
void tst_DetailGrid::closeQuestionSaveFails()
{
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    DetailGridForm *form = makeForm(5);
    auto *valor = ctl<DbEdit>(form, "DBEdit2");
    drive(
        form, [&] { form->AlteraRegistro(MainTable); },
        [&] {
            type(valor, "-1");
            // Two boxes in this order: the question, then the error from the save that the Yes
            // started.
            dialogs->expect(QMessageBox::Yes);
            dialogs->expectNotice(QStringLiteral("t_det_valor_check"));
            form->B_Sair->click();
            // Yes ran the save, which failed: shown, the window stays, the change still pending.
            QCOMPARE(dialogs->shown().size(), 2);
            QCOMPARE(dialogs->shown().at(1).kind, Dialogs::Kind::Error);
            QVERIFY(form->isVisible());
            QCOMPARE(MainTable->state(), DataSetState::Edit);
            QVERIFY(MainTable->updatesPending());
            dialogs->expect(QMessageBox::No);
            form->B_Sair->click();
            QVERIFY(!form->isVisible());
        });
    // The second close was answered with No, so both the table and the browse row are back at 10.
    QCOMPARE(count("id = 1 and valor = 10"), 1);
    QCOMPARE(MainTable->fieldByName("VALOR")->asFloat(), 10.0);
    QVERIFY(!MainTable->updatesPending());
}

void tst_DetailGrid::newAfterSave_data()
{
    QTest::addColumn<int>("variant");
    QTest::newRow("TF_DetailGrid5") << 5;
    QTest::newRow("TF_DetailGrid2") << 2;
}

// Starting another record from inside the window has to save the current one first, then reset the
// same window for the next.
void tst_DetailGrid::newAfterSave()
{
    QFETCH(int, variant);
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    DetailGridForm *form = makeForm(variant);
    auto *nome = ctl<DbEdit>(form, "DBEdit1");
    drive(
        form, [&] { form->NovoRegistro(MainTable); },
        [&] {
            type(nome, "primeira");
            // Insert is the shortcut of "Novo": save, start another row, show steps again.
            QTest::keyClick(nome, Qt::Key_Insert);
            QVERIFY(form->isVisible());
            QCOMPARE(dialogs->shown().size(), 0);
            QCOMPARE(count("nome = 'PRIMEIRA'"), 1);
            QCOMPARE(MainTable->state(), DataSetState::Insert);
            QVERIFY(nome->text().isEmpty());
            // The first record was saved as 12, so the next key is 12 + 10. Had the save come
            // after the new row was started, the key would be 12 again.
            QCOMPARE(MainTable->fieldByName("ID")->asInteger(), 22);
            QCOMPARE(QApplication::focusWidget(), nome);
            // The new row holds its key: closing asks, and No drops it.
            dialogs->expect(QMessageBox::No);
            form->B_Sair->click();
            QVERIFY(!form->isVisible());
        });
    // The counter belongs to the two test classes, which share no base that declares it, so the
    // cast has to follow the variant.
    const int shows =
        variant == 5 ? static_cast<Detail5 *>(form)->shows : static_cast<Detail2 *>(form)->shows;
    // Once for opening the window and once for the row started after the save.
    QCOMPARE(shows, 2);
    QCOMPARE(dialogs->texts(), QStringList{"Dados alterados. Deseja gravar o registro?"});
    // The two original rows plus PRIMEIRA; the second new row was dropped by the No.
    QCOMPARE(count("true"), 3);
    QCOMPARE(MainTable->recordCount(), 3);
    QCOMPARE(MainTable->state(), DataSetState::Browse);
}

void tst_DetailGrid::leaveHandlerRunsOnceAndCanStopSave()
{
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    DetailGridForm *form = makeForm(5);
    auto *valor = ctl<DbEdit>(form, "DBEdit2");
    QStringList seen;
    // Refuses values above 100. The typed value is read from the query, not from the edit, which
    // shows that it reaches the field before the handler runs.
    valor->OnExit = [&](QWidget *sender) {
        QCOMPARE(sender, valor);
        seen << MainTable->fieldByName("VALOR")->asString();
        if (MainTable->fieldByName("VALOR")->asFloat() > 100)
            throw Error(QStringLiteral("Valor acima do limite"));
    };
    drive(
        form, [&] { form->AlteraRegistro(MainTable); },
        [&] {
            type(valor, "500");
            dialogs->expectNotice(QStringLiteral("Valor acima do limite"));
            form->B_Grava->click();
            // The handler saw the typed value once and refused: no save, the focus back in the
            // field.
            QCOMPARE(seen, QStringList{"500"});
            QCOMPARE(dialogs->texts(), QStringList{"Valor acima do limite"});
            QVERIFY(form->isVisible());
            QCOMPARE(QApplication::focusWidget(), valor);
            QCOMPARE(count("id = 1 and valor = 10"), 1);
            // The refusal left the focus in this edit, so typing 50 replaces the text without
            // another leave event.
            type(valor, "50");
            form->B_Grava->click();
            QVERIFY(!form->isVisible());
        });
    // One entry per save attempt: 500 refused, 50 accepted. A second entry for either would mean
    // the handler ran twice.
    QCOMPARE(seen, (QStringList{"500", "50"}));
    QCOMPARE(count("id = 1 and valor = 50"), 1);
}

// Calls ExecutaOnExit directly, first from the memo and then from an edit, since TF_DetailGrid2
// treats the two differently.
void tst_DetailGrid::olderVariantFinishesOnlyEdits()
{
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    DetailGridForm *form = makeForm(2);
    auto *memo = ctl<DbMemo>(form, "DBMemo1");
    auto *nome = ctl<DbEdit>(form, "DBEdit1");
    int memoExits = 0, nomeExits = 0;
    memo->OnExit = [&](QWidget *) { ++memoExits; };
    nome->OnExit = [&](QWidget *) { ++nomeExits; };
    drive(
        form, [&] { form->AlteraRegistro(MainTable); },
        [&] {
            // In a memo the step leaves the field alone: no leave-field handler, same focus.
            memo->setFocus(Qt::OtherFocusReason);
            // With the cursor at the end, the typed x turns "sede" into "sedex", which the last
            // check looks for.
            memo->moveCursor(QTextCursor::End);
            QTest::keyClicks(memo, "x");
            form->ExecutaOnExit();
            QCOMPARE(memoExits, 0);
            QVERIFY(memo->hasFocus());
            // In an edit the typed text reaches its field, the handler runs once and the focus
            // comes back.
            type(nome, "fazenda c");
            nomeExits = 0; // it was left once already, for the memo
            form->ExecutaOnExit();
            QCOMPARE(nomeExits, 1);
            QCOMPARE(MainTable->fieldByName("NOME")->asString(), QStringLiteral("FAZENDA C"));
            QVERIFY(nome->hasFocus());
            form->B_Grava->click();
            QVERIFY(!form->isVisible());
        });
    QCOMPARE(dialogs->shown().size(), 0);
    // The memo's text was saved too, although the step skipped the memo while it had the focus.
    QCOMPARE(count("id = 1 and nome = 'FAZENDA C' and obs = 'sedex'"), 1);
}

void tst_DetailGrid::viewOnlyMode_data()
{
    QTest::addColumn<int>("variant");
    QTest::newRow("TF_DetailGrid5") << 5;
    QTest::newRow("TF_DetailGrid2") << 2;
}

// Opens the window twice without the right to change data, then once with it, and checks that the
// controls end up as they were before the first opening.
void tst_DetailGrid::viewOnlyMode()
{
    QFETCH(int, variant);
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    DetailGridForm *form = makeForm(variant);
    auto *grid = ctl<DbGrid>(form, "DBGrid1");
    auto *sb7 = ctl<SpeedButton>(form, "SpeedButton7");
    auto *adiciona2 = ctl<QAction>(form, "Adiciona2");
    // Former states that must come back: one button already disabled, one item too.
    sb7->setEnabled(false);
    form->Modifica1->setEnabled(false);

    // Glyph is left out because of its derived class, and ChildButton because it belongs to
    // another window. Adiciona2, from the window's own popup menu, is disabled along with the
    // base's items.
    const QStringList disabledButtons{"B_Novo", "B_Grava", "SpeedButton5", "SpeedButton7"};
    const QStringList enabledButtons{"B_Sair", "Glyph", "ChildButton"};
    const QStringList disabledItems{"Novo1",     "Grava1",  "N1",       "Adiciona1",
                                    "Modifica1", "Exclui1", "Adiciona2"};
    // A failed check in here leaves this lambda alone; the steps that called it carry on.
    const auto checkViewOnly = [&] {
        for (const QString &n : disabledButtons)
            QVERIFY2(!form->findChild<SpeedButton *>(n)->isEnabled(), qPrintable(n));
        for (const QString &n : enabledButtons)
            QVERIFY2(form->findChild<SpeedButton *>(n)->isEnabled(), qPrintable(n));
        for (const QString &n : disabledItems)
            QVERIFY2(!form->findChild<QAction *>(n)->isEnabled(), qPrintable(n));
        QVERIFY(form->Sair1->isEnabled());
        QVERIFY(grid->isReadOnly());
        // Edits, plain buttons and toolkit grids are not touched.
        QVERIFY(ctl<DbEdit>(form, "DBEdit1")->isEnabled());
        QVERIFY(!ctl<DbEdit>(form, "DBEdit1")->isReadOnly());
        QVERIFY(ctl<QPushButton>(form, "Push")->isEnabled());
        QVERIFY(ctl<GridView>(form, "cxGridItens")->isEnabled());
    };

    // Inserted after makeForm, so the permission has to be read when the window opens and not when
    // it is built.
    db().exec("insert into koval.permissao_usuario values ('KOVAL', 0, 1, 0)");
    // The second opening must not save the disabled states over the real former ones. If it did,
    // B_Novo would stay disabled in the last part of this test.
    for (int opening = 0; opening < 2; ++opening) {
        drive(
            form, [&] { form->AlteraRegistro(MainTable); },
            [&] {
                QVERIFY(form->NO_Update);
                checkViewOnly();
                if (opening == 0)
                    grab(form, QStringLiteral("detailgrid%1_viewonly").arg(variant));
                // The user can type but not save; closing asks nothing.
                type(ctl<DbEdit>(form, "DBEdit1"), "nao salva");
                // The save shortcut has no effect because its menu item is disabled; the window
                // staying open shows it.
                QTest::keyClick(ctl<DbEdit>(form, "DBEdit1"), Qt::Key_S, Qt::ControlModifier);
                QVERIFY(form->isVisible());
                form->B_Sair->click();
                QVERIFY(!form->isVisible());
            });
        QCOMPARE(dialogs->shown().size(), 0);
        QCOMPARE(MainTable->state(), DataSetState::Browse); // the edit was cancelled
        QCOMPARE(MainTable->fieldByName("NOME")->asString(), QStringLiteral("FAZENDA A"));
        QVERIFY(!MainTable->updatesPending());
    }
    QCOMPARE(count("nome = 'FAZENDA A'"), 1);

    // The next new record gives every control its former state back, grids included.
    db().exec("update koval.permissao_usuario set no_update = 0 where username = 'KOVAL'");
    drive(
        form, [&] { form->NovoRegistro(MainTable); },
        [&] {
            for (const char *n : {"B_Novo", "B_Grava", "SpeedButton5", "B_Sair", "Glyph"})
                QVERIFY2(form->findChild<SpeedButton *>(n)->isEnabled(), n);
            // It was disabled before the first opening, so giving back the former state means
            // leaving it disabled. The same goes for Modifica1 below.
            QVERIFY(!sb7->isEnabled());
            for (const char *n : {"Novo1", "Grava1", "Adiciona1", "Exclui1", "Sair1"})
                QVERIFY2(form->findChild<QAction *>(n)->isEnabled(), n);
            QVERIFY(!form->Modifica1->isEnabled());
            QVERIFY(adiciona2->isEnabled());
            QVERIFY(!grid->isReadOnly());
            // The new row already holds its key, which counts as a change, so closing asks.
            dialogs->expect(QMessageBox::No);
            form->B_Sair->click();
        });
    // The list of remembered states is used up by the restore, so a later view-only opening starts
    // from the states of that moment.
    QCOMPARE(form->savedObjectsCount(), 0);
    QCOMPARE(count("true"), 2);
}

void tst_DetailGrid::consultaRegistro_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("gravaAfter");
    // The newer base gives back the former state, the older one enables.
    QTest::newRow("TF_DetailGrid5") << 5 << false;
    QTest::newRow("TF_DetailGrid2") << 2 << true;
}

void tst_DetailGrid::consultaRegistro()
{
    QFETCH(int, variant);
    QFETCH(bool, gravaAfter);
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    DetailGridForm *form = makeForm(variant);
    // Disabled beforehand to tell the variants apart: giving back the former state leaves them
    // disabled in TF_DetailGrid5, while TF_DetailGrid2 turns them on regardless.
    form->B_Grava->setEnabled(false);
    form->Grava1->setEnabled(false);
    drive(
        form, [&] { form->ConsultaRegistro(MainTable); },
        [&] {
            for (QObject *o :
                 {static_cast<QObject *>(form->B_Grava), static_cast<QObject *>(form->B_Novo)})
                QVERIFY(!static_cast<QWidget *>(o)->isEnabled());
            QVERIFY(!form->Grava1->isEnabled());
            QVERIFY(!form->Novo1->isEnabled());
            // Looking at a record does not put it in edit, so closing has nothing to ask.
            QCOMPARE(MainTable->state(), DataSetState::Browse);
            QCOMPARE(ctl<DbEdit>(form, "DBEdit1")->text(), QStringLiteral("FAZENDA A"));
            form->B_Sair->click();
        });
    QCOMPARE(form->B_Grava->isEnabled(), gravaAfter);
    QCOMPARE(form->Grava1->isEnabled(), gravaAfter);
    // These two were enabled before the opening, so both variants end with them enabled.
    QVERIFY(form->B_Novo->isEnabled());
    QVERIFY(form->Novo1->isEnabled());
    QCOMPARE(dialogs->shown().size(), 0);
}

void tst_DetailGrid::excluiRegistro_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("pergunta");
    QTest::addColumn<int>("retorno");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("failure");
    const int yes = QMessageBox::Yes, no = QMessageBox::No;
    // When the user is asked, the answer decides and retorno does not: Yes deletes with 0, No
    // keeps the row with 6. When not asked, retorno decides: 6 deletes and 0 does nothing.
    QTest::newRow("asked, Yes") << 1 << true << 0 << yes << true << "";
    QTest::newRow("asked, No") << 1 << true << 6 << no << false << "";
    QTest::newRow("not asked, Retorno 6") << 1 << false << 6 << 0 << true << "";
    QTest::newRow("not asked, Retorno 0") << 1 << false << 0 << 0 << false << "";
    QTest::newRow("refused by the database") << 2 << false << 6 << 0 << false << "t_det_item";
    QTest::newRow("OnCommit fails") << 2 << false << 6 << 0 << false << "histórico";
}

// Deletes from the browse side without opening the window, so a failure arrives here as an
// exception and not as an error box.
void tst_DetailGrid::excluiRegistro()
{
    QFETCH(int, row);
    QFETCH(bool, pergunta);
    QFETCH(int, retorno);
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    QFETCH(QString, failure);
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    auto *form = static_cast<TF_DetailGrid5 *>(makeForm(5));
    m_commitFails = failure == "histórico";
    // Without its items farm 2 can be deleted, so the only failure left is the one from the hook.
    if (m_commitFails)
        db().exec("delete from t_det_item");
    // Row numbers start at 1 and here equal the ids, which is why the same number serves in the
    // count below.
    MainTable->setRecNo(row);
    if (answer)
        dialogs->expect(QMessageBox::StandardButton(answer));
    QString error;
    try {
        form->ExcluiRegistro(MainTable, pergunta, retorno);
    } catch (const Error &e) {
        error = e.message();
    }
    // Every text contains the empty string, so a case that expects no failure has to check for an
    // empty error instead.
    QVERIFY2(failure.isEmpty() ? error.isEmpty() : error.contains(failure), qPrintable(error));
    QCOMPARE(dialogs->texts(), pergunta ? QStringList{"Deseja excluir registro?"} : QStringList{});
    if (pergunta)
        QCOMPARE(dialogs->shown().first().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(count(QStringLiteral("id = %1").arg(row)), deleted ? 0 : 1);
    QCOMPARE(MainTable->recordCount(), deleted ? 1 : 2);
    QVERIFY(!MainTable->updatesPending());
    QVERIFY(!DataModule_Library->Database1->inTransaction());
    // The hook ran inside the delete's transaction, and was undone with a failed delete.
    QCOMPARE(m_commits, deleted || m_commitFails ? QList<bool>{true} : QList<bool>{});
    if (!m_commits.isEmpty())
        QVERIFY(m_commitInTransaction);
    // One row when the delete went through. With a failing hook its insert was undone, and when
    // the database refused the delete the hook had not been called.
    QCOMPARE(db().exec("select count(*) from t_det_log").toInt(), deleted ? 1 : 0);
    if (!failure.isEmpty()) // the row came back
        QCOMPARE(MainTable->fieldByName("NOME")->asString(), QStringLiteral("FAZENDA B"));
}

// Answers No and then Yes on the same row: the first call must leave it there for the second to
// delete. Farm 1 has no items, so the database allows it.
void tst_DetailGrid::excluiRegistroOlderVariantAsks()
{
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    // Language 3 is English, set before the window is built, so a question that followed the
    // language would show up.
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(3);
    auto *form = static_cast<TF_DetailGrid2 *>(makeForm(2));
    dialogs->expect(QMessageBox::No);
    form->ExcluiRegistro(MainTable);
    dialogs->expect(QMessageBox::Yes);
    form->ExcluiRegistro(MainTable);
    // Always in Portuguese.
    QCOMPARE(dialogs->texts(), QStringList(2, "Deseja excluir registro?"));
    QCOMPARE(count("id = 1"), 0);
    QCOMPARE(MainTable->recordCount(), 1);
}

// Enter does three different things depending on the control: next field in an edit, new line in
// the memo, next column in the grid.
void tst_DetailGrid::enterKey()
{
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    DetailGridForm *form = makeForm(5);
    auto *nome = ctl<DbEdit>(form, "DBEdit1");
    auto *memo = ctl<DbMemo>(form, "DBMemo1");
    auto *grid = ctl<DbGrid>(form, "DBGrid1");
    drive(
        form, [&] { form->AlteraRegistro(MainTable); },
        [&] {
            nome->setFocus();
            QTest::keyClick(nome, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), ctl<DbEdit>(form, "DBEdit2"));
            memo->setFocus();
            memo->moveCursor(QTextCursor::End);
            QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, "anexo");
            QCOMPARE(QApplication::focusWidget(), memo);
            QCOMPARE(memo->toPlainText(), QStringLiteral("sede\nanexo"));
            grid->setFocus();
            // From column 1 Enter goes to 2, the last of the three, and the keypad's Enter then
            // wraps round to 0.
            grid->setSelectedColumn(1);
            QTest::keyClick(grid, Qt::Key_Return);
            QCOMPARE(grid->selectedColumn(), 2);
            QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
            QCOMPARE(grid->selectedColumn(), 0); // from the last column to the first
            QCOMPARE(QApplication::focusWidget(), grid);
            // The lines added to the memo are a change, so closing asks; the No keeps "sede" in
            // the database.
            dialogs->expect(QMessageBox::No);
            form->B_Sair->click();
        });
    QCOMPARE(count("obs = 'sede'"), 1);
}

void tst_DetailGrid::gridMenuShortcutWins()
{
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    auto *form = static_cast<Detail5 *>(makeForm(5));
    drive(
        form, [&] { form->AlteraRegistro(MainTable); },
        [&] {
            // Insert in the grid adds a child row; elsewhere it is the window's "Novo".
            form->DBGrid1->setFocus();
            // The browse row stays in edit, which shows that "Novo" did not run as well.
            QTest::keyClick(form->DBGrid1, Qt::Key_Insert);
            QCOMPARE(form->childAdds, 1);
            QCOMPARE(MainTable->state(), DataSetState::Edit);
            type(form->DBEdit1, "outra");
            // In an edit the same key saves "outra" and starts another row; the child counter
            // stays at 1.
            QTest::keyClick(form->DBEdit1, Qt::Key_Insert);
            QCOMPARE(form->childAdds, 1);
            QCOMPARE(MainTable->state(), DataSetState::Insert);
            dialogs->expect(QMessageBox::No);
            form->B_Sair->click();
        });
    QCOMPARE(count("id = 1 and nome = 'OUTRA'"), 1);
    QCOMPARE(dialogs->shown().size(), 1);
}

void tst_DetailGrid::cliqueTitulo()
{
    auto *form = static_cast<Detail5 *>(makeForm(5));
    Query *itens = form->Q_Itens;
    // Kept to show afterwards that sorting only adds lines at the end of the statement.
    const QStringList original = itens->sql();
    drive(
        form, [&] { form->ConsultaRegistro(MainTable); },
        [&] {
            QHeaderView *header = form->DBGrid1->horizontalHeader();
            // Clicks five pixels inside the title, clear of the section's left edge. The event
            // goes to the header's viewport, which is the widget that takes mouse clicks in a Qt
            // view.
            const auto clickTitle = [&](int column) {
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                  QPoint(header->sectionViewportPosition(column) + 5, 5));
            };
            // Sorts by QTD, which puts CURRAL with quantity 1 on top.
            clickTitle(1);
            QCOMPARE(itens->fieldByName("ITEM")->asString(), QStringLiteral("CURRAL"));
            // The second click on the same title must not turn the order round: BALANCA stays
            // first and the statement ends without a descending clause.
            clickTitle(0);
            clickTitle(0);
            QCOMPARE(itens->fieldByName("ITEM")->asString(), QStringLiteral("BALANCA"));
            QCOMPARE(form->DBGrid1->queryModel()->rowCount(), 3);
            form->B_Sair->click();
        });
    // Three title clicks leave a single ORDER BY, so each sort replaces the one before it.
    const QStringList sorted{"/* Clausula WHERE */", "/* Clausula ORDER BY */",
                             "ORDER BY \"item\""};
    QCOMPARE(itens->sql(), original + sorted);
}

void tst_DetailGrid::languages()
{
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    auto *form5 = static_cast<TF_DetailGrid5 *>(makeForm(5));
    LanguageDispatcher *lang = DataModule_Library->siLangDispatcher_Main;
    // Takes the button captions, one menu item and one hint, so that a language switch is checked
    // on all three kinds of text.
    const auto texts = [](DetailGridForm *f) {
        return QStringList{f->B_Novo->text(), f->B_Grava->text(), f->B_Sair->text(),
                           f->Sair1->text(), f->B_Grava->hint()};
    };
    QCOMPARE(texts(form5),
             (QStringList{"&Novo", "&Grava", "&Sair", "&Sair", "Gravar e fechar a tela"}));
    // A window the form owns keeps its own texts, even under the same names.
    auto *editor = new QDialog(form5);
    auto *editorNovo = new SpeedButton(editor);
    // The same object name as the form's own button; a switch that went by name alone would
    // overwrite this caption.
    editorNovo->setObjectName(QStringLiteral("B_Novo"));
    editorNovo->setCaption(QStringLiteral("Incluir arquivo"));
    lang->setActiveLanguage(2);
    QCOMPARE(editorNovo->caption(), QStringLiteral("Incluir arquivo"));
    QCOMPARE(texts(form5),
             (QStringList{"&Nuevo", "&Graba", "&Salir", "&Salir", "Grabar y cerrar la pantalla"}));
    lang->setActiveLanguage(3);
    QCOMPARE(texts(form5),
             (QStringList{"&New", "&Save", "E&xit", "E&xit", "Save and close the window"}));

    dialogs->expect(QMessageBox::No);
    form5->ExcluiRegistro(MainTable, true, 0);
    drive(
        form5, [&] { form5->AlteraRegistro(MainTable); },
        [&] {
            type(ctl<DbEdit>(form5, "DBEdit1"), "x");
            dialogs->expect(QMessageBox::No);
            form5->B_Sair->click();
        });
    // The list holds both boxes since the start of the test: first the delete question, then the
    // close question.
    QCOMPARE(dialogs->texts(), (QStringList{"Do you delete record?", "Do you save record?"}));
    // Empties the record, so the next comparison sees only the boxes that follow.
    dialogs->clear();

    lang->setActiveLanguage(2);
    dialogs->expect(QMessageBox::No);
    form5->ExcluiRegistro(MainTable, true, 0);
    QCOMPARE(dialogs->texts(), QStringList{"Desea borrar el registro?"});
    dialogs->clear();

    // The older variant switches its captions but keeps its questions in Portuguese.
    lang->setActiveLanguage(3);
    // Replaces and deletes the first window, so form5 must not be used from here on. The language
    // is already English, so the new window has to pick it up while it is being built.
    DetailGridForm *form2 = makeForm(2);
    QCOMPARE(texts(form2),
             (QStringList{"&New", "&Save", "E&xit", "E&xit", "Save and close the window"}));
    drive(
        form2, [&] { form2->AlteraRegistro(MainTable); },
        [&] {
            auto *nome = ctl<DbEdit>(form2, "DBEdit1");
            type(nome, "y");
            // The older base does not finish the focused field before its check, so without
            // leaving it there would be no question to compare.
            ctl<DbEdit>(form2, "DBEdit2")->setFocus(Qt::TabFocusReason);
            dialogs->expect(QMessageBox::No);
            form2->B_Sair->click();
        });
    QCOMPARE(dialogs->texts(), QStringList{"Dados alterados. Deseja gravar o registro?"});
    lang->setActiveLanguage(1);
    // The two bases have their own Portuguese hints: this one says "Grava e fecha", the newer one
    // "Gravar e fechar".
    QCOMPARE(form2->B_Grava->hint(), QStringLiteral("Grava e fecha a tela"));
    QCOMPARE(form2->B_Sair->hint(), QStringLiteral("Fechar a tela"));
}

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source and not in a header.
QTEST_MAIN(tst_DetailGrid)
#include "tst_detailgrid.moc"
