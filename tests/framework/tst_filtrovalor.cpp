/*
 * Checks how typed text becomes the date or number literal of a filter, or is refused. Each data
 * row pairs a text with its literal; value_or() turns a refusal into an empty string, which is why
 * an empty literal means refused. The default locale is shared by the whole process and set to
 * Brazilian Portuguese once, so numbers(), which changes it for a moment, has to set it back for
 * the rows that follow.
 */
#include "framework/filtro_p.h"

#include <QLocale>
#include <QTest>

// How the filter dialogs write a typed value: only a literal can come out.
class tst_FiltroValor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void dates_data();
    void dates();
    void numbers_data();
    void numbers();
};

void tst_FiltroValor::dates_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("literal"); // empty: refused

    QTest::newRow("day/month/year") << "31/01/2023"
                                    << "TO_DATE('31/01/2023','DD/MM/YYYY')";
    // Outer blanks are dropped, and day and month are padded to two digits.
    QTest::newRow("single digits, blanks around") << " 1/2/2023 "
                                                  << "TO_DATE('01/02/2023','DD/MM/YYYY')";
    QTest::newRow("leap day") << "29/02/2024"
                              << "TO_DATE('29/02/2024','DD/MM/YYYY')";
    QTest::newRow("no leap day") << "29/02/2023"
                                 << "";
    QTest::newRow("month 13") << "01/13/2023"
                              << "";
    QTest::newRow("year first") << "2023-01-31"
                                << "";
    QTest::newRow("time of day") << "31/01/2023 10:00"
                                 << "";
    // The date before the quote is valid, so nothing may be left over after the year.
    QTest::newRow("a quote") << "01/01/2023'"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_FiltroValor::dates()
{
    QFETCH(QString, typed);
    QFETCH(QString, literal);
    QCOMPARE(filterinput::dateLiteral(typed).value_or(QString()), literal);
}

void tst_FiltroValor::numbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("literal"); // empty: refused

    QTest::newRow("integer") << "42"
                             << "42";
    // This is 2^53 + 1, which a double cannot hold: passing through one would end in 992. The
    // digits must come from the text itself.
    QTest::newRow("long key kept digit for digit") << "9007199254740993"
                                                   << "9007199254740993";
    QTest::newRow("signed") << "+7"
                            << "7";
    QTest::newRow("negative decimal") << "-0.5"
                                      << "-0.5";
    QTest::newRow("exponent") << "1e3"
                              << "1e3";
    QTest::newRow("decimal comma") << "450,5"
                                   << "450.5";
    QTest::newRow("thousands and comma") << "1.234,75"
                                         << "1234.75";
    // The dot followed by three digits groups thousands here, giving 1234, while the dot in -0.5
    // above stays a decimal point.
    QTest::newRow("thousands, as every typed number") << "1.234"
                                                      << "1234";
    QTest::newRow("blanks around") << " 12 "
                                   << "12";
    QTest::newRow("word") << "doze"
                          << "";
    QTest::newRow("number and more") << "1 OR 1=1"
                                     << "";
    QTest::newRow("statement end") << "1;"
                                   << "";
    QTest::newRow("not a number") << "nan"
                                  << "";
    QTest::newRow("infinite") << "inf"
                              << "";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_FiltroValor::numbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, literal);
    QCOMPARE(filterinput::numberLiteral(typed).value_or(QString()), literal);
    // The same under a host that writes numbers in English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Kept in a variable so the locale is set back before the comparison. A failing QCOMPARE
    // returns at once and would leave English in force for the next rows.
    const QString english = filterinput::numberLiteral(typed).value_or(QString());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QCOMPARE(english, literal);
}

QTEST_MAIN(tst_FiltroValor)
#include "tst_filtrovalor.moc"
