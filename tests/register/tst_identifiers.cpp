/*
 * Feeds CAR, CIB and INCRA codes and coordinates, written the way people type them, to the
 * functions of two namespaces and compares what each one reports. Qt Test runs a _data method
 * first and then its partner once per row, which reads the columns back with QFETCH under the same
 * names. Where one function names a problem and another words it, both get the same row, so the
 * message has to be empty exactly when there is no problem. The last test ties the table of states
 * to the bounding boxes that the position checks rely on.
 */
#include "register/coordinates.h"
#include "register/identifiers.h"

#include <QTest>

using namespace identifiers;
using geocoordinates::Axis;
using geocoordinates::Mistake;
using geocoordinates::Problem;

// The checks of a property's identifiers and coordinates, on values as people type them.
class tst_Identifiers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void car_data();
    void car();
    void carMessages();
    void cib_data();
    void cib();
    void incra_data();
    void incra();
    void parse_data();
    void parse();
    void position_data();
    void position();
    void everyStateHasItsExtent();
};

// The hexadecimal part has 32 digits. The rows about it break one thing at a time, so that nothing
// else can cause the Form result: chopped(1) leaves 31 digits, the added 0 makes 33, and G with
// mid(1) keeps 32 but holds one letter that is not hexadecimal.
void tst_Identifiers::car_data()
{
    QTest::addColumn<QString>("car");
    QTest::addColumn<QString>("uf");
    QTest::addColumn<CarProblem>("problem");
    const QString hex = QStringLiteral("05167E4EAE90824532E12FA3A8647F54");
    QTest::newRow("receipt form") << "MT-5107602-" + hex << "MT" << CarProblem::None;
    QTest::newRow("groups of four with dots")
        << "PA-1504208-BA3A.FEB6.7A50.93C8.9F16.8A3D.D8BF.2742" << "PA" << CarProblem::None;
    // An empty state means the property's state is not known. The comparison with it is left out,
    // while the number itself is still checked, as the XX row below shows.
    QTest::newRow("lower case, state unknown")
        << "go-5208707-3036ac8a9ac5098e7ff2805fa86182cd" << "" << CarProblem::None;
    QTest::newRow("blanks around") << "  SP-3541406-" + hex + " " << "sp" << CarProblem::None;
    // An empty number passes even when the state is given, so this check does not make the field
    // mandatory.
    QTest::newRow("empty") << "" << "MT" << CarProblem::None;
    QTest::newRow("31 characters") << "MT-5107602-" + hex.chopped(1) << "MT" << CarProblem::Form;
    QTest::newRow("33 characters") << "MT-5107602-" + hex + "0" << "MT" << CarProblem::Form;
    QTest::newRow("letter beyond F") << "MT-5107602-G" + hex.mid(1) << "MT" << CarProblem::Form;
    QTest::newRow("six-digit municipality") << "MT-510760-" + hex << "MT" << CarProblem::Form;
    QTest::newRow("no hyphens") << "MT5107602" + hex << "MT" << CarProblem::Form;
    QTest::newRow("the old state code") << "XX-1504208-" + hex << "" << CarProblem::UnknownState;
    // The first two digits of a municipality are the IBGE code of its state: 15 is Pará, while
    // Mato Grosso is 51, as in 5107602. The property is in MT too, so the disagreement is inside
    // the number.
    QTest::newRow("municipality of another state")
        << "MT-1504208-" + hex << "MT" << CarProblem::MunicipalityState;
    // Here the number agrees with itself, PA with 15, and the state of the property is what
    // differs.
    QTest::newRow("property in another state")
        << "PA-1504208-" + hex << "MT" << CarProblem::PropertyState;
}

void tst_Identifiers::car()
{
    QFETCH(QString, car);
    QFETCH(QString, uf);
    QFETCH(CarProblem, problem);
    QCOMPARE(carProblem(car, uf), problem);
    QCOMPARE(checkCar(car, uf).isEmpty(), problem == CarProblem::None);
}

