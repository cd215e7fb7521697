/*
 * Plays two users against each other on the property windows: the fixture clicks and types as one,
 * while other() runs SQL as the second over a separate connection. In the save conflicts the
 * record is opened and typed into first, other() writes next, and the save comes last, since the
 * clash exists only if the foreign write lands between opening and saving. The tests then compare
 * three things: the messages shown, what the window or dataset still holds, and the stored rows.
 * The message list is cleared after each expected message, so a later comparison with an empty
 * list proves that nothing more was said.
 */
#include "registerfixture.h"

#include "framework/speedbutton.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "register/propriedaderural.h"
#include "register/propriedaderuraldetalhe.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>

namespace {
// Compared as a whole with the message shown, so any change of wording in the window has to be
// made here too. It ends in a question, which is why the tests queue a Yes or No before saving.
const QString kPropertyChanged = QStringLiteral(
    "Outro usuário alterou ou excluiu esta propriedade rural depois que você a abriu. Suas "
    "alterações não foram gravadas e continuam na tela.\n\nDeseja recarregar a propriedade como "
    "está gravada agora? Suas alterações serão descartadas.");
const QString kDistanceChanged = QStringLiteral(
    "Outro usuário alterou ou excluiu esta distância depois que você a abriu. Sua alteração não "
    "foi gravada e continua na tela.\n\nDeseja recarregar as distâncias como estão gravadas "
    "agora? Sua alteração será descartada.");
// Unlike the two texts above, this one asks nothing: it is expected as an error, with no answer
// queued and no reload offered.
const QString kRowChanged = QStringLiteral(
    "Este registro foi alterado por outro usuário depois que você o abriu. Suas alterações não "
    "foram gravadas e continuam na tela.");
} // namespace

// Two buyers on one property: the one who saves second never overwrites unseen what the first
// saved; they are told, keep their typing, and may reload what is stored.
class tst_TwoUsers : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void propertyChangedMeanwhile_data();
    void propertyChangedMeanwhile();
    void distanceChangedMeanwhile();
    void blockHistoryAtTheSameMoment();
    void blockedBeforeTheRestOfTheList_data();
    void blockedBeforeTheRestOfTheList();

private:
    void initTest() override;
    void cleanupTest() override;
    TF_PropriedadeRuralDetalhe *detail() const { return f.browse()->F_PropriedadeRuralDetalhe; }
    // The other buyer: a session of their own on the same database.
    void other(const QString &statement);

    RegisterFixture f;
};

void tst_TwoUsers::initTest()
{
    f.setUp();
    // Needs the database that setUp() provides, so the two calls cannot be swapped. The setting is
    // off before a test calls locate().
    f.sql("update koval.config_koval set utiliza_webservice_cep = 0");
}

void tst_TwoUsers::cleanupTest()
{
    f.tearDown();
}

void tst_TwoUsers::other(const QString &statement)
{
    // No transaction is opened here, so the statement takes effect before the caller goes on to
    // read or save. If it fails, the check records the driver's text and returns from this helper,
    // not from the test that called it.
    QSqlQuery q(f.db().connect(QStringLiteral("COMPRADOR"), QStringLiteral("KOVAL")));
    QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
}

void tst_TwoUsers::propertyChangedMeanwhile_data()
{
    // Each value is a piece of SQL placed after "set" in the update. The first row touches a
    // column our user leaves alone, the second the very column our user types into; both must be
    // reported as a conflict.
    QTest::addColumn<QString>("otherChange");
    QTest::newRow("another column") << "telefone = '(94) 3322-1100'";
    QTest::newRow("the same column") << "descricao = 'FAZENDA DO OUTRO'";
}

