/*
 * Shows the plain windows of the framework modally and works them with clicks and keys: the fixed
 * toolbar window, the window with a close command, and a query window with locate and title sort.
 * drive() runs a test's steps inside the window's own event loop and closes a window that is left
 * open. initTest() creates a small table and the global data module that the query windows take
 * their database from, so it must run before one is built. The last test calls the sort's text
 * function directly, without a window.
 */
#include "framework/globalform.h"
#include "windowtest.h"
#include "framework/titlesort.h"
#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/app/dialogs.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "session/datamodule.h"
#include "testdatabase.h"

#include <QAction>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// A query window as a register builds one: a search box bound to a row, a memo and a grid.
class ConsultWindow : public TF_Consult_Form5
{
public:
    ConsultWindow(Database *db)
    {
        setWindowTitle(QStringLiteral("Consulta de Fazendas"));
        resize(560, 360);
        Q_Fazendas = new Query(this, db);
        Q_Fazendas->setObjectName(QStringLiteral("Q_Fazendas"));
        // The quoted aliases become the field names, so "Nome" in the search box and in the sort
        // lines must match them exactly, capitals included.
        Q_Fazendas->setSql(QStringList{"SELECT * FROM(",
                                       " select id \"Código\", nome \"Nome\" from t_faz", ") X"});
        DS_Fazendas = new DataSource(this, Q_Fazendas);
        auto *page = new QWidget;
        auto *form = new QFormLayout(page);
        Busca = new DbEdit;
        Busca->setObjectName(QStringLiteral("Busca"));
        Busca->setDataSource(DS_Fazendas);
        Busca->setDataField(QStringLiteral("Nome"));
        // Counts how often the box is left, so a test can tell one exit from none or two.
        Busca->OnExit = [this](QWidget *) { ++exits; };
        form->addRow(QStringLiteral("Nome"), Busca);
        Nota = new QPlainTextEdit;
        Nota->setObjectName(QStringLiteral("Nota"));
        Nota->setFixedHeight(50);
        form->addRow(QStringLiteral("Nota"), Nota);
        DBGrid1 = new DbGrid;
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->setDataSource(DS_Fazendas);
        DBGrid1->OnTitleClick = [this](DbGrid *g, int c) { CliqueTitulo(g, c); };
        form->addRow(DBGrid1);
        mainLayout()->addWidget(page, 1);
        // Opened last, when the box and the grid are already connected to the data source.
        Q_Fazendas->open();
    }

    void FormKeyPress(QObject *Sender, QChar &Key) override
    {
        // Key is passed by reference, and a null character means the key is used up. Changing it
        // before the call to the base class makes the base see the cleared key too.
        if (Key == u'#')
            Key = QChar(); // a descendant's own key rule, before the control sees it
        TF_Consult_Form5::FormKeyPress(Sender, Key);
    }

    Query *Q_Fazendas;
    DataSource *DS_Fazendas;
    DbEdit *Busca;
    QPlainTextEdit *Nota;
    DbGrid *DBGrid1;
    int exits = 0;
};

} // namespace

// The plain window chain: the empty toolbar window, the single window with its close command
// and Enter key, the query window with locate and title sort.
class tst_GlobalForm : public WindowTest
{
    Q_OBJECT
public:
    // Each test gets a database of its own, so initTest() can create t_faz every time without
    // finding it there already.
    tst_GlobalForm() : WindowTest(OwnDatabase::PerTest) { leaveErrorsToTheModule(); }

private Q_SLOTS:
    void globalForm();
    void singleFormCloses_data();
    void singleFormCloses();
    void consultForm();
    void enterKey();
    void localizaFinishesTheField();
    void cliqueTitulo();
    void sortedByTitle_data();
    void sortedByTitle();

private:
    void initTest() override;
    void cleanupTest() override;
    void drive(QDialog *w, const std::function<void()> &inside);
    void grab(QWidget *w, const QString &name);
};

