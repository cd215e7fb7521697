/*
 * Checks ConsisteInscricaoEstadual, which takes a registration number and a state code and answers
 * 0 when the number fits that state's rules and 1 when it does not. The cases live in two tables.
 * The table of valid numbers is used twice, once as it stands and once with the last digit
 * replaced, so a number added there needs exactly one right final digit, not merely an accepted
 * one. The table of invalid numbers is grouped by the rule that has to refuse them: check digits,
 * prefixes, lengths, characters and state codes.
 */
#include "insce.h"

#include <QByteArray>
#include <QtTest>

// Examples come from the state finance secretariats' published calculation rules (SINTEGRA
// pages), from registrations that circulate in public bug reports about wrong refusals, or
// were built digit by digit from the rules (marked "built"); each was checked by hand.
class TestInsce : public QObject
{
    Q_OBJECT

private:
    // Takes the number first and the state second, while the tables list the state first. Both are
    // QByteArray, so swapped arguments would still compile.
    static int check(const QByteArray &ie, const QByteArray &uf)
    {
        return ConsisteInscricaoEstadual(ie.constData(), uf.constData());
    }

private slots:
    void acceptsValid_data();
    void acceptsValid();
    // QtTest looks for a data function named after the test, so this one forwards to the table of
    // valid numbers instead of keeping a second copy.
    void refusesOtherFinalDigits_data() { acceptsValid_data(); }
    void refusesOtherFinalDigits();
    void refusesInvalid_data();
    void refusesInvalid();
    void goiasExceptionTakesEitherDigit();
    void nullPointersAreInvalid();
};

