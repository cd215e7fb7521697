#include "fakeservice.h"
#include "registerfixture.h"

#include "framework/moduleservices.h"
#include "framework/pesquisaglobal5.h"
#include "framework/speedbutton.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/gridview.h"
#include "postalcode/cepservices.h"
#include "postalcode/tf_cep.h"
#include "postalcode/tf_cepcadastro.h"
#include "register/propriedaderural.h"
#include "register/propriedaderuraldetalhe.h"

#include <QAction>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPointer>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <optional>

#include "platform/app/settings.h"
#include "session/datamodule.h"

// The detail window of a property driven as a buyer does: creating and changing properties,
// the checks of a property row, postal codes, distances, saving and closing, view-only mode.
class tst_PropriedadeRuralDetalhe : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void pagesOfAProperty();
    void newPropertyWithItsDefaults();
    void rowChecks_data();
    void rowChecks();
    void registrationLength_data();
    void registrationLength();
    void exemptAndAbroad_data();
    void exemptAndAbroad();
    void distanceRowFailsWithThePropertyChecks();
    void distances();
    void saveAndNew();
    void closeWithPendingChanges_data();
    void closeWithPendingChanges();
    void changeProperty();
    void localPostalCodes_data();
    void localPostalCodes();
    void postalCodeUnchangedKeepsTheAddress();
    void postalCodeCheckedOnceOnSave_data();
    void postalCodeCheckedOnceOnSave();
    void postalCodeMissingKeepsTheWindowOpen();
    void postalCodeSearchLocal();
    void webServicePostalCodes_data();
    void webServicePostalCodes();
    void webServiceSearch();
    void postalCodeRegister();
    void postalCodeService_data();
    void postalCodeService();
    void postalCodeServiceSearch();
    void postalCodeRegisterLinkedIn();
    void viewOnly();
    void monitoring();
    void keyboardAndNames();
    void adeparaDigitsAndDisposal();

private:
    void initTest() override;
    void cleanupTest() override;
    void useLocalPostalCodes() { f.sql("update koval.config_koval set utiliza_webservice_cep = 0"); }
    // The module's own postal-code windows, linked in as its load step links them, against the
    // fake postal-code service (started by the first test that needs it).
    void useCepService();
    QStringList addressShown(TF_PropriedadeRuralDetalhe *d) const;

    QTemporaryDir m_tls;
    FakeService m_cepService;

    TF_PropriedadeRuralDetalhe *detail() const { return f.browse()->F_PropriedadeRuralDetalhe; }

    RegisterFixture f;
};

void tst_PropriedadeRuralDetalhe::initTest()
{
    f.setUp();
}

void tst_PropriedadeRuralDetalhe::cleanupTest()
{
    f.tearDown();
}

void tst_PropriedadeRuralDetalhe::pagesOfAProperty()
{
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"), 1);
    f.drive([w] { w->B_Altera->click(); },
          [this] {
              TF_PropriedadeRuralDetalhe *d = detail();
              QCOMPARE(d->Q_Monitoramento->recordCount(), 2);
              QCOMPARE(d->cxGridMonitoramento->queryModel()->rowCount(), 2);
              QCOMPARE(d->windowTitle(), QStringLiteral("Detalhes das Propriedades Rurais"));
              const char *names[] = {"geral", "complementares", "documentos", "distancia",
                                     "sistema", "bloqueio", "monitoramento"};
              for (int i = 0; i < d->PageControl1->count(); ++i) {
                  d->PageControl1->setCurrentIndex(i);
                  QTest::qWait(20);
                  RegisterFixture::grab(d, QStringLiteral("detalhe_%1_%2").arg(i + 1).arg(QLatin1String(names[i])));
              }
              for (int i = 1; i < d->PageControl2->count(); ++i) {
                  d->PageControl1->setCurrentWidget(d->TabSheet4);
                  d->PageControl2->setCurrentIndex(i);
                  QTest::qWait(20);
                  RegisterFixture::grab(d, QStringLiteral("detalhe_5_sistema_%1").arg(i + 1));
              }
              d->B_Sair->click();
          });
    RegisterFixture::grab(w, QStringLiteral("browse"));
    QCOMPARE(f.shown().join(" | "), QString());
}