void tst_GlobalForm::initTest()
{
    db().exec("create table t_faz (id numeric primary key, nome varchar(40))");
    db().exec("insert into t_faz values (1, 'SANTA RITA'), (2, 'BOA VISTA'), (3, 'AGUA LIMPA')");
    // The table is made through the test's own connection, and the grant opens it to the KOVAL
    // role.
    db().exec("grant all on t_faz to \"KOVAL\"");
    db().connect(QStringLiteral("host"));
    DataModule_Library = new TDataModule_Library;
    // Attaches to the connection by its name, so "host" must have been connected just before.
    DataModule_Library->Database1->attach(QStringLiteral("host"));
}

void tst_GlobalForm::cleanupTest()
{
    // The windows are local to the tests and gone by now, so no query still uses Database1. The
    // pointer is global and is cleared so that it does not dangle until the next initTest().
    delete DataModule_Library;
    DataModule_Library = nullptr;
}

// exec() blocks until the window closes, so the steps are queued first and start once its event
// loop runs. A failed check in inside() returns from that function only: ran still becomes true,
// and the window may stay open until the safety timer ends it.
void tst_GlobalForm::drive(QDialog *w, const std::function<void()> &inside)
{
    bool ran = false, forced = false;
    QTimer::singleShot(0, w, [&] {
        // Focus and key events need an active window. A miss is only a warning here, as steps
        // without keys can still work.
        if (!QTest::qWaitForWindowActive(w))
            qWarning("window not active");
        inside();
        ran = true;
    });
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, w, [&] {
        if (w->isVisible()) {
            forced = true;
            // Named with its class, so an override of done() in the window cannot keep it open.
            w->QDialog::done(0);
        }
    });
    safety.start(15000);
    w->exec();
    QVERIFY(ran);
    QVERIFY2(!forced, "the window was left open");
}