// The wording is compared in full, because car() sees only whether there is a text. Both messages
// have to name the two states involved, by name and by abbreviation.
void tst_Identifiers::carMessages()
{
    const QString hex = QStringLiteral("05167E4EAE90824532E12FA3A8647F54");
    QCOMPARE(checkCar("MT-1504208-" + hex, QStringLiteral("MT")),
             QStringLiteral("No número do CAR, o código de município 1504208 não é de Mato Grosso "
                            "(MT): é de Pará (PA)."));
    QCOMPARE(checkCar("PA-1504208-" + hex, QStringLiteral("MT")),
             QStringLiteral("O CAR é de Pará (PA), mas a propriedade está em Mato Grosso (MT) (UF "
                            "do CEP)."));
    // For a malformed number the message must show a complete one in the right form; the rest of
    // its wording is left open.
    QVERIFY(checkCar(QStringLiteral("123"), {}).contains(
        QStringLiteral("MT-5107602-05167E4EAE90824532E12FA3A8647F54")));
}

// Dots and the hyphen do not count, and eight characters must remain: 0.000.001-9 and 00000019 are
// the same code.
void tst_Identifiers::cib_data()
{
    QTest::addColumn<QString>("cib");
    QTest::addColumn<CibProblem>("problem");
    // The Receita Federal's first and last numeric NIRF.
    QTest::newRow("first NIRF") << "0.000.001-9" << CibProblem::None;
    QTest::newRow("last numeric NIRF") << "9.999.999-4" << CibProblem::None;
    QTest::newRow("digits only") << "00000019" << CibProblem::None;
    QTest::newRow("alphanumeric") << "12AB34C-8" << CibProblem::None;
    QTest::newRow("lower case") << "12ab34c8" << CibProblem::None;
    // A letter O stands for zero, so this reads as 0.000.001-9, the code of the first row.
    QTest::newRow("o read as zero") << "0.OOO.OO1-9" << CibProblem::None;
    QTest::newRow("empty") << "" << CibProblem::None;
    // The accepted 12AB34C-8 with its C changed to U, so that letter alone is what fails.
    QTest::newRow("letter U") << "12AB34U-8" << CibProblem::Character;
    // A symbol that is not the usual punctuation is reported, not dropped: without the # eight
    // characters would remain and the length would be right.
    QTest::newRow("symbol") << "1234567#8" << CibProblem::Character;
    QTest::newRow("seven characters") << "123.456-7" << CibProblem::Length;
    QTest::newRow("nine characters") << "1.234.567-89" << CibProblem::Length;
}

void tst_Identifiers::cib()
{
    QFETCH(QString, cib);
    QFETCH(CibProblem, problem);
    QCOMPARE(cibProblem(cib), problem);
    QCOMPARE(checkCib(cib).isEmpty(), problem == CibProblem::None);
    // The excluded letter is the least expected rule, so the message has to state it for symbols
    // as well.
    if (problem == CibProblem::Character)
        QVERIFY(checkCib(cib).contains(QStringLiteral("sem a letra U")));
}

// The form is thirteen digits, 3+3+3+3+1 in the printed grouping, with or without the punctuation.
// The twelve-digit row is the printed one without its last digit.
void tst_Identifiers::incra_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("inForm");
    QTest::newRow("printed form") << "950.041.002.925-0" << true;
    QTest::newRow("digits only") << "9500410029250" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("seven digits") << "9501731" << false;
    QTest::newRow("twelve digits") << "950.041.002.925" << false;
    // A letter O is not read as zero here, unlike in the CIB.
    QTest::newRow("letter O for zero") << "95O.041.002.925-0" << false;
}

void tst_Identifiers::incra()
{
    QFETCH(QString, code);
    QFETCH(bool, inForm);
    QCOMPARE(incraCodeInForm(code), inForm);
    QCOMPARE(checkIncra(code).isEmpty(), inForm);
}