void TestInsce::acceptsValid_data()
{
    QTest::addColumn<QByteArray>("uf");
    QTest::addColumn<QByteArray>("ie");

    QTest::newRow("AC published") << QByteArray("AC") << QByteArray("01.004.823/001-12");
    // The number of the row above without its punctuation: separators must not take part in the
    // calculation.
    QTest::newRow("AC digits only") << QByteArray("AC") << QByteArray("0100482300112");
    QTest::newRow("AL published") << QByteArray("AL") << QByteArray("24000004-8");
    QTest::newRow("AL producer") << QByteArray("AL") << QByteArray("248368818");
    // The third digit is the type, 9 here, and counts in the sum without being checked itself: 2*9
    // + 4*8 + 9*7 = 113, and 1130 modulo 11 gives the digit 8.
    QTest::newRow("AL type digit not checked (built)")
        << QByteArray("AL") << QByteArray("249000008");
    QTest::newRow("AP first range published") << QByteArray("AP") << QByteArray("03.012.345-9");
    // With weights 9 down to 2 and the constant 5 of this range the sum is 24 + 4 + 5 = 33. The
    // remainder is 0, and 11 - 0 = 11 is no digit, so 0 stands in for it.
    QTest::newRow("AP first range, 11 gives 0 (built)")
        << QByteArray("AP") << QByteArray("030000020");
    // The constant is 9 here: 24 + 6 + 35 + 14 + 9 = 88, again remainder 0, but in this range 11
    // turns into 1.
    QTest::newRow("AP second range, 11 gives 1 (built)")
        << QByteArray("AP") << QByteArray("030170071");
    // No constant is added in this range: 24 + 6 + 45 + 6 + 18 = 99, and 11 turns into 0 again.
    QTest::newRow("AP third range, 11 gives 0 (built)")
        << QByteArray("AP") << QByteArray("030190290");
    QTest::newRow("AM") << QByteArray("AM") << QByteArray("05.334.305-0");
    QTest::newRow("BA 8 digits modulus 10 published")
        << QByteArray("BA") << QByteArray("123456-63");
    QTest::newRow("BA 8 digits modulus 11 published")
        << QByteArray("BA") << QByteArray("612345-57");
    QTest::newRow("BA 9 digits modulus 10 published")
        << QByteArray("BA") << QByteArray("1000003-06");
    // With nine digits the second one, 7 here, selects the modulus; with eight digits it is the
    // first one.
    QTest::newRow("BA 9 digits modulus 11 by 2nd digit")
        << QByteArray("BA") << QByteArray("077.028.884");
    QTest::newRow("CE published") << QByteArray("CE") << QByteArray("06000001-5");
    QTest::newRow("DF 07 published") << QByteArray("DF") << QByteArray("07300001001-09");
    QTest::newRow("DF 07") << QByteArray("DF") << QByteArray("0759713000214");
    QTest::newRow("DF 08") << QByteArray("DF") << QByteArray("0803455100107");
    QTest::newRow("ES published") << QByteArray("ES") << QByteArray("99999999-0");
    QTest::newRow("ES (built)") << QByteArray("ES") << QByteArray("082560013");
    QTest::newRow("GO 10 published") << QByteArray("GO") << QByteArray("10.987.654-7");
    QTest::newRow("GO 20") << QByteArray("GO") << QByteArray("20.105.041-2");
    // The weighted sum is 9 + 7 + 15 + 4 + 10 = 45, remainder 1. Inside the special range that
    // gives the digit 1.
    QTest::newRow("GO remainder 1 inside range (built)")
        << QByteArray("GO") << QByteArray("101031051");
    // The sum is 9 + 7 + 12 + 6 = 34, remainder 1 as in the row above, but outside the range the
    // digit is 0.
    QTest::newRow("GO remainder 1 outside range (built)")
        << QByteArray("GO") << QByteArray("101200030");
    QTest::newRow("MA published") << QByteArray("MA") << QByteArray("12000038-5");
    QTest::newRow("MT 11 digits published") << QByteArray("MT") << QByteArray("0013000001-9");
    // The number of the row above without its two leading zeros. Zeros add nothing to the weighted
    // sum, so the check digit stays 9.
    QTest::newRow("MT 9 digits") << QByteArray("MT") << QByteArray("13000001-9");
    QTest::newRow("MS 28") << QByteArray("MS") << QByteArray("28.040.538-3");
    QTest::newRow("MS 50 (built)") << QByteArray("MS") << QByteArray("500123454");
    QTest::newRow("MG published") << QByteArray("MG") << QByteArray("062.307.904/0081");
    QTest::newRow("MG") << QByteArray("MG") << QByteArray("702985547.00-02");
    QTest::newRow("PA 15 published") << QByteArray("PA") << QByteArray("15-999999-5");
    QTest::newRow("PA 75 (built)") << QByteArray("PA") << QByteArray("75.012.345-1");
    QTest::newRow("PB published") << QByteArray("PB") << QByteArray("06000001-5");
    QTest::newRow("PR published") << QByteArray("PR") << QByteArray("123.45678-50");
    QTest::newRow("PR") << QByteArray("PR") << QByteArray("7010435883");
    QTest::newRow("PR second") << QByteArray("PR") << QByteArray("90258216-93");
    QTest::newRow("PE 9 digits published") << QByteArray("PE") << QByteArray("0321418-40");
    QTest::newRow("PE 14 digits published") << QByteArray("PE") << QByteArray("18.1.001.0000004-9");
    QTest::newRow("PE 14 digits") << QByteArray("PE") << QByteArray("18119003256336");
    QTest::newRow("PI published") << QByteArray("PI") << QByteArray("01234567-9");
    QTest::newRow("RN 9 digits published") << QByteArray("RN") << QByteArray("20.040.040-1");
    QTest::newRow("RN 10 digits published") << QByteArray("RN") << QByteArray("20.0.040.040-0");
    QTest::newRow("RS published") << QByteArray("RS") << QByteArray("224/3658792");
    QTest::newRow("RS") << QByteArray("RS") << QByteArray("4680001479");
    QTest::newRow("RJ published") << QByteArray("RJ") << QByteArray("99.999.99-3");
    // The first three digits are left out of the sum: 62521 gives 36 + 10 + 20 + 6 + 2 = 74,
    // remainder 8, digit 3. The 14-digit form below holds the same 62521 and so ends in 3 as well.
    QTest::newRow("RO 9 digits published") << QByteArray("RO") << QByteArray("101.62521-3");
    QTest::newRow("RO 14 digits published") << QByteArray("RO") << QByteArray("0000000062521-3");
    QTest::newRow("RO 14 digits, 11 gives 1") << QByteArray("RO") << QByteArray("0000000126566-1");
    QTest::newRow("RR published") << QByteArray("RR") << QByteArray("24006628-1");
    QTest::newRow("SC published") << QByteArray("SC") << QByteArray("251.040.852");
    QTest::newRow("SP published") << QByteArray("SP") << QByteArray("110.042.490.114");
    QTest::newRow("SP rural producer published")
        << QByteArray("SP") << QByteArray("P-01100424.3/002");
    QTest::newRow("SE published") << QByteArray("SE") << QByteArray("27123456-3");
    QTest::newRow("TO 11 digits published") << QByteArray("TO") << QByteArray("29010227836");
    QTest::newRow("TO 11 digits") << QByteArray("TO") << QByteArray("32034106890");
    // Digits three and four are the type and are skipped by the sum, so 01 and 04 both lead to the
    // 6 that the 9-digit form below also has.
    QTest::newRow("TO 11 digits, type not checked (built)")
        << QByteArray("TO") << QByteArray("29040227836");
    QTest::newRow("TO 9 digits (built)") << QByteArray("TO") << QByteArray("290227836");

    QTest::newRow("lower-case state") << QByteArray("sp") << QByteArray("110042490114");
    QTest::newRow("mixed-case state") << QByteArray("Mg") << QByteArray("0623079040081");
    QTest::newRow("padded state") << QByteArray(" RJ ") << QByteArray("99999993");
    QTest::newRow("blanks inside") << QByteArray("SC") << QByteArray(" 251 040 852 ");
    QTest::newRow("lower-case rural p") << QByteArray("SP") << QByteArray("p011004243002");
}

