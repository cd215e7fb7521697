/*
 * Drives the property detail window with clicks and key presses, then compares its controls, the
 * messages raised and the rows PostgreSQL holds. A test finds a property in the browse window,
 * opens the detail window from there and works in a callback that runs while the window is open
 * and ends by closing it. Both windows share the browse window's MainTable, so an edit in one
 * shows up as state, pending updates or field values in the other. The answer to a message box is
 * registered before the action that raises it.
 */
#include "detailtest.h"

// The detail window of a property driven as a buyer does: its pages, creating and changing
// properties, saving and closing, view-only mode, the keyboard and the controls' names.
class tst_PropriedadeRuralDetalhe : public DetailTest
{
    Q_OBJECT
private Q_SLOTS:
    void pagesOfAProperty();
    void newPropertyWithItsDefaults();
    void saveAndNew();
    void closeWithPendingChanges_data();
    void closeWithPendingChanges();
    void changeProperty();
    void viewOnly();
    void keyboardAndNames();
    void adeparaDigitsAndDisposal();
};

// Opens an existing property and takes a picture of its pages, outer and nested. Nothing is
// edited, so leaving must raise no message.
void tst_PropriedadeRuralDetalhe::pagesOfAProperty()
{
    // The second argument picks the property by its key: the SQL checks further down look up the
    // same 1 and 37 in id_propriedade_rural.
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"), 1);
    f.drive([w] { w->B_Altera->click(); },
          [this] {
              TF_PropriedadeRuralDetalhe *d = detail();
              // The query and the grid's model are counted separately, so rows that load but don't
              // reach the grid are noticed too.
              QCOMPARE(d->Q_Monitoramento->recordCount(), 2);
              QCOMPARE(d->cxGridMonitoramento->queryModel()->rowCount(), 2);
              QCOMPARE(d->windowTitle(), QStringLiteral("Detalhes das Propriedades Rurais"));
              // One name per page of PageControl1, in tab order, since the loop's bound is the
              // page count and not this array's size. A page added to the window needs its name
              // here at the same position.
              const char *names[] = {"geral", "complementares", "documentos", "distancia",
                                     "sistema", "bloqueio", "monitoramento"};
              for (int i = 0; i < d->PageControl1->count(); ++i) {
                  d->PageControl1->setCurrentIndex(i);
                  // Runs the event loop briefly so that the new page is laid out and painted
                  // before the picture is taken.
                  QTest::qWait(20);
                  // Numbers in file names start at 1: index 0 gives detalhe_1_geral, index 4 gives
                  // detalhe_5_sistema.
                  RegisterFixture::grab(d, QStringLiteral("detalhe_%1_%2").arg(i + 1).arg(QLatin1String(names[i])));
              }
              // Starts at 1 because the first nested page belongs to the picture the loop above
              // took of the fifth page; the names here begin with detalhe_5_sistema_2.
              for (int i = 1; i < d->PageControl2->count(); ++i) {
                  // The loop above ended on the last page, so the page that holds PageControl2 has
                  // to be brought back first.
                  d->PageControl1->setCurrentWidget(d->TabSheet4);
                  d->PageControl2->setCurrentIndex(i);
                  QTest::qWait(20);
                  RegisterFixture::grab(d, QStringLiteral("detalhe_5_sistema_%1").arg(i + 1));
              }
              d->B_Sair->click();
          });
    RegisterFixture::grab(w, QStringLiteral("browse"));
    // Joining the messages makes a failure print their texts; an empty result means that none came
    // up.
    QCOMPARE(f.shown().join(" | "), QString());
}