void tst_TwoUsers::propertyChangedMeanwhile()
{
    QFETCH(QString, otherChange);
    // Both columns in one string, parted by a bar. Without coalesce a null phone would make the
    // whole concatenation null and hide the description too.
    const QString row =
        QStringLiteral("select descricao || '|' || coalesce(telefone, '') from "
                       "koval_pec.propriedade_rural where id_propriedade_rural = 4");
    TF_PropriedadeRural *w = f.locate(QStringLiteral("102"), 4);
    QString theirs;
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              // Typed in small letters but expected below as FAZENDA MINHA, so the field's change
              // to capitals is covered as well.
              RegisterFixture::type(d->DBEdit2, QStringLiteral("fazenda minha"));
              RegisterFixture::tab();
              other(QStringLiteral("update koval_pec.propriedade_rural set %1 where "
                                   "id_propriedade_rural = 4")
                        .arg(otherChange));
              // Read after the foreign write and before our save, so it is the reference for
              // "nothing overwritten".
              theirs = f.sql(row).toString();

              // Kept: nothing overwritten, the typing stays.
              f.dialogs().expect(QMessageBox::No);
              // The question comes up inside click(), so its answer must already be queued, and
              // the outcome can be checked as soon as the call returns.
              d->B_Grava->click();
              QCOMPARE(f.shown(), QStringList{kPropertyChanged});
              f.clearShown();
              QVERIFY(d->isVisible());
              QCOMPARE(f.sql(row).toString(), theirs);
              QCOMPARE(d->DBEdit2->text(), QStringLiteral("FAZENDA MINHA"));

              // Reloaded: what the other user stored, ready to be changed again.
              f.dialogs().expect(QMessageBox::Yes);
              // Answering No must not make the window accept the foreign row as its new starting
              // point: the same save has to raise the same question again.
              d->B_Grava->click();
              QCOMPARE(f.shown(), QStringList{kPropertyChanged});
              f.clearShown();
              QVERIFY(d->isVisible());
              // The two fields are joined in the same shape as the query, so one comparison shows
              // that the reload brought in both columns, whichever one the other user changed.
              QCOMPARE(d->DBEdit2->text() + u'|' + d->DBEdit7->text(), theirs);
              RegisterFixture::type(d->DBEdit2, QStringLiteral("fazenda minha"));
              RegisterFixture::tab();
              d->B_Grava->click();
              QCOMPARE(f.shown(), QStringList());
              QVERIFY(!d->isVisible());
          });
    // Both changes there when they touched different columns; the later save otherwise.
    const QString phone = theirs.section(u'|', 1);
    // section() takes what follows the first bar. With theirs ending in "|(94) 3322-1100" the
    // expected row is "FAZENDA MINHA|(94) 3322-1100"; in the other case the phone is the old one
    // and FAZENDA DO OUTRO is gone.
    QCOMPARE(f.sql(row).toString(), QStringLiteral("FAZENDA MINHA|") + phone);

    // One user alone saves twice in a row without a word (what they stored is what they read).
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              d->PageControl1->setCurrentWidget(d->TabSheet3);
              RegisterFixture::type(d->edtAreaPropriedade, QStringLiteral("12,3456"));
              RegisterFixture::tab();
              d->B_Grava->click();
              QVERIFY(!d->isVisible());
          });
    // The same list window is used without locating the property again, so this edit starts from
    // what the previous save left in memory. If that differed from the stored row, for instance in
    // the decimals of the area, the user's own save would be taken for someone else's.
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              RegisterFixture::type(d->DBEdit2, QStringLiteral("fazenda minha de novo"));
              RegisterFixture::tab();
              d->B_Grava->click();
              QVERIFY(!d->isVisible());
          });
    QCOMPARE(f.shown(), QStringList());
    QCOMPARE(
        f.sql("select descricao from koval_pec.propriedade_rural where id_propriedade_rural = 4")
            .toString(),
        QStringLiteral("FAZENDA MINHA DE NOVO"));
}

