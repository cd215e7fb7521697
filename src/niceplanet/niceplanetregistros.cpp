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
struct Operacao
{
    enum Leitura {
        Registro,         // insert_id, or the existing record in "dados"
        RegistroCortado,  // cut after the last "}", then insert_id
        Arquivo,          // insert_id and url, at the top or inside "dados"
        Alteracao,        // only "error" is read
        AlteracaoCortada, // cut after the last "}", then as Alteracao
    };
    const char *prefixo;
    const char *recurso;
    tMetodo metodo;
    bool multipart;
    Leitura leitura;
    const char *identificador;

    bool alteracao() const { return leitura == Alteracao || leitura == AlteracaoCortada; }
};

} // namespace niceplanet

namespace {

// The insert and change family, member by member: log prefix, resource, method, upload or
// JSON, how the answer is read, log identifier.
const Operacao kInserirPecuarista{"PEC", "pecuarista_novo",  tMetodo::POST,
                                  false, Operacao::Registro, "Pecuarista - "};
const Operacao kAlterarPecuarista{"PEC", "pecuarista_editar", tMetodo::PUT,
                                  false, Operacao::Alteracao, "Pecuarista - "};
const Operacao kInserirPropriedade{"PRO", "propriedade_nova", tMetodo::POST,
                                   false, Operacao::Registro, "Propriedade - "};
const Operacao kAlterarPropriedade{"PRO", "propriedade_editar", tMetodo::PUT,
                                   false, Operacao::Alteracao,  "Propriedade - "};
const Operacao kInserirVinculo{"VCL", "vinculo_novo",     tMetodo::POST,
                               false, Operacao::Registro, "Vinculo - "};
const Operacao kAlterarVinculo{"VCL", "vinculo_editar",    tMetodo::PUT,
                               false, Operacao::Alteracao, "Vinculo - "};
const Operacao kInserirArquivoPecuarista{"APC", "pecuarista_files_novo", tMetodo::POST,
                                         true,  Operacao::Arquivo,       "Arquivo Pecuarista - "};
const Operacao kAlterarArquivoPecuarista{"APC", "pecuarista_files_editar", tMetodo::PUT,
                                         false, Operacao::Alteracao,       "Arquivo Pecuarista - "};
const Operacao kInserirArquivoPropriedade{
    "APR", "propriedade_files_novo", tMetodo::POST,
    true,  Operacao::Arquivo,        "Arquivo Propriedade - "};
const Operacao kAlterarArquivoPropriedade{
    "APR", "propriedade_files_editar", tMetodo::PUT,
    false, Operacao::Alteracao,        "Arquivo Proprietario - "};
const Operacao kInserirNFe{"NFe",   "nfe_nova", tMetodo::POST, false, Operacao::RegistroCortado,
                           "NFe - "};
const Operacao kAlterarNFe{"NFe",   "nfe_editar", tMetodo::PUT, false, Operacao::AlteracaoCortada,
                           "NFe - "};
const Operacao kInserirGTA{"GTA",   "gta_nova", tMetodo::POST, false, Operacao::RegistroCortado,
                           "GTA - "};

} // namespace

tNicePlanetAPI::Registro tNicePlanetAPI::executar(const Operacao &op, const QString &chave,
                                                  const QString &jsonEnvio, QString &jsonRetorno)
{
    const QString prefixo = QString::fromLatin1(op.prefixo);
    Registro r;
    TResultado log;
    if (op.alteracao())
        r.id = chave;
    try {
        if (jsonEnvio.isEmpty())
            throw Error(QStringLiteral("JSON de Envio está vazio."));
        const TAutenticacao auth = autenticacao(chave, prefixo);
        if (auth.token.isEmpty())
            falharSemToken(auth, log);
        if (!chave.isEmpty()) {
            buscarRecurso(QString::fromLatin1(op.recurso));
            const net::HttpResponse envio =
                op.multipart ? enviarMultipart(FServicoHost, jsonEnvio, op.metodo, auth.token)
                             : enviarJSON(FServicoHost, jsonEnvio, op.metodo, auth.token);
            const QString resposta = textoResposta(envio);
            log.jsonRetorno = resposta;

            QString lido = resposta;
            if (op.leitura == Operacao::RegistroCortado ||
                op.leitura == Operacao::AlteracaoCortada) {
                lido = cortarAposUltimaChave(resposta);
                if (lido.isEmpty() && !resposta.isEmpty())
                    throw Error(QStringLiteral("Resposta do SMGEO não contém um objeto JSON."));
            }
            const QJsonObject o = lerObjeto(lido, envio.error);
            const bool erro = verdadeiro(o, QStringLiteral("error"));
            const bool temDados = o.contains(QStringLiteral("dados"));
            switch (op.leitura) {
            case Operacao::Registro:
                if (erro && !temDados)
                    throw Error(mensagemRecusa(o));
                if (temDados) {
                    // The platform has the record already: its id and status are the answer.
                    const QJsonValue dados = o.value(QStringLiteral("dados"));
                    if (!dados.isArray() || dados.toArray().isEmpty())
                        throw Error(QStringLiteral("Resposta do SMGEO: \"dados\" sem registro."));
                    const QJsonObject existente = primeiroObjeto(dados.toArray());
                    r.id = texto(existente, QStringLiteral("id"));
                    r.status = texto(existente, QStringLiteral("status"));
                } else {
                    r.id = inteiro(o, QStringLiteral("insert_id"));
                }
                break;
            case Operacao::RegistroCortado:
                if (erro)
                    throw Error(mensagemRecusa(o));
                r.id = inteiro(o, QStringLiteral("insert_id"));
                break;
            case Operacao::Arquivo: {
                if (erro)
                    throw Error(mensagemRecusa(o));
                QJsonObject origem = o;
                if (temDados) {
                    const QJsonValue dados = o.value(QStringLiteral("dados"));
                    if (!dados.isObject())
                        throw Error(
                            QStringLiteral("Resposta do SMGEO: \"dados\" não é um objeto."));
                    origem = dados.toObject();
                }
                r.id = inteiro(origem, QStringLiteral("insert_id"));
                r.url = semBarraInvertida(texto(origem, QStringLiteral("url")));
                break;
            }
            case Operacao::Alteracao:
            case Operacao::AlteracaoCortada:
                if (erro)
                    throw Error(mensagemRecusa(o));
                break;
            }
        }
        log.jsonEnvio = jsonEnvio;
        log.mensagemRetorno = QStringLiteral("Operação realizada com sucesso!");
        log.situacaoIntegracao = QStringLiteral("Executada");
    } catch (const std::exception &e) {
        const QString mensagem = errorMessage(e);
        r.id.clear();
        r.url.clear();
        r.status = mensagem;
        log.situacaoIntegracao = QStringLiteral("Falha");
        log.mensagemRetorno = mensagem;
        if (log.jsonRetorno.isEmpty())
            log.jsonRetorno = objetoJson({{QStringLiteral("Erro"), mensagem}});
    }
    jsonRetorno = log.jsonRetorno;
    if (FServicoIdRecurso != 0)
        gravarLog(chaveLog(prefixo, chave), QString::fromUtf8(op.identificador) + chave, log,
                  FServicoIdRecurso);
    return r;
}

