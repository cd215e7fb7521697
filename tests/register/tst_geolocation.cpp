/*
 * Drives the property browse and detail windows through one RegisterFixture and compares the exact
 * message texts, stored columns and exported file with what is expected. The answer to a message
 * box or file dialog is queued before the action that raises it, and the texts shown are read back
 * afterwards. Tests that need special data change the rows by SQL before locating the property, so
 * the window opens on the changed values. The fixture is set up and torn down around each test,
 * and the one setting overridden here is cleared at the end.
 */
#include "documents.h"
#include "modal.h"
#include "registerfixture.h"
#include "widgettest.h"

#include "framework/speedbutton.h"
#include "platform/app/settings.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "register/brazilmap.h"
#include "register/propriedaderural.h"
#include "register/propriedaderuraldetalhe.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QFileDialog>
#include <QTemporaryDir>

// A property's identifiers and coordinates as the buyer types them in the detail window (the
// warning each gets, leaving the field and saving), the map of the property's position, and
// the listed properties' positions exported as GeoJSON and read back by other readers.
class tst_Geolocation : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this with fieldLeft by the _data suffix and runs fieldLeft once for each row
    // added.
    void fieldLeft_data();
    void fieldLeft();
    void swappedCoordinatesTypedOneByOne();
    void saveAsksAboutDoubtfulValues();
    void storedDoubtfulValuesStayQuiet();
    void mapOfThePosition();
    void exportListedProperties();
    void exportWithoutValidCoordinates();

private:
    void initTest() override;
    void cleanupTest() override;
    // The warnings as a person sees them (KOVAL_SCREENSHOTS), from what the window showed.
    void snapShownBoxes(const QString &name);
    // Looked up through the browse window on each call, so the tests ask for it inside the
    // callbacks, where the detail window is open.
    TF_PropriedadeRuralDetalhe *detail() const { return f.browse()->F_PropriedadeRuralDetalhe; }

    RegisterFixture f;
};

void tst_Geolocation::initTest()
{
    f.setUp();
}

void tst_Geolocation::cleanupTest()
{
    // Cleared before the comparison below: a failed QCOMPARE returns at once, and the chart path
    // set by mapOfThePosition would then reach the next test.
    modulesettings::setOverride(QStringLiteral("map/dcw_file"), {});
    // An answer still queued means that a box the test announced never came up.
    QCOMPARE(f.dialogs().pending(), 0);
    f.tearDown();
}

void tst_Geolocation::snapShownBoxes(const QString &name)
{
    // Without the variable, or with it empty, nothing is drawn and the tests do not spend the
    // waiting time below.
    if (qEnvironmentVariableIsEmpty("KOVAL_SCREENSHOTS"))
        return;
    // Showing the copies can take the activation away from the window under test, so it is
    // remembered here and given back at the end.
    QWidget *active = QApplication::activeWindow();
    int n = 0;
    for (const Dialogs::Shown &s : f.dialogs().shown()) {
        // The real boxes are already answered by now, so each is rebuilt from its recorded
        // caption, text and buttons. The icon is Warning whatever kind was recorded.
        QMessageBox box(QMessageBox::Warning, s.caption, s.text, s.buttons);
        box.show();
        QTest::qWait(20);
        // The counter goes up before use, so the pictures of one call are numbered from 1: name_1,
        // name_2.
        snap(&box, QStringLiteral("%1_%2").arg(name).arg(++n));
    }
    if (active)
        RegisterFixture::activate(active);
}