void tst_Identifiers::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Axis>("axis");
    QTest::addColumn<double>("degrees"); // NaN: no coordinate
    const double none = qQNaN();
    // This is -15.6012333..., not the -15.601234 of the decimal rows. The two differ by about
    // 7e-7, far more than the 1e-9 that parse() allows, so they cannot replace each other.
    const double lat = -(15 + 36 / 60.0 + 4.44 / 3600);
    QTest::newRow("decimal point") << "-15.601234" << Axis::Latitude << -15.601234;
    QTest::newRow("decimal comma") << "-15,601234" << Axis::Latitude << -15.601234;
    QTest::newRow("CAR receipt") << "15°36'04,44\" S" << Axis::Latitude << lat;
    QTest::newRow("blanks, S after") << "15 36 04.44 S" << Axis::Latitude << lat;
    QTest::newRow("S before") << "S 15°36'04,44\"" << Axis::Latitude << lat;
    QTest::newRow("ordinal sign for degrees") << "-15º36'04,44\"" << Axis::Latitude << lat;
    // 2 + 49/60 + 12/3600 is exactly 2.82; north leaves it positive.
    QTest::newRow("north") << "2°49'12\" N" << Axis::Latitude << 2.82;
    // O is oeste, the Portuguese west, and has to give the same negative value as W.
    QTest::newRow("oeste") << "56°05'43\" O" << Axis::Longitude << -(56 + 5 / 60.0 + 43 / 3600.0);
    QTest::newRow("west") << "56°05'43\" W" << Axis::Longitude << -(56 + 5 / 60.0 + 43 / 3600.0);
    QTest::newRow("decimal minutes") << "56°05,5' O" << Axis::Longitude << -(56 + 5.5 / 60);
    // Parsing does not check the range. A value like this must come through, so that check() can
    // recognise degrees and minutes run together, as in the -1606.3 row of position_data().
    QTest::newRow("run together, unchecked") << "-1536.07" << Axis::Latitude << -1536.07;
    // The axis decides which letters are allowed: O belongs to longitudes and S to latitudes, so
    // the wrong one rejects the whole text instead of being ignored.
    QTest::newRow("O in a latitude") << "15°36'04\" O" << Axis::Latitude << none;
    QTest::newRow("S in a longitude") << "56°05'43\" S" << Axis::Longitude << none;
    QTest::newRow("two hemispheres") << "S 15°36' S" << Axis::Latitude << none;
    // Minutes have to stay below 60; 15°75' is not carried over to 16°15'.
    QTest::newRow("75 minutes") << "15°75'" << Axis::Latitude << none;
    QTest::newRow("words") << "perto do rio" << Axis::Latitude << none;
    QTest::newRow("two points") << "1.2.3" << Axis::Longitude << none;
    QTest::newRow("empty") << "" << Axis::Longitude << none;
}

void tst_Identifiers::parse()
{
    QFETCH(QString, text);
    QFETCH(Axis, axis);
    QFETCH(double, degrees);
    const std::optional<double> value = geocoordinates::parse(text, axis);
    // NaN is unequal to itself, so the rows without a coordinate are told apart by qIsNaN, not by
    // a comparison. The value_or(0) only feeds the failure message.
    if (qIsNaN(degrees)) {
        QVERIFY2(!value, qPrintable(QString::number(value.value_or(0))));
        return;
    }
    QVERIFY(value);
    QVERIFY2(qAbs(*value - degrees) < 1e-9, qPrintable(QString::number(*value, 'f', 9)));
}

void tst_Identifiers::position_data()
{
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<QString>("uf");
    QTest::addColumn<Problem>("problem");
    QTest::addColumn<Mistake>("mistake");
    QTest::newRow("Marabá") << "-5.697000" << "-49.309000" << "PA" << Problem::None << Mistake::None;
    QTest::newRow("in degrees and minutes")
        << "16°06'18\" S" << "54°36'29\" O" << "MT" << Problem::None << Mistake::None;
    QTest::newRow("state unknown") << "-5,697" << "-49,309" << "" << Problem::None << Mistake::None;
    // Both fields empty is no problem, but one filled without the other is Missing, as the next
    // row shows.
    QTest::newRow("both empty") << "" << "" << "PA" << Problem::None << Mistake::None;
    QTest::newRow("longitude missing")
        << "-5.697" << "" << "PA" << Problem::Missing << Mistake::None;
    QTest::newRow("words") << "fazenda" << "-49.309" << "PA" << Problem::NotANumber << Mistake::None;
    // The mistake is the slip that explains the problem: with the sign turned, -49.309 brings the
    // point back into the given state.
    QTest::newRow("longitude without minus")
        << "-5.697" << "49.309" << "PA" << Problem::OutsideBrazil << Mistake::LongitudeSign;
    QTest::newRow("latitude without minus")
        << "16.105" << "-54.608" << "MT" << Problem::OutsideBrazil << Mistake::LatitudeSign;
    QTest::newRow("no minus at all")
        << "15.932" << "54.397" << "MT" << Problem::OutsideBrazil << Mistake::BothSigns;
    QTest::newRow("north of the equator is no slip")
        << "2.82" << "-60.67" << "RR" << Problem::None << Mistake::None;
    QTest::newRow("swapped") << "-49.309" << "-5.697" << "PA" << Problem::OutsideBrazil
                             << Mistake::Swapped;
    // Read as 16°06.3' and 54°36.48', these are -16.105 and -54.608, a point in Mato Grosso. As
    // typed they exceed any latitude or longitude, hence OutOfRange.
    QTest::newRow("degrees and minutes run together")
        << "-1606.3" << "-5436.48" << "MT" << Problem::OutOfRange << Mistake::DegreesMinutes;
    // The digits after the point may be minutes: -7.20 read as 7°20' is -7.3333, which lies far
    // enough south for Mato Grosso within the margin.
    QTest::newRow("minutes typed as decimals")
        << "-7.20" << "-55.00" << "MT" << Problem::OutsideState << Mistake::DegreesMinutes;
    QTest::newRow("in another state") << "-5.697" << "-49.309" << "MT" << Problem::OutsideState
                                      << Mistake::None;
    QTest::newRow("Paris") << "48.85" << "2.35" << "SP" << Problem::OutsideBrazil << Mistake::None;
}

