/*
 * Finds the platform's ids of ranchers and properties, either by asking the platform or from the
 * ids held on the ERP side. An online search gets a token, selects a resource, makes its exchange,
 * interprets the answer and writes a log record. Selecting a resource changes FServicoHost and
 * FServicoIdRecurso, which the exchange and the log then read, so these steps must not be
 * interleaved with those of another search. The property search is the largest: it reads the
 * property, then runs the rancher search, and falls back on the platform's links when that yields
 * no id.
 */
#include "niceplanet/niceplanetapi.h"

#include "niceplanet/dmmorvantaapi.h"
#include "niceplanet/niceplanetapi_p.h"
#include "niceplanet/niceplanetjson.h"
#include "platform/error.h"
#include "platform/net/httpexchange.h"

// The list operations: what the platform, or the ERP's own record of the platform's ids, knows
// of a rancher or a property. The online ones throw Error when the platform's answer cannot be
// read.

using namespace niceplanet;

namespace {

// The platform says "false" where it found nothing.
bool isFalse(const QString &resposta)
{
    // The whole answer must be the word, in any case and with blanks around it: " False " matches,
    // [false] does not.
    return resposta.trimmed().toUpper() == QLatin1String("FALSE");
}

} // namespace

// An empty idPecuarista means no rancher was found. A missing CPF, a refused authentication and an
// answer with a message explain themselves in status; an answer that finds nothing leaves status
// empty and is described only in the log.
TPecuarista tNicePlanetAPI::listarPecuarista(const QString &cpf,
                                             const QString &id_ordem_compra_gado)
{
    TPecuarista p;
    // Checked first, so that a missing CPF costs no authentication and no exchange.
    if (cpf.isEmpty()) {
        p.status = QStringLiteral("CPF não Informado");
        return p;
    }
    const TAutenticacao auth = autenticacao(id_ordem_compra_gado, kOrderPrefix);
    if (auth.token.isEmpty()) {
        p.status = auth.smessage;
        return p;
    }
    // Sets the address used just below and the resource id that gravarLog still needs at the end
    // of the method.
    buscarRecurso(QStringLiteral("pecuarista"));
    const QString corpo = jsonObjectText({{QStringLiteral("cpf"), cpf}});
    const net::HttpResponse envio = enviarJSON(FServicoHost, corpo, tMetodo::POST, auth.token);
    const QString resposta = answerText(envio);

    TResultado log;
    // Shared by the two ways the platform reports no match, the bare word false and an empty list.
    const auto naoLocalizado = [&log] {
        log.situacaoIntegracao = QStringLiteral("Falha na Execução");
        log.mensagemRetorno = QStringLiteral("Pecuarista não localizado!");
    };
    // Must come before readJson: the bare word is neither an object nor a list, and would end in
    // an exception instead of a logged "not found".
    if (isFalse(resposta)) {
        naoLocalizado();
    } else {
        const QJsonDocument doc = readJson(resposta, envio.error);
        // An object in place of the list carries the platform's message, which goes to the caller
        // with the CPF; the id stays empty.
        if (doc.isObject()) {
            p.status = QStringLiteral("Listar Pecuarista - ") +
                       stringMember(doc.object(), QStringLiteral("message")) +
                       QStringLiteral(" - CPF: ") + cpf;
            log.situacaoIntegracao = QStringLiteral("Falha na Execução");
        } else if (!doc.isArray()) {
            throw Error(QStringLiteral("Resposta do SMGEO não é uma lista JSON."));
        } else if (doc.array().isEmpty()) {
            naoLocalizado();
        } else {
            const QJsonObject primeiro = firstObject(doc.array());
            p.idPecuarista = stringMember(primeiro, QStringLiteral("id"));
            p.status = stringMember(primeiro, QStringLiteral("status"));
            log.situacaoIntegracao = QStringLiteral("Executada");
        }
    }
    log.jsonEnvio = corpo;
    log.jsonRetorno = resposta;
    // Reached only when the answer could be interpreted; an exception from the reading above
    // leaves the method before this record is written.
    gravarLog(logKey(kOrderPrefix, id_ordem_compra_gado), orderLogId(id_ordem_compra_gado), log,
              FServicoIdRecurso);
    return p;
}

// A token passed in spares the authentication for the property and link exchanges;
// listarPecuarista still obtains its own. When readProperty throws, no rancher is searched for.
TPropriedade tNicePlanetAPI::listarPropriedade(const QString &car,
                                               const QString &id_ordem_compra_gado,
                                               const QString &tokenMonitoramento)
{
    TPropriedade r;
    QString token = tokenMonitoramento;
    if (token.isEmpty()) {
        const TAutenticacao auth = autenticacao(id_ordem_compra_gado, kOrderPrefix);
        token = auth.token;
        if (token.isEmpty()) {
            r.status = auth.smessage;
            return r;
        }
    }
    const QString chave = logKey(kOrderPrefix, id_ordem_compra_gado);
    const QString identificador = orderLogId(id_ordem_compra_gado);
    // Comes first because the link search below needs the idPropriedade it stores in r.
    readProperty(car, token, chave, identificador, r);
    // The rancher by the owner's CPF; when the platform does not know it there, by the link it
    // keeps between the property and its rancher.
    r.pecuarista =
        listarPecuarista(FDMMorvantaAPI->ownerCpf(car, id_ordem_compra_gado), id_ordem_compra_gado);
    // Only the id is replaced. The status still tells how the search by CPF ended, for example
    // "CPF não Informado" beside an id found through the link.
    if (r.pecuarista.idPecuarista.isEmpty())
        r.pecuarista.idPecuarista = linkedRancher(r.idPropriedade, token, chave, identificador);
    return r;
}

