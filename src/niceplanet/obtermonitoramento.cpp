#include "niceplanet/niceplanetapi.h"
#include "niceplanet/niceplanetapi_p.h"
#include "niceplanet/niceplanetjson.h"
#include "platform/app/dialogs.h"
#include "platform/error.h"
#include "platform/net/httpexchange.h"

#include <array>

using namespace niceplanet;

namespace {

// The words of a status code "0".."3"; any other code has none.
QString wordsFor(const QString &codigo, const std::array<const char *, 4> &lista)
{
    bool ok = false;
    const int i = codigo.toInt(&ok);
    return ok && codigo == QString::number(i) && i >= 0 && i < int(lista.size())
               ? QString::fromUtf8(lista[size_t(i)])
               : QString();
}

QString requestWords(const QString &codigo)
{
    return wordsFor(codigo, {"Em Aberto", "Em Análise", "Respondida", "Dados Insuficientes"});
}

QString monitoringWords(const QString &codigo)
{
    return wordsFor(codigo, {"Em Aberto", "Liberado", "Alerta", "Bloqueado"});
}

// A platform date by the date rule; a value that is not a date text gives no date.
QDateTime dateMember(const QJsonObject &o, const QString &nome)
{
    const QJsonValue v = o.value(nome);
    return v.isString() ? platformDate(v.toString()) : QDateTime();
}

// Fills the monitoring fields from the platform's record; every member is read by itself
// as text and one that is missing or unreadable stays empty.
void readMonitoring(const QJsonObject &o, TMonitoramento &m)
{
    const auto t = [&o](const char *nome) { return asText(o.value(QLatin1String(nome))); };
    m.status_monitoramento = t("situacao");
    m.monitoramento = t("id");
    m.bioma = t("biomas");
    m.latitude = t("latitude");
    m.longitude = t("longitude");
    m.coordenadas_alteradas = t("coordenadas_alteradas");
    m.tipo_monitoramento = t("tipo_monitoramento");
    m.data_monitoramento = dayMonthYear(t("data_monitoramento"));
    m.analista = t("analista");
    m.anotacoes = t("anotacoes");
    m.status = t("status");
    m.latitudeDecimal = t("latitudeDecimal");
    m.longitudeDecimal = t("longitudeDecimal");
    m.id_smba = t("id_smba");
    m.nao_teve_comercializacao = t("nao_teve_comercializacao");
    m.data_cadastro_partida = dayMonthYear(t("data_cadastro_partida"));
    m.user_alteracao_partida = t("user_alteracao_partida");
    m.blockChainHash = t("blockChainHash");
    m.analise_cartografica_complemento = t("analise_cartografica_complemento");
    m.analise_cartografica_parecer = t("analise_cartografica_parecer");
    m.pdf = withoutBackslashes(t("PDF"));
    m.parecer = t("parecer");
}

} // namespace

