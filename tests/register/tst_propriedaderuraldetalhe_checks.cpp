/*
 * Saves properties with one thing wrong at a time and checks that the detail window refuses them
 * with the right text, page and focus, then follows the distance rows through adding, saving and
 * deleting. The tests open the window from the browse window, whose MainTable holds the property
 * being edited, while the distances sit in the window's own Q_Propriedade_Rural_Distancia. Saving
 * a new distance first saves its property, so the property checks also decide whether a distance
 * can be stored. Dialog answers are queued ahead of the click that needs them, and the shown texts
 * are compared exactly, trailing blanks included.
 */
#include "detailtest.h"

// The detail window's checks of a property row (identifiers, registration, exemption) and its
// distance page.
class tst_PropriedadeRuralDetalheChecks : public DetailTest
{
    Q_OBJECT
private Q_SLOTS:
    void rowChecks_data();
    void rowChecks();
    void registrationLength_data();
    void registrationLength();
    void exemptAndAbroad_data();
    void exemptAndAbroad();
    void distanceRowFailsWithThePropertyChecks();
    void distances();
};

// A row names the box to type into by its object name, and the box that must end up focused. These
// can differ: the row with 15 digits types into DBEdit7 but is sent to DBEdit1. An empty message
// marks a row whose save has to succeed.
void tst_PropriedadeRuralDetalheChecks::rowChecks_data()
{
    QTest::addColumn<QString>("setup");       // run on the database first
    QTest::addColumn<QString>("edited");      // typed into
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // A null string counts as empty, so rowChecks() runs no SQL for these rows.
    const QString none;
    // 61 characters, one more than the limit named in the message.
    QTest::newRow("1 address longer than 60")
        << none << "DBEdit3" << QString(61, u'X')
        << "É necessário informar o Endereço com no máximo 60 caracteres !" << "DBEdit3";
    QTest::newRow("2.1 state registration invalid for the state")
        << none << "DBEdit1" << "151073318" << "Inscrição Estadual Inválida!" << "DBEdit1";
    // The long registration is put in the database beforehand and another box is edited, which
    // shows that the save checks stored values the user never touched.
    QTest::newRow("2.2 registration of 15 digits, not changed")
        << "update koval_pec.propriedade_rural set inscricao_produtor = '123.456.789.012.345' where "
           "id_propriedade_rural = 1"
        << "DBEdit7" << "(94) 3301-0000"
        << "É necessário informar a Inscição Estadual com no máximo 14 números !" << "DBEdit1";
    QTest::newRow("3 CNPJ with a wrong check digit")
        << none << "edtCNPJProdutor" << "11222333000180" << "CNPJ inválido! " << "edtCNPJProdutor";
    // The database function is replaced by one that answers 'S' to everything, so the refusal of
    // 14 nines has to come from somewhere other than that function.
    QTest::newRow("3 CNPJ of nines")
        << "create or replace function koval_mat.cnpj(p_cnpj text) returns text language sql as "
           "$$ select 'S'::text $$"
        << "edtCNPJProdutor" << "99999999999999" << "CNPJ inválido! " << "edtCNPJProdutor";
    QTest::newRow("4 bairro of blanks")
        << none << "DBEdit8" << "   "
        << "É necessário informar o bairro da propriedade Rural! Caso não tenha, preencha como "
           "\"Sem Bairro\"!"
        << "DBEdit8";
    // An empty rate has its own text, while 0 and -2 in the next two rows share the one that asks
    // for more than 0.
    QTest::newRow("5 discount rate empty")
        << none << "DBEdit4" << ""
        << "É necessário informar o campo Alíquota DESCONTO da propriedade rural na aba \"Dados "
           "Gerais\"!"
        << "DBEdit4";
    QTest::newRow("6 discount rate 0")
        << none << "DBEdit4" << "0"
        << "O campo Alíquota DESCONTO da propriedade rural deve ser maior que 0. Aba \"Dados "
           "Gerais\"!"
        << "DBEdit4";
    QTest::newRow("6 discount rate negative")
        << none << "DBEdit4" << "-2"
        << "O campo Alíquota DESCONTO da propriedade rural deve ser maior que 0. Aba \"Dados "
           "Gerais\"!"
        << "DBEdit4";
    // The CNPJ is the one refused above for its check digit; with validar_cnpj_cpf at 0 the same
    // number is saved without a message.
    QTest::newRow("CNPJ not validated when the configuration says so")
        << "update koval.config_koval set validar_cnpj_cpf = 0" << "edtCNPJProdutor"
        << "11222333000180" << QString() << QString();
}

