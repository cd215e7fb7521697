/*
 * Drives the property detail window through the ways a CEP can reach it, then compares the address
 * boxes, the dialogs and the stored row. Each test arranges its source of postal codes first,
 * queues the answers to the dialogs it expects, and acts inside a callback that runs while the
 * window is open. The source is the local table, a ScriptedCep put in through
 * ScopedServiceOverride, or the fake-cep process that useCepService() starts and points the
 * settings at. ScriptedCep keeps its script and call log in static members and the process belongs
 * to the test object, so both carry state from one test to the next and are reset before use.
 */
#include "detailtest.h"

#include "fakeservice.h"

#include "postalcode/cepservices.h"
#include "postalcode/tf_cep.h"
#include "postalcode/tf_cepcadastro.h"

#include <QJsonArray>
#include <QTemporaryDir>

// The detail window's postal codes: the local table, the web-service lookup, the search
// windows and the postal-code register, and the maker's service through the fake.
class tst_PropriedadeRuralDetalheCep : public DetailTest
{
    Q_OBJECT
private Q_SLOTS:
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

private:
    // The module's own postal-code windows, linked in as its load step links them, against the
    // fake postal-code service (started by the first test that needs it).
    void useCepService();
    // CEP, street, bairro, city and state, in that order. postalCodeService() overwrites element 0
    // with the typed CEP, so the CEP has to stay first.
    QStringList addressShown(TF_PropriedadeRuralDetalhe *d) const;

    // Directory handed to the fake service for its TLS files; ca.pem is read from it. Declared
    // before m_cepService, so it is destroyed after it and the files outlive the service object.
    QTemporaryDir m_tls;
    FakeService m_cepService;
};

// Each row types one CEP into property 1 and lists what the window shows afterwards. The messages
// column also decides how many dialogs are answered, one OK for each text.
void tst_PropriedadeRuralDetalheCep::localPostalCodes_data()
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
    // The warning does not stop the filling here: the street expected is the one that belongs to
    // 68555000. In the next row the same warning comes with the property's own stored address,
    // because there was nothing to fill from.
    QTest::newRow("city code that does not match")
        << "68555000" << "XINGUARA" << "PA" << "RODOVIA PA-279, KM 15" << QStringList{"CEP Inválido!!"}
        << true;
    QTest::newRow("not in the table: nothing filled")
        << "68390000" << "MARABÁ" << "PA" << "RODOVIA BR-155, KM 8, LOTE 3"
        << QStringList{"CEP Inválido!!"} << true;
}

void tst_PropriedadeRuralDetalheCep::localPostalCodes()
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
        // The answers are queued before the box is left, since the warning opens while the tab key
        // is being handled.
        for (int i = 0; i < messages.size(); ++i)
            f.dialogs().expect(QMessageBox::Ok);
        RegisterFixture::type(d->DBEdit6, cep);
        RegisterFixture::tab();
        // Compared before anything closes the window, because closing adds texts of its own to the
        // same list.
        QCOMPARE(f.shown(), messages);
        if (!messages.isEmpty())
            QCOMPARE(f.dialogs().shown().first().kind, Dialogs::Kind::Warning);
        QCOMPARE(d->DBText3->text(), city);
        QCOMPARE(d->DBText4->text(), uf);
        QCOMPARE(d->DBEdit3->text(), address);
        QCOMPARE(d->DBEdit5->isVisible(), adepara);
        // The box shows the mask: 68552000 splits into 68552 and 000 and reads 68552-000. This
        // holds for the refused codes too, so a warning does not put the old CEP back.
        QCOMPARE(d->DBEdit6->text(), cep.left(5) + u'-' + cep.mid(5)); // kept as typed
        if (cep == QLatin1String("68390000")) { // closing is refused until the CEP is known
            f.dialogs().expect(QMessageBox::Ok);
            d->B_Sair->click();
            QCOMPARE(f.shown().last(), QStringLiteral("CEP não encontrado!"));
            QVERIFY(d->isVisible());
            // Going back to the CEP the property was stored with, which the local table knows,
            // lets the next click on B_Sair get as far as the question about saving.
            RegisterFixture::type(d->DBEdit6, QStringLiteral("68500970"));
            RegisterFixture::tab();
        }
        // The edited row makes closing ask whether to save; No discards the change and lets the
        // window go.
        f.dialogs().expect(QMessageBox::No);
        d->B_Sair->click();
        QVERIFY(!d->isVisible());
    });
}

