/*
 * Sends new and changed records to the platform and reduces its differing answers to one id,
 * status and url. Each public operation is a single call: it passes its constant Operation to
 * execute and converts the common Record with resultAs. execute checks the body, authenticates,
 * selects the resource, sends, reads the answer by the operation's rule and logs the outcome; a
 * failure on the way becomes the status of a record without an id. A new operation therefore needs
 * a constant and a short method, and a new kind of answer needs another Reading with its case in
 * execute.
 */
#include "niceplanet/niceplanetapi.h"

#include "niceplanet/niceplanetapi_p.h"
#include "niceplanet/niceplanetjson.h"
#include "platform/error.h"
#include "platform/net/httpexchange.h"

#include <type_traits>

// The insert and change operations: one exchange each, read by a rule of the operation, one
// log record each; failures come back in the result record.

using namespace niceplanet;

namespace niceplanet {

// How the members of the insert and change family differ.
struct Operation
{
    enum Reading {
        Record,    // insert_id, or the existing record in "dados"
        RecordCut, // cut after the last "}", then insert_id
        File,      // insert_id and url, at the top or inside "dados"
        Change,    // only "error" is read
        ChangeCut, // cut after the last "}", then as Change
    };
    // Used twice, for the authentication and for the log key, so both carry the same prefix.
    const char *logPrefix;
    // The name buscarRecurso looks up to find the address.
    const char *resource;
    tMetodo method;
    bool multipart;
    Reading reading;
    // Put before the caller's key to form the log identifier: "Pecuarista - " and "57" give
    // "Pecuarista - 57".
    const char *logLabel;

    // Tells whether the answer brings an id of its own; a further change reading must be added
    // here, or its result would have no id.
    bool isChange() const { return reading == Change || reading == ChangeCut; }
};

} // namespace niceplanet

namespace {

// The insert and change family, member by member: log prefix, resource, method, upload or
// JSON, how the answer is read, log identifier.
const Operation kInsertRancher{"PEC", "pecuarista_novo", tMetodo::POST,
                               false, Operation::Record, "Pecuarista - "};
// Changes use PUT and take nothing but the error flag from the answer.
const Operation kChangeRancher{"PEC", "pecuarista_editar", tMetodo::PUT,
                               false, Operation::Change,   "Pecuarista - "};
const Operation kInsertProperty{"PRO", "propriedade_nova", tMetodo::POST,
                                false, Operation::Record,  "Propriedade - "};
const Operation kChangeProperty{"PRO", "propriedade_editar", tMetodo::PUT,
                                false, Operation::Change,    "Propriedade - "};
const Operation kInsertLink{"VCL", "vinculo_novo",    tMetodo::POST,
                            false, Operation::Record, "Vinculo - "};
const Operation kChangeLink{"VCL", "vinculo_editar",  tMetodo::PUT,
                            false, Operation::Change, "Vinculo - "};
// The uploads are the two file inserts; their answer brings a url besides the id.
const Operation kInsertRancherFile{"APC", "pecuarista_files_novo", tMetodo::POST,
                                   true,  Operation::File,         "Arquivo Pecuarista - "};
// A change of a file record is sent as a JSON body, not as a form.
const Operation kChangeRancherFile{"APC", "pecuarista_files_editar", tMetodo::PUT,
                                   false, Operation::Change,         "Arquivo Pecuarista - "};
const Operation kInsertPropertyFile{"APR", "propriedade_files_novo", tMetodo::POST,
                                    true,  Operation::File,          "Arquivo Propriedade - "};
const Operation kChangePropertyFile{"APR", "propriedade_files_editar", tMetodo::PUT,
                                    false, Operation::Change,          "Arquivo Proprietario - "};
// For this resource and the GTA one, text after the JSON object in the answer is tolerated by
// cutting it off before parsing.
const Operation kInsertNFe{"NFe", "nfe_nova", tMetodo::POST, false, Operation::RecordCut, "NFe - "};
const Operation kChangeNFe{"NFe", "nfe_editar",         tMetodo::PUT,
                           false, Operation::ChangeCut, "NFe - "};
const Operation kInsertGTA{"GTA", "gta_nova", tMetodo::POST, false, Operation::RecordCut, "GTA - "};

} // namespace