void tst_TwoUsers::distanceChangedMeanwhile()
{
    const QString stored = QStringLiteral("select distancia_asfalto || '|' || distancia_terra from "
                                          "koval_pec.propriedade_rural_distancia where "
                                          "id_propriedade_rural = 4 and codigo_empresa = 2");
    TF_PropriedadeRural *w = f.locate(QStringLiteral("102"), 4);
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              Query *dist = d->Q_Propriedade_Rural_Distancia;
              d->PageControl1->setCurrentWidget(d->TabSheet9);
              // The button opens the grid on a new row; moving up while it is still empty drops
              // it, so the change to company 2 is the only one pending.
              d->SpeedButton5->click();
              QTest::keyClick(d->DBGrid2, Qt::Key_Up);
              QVERIFY(dist->locate("CODIGO_EMPRESA", 2));
              d->DBGrid2->setFocus(Qt::OtherFocusReason);
              d->DBGrid2->setSelectedColumn(2);
              // The first key goes to the grid and opens the cell for typing; the next ones go to
              // whichever widget then has the focus. Two sevens and Return give the 77 checked
              // below.
              QTest::keyClick(d->DBGrid2, '7');
              QTest::keyClick(QApplication::focusWidget(), '7');
              QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
              // Changes the other distance column of the same row: a clash counts per row, even
              // when the columns differ.
              other("update koval_pec.propriedade_rural_distancia set distancia_terra = 5 where "
                    "id_propriedade_rural = 4 and codigo_empresa = 2");
              const QString theirs = f.sql(stored).toString();

              f.dialogs().expect(QMessageBox::No);
              d->B_Grava->click();
              QCOMPARE(f.shown(), QStringList{kDistanceChanged});
              f.clearShown();
              QVERIFY(d->isVisible());
              QCOMPARE(f.sql(stored).toString(), theirs);
              QCOMPARE(dist->fieldByName("DISTANCIA_ASFALTO")->asFloat(), 77.0);

              f.dialogs().expect(QMessageBox::Yes);
              d->B_Grava->click();
              QCOMPARE(f.shown(), QStringList{kDistanceChanged});
              f.clearShown();
              // The reload reads the rows anew, so the row is looked up again before its fields
              // are checked.
              QVERIFY(dist->locate("CODIGO_EMPRESA", 2));
              QCOMPARE(dist->fieldByName("DISTANCIA_TERRA")->asFloat(), 5.0);
              QVERIFY(!dist->updatesPending());
              // With the 77 discarded there is nothing left to write, and the save just closes the
              // window.
              d->B_Grava->click();
              QCOMPARE(f.shown(), QStringList());
              QVERIFY(!d->isVisible());
          });
    QCOMPARE(f.sql(stored).toString().section(u'|', 1), QStringLiteral("5.00"));
}

void tst_TwoUsers::blockHistoryAtTheSameMoment()
{
    // The other buyer's block rows take every millisecond of the next seconds, so ours falls on
    // a moment already taken, whenever it comes.
    const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz");
    // The series gives 6001 rows, from one second before now to five seconds after: for
    // 10:00:00.000, every millisecond from 09:59:59.000 to 10:00:05.000. The click below has to
    // fall within that span for the test to mean anything.
    other(
        QStringLiteral("insert into koval_pec.historico_bloqueio_propriedade "
                       "(sequencial_historico_bloqueio, id_propriedade_rural, data, tipo, motivo, "
                       "usuario) select nextval('koval_pec.sq_hist_bloqueio_propriedade'), 2, "
                       "timestamp '%1' + g * interval '1 millisecond', 'B', 'do outro', "
                       "'COMPRADOR' from generate_series(-1000, 5000) g")
            .arg(now));
    // Counts all rows of the property, while the check after the click counts only those with the
    // reason 'do outro'. The two agree only if the property had no history before.
    const int theirs = f.count("select count(*) from koval_pec.historico_bloqueio_propriedade "
                               "where id_propriedade_rural = 2");
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"), 2);
    // Registered before the click, because the dialog runs inside it and has to be answered from
    // there.
    RegisterFixture::whenModal(
        [](QWidget *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            input->setTextValue(QStringLiteral("o meu"));
            input->accept();
        },
        "QInputDialog");
    w->B_Bloquear->click();
    QCOMPARE(f.shown(), QStringList());
    QCOMPARE(f.count("select count(*) from koval_pec.historico_bloqueio_propriedade where "
                     "id_propriedade_rural = 2 and motivo = 'do outro'"),
             theirs);
    // Exactly one row: ours must be neither lost to the taken moment nor written twice.
    QCOMPARE(f.count("select count(*) from koval_pec.historico_bloqueio_propriedade where "
                     "id_propriedade_rural = 2 and motivo = 'o meu' and usuario = 'KOVAL'"),
             1);
}