void tst_PropriedadeRuralDetalhe::newPropertyWithItsDefaults()
{
    useLocalPostalCodes();
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"));
    const int key = f.sql("select case when is_called then last_value + 1 else last_value end from "
                          "koval_pec.sq_propriedade_rural").toInt();
    f.drive([w] { w->B_Novo->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              Query *row = w->MainTable;
              QCOMPARE(row->state(), DataSetState::Insert);
              QCOMPARE(row->fieldByName("ID_PROPRIEDADE_RURAL")->asInteger(), key);
              QCOMPARE(QApplication::focusWidget(), d->DBEdit2);
              QCOMPARE(d->PageControl1->currentWidget(), d->TabSheet1);
              // The defaults, as the controls show them.
              QCOMPARE(d->rgTipoEstabelecimento->itemIndex(), 0);
              QCOMPARE(d->rgCriacaoAlimentacao->itemIndex(), 0);
              QCOMPARE(d->rgTiposRocada->itemIndex(), 0);
              QCOMPARE(d->rgDestinoAnimalMorto->itemIndex(), 0);
              for (DbRadioGroup *g : d->infraestrutura)
                  QCOMPARE(g->itemIndex(), 1);
              for (DbCheckBox *c : {d->chkCria, d->chkRecria, d->chkEngorda, d->chkLeite, d->DBCheckBox1})
                  QVERIFY(!c->isChecked());
              QVERIFY(!d->memDestinoMortoOutros->isVisibleTo(d));
              QCOMPARE(d->Label2->text(), QStringLiteral("Inscrição Produtor"));

              RegisterFixture::fillNewProperty(d, QStringLiteral("fazenda nova esperança"));
              QCOMPARE(d->DBText3->text(), QStringLiteral("MARABÁ"));
              QCOMPARE(d->DBText4->text(), QStringLiteral("PA"));
              QCOMPARE(d->DBEdit3->text(), QStringLiteral("RODOVIA PA-150, KM 20"));
              QVERIFY(d->DBEdit5->isVisible()); // Pará asks for the ADEPARA number

              f.dialogs().expect(QMessageBox::Ok);
              d->B_Grava->click(); // no distance yet
              QCOMPARE(f.shown(), QStringList{"É necessário informar a distância da propriedade rural"});
              QCOMPARE(f.dialogs().shown().last().kind, Dialogs::Kind::Warning);
              QCOMPARE(f.count("select count(*) from koval_pec.propriedade_rural where descricao = 'FAZENDA NOVA ESPERANÇA'"), 0);
              f.clearShown();

              RegisterFixture::addDistance(d, QStringLiteral("1"), QStringLiteral("42"), QStringLiteral("7,5"));
              Query *dist = d->Q_Propriedade_Rural_Distancia;
              QCOMPARE(dist->fieldByName("RAZAO_SOCIAL")->asString(),
                       QStringLiteral("KOVAL ALIMENTOS S.A. - UNIDADE MARABÁ"));
              QCOMPARE(dist->fieldByName("DISTANCIA_TOTAL")->asFloat(), 49.5);
              d->B_Grava->click();
              QVERIFY(!d->isVisible());
          });
    QCOMPARE(f.shown(), QStringList());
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
    QVERIFY(!w->MainTable->updatesPending());
    QCOMPARE(w->MainTable->fieldByName("Nome")->asString(), QStringLiteral("FAZENDA NOVA ESPERANÇA"));
    QVERIFY(w->B_Altera->isEnabled());
}

void tst_PropriedadeRuralDetalhe::rowChecks_data()
{
    QTest::addColumn<QString>("setup");       // run on the database first
    QTest::addColumn<QString>("edited");      // typed into
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    const QString none;
    QTest::newRow("1 address longer than 60")
        << none << "DBEdit3" << QString(61, u'X')
        << "É necessário informar o Endereço com no máximo 60 caracteres !" << "DBEdit3";
    QTest::newRow("2.1 state registration invalid for the state")
        << none << "DBEdit1" << "151073318" << "Inscrição Estadual Inválida!" << "DBEdit1";
    QTest::newRow("2.2 registration of 15 digits, not changed")
        << "update koval_pec.propriedade_rural set inscricao_produtor = '123.456.789.012.345' where "
           "id_propriedade_rural = 1"
        << "DBEdit7" << "(94) 3301-0000"
        << "É necessário informar a Inscição Estadual com no máximo 14 números !" << "DBEdit1";
    QTest::newRow("3 CNPJ with a wrong check digit")
        << none << "edtCNPJProdutor" << "11222333000180" << "CNPJ inválido! " << "edtCNPJProdutor";
    QTest::newRow("3 CNPJ of nines")
        << "create or replace function koval_mat.cnpj(p_cnpj text) returns text language sql as "
           "$$ select 'S'::text $$"
        << "edtCNPJProdutor" << "99999999999999" << "CNPJ inválido! " << "edtCNPJProdutor";
    QTest::newRow("4 bairro of blanks")
        << none << "DBEdit8" << "   "
        << "É necessário informar o bairro da propriedade Rural! Caso não tenha, preencha como "
           "\"Sem Bairro\"!"
        << "DBEdit8";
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
    QTest::newRow("CNPJ not validated when the configuration says so")
        << "update koval.config_koval set validar_cnpj_cpf = 0" << "edtCNPJProdutor"
        << "11222333000180" << QString() << QString();
}

// Each check refuses the save with its message, on the general page with the field focused;
// the row stays in edit with what was typed and nothing reaches the database.
void tst_PropriedadeRuralDetalhe::rowChecks()
{
    QFETCH(QString, setup);
    QFETCH(QString, edited);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    useLocalPostalCodes();
    if (!setup.isEmpty())
        f.sql(setup);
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
              QVERIFY(RegisterFixture::waitFor([&] {
                  return QApplication::focusWidget() &&
                         QApplication::focusWidget()->objectName() == focus;
              }));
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
    QVERIFY(!w->MainTable->updatesPending());
}

void tst_PropriedadeRuralDetalhe::registrationLength_data()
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