// Follows a new property from its defaults through a refused save to a stored row. The refusal
// comes from the missing distance; once one is added, the same button saves and closes.
void tst_PropriedadeRuralDetalhe::newPropertyWithItsDefaults()
{
    useLocalPostalCodes();
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"));
    // Predicts the next key without calling nextval, which would use it up. With last_value 40 the
    // next key is 41 if is_called is true, and 40 if the sequence has not been used yet. This
    // holds for a step of 1 and no other session drawing keys.
    const int key = f.sql("select case when is_called then last_value + 1 else last_value end from "
                          "koval_pec.sq_propriedade_rural").toInt();
    f.drive([w] { w->B_Novo->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              Query *row = w->MainTable;
              // The row is already in insert state and has its key when the window opens, long
              // before anything is saved.
              QCOMPARE(row->state(), DataSetState::Insert);
              QCOMPARE(row->fieldByName("ID_PROPRIEDADE_RURAL")->asInteger(), key);
              QCOMPARE(QApplication::focusWidget(), d->DBEdit2);
              QCOMPARE(d->PageControl1->currentWidget(), d->TabSheet1);
              // The defaults, as the controls show them.
              QCOMPARE(d->rgTipoEstabelecimento->itemIndex(), 0);
              QCOMPARE(d->rgCriacaoAlimentacao->itemIndex(), 0);
              QCOMPARE(d->rgTiposRocada->itemIndex(), 0);
              QCOMPARE(d->rgDestinoAnimalMorto->itemIndex(), 0);
              // Index 0 is Sim and is stored as 1, as changeProperty shows with balanca; a new
              // property therefore starts on the other answer.
              for (DbRadioGroup *g : d->infraestrutura)
                  QCOMPARE(g->itemIndex(), 1);
              for (DbCheckBox *c : {d->chkCria, d->chkRecria, d->chkEngorda, d->chkLeite, d->DBCheckBox1})
                  QVERIFY(!c->isChecked());
              QVERIFY(!d->memDestinoMortoOutros->isVisibleTo(d));
              QCOMPARE(d->Label2->text(), QStringLiteral("Inscrição Produtor"));

              // The name goes in as lower case; the window turns it into capitals, which is why
              // the SQL checks look for FAZENDA NOVA ESPERANÇA.
              RegisterFixture::fillNewProperty(d, QStringLiteral("fazenda nova esperança"));
              QCOMPARE(d->DBText3->text(), QStringLiteral("MARABÁ"));
              QCOMPARE(d->DBText4->text(), QStringLiteral("PA"));
              QCOMPARE(d->DBEdit3->text(), QStringLiteral("RODOVIA PA-150, KM 20"));
              QVERIFY(d->DBEdit5->isVisible()); // Pará asks for the ADEPARA number

              f.dialogs().expect(QMessageBox::Ok);
              d->B_Grava->click(); // no distance yet
              QCOMPARE(f.shown(), QStringList{"É necessário informar a distância da propriedade rural"});
              QCOMPARE(f.dialogs().shown().last().kind, Dialogs::Kind::Warning);
              // The refused save must leave no row behind, and the window stays open for the
              // distance to be added.
              QCOMPARE(f.count("select count(*) from koval_pec.propriedade_rural where descricao = 'FAZENDA NOVA ESPERANÇA'"), 0);
              // Drops the expected warning so that the check after the window closes covers the
              // second save alone.
              f.clearShown();

              // Distances are typed with a decimal comma: 42 on asphalt plus 7,5 on dirt gives the
              // total of 49.5 checked below.
              RegisterFixture::addDistance(d, QStringLiteral("1"), QStringLiteral("42"), QStringLiteral("7,5"));
              Query *dist = d->Q_Propriedade_Rural_Distancia;
              QCOMPARE(dist->fieldByName("RAZAO_SOCIAL")->asString(),
                       QStringLiteral("KOVAL ALIMENTOS S.A. - UNIDADE MARABÁ"));
              QCOMPARE(dist->fieldByName("DISTANCIA_TOTAL")->asFloat(), 49.5);
              d->B_Grava->click();
              QVERIFY(!d->isVisible());
          });
    QCOMPARE(f.shown(), QStringList());
    // In PostgreSQL + binds tighter than ||, so the four flags are added first and yield a single
    // 0. CIMC is the four choice columns run together in the order selected. A null in any column
    // would make the whole text null and fail the comparison.
    QCOMPARE(f.sql(QStringLiteral("select descricao || '|' || id_entidade || '|' || habilitado_ue || '|' || "
                                  "tipo_estabelecimento || criacao_alimentacao || tipos_rocada || "
                                  "destino_animal_morto || '|' || curral_apartacao + avicultura + "
                                  "pecuaria_cria + pecuaria_leite || '|' || cep || '|' || bairro || '|' || "
                                  "aliquota_funrural from koval_pec.propriedade_rural where "
                                  "id_propriedade_rural = %1")
                       .arg(key))
                 .toString(),
             QStringLiteral("FAZENDA NOVA ESPERANÇA|1|0|CIMC|0|68501-000|ZONA RURAL|1.5000"));
    QCOMPARE(f.sql(QStringLiteral("select codigo_empresa || '|' || distancia_asfalto || '|' || "
                                  "distancia_terra from koval_pec.propriedade_rural_distancia where "
                                  "id_propriedade_rural = %1")
                       .arg(key))
                 .toString(),
             QStringLiteral("1|42.00|7.50"));
    // The browse window must be left with nothing unsaved and must show the new name in its own
    // Nome field.
    QVERIFY(!w->MainTable->updatesPending());
    QCOMPARE(w->MainTable->fieldByName("Nome")->asString(), QStringLiteral("FAZENDA NOVA ESPERANÇA"));
    QVERIFY(w->B_Altera->isEnabled());
}