template <class T> T tNicePlanetAPI::como(const Registro &r)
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

TPecuarista tNicePlanetAPI::inserirPecuarista(const QString &idPecuarista, const QString &jsonEnvio,
                                              QString &jsonRetorno)
{
    return como<TPecuarista>(executar(kInserirPecuarista, idPecuarista, jsonEnvio, jsonRetorno));
}

TPecuarista tNicePlanetAPI::alterarPecuarista(const QString &idPecuarista, const QString &jsonEnvio,
                                              QString &jsonRetorno)
{
    return como<TPecuarista>(executar(kAlterarPecuarista, idPecuarista, jsonEnvio, jsonRetorno));
}

TPropriedade tNicePlanetAPI::inserirPropriedade(const QString &idPropriedade,
                                                const QString &jsonEnvio, QString &jsonRetorno)
{
    return como<TPropriedade>(executar(kInserirPropriedade, idPropriedade, jsonEnvio, jsonRetorno));
}

TPropriedade tNicePlanetAPI::alterarPropriedade(const QString &idPropriedade,
                                                const QString &jsonEnvio, QString &jsonRetorno)
{
    return como<TPropriedade>(executar(kAlterarPropriedade, idPropriedade, jsonEnvio, jsonRetorno));
}

TVinculo tNicePlanetAPI::inserirVinculo(const QString &idVinculo, const QString &jsonEnvio,
                                        QString &jsonRetorno)
{
    return como<TVinculo>(executar(kInserirVinculo, idVinculo, jsonEnvio, jsonRetorno));
}

TVinculo tNicePlanetAPI::alterarVinculo(const QString &idVinculo, const QString &jsonEnvio,
                                        QString &jsonRetorno)
{
    return como<TVinculo>(executar(kAlterarVinculo, idVinculo, jsonEnvio, jsonRetorno));
}

TArquivo tNicePlanetAPI::inserirArquivoPecuarista(const QString &idArquivo,
                                                  const QString &jsonEnvio, QString &jsonRetorno)
{
    return como<TArquivo>(executar(kInserirArquivoPecuarista, idArquivo, jsonEnvio, jsonRetorno));
}

TArquivo tNicePlanetAPI::alterarArquivoPecuarista(const QString &idArquivo,
                                                  const QString &jsonEnvio, QString &jsonRetorno)
{
    return como<TArquivo>(executar(kAlterarArquivoPecuarista, idArquivo, jsonEnvio, jsonRetorno));
}

TArquivo tNicePlanetAPI::inserirArquivoPropriedade(const QString &idArquivo,
                                                   const QString &jsonEnvio, QString &jsonRetorno)
{
    return como<TArquivo>(executar(kInserirArquivoPropriedade, idArquivo, jsonEnvio, jsonRetorno));
}

TArquivo tNicePlanetAPI::alterarArquivoPropriedade(const QString &idArquivo,
                                                   const QString &jsonEnvio, QString &jsonRetorno)
{
    return como<TArquivo>(executar(kAlterarArquivoPropriedade, idArquivo, jsonEnvio, jsonRetorno));
}

TNFe tNicePlanetAPI::inserirNFe(const QString &idNFe, const QString &jsonEnvio,
                                QString &jsonRetorno)
{
    return como<TNFe>(executar(kInserirNFe, idNFe, jsonEnvio, jsonRetorno));
}

TNFe tNicePlanetAPI::alterarNFe(const QString &idNFE, const QString &jsonEnvio,
                                QString &jsonRetorno)
{
    return como<TNFe>(executar(kAlterarNFe, idNFE, jsonEnvio, jsonRetorno));
}

TGTA tNicePlanetAPI::inserirGTA(const QString &idGTA, const QString &jsonEnvio,
                                QString &jsonRetorno)
{
    return como<TGTA>(executar(kInserirGTA, idGTA, jsonEnvio, jsonRetorno));
}
