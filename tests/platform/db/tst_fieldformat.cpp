/*
 * Checks the conversions between a value and its text, with no database behind them: numbers shown
 * through a picture, text passed through an edit mask in both directions, and numbers typed by the
 * user. The tests are mostly tables of input and expected output, compared character by character,
 * so blanks count. Typed numbers go through both bindValue() and a field's convert(), which must
 * agree.
 */
#include "platform/db/database.h"
#include "platform/db/databaseerror.h"
#include "platform/db/displayformat.h"
#include "platform/db/editmask.h"
#include "platform/db/field.h"

#include <QScopeGuard>
#include <QTest>

// The tests share nothing but the process-wide default locale. initTestCase() sets it once, so a
// test that changes it must put it back.
class tst_FieldFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void formatFloat_data();
    void formatFloat();
    void maskStored_data();
    void maskStored();
    void maskEditText_data();
    void maskEditText();
    void qtInputMask();
    void typedNumbers_data();
    void typedNumbers();
};

void tst_FieldFormat::formatFloat_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // In a picture the comma asks for grouping and the point marks the decimals; the output swaps
    // them for the Brazilian signs.
    QTest::newRow("money") << "##,###,##0.00" << 1234567.5 << "1.234.567,50";
    QTest::newRow("money small") << "##,###,##0.00" << 0.5 << "0,50";
    QTest::newRow("area three decimals") << "##,###,##0.000" << 12.3456 << "12,346";
    // Rounding comes before grouping: 999.999 becomes 1000.00 and then needs a separator that the
    // unrounded number would not.
    QTest::newRow("rounds up into grouping") << "##,###,##0.00" << 999.999 << "1.000,00";
    QTest::newRow("negative") << "##,###,##0.00" << -1234.5 << "-1.234,50";
    // -0.001 rounds to zero at two decimals, and the minus sign goes with it.
    QTest::newRow("negative rounding to zero") << "0.00" << -0.001 << "0,00";
    // One comma is enough to group the whole number, and the text before it is copied as it
    // stands.
    QTest::newRow("footer count") << "Total:,0" << 1234.0 << "Total:1.234";
    QTest::newRow("optional decimals") << "0.##" << 2.5 << "2,5";
    QTest::newRow("optional decimals none") << "0.##" << 2.0 << "2";
    // A # shows a digit only if there is one to show, so zero under this picture gives an empty
    // text.
    QTest::newRow("hash only zero") << "#.##" << 0.0 << "";
    QTest::newRow("quoted text") << "0 'km'" << 15.0 << "15 km";
    // The sections serve positive, negative and zero values in that order. The negative section
    // brings its own parentheses, so no minus is added, and 3.25 rounds away from zero to 3,3.
    QTest::newRow("sections") << "0.0;(0.0);'zero'" << -3.25 << "(3,3)";
    QTest::newRow("zero section") << "0.0;(0.0);'zero'" << 0.0 << "zero";
    QTest::newRow("no picture") << "" << 12.5 << "12,5";
    QTest::newRow("no picture integer") << "" << 1234567.0 << "1234567";
}

void tst_FieldFormat::formatFloat()
{
    QFETCH(QString, picture);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(fmt::formatFloat(picture, value), text);
}

void tst_FieldFormat::maskStored_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("editText");
    QTest::addColumn<QString>("stored"); // "!" = refused

    // A mask has three parts: the positions, whether literals are stored (1) or dropped (0), and
    // the character for a blank. A 9 is an optional digit and a 0 a required one.
    const QString cep9 = QStringLiteral("99999\\-999;1;_");
    const QString cep0 = QStringLiteral("00000\\-000;1;_");
    QTest::newRow("cep full, literal stored") << cep9 << "12345-678" << "12345-678";
    QTest::newRow("cep blank mask stores nothing") << cep9 << "     -   " << "";
    // Once something is typed, blanks are stored in their places, which keeps the dash in its
    // column.
    QTest::newRow("cep optional digits may stay blank") << cep9 << "123  -   " << "123  -   ";
    // The mask's blank character counts as an empty position and is stored as a space.
    QTest::newRow("cep with blank characters") << cep9 << "12345-67_" << "12345-67 ";
    QTest::newRow("required cep full") << cep0 << "01310-100" << "01310-100";
    QTest::newRow("required cep incomplete") << cep0 << "0131 -100" << "!";
    // Required digits matter only once something is typed: an untouched mask stores an empty text,
    // while the half-filled one above is refused.
    QTest::newRow("required cep empty stores nothing") << cep0 << "     -   " << "";
    QTest::newRow("literals not stored") << "00000\\-000;0;_" << "01310-100" << "01310100";
    QTest::newRow("cnpj literals stored") << "99.999.999/9999-99;1;_" << "12.345.678/0001-95"
                                          << "12.345.678/0001-95";
    QTest::newRow("cnpj literals not stored") << "00.000.000/0000-00;0;_" << "12.345.678/0001-95"
                                              << "12345678000195";
    QTest::newRow("letter in digit position") << cep9 << "12a45-678" << "!";
    // The > turns the letters that follow into upper case on storing, so ab becomes AB.
    QTest::newRow("upper case section") << ">LL-000;1;_" << "ab-123" << "AB-123";
}