void tst_Geolocation::fieldLeft_data()
{
    // Column names and types must match the QFETCH calls in fieldLeft. This one holds the object
    // name by which the edit is looked up.
    QTest::addColumn<QString>("controlName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning"); // empty: none

    // Property 1 lies in Marabá (PA) at -5.697000, -49.309000.
    QTest::newRow("CAR of the property's state") << "edtNumeroCAR"
        << "PA-1504208-BA3A.FEB6.7A50.93C8.9F16.8A3D.D8BF.2742" << "";
    // The number is well formed, so the doubt is only that its prefix MT differs from PA, the
    // state found through the property's CEP.
    QTest::newRow("CAR of another state") << "edtNumeroCAR"
        << "MT-5107602-05167E4EAE90824532E12FA3A8647F54"
        << "O CAR é de Mato Grosso (MT), mas a propriedade está em Pará (PA) (UF do CEP).";
    // Here the last part has 8 characters where the receipt form has 32. The form is reported and
    // the state, which agrees, is not mentioned.
    QTest::newRow("CAR with a short code") << "edtNumeroCAR" << "PA-1504208-BA3AFEB6"
        << "O número do CAR \"PA-1504208-BA3AFEB6\" não está na forma do recibo de inscrição: a "
           "sigla do estado, o código IBGE do município (7 algarismos) e 32 caracteres "
           "hexadecimais (0 a 9 e A a F), separados por hífen, como "
           "MT-5107602-05167E4EAE90824532E12FA3A8647F54.";
    QTest::newRow("numeric NIRF") << "edtNIRF" << "0.000.001-9" << "";
    // Lower case letters are accepted. The next row shows the text quoted back in upper case:
    // 12ab34u-8 typed, 12AB34U-8 in the warning.
    QTest::newRow("alphanumeric CIB") << "edtNIRF" << "12ab34c-8" << "";
    QTest::newRow("CIB with a U") << "edtNIRF" << "12ab34u-8"
        << "O NIRF/CIB \"12AB34U-8\" tem o caractere \"U\", que não faz parte do código da "
           "Receita Federal (algarismos e letras, sem a letra U).";
    // Six characters stand before the hyphen where seven are needed.
    QTest::newRow("NIRF too short") << "edtNIRF" << "123456-7"
        << "O NIRF/CIB \"123456-7\" não tem a forma do código da Receita Federal: sete "
           "caracteres e um dígito verificador, como 0.000.001-9.";
    // Without dots and hyphen this is 3 + 3 + 3 + 3 + 1 = 13 digits; the next row has only 6.
    QTest::newRow("INCRA code") << "edtINCRA" << "950.041.002.925-0" << "";
    QTest::newRow("INCRA code short") << "edtINCRA" << "950.041"
        << "O código do imóvel no INCRA \"950.041\" deve ter 13 algarismos, na forma "
           "000.000.000.000-0 (o código do imóvel impresso no CCIR).";
    // 5 + 41/60 + 49.2/3600 = 5.697, and the S makes it negative: the same point as the stored
    // latitude, so nothing is said.
    QTest::newRow("latitude from the CAR receipt") << "edtLatitude" << "5°41'49,2\" S" << "";
    QTest::newRow("latitude in words") << "edtLatitude" << "perto do rio"
        << "A latitude \"perto do rio\" não é uma coordenada. Informe em graus decimais (ex.: "
           "-15,601234) ou em graus, minutos e segundos com o hemisfério (ex.: 15°36'04\" S).";
    // Only the longitude is typed, so the warning quotes the latitude as stored, with a point, and
    // the longitude as typed, with a comma. The suggested pair is written anew with six decimals
    // and commas.
    QTest::newRow("longitude without minus") << "edtLongitude" << "49,309"
        << "Latitude -5.697000 e longitude 49,309: o ponto fica fora do Brasil.\n"
           "Faltou o sinal de menos na longitude? No Brasil a longitude é negativa (oeste de "
           "Greenwich): com latitude -5,697000 e longitude -49,309000 o ponto fica em Pará (PA).";
    // Read as 49 degrees and 18.54 minutes, this is 49 + 18.54/60 = 49.309, which with the minus
    // sign gives the longitude suggested in the warning.
    QTest::newRow("degrees and minutes run together") << "edtLongitude" << "-4918,54"
        << "Latitude -5.697000 e longitude -4918,54: a latitude vai de -90 a 90 graus e a "
           "longitude de -180 a 180 graus.\nParece que graus e minutos foram digitados como um "
           "número decimal (15,36 por 15°36'): em graus decimais, com latitude -5,697000 e "
           "longitude -49,309000 o ponto fica em Pará (PA).";
    // Still inside Brazil, so the doubt is about the state alone and no correction is suggested.
    QTest::newRow("point in Tocantins") << "edtLatitude" << "-12,5"
        << "Latitude -12,5 e longitude -49.309000: o ponto fica fora de Pará (PA), o estado da "
           "propriedade.";
}

