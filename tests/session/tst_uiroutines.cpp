#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/gridview.h"
#include "session/ui_routines.h"
#include "testdatabase.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

class tst_UiRoutines : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void registroAlterado_data();
    void registroAlterado();
    void habilitaControles();
    void ordenaBotoesToolBar_data();
    void ordenaBotoesToolBar();
};

void tst_UiRoutines::registroAlterado_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("changed");

    QTest::newRow("missing query") << "none" << false;
    QTest::newRow("closed") << "closed" << false;
    QTest::newRow("browse") << "browse" << false;
    QTest::newRow("edit without change") << "edit" << false;
    QTest::newRow("edit, same value set again") << "edit same" << false;
    QTest::newRow("edit, text changed") << "edit text" << true;
    QTest::newRow("edit, number changed") << "edit number" << true;
    QTest::newRow("edit, blob changed") << "edit blob" << true;
    QTest::newRow("insert, all null") << "insert" << false;
    QTest::newRow("insert with a default") << "insert default" << true;
    QTest::newRow("insert, only a blob") << "insert blob" << true;
    QTest::newRow("empty result") << "empty" << false;
}

void tst_UiRoutines::registroAlterado()
{
    QFETCH(QString, action);
    QFETCH(bool, changed);
    TestDatabase db;
    db.exec(QStringLiteral("create table t (id numeric, nome varchar(10), foto bytea)"));
    db.exec(QStringLiteral("insert into t values (1, 'A', 'x')"));
    db.exec(QStringLiteral("grant all on t to \"KOVAL\""));
    db.connect(QStringLiteral("host"));
    Database conn;
    conn.attach(QStringLiteral("host"));
    Query q(nullptr, &conn);
    q.setSql(action == u"empty" ? QStringLiteral("select id, nome, foto from t where 1 = 0")
                                : QStringLiteral("select id, nome, foto from t"));
    if (action == u"none") {
        QCOMPARE(RegistroAlterado(nullptr), changed);
        return;
    }
    if (action != u"closed")
        q.open();
    if (action.startsWith(u"edit")) {
        q.edit();
        if (action == u"edit same")
            q.fieldByName("NOME")->setValue(QStringLiteral("A"));
        if (action == u"edit text")
            q.fieldByName("NOME")->setValue(QStringLiteral("B"));
        if (action == u"edit number")
            q.fieldByName("ID")->setValue(QStringLiteral("1,5"));
        if (action == u"edit blob")
            q.fieldByName("FOTO")->setValue(QByteArray("y"));
    }
    if (action.startsWith(u"insert")) {
        q.insert();
        if (action == u"insert default")
            q.fieldByName("ID")->setValue(0);
        if (action == u"insert blob")
            q.fieldByName("FOTO")->setValue(QByteArray("z"));
    }
    QCOMPARE(RegistroAlterado(&q), changed);
}

void tst_UiRoutines::habilitaControles()
{
    QWidget window;
    auto *plain = new QLineEdit(&window);
    auto *masked = new QLineEdit(&window);
    masked->setInputMask(QStringLiteral("99999-999;_"));
    auto *panel = new QWidget(&window);
    auto *dbEdit = new DbEdit(panel); // inside a panel: reached by recursion
    auto *memo = new QPlainTextEdit(panel);
    auto *button = new QPushButton(panel);
    auto *speed = new QToolButton(panel);
    auto *check = new DbCheckBox(panel);
    auto *radios = new DbRadioGroup(panel);
    radios->setItems({"Sim", "Não"}, {"1", "0"});
    auto *date = new DbDateEdit(panel);
    auto *lookup = new DbLookupComboBox(panel);
    auto *view = new GridView(panel);
    auto *grid = new DbGrid(panel);
    auto *combo = new DbComboBox(panel);
    auto *label = new QLabel(panel);
    auto *tabs = new QTabWidget(&window);
    // A plain radio group: a group box of radio buttons. A group box of other controls is a
    // panel.
    auto *plainRadios = new QGroupBox(QStringLiteral("Prioridade"), panel);
    for (const char *caption : {"Normal", "Urgente"})
        new QRadioButton(QString::fromUtf8(caption), plainRadios);
    auto *box = new QGroupBox(panel);
    new QLabel(QStringLiteral("x"), box);

    HabilitaControles(&window, false);
    QVERIFY(plain->isReadOnly() && plain->isEnabled());
    QVERIFY(dbEdit->isReadOnly() && dbEdit->isEnabled());
    QVERIFY(!masked->isEnabled() && !masked->isReadOnly());
    QVERIFY(!memo->isEnabled());
    for (QWidget *w :
         QList<QWidget *>{button, speed, check, radios, plainRadios, date, lookup, view})
        QVERIFY2(!w->isEnabled(), w->metaObject()->className());
    // Not in the list: left alone.
    for (QWidget *w : QList<QWidget *>{grid, combo, label, tabs, panel, box})
        QVERIFY2(w->isEnabled(), w->metaObject()->className());
    QVERIFY(!radios->button(0)->testAttribute(Qt::WA_ForceDisabled));
    for (QRadioButton *r : plainRadios->findChildren<QRadioButton *>())
        QVERIFY(!r->testAttribute(Qt::WA_ForceDisabled)); // the group goes, not its items

    HabilitaControles(&window, true);
    QVERIFY(!plain->isReadOnly() && !dbEdit->isReadOnly());
    for (QWidget *w : QList<QWidget *>{masked, memo, button, speed, check, radios, plainRadios,
                                       date, lookup, view})
        QVERIFY2(w->isEnabled(), w->metaObject()->className());
    HabilitaControles(nullptr, true);
}

void tst_UiRoutines::ordenaBotoesToolBar_data()
{
    QTest::addColumn<QList<int>>("tags");
    QTest::addColumn<QList<bool>>("visible");
    QTest::addColumn<QList<int>>("lefts"); // -1: not moved

    QTest::newRow("tags 2,0,1") << QList<int>{2, 0, 1} << QList<bool>{true, true, true}
                                << QList<int>{130, 0, 65};
    QTest::newRow("hidden takes no room") << QList<int>{0, 1, 2} << QList<bool>{true, false, true}
                                          << QList<int>{0, -1, 65};
    QTest::newRow("tag out of range not moved") << QList<int>{0, 7, 1} << QList<bool>{true, true, true}
                                                << QList<int>{0, -1, 65};
    QTest::newRow("same tag: first one only") << QList<int>{0, 0, 1} << QList<bool>{true, true, true}
                                              << QList<int>{0, -1, 65};
    QTest::newRow("gap in tags") << QList<int>{0, 2} << QList<bool>{true, true}
                                 << QList<int>{0, -1};
}

void tst_UiRoutines::ordenaBotoesToolBar()
{
    QFETCH(QList<int>, tags);
    QFETCH(QList<bool>, visible);
    QFETCH(QList<int>, lefts);
    QWidget toolBar;
    QList<QToolButton *> buttons;
    for (int i = 0; i < tags.size(); ++i) {
        auto *b = new QToolButton(&toolBar);
        b->setGeometry(1000 + i, 3, 65, 26);
        b->setProperty("tag", tags[i]);
        b->setVisible(visible[i]);
        buttons << b;
    }
    OrdenaBotoesToolBar(&toolBar);
    for (int i = 0; i < tags.size(); ++i)
        QCOMPARE(buttons[i]->x(), lefts[i] < 0 ? 1000 + i : lefts[i]);
}

QTEST_MAIN(tst_UiRoutines)
#include "tst_uiroutines.moc"