void tst_PropriedadeRuralDetalhe::registrationLength()
{
    QFETCH(QString, registration);
    QFETCH(bool, accepted);
    QCOMPARE(TF_PropriedadeRural::ValidaTotalDigitosIE(registration), accepted);
}

void tst_PropriedadeRuralDetalhe::exemptAndAbroad_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("registration");
    QTest::addColumn<int>("country");
    QTest::newRow("exempt, again for the same rancher") << "102" << "ISENTO" << 55;
    QTest::newRow("abroad: no registration check") << "101" << "123-X" << 595;
}

void tst_PropriedadeRuralDetalhe::exemptAndAbroad()
{
    QFETCH(QString, code);
    QFETCH(QString, registration);
    QFETCH(int, country);
    useLocalPostalCodes();
    f.sql(QStringLiteral("update koval.config_koval set codigo_pais_empresa = %1").arg(country));
    // The state-registration library is not needed for either.
    ModuleSettings::setOverride(QStringLiteral("insce/library"), QStringLiteral("/nonexistent/libinsce.so"));
    f.onDetailPage(code, 0, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        if (country != 55)
            QCOMPARE(d->Label2->text(), QStringLiteral("Registro Produtor"));
        RegisterFixture::fillNewProperty(d, QStringLiteral("sítio isento"), registration);
        RegisterFixture::addDistance(d, QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("0"));
        d->B_Grava->click();
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(f.shown(), QStringList());
    QCOMPARE(f.count(QStringLiteral("select count(*) from koval_pec.propriedade_rural where "
                                    "descricao = 'SÍTIO ISENTO' and inscricao_produtor = '%1'")
                         .arg(registration.toUpper())),
             1);
}

void tst_PropriedadeRuralDetalhe::distanceRowFailsWithThePropertyChecks()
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
        QCOMPARE(d->PageControl1->currentWidget(), d->TabSheet1);
        QCOMPARE(f.browse()->MainTable->state(), DataSetState::Insert);
        QCOMPARE(d->Q_Propriedade_Rural_Distancia->state(), DataSetState::Insert);
        QVERIFY(!DataModule_Library->Database1->inTransaction());
        // Closing would save the property for its distance again: the distance goes first.
        f.dialogs().expect(QMessageBox::Yes);
        d->SpeedButton7->click();
        f.dialogs().expect(QMessageBox::No);
        d->B_Sair->click();
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(f.count("select count(*) from koval_pec.propriedade_rural where descricao = 'FAZENDA REPETIDA'"), 0);
    QCOMPARE(f.count("select count(*) from koval_pec.propriedade_rural_distancia d where not exists "
                     "(select 1 from koval_pec.propriedade_rural p where p.id_propriedade_rural = "
                     "d.id_propriedade_rural)"),
             0);
}

void tst_PropriedadeRuralDetalhe::distances()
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
              f.dialogs().expect(QMessageBox::Ok);
              d->B_Grava->click();
              QCOMPARE(f.shown(), QStringList{"Informe a distância corretamente! "});
              QCOMPARE(dist->state(), DataSetState::Insert);
              f.clearShown();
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
              QCOMPARE(dist->recordCount(), 3);
              // A row without distances is dropped without a word when it is left.
              d->PageControl1->setCurrentWidget(d->TabSheet9);
              d->SpeedButton5->click();
              RegisterFixture::typeCell(d->DBGrid2, 0, QStringLiteral("2"));
              QCOMPARE(dist->recordCount(), 4);
              QTest::keyClick(d->DBGrid2, Qt::Key_Up);
              QCOMPARE(dist->recordCount(), 3);
              QVERIFY(!dist->isEditing());
              QVERIFY(f.shown().isEmpty());
              // A new row deleted before it was written: asked, then simply dropped.
              d->SpeedButton5->click();
              RegisterFixture::typeCell(d->DBGrid2, 0, QStringLiteral("2"));
              f.dialogs().expect(QMessageBox::Yes);
              d->SpeedButton7->click();
              QCOMPARE(dist->recordCount(), 3);
              QVERIFY(dist->locate("CODIGO_EMPRESA", 3));
              f.dialogs().expect(QMessageBox::No);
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
              d->B_Sair->click();
              QVERIFY(!d->isVisible());
          });
    QCOMPARE(f.shown(), QStringList(3, QStringLiteral("Deseja excluir registro?")));
}

void tst_PropriedadeRuralDetalhe::saveAndNew()
{
    useLocalPostalCodes();
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"));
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
              QVERIFY(second > first);
              QVERIFY(d->DBEdit2->text().isEmpty());
              QCOMPARE(d->PageControl1->currentWidget(), d->TabSheet1);
              QVERIFY(d->Q_Propriedade_Rural_Distancia->isEmpty());
              // The new row holds its defaults, which count as a change.
              f.dialogs().expect(QMessageBox::No);
              d->B_Sair->click();
              QVERIFY(!d->isVisible());
          });
    QCOMPARE(f.shown(), QStringList{"Dados alterados. Deseja gravar o registro?"});
    QCOMPARE(f.count(QStringLiteral("select count(*) from koval_pec.propriedade_rural where "
                                    "id_propriedade_rural = %1")
                         .arg(second)),
             0);
    QVERIFY(!w->MainTable->updatesPending());
}

