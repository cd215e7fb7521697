/*
 * Checks the string functions that rewrite a statement's sort, quote a column name and convert a
 * list to and from comma text. Each function with many cases has a table slot ending in _data, and
 * Qt Test calls the slot of the same name once for every row of it. The statements are plain lists
 * of lines that are compared and never run, so no database or window is involved.
 */
#include "framework/titlesort.h"
#include "platform/db/sqltext.h"

#include <QTest>

// The statement rewrites of the title-click sorts and the comma text the older filter keeps
// its sort list in.
class tst_EntryGridSql : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replaceSort_data();
    void replaceSort();
    void toggleSort_data();
    void toggleSort();
    void quotedName();
    void commaText_data();
    void commaText();
};

// Both markers are compared as exact text, accents and blanks included, so a change in the marker
// wording has to be made here too.
static const QString W = QStringLiteral("/* Clausula WHERE */");
static const QString O = QStringLiteral("/* Clausula ORDER BY */");

void tst_EntryGridSql::replaceSort_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<QStringList>("expected");

    const QStringList base{"SELECT * FROM(", "SELECT ID \"Código\" FROM T", ") X"};
    QTest::newRow("first click adds both markers")
        << base << "ORDER BY \"Código\"" << base + QStringList{W, O, "ORDER BY \"Código\""};
    QTest::newRow("second click replaces the sort")
        << base + QStringList{W, O, "ORDER BY \"Código\""} << "ORDER BY \"NOME\""
        << base + QStringList{W, O, "ORDER BY \"NOME\""};
    // Only what follows the order marker is replaced. The WHERE marker and the filter lines
    // between the two markers come back unchanged.
    QTest::newRow("filter lines stay")
        << base + QStringList{W, "WHERE ", "\"UF\" = 'PA'", O, "ORDER BY \"Código\""}
        << "ORDER BY \"UF\" DESC"
        << base + QStringList{W, "WHERE ", "\"UF\" = 'PA'", O, "ORDER BY \"UF\" DESC"};
    QTest::newRow("where marker present, no sort yet")
        << base + QStringList{W, "WHERE ", "\"UF\" = 'PA'"} << "ORDER BY \"UF\""
        << base + QStringList{W, "WHERE ", "\"UF\" = 'PA'", O, "ORDER BY \"UF\""};
    QTest::newRow("search layout with both markers")
        << QStringList{"SELECT T.*  FROM (select 1 a from dual) T ", W, O} << "ORDER BY \"A\""
        << QStringList{"SELECT T.*  FROM (select 1 a from dual) T ", W, O, "ORDER BY \"A\""};
    // The order marker stands at index 1, inside the subquery, and again at index 5. Cutting at
    // the first one would lose "x" and the closing parenthesis.
    QTest::newRow("last order marker counts")
        << QStringList{"SELECT * FROM(", O, "x", ")", W, O, "ORDER BY \"A\""} << "ORDER BY \"B\""
        << QStringList{"SELECT * FROM(", O, "x", ")", W, O, "ORDER BY \"B\""};
    QTest::newRow("marker on the first line is not a marker line")
        << QStringList{O + " SELECT 1 A FROM DUAL"} << "ORDER BY \"A\""
        << QStringList{O + " SELECT 1 A FROM DUAL", W, O, "ORDER BY \"A\""};
}

void tst_EntryGridSql::replaceSort()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, orderBy);
    QFETCH(QStringList, expected);
    QCOMPARE(titlesort::replaceSort(lines, orderBy), expected);
}

void tst_EntryGridSql::toggleSort_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("expected");

    // The wrapper's opening is joined to the first line, while ") X" becomes a line of its own.
    // Unlike replaceSort, toggleSort adds no WHERE marker.
    const QStringList inner{"SELECT CEP,", "  LOGRADOURO", "FROM KOVAL_FIN.CEP"};
    const QStringList wrapped{"SELECT * FROM (SELECT CEP,", "  LOGRADOURO", "FROM KOVAL_FIN.CEP",
                              ") X"};
    const QString asc = QStringLiteral("ORDER BY \"CEP\" ASC /* ORDER ASC */");
    const QString desc = QStringLiteral("ORDER BY \"CEP\" DESC /* ORDER DESC */");
    QTest::newRow("first click wraps and ascends")
        << inner << "\"CEP\"" << wrapped + QStringList{O, asc};
    QTest::newRow("second click descends")
        << wrapped + QStringList{O, asc} << "\"CEP\"" << wrapped + QStringList{O, desc};
    QTest::newRow("third click ascends")
        << wrapped + QStringList{O, desc} << "\"CEP\"" << wrapped + QStringList{O, asc};
    QTest::newRow("another column ascends")
        << wrapped + QStringList{O, asc} << "\"LOGRADOURO\""
        << wrapped + QStringList{O, "ORDER BY \"LOGRADOURO\" ASC /* ORDER ASC */"};
    // The filter dialog's statement is one line with the marker inside it.
    QTest::newRow("marker inside a line")
        << QStringList{"SELECT * FROM ( SELECT CEP FROM T",
                       ") X where (CEP LIKE '6%') " + O + " order by \"CEP\""}
        << "\"CEP\""
        << QStringList{"SELECT * FROM ( SELECT CEP FROM T", ") X where (CEP LIKE '6%') ", O, asc};
}

// The direction turns only when the same column is clicked again. In the last row the old sort
// names CEP without a direction comment, so the click gives ASC; the text ahead of the marker
// stays, trailing blank included.
void tst_EntryGridSql::toggleSort()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, field);
    QFETCH(QStringList, expected);
    QCOMPARE(titlesort::toggleSort(lines, field), expected);
}

void tst_EntryGridSql::quotedName()
{
    QCOMPARE(sql::quoteIdentifier("Inscrição Produtor"), QString("\"Inscrição Produtor\""));
    // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    QCOMPARE(sql::quoteIdentifier("a\"b"), QString("\"a\"\"b\""));
}

void tst_EntryGridSql::commaText_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << QStringList{"CEP", "CIDADE"} << "CEP,CIDADE";
    QTest::newRow("blank quoted") << QStringList{"Nome desc", "CEP"} << "\"Nome desc\",CEP";
    QTest::newRow("quote doubled") << QStringList{"a\"b c"} << "\"a\"\"b c\"";
    // An empty item has to be written as a pair of quotes, or it would read back as the empty list
    // of the next row.
    QTest::newRow("one empty item") << QStringList{""} << "\"\"";
    QTest::newRow("nothing") << QStringList{} << "";
}

void tst_EntryGridSql::commaText()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QCOMPARE(sql::toCommaText(items), text);
    QCOMPARE(sql::fromCommaText(text), items);
    // What the title click keeps (a quoted column) reads back as the bare column.
    QCOMPARE(sql::fromCommaText("\"CEP\""), QStringList{"CEP"});
    // Outside quotes a blank separates items just as a comma does, which is why toCommaText has to
    // quote "Nome desc". The parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    QCOMPARE(sql::fromCommaText(" a b , c"), (QStringList{"a", "b", "c"}));
}

// No application object is created, so a test that needs widgets cannot go in this class.
QTEST_APPLESS_MAIN(tst_EntryGridSql)
#include "tst_entrygridsql.moc"