// Guards an address typed by hand: a lookup that ran although the CEP is the same would overwrite
// the street with the one from the table. Two ways of leaving the box are tried, with the same
// digits retyped and with nothing typed at all.
void tst_PropriedadeRuralDetalheCep::postalCodeUnchangedKeepsTheAddress()
{
    useLocalPostalCodes();
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        RegisterFixture::type(d->DBEdit6, QStringLiteral("68500970")); // the stored CEP
        RegisterFixture::tab();
        QCOMPARE(d->DBEdit3->text(), QStringLiteral("RODOVIA BR-155, KM 8, LOTE 3"));
        // Leaving the CEP box untouched after a change of the address keeps it too.
        RegisterFixture::type(d->DBEdit3, QStringLiteral("LOTE 4"));
        // Focus goes in and out of the CEP box with no key typed between, so LOTE 4 can survive
        // only if the unchanged CEP fills nothing.
        d->DBEdit6->setFocus();
        RegisterFixture::tab();
        QCOMPARE(d->DBEdit3->text(), QStringLiteral("LOTE 4"));
        f.dialogs().expect(QMessageBox::No);
        d->B_Sair->click();
    });
    // The question at closing is the sole text, so neither pass through the CEP box raised a
    // warning.
    QCOMPARE(f.shown(), QStringList{"Dados alterados. Deseja gravar o registro?"});
}

void tst_PropriedadeRuralDetalheCep::postalCodeCheckedOnceOnSave_data()
{
    // Picks the button that saves: B_Novo when true, B_Grava when false.
    QTest::addColumn<bool>("andNew");
    QTest::newRow("Grava") << false;
    QTest::newRow("Novo") << true;
}

// A CEP typed and saved without leaving its box is checked once, as leaving it would.
void tst_PropriedadeRuralDetalheCep::postalCodeCheckedOnceOnSave()
{
    QFETCH(bool, andNew);
    useLocalPostalCodes();
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"), 1);
    f.drive([w] { w->B_Altera->click(); },
            [&] {
                TF_PropriedadeRuralDetalhe *d = detail();
                // This CEP warns and still fills the address, which makes the checks countable: a
                // second check during the save would put a second "CEP Inválido!!" in the list.
                // The box is not left before the click, so the save itself has to bring the check
                // about.
                RegisterFixture::type(d->DBEdit6, QStringLiteral("68555000"));
                f.dialogs().expect(QMessageBox::Ok);
                (andNew ? d->B_Novo : d->B_Grava)->click();
                // B_Grava closes the window after saving, while B_Novo saves and stays open on a
                // fresh row.
                QCOMPARE(d->isVisible(), andNew);
                if (andNew) {
                    // The browse window's MainTable is the dataset the detail window edits, so the
                    // new row shows up as its Insert state.
                    QCOMPARE(w->MainTable->state(), DataSetState::Insert);
                    f.dialogs().expect(QMessageBox::No); // the new row's defaults
                    d->B_Sair->click();
                }
            });
    // One warning for either button. With B_Novo the question follows, asked when the window is
    // closed on the new row.
    QStringList expected{QStringLiteral("CEP Inválido!!")};
    if (andNew)
        expected << QStringLiteral("Dados alterados. Deseja gravar o registro?");
    QCOMPARE(f.shown(), expected);
    // Read back from the database to show that the address found during the save was part of what
    // was written, not just put in the boxes afterwards.
    QCOMPARE(f.sql("select cep || '|' || endereco from koval_pec.propriedade_rural where "
                   "id_propriedade_rural = 1")
                 .toString(),
             QStringLiteral("68555-000|RODOVIA PA-279, KM 15"));
}