// The detail window's own B_Novo saves the current property and begins another without closing.
// The first row must be stored, the second must vanish when its changes are declined.
void tst_PropriedadeRuralDetalhe::saveAndNew()
{
    useLocalPostalCodes();
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"));
    // Declared outside the callback because the discarded key is looked up after the window has
    // closed.
    int second = 0;
    f.drive([w] { w->B_Novo->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              const int first = w->MainTable->fieldByName("ID_PROPRIEDADE_RURAL")->asInteger();
              RegisterFixture::fillNewProperty(d, QStringLiteral("fazenda um"));
              RegisterFixture::addDistance(d, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
              d->B_Novo->click();
              QVERIFY(d->isVisible());
              QCOMPARE(f.count(QStringLiteral("select count(*) from koval_pec.propriedade_rural where "
                                              "id_propriedade_rural = %1 and descricao = 'FAZENDA UM'")
                                   .arg(first)),
                       1);
              QCOMPARE(w->MainTable->state(), DataSetState::Insert);
              second = w->MainTable->fieldByName("ID_PROPRIEDADE_RURAL")->asInteger();
              // Asks for a larger key and not for first + 1, as a sequence may leave gaps.
              QVERIFY(second > first);
              QVERIFY(d->DBEdit2->text().isEmpty());
              QCOMPARE(d->PageControl1->currentWidget(), d->TabSheet1);
              // The distance added to the first property must not carry over to the new one.
              QVERIFY(d->Q_Propriedade_Rural_Distancia->isEmpty());
              // The new row holds its defaults, which count as a change.
              f.dialogs().expect(QMessageBox::No);
              d->B_Sair->click();
              QVERIFY(!d->isVisible());
          });
    // A single message is expected: saving the first property asks nothing, leaving the second one
    // does.
    QCOMPARE(f.shown(), QStringList{"Dados alterados. Deseja gravar o registro?"});
    QCOMPARE(f.count(QStringLiteral("select count(*) from koval_pec.propriedade_rural where "
                                    "id_propriedade_rural = %1")
                         .arg(second)),
             0);
    QVERIFY(!w->MainTable->updatesPending());
}

// Qt Test calls this by its _data suffix and runs the test once per row. The "yes" row renames
// property 1 while the rows after it expect the old name, so the database must be back in its
// starting state for each row.
void tst_PropriedadeRuralDetalhe::closeWithPendingChanges_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("open");
    QTest::newRow("yes saves") << QMessageBox::Yes << "FAZENDA SANTA LUZIA DO NORTE" << false;
    QTest::newRow("no discards") << QMessageBox::No << "FAZENDA SANTA LUZIA" << false;
    QTest::newRow("cancel keeps the window") << QMessageBox::Cancel << "FAZENDA SANTA LUZIA" << true;
}

// Closes the window with an unsaved name and checks the three answers. Only Yes may reach the
// database; Cancel keeps the window and the typed text.
void tst_PropriedadeRuralDetalhe::closeWithPendingChanges()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, stored);
    QFETCH(bool, open);
    useLocalPostalCodes();
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"), 1);
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              RegisterFixture::type(d->DBEdit2, QStringLiteral("fazenda santa luzia do norte"));
              f.dialogs().expect(answer); // typed, not yet left: still a change
              QTest::keyClick(d, Qt::Key_Escape);
              QCOMPARE(d->isVisible(), open);
              if (open) {
                  QCOMPARE(d->DBEdit2->text(), QStringLiteral("FAZENDA SANTA LUZIA DO NORTE"));
                  // After Cancel the edit is still pending, so leaving asks again. Answering No
                  // here is why the "cancel" row expects the old name in the database.
                  f.dialogs().expect(QMessageBox::No);
                  d->B_Sair->click();
              }
          });
    // Looks at the first message because the "cancel" row produces two.
    QCOMPARE(f.dialogs().shown().first().text, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
    QCOMPARE(f.sql("select descricao from koval_pec.propriedade_rural where id_propriedade_rural = 1")
                 .toString(),
             stored);
    // The shared row has to match the database after a discard as well, not keep the typed name.
    QCOMPARE(w->MainTable->fieldByName("Nome")->asString(), stored);
    QVERIFY(!w->MainTable->updatesPending());
}