void tst_PropriedadeRuralDetalhe::closeWithPendingChanges_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("open");
    QTest::newRow("yes saves") << QMessageBox::Yes << "FAZENDA SANTA LUZIA DO NORTE" << false;
    QTest::newRow("no discards") << QMessageBox::No << "FAZENDA SANTA LUZIA" << false;
    QTest::newRow("cancel keeps the window") << QMessageBox::Cancel << "FAZENDA SANTA LUZIA" << true;
}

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
                  f.dialogs().expect(QMessageBox::No);
                  d->B_Sair->click();
              }
          });
    QCOMPARE(f.dialogs().shown().first().text, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
    QCOMPARE(f.sql("select descricao from koval_pec.propriedade_rural where id_propriedade_rural = 1")
                 .toString(),
             stored);
    QCOMPARE(w->MainTable->fieldByName("Nome")->asString(), stored);
    QVERIFY(!w->MainTable->updatesPending());
}

void tst_PropriedadeRuralDetalhe::changeProperty()
{
    useLocalPostalCodes();
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"), 37);
    f.drive([w] { w->DBGrid1->OnDblClick(w->DBGrid1); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              QCOMPARE(d->DBEdit2->text(), QStringLiteral("FAZENDA SANTA LUZIA II"));
              QVERIFY(!d->DBEdit5->isVisible()); // São Paulo
              d->PageControl1->setCurrentWidget(d->TabSheet3);
              RegisterFixture::type(d->edtNumeroCAR,
                                    QStringLiteral("SP-3502804-0A1B2C3D4E5F60718293A4B5C6D7E8F9"));
              d->PageControl1->setCurrentWidget(d->TabSheet4);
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

void tst_PropriedadeRuralDetalhe::localPostalCodes_data()
{
    QTest::addColumn<QString>("cep");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("adepara");
    QTest::newRow("Pará") << "68552000" << "REDENÇÃO" << "PA" << "RODOVIA PA-287, KM 40"
                          << QStringList() << true;
    QTest::newRow("another state hides ADEPARA")
        << "79002970" << "CAMPO GRANDE" << "MS" << "RODOVIA MS-010, KM 25" << QStringList() << false;
    QTest::newRow("city code that does not match")
        << "68555000" << "XINGUARA" << "PA" << "RODOVIA PA-279, KM 15" << QStringList{"CEP Inválido!!"}
        << true;
    QTest::newRow("not in the table: nothing filled")
        << "68390000" << "MARABÁ" << "PA" << "RODOVIA BR-155, KM 8, LOTE 3"
        << QStringList{"CEP Inválido!!"} << true;
}

void tst_PropriedadeRuralDetalhe::localPostalCodes()
{
    QFETCH(QString, cep);
    QFETCH(QString, city);
    QFETCH(QString, uf);
    QFETCH(QString, address);
    QFETCH(QStringList, messages);
    QFETCH(bool, adepara);
    useLocalPostalCodes();
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        for (int i = 0; i < messages.size(); ++i)
            f.dialogs().expect(QMessageBox::Ok);
        RegisterFixture::type(d->DBEdit6, cep);
        RegisterFixture::tab();
        QCOMPARE(f.shown(), messages);
        if (!messages.isEmpty())
            QCOMPARE(f.dialogs().shown().first().kind, Dialogs::Kind::Warning);
        QCOMPARE(d->DBText3->text(), city);
        QCOMPARE(d->DBText4->text(), uf);
        QCOMPARE(d->DBEdit3->text(), address);
        QCOMPARE(d->DBEdit5->isVisible(), adepara);
        QCOMPARE(d->DBEdit6->text(), cep.left(5) + u'-' + cep.mid(5)); // kept as typed
        if (cep == QLatin1String("68390000")) { // closing is refused until the CEP is known
            f.dialogs().expect(QMessageBox::Ok);
            d->B_Sair->click();
            QCOMPARE(f.shown().last(), QStringLiteral("CEP não encontrado!"));
            QVERIFY(d->isVisible());
            RegisterFixture::type(d->DBEdit6, QStringLiteral("68500970"));
            RegisterFixture::tab();
        }
        f.dialogs().expect(QMessageBox::No);
        d->B_Sair->click();
        QVERIFY(!d->isVisible());
    });
}

void tst_PropriedadeRuralDetalhe::postalCodeCheckedOnceOnSave_data()
{
    QTest::addColumn<bool>("andNew");
    QTest::newRow("Grava") << false;
    QTest::newRow("Novo") << true;
}

// A CEP typed and saved without leaving its box is checked once, as leaving it would.
void tst_PropriedadeRuralDetalhe::postalCodeCheckedOnceOnSave()
{
    QFETCH(bool, andNew);
    useLocalPostalCodes();
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"), 1);
    f.drive([w] { w->B_Altera->click(); },
            [&] {
                TF_PropriedadeRuralDetalhe *d = detail();
                RegisterFixture::type(d->DBEdit6, QStringLiteral("68555000"));
                f.dialogs().expect(QMessageBox::Ok);
                (andNew ? d->B_Novo : d->B_Grava)->click();
                QCOMPARE(d->isVisible(), andNew);
                if (andNew) {
                    QCOMPARE(w->MainTable->state(), DataSetState::Insert);
                    f.dialogs().expect(QMessageBox::No); // the new row's defaults
                    d->B_Sair->click();
                }
            });
    QStringList expected{QStringLiteral("CEP Inválido!!")};
    if (andNew)
        expected << QStringLiteral("Dados alterados. Deseja gravar o registro?");
    QCOMPARE(f.shown(), expected);
    QCOMPARE(f.sql("select cep || '|' || endereco from koval_pec.propriedade_rural where "
                   "id_propriedade_rural = 1")
                 .toString(),
             QStringLiteral("68555-000|RODOVIA PA-279, KM 15"));
}

void tst_PropriedadeRuralDetalhe::postalCodeUnchangedKeepsTheAddress()
{
    useLocalPostalCodes();
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        RegisterFixture::type(d->DBEdit6, QStringLiteral("68500970")); // the stored CEP
        RegisterFixture::tab();
        QCOMPARE(d->DBEdit3->text(), QStringLiteral("RODOVIA BR-155, KM 8, LOTE 3"));
        // Leaving the CEP box untouched after a change of the address keeps it too.
        RegisterFixture::type(d->DBEdit3, QStringLiteral("LOTE 4"));
        d->DBEdit6->setFocus();
        RegisterFixture::tab();
        QCOMPARE(d->DBEdit3->text(), QStringLiteral("LOTE 4"));
        f.dialogs().expect(QMessageBox::No);
        d->B_Sair->click();
    });
    QCOMPARE(f.shown(), QStringList{"Dados alterados. Deseja gravar o registro?"});
}

