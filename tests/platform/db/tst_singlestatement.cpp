/*
 * Gives SQL texts to sql::isSingleStatement and compares the answer with the expected one, one
 * data row per run. A semicolon inside a literal, quoted name or comment may stay; one that
 * separates or ends statements may not.
 */
#include "platform/db/singlestatement.h"

#include <QTest>

// A condition the user typed runs as part of one statement; these texts could not become two.
class tst_SingleStatement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cases_data();
    void cases();
};

void tst_SingleStatement::cases_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("single");

    QTest::newRow("plain condition") << "select * from t where (\"UF\" = 'PA')" << true;
    QTest::newRow("semicolon in a literal") << "select * from t where a like '%;%'" << true;
    QTest::newRow("semicolon in a quoted name") << "select \"a;b\" from t" << true;
    QTest::newRow("semicolon in a comment") << "select 1 /* a; b */ from t" << true;
    QTest::newRow("stacked statement") << "select * from t where (1=1); delete from t" << false;
    QTest::newRow("trailing semicolon") << "select * from t where (1=1);" << false;
    // The backslash escapes the second quote and the third closes the literal. Read without
    // escapes, the last two quotes would be a doubled one, and both semicolons would seem to be
    // inside the text.
    QTest::newRow("escape string hides the end of the literal")
        << "select * from t where a = E'\\'' ; delete from t; select '" << false;
    // Whether the backslash escapes the quote depends on how the server reads strings, so the
    // semicolon may be outside and the answer is no.
    QTest::newRow("backslash with a semicolon in a literal") << "select 'a\\';' from t" << false;
    QTest::newRow("dollar quotes hide a quote")
        << "select * from t where a = $$'$$ ; delete from t; --'" << false;
    QTest::newRow("nested comment ends later")
        << "select 1 /* /* */ ' */ ; delete from t; --' from t" << false;
    QTest::newRow("line comment ended by a carriage return")
        << "select 1 -- x\r; delete from t\n from t" << false;
    QTest::newRow("backslash without semicolon") << "select * from t where a like 'a\\b'" << true;
    QTest::newRow("unterminated literal with a semicolon") << "select 'a; delete from t" << true;
}

void tst_SingleStatement::cases()
{
    QFETCH(QString, text);
    QFETCH(bool, single);
    QCOMPARE(sql::isSingleStatement(text), single);
}

QTEST_MAIN(tst_SingleStatement)
#include "tst_singlestatement.moc"