// Closing tests the stored CEP even if nothing was edited. Property 6 holds 68390-000, which the
// local table lacks, so the first click on B_Sair is refused with an error, where typing such a
// CEP gives a warning.
void tst_PropriedadeRuralDetalheCep::postalCodeMissingKeepsTheWindowOpen()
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
    // The emptied CEP was discarded with the answer No, so the stored value is still there.
    QCOMPARE(f.sql("select cep from koval_pec.propriedade_rural where id_propriedade_rural = 6").toString(),
             QStringLiteral("68390-000"));
}

// Covers F3 in the CEP box with local postal codes: the search window opens, a city is searched,
// and the pick fills the address boxes.
void tst_PropriedadeRuralDetalheCep::postalCodeSearchLocal()
{
    useLocalPostalCodes();
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        // Registered before the key press because the search window is modal: the key click
        // returns only once that window has closed, so nothing after it could operate the dialog.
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
        // The pick replaces CEP, city and street together, and DBEdit5 is hidden as it is for the
        // Campo Grande row of localPostalCodes_data().
        QCOMPARE(d->DBEdit6->text(), QStringLiteral("79600-000"));
        QCOMPARE(d->DBText3->text(), QStringLiteral("TRÊS LAGOAS"));
        QCOMPARE(d->DBEdit3->text(), QStringLiteral("RODOVIA BR-262, KM 20"));
        QVERIFY(!d->DBEdit5->isVisible());
        f.dialogs().expect(QMessageBox::No);
        d->B_Sair->click();
    });
    // A picked CEP raises no warning of its own, and closing goes straight to the question about
    // saving.
    QCOMPARE(f.shown(), QStringList{"Dados alterados. Deseja gravar o registro?"});
}