void tst_Geolocation::fieldLeft()
{
    QFETCH(QString, controlName);
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    f.onDetailPage(QStringLiteral("101"), 1, &TCF_PropriedadeRuralDetalhe::TabSheet3, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        // Queued before the field is left, because leaving it raises the box. Rows without a
        // warning queue nothing, otherwise the pending check in cleanupTest would fail.
        if (!warning.isEmpty())
            f.dialogs().expect(QMessageBox::Ok);
        RegisterFixture::type(control<DbEdit>(d, controlName.toLatin1().constData()), typed);
        RegisterFixture::tab();
        // Compares the whole list, so a second box fails the row just as a wrong text does.
        QCOMPARE(f.shown(), warning.isEmpty() ? QStringList() : QStringList{warning});
        if (!warning.isEmpty())
            QCOMPARE(f.dialogs().shown().last().kind, Dialogs::Kind::Warning);
        snapShownBoxes(QStringLiteral("aviso_%1").arg(QString::fromLatin1(QTest::currentDataTag())
                                                          .replace(u' ', u'_')));
        f.clearShown();
    });
}

// The first value is checked against the stored longitude: -49.309 with -49.309 stays outside
// Brazil even when exchanged, so no swap is suggested. After the second value the exchanged pair,
// -5.697 and -49.309, falls in Pará and the hint appears.
void tst_Geolocation::swappedCoordinatesTypedOneByOne()
{
    f.onDetailPage(QStringLiteral("101"), 1, &TCF_PropriedadeRuralDetalhe::TabSheet3, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        f.dialogs().expect(QMessageBox::Ok);
        RegisterFixture::type(d->edtLatitude, QStringLiteral("-49,309"));
        RegisterFixture::tab();
        f.dialogs().expect(QMessageBox::Ok);
        RegisterFixture::type(d->edtLongitude, QStringLiteral("-5,697"));
        RegisterFixture::tab();
        // Passing through the fields again repeats nothing.
        d->edtLatitude->setFocus();
        // No answer is queued for these two steps, and the list below must still hold just the two
        // earlier warnings.
        RegisterFixture::tab();
        RegisterFixture::tab();
        QCOMPARE(f.shown(),
                 (QStringList{
                     "Latitude -49,309 e longitude -49.309000: o ponto fica fora do Brasil.",
                     "Latitude -49,309 e longitude -5,697: o ponto fica fora do Brasil.\nA "
                     "latitude e a longitude parecem trocadas: com latitude -5,697000 e longitude "
                     "-49,309000 o ponto fica em Pará (PA)."}));
        snapShownBoxes(QStringLiteral("aviso_coordenadas_trocadas"));
        f.clearShown();
    });
}

void tst_Geolocation::saveAsksAboutDoubtfulValues()
{
    // The first callback opens the detail window on property 1 and the second works in it, from
    // the typing to the two attempts at saving.
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"), 1);
    f.drive([w] { w->B_Altera->click(); }, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        d->PageControl1->setCurrentWidget(d->TabSheet3);
        // Leaving the NIRF field gives its own warning first. OK only closes it; the doubtful text
        // stays in the field and is raised again on saving.
        f.dialogs().expect(QMessageBox::Ok);
        RegisterFixture::type(d->edtNIRF, QStringLiteral("123456-7"));
        RegisterFixture::tab();
        // Still in the field when saving: one question tells both doubts.
        RegisterFixture::type(d->edtINCRA, QStringLiteral("950.041"));
        // Drops the NIRF warning, so that the count and first() below refer to the question asked
        // on saving.
        f.clearShown();
        f.dialogs().expect(QMessageBox::No);
        // QAbstractButton::click() does not move the focus, so the INCRA text has not been through
        // the check made on leaving a field. Saving has to find that doubt itself.
        d->B_Grava->click();
        QCOMPARE(f.shown().size(), 1);
        QCOMPARE(f.shown().first(),
                 QStringLiteral(
                     "Confira antes de gravar:\n\n"
                     "• O NIRF/CIB \"123456-7\" não tem a forma do código da Receita Federal: sete "
                     "caracteres e um dígito verificador, como 0.000.001-9.\n\n"
                     "• O código do imóvel no INCRA \"950.041\" deve ter 13 algarismos, na forma "
                     "000.000.000.000-0 (o código do imóvel impresso no CCIR).\n\n"
                     "Deseja gravar assim mesmo?"));
        QCOMPARE(f.dialogs().shown().first().buttons, QMessageBox::Yes | QMessageBox::No);
        snapShownBoxes(QStringLiteral("pergunta_gravar"));
        QVERIFY(d->isVisible());
        // No leaves the window open with the focus on the first value listed, and the row below
        // still holds the old NIRF.
        QCOMPARE(QApplication::focusWidget(), d->edtNIRF);
        QCOMPARE(f.sql("select nirf from koval_pec.propriedade_rural where id_propriedade_rural = 1")
                     .toString(),
                 QStringLiteral("1234567-1"));

        // The user keeps them: stored as typed.
        f.clearShown();
        // Refusing did not mark the values as accepted: the second attempt asks again, and only
        // Yes lets the save go through.
        f.dialogs().expect(QMessageBox::Yes);
        d->B_Grava->click();
        QCOMPARE(f.shown().size(), 1);
        QVERIFY(!d->isVisible());
    });
    // Both columns are read in one string. Neither is completed or reformatted on the way to the
    // database.
    QCOMPARE(f.sql("select nirf || ' ' || incra from koval_pec.propriedade_rural where "
                   "id_propriedade_rural = 1")
                 .toString(),
             QStringLiteral("123456-7 950.041"));
}