void tst_PropriedadeRuralDetalhe::postalCodeMissingKeepsTheWindowOpen()
{
    useLocalPostalCodes();
    // stored with a CEP not in the table
    f.onDetailPage(QStringLiteral("104"), 6, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        f.dialogs().expect(QMessageBox::Ok);
        d->B_Sair->click();
        QVERIFY(d->isVisible());
        QCOMPARE(f.shown(), QStringList{"CEP não encontrado!"});
        QCOMPARE(f.dialogs().shown().first().kind, Dialogs::Kind::Error);
        RegisterFixture::type(d->DBEdit6, QString()); // cleared: may close
        RegisterFixture::tab();
        f.dialogs().expect(QMessageBox::No);
        d->B_Sair->click();
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(f.sql("select cep from koval_pec.propriedade_rural where id_propriedade_rural = 6").toString(),
             QStringLiteral("68390-000"));
}

void tst_PropriedadeRuralDetalhe::postalCodeSearchLocal()
{
    useLocalPostalCodes();
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        RegisterFixture::whenModal(
            [](QWidget *dialog) {
                auto *search = qobject_cast<TF_PesquisaGlobal5 *>(dialog);
                QCOMPARE(search->ComboBox1->currentText(), QStringLiteral("Cidade"));
                QCOMPARE(search->ComboBox2->currentText(), QStringLiteral("Iniciado"));
                RegisterFixture::type(search->Word_Search, QStringLiteral("TRÊS"));
                QTest::keyClick(search->Word_Search, Qt::Key_Return);
            },
            "TF_PesquisaGlobal5");
        d->DBEdit6->setFocus();
        QTest::keyClick(d->DBEdit6, Qt::Key_F3);
        QCOMPARE(d->DBEdit6->text(), QStringLiteral("79600-000"));
        QCOMPARE(d->DBText3->text(), QStringLiteral("TRÊS LAGOAS"));
        QCOMPARE(d->DBEdit3->text(), QStringLiteral("RODOVIA BR-262, KM 20"));
        QVERIFY(!d->DBEdit5->isVisible());
        f.dialogs().expect(QMessageBox::No);
        d->B_Sair->click();
    });
    QCOMPARE(f.shown(), QStringList{"Dados alterados. Deseja gravar o registro?"});
}

namespace {
// Stands in for the web-service lookup: answers as scripted and counts the calls.
class ScriptedCep : public CepLookup
{
public:
    static inline int result = 0;
    static inline int searchResult = 0;
    static inline QStringList asked;
    int Consulta(const QString &pCEP) override
    {
        asked << pCEP;
        if (result == 0)
            fill(pCEP);
        return result;
    }
    int Pesquisa() override
    {
        asked << QStringLiteral("pesquisa");
        if (searchResult == 0)
            fill(QStringLiteral("01310-100"));
        return searchResult;
    }
    TDadosCEP &Dados() override { return m_dados; }

private:
    void fill(const QString &cep)
    {
        m_dados.CEP = cep;
        m_dados.Endereco = QStringLiteral("AVENIDA DO SERVIÇO");
        m_dados.Bairro = QStringLiteral("CENTRO");
        m_dados.Municipio = QStringLiteral("SANTARÉM");
        m_dados.UF = QStringLiteral("PA");
    }
    TDadosCEP m_dados;
};
} // namespace

void tst_PropriedadeRuralDetalhe::webServicePostalCodes_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Dialogs::Kind>("kind");
    QTest::newRow("found") << 0 << QString() << Dialogs::Kind::Information;
    QTest::newRow("not found") << -1 << "CEP não encontrado!" << Dialogs::Kind::Warning;
    QTest::newRow("service failed") << 9 << "Falha na Comunicação!" << Dialogs::Kind::Error;
}