namespace {
// Stands in for the web-service lookup: answers as scripted and counts the calls.
class ScriptedCep : public CepLookup
{
public:
    // Static because the factory lambda builds the object on demand and hands it over; the test
    // never holds the instance. The values survive from one data row to the next, so a test sets
    // those it depends on. In these scripts 0 means found, -1 not found, -2 a search given up, and
    // 9 a failed service.
    static inline int result = 0;
    static inline int searchResult = 0;
    static inline QStringList asked;
    int Consulta(const QString &pCEP) override
    {
        asked << pCEP;
        // Only a 0 fills the data. Any other result leaves m_dados as it was, so a window that
        // read it after a failure would not get the scripted street.
        if (result == 0)
            fill(pCEP);
        return result;
    }
    int Pesquisa() override
    {
        // Logged as a word among the CEPs, so one list shows both kinds of call and their order.
        asked << QStringLiteral("pesquisa");
        if (searchResult == 0)
            fill(QStringLiteral("01310-100"));
        return searchResult;
    }
    TDadosCEP &Dados() override { return m_dados; }

private:
    // Same street, bairro, city and state whatever the CEP, so a box showing these texts proves
    // that the lookup's answer was used and not the local table.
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

// One row for each way the window treats a result: 0 fills the address, -1 warns, and 9 is
// reported as an error. The kind of the first row is not compared, since no dialog is expected
// there.
void tst_PropriedadeRuralDetalheCep::webServicePostalCodes_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Dialogs::Kind>("kind");
    QTest::newRow("found") << 0 << QString() << Dialogs::Kind::Information;
    QTest::newRow("not found") << -1 << "CEP não encontrado!" << Dialogs::Kind::Warning;
    QTest::newRow("service failed") << 9 << "Falha na Comunicação!" << Dialogs::Kind::Error;
}

void tst_PropriedadeRuralDetalheCep::webServicePostalCodes()
{
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(Dialogs::Kind, kind);
    // Both statics are set again for every row; without clearing the log, the comparison below
    // would also see the CEP of the row before.
    ScriptedCep::result = result;
    ScriptedCep::asked.clear();
    // Kept in a local of the test function so that the override is still in force for the whole
    // time the window is open.
    const ScopedServiceOverride scripted(&ModuleServices::postalCodeLookup,
                                         [](QWidget *) { return std::make_unique<ScriptedCep>(); });
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        if (!message.isEmpty())
            f.dialogs().expect(QMessageBox::Ok);
        RegisterFixture::type(d->DBEdit6, QStringLiteral("68040000"));
        RegisterFixture::tab();
        // The lookup gets the masked form, 68040-000 for the typed 68040000, and is called once.
        QCOMPARE(ScriptedCep::asked, QStringList{"68040-000"});
        if (message.isEmpty()) {
            QCOMPARE(d->DBEdit3->text(), QStringLiteral("AVENIDA DO SERVIÇO"));
            QCOMPARE(d->DBEdit8->text(), QStringLiteral("CENTRO"));
            QCOMPARE(d->DBText3->text(), QStringLiteral("SANTARÉM"));
            // Focus ends on the street after a hit and back on the CEP after a failure. It is
            // waited for, not read at once, because it may move only after the tab has been
            // handled.
            QVERIFY(RegisterFixture::waitFor([d] { return d->DBEdit3->hasFocus(); }));
        } else {
            QCOMPARE(f.shown(), QStringList{message});
            QCOMPARE(f.dialogs().shown().first().kind, kind);
            // A failed lookup keeps the property's old street although the new CEP stays in its
            // box.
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

// Runs the three outcomes of the search button in one window. The order matters: the given-up
// search comes first, while the box still holds the stored 68500-970 that must be left alone.
void tst_PropriedadeRuralDetalheCep::webServiceSearch()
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
        // The CEP comes from the search answer itself; the test typed none.
        QCOMPARE(d->DBEdit6->text(), QStringLiteral("01310-100"));
        QCOMPARE(d->DBEdit3->text(), QStringLiteral("AVENIDA DO SERVIÇO"));
        QCOMPARE(d->DBText4->text(), QStringLiteral("PA"));
        // A failed search is an Error dialog, whereas the same text after a typed CEP is a Warning
        // in webServicePostalCodes_data().
        ScriptedCep::searchResult = -1;
        f.dialogs().expect(QMessageBox::Ok);
        d->SpeedButton8->click();
        QCOMPARE(f.dialogs().shown().last().kind, Dialogs::Kind::Error);
        QCOMPARE(f.dialogs().shown().last().text, QStringLiteral("CEP não encontrado!"));
        // The focus matters for the rest of the test as well: since the CEP box has it, closing
        // the window leaves that box and causes the last lookup.
        QCOMPARE(QApplication::focusWidget(), d->DBEdit6);
        // Closing leaves the CEP box first: the changed CEP is looked up again.
        ScriptedCep::result = 0;
        f.dialogs().expect(QMessageBox::No);
        d->B_Sair->click();
        QVERIFY(!d->isVisible());
    });
    // Three clicks give three searches, and 01310-100 is asked for at closing. The successful
    // search fills the address without a Consulta of its own, or the CEP would stand between the
    // searches.
    QCOMPARE(ScriptedCep::asked, (QStringList{"pesquisa", "pesquisa", "pesquisa", "01310-100"}));
}