void tst_Geolocation::storedDoubtfulValuesStayQuiet()
{
    // The demo's INCRA codes are seven digits and its CAR is of another state than the CEP's.
    f.sql("update koval_pec.propriedade_rural set numero_car = "
          "'MT-5107602-05167E4EAE90824532E12FA3A8647F54', latitude = '49.309' "
          "where id_propriedade_rural = 1");
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"), 1);
    f.drive([w] { w->B_Altera->click(); }, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        d->PageControl1->setCurrentWidget(d->TabSheet3);
        // Moves through the fields without typing. No answers are queued, and the empty list
        // checked at the end proves that no box came up. The casts give the braced list a single
        // element type, which the loop needs.
        for (QWidget *field : {static_cast<QWidget *>(d->edtINCRA), static_cast<QWidget *>(d->edtLatitude),
                               static_cast<QWidget *>(d->edtNumeroCAR)}) {
            field->setFocus();
            RegisterFixture::tab();
        }
        // With false the stored doubts count: the seven-digit INCRA code, the CAR of another state
        // and the positive latitude. With true the same values give none, as nothing was typed in
        // them.
        QCOMPARE(d->doubtfulValues(false).size(), 3);
        QCOMPARE(d->doubtfulValues(true).size(), 0);
        d->PageControl1->setCurrentWidget(d->TabSheet1);
        // Changes a field that has nothing to do with the doubts, so the save has something to
        // write while the old values must pass without a question.
        RegisterFixture::type(d->DBEdit2, QStringLiteral("FAZENDA SANTA LUZIA DO NORTE"));
        d->B_Grava->click();
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(f.shown(), QStringList());
    // The new name is stored and the short INCRA code stays as it was.
    QCOMPARE(f.sql("select descricao || ' ' || incra from koval_pec.propriedade_rural where "
                   "id_propriedade_rural = 1")
                 .toString(),
             QStringLiteral("FAZENDA SANTA LUZIA DO NORTE 9501731"));
}

void tst_Geolocation::mapOfThePosition()
{
    // 26 states and the Federal District. This also proves that the chart was read, before the
    // pictures below depend on it.
    QCOMPARE(brazilmap::states().size(), 27);
    f.onDetailPage(QStringLiteral("101"), 1, &TCF_PropriedadeRuralDetalhe::TabSheet4, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        PropertyMapView *map = d->propertyMap();
        QVERIFY(map->isVisible());
        // The point is x, y, so longitude comes first, unlike the note below, which gives latitude
        // first.
        QCOMPARE(map->position(), std::optional<QPointF>(QPointF(-49.309, -5.697)));
        QCOMPARE(map->note(), QStringLiteral("Lat -5,697000  Lon -49,309000"));
        QTest::qWait(20);
        RegisterFixture::grab(d, QStringLiteral("mapa_propriedade"));
        // The point is drawn where the property lies: the red dot inside Pará.
        const QImage picture = map->grab().toImage();
        // Counts strongly red pixels over the whole picture; each comparison adds 0 or 1. The
        // limits leave room for softened edges, and more than 20 are required so that a few stray
        // pixels do not pass for the dot.
        int red = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                red += c.red() > 180 && c.green() < 80 && c.blue() < 80;
            }
        QVERIFY(red > 20);

        // Typing follows on the map.
        d->PageControl1->setCurrentWidget(d->TabSheet3);
        // The positive longitude raises the warning, and the map drops its position instead of
        // keeping the last valid one.
        f.dialogs().expect(QMessageBox::Ok);
        RegisterFixture::type(d->edtLongitude, QStringLiteral("49,309"));
        RegisterFixture::tab();
        QCOMPARE(map->position(), std::nullopt);
        QCOMPARE(map->note(), QStringLiteral("Coordenadas fora do Brasil ou inválidas"));
        f.clearShown();
    });

    // Without the chart the map says so and the window works as before.
    modulesettings::setOverride(QStringLiteral("map/dcw_file"), QStringLiteral("/nenhum/dcw.nc"));
    // The same call gave 27 states at the start of this test, so the list follows the setting and
    // is not fixed by the first reading.
    QVERIFY(brazilmap::states().isEmpty());
    f.onDetailPage(QStringLiteral("101"), 1, &TCF_PropriedadeRuralDetalhe::TabSheet4, [&] {
        QTest::qWait(20);
        RegisterFixture::grab(detail(), QStringLiteral("mapa_sem_contornos"));
        // The position comes from the record and needs no chart. It is the stored one again, so
        // the longitude typed above was not saved.
        QCOMPARE(detail()->propertyMap()->position(), std::optional<QPointF>(QPointF(-49.309, -5.697)));
    });
}