// Opens property 37 through the grid's double-click handler and changes fields on two pages, which
// a single save must store together.
void tst_PropriedadeRuralDetalhe::changeProperty()
{
    useLocalPostalCodes();
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"), 37);
    f.drive([w] { w->DBGrid1->OnDblClick(w->DBGrid1); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              QCOMPARE(d->DBEdit2->text(), QStringLiteral("FAZENDA SANTA LUZIA II"));
              QVERIFY(!d->DBEdit5->isVisible()); // São Paulo
              // Qt gives no focus to a control on a hidden page, so the page is shown before its
              // field is typed into.
              d->PageControl1->setCurrentWidget(d->TabSheet3);
              RegisterFixture::type(d->edtNumeroCAR,
                                    QStringLiteral("SP-3502804-0A1B2C3D4E5F60718293A4B5C6D7E8F9"));
              d->PageControl1->setCurrentWidget(d->TabSheet4);
              // Position 10 depends on the order of the infraestrutura list; inserting a group
              // ahead of it would make this click change another column.
              d->infraestrutura.at(10)->button(0)->click(); // Balança: Sim
              d->chkLeite->click();
              d->B_Grava->click();
              QVERIFY(!d->isVisible());
          });
    QCOMPARE(f.shown(), QStringList());
    QCOMPARE(f.sql("select numero_car || '|' || balanca || '|' || pecuaria_leite from "
                   "koval_pec.propriedade_rural where id_propriedade_rural = 37")
                 .toString(),
             QStringLiteral("SP-3502804-0A1B2C3D4E5F60718293A4B5C6D7E8F9|1|1"));
}

void tst_PropriedadeRuralDetalhe::viewOnly()
{
    // The fixture is already up under its default user, so it is taken down and set up again as
    // CONSULTA. The browse window is located afterwards because it must belong to the new session.
    f.tearDown();
    f.setUp(QStringLiteral("CONSULTA"));
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"), 1);
    QVERIFY(!w->B_Novo->isEnabled()); // may not insert
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              for (SpeedButton *b : {d->B_Novo, d->B_Grava, d->SpeedButton8, d->sbCadastroCep,
                                     d->SpeedButton5, d->SpeedButton7, d->btnInserirDocumento,
                                     d->btnExcluirDocumento, d->btnAlterarDocumentos,
                                     d->btnIntegracaoNicePlanet})
                  QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
              QVERIFY(d->B_Sair->isEnabled());
              QVERIFY(d->btnAbrirArquivo->isEnabled()); // looking at a file changes nothing
              // The menu actions are looked up by object name, separately from the buttons, since
              // an enabled action would still offer the command a disabled button refuses.
              for (const char *item : {"Novo1", "Grava1", "Adiciona1", "Exclui1"})
                  QVERIFY2(!d->findChild<QAction *>(item)->isEnabled(), item);
              QVERIFY(d->findChild<QAction *>("Sair1")->isEnabled());
              QVERIFY(d->DBGrid2->isReadOnly());
              QVERIFY(d->DBGrid3->isReadOnly());
              // Typing is attempted anyway. That it had no effect is shown by the window closing
              // without a question and by the unchanged name in the database and the shared row.
              RegisterFixture::type(d->DBEdit2, QStringLiteral("tentativa"));
              d->B_Sair->click(); // asks nothing
              QVERIFY(!d->isVisible());
          });
    QCOMPARE(f.shown(), QStringList());
    QCOMPARE(f.sql("select descricao from koval_pec.propriedade_rural where id_propriedade_rural = 1").toString(),
             QStringLiteral("FAZENDA SANTA LUZIA"));
    QCOMPARE(w->MainTable->fieldByName("Nome")->asString(), QStringLiteral("FAZENDA SANTA LUZIA"));
    QVERIFY(!w->MainTable->updatesPending());
}