void tst_PropriedadeRuralDetalhe::webServicePostalCodes()
{
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(Dialogs::Kind, kind);
    ScriptedCep::result = result;
    ScriptedCep::asked.clear();
    const ScopedServiceOverride scripted(&ModuleServices::postalCodeLookup,
                                         [](QWidget *) { return std::make_unique<ScriptedCep>(); });
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        if (!message.isEmpty())
            f.dialogs().expect(QMessageBox::Ok);
        RegisterFixture::type(d->DBEdit6, QStringLiteral("68040000"));
        RegisterFixture::tab();
        QCOMPARE(ScriptedCep::asked, QStringList{"68040-000"});
        if (message.isEmpty()) {
            QCOMPARE(d->DBEdit3->text(), QStringLiteral("AVENIDA DO SERVIÇO"));
            QCOMPARE(d->DBEdit8->text(), QStringLiteral("CENTRO"));
            QCOMPARE(d->DBText3->text(), QStringLiteral("SANTARÉM"));
            QVERIFY(RegisterFixture::waitFor([d] { return d->DBEdit3->hasFocus(); }));
        } else {
            QCOMPARE(f.shown(), QStringList{message});
            QCOMPARE(f.dialogs().shown().first().kind, kind);
            QCOMPARE(d->DBEdit3->text(), QStringLiteral("RODOVIA BR-155, KM 8, LOTE 3"));
            QVERIFY(RegisterFixture::waitFor([d] { return d->DBEdit6->hasFocus(); }));
        }
        QCOMPARE(d->DBEdit6->text(), QStringLiteral("68040-000"));
        // Closing looks the CEP up in the local table, where it is not: the CEP goes.
        RegisterFixture::type(d->DBEdit6, QString());
        d->DBEdit2->setFocus();
        f.dialogs().expect(QMessageBox::No);
        d->B_Sair->click();
        QVERIFY(!d->isVisible());
    });
}

void tst_PropriedadeRuralDetalhe::webServiceSearch()
{
    ScriptedCep::asked.clear();
    const ScopedServiceOverride scripted(&ModuleServices::postalCodeLookup,
                                         [](QWidget *) { return std::make_unique<ScriptedCep>(); });
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        ScriptedCep::searchResult = -2; // given up: nothing
        d->SpeedButton8->click();
        QCOMPARE(d->DBEdit6->text(), QStringLiteral("68500-970"));
        ScriptedCep::searchResult = 0;
        d->SpeedButton8->click();
        QCOMPARE(d->DBEdit6->text(), QStringLiteral("01310-100"));
        QCOMPARE(d->DBEdit3->text(), QStringLiteral("AVENIDA DO SERVIÇO"));
        QCOMPARE(d->DBText4->text(), QStringLiteral("PA"));
        ScriptedCep::searchResult = -1;
        f.dialogs().expect(QMessageBox::Ok);
        d->SpeedButton8->click();
        QCOMPARE(f.dialogs().shown().last().kind, Dialogs::Kind::Error);
        QCOMPARE(f.dialogs().shown().last().text, QStringLiteral("CEP não encontrado!"));
        QCOMPARE(QApplication::focusWidget(), d->DBEdit6);
        // Closing leaves the CEP box first: the changed CEP is looked up again.
        ScriptedCep::result = 0;
        f.dialogs().expect(QMessageBox::No);
        d->B_Sair->click();
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(ScriptedCep::asked, (QStringList{"pesquisa", "pesquisa", "pesquisa", "01310-100"}));
}

void tst_PropriedadeRuralDetalhe::postalCodeRegister()
{
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"), 1);
    // A module without the postal-code register: a clear message.
    std::optional<ScopedServiceOverride<ServiceSlot<QDialog>>> cadastro;
    cadastro.emplace(&ModuleServices::postalCodeRegister, nullptr);
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              f.expectError(QStringLiteral("O cadastro de CEP (TF_CepCadastro) não está disponível."));
              d->sbCadastroCep->click();
              QCOMPARE(f.shown(), QStringList{"O cadastro de CEP (TF_CepCadastro) não está disponível."});
              d->B_Sair->click();
          });
    f.clearShown();
    QPointer<QDialog> shown;
    cadastro.reset();
    cadastro.emplace(&ModuleServices::postalCodeRegister, [&shown](QWidget *owner) {
        auto dialog = std::make_unique<QDialog>(owner);
        dialog->setObjectName(QStringLiteral("F_CepCadastro"));
        shown = dialog.get();
        return dialog;
    });
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              RegisterFixture::whenModal([](QWidget *dialog) { static_cast<QDialog *>(dialog)->accept(); },
                                         "QDialog");
              d->sbCadastroCep->click();
              QVERIFY(shown.isNull()); // shown modally, released afterwards
              d->B_Sair->click();
          });
    QVERIFY(f.shown().isEmpty());
}