// Runs one operation from body to log record. `chave` names the record in the authentication and
// the log and is not added to the body. Failures inside the try come back as an empty id with the
// message in status, so callers test the id.
tNicePlanetAPI::Record tNicePlanetAPI::execute(const Operation &op, const QString &chave,
                                               const QString &jsonEnvio, QString &jsonRetorno)
{
    const QString prefixo = QString::fromLatin1(op.logPrefix);
    Record r;
    TResultado log;
    // The answer to a change holds no id, so the caller's key is returned: key "57" gives id "57"
    // on success and an empty id after a failure.
    if (op.isChange())
        r.id = chave;
    try {
        // Stops before the authentication, so an empty body causes no exchange.
        if (jsonEnvio.isEmpty())
            throw Error(QStringLiteral("JSON de Envio está vazio."));
        const TAutenticacao auth = autenticacao(chave, prefixo);
        // Puts the refused exchange into `log` before it throws, so the catch block finds an
        // answer there and keeps it.
        if (auth.token.isEmpty())
            failWithoutToken(auth, log);
        if (!chave.isEmpty()) {
            // Sets FServicoHost for the exchange and FServicoIdRecurso for the log record at the
            // end.
            buscarRecurso(QString::fromLatin1(op.resource));
            const net::HttpResponse envio =
                op.multipart ? enviarMultipart(FServicoHost, jsonEnvio, op.method, auth.token)
                             : enviarJSON(FServicoHost, jsonEnvio, op.method, auth.token);
            const QString resposta = answerText(envio);
            // Stored before it is read, so that a refused or unreadable answer still reaches the
            // log and the caller.
            log.jsonRetorno = resposta;

            QString lido = resposta;
            if (op.reading == Operation::RecordCut || op.reading == Operation::ChangeCut) {
                lido = cutAfterLastBrace(resposta);
                // An answer with text but no brace gets its own message. An empty one passes on to
                // readObject, which reports why the exchange gave nothing.
                if (lido.isEmpty() && !resposta.isEmpty())
                    throw Error(QStringLiteral("Resposta do SMGEO não contém um objeto JSON."));
            }
            const QJsonObject o = readObject(lido, envio.error);
            // A missing or null "error" counts as no error; a value that is not a boolean throws.
            const bool erro = isTrue(o, QStringLiteral("error"));
            const bool temDados = o.contains(QStringLiteral("dados"));
            switch (op.reading) {
            // "dados" outweighs the error flag: {"error":true,"dados":[{"id":"12","status":"A"}]}
            // succeeds with id "12" and status "A". Only an error without "dados" is a refusal.
            case Operation::Record:
                if (erro && !temDados)
                    throw Error(refusalMessage(o));
                if (temDados) {
                    // The platform has the record already: its id and status are the answer.
                    const QJsonValue dados = o.value(QStringLiteral("dados"));
                    if (!dados.isArray() || dados.toArray().isEmpty())
                        throw Error(QStringLiteral("Resposta do SMGEO: \"dados\" sem registro."));
                    const QJsonObject existente = firstObject(dados.toArray());
                    r.id = stringMember(existente, QStringLiteral("id"));
                    r.status = stringMember(existente, QStringLiteral("status"));
                } else {
                    // A new record comes with a number, so 57 becomes "57"; a missing or quoted
                    // insert_id throws. The status stays empty.
                    r.id = integerMember(o, QStringLiteral("insert_id"));
                }
                break;
            case Operation::RecordCut:
                if (erro)
                    throw Error(refusalMessage(o));
                r.id = integerMember(o, QStringLiteral("insert_id"));
                break;
            // Here the error flag always refuses, and "dados" is an object that replaces the outer
            // one as the source of id and url, not a list of existing records.
            case Operation::File: {
                if (erro)
                    throw Error(refusalMessage(o));
                QJsonObject origem = o;
                if (temDados) {
                    const QJsonValue dados = o.value(QStringLiteral("dados"));
                    if (!dados.isObject())
                        throw Error(
                            QStringLiteral("Resposta do SMGEO: \"dados\" não é um objeto."));
                    origem = dados.toObject();
                }
                r.id = integerMember(origem, QStringLiteral("insert_id"));
                // A missing url gives empty text and is no failure.
                r.url = withoutBackslashes(stringMember(origem, QStringLiteral("url")));
                break;
            }
            // Nothing is copied from the answer: without an error, the id set at the start stands.
            case Operation::Change:
            case Operation::ChangeCut:
                if (erro)
                    throw Error(refusalMessage(o));
                break;
            }
        }
        log.jsonEnvio = jsonEnvio;
        log.mensagemRetorno = QStringLiteral("Operação realizada com sucesso!");
        log.situacaoIntegracao = QStringLiteral("Executada");
    } catch (const std::exception &e) {
        const QString mensagem = errorMessage(e);
        // The id may be filled already, with the key of a change or with an insert_id read just
        // before a faulty url, and must not pass for a success.
        r.id.clear();
        r.url.clear();
        r.status = mensagem;
        log.situacaoIntegracao = QStringLiteral("Falha");
        log.mensagemRetorno = mensagem;
        // Only when no answer is held, so that the platform's own text is not overwritten by ours.
        if (log.jsonRetorno.isEmpty())
            log.jsonRetorno = jsonObjectText({{QStringLiteral("Erro"), mensagem}});
    }
    // Set on both paths, so the caller gets the same text that goes into the log.
    jsonRetorno = log.jsonRetorno;
    // The log record belongs to a resource, so nothing is logged while the id is 0, its initial
    // value. After a failure before buscarRecurso, the value is the one that was current until
    // then.
    if (FServicoIdRecurso != 0)
        gravarLog(logKey(prefixo, chave), QString::fromUtf8(op.logLabel) + chave, log,
                  FServicoIdRecurso);
    return r;
}