void tst_Geolocation::exportListedProperties()
{
    // Rancher 101 has properties 1 and 2 in Pará and 37 in São Paulo.
    f.sql("update koval_pec.propriedade_rural set habilitado_ue = 1, latitude = '5°41''49,2\" S', "
          "longitude = '-49,309' where id_propriedade_rural = 1");
    // A longitude alone is not enough: this property must be left out and named in the message
    // with the part it lacks.
    f.sql("update koval_pec.propriedade_rural set latitude = null where id_propriedade_rural = 2");
    // Quotes and a backslash must be escaped in JSON. The check on the second feature expects them
    // back unchanged.
    f.sql("update koval_pec.propriedade_rural set numero_car = 'SP-3502804-\"ASPAS\"\\x' "
          "where id_propriedade_rural = 37");
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"));
    QCOMPARE(w->MainTable->recordCount(), 3);
    RegisterFixture::grab(w, QStringLiteral("browse_geolocalizacao"));
    QCOMPARE(w->B_Geolocalizacao->text(), QStringLiteral("&Geolocalização"));
    QVERIFY(w->PopupMenu1->actions().contains(w->Geolocalizacao1));
    QCOMPARE(w->Geolocalizacao1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fazendas.geojson"));
    // The path is prepared before the action is triggered, in the same way as the answers to the
    // boxes. This first export goes through the menu action, the second one through the button.
    answerFileDialog(QStringLiteral("SaveDialogGeoJson"), path);
    f.dialogs().expect(QMessageBox::Ok);
    w->Geolocalizacao1->trigger();
    // Repeats the check while events are processed, so the message may also arrive after trigger()
    // has returned.
    QTRY_COMPARE(f.shown().size(), 1);
    // Three properties are listed and one has no latitude, hence 2 exported and 1 left out.
    QCOMPARE(f.shown().first(),
             QStringLiteral("Localização de 2 propriedades exportada para %1.\n\n"
                            "1 propriedade ficou de fora, sem coordenadas válidas:\n"
                            "2 - FAZENDA BOA ESPERANÇA (sem latitude)")
                 .arg(path));

    // Python's json, with the RFC's rules.
    const QJsonObject read = readGeoJson(path);
    QCOMPARE(read.value("errors").toArray(), QJsonArray());
    const QJsonArray features = read.value("features").toArray();
    QCOMPARE(features.size(), 2);
    // Features follow the order of the listing: with property 2 left out, property 1 comes first
    // and 37 second.
    const QJsonObject first = features.at(0).toObject();
    QCOMPARE(first.value("id").toInt(), 1);
    const QJsonArray at = first.value("coordinates").toArray();
    QCOMPARE(at.at(0).toDouble(), -49.309); // longitude first
    // Stored as degrees, minutes and seconds with S, but exported as a signed decimal number.
    QCOMPARE(at.at(1).toDouble(), -5.697);
    const QJsonObject props = first.value("properties").toObject();
    QCOMPARE(props.value("nome").toString(), QStringLiteral("FAZENDA SANTA LUZIA"));
    QCOMPARE(props.value("pecuarista").toString(), QStringLiteral("ANTÔNIO CARLOS FERREIRA"));
    QCOMPARE(props.value("municipio").toString(), QStringLiteral("MARABÁ"));
    QCOMPARE(props.value("uf").toString(), QStringLiteral("PA"));
    QCOMPARE(props.value("car").toString(),
             QStringLiteral("PA-1504208-BA3AFEB67A5093C89F168A3DD8BF2742"));
    QCOMPARE(props.value("area_ha").toDouble(), 3959.125);
    // The column holds 1, while toBool() is true only for a JSON true, so the export must turn the
    // number into a boolean.
    QCOMPARE(props.value("habilitada_ue").toBool(), true);
    const QJsonObject second = features.at(1).toObject().value("properties").toObject();
    QCOMPARE(second.value("car").toString(), QStringLiteral("SP-3502804-\"ASPAS\"\\x"));
    QCOMPARE(second.value("habilitada_ue").toBool(), false);

    // GDAL reads the same points, longitude first, in WGS 84.
    const QString ogr = ogrInfo(path);
    // The report is passed as the failure message, so a failed check prints what GDAL read.
    QVERIFY2(ogr.contains(QStringLiteral("Feature Count: 2")), qPrintable(ogr));
    QVERIFY2(ogr.contains(QStringLiteral("POINT (-49.309 -5.697)")), qPrintable(ogr));
    QVERIFY2(ogr.contains(QStringLiteral("WGS 84")), qPrintable(ogr));
    QVERIFY2(ogr.contains(QStringLiteral("municipio (String) = MARABÁ")), qPrintable(ogr));
    QVERIFY2(ogr.contains(QStringLiteral("habilitada_ue (Integer(Boolean)) = 1")), qPrintable(ogr));

    // A second export into the same file asks before replacing it; No keeps the file.
    const QByteArray before = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    f.clearShown();
    // Changes the data between the two exports, so a file written from the new rows would differ
    // from the bytes kept above.
    f.sql("update koval_pec.propriedade_rural set latitude = '-5.524' where id_propriedade_rural = 2");
    answerFileDialog(QStringLiteral("SaveDialogGeoJson"), path);
    f.dialogs().expect(QMessageBox::No);
    w->B_Geolocalizacao->click();
    QTRY_COMPARE(f.shown().size(), 1);
    QVERIFY(f.shown().first().startsWith(QStringLiteral("O Arquivo informado já existe.")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compares byte by byte: a file rewritten or emptied before the question was answered would
    // fail here.
    QCOMPARE(file.readAll(), before);
}

void tst_Geolocation::exportWithoutValidCoordinates()
{
    // Text that cannot be read as a coordinate is reported differently from a missing one:
    // "coordenadas ilegíveis" here, "sem coordenadas" for the two rows emptied below.
    f.sql("update koval_pec.propriedade_rural set latitude = 'ao lado do rio' where "
          "id_propriedade_rural = 1");
    f.sql("update koval_pec.propriedade_rural set latitude = null, longitude = null where "
          "id_propriedade_rural in (2, 37)");
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"));
    QTemporaryDir dir;
    // No file is asked for: a dialog shown would be cancelled.
    const auto asked = WindowWatch::of<QFileDialog>([](QFileDialog *d) { d->reject(); });
    // Only the opening words are given here; the full text is compared below.
    f.dialogs().expectNotice(QStringLiteral("Nenhuma das propriedades listadas tem coordenadas válidas"));
    w->B_Geolocalizacao->click();
    QCOMPARE(asked->seen(), 0);
    // The properties come in order of name, not of number: 2, 1, 37.
    QCOMPARE(f.shown(),
             QStringList{"Nenhuma das propriedades listadas tem coordenadas válidas; nenhum arquivo "
                         "foi gravado.\n\n"
                         "2 - FAZENDA BOA ESPERANÇA (sem coordenadas)\n"
                         "1 - FAZENDA SANTA LUZIA (coordenadas ilegíveis)\n"
                         "37 - FAZENDA SANTA LUZIA II (sem coordenadas)"});
    QTest::qWait(100);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// Supplies main() for the test program. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(tst_Geolocation)
#include "tst_geolocation.moc"