// Checks what someone without a mouse or using a screen reader relies on: names on the controls,
// Enter to move on, and access keys for the pages.
void tst_PropriedadeRuralDetalhe::keyboardAndNames()
{
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        // Captions are the controls' names.
        for (const auto &[name, caption] :
             {std::pair{"DBEdit6", "Cep"}, {"DBEdit8", "Bairro"}, {"DBEdit3", "Endereço"},
              {"DBEdit1", "Inscrição Produtor"}, {"edtNIRF", "NIRF"},
              {"memPastagem", "Pastagem (Descrever)"}}) {
            auto *c = control<QWidget>(d, name);
            QCOMPARE(c->accessibleName(), QString::fromUtf8(caption));
            // The accessible name alone doesn't prove there is a visible caption, so a label with
            // that exact text must also have the control as its buddy.
            bool buddy = false;
            for (QLabel *l : d->findChildren<QLabel *>())
                buddy = buddy || (l->buddy() == c && l->text() == QString::fromUtf8(caption));
            QVERIFY2(buddy, name);
        }
        // Enter moves on; inside a memo it breaks the line.
        QCOMPARE(QApplication::focusWidget(), d->DBEdit2);
        QTest::keyClick(d->DBEdit2, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d->DBEdit6);
        d->DBMemo2->setFocus();
        QTest::keyClick(d->DBMemo2, 'a');
        QTest::keyClick(d->DBMemo2, Qt::Key_Return);
        QTest::keyClick(d->DBMemo2, 'b');
        QCOMPARE(d->DBMemo2->toPlainText(), QStringLiteral("a\nb"));
        // Every page has an access key.
        const QList<std::pair<Qt::Key, QWidget *>> keys{
            {Qt::Key_C, d->TabSheet3}, {Qt::Key_U, d->tabDocumentos}, {Qt::Key_I, d->TabSheet9},
            {Qt::Key_A, d->TabSheet4}, {Qt::Key_H, d->TabSheet2},
            {Qt::Key_O, d->tabHistoricoMonitoramento}, {Qt::Key_E, d->TabSheet1}};
        for (const auto &[key, page] : keys) {
            // The focus moves with the page, so the key goes to whatever widget holds it at that
            // moment.
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
            QCOMPARE(d->PageControl1->currentWidget(), page);
        }
        QCOMPARE(QApplication::focusWidget(), d->DBEdit2); // the general page's first field
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), d->edtNIRF);
        // The text typed into the memo is a pending change, so Escape raises the question.
        f.dialogs().expect(QMessageBox::No);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!d->isVisible());
    });
}

// Covers the digits-only ADEPARA field and the memo that appears for one of the disposal choices,
// then saves both values.
void tst_PropriedadeRuralDetalhe::adeparaDigitsAndDisposal()
{
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        RegisterFixture::type(d->DBEdit5, QStringLiteral("12a-3"));
        // The letter and the hyphen are dropped, so "12a-3" becomes 123; Backspace must still work
        // in the filtered field and leaves 12.
        QTest::keyClick(d->DBEdit5, Qt::Key_Backspace);
        QCOMPARE(d->DBEdit5->text(), QStringLiteral("12"));
        d->PageControl1->setCurrentWidget(d->TabSheet4);
        // The memo sits on a nested page, and isVisible is false on a hidden one. Both pages are
        // shown first so that the checks below reflect the chosen option.
        d->PageControl2->setCurrentWidget(d->TabSheet10);
        QVERIFY(!d->memDestinoMortoOutros->isVisible());
        // Choice 2 reveals the memo and choice 1 hides it again; choice 1 is the one saved.
        d->rgDestinoAnimalMorto->button(2)->click();
        QVERIFY(d->memDestinoMortoOutros->isVisible());
        d->rgDestinoAnimalMorto->button(1)->click();
        QVERIFY(!d->memDestinoMortoOutros->isVisible());
        d->B_Grava->click();
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(f.shown(), QStringList());
    // The two columns run together: 12 from the number field, E for disposal choice 1.
    QCOMPARE(f.sql("select numero_adepara || destino_animal_morto from koval_pec.propriedade_rural "
                   "where id_propriedade_rural = 1")
                 .toString(),
             QStringLiteral("12E"));
}

// Supplies main with a QApplication and runs the slots. The moc file is included below because a
// Q_OBJECT class defined in a .cpp needs its generated code in the same unit.
QTEST_MAIN(tst_PropriedadeRuralDetalhe)
#include "tst_propriedaderuraldetalhe.moc"