TMonitoramento tNicePlanetAPI::obterMonitoramento(const QString &car, const QString &unidade_origem,
                                                  const QString &id_ordem_compra_gado,
                                                  const QString &idSolicitacao, bool exibirMensagem,
                                                  const QString &prioridade,
                                                  const QString &observacao,
                                                  const QString &id_propriedade_rural)
{
    TMonitoramento m;
    TResultado log;
    const bool nova = idSolicitacao.isEmpty();
    const QString sucesso = QStringLiteral("Operação realizada com sucesso!");
    const QString enviadoConsulta = QStringLiteral("idSolicitacao: ") + idSolicitacao;
    const QString identificador = orderLogId(id_ordem_compra_gado);
    try {
        if (car.isEmpty()) {
            m.idSolicitacao.clear();
            m.status_servico =
                QStringLiteral("Monitoramento Propriedade Rural - CAR não Informado");
            throw Error(m.status_servico);
        }

        const TAutenticacao auth = autenticacao(id_ordem_compra_gado, kOrderPrefix);
        if (auth.token.isEmpty()) {
            m.idSolicitacao.clear();
            m.status_servico = auth.smessage;
            failWithoutToken(auth, log);
        }

        if (nova) {
            const TPropriedade propriedade =
                listarPropriedadeOffline(id_ordem_compra_gado, id_propriedade_rural);
            if (propriedade.idPropriedade.isEmpty()) {
                m.idSolicitacao.clear();
                m.status_servico = propriedade.status;
                throw Error(propriedade.status);
            }
            if (propriedade.pecuarista.idPecuarista.isEmpty()) {
                m.idSolicitacao.clear();
                m.status_servico =
                    QStringLiteral("Vínculo não localizado para a propriedade CAR ") + car;
                throw Error(m.status_servico);
            }

            buscarRecurso(QStringLiteral("solicitacao"));
            const QString corpo =
                jsonObjectText({{QStringLiteral("pecuarista"), propriedade.pecuarista.idPecuarista},
                                {QStringLiteral("propriedade"), propriedade.idPropriedade},
                                {QStringLiteral("unidade_origem"), unidade_origem},
                                {QStringLiteral("prioridade"), prioridade},
                                {QStringLiteral("observacoes"), observacao}});
            const net::HttpResponse envio =
                enviarJSON(FServicoHost, corpo, tMetodo::POST, auth.token);
            const QString resposta = answerText(envio);
            // Logged as sent and received whatever comes of reading the answer.
            log.jsonEnvio = corpo;
            log.jsonRetorno = resposta;

            const QJsonObject o = readObject(resposta, envio.error);
            if (isTrue(o, QStringLiteral("error"))) {
                m.smessage = refusalMessage(o);
                throw Error(m.smessage);
            }
            m.status_solicitacao = stringMember(o, QStringLiteral("status_solicitacao"));
            m.idSolicitacao = integerMember(o, QStringLiteral("insert_id"));
            m.data_solicitacao = dateMember(o, QStringLiteral("data_solicitacao"));
            m.data_conclusao = dateMember(o, QStringLiteral("data_conclusao"));
            m.status_servico = stringMember(o, QStringLiteral("status"));
        } else {
            const net::HttpResponse solicitacao =
                getRecord(QStringLiteral("solicitacao_consulta"), idSolicitacao, auth.token);
            log.jsonEnvio = enviadoConsulta;
            log.jsonRetorno = answerText(solicitacao);
            const QJsonArray solicitacoes = readList(log.jsonRetorno, solicitacao.error);
            if (solicitacoes.isEmpty() || !solicitacoes.at(0).isObject())
                throw Error(QStringLiteral("Solicitação de monitoramento ") + idSolicitacao +
                            QStringLiteral(" não localizada no SMGEO!"));
            const QJsonObject s = solicitacoes.at(0).toObject();
            m.status_servico = stringMember(s, QStringLiteral("status"));
            m.status_solicitacao = stringMember(s, QStringLiteral("status_solicitacao"));
            try {
                m.parecer = stringMember(s, QStringLiteral("parecer"));
            } catch (const Error &) {
                m.parecer.clear(); // an opinion that cannot be read is no opinion
            }
            m.data_conclusao = dateMember(s, QStringLiteral("data_conclusao"));

            m.idSolicitacao = idSolicitacao;
            log.mensagemRetorno = sucesso;
            log.situacaoIntegracao = QStringLiteral("Executada");
            if (FServicoIdRecurso != 0)
                gravarLog(enviadoConsulta, identificador, log, FServicoIdRecurso);

            const net::HttpResponse monitoramento =
                getRecord(QStringLiteral("monitoramento"), idSolicitacao, auth.token);
            log.jsonEnvio = enviadoConsulta;
            log.jsonRetorno = answerText(monitoramento);
            log.mensagemRetorno.clear();
            log.situacaoIntegracao.clear();
            const QJsonArray monitoramentos = readList(log.jsonRetorno, monitoramento.error);
            if (monitoramentos.isEmpty()) {
                m.status_monitoramento = QStringLiteral("0");
                throw Error(m.status_solicitacao == QLatin1String("3") && !m.parecer.isEmpty()
                                ? m.parecer
                                : QStringLiteral("Monitoramento não localizado!"));
            }
            readMonitoring(firstObject(monitoramentos), m);
            m.status_monitoramento_descricao = monitoringWords(m.status_monitoramento);
        }

        if (m.status_solicitacao.isEmpty())
            m.status_solicitacao = QStringLiteral("0");
        m.status_solicitacao_descricao = requestWords(m.status_solicitacao);
        log.mensagemRetorno = sucesso;
        log.situacaoIntegracao = QStringLiteral("Executada");
        if (exibirMensagem)
            Dialogs::information(sucesso);
    } catch (const std::exception &e) {
        const QString mensagem = errorMessage(e);
        m.status_servico = mensagem;
        m.smessage = mensagem;
        m.status_monitoramento = QStringLiteral("0");
        if (nova)
            m.status_solicitacao = QStringLiteral("3");
        log.situacaoIntegracao = QStringLiteral("Falha");
        log.mensagemRetorno = mensagem;
        if (exibirMensagem)
            Dialogs::warning(mensagem);
    }

    if (FServicoIdRecurso != 0)
        gravarLog(m.idSolicitacao.isEmpty() ? logKey(kOrderPrefix, id_ordem_compra_gado)
                                            : QStringLiteral("idSolicitacao: ") + m.idSolicitacao,
                  identificador, log, FServicoIdRecurso);
    return m;
}