void tst_PropriedadeRuralDetalhe::useCepService()
{
    const QString prefix = QStringLiteral("12"), code = QStringLiteral("3"), suffix = QStringLiteral("4567890");
    if (!m_cepService.port()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FAKE_CEP_ACCESS_PREFIX"), prefix);
        env.insert(QStringLiteral("FAKE_CEP_ACCESS_CODE"), code);
        env.insert(QStringLiteral("FAKE_CEP_ACCESS_SUFFIX"), suffix);
        QVERIFY2(m_cepService.start(QStringLiteral("fake-cep"),
                                    {"--tls-dir", m_tls.path(), "--identity", "NONE"}, env),
                 "fake-cep did not start");
    }
    ModuleSettings::setOverride(QStringLiteral("network/extra_ca_file"), m_tls.filePath(QStringLiteral("ca.pem")));
    ModuleSettings::setOverride(QStringLiteral("postalcode/service_url"),
                                m_cepService.base() + QStringLiteral("/WS/ConsultaCepWS.dll/soap/ISDMCep"));
    ModuleSettings::setOverride(QStringLiteral("postalcode/access_prefix"), prefix);
    ModuleSettings::setOverride(QStringLiteral("postalcode/access_code"), code);
    ModuleSettings::setOverride(QStringLiteral("postalcode/access_suffix"), suffix);
    // This installation: the test database and company 1.
    const QString identity = f.sql("select upper(current_database()) || koval.so_numero(cgc) "
                                   "from koval_fis.empresa where codigo_empresa = 1")
                                 .toString();
    m_cepService.control({{"mode", "normal"}, {"identities", QJsonArray{identity}}});
    m_cepService.clearRequests();
}

QStringList tst_PropriedadeRuralDetalhe::addressShown(TF_PropriedadeRuralDetalhe *d) const
{
    return {d->DBEdit6->text(), d->DBEdit3->text(), d->DBEdit8->text(), d->DBText3->text(), d->DBText4->text()};
}

void tst_PropriedadeRuralDetalhe::postalCodeService_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("cep");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Dialogs::Kind>("kind");
    QTest::newRow("address filled") << "normal" << "01310100" << QString() << Dialogs::Kind::Information;
    QTest::newRow("unknown to the service") << "normal" << "68999999" << "CEP não encontrado!" << Dialogs::Kind::Warning;
    QTest::newRow("service fault") << "fault" << "01310100" << "Falha na Comunicação!" << Dialogs::Kind::Error;
    QTest::newRow("broken answer") << "garbage" << "01310100" << "Falha na Comunicação!" << Dialogs::Kind::Error;
}

void tst_PropriedadeRuralDetalhe::postalCodeService()
{
    QFETCH(QString, mode);
    QFETCH(QString, cep);
    QFETCH(QString, message);
    QFETCH(Dialogs::Kind, kind);
    useCepService();
    m_cepService.control({{"mode", mode}});
    const int cepRows = f.count("select count(*) from koval_fin.cep");
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        QStringList before = addressShown(d);
        if (!message.isEmpty())
            f.dialogs().expect(QMessageBox::Ok);
        RegisterFixture::type(d->DBEdit6, cep);
        RegisterFixture::tab();
        if (message.isEmpty()) {
            QCOMPARE(f.shown(), QStringList());
            QCOMPARE(addressShown(d),
                     (QStringList{"01310-100", "AVENIDA PAULISTA - DE 612 A 1510 - LADO PAR", "BELA VISTA",
                                  "SÃO PAULO", "SP"}));
            RegisterFixture::grab(d, QStringLiteral("detalhe_cep_do_servico"));
            d->B_Grava->click();
            QVERIFY(!d->isVisible());
            return;
        }
        QCOMPARE(f.shown(), QStringList{message});
        QCOMPARE(f.dialogs().shown().first().kind, kind);
        before[0] = cep.left(5) + u'-' + cep.mid(5); // kept as typed, the rest untouched
        QCOMPARE(addressShown(d), before);
        QVERIFY(RegisterFixture::waitFor([d] { return d->DBEdit6->hasFocus(); }));
        RegisterFixture::type(d->DBEdit6, QString());
        d->DBEdit2->setFocus();
        f.dialogs().expect(QMessageBox::No);
        d->B_Sair->click();
        QVERIFY(!d->isVisible());
    });
    if (message.isEmpty()) {
        QCOMPARE(f.count("select count(*) from koval_fin.cep where cep = '01310-100'"), 1);
        QCOMPARE(f.sql("select cep || '|' || endereco || '|' || bairro from koval_pec.propriedade_rural "
                       "where id_propriedade_rural = 1")
                     .toString(),
                 QStringLiteral("01310-100|AVENIDA PAULISTA - DE 612 A 1510 - LADO PAR|BELA VISTA"));
    } else {
        QCOMPARE(f.count("select count(*) from koval_fin.cep"), cepRows);
    }
}