void tst_TwoUsers::blockedBeforeTheRestOfTheList_data()
{
    // What reads the rest of our list: scrolling the grid down, or our own click on the block
    // button, which then writes nothing.
    QTest::addColumn<bool>("click");
    QTest::newRow("scrolled down") << false;
    QTest::newRow("block clicked") << true;
}

// The other buyer blocks the property on our screen before the rest of our long list is read:
// once it is, the button and the history follow the property as it is now.
void tst_TwoUsers::blockedBeforeTheRestOfTheList()
{
    QFETCH(bool, click);
    f.addProperties(150, 2);
    TF_PropriedadeRural *w = f.locate(QStringLiteral("101"), 2);
    Query *list = w->MainTable;
    Query *history = w->Q_HistoricoBloqueioPropriedade;
    // The test rests on this: had the opening already read all the rows, nothing would be left to
    // bring in the other buyer's block.
    QVERIFY(!list->fetchedAll());
    QCOMPARE(w->B_Bloquear->caption(), QStringLiteral("&Bloquear"));
    QCOMPARE(history->recordCount(), 0);
    other("insert into koval_pec.historico_bloqueio_propriedade (sequencial_historico_bloqueio, "
          "id_propriedade_rural, data, tipo, motivo, usuario) values "
          "(nextval('koval_pec.sq_hist_bloqueio_propriedade'), 2, localtimestamp, 'B', "
          "'do outro', 'COMPRADOR')");

    if (click) {
        // Asked for a reason, the block would go on.
        const auto reason =
            WindowWatch::of<QInputDialog>([](QInputDialog *dialog) { dialog->reject(); });
        f.expectError(kRowChanged);
        w->B_Bloquear->click();
        // The watch rejects a reason dialog should one appear, so the test cannot hang in it. Zero
        // seen proves that the click stopped before asking.
        QCOMPARE(reason->seen(), 0);
        QCOMPARE(f.errors(), QStringList{kRowChanged});
        f.clearShown();
    } else {
        w->DBGrid1->verticalScrollBar()->setValue(w->DBGrid1->verticalScrollBar()->maximum());
    }
    // Scrolling only sets the reading going, so the checks wait until the list is whole.
    QVERIFY(RegisterFixture::waitFor([list] { return list->fetchedAll(); }));
    // Reading the rest must leave the user on property 2, whose row was loaded before the block
    // and must now show it.
    QCOMPARE(list->fieldByName("ID_PROPRIEDADE_RURAL")->asInteger(), 2);
    QCOMPARE(list->fieldByName("Situacao_Bloqueio")->asString(), QStringLiteral("B"));
    QCOMPARE(w->B_Bloquear->caption(), QStringLiteral("&Desbloquear"));
    QCOMPARE(history->recordCount(), 1);
    QCOMPARE(history->fieldByName("USUARIO")->asString(), QStringLiteral("COMPRADOR"));
    // The only row is the other buyer's, so our click on the button added none.
    QCOMPARE(f.count("select count(*) from koval_pec.historico_bloqueio_propriedade where "
                     "id_propriedade_rural = 2"),
             1);
    QCOMPARE(f.shown(), QStringList());
}

QTEST_MAIN(tst_TwoUsers)
#include "tst_twousers.moc"