void tst_Identifiers::position()
{
    QFETCH(QString, latitude);
    QFETCH(QString, longitude);
    QFETCH(QString, uf);
    QFETCH(Problem, problem);
    QFETCH(Mistake, mistake);
    const geocoordinates::Finding f = geocoordinates::check(latitude, longitude, uf);
    QCOMPARE(f.problem, problem);
    QCOMPARE(f.mistake, mistake);
    QCOMPARE(f.message.isEmpty(), problem == Problem::None);
    // With a mistake the finding carries the corrected point, not the typed one. The rows that
    // expect a mistake all name a state, so there is a box to test against.
    if (mistake != Mistake::None) // the fixed point is where the user meant it
        QVERIFY(geocoordinates::stateBox(uf)->contains(f.latitude, f.longitude,
                                                       geocoordinates::kMargin));
    // What the export and the map take: any point in Brazil.
    const bool inBrazil = problem == Problem::None && !latitude.isEmpty();
    // A point in the wrong state still gives a position, one outside Brazil does not. Two empty
    // fields are no problem but give no position either, which is why the latitude is looked at.
    QCOMPARE(bool(geocoordinates::position(latitude, longitude)),
             inBrazil || problem == Problem::OutsideState);
}

void tst_Identifiers::everyStateHasItsExtent()
{
    int states = 0;
    // IBGE state codes have two digits and leave gaps, so unused numbers are skipped. The count of
    // 27 below, 26 states and the Federal District, catches a state missing from the table.
    for (int code = 10; code < 60; ++code) {
        const State *s = stateByIbge(code);
        if (!s)
            continue;
        ++states;
        // The lookup by abbreviation ignores case and must return the same entry, not an equal
        // copy.
        QCOMPARE(stateByUf(QString::fromLatin1(s->uf).toLower()), s);
        const geocoordinates::Box *box = geocoordinates::stateBox(QString::fromLatin1(s->uf));
        QVERIFY2(box, s->uf);
        QVERIFY(box->south < box->north && box->west < box->east);
        const geocoordinates::Box &br = geocoordinates::brazil();
        // Two opposite corners are enough, as both boxes are rectangles along the same axes.
        QVERIFY2(br.contains(box->south, box->west) && br.contains(box->north, box->east), s->uf);
    }
    QCOMPARE(states, 27);
    // The message of a swap names the state and the point meant.
    QCOMPARE(geocoordinates::check(QStringLiteral("-49.309"), QStringLiteral("-5.697"),
                                   QStringLiteral("PA"))
                 .message,
             QStringLiteral("Latitude -49.309 e longitude -5.697: o ponto fica fora do Brasil.\n"
                            "A latitude e a longitude parecem trocadas: com latitude -5,697000 e "
                            "longitude -49,309000 o ponto fica em Pará (PA)."));
}

// No window is needed, so the tests run on a QCoreApplication. The .moc file is included because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_Identifiers)
#include "tst_identifiers.moc"