// Unlike a rancher, a property that is not found is an error: the word false and an empty list
// throw the same message, and the log record is written only after a property was read. Of several
// properties the first is taken.
void tNicePlanetAPI::readProperty(const QString &car, const QString &token, const QString &chave,
                                  const QString &identificador, TPropriedade &r)
{
    buscarRecurso(QStringLiteral("propriedade"));
    const QString corpo = jsonObjectText({{QStringLiteral("car"), car}});
    const net::HttpResponse envio = enviarJSON(FServicoHost, corpo, tMetodo::POST, token);
    const QString resposta = answerText(envio);
    r.jsonEnvio = corpo;
    r.jsonRetorno = resposta;
    const QString naoEncontrada = QStringLiteral("Propriedade não encontrada para o car ") + car +
                                  QStringLiteral("! Por forvor verifique");
    if (isFalse(resposta))
        throw Error(naoEncontrada);
    const QJsonArray lista = readList(resposta, envio.error);
    if (lista.isEmpty())
        throw Error(naoEncontrada);
    const QJsonObject primeiro = firstObject(lista);
    r.idPropriedade = stringMember(primeiro, QStringLiteral("id"));
    r.status = stringMember(primeiro, QStringLiteral("status"));
    TResultado log;
    log.jsonEnvio = corpo;
    log.jsonRetorno = resposta;
    log.situacaoIntegracao = QStringLiteral("Executada");
    gravarLog(chave, identificador, log, FServicoIdRecurso);
}

QString tNicePlanetAPI::linkedRancher(const QString &idPropriedade, const QString &token,
                                      const QString &chave, const QString &identificador)
{
    const net::HttpResponse envio = getRecord(QStringLiteral("vinculos"), idPropriedade, token);
    const QString vinculos = answerText(envio);
    QString idPecuarista;
    TResultado log;
    // A GET has no body, so the log shows the path part that was asked for.
    log.jsonEnvio = u'/' + idPropriedade;
    log.jsonRetorno = vinculos;
    // No answer at all is tolerated here: it is logged as a failure and gives an empty id. An
    // answer that arrived but is not a list throws.
    if (!vinculos.isEmpty()) {
        for (const QJsonValue &v : readList(vinculos, envio.error)) {
            if (!v.isObject())
                continue;
            const QJsonObject vinculo = v.toObject();
            // The first link of this property wins. For id "9", the links 7 to 3 and 9 to 5 give
            // the rancher "5". A list without a match gives an empty id and still counts as
            // executed.
            if (stringMember(vinculo, QStringLiteral("propriedade")) == idPropriedade) {
                idPecuarista = stringMember(vinculo, QStringLiteral("pecuarista"));
                break;
            }
        }
        log.situacaoIntegracao = QStringLiteral("Executada");
    } else {
        log.situacaoIntegracao = QStringLiteral("Falha na Execução");
    }
    gravarLog(chave, identificador, log, FServicoIdRecurso);
    return idPecuarista;
}

// Needs no token and writes no log record here; status is filled only when no id is held.
TPecuarista tNicePlanetAPI::listarPecuaristaOffline(const QString &id_ordem_compra_gado,
                                                    const QString &id_propriedade_rural)
{
    TPecuarista p;
    if (const std::optional<QString> id =
            FDMMorvantaAPI->integratedRancher(id_ordem_compra_gado, id_propriedade_rural))
        p.idPecuarista = *id;
    else
        p.status = QStringLiteral("Pecuarista não encontrado para este domínio!");
    return p;
}

TPropriedade tNicePlanetAPI::listarPropriedadeOffline(const QString &id_ordem_compra_gado,
                                                      const QString &id_propriedade_rural)
{
    TPropriedade r;
    if (const std::optional<TDMMorvantaAPI::IntegratedProperty> integrada =
            FDMMorvantaAPI->integratedProperty(id_ordem_compra_gado, id_propriedade_rural)) {
        r.idPropriedade = integrada->idPropriedade;
        r.idVinculo = integrada->idVinculo;
    } else {
        r.status = QStringLiteral("Propriedade Rural não encontrado para este domínio!");
    }
    // Asked for even when the property is unknown, so the rancher's id and the property's error
    // text can come back together.
    r.pecuarista = listarPecuaristaOffline(id_ordem_compra_gado, id_propriedade_rural);
    return r;
}