// Relies on member order: the braces fill id, url, status or id, status by position, and as all
// are QString, reordering a result struct would swap values without a compile error. TPropriedade
// has other members in between and is filled by name. if constexpr is required, since three values
// do not fit the two-member records.
template <class T> T tNicePlanetAPI::resultAs(const Record &r)
{
    if constexpr (std::is_same_v<T, TArquivo>) {
        return {r.id, r.url, r.status};
    } else if constexpr (std::is_same_v<T, TPropriedade>) {
        TPropriedade p;
        p.idPropriedade = r.id;
        p.status = r.status;
        return p;
    } else {
        return {r.id, r.status};
    }
}

// The key given identifies the record on the caller's side; the id returned is the one the
// platform assigned or already had.
TPecuarista tNicePlanetAPI::inserirPecuarista(const QString &idPecuarista, const QString &jsonEnvio,
                                              QString &jsonRetorno)
{
    return resultAs<TPecuarista>(execute(kInsertRancher, idPecuarista, jsonEnvio, jsonRetorno));
}

// On success the id returned is the key passed in, as with the other change operations.
TPecuarista tNicePlanetAPI::alterarPecuarista(const QString &idPecuarista, const QString &jsonEnvio,
                                              QString &jsonRetorno)
{
    return resultAs<TPecuarista>(execute(kChangeRancher, idPecuarista, jsonEnvio, jsonRetorno));
}

// Only idPropriedade and status are filled. The answer comes back through the parameter
// jsonRetorno, not through the member of that name.
TPropriedade tNicePlanetAPI::inserirPropriedade(const QString &idPropriedade,
                                                const QString &jsonEnvio, QString &jsonRetorno)
{
    return resultAs<TPropriedade>(execute(kInsertProperty, idPropriedade, jsonEnvio, jsonRetorno));
}

TPropriedade tNicePlanetAPI::alterarPropriedade(const QString &idPropriedade,
                                                const QString &jsonEnvio, QString &jsonRetorno)
{
    return resultAs<TPropriedade>(execute(kChangeProperty, idPropriedade, jsonEnvio, jsonRetorno));
}

TVinculo tNicePlanetAPI::inserirVinculo(const QString &idVinculo, const QString &jsonEnvio,
                                        QString &jsonRetorno)
{
    return resultAs<TVinculo>(execute(kInsertLink, idVinculo, jsonEnvio, jsonRetorno));
}

TVinculo tNicePlanetAPI::alterarVinculo(const QString &idVinculo, const QString &jsonEnvio,
                                        QString &jsonRetorno)
{
    return resultAs<TVinculo>(execute(kChangeLink, idVinculo, jsonEnvio, jsonRetorno));
}

// The one result type with a url, which is filled by the two inserts of files.
TArquivo tNicePlanetAPI::inserirArquivoPecuarista(const QString &idArquivo,
                                                  const QString &jsonEnvio, QString &jsonRetorno)
{
    return resultAs<TArquivo>(execute(kInsertRancherFile, idArquivo, jsonEnvio, jsonRetorno));
}

// The url stays empty, because a change reads none.
TArquivo tNicePlanetAPI::alterarArquivoPecuarista(const QString &idArquivo,
                                                  const QString &jsonEnvio, QString &jsonRetorno)
{
    return resultAs<TArquivo>(execute(kChangeRancherFile, idArquivo, jsonEnvio, jsonRetorno));
}

TArquivo tNicePlanetAPI::inserirArquivoPropriedade(const QString &idArquivo,
                                                   const QString &jsonEnvio, QString &jsonRetorno)
{
    return resultAs<TArquivo>(execute(kInsertPropertyFile, idArquivo, jsonEnvio, jsonRetorno));
}

TArquivo tNicePlanetAPI::alterarArquivoPropriedade(const QString &idArquivo,
                                                   const QString &jsonEnvio, QString &jsonRetorno)
{
    return resultAs<TArquivo>(execute(kChangePropertyFile, idArquivo, jsonEnvio, jsonRetorno));
}

// A refusal always fails here: unlike the rancher, property and link inserts, this rule does not
// look for an existing record in "dados".
TNFe tNicePlanetAPI::inserirNFe(const QString &idNFe, const QString &jsonEnvio,
                                QString &jsonRetorno)
{
    return resultAs<TNFe>(execute(kInsertNFe, idNFe, jsonEnvio, jsonRetorno));
}

// The answer is cut after its last brace as for the insert, then only its error flag counts.
TNFe tNicePlanetAPI::alterarNFe(const QString &idNFE, const QString &jsonEnvio,
                                QString &jsonRetorno)
{
    return resultAs<TNFe>(execute(kChangeNFe, idNFE, jsonEnvio, jsonRetorno));
}

// Read by the same rule as inserirNFe, so the answer must hold a numeric insert_id.
TGTA tNicePlanetAPI::inserirGTA(const QString &idGTA, const QString &jsonEnvio,
                                QString &jsonRetorno)
{
    return resultAs<TGTA>(execute(kInsertGTA, idGTA, jsonEnvio, jsonRetorno));
}