void tst_PropriedadeRuralDetalhe::postalCodeServiceSearch()
{
    useCepService();
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        RegisterFixture::whenModal(
            [](QWidget *dialog) {
                auto *search = qobject_cast<TF_CEP *>(dialog);
                RegisterFixture::type(search->EdtMunicipio, QStringLiteral("SAO PAULO"));
                RegisterFixture::type(search->EdtEndereco, QStringLiteral("PAULISTA"));
                QTest::keyClick(search->EdtEndereco, Qt::Key_Return);
                QCOMPARE(search->CDS->recordCount(), 3);
                QTest::keyClick(search->cxGrid1DBTableView1->table(), Qt::Key_Down);
                search->B_OK->click();
            },
            "TF_CEP");
        d->SpeedButton8->click();
        QCOMPARE(addressShown(d), (QStringList{"01310-200", "AVENIDA PAULISTA - DE 1512 A 2132 - LADO PAR",
                                               "BELA VISTA", "SÃO PAULO", "SP"}));
        f.dialogs().expect(QMessageBox::No);
        d->B_Sair->click();
    });
    QCOMPARE(f.shown(), QStringList{"Dados alterados. Deseja gravar o registro?"});
    QCOMPARE(m_cepService.requests().size(), 2); // the search, then the lookup of the pick
}

void tst_PropriedadeRuralDetalhe::postalCodeRegisterLinkedIn()
{
    useCepService();
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        bool listed = false;
        RegisterFixture::whenModal(
            [&listed](QWidget *dialog) {
                auto *cadastro = qobject_cast<TF_CepCadastro *>(dialog);
                listed = cadastro->Q_Cep->isActive() && cadastro->Q_Cep->locate("CEP", QStringLiteral("68500-970"));
                RegisterFixture::grab(cadastro, QStringLiteral("cadastro_cep_do_detalhe"));
                cadastro->B_Sair->click();
            },
            "TF_CepCadastro");
        d->sbCadastroCep->click();
        QVERIFY(listed);
        d->B_Sair->click();
    });
    QCOMPARE(f.shown(), QStringList());
}

void tst_PropriedadeRuralDetalhe::viewOnly()
{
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
              for (const char *item : {"Novo1", "Grava1", "Adiciona1", "Exclui1"})
                  QVERIFY2(!d->findChild<QAction *>(item)->isEnabled(), item);
              QVERIFY(d->findChild<QAction *>("Sair1")->isEnabled());
              QVERIFY(d->DBGrid2->isReadOnly());
              QVERIFY(d->DBGrid3->isReadOnly());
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

void tst_PropriedadeRuralDetalhe::monitoring()
{
    TF_PropriedadeRural *w = f.locate(QStringLiteral("106"), 7); // its newest request is open
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              QCOMPARE(d->btnIntegracaoNicePlanet->hint(), QStringLiteral("Consultar Monitoramento"));
              QCOMPARE(d->Q_Monitoramento->recordCount(), 1);
              QCOMPARE(d->Q_Monitoramento->fieldByName("DESCRICAO_SOLICITACAO")->asString(),
                       QStringLiteral("Em Aberto"));
              d->B_Sair->click();
          });
    f.locate(QStringLiteral("103"));
    QVERIFY(w->MainTable->locate("ID_PROPRIEDADE_RURAL", 13)); // a request of its purchase order
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              QCOMPARE(d->btnIntegracaoNicePlanet->hint(), QStringLiteral("Solicitar Monitoramento"));
              QCOMPARE(d->Q_Monitoramento->recordCount(), 1);
              QCOMPARE(d->Q_Monitoramento->fieldByName("DESCRICAO_MONITORAMENTO")->asString(),
                       QStringLiteral("Alerta"));
              QCOMPARE(d->Q_Parametro_Compra->fieldByName("NICEPLANET_CODIGO_UNIDADE")->asString(),
                       QStringLiteral("KOV-MAB"));
              QCOMPARE(d->Q_Parametro_Compra->fieldByName("UNIDADE_COMPRA")->asString(), QStringLiteral("@"));
              d->B_Sair->click();
          });
}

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
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
            QCOMPARE(d->PageControl1->currentWidget(), page);
        }
        QCOMPARE(QApplication::focusWidget(), d->DBEdit2); // the general page's first field
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), d->edtNIRF);
        f.dialogs().expect(QMessageBox::No);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!d->isVisible());
    });
}

void tst_PropriedadeRuralDetalhe::adeparaDigitsAndDisposal()
{
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        RegisterFixture::type(d->DBEdit5, QStringLiteral("12a-3"));
        QTest::keyClick(d->DBEdit5, Qt::Key_Backspace);
        QCOMPARE(d->DBEdit5->text(), QStringLiteral("12"));
        d->PageControl1->setCurrentWidget(d->TabSheet4);
        d->PageControl2->setCurrentWidget(d->TabSheet10);
        QVERIFY(!d->memDestinoMortoOutros->isVisible());
        d->rgDestinoAnimalMorto->button(2)->click();
        QVERIFY(d->memDestinoMortoOutros->isVisible());
        d->rgDestinoAnimalMorto->button(1)->click();
        QVERIFY(!d->memDestinoMortoOutros->isVisible());
        d->B_Grava->click();
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(f.shown(), QStringList());
    QCOMPARE(f.sql("select numero_adepara || destino_animal_morto from koval_pec.propriedade_rural "
                   "where id_propriedade_rural = 1")
                 .toString(),
             QStringLiteral("12E"));
}

QTEST_MAIN(tst_PropriedadeRuralDetalhe)
#include "tst_propriedaderuraldetalhe.moc"