// Each check refuses the save with its message, on the general page with the field focused;
// the row stays in edit with what was typed and nothing reaches the database.
void tst_PropriedadeRuralDetalheChecks::rowChecks()
{
    QFETCH(QString, setup);
    QFETCH(QString, edited);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    useLocalPostalCodes();
    if (!setup.isEmpty())
        f.sql(setup);
    // The whole row as one JSON text, so a single comparison covers all its columns. It is read
    // after the setup statement, whose own change must not count as a difference.
    const QString before = f.sql("select row_to_json(p)::text from koval_pec.propriedade_rural p "
                                 "where id_propriedade_rural = 1").toString();
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"), 1);
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              auto *edit = control<QLineEdit>(d, edited.toLatin1().constData());
              RegisterFixture::type(edit, value);
              d->PageControl1->setCurrentWidget(d->TabSheet3); // the check brings the page back
              if (message.isEmpty()) {
                  d->B_Grava->click();
                  QVERIFY(!d->isVisible());
                  // Ends the callback only; the message is tested again after the window has
                  // closed.
                  return;
              }
              f.dialogs().expect(QMessageBox::Ok);
              d->B_Grava->click();
              QCOMPARE(f.shown(), QStringList{message});
              if (message == QLatin1String("Inscrição Estadual Inválida!")) {
                  QCOMPARE(f.dialogs().shown().first().caption, QStringLiteral("Atenção"));
                  QCOMPARE(f.dialogs().shown().first().kind, Dialogs::Kind::Error);
              }
              QVERIFY(d->isVisible());
              QCOMPARE(d->PageControl1->currentWidget(), d->TabSheet1);
              // There may be no focused widget for a moment, so the pointer is tested before its
              // name is read, and the wait repeats until the right box has the focus.
              QVERIFY(RegisterFixture::waitFor([&] {
                  return QApplication::focusWidget() &&
                         QApplication::focusWidget()->objectName() == focus;
              }));
              // Still Edit: the refusal came before the row was posted, and what was typed can be
              // corrected.
              QCOMPARE(w->MainTable->state(), DataSetState::Edit);
              f.dialogs().expect(QMessageBox::No); // closing: discard the change
              d->B_Sair->click();
              QVERIFY(!d->isVisible());
          });
    if (message.isEmpty()) {
        QVERIFY(f.shown().isEmpty());
        return;
    }
    QCOMPARE(f.sql("select row_to_json(p)::text from koval_pec.propriedade_rural p where "
                   "id_propriedade_rural = 1")
                 .toString(),
             before);
    // Answering No at closing has to clear the change from the dataset as well, not just keep it
    // out of the database.
    QVERIFY(!w->MainTable->updatesPending());
}

// At most 14 characters count, and punctuation is not among them. P-01.234.567/001 is 16
// characters long but counts as 12, the P and 11 digits. The p before 14 digits makes 15 and is
// refused, while the same 14 digits alone pass.
void tst_PropriedadeRuralDetalheChecks::registrationLength_data()
{
    QTest::addColumn<QString>("registration");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("rural producer of São Paulo") << "P-01.234.567/001" << true;
    QTest::newRow("15 digits") << "123.456.789.012.345" << false;
    QTest::newRow("14 digits") << "12345678901234" << true;
    QTest::newRow("blanks and dashes do not count") << "1234-5678 9012 34" << true;
    QTest::newRow("lower-case p counts") << "p12345678901234" << false;
    QTest::newRow("exempt") << "ISENTO" << true;
}

// Calls the static check directly, so neither a window nor the database takes part.
void tst_PropriedadeRuralDetalheChecks::registrationLength()
{
    QFETCH(QString, registration);
    QFETCH(bool, accepted);
    QCOMPARE(TF_PropriedadeRural::ValidaTotalDigitosIE(registration), accepted);
}

// Two registrations that must be saved without a message: ISENTO, which may repeat for one
// rancher, and 123-X, accepted because the configured country is not 55.
void tst_PropriedadeRuralDetalheChecks::exemptAndAbroad_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("registration");
    QTest::addColumn<int>("country");
    QTest::newRow("exempt, again for the same rancher") << "102" << "ISENTO" << 55;
    QTest::newRow("abroad: no registration check") << "101" << "123-X" << 595;
}