void tst_FieldFormat::maskStored()
{
    QFETCH(QString, mask);
    QFETCH(QString, editText);
    QFETCH(QString, stored);
    const EditMask m(mask);
    if (stored == u"!") {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m.toStored(editText, QStringLiteral("CEP")));
        return;
    }
    QCOMPARE(m.toStored(editText), stored);
}

void tst_FieldFormat::maskEditText_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("editText");

    QTest::newRow("with literals") << "99999\\-999;1;_" << "12345-678" << "12345-678";
    // The dash isn't in the stored text, so it is put back at its position: 12345678 becomes
    // 12345-678.
    QTest::newRow("without literals") << "00000\\-000;0;_" << "12345678" << "12345-678";
    // Empty positions appear as spaces here, not as the mask's underscore.
    QTest::newRow("empty") << "99999\\-999;1;_" << "" << "     -   ";
    QTest::newRow("no mask") << "" << "abc" << "abc";
}

void tst_FieldFormat::maskEditText()
{
    QFETCH(QString, mask);
    QFETCH(QString, stored);
    QFETCH(QString, editText);
    QCOMPARE(EditMask(mask).toEditText(stored), editText);
}

// Qt gives the two digit characters the opposite meaning: 9 is required and 0 optional. They are
// therefore exchanged, the escape is dropped and the part about storing literals disappears.
void tst_FieldFormat::qtInputMask()
{
    QCOMPARE(EditMask(QStringLiteral("99999\\-999;1;_")).qtInputMask(), QStringLiteral("00000-000;_"));
    QCOMPARE(EditMask(QStringLiteral("00000\\-000;1;_")).qtInputMask(), QStringLiteral("99999-999;_"));
    QCOMPARE(EditMask(QStringLiteral("99.999.999/9999-99;1;_")).qtInputMask(),
             QStringLiteral("00.000.000/0000-00;_"));
}

void tst_FieldFormat::typedNumbers_data()
{
    QTest::addColumn<QString>("hostLocale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("number"); // invalid: refused; null double: empty

    for (const char *host : {"pt_BR", "en_US"}) {
        // Starts a row with the host's name in its title and first column; the caller streams in
        // the other two. Every case thus runs under both locales.
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", host, name) << QString::fromLatin1(host);
        };
        // A point followed by exactly three digits groups thousands, so this is 1234 even under
        // en_US. In 1234.56 below the digits don't fit a grouping, and the point is a decimal one.
        row("thousands") << "1.234" << QVariant(1234.0);
        row("decimal comma") << "450,5" << QVariant(450.5);
        row("thousands and decimals") << "4.865,375" << QVariant(4865.375);
        row("negative") << "-1.234,5" << QVariant(-1234.5);
        row("as SQL writes it") << "1234.56" << QVariant(1234.56);
        row("a fraction as SQL writes it") << "-0.5" << QVariant(-0.5);
        row("whole") << "12345" << QVariant(12345.0);
        row("blanks around") << " 12 " << QVariant(12.0);
        row("exponent") << "1e3" << QVariant(1000.0);
        // A typed null is a valid variant, which sets the empty text apart from the invalid
        // variant of the refused ones.
        row("empty") << "" << QVariant(QMetaType(QMetaType::Double));
        row("letters") << "doze" << QVariant();
        row("infinite") << "inf" << QVariant();
    }
}

// A number typed by the user means the same whether it is bound as a parameter or stored in a
// field, and the module reads it its own way whatever the host's locale.
void tst_FieldFormat::typedNumbers()
{
    QFETCH(QString, hostLocale);
    QFETCH(QString, typed);
    QFETCH(QVariant, number);
    const QLocale before;
    QLocale::setDefault(QLocale(hostLocale));
    // A failing check returns from the function early; the guard restores the locale then too, so
    // later rows and tests aren't affected.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    // The field has no dataset: convert() needs just the field's own kind and name.
    const Field field(nullptr, 0, QStringLiteral("VALOR"), QStringLiteral("VALOR"),
                      FieldKind::Number, 0);
    // Tested before isNull(), because an invalid variant is null as well and would pass for an
    // empty number.
    if (!number.isValid()) {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, bindValue(typed, ParamType::Number));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, field.convert(typed));
        return;
    }
    const QVariant bound = bindValue(typed, ParamType::Number);
    const QVariant stored = field.convert(typed);
    if (number.isNull()) {
        QVERIFY(bound.isNull());
        QVERIFY(stored.isNull());
        return;
    }
    QCOMPARE(bound.toDouble(), number.toDouble());
    QCOMPARE(stored.toDouble(), number.toDouble());
    // A value that is a number already is never read as text.
    QCOMPARE(bindValue(number, ParamType::Number).toDouble(), number.toDouble());
    QCOMPARE(field.convert(number).toDouble(), number.toDouble());
}

// Runs with a core application and no GUI, as nothing here needs a window.
QTEST_GUILESS_MAIN(tst_FieldFormat)
#include "tst_fieldformat.moc"