void TestInsce::acceptsValid()
{
    QFETCH(QByteArray, uf);
    QFETCH(QByteArray, ie);
    QCOMPARE(check(ie, uf), 0);
}

// Every registration above ends with a check digit (except the rural producer form, whose
// last digits are a serial): any other final digit must be refused.
void TestInsce::refusesOtherFinalDigits()
{
    QFETCH(QByteArray, uf);
    QFETCH(QByteArray, ie);
    if (ie.toUpper().trimmed().startsWith('P'))
        QSKIP("the rural producer form ends with a serial");
    // The outer blanks must go first, or the last character of " 251 040 852 " would be a blank
    // and not the check digit.
    QByteArray digits = ie.trimmed();
    const qsizetype last = digits.size() - 1;
    const char original = digits.at(last);
    for (char c = '0'; c <= '9'; ++c) {
        // The right digit is passed over, which leaves nine wrong ones: for "24000004-8" these are
        // 0 to 7 and 9.
        if (c == original)
            continue;
        digits[last] = c;
        QVERIFY2(check(digits, uf) == 1, digits.constData());
    }
}

void TestInsce::refusesInvalid_data()
{
    QTest::addColumn<QByteArray>("uf");
    QTest::addColumn<QByteArray>("ie");

    // A wrong first check digit whose second digit was recomputed from it, so that only the
    // first check can catch it.
    QTest::newRow("AC first digit") << QByteArray("AC") << QByteArray("0100482300104");
    // The sum 21 + 6 + 5 + 2 = 34 leaves 1, so the first digit should be 0. The row has 1, and 7
    // is the second digit that follows from that 1.
    QTest::newRow("DF first digit") << QByteArray("DF") << QByteArray("0730000100117");
    QTest::newRow("MG first digit") << QByteArray("MG") << QByteArray("0623079040073");
    QTest::newRow("PR first digit") << QByteArray("PR") << QByteArray("1234567841");
    QTest::newRow("PE first digit") << QByteArray("PE") << QByteArray("032141831");
    QTest::newRow("SP first digit") << QByteArray("SP") << QByteArray("110042491118");
    QTest::newRow("SP rural wrong digit") << QByteArray("SP") << QByteArray("P-01100424.4/002");
    // The last digit is worked out first, from the six leading digits, and 3 is right. The digit
    // before it should be 6, which replacing final digits would never test.
    QTest::newRow("BA penultimate digit") << QByteArray("BA") << QByteArray("12345653");
    // With the constant of the first range, 79 + 5 = 84 leaves 7 and gives 4. The number belongs
    // to the second range, where the digit is 1.
    QTest::newRow("AP second range taken as first") << QByteArray("AP") << QByteArray("030170074");

    // Check digits right, prefix wrong.
    QTest::newRow("AC prefix 02") << QByteArray("AC") << QByteArray("0200482300003");
    QTest::newRow("AL prefix 25") << QByteArray("AL") << QByteArray("250000008");
    QTest::newRow("AP prefix 04") << QByteArray("AP") << QByteArray("040123405");
    QTest::newRow("DF prefix 06") << QByteArray("DF") << QByteArray("0630000100048");
    QTest::newRow("GO prefix 12") << QByteArray("GO") << QByteArray("129876542");
    QTest::newRow("MA prefix 13") << QByteArray("MA") << QByteArray("130000302");
    QTest::newRow("MS prefix 29") << QByteArray("MS") << QByteArray("290405300");
    QTest::newRow("PA prefix 16") << QByteArray("PA") << QByteArray("169999904");
    QTest::newRow("RN prefix 21") << QByteArray("RN") << QByteArray("210400404");
    QTest::newRow("RR prefix 25") << QByteArray("RR") << QByteArray("250066202");

    // Lengths.
    QTest::newRow("SP 11 digits") << QByteArray("SP") << QByteArray("11004249011");
    QTest::newRow("SP 13 digits") << QByteArray("SP") << QByteArray("1100424901140");
    QTest::newRow("SP rural 11 digits") << QByteArray("SP") << QByteArray("P0110042430");
    QTest::newRow("MG 12 digits") << QByteArray("MG") << QByteArray("623079040081");
    // A leading zero adds nothing to the sum, so the check digit may still agree and the length
    // has to decide.
    QTest::newRow("RJ 9 digits") << QByteArray("RJ") << QByteArray("099999993");
    QTest::newRow("MT 8 digits") << QByteArray("MT") << QByteArray("30000019");
    QTest::newRow("PE 10 digits") << QByteArray("PE") << QByteArray("0032141840");
    QTest::newRow("RO 13 digits") << QByteArray("RO") << QByteArray("000000062521-3");
    QTest::newRow("TO 10 digits") << QByteArray("TO") << QByteArray("0290227836");
    QTest::newRow("more digits than any state")
        << QByteArray("PE") << QByteArray("118119003256336");
    QTest::newRow("only punctuation") << QByteArray("SC") << QByteArray(" .-/ ");
    QTest::newRow("empty") << QByteArray("SC") << QByteArray("");
    // The sum of nothing but zeros is 0, which leads to the check digit 0, so the check digit rule
    // alone would accept this number.
    QTest::newRow("all zeros") << QByteArray("CE") << QByteArray("000000000");

    // Characters.
    QTest::newRow("letter") << QByteArray("AL") << QByteArray("24000004A");
    QTest::newRow("letter inside") << QByteArray("SC") << QByteArray("251O40852");
    QTest::newRow("P outside SP") << QByteArray("AL") << QByteArray("P240000048");
    QTest::newRow("P inside the number") << QByteArray("SP") << QByteArray("0110P04243002");
    QTest::newRow("P twice") << QByteArray("SP") << QByteArray("PP011004243002");
    QTest::newRow("comma") << QByteArray("SC") << QByteArray("251,040,852");
    QTest::newRow("8-bit character") << QByteArray("CE") << QByteArray("06000001-5\xba");
    // The word for an exempt taxpayer gets 1 like other letters, so a caller that allows it has to
    // look for it before calling.
    QTest::newRow("ISENTO is the caller's business") << QByteArray("SP") << QByteArray("ISENTO");

    // States.
    QTest::newRow("unknown state") << QByteArray("XX") << QByteArray("06000001-5");
    QTest::newRow("state code of 3 letters") << QByteArray("CEA") << QByteArray("06000001-5");
    QTest::newRow("state code of 1 letter") << QByteArray("C") << QByteArray("06000001-5");
    QTest::newRow("empty state") << QByteArray("") << QByteArray("06000001-5");
    QTest::newRow("state of 8-bit characters") << QByteArray("\xc1\xd3") << QByteArray("110042490114");
    // The same number is valid for CE and PB, so the answer depends on the state passed along with
    // it.
    QTest::newRow("another state's rules") << QByteArray("RJ") << QByteArray("06000001-5");
}

void TestInsce::refusesInvalid()
{
    QFETCH(QByteArray, uf);
    QFETCH(QByteArray, ie);
    QCOMPARE(check(ie, uf), 1);
}

// The sum for 11094402 is 111, remainder 1, which outside the special range gives 0; this one
// number may also end in 1. It cannot join the valid table, because refusesOtherFinalDigits
// expects a single right digit.
void TestInsce::goiasExceptionTakesEitherDigit()
{
    QCOMPARE(check("11094402-0", "GO"), 0);
    QCOMPARE(check("11094402-1", "GO"), 0);
    QCOMPARE(check("11094402-2", "GO"), 1);
}

// Each pointer is tested alone and then both together, so the function has to look at both before
// reading either.
void TestInsce::nullPointersAreInvalid()
{
    QCOMPARE(ConsisteInscricaoEstadual(nullptr, "SP"), 1);
    QCOMPARE(ConsisteInscricaoEstadual("110042490114", nullptr), 1);
    QCOMPARE(ConsisteInscricaoEstadual(nullptr, nullptr), 1);
}

QTEST_APPLESS_MAIN(TestInsce)
#include "tst_insce.moc"