// Tries the register button with an empty service slot and then with a factory that makes a plain
// QDialog, so it checks how the window calls the slot, not the register itself.
void tst_PropriedadeRuralDetalheCep::postalCodeRegister()
{
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"), 1);
    using Override = ScopedServiceOverride<ServiceSlot<QDialog>>;
    {
        // A module without the postal-code register: a clear message.
        const Override none(&ModuleServices::postalCodeRegister, nullptr);
        f.drive([w] { w->B_Altera->click(); },
                [&] {
                    TF_PropriedadeRuralDetalhe *d = detail();
                    f.expectError(
                        QStringLiteral("O cadastro de CEP (TF_CepCadastro) não está disponível."));
                    d->sbCadastroCep->click();
                    QCOMPARE(f.shown(),
                             QStringList{"O cadastro de CEP (TF_CepCadastro) não está disponível."});
                    d->B_Sair->click();
                });
    }
    // Drops the text of the first part, so the last check covers the second window alone.
    f.clearShown();
    QPointer<QDialog> shown;
    const Override cadastro(&ModuleServices::postalCodeRegister, [&shown](QWidget *owner) {
        auto dialog = std::make_unique<QDialog>(owner);
        dialog->setObjectName(QStringLiteral("F_CepCadastro"));
        // The dialog's ownership leaves with the returned unique_ptr. A QPointer turns null when
        // the object is deleted, so the test can ask whether it is gone without touching freed
        // memory.
        shown = dialog.get();
        return dialog;
    });
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              // Accepting ends the modal loop; otherwise the click below would not return. The
              // dialog is matched by its class, QDialog, not by the object name given above.
              RegisterFixture::whenModal([](QWidget *dialog) { static_cast<QDialog *>(dialog)->accept(); },
                                         "QDialog");
              d->sbCadastroCep->click();
              QVERIFY(shown.isNull()); // shown modally, released afterwards
              d->B_Sair->click();
          });
    QVERIFY(f.shown().isEmpty());
}

void tst_PropriedadeRuralDetalheCep::useCepService()
{
    // The same three strings go into the environment of the fake and into the module settings
    // below; if one side changes, the other has to follow.
    const QString prefix = QStringLiteral("12"), code = QStringLiteral("3"), suffix = QStringLiteral("4567890");
    // The port is 0 until the process runs. Later calls skip the start alone; the settings, the
    // mode and the request log are set up again each time.
    if (!m_cepService.port()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FAKE_CEP_ACCESS_PREFIX"), prefix);
        env.insert(QStringLiteral("FAKE_CEP_ACCESS_CODE"), code);
        env.insert(QStringLiteral("FAKE_CEP_ACCESS_SUFFIX"), suffix);
        QVERIFY2(m_cepService.start(QStringLiteral("fake-cep"),
                                    {"--tls-dir", m_tls.path(), "--identity", "NONE"}, env),
                 "fake-cep did not start");
    }
    // The temporary directory starts out empty, so the file exists once the fake has written it.
    // Naming it as an extra authority lets the module accept the fake's certificate.
    modulesettings::setOverride(QStringLiteral("network/extra_ca_file"), m_tls.filePath(QStringLiteral("ca.pem")));
    modulesettings::setOverride(QStringLiteral("postalcode/service_url"),
                                m_cepService.base() + QStringLiteral("/WS/ConsultaCepWS.dll/soap/ISDMCep"));
    modulesettings::setOverride(QStringLiteral("postalcode/access_prefix"), prefix);
    modulesettings::setOverride(QStringLiteral("postalcode/access_code"), code);
    modulesettings::setOverride(QStringLiteral("postalcode/access_suffix"), suffix);
    // This installation: the test database and company 1.
    const QString identity = f.sql("select upper(current_database()) || koval.so_numero(cgc) "
                                   "from koval_fis.empresa where codigo_empresa = 1")
                                 .toString();
    // The process was started with the identity NONE; the one computed from the database replaces
    // it here. The mode goes back to normal too, which undoes the fault or garbage mode of an
    // earlier row.
    m_cepService.control({{"mode", "normal"}, {"identities", QJsonArray{identity}}});
    // Requests are counted from here, so a test can compare the number with its own actions.
    m_cepService.clearRequests();
}

QStringList tst_PropriedadeRuralDetalheCep::addressShown(TF_PropriedadeRuralDetalhe *d) const
{
    return {d->DBEdit6->text(), d->DBEdit3->text(), d->DBEdit8->text(), d->DBText3->text(), d->DBText4->text()};
}

// The mode is passed to the fake as it stands. The unknown CEP needs no special mode, since the
// service answers normally that it has no such code; a fault and an unreadable answer both end in
// the communication error.
void tst_PropriedadeRuralDetalheCep::postalCodeService_data()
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