void tst_GlobalForm::grab(QWidget *w, const QString &name)
{
    // Pictures are saved only when KOVAL_SCREENSHOTS names a directory, which must exist already,
    // as save() does not create it.
    const QString dir = qEnvironmentVariable("KOVAL_SCREENSHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

void tst_GlobalForm::globalForm()
{
    TF_Global_Form5 w;
    w.resize(400, 200);
    QCOMPARE(w.windowTitle(), QStringLiteral("<Inserir um Título>"));
    for (const char *name : {"Panel_ToolBar", "Panel_TopToolBar", "Bevel_Panel", "ToolBar1"})
        QVERIFY2(w.findChild<QWidget *>(name), name);
    // The toolbar holds only its 1-pixel panel.
    const QList<QWidget *> onToolBar =
        w.ToolBar1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(onToolBar, QList<QWidget *>{w.Panel_Separator_1});
    QCOMPARE(w.Panel_Separator_1->width(), 1);
    drive(&w, [&] {
        grab(&w, "global_form5");
        // A fixed border; and without a close command Esc leaves the window as it is.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        // No button or key closes this window, so the step has to do it, or exec() would run until
        // the safety timer.
        w.close();
    });
    QVERIFY(!w.isVisible());
}

void tst_GlobalForm::singleFormCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("B_Sair") << "button";
    QTest::newRow("Esc (Sair1)") << "esc";
    QTest::newRow("menu item") << "menu";
}

void tst_GlobalForm::singleFormCloses()
{
    QFETCH(QString, how);
    TF_Single_Form5 w;
    w.setWindowTitle(QStringLiteral("Janela simples"));
    auto *edit = new QLineEdit;
    w.mainLayout()->addWidget(edit);
    w.resize(360, 160);
    QCOMPARE(w.B_Sair->caption(), QStringLiteral("&Sair"));
    QCOMPARE(w.B_Sair->hint(), QStringLiteral("Fechar a tela"));
    QCOMPARE(w.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    QCOMPARE(w.PopupMenu3->actions(), QList<QAction *>{w.Sair1});
    QVERIFY(w.keyPreview());
    drive(&w, [&] {
        QVERIFY(w.isResizable());
        QVERIFY(w.minimumSize() != w.maximumSize());
        if (how == "button") {
            w.B_Sair->click();
        } else if (how == "esc") {
            edit->setFocus();
            // Sent to the edit and not to the window, to show that the shortcut of Sair1 works
            // while a control has the focus.
            QTest::keyClick(edit, Qt::Key_Escape);
        } else {
            w.Sair1->trigger();
        }
        // Checked inside the steps, so the window must be hidden as soon as the command has run.
        QVERIFY(!w.isVisible());
    });
}

void tst_GlobalForm::consultForm()
{
    ConsultWindow w(DataModule_Library->Database1);
    struct Expected
    {
        SpeedButton *button;
        const char *caption, *hint;
    };
    for (const Expected &e :
         {Expected{w.B_Localiza, "&Localizar", "Localiza um registro"},
          Expected{w.b_detalhe, "&Detalhes", "Exibir detalhes do item selecionado"},
          Expected{w.b_imprime, "&Imprime", "Imprimir os dados da consulta"},
          Expected{w.b_grafico, "&Gráfico", "Exibir o gráfico da consulta"}}) {
        // The texts are plain char arrays, and the accent in "&Gráfico" needs them read as UTF-8.
        QCOMPARE(e.button->caption(), QString::fromUtf8(e.caption));
        QCOMPARE(e.button->hint(), QString::fromUtf8(e.hint));
    }
    QVERIFY(w.findChild<QObject *>("PrintDialog1"));
    QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    drive(&w, [&] {
        QVERIFY(w.B_Localiza->isVisible());
        // The chart button exists with caption and hint but starts hidden.
        QVERIFY(!w.b_grafico->isVisible());
        // The hidden button takes no room on the toolbar.
        QVERIFY(w.b_imprime->geometry().right() < w.ToolBar1->width());
        grab(&w, "consult_form5");
        w.b_detalhe->click(); // no action in the base
        w.b_imprime->click();
        QVERIFY(w.isVisible());
        w.B_Sair->click();
    });
}

void tst_GlobalForm::enterKey()
{
    ConsultWindow w(DataModule_Library->Database1);
    drive(&w, [&] {
        w.Busca->setFocus();
        QTest::keyClick(w.Busca, Qt::Key_Return);
        // In a one-line box Enter acts like Tab and goes to the next control, the memo.
        QCOMPARE(QApplication::focusWidget(), w.Nota);
        QTest::keyClicks(w.Nota, "a");
        QTest::keyClick(w.Nota, Qt::Key_Return);
        QTest::keyClicks(w.Nota, "b#");
        // In the memo Enter stays a line break, and the # typed after the b is swallowed by
        // ConsultWindow::FormKeyPress().
        QCOMPARE(w.Nota->toPlainText(), QStringLiteral("a\nb"));
        w.DBGrid1->setFocus();
        w.DBGrid1->setSelectedColumn(1);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        // In the grid Enter moves to the next column. Column 1 is the last of two, so it goes
        // round to column 0, and the focus stays in the grid.
        QCOMPARE(w.DBGrid1->selectedColumn(), 0);
        QCOMPARE(QApplication::focusWidget(), w.DBGrid1);
        w.B_Sair->click();
    });
}

void tst_GlobalForm::localizaFinishesTheField()
{
    ConsultWindow w(DataModule_Library->Database1);
    drive(&w, [&] {
        w.Busca->setFocus();
        w.Busca->selectAll();
        QTest::keyClicks(w.Busca, "NOVA");
        // click() from code does not move the focus, so the button's own action has to finish the
        // field: the box loses the focus, OnExit runs once and the typed text reaches the record.
        w.B_Localiza->click();
        QCOMPARE(w.exits, 1);
        QVERIFY(!w.Busca->hasFocus());
        QCOMPARE(w.Q_Fazendas->fieldByName("Nome")->asString(), QStringLiteral("NOVA"));
        // The record is still being edited; the change is dropped before the window closes.
        w.Q_Fazendas->cancel();
        w.B_Sair->click();
    });
}

void tst_GlobalForm::cliqueTitulo()
{
    ConsultWindow w(DataModule_Library->Database1);
    const QStringList original = w.Q_Fazendas->sql();
    drive(&w, [&] {
        QHeaderView *header = w.DBGrid1->horizontalHeader();
        const auto clickTitle = [&](int column) {
            // Header clicks are handled by its viewport. The point lies 5 pixels inside the
            // column, at a position that already allows for scrolling.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, 5));
        };
        clickTitle(1);
        QCOMPARE(w.Q_Fazendas->fieldByName("Nome")->asString(), QStringLiteral("AGUA LIMPA"));
        // Two clicks on the same title still sort upwards: the first record is code 1, SANTA RITA,
        // and not code 3.
        clickTitle(0);
        clickTitle(0);
        QCOMPARE(w.Q_Fazendas->fieldByName("Nome")->asString(), QStringLiteral("SANTA RITA"));
        QCOMPARE(w.DBGrid1->queryModel()->rowCount(), 3);
        w.B_Sair->click();
    });
    // After three clicks there is still one pair of markers and one ORDER BY, as a new sort takes
    // the place of the previous one.
    const QStringList sorted{"/* Clausula WHERE */", "/* Clausula ORDER BY */",
                             "ORDER BY \"Código\""};
    QCOMPARE(w.Q_Fazendas->sql(), original + sorted);
}

void tst_GlobalForm::sortedByTitle_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("expected");
    const QString w = "/* Clausula WHERE */", o = "/* Clausula ORDER BY */";
    QTest::newRow("first sort") << QStringList{"SELECT * FROM(", "select 1 a from dual", ")"} << "A"
                                << QStringList{"SELECT * FROM(", "select 1 a from dual", ")", w, o,
                                               "ORDER BY \"A\""};
    // The text is cut at the sort marker and the new sort written there; the WHERE marker before
    // it stays and is not added again.
    QTest::newRow("replaces the previous sort")
        << QStringList{"SELECT * FROM(", "x", ")", w, o, "ORDER BY \"A\""} << "B"
        << QStringList{"SELECT * FROM(", "x", ")", w, o, "ORDER BY \"B\""};
    // The marker inside the statement, on the second line, is left alone. The cut is made at the
    // last line that contains one, and that whole line goes, including the "and 1 = 1 " in front
    // of the marker.
    QTest::newRow("the last marker line counts")
        << QStringList{"SELECT * FROM(", o, ")", w, "and 1 = 1 " + o, "ORDER BY \"A\""} << "B"
        << QStringList{"SELECT * FROM(", o, ")", w, o, "ORDER BY \"B\""};
    // Without a sort marker the WHERE marker is added even when one is there already.
    QTest::newRow("WHERE marker without sort")
        << QStringList{"x", w} << "A" << QStringList{"x", w, w, o, "ORDER BY \"A\""};
    // A marker at index 0 counts as none, so the line is kept and a complete pair of markers is
    // added after it.
    QTest::newRow("marker on the first line is not found")
        << QStringList{o + " x"} << "A" << QStringList{o + " x", w, o, "ORDER BY \"A\""};
    // Inside a quoted SQL name a quote is written twice, so Nome "A" becomes "Nome ""A""".
    QTest::newRow("quote in the name doubled")
        << QStringList{"x"} << "Nome \"A\""
        << QStringList{"x", w, o, "ORDER BY \"Nome \"\"A\"\"\""};
}

void tst_GlobalForm::sortedByTitle()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, field);
    QFETCH(QStringList, expected);
    QCOMPARE(titlesort::sortedByTitle(lines, field), expected);
}

QTEST_MAIN(tst_GlobalForm)
#include "tst_globalform.moc"
