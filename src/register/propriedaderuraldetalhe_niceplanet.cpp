#include "register/propriedaderuraldetalhe.h"

#include "framework/speedbutton.h"
#include "niceplanet/niceplanetapi.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/busycursor.h"
#include "register/prioridademonitoramento.h"
#include "register/registerdata.h"
#include "session/routines.h"

#include <QPlainTextEdit>

#include <memory>

using namespace registerdata;

// The NicePlanet button: while the newest monitoring request of the property is open, it asks
// the platform for that request's state and answer; otherwise it asks for a new monitoring.
// Either way the outcome is written into the property's list of requests at once.

namespace {

// What the property's list keeps of one request: codes as numbers, a date the platform did
// not give and an empty text as null.
void put(Query *q, const char *column, const QString &value)
{
    q->fieldByName(QLatin1String(column))->setValue(value.isEmpty() ? QVariant() : QVariant(value));
}

void put(Query *q, const char *column, const QDateTime &value)
{
    q->fieldByName(QLatin1String(column))->setValue(value.isValid() ? QVariant(value) : QVariant());
}

// The monitoring's details, written by a consultation's verdict and, empty, by a new request.
void putDetails(Query *q, const TMonitoramento &m)
{
    put(q, "bioma", m.bioma);
    put(q, "latitude", m.latitude);
    put(q, "longitude", m.longitude);
    put(q, "coordenadas_alteradas", m.coordenadas_alteradas);
    put(q, "parecer", m.parecer);
    put(q, "tipo_monitoramento", m.tipo_monitoramento);
    put(q, "data_monitoramento", m.data_monitoramento);
    put(q, "anotacoes", m.anotacoes);
    put(q, "status", m.status);
    put(q, "latitude_decimal", m.latitudeDecimal);
    put(q, "longitude_decimal", m.longitudeDecimal);
    put(q, "id_smba", m.id_smba);
    put(q, "comercializacao", m.nao_teve_comercializacao);
    put(q, "data_cadastro_partida", m.data_cadastro_partida);
    put(q, "usuario_alteracao_pertida", m.user_alteracao_partida);
    put(q, "blockchainhash", m.blockChainHash);
    put(q, "analise_cartografica_compl", m.analise_cartografica_complemento);
    put(q, "analise_cartografica_parecer", m.analise_cartografica_parecer);
    put(q, "link_pdf_resultado", m.pdf);
}

// The open request after a consultation: its state, and the verdict once answered.
void putConsultation(Query *q, const TMonitoramento &m)
{
    put(q, "situacao_solicitacao", m.status_solicitacao);
    put(q, "id_solicitacao", m.idSolicitacao);
    put(q, "mensagem", m.smessage);
    if (m.status_solicitacao != QLatin1String("2"))
        return;
    put(q, "data_conclusao", m.data_conclusao);
    put(q, "id_monitoramento", m.monitoramento);
    put(q, "situacao_monitoramento", m.status_monitoramento);
    putDetails(q, m);
}

// A new request; its key, property and requesting user come from the list's row defaults.
void putNewRequest(Query *q, const TMonitoramento &m)
{
    put(q, "id_solicitacao", m.idSolicitacao);
    put(q, "situacao_solicitacao", m.status_solicitacao);
    put(q, "data_solicitacao", DataHoraServidor());
    put(q, "mensagem", m.smessage);
    putDetails(q, m);
}

} // namespace

void TF_PropriedadeRuralDetalhe::btnIntegracaoNicePlanetClick(QObject *)
{
    // A field still being typed (the CAR) counts as left first.
    ExecutaOnExit();
    Query *row = MainTable;
    if (!hasRow(row))
        return;
    // The requests are written at once and must not point at a property not yet saved.
    if (row->state() == DataSetState::Insert || row->updateStatus() == UpdateStatus::Inserted)
        postPropertyRow();

    std::unique_ptr<tNicePlanetAPI> api;
    // Whatever happened (a cancel, a failure), the client goes and the list shows what the
    // database holds.
    const auto finish = [&] {
        api.reset();
        const BusyCursor busy;
        Q_Monitoramento->close();
        Q_Monitoramento->open();
        AtualizaHintMonitoramento();
    };
    try {
        {
            const BusyCursor busy;
            api = std::make_unique<tNicePlanetAPI>(&database());
            Q_Monitoramento->close();
            Q_Monitoramento->open();
            Q_Parametro_Compra->close();
            Q_Parametro_Compra->open();
        }
        Query *list = Q_Monitoramento;
        const QString car = row->fieldByName(QStringLiteral("NUMERO_CAR"))->asString();
        const QString unidade =
            hasRow(Q_Parametro_Compra)
                ? Q_Parametro_Compra->fieldByName(QStringLiteral("NICEPLANET_CODIGO_UNIDADE"))
                      ->asString()
                : QString();
        const QString propriedade =
            row->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->asString();

        // The newest request decides; an empty code reads as 0, still open.
        list->first();
        const qlonglong state =
            hasRow(list) ? list->fieldByName(QStringLiteral("situacao_solicitacao"))->asInteger()
                         : -1;
        const bool open = state == 0 || state == 1;
        if (open) {
            const TMonitoramento m = api->obterMonitoramento(
                car, unidade, QStringLiteral("0"),
                list->fieldByName(QStringLiteral("id_solicitacao"))->asString(), true,
                QStringLiteral("0"), QStringLiteral(" "), propriedade);
            if (!m.idSolicitacao.isEmpty()) {
                const BusyCursor busy;
                list->edit();
                putConsultation(list, m);
                list->post();
            }
        } else {
            TF_OrdemCompraDetalhePrioridadeMonitoramento *dialog = m_priority;
            dialog->setPriorityItem(0);
            dialog->showModal();
            if (!dialog->vConfirmaSolicitacao)
                throw Abort();
            const TMonitoramento m = api->obterMonitoramento(
                car, unidade, QStringLiteral("0"), QString(), true, dialog->prioridade(),
                dialog->edtObservacao->toPlainText(), propriedade);
            if (!m.status_solicitacao.isEmpty() && m.idSolicitacao != QLatin1String("0")) {
                const BusyCursor busy;
                list->append();
                putNewRequest(list, m);
                list->post();
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