void tst_PropriedadeRuralDetalheCep::postalCodeService()
{
    QFETCH(QString, mode);
    QFETCH(QString, cep);
    QFETCH(QString, message);
    QFETCH(Dialogs::Kind, kind);
    useCepService();
    // Has to follow useCepService(), which sets the mode to normal and would otherwise cancel the
    // one of this row.
    m_cepService.control({{"mode", mode}});
    // Counted before the window opens, to show afterwards that a failed lookup adds nothing to the
    // local table.
    const int cepRows = f.count("select count(*) from koval_fin.cep");
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        // Taken before the typing; in the failing rows everything but the CEP must still match it.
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
            // Leaves the callback, not the test: the database checks after onDetailPage() still
            // run.
            return;
        }
        QCOMPARE(f.shown(), QStringList{message});
        QCOMPARE(f.dialogs().shown().first().kind, kind);
        before[0] = cep.left(5) + u'-' + cep.mid(5); // kept as typed, the rest untouched
        QCOMPARE(addressShown(d), before);
        QVERIFY(RegisterFixture::waitFor([d] { return d->DBEdit6->hasFocus(); }));
        // The CEP is emptied because a code the local table does not know would keep the window
        // from closing.
        RegisterFixture::type(d->DBEdit6, QString());
        d->DBEdit2->setFocus();
        f.dialogs().expect(QMessageBox::No);
        d->B_Sair->click();
        QVERIFY(!d->isVisible());
    });
    if (message.isEmpty()) {
        // An address found by the service is also kept in the local table, as one row for its CEP.
        QCOMPARE(f.count("select count(*) from koval_fin.cep where cep = '01310-100'"), 1);
        QCOMPARE(f.sql("select cep || '|' || endereco || '|' || bairro from koval_pec.propriedade_rural "
                       "where id_propriedade_rural = 1")
                     .toString(),
                 QStringLiteral("01310-100|AVENIDA PAULISTA - DE 612 A 1510 - LADO PAR|BELA VISTA"));
    } else {
        QCOMPARE(f.count("select count(*) from koval_fin.cep"), cepRows);
    }
}

void tst_PropriedadeRuralDetalheCep::postalCodeServiceSearch()
{
    useCepService();
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        // The handler does the whole search in the TF_CEP window: city and part of the street,
        // Return to search, one row down, OK.
        RegisterFixture::whenModal(
            [](QWidget *dialog) {
                auto *search = qobject_cast<TF_CEP *>(dialog);
                RegisterFixture::type(search->EdtMunicipio, QStringLiteral("SAO PAULO"));
                RegisterFixture::type(search->EdtEndereco, QStringLiteral("PAULISTA"));
                QTest::keyClick(search->EdtEndereco, Qt::Key_Return);
                // Read right after Return, so the search has to be complete when the key press has
                // been handled.
                QCOMPARE(search->CDS->recordCount(), 3);
                // One step down makes the second of the three rows the pick, so the address below
                // shows that the chosen row counts and not simply the first.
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
    // Closing the window must send nothing more; another lookup there would make it 3.
    QCOMPARE(m_cepService.requests().size(), 2); // the search, then the lookup of the pick
}

// Unlike postalCodeRegister(), no override is set here, so the button opens the real
// TF_CepCadastro.
void tst_PropriedadeRuralDetalheCep::postalCodeRegisterLinkedIn()
{
    useCepService();
    f.onDetailPage(QStringLiteral("101"), 1, nullptr, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        // The handler stores its finding and the check waits until the register is closed. A
        // failing check inside the handler would return before the click on B_Sair and leave the
        // modal window open.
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
    // Visiting the register does not touch the property, so closing asks nothing.
    QCOMPARE(f.shown(), QStringList());
}

// The test class is declared in this .cpp, so its moc output has to be included here for the
// Q_OBJECT code to be built.
QTEST_MAIN(tst_PropriedadeRuralDetalheCep)
#include "tst_propriedaderuraldetalhe_cep.moc"