void tst_PropriedadeRuralDetalheChecks::exemptAndAbroad()
{
    QFETCH(QString, code);
    QFETCH(QString, registration);
    QFETCH(int, country);
    useLocalPostalCodes();
    // Changed before the window opens, since the label compared below already depends on the
    // country.
    f.sql(QStringLiteral("update koval.config_koval set codigo_pais_empresa = %1").arg(country));
    // The state-registration library is not needed for either.
    modulesettings::setOverride(QStringLiteral("insce/library"), QStringLiteral("/nonexistent/libinsce.so"));
    // An id of 0 opens the window on a new property, not on an existing one.
    f.onDetailPage(code, 0, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        if (country != 55)
            QCOMPARE(d->Label2->text(), QStringLiteral("Registro Produtor"));
        RegisterFixture::fillNewProperty(d, QStringLiteral("sítio isento"), registration);
        // A distance of 0 is a value: 10 and 0 are accepted, while a distance left empty is
        // refused in distances().
        RegisterFixture::addDistance(d, QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("0"));
        d->B_Grava->click();
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(f.shown(), QStringList());
    // The name was typed in lower case and is looked for in capitals, so this also shows that the
    // text is stored in upper case.
    QCOMPARE(f.count(QStringLiteral("select count(*) from koval_pec.propriedade_rural where "
                                    "descricao = 'SÍTIO ISENTO' and inscricao_produtor = '%1'")
                         .arg(registration.toUpper())),
             1);
}

// Saves a new property and its first distance together, with a registration already in use. The
// refusal must leave both rows open for correction and neither of them in the database.
void tst_PropriedadeRuralDetalheChecks::distanceRowFailsWithThePropertyChecks()
{
    useLocalPostalCodes();
    f.onDetailPage(QStringLiteral("101"), 0, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        // The registration of the rancher's other property: refused when the property is
        // saved for its first distance.
        RegisterFixture::fillNewProperty(d, QStringLiteral("fazenda repetida"),
                                         QStringLiteral("151073317"));
        RegisterFixture::addDistance(d, QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("5"));
        f.dialogs().expect(QMessageBox::Ok);
        d->B_Grava->click();
        QCOMPARE(f.shown(), QStringList{"Não é permitido inserir a Propriedade Rural FAZENDA "
                                        "REPETIDA Inscrição Produtor 151073317 já esta em uso!"});
        // The distance was typed on another page; the failed property check brings the general
        // page back.
        QCOMPARE(d->PageControl1->currentWidget(), d->TabSheet1);
        // Both datasets are still in Insert, so nothing typed is lost and a second try can save
        // both.
        QCOMPARE(f.browse()->MainTable->state(), DataSetState::Insert);
        QCOMPARE(d->Q_Propriedade_Rural_Distancia->state(), DataSetState::Insert);
        // A transaction left open by the refused save would also hold whatever is written next.
        QVERIFY(!DataModule_Library->Database1->inTransaction());
        // Closing would save the property for its distance again: the distance goes first.
        f.dialogs().expect(QMessageBox::Yes);
        // Removes the pending distance, after the question answered with Yes. With it gone,
        // closing asks only about the property.
        d->SpeedButton7->click();
        f.dialogs().expect(QMessageBox::No);
        d->B_Sair->click();
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(f.count("select count(*) from koval_pec.propriedade_rural where descricao = 'FAZENDA REPETIDA'"), 0);
    // Looks for distances whose property does not exist, which is what would remain if the
    // distance had been written without its property.
    QCOMPARE(f.count("select count(*) from koval_pec.propriedade_rural_distancia d where not exists "
                     "(select 1 from koval_pec.propriedade_rural p where p.id_propriedade_rural = "
                     "d.id_propriedade_rural)"),
             0);
}

// Opens property 4 twice. The first window adds a third distance, initially incomplete; the second
// drops an empty row, then deletes one unsaved and one stored row. The counts go 2, 3, 4, 3 and
// end at 2.
void tst_PropriedadeRuralDetalheChecks::distances()
{
    useLocalPostalCodes();
    TF_PropriedadeRural *w = f.locate(QStringLiteral("102"), 4); // near units 1 and 2
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              Query *dist = d->Q_Propriedade_Rural_Distancia;
              QCOMPARE(dist->recordCount(), 2);
              QCOMPARE(d->DBGrid2->model()->headerData(4, Qt::Horizontal).toString(),
                       QStringLiteral("Distância Total"));

              // Only one of the two distances: refused, the row stays.
              RegisterFixture::addDistance(d, QStringLiteral("3"), QStringLiteral("12"), QString());
              // One distance is still empty, so the save is refused and the row stays in Insert to
              // be completed.
              f.dialogs().expect(QMessageBox::Ok);
              d->B_Grava->click();
              QCOMPARE(f.shown(), QStringList{"Informe a distância corretamente! "});
              QCOMPARE(dist->state(), DataSetState::Insert);
              // Forgets the refusal, so that the empty list checked after the window closes speaks
              // for the second save alone.
              f.clearShown();
              // Fills in the missing distance. With the 12 typed before, the stored sum is 12 + 3
              // = 15.
              RegisterFixture::typeCell(d->DBGrid2, 3, QStringLiteral("3"));
              d->DBGrid2->setSelectedColumn(0);
              d->B_Grava->click(); // written with the property, which closes the window
              QVERIFY(!d->isVisible());
          });
    QCOMPARE(f.shown(), QStringList());
    QCOMPARE(f.sql("select distancia_asfalto + distancia_terra from koval_pec.propriedade_rural_distancia "
                   "where id_propriedade_rural = 4 and codigo_empresa = 3")
                 .toDouble(),
             15.0);

    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              Query *dist = d->Q_Propriedade_Rural_Distancia;
              // The two rows from the start plus the one saved by the first window.
              QCOMPARE(dist->recordCount(), 3);
              // A row without distances is dropped without a word when it is left.
              d->PageControl1->setCurrentWidget(d->TabSheet9);
              d->SpeedButton5->click();
              RegisterFixture::typeCell(d->DBGrid2, 0, QStringLiteral("2"));
              QCOMPARE(dist->recordCount(), 4);
              // Moving up leaves the new row, which has a company but no distance. It vanishes
              // without a question, the count falls from 4 to 3, and the dataset is no longer
              // editing.
              QTest::keyClick(d->DBGrid2, Qt::Key_Up);
              QCOMPARE(dist->recordCount(), 3);
              QVERIFY(!dist->isEditing());
              QVERIFY(f.shown().isEmpty());
              // A new row deleted before it was written: asked, then simply dropped.
              d->SpeedButton5->click();
              RegisterFixture::typeCell(d->DBGrid2, 0, QStringLiteral("2"));
              f.dialogs().expect(QMessageBox::Yes);
              // The row was never written, so the count is back at the three stored rows.
              d->SpeedButton7->click();
              QCOMPARE(dist->recordCount(), 3);
              // Makes the row of company 3 the current one, the row that the next two delete
              // attempts are about.
              QVERIFY(dist->locate("CODIGO_EMPRESA", 3));
              f.dialogs().expect(QMessageBox::No);
              // The No queued above keeps the row, so the count stays at 3.
              d->SpeedButton7->click();
              QCOMPARE(dist->recordCount(), 3);
              f.dialogs().expect(QMessageBox::Yes);
              QAction *exclui = d->findChild<QAction *>("Exclui1"); // the grid's menu does the same
              QVERIFY(exclui->isEnabled());
              exclui->trigger();
              QCOMPARE(dist->recordCount(), 2);
              QCOMPARE(f.count("select count(*) from koval_pec.propriedade_rural_distancia where "
                               "id_propriedade_rural = 4"),
                       2); // written at once, before the property is saved
              // No answer is queued, since the deletion is already written and nothing is left to
              // ask about.
              d->B_Sair->click();
              QVERIFY(!d->isVisible());
          });
    // Three questions: the unsaved row, the refused deletion and the one from the menu. The row
    // dropped by moving up asked nothing, or there would be a fourth.
    QCOMPARE(f.shown(), QStringList(3, QStringLiteral("Deseja excluir registro?")));
}

// As the class with Q_OBJECT is declared in this .cpp, its moc output is included below.
QTEST_MAIN(tst_PropriedadeRuralDetalheChecks)
#include "tst_propriedaderuraldetalhe_checks.moc"
