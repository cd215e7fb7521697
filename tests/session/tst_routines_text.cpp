#include "session/routines.h"

#include <QTest>

// Routines that never touch the database.
class tst_RoutinesText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void substituiTexto_data();
    void substituiTexto();
    void escolheValor();
};

void tst_RoutinesText::substituiTexto_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dots removed") << "1.234.567" << "." << "" << "1234567";
    QTest::newRow("no rescan") << "aaa" << "aa" << "b" << "ba";
    QTest::newRow("replacement holds search") << "a.b" << "." << ".." << "a..b";
    QTest::newRow("case sensitive") << "Abc abc" << "abc" << "x" << "Abc x";
    QTest::newRow("empty search") << "abc" << "" << "x" << "abc";
    QTest::newRow("prefix removed") << "*BDE*LANGUAGE" << "*BDE*" << "" << "LANGUAGE";
}

void tst_RoutinesText::substituiTexto()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    QCOMPARE(SubstituiTexto(text, search, replacement), expected);
}

void tst_RoutinesText::escolheValor()
{
    QCOMPARE(EscolheValor(true, 1, 2), QVariant(1));
    QCOMPARE(EscolheValor(0, "a", "b"), QVariant("b"));
    QCOMPARE(EscolheValor(QVariant(), "a", "b"), QVariant("b"));
}

QTEST_APPLESS_MAIN(tst_RoutinesText)
#include "tst_routines_text.moc"
