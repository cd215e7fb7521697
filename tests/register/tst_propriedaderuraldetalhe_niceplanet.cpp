/*
 * Opens a property's detail window from the register twice and checks its monitoring query and the
 * hint of the NicePlanet button. With the newest request still open the button offers to consult
 * it; with a request that ended in an alert it offers a new one. Both passes go through the same
 * browse window, located on a different rancher.
 */
#include "detailtest.h"

// The detail window's monitoring page and NicePlanet button.
class tst_PropriedadeRuralDetalheNicePlanet : public DetailTest
{
    Q_OBJECT
private Q_SLOTS:
    void monitoring();
};

void tst_PropriedadeRuralDetalheNicePlanet::monitoring()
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
    // The returned window is not taken here: w from the first locate is used again, so both calls
    // must work on one browse window.
    f.locate(QStringLiteral("103"));
    QVERIFY(w->MainTable->locate("ID_PROPRIEDADE_RURAL", 13)); // a request of its purchase order
    f.drive([w] { w->B_Altera->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              QCOMPARE(d->btnIntegracaoNicePlanet->hint(), QStringLiteral("Solicitar Monitoramento"));
              QCOMPARE(d->Q_Monitoramento->recordCount(), 1);
              QCOMPARE(d->Q_Monitoramento->fieldByName("DESCRICAO_MONITORAMENTO")->asString(),
                       QStringLiteral("Alerta"));
              // The purchase parameters must be loaded too, with the unit code "KOV-MAB" for the
              // purchase unit "@".
              QCOMPARE(d->Q_Parametro_Compra->fieldByName("NICEPLANET_CODIGO_UNIDADE")->asString(),
                       QStringLiteral("KOV-MAB"));
              QCOMPARE(d->Q_Parametro_Compra->fieldByName("UNIDADE_COMPRA")->asString(), QStringLiteral("@"));
              d->B_Sair->click();
          });
}

QTEST_MAIN(tst_PropriedadeRuralDetalheNicePlanet)
#include "tst_propriedaderuraldetalhe_niceplanet.moc"
