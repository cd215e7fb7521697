#include "niceplanet/niceplanetapi.h"

#include "niceplanet/dmmorvantaapi.h"
#include "niceplanet/niceplanetapi_p.h"
#include "niceplanet/niceplanetjson_p.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/net/httpexchange.h"
#include "session/routines.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>
#include <QSqlQuery>
#include <type_traits>

using namespace niceplanet;

namespace niceplanet {

QString segmento(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString mensagemRecusa(const QJsonObject &resposta)
{
    const QString m = texto(resposta, QStringLiteral("message"));
    return m.isEmpty() ? QStringLiteral("O SMGEO recusou a operação sem informar o motivo.") : m;
}

QString mensagemSemToken(const TAutenticacao &a)
{
    return a.smessage.isEmpty() ? QStringLiteral("O SMGEO não enviou o token de acesso.")
                                : a.smessage;
}

void falharSemToken(const TAutenticacao &a, TResultado &log)
{
    log.jsonEnvio = a.jsonEnviado;
    log.jsonRetorno = a.jsonRetorno;
    throw Error(mensagemSemToken(a));
}

QJsonObject primeiroObjeto(const QJsonArray &lista)
{
    const QJsonValue v = lista.at(0);
    if (!v.isObject())
        throw Error(QStringLiteral("Resposta do SMGEO: a lista não traz um objeto."));
    return v.toObject();
}

QString chaveLog(const QString &prefixo, const QString &chave)
{
    return prefixo + u' ' + chave;
}

QString identificadorOrdem(const QString &id_ordem_compra_gado)
{
    return QStringLiteral("Ordem Compra Gado - ") + id_ordem_compra_gado;
}

} // namespace niceplanet

namespace {

const QString kMascaraSenha = QStringLiteral("******");

QByteArray nomeMetodo(tMetodo metodo)
{
    switch (metodo) {
    case tMetodo::GET:
        return "GET";
    case tMetodo::PUT:
        return "PUT";
    case tMetodo::POST:
        break;
    }
    return "POST";
}

// A name or file name inside a Content-Disposition header line.
QByteArray cabecalhoSeguro(const QString &s)
{
    QString t = s;
    t.replace(u'"', QStringLiteral("%22")).replace(u'\r', u' ').replace(u'\n', u' ');
    return t.toUtf8();
}

bool ehFalso(const QString &resposta)
{
    return resposta.trimmed().toUpper() == QLatin1String("FALSE");
}

} // namespace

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

tNicePlanetAPI::tNicePlanetAPI(Database *dataBase)
    : FDataBase(dataBase), FDMMorvantaAPI(std::make_unique<TDMMorvantaAPI>(dataBase))
{
    carregarApi(0);
    SQLBuscaRecurso = QStringLiteral(
        "SELECT R.ID_INTEGRACAO_RECURSO,        A.ID_INTEGRACAO_API,        R.NOME_RECURSO,    "
        "    R.STORED_PROCEDURE   FROM KOVAL_MAT.INTEGRACAO_RECURSO R,        "
        "KOVAL_MAT.INTEGRACAO_API A,        (SELECT MIN(P.NICEPLANET_ID_API) NICEPLANET_ID_API  "
        "         FROM KOVAL_PEC.PARAMETRO_ORDEM_COMPRA_GADO P) P  WHERE R.ID_INTEGRACAO_API = "
        "A.ID_INTEGRACAO_API    AND NVL(A.ID_INTEGRACAO_API_PRINCIPAL, A.ID_INTEGRACAO_API) = "
        "P.NICEPLANET_ID_API    AND UPPER(R.NOME_RECURSO) = UPPER(:NOME_RECURSO)");
    QBuscaRecurso = std::make_unique<Query>(nullptr, dataBase);
    QBuscaRecurso->setObjectName(QStringLiteral("QBuscaRecurso"));
    QBuscaRecurso->setSql(QStringList{SQLBuscaRecurso});
    // Published only once the client exists, so that a failed creation leaves nothing behind.
    DMMorvantaAPI = FDMMorvantaAPI.get();
}

tNicePlanetAPI::~tNicePlanetAPI()
{
    QBuscaRecurso.reset();
    if (DMMorvantaAPI == FDMMorvantaAPI.get())
        DMMorvantaAPI = nullptr;
}

void tNicePlanetAPI::carregarApi(int idIntegracaoApi)
{
    QStringList linhas{
        QStringLiteral(" SELECT i.url host  "),
        QStringLiteral("       ,SUBSTR(i.url,INSTR(i.url,':',1,2)+1,LENGTH(i.url)) porta "),
        QStringLiteral("       ,i.usuario "),
        QStringLiteral("       ,i.senha "),
        QStringLiteral("       ,i.dominio "),
        QStringLiteral("   FROM koval_mat.integracao_api i "),
    };
    SqlParams params;
    if (idIntegracaoApi == 0) {
        linhas << QStringLiteral("  WHERE nome = 'SMGEO' ");
    } else {
        linhas << QStringLiteral("  WHERE id_integracao_api = :id_integracao_api");
        params.number(QStringLiteral("id_integracao_api"), idIntegracaoApi);
    }
    QSqlQuery q = FDataBase->run(linhas.join(u'\n'), params);
    if (!q.next())
        return;
    FHost = q.value(0).toString();
    FPorta = q.value(1).isNull() ? QString() : q.value(1).toString();
    FUsuario = q.value(2).toString();
    FSenha = q.value(3).toString();
    FDominio = q.value(4).toString();
}

bool tNicePlanetAPI::buscarRecurso(const QString &nome)
{
    Query &q = *QBuscaRecurso;
    q.close();
    q.setSql(QStringList{SQLBuscaRecurso});
    q.paramByName(QStringLiteral("NOME_RECURSO")).setAsString(nome);
    q.open();
    if (!q.isEmpty()) {
        const int api = int(q.fieldByName(QStringLiteral("ID_INTEGRACAO_API"))->asInteger());
        const int recurso =
            int(q.fieldByName(QStringLiteral("ID_INTEGRACAO_RECURSO"))->asInteger());
        const QString caminho = q.fieldByName(QStringLiteral("STORED_PROCEDURE"))->asString();
        q.close();
        carregarApi(api);
        FServicoIdRecurso = recurso;
        FServicoHost = FHost + caminho;
        return true;
    }
    q.close();
    q.setSql(QStringList{
        QStringLiteral(" SELECT a.id_integracao_api "),
        QStringLiteral("   FROM KOVAL_MAT.INTEGRACAO_API A "),
        QStringLiteral("  WHERE Upper(A.NOME) = 'SMGEO'"),
    });
    q.open();
    const bool interfaceExiste = !q.isEmpty();
    q.close();
    if (interfaceExiste)
        throw Error(QStringLiteral("Recurso ") + nome +
                    QStringLiteral(" não parametrizado na MorvantaAPI! Por farvor verifique"));
    return false;
}

void tNicePlanetAPI::enviarJSON(const QString &endereco, const QString &corpo, QString &retorno,
                                tMetodo metodo, const QString &token)
{
    net::HttpRequest request;
    if (metodo != tMetodo::GET)
        request.body = corpo.toUtf8();
    trocar(std::move(request), endereco, metodo, "application/json", token, retorno);
}

void tNicePlanetAPI::trocar(net::HttpRequest request, const QString &endereco, tMetodo metodo,
                            const QByteArray &tipo, const QString &token, QString &retorno)
{
    request.method = nomeMetodo(metodo);
    request.url = QUrl(endereco);
    request.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", tipo));
    if (!token.isEmpty())
        request.headers.append(std::pair<QByteArray, QByteArray>("X-Token", token.toUtf8()));
    const net::HttpResponse response = net::exchange(std::move(request));
    retorno = response.ok ? QString::fromUtf8(response.body) : QString();
    FFalhaEnvio = response.ok ? QString() : response.error;
}

void tNicePlanetAPI::consultar(const QString &recurso, const QString &id, const QString &token,
                               QString &retorno)
{
    buscarRecurso(recurso);
    enviarJSON(FServicoHost + u'/' + segmento(id), QString(), retorno, tMetodo::GET, token);
}

void tNicePlanetAPI::enviarMultipart(const QString &endereco, const QString &corpo,
                                     QString &retorno, tMetodo metodo, const QString &token)
{
    retorno.clear();
    const QJsonDocument doc = QJsonDocument::fromJson(corpo.toUtf8());
    if (corpo.trimmed().isEmpty() || !doc.isObject()) {
        FFalhaEnvio =
            QStringLiteral("O JSON de envio do arquivo não é um objeto; nada foi enviado.");
        return;
    }
    const QJsonObject campos = doc.object();

    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const QString &nome : membrosEmOrdem(corpo)) {
        if (nome.toUpper() == QLatin1String("FILE"))
            continue;
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"") + cabecalhoSeguro(nome) + '"');
        part.setBody(comoTexto(campos.value(nome)).toUtf8());
        multipart->append(part);
    }
    // A file that cannot be read is left out; the platform then answers for the rest.
    const QString caminho = comoTexto(campos.value(QStringLiteral("file")));
    const QFileInfo info(caminho);
    auto *arquivo = new QFile(caminho, multipart);
    if (!caminho.isEmpty() && info.isFile() && arquivo->open(QIODevice::ReadOnly)) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"file\"; filename=\"") +
                           cabecalhoSeguro(info.fileName()) + '"');
        part.setHeader(QNetworkRequest::ContentTypeHeader,
                       QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).name());
        part.setBodyDevice(arquivo);
        multipart->append(part);
    } else {
        delete arquivo;
    }

    net::HttpRequest request;
    request.multipart = multipart;
    trocar(std::move(request), endereco, metodo, "multipart/form-data", token, retorno);
}

void tNicePlanetAPI::gravarLog(const QString &chave, const QString &identificador,
                               const TResultado &resultado, int idRecurso)
{
    Query *q = FDMMorvantaAPI->Q_InsereLog;
    q->paramByName(QStringLiteral("p_id_integracao_recurso")).setAsNumber(double(idRecurso));
    q->paramByName(QStringLiteral("p_identificador")).setAsString(identificador);
    q->paramByName(QStringLiteral("p_chave")).setAsString(chave);
    q->paramByName(QStringLiteral("p_situacao")).setAsString(resultado.situacaoIntegracao);
    q->paramByName(QStringLiteral("p_jsonEnvio")).setAsString(resultado.jsonEnvio);
    q->paramByName(QStringLiteral("p_jsonRetorno")).setAsString(resultado.jsonRetorno);
    q->paramByName(QStringLiteral("p_mensagemRetorno")).setAsString(resultado.mensagemRetorno);
    q->paramByName(QStringLiteral("p_resolve_pendencia")).setAsNumber(0);
    q->paramByName(QStringLiteral("p_id_morvantaapi_contingencia")).setAsNumber(0);
    FDMMorvantaAPI->executaInsereLog();
}

TAutenticacao tNicePlanetAPI::autenticacao(const QString &chave, const QString &prefixo)
{
    TAutenticacao a;
    try {
        buscarRecurso(QStringLiteral("autenticacao"));
        const auto credenciais = [this](const QString &senha) {
            return objetoJson({{QStringLiteral("email"), FUsuario},
                               {QStringLiteral("senha"), senha},
                               {QStringLiteral("dominio"), FDominio}});
        };
        const QString corpo = credenciais(FSenha);
        const QString mascarado = credenciais(kMascaraSenha);
        QString resposta;
        enviarJSON(FServicoHost, corpo, resposta, tMetodo::POST, QString());
        const QJsonObject o = lerObjeto(resposta, FFalhaEnvio);
        const QString token = texto(o, QStringLiteral("X-Token"));
        a.jsonEnviado = mascarado;
        a.jsonRetorno = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));

        TResultado log;
        log.jsonEnvio = mascarado;
        log.jsonRetorno = resposta;
        if (!token.isEmpty()) {
            a.status = QStringLiteral("Autenticado");
            a.token = token;
            log.situacaoIntegracao = QStringLiteral("Executada");
            // The token opens the platform to whoever holds it: the log keeps it masked.
            log.jsonRetorno = SubstituiTexto(resposta, token, kMascaraSenha);
        } else {
            a.smessage = texto(o, QStringLiteral("message"));
            log.situacaoIntegracao = QStringLiteral("Falha na Execução");
            log.mensagemRetorno = a.smessage;
        }
        gravarLog(chaveLog(prefixo, chave), prefixo + QStringLiteral(" - ") + chave, log,
                  FServicoIdRecurso);
    } catch (const std::exception &e) {
        throw Error(QStringLiteral("Autenticação SMGEO - ") + errorMessage(e));
    }
    return a;
}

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
            QString resposta;
            if (op.multipart)
                enviarMultipart(FServicoHost, jsonEnvio, resposta, op.metodo, auth.token);
            else
                enviarJSON(FServicoHost, jsonEnvio, resposta, op.metodo, auth.token);
            log.jsonRetorno = resposta;

            QString lido = resposta;
            if (op.leitura == Operacao::RegistroCortado ||
                op.leitura == Operacao::AlteracaoCortada) {
                lido = cortarAposUltimaChave(resposta);
                if (lido.isEmpty() && !resposta.isEmpty())
                    throw Error(QStringLiteral("Resposta do SMGEO não contém um objeto JSON."));
            }
            const QJsonObject o = lerObjeto(lido, FFalhaEnvio);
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

TPecuarista tNicePlanetAPI::listarPecuarista(const QString &cpf,
                                             const QString &id_ordem_compra_gado)
{
    TPecuarista p;
    if (cpf.isEmpty()) {
        p.status = QStringLiteral("CPF não Informado");
        return p;
    }
    const TAutenticacao auth = autenticacao(id_ordem_compra_gado, kPrefixoOrdem);
    if (auth.token.isEmpty()) {
        p.status = auth.smessage;
        return p;
    }
    buscarRecurso(QStringLiteral("pecuarista"));
    const QString corpo = objetoJson({{QStringLiteral("cpf"), cpf}});
    QString resposta;
    enviarJSON(FServicoHost, corpo, resposta, tMetodo::POST, auth.token);

    TResultado log;
    const auto naoLocalizado = [&log] {
        log.situacaoIntegracao = QStringLiteral("Falha na Execução");
        log.mensagemRetorno = QStringLiteral("Pecuarista não localizado!");
    };
    if (ehFalso(resposta)) {
        naoLocalizado();
    } else {
        const QJsonDocument doc = lerJson(resposta, FFalhaEnvio);
        if (doc.isObject()) {
            p.status = QStringLiteral("Listar Pecuarista - ") +
                       texto(doc.object(), QStringLiteral("message")) + QStringLiteral(" - CPF: ") +
                       cpf;
            log.situacaoIntegracao = QStringLiteral("Falha na Execução");
        } else if (!doc.isArray()) {
            throw Error(QStringLiteral("Resposta do SMGEO não é uma lista JSON."));
        } else if (doc.array().isEmpty()) {
            naoLocalizado();
        } else {
            const QJsonObject primeiro = primeiroObjeto(doc.array());
            p.idPecuarista = texto(primeiro, QStringLiteral("id"));
            p.status = texto(primeiro, QStringLiteral("status"));
            log.situacaoIntegracao = QStringLiteral("Executada");
        }
    }
    log.jsonEnvio = corpo;
    log.jsonRetorno = resposta;
    gravarLog(chaveLog(kPrefixoOrdem, id_ordem_compra_gado),
              identificadorOrdem(id_ordem_compra_gado), log, FServicoIdRecurso);
    return p;
}

TPropriedade tNicePlanetAPI::listarPropriedade(const QString &car,
                                               const QString &id_ordem_compra_gado,
                                               const QString &tokenMonitoramento)
{
    TPropriedade r;
    const QString chave = chaveLog(kPrefixoOrdem, id_ordem_compra_gado);
    const QString identificador = identificadorOrdem(id_ordem_compra_gado);
    QString token = tokenMonitoramento;
    if (token.isEmpty()) {
        const TAutenticacao auth = autenticacao(id_ordem_compra_gado, kPrefixoOrdem);
        token = auth.token;
        if (token.isEmpty()) {
            r.status = auth.smessage;
            return r;
        }
    }
    buscarRecurso(QStringLiteral("propriedade"));
    const QString corpo = objetoJson({{QStringLiteral("car"), car}});
    QString resposta;
    enviarJSON(FServicoHost, corpo, resposta, tMetodo::POST, token);
    r.jsonEnvio = corpo;
    r.jsonRetorno = resposta;
    const QString naoEncontrada = QStringLiteral("Propriedade não encontrada para o car ") + car +
                                  QStringLiteral("! Por forvor verifique");
    if (ehFalso(resposta))
        throw Error(naoEncontrada);
    const QJsonArray lista = lerLista(resposta, FFalhaEnvio);
    if (lista.isEmpty())
        throw Error(naoEncontrada);
    const QJsonObject primeiro = primeiroObjeto(lista);
    r.idPropriedade = texto(primeiro, QStringLiteral("id"));
    r.status = texto(primeiro, QStringLiteral("status"));
    TResultado log;
    log.jsonEnvio = corpo;
    log.jsonRetorno = resposta;
    log.situacaoIntegracao = QStringLiteral("Executada");
    gravarLog(chave, identificador, log, FServicoIdRecurso);

    QSqlQuery q = FDataBase->run(
        QStringList{
            QStringLiteral(" Select case when length(nvl(pe.cpf_cnpj,e.cpf_cnpj)) > 14 then "
                           "koval.formata_cnpj(koval.so_numero(nvl(pe.cpf_cnpj,e.cpf_cnpj))) "),
            QStringLiteral(
                "     else koval.formata_cpf(koval.so_numero(nvl(pe.cpf_cnpj,e.cpf_cnpj))) "
                "end cpf "),
            QStringLiteral("  from koval_pec.ordem_compra_gado o,                              "),
            QStringLiteral("       koval_ven.entidade e ,                                      "),
            QStringLiteral("       koval_pec.propriedade_rural p ,                             "),
            QStringLiteral("       koval_pec.pecuarista pe                                     "),
            QStringLiteral(" where e.id_entidade = p.id_entidade                               "),
            QStringLiteral("   and o.id_entidade_proprietario = e.id_entidade                  "),
            QStringLiteral("   and pe.id_entidade = p.id_entidade                              "),
            QStringLiteral("   and p.numero_car  = :numero_car                                 "),
            QStringLiteral("   and o.id_ordem_compra_gado = :id_ordem_compra_gado              "),
        }
            .join(u'\n'),
        SqlParams()
            .text(QStringLiteral("numero_car"), car)
            .number(QStringLiteral("id_ordem_compra_gado"), id_ordem_compra_gado));
    const QString cpf = q.next() ? q.value(0).toString() : QString();
    q.finish();
    r.pecuarista = listarPecuarista(cpf, id_ordem_compra_gado);

    if (r.pecuarista.idPecuarista.isEmpty()) {
        QString vinculos;
        consultar(QStringLiteral("vinculos"), r.idPropriedade, token, vinculos);
        TResultado logVinculo;
        logVinculo.jsonEnvio = u'/' + r.idPropriedade;
        logVinculo.jsonRetorno = vinculos;
        if (!vinculos.isEmpty()) {
            const QJsonArray lista = lerLista(vinculos, FFalhaEnvio);
            for (const QJsonValue &v : lista) {
                if (!v.isObject())
                    continue;
                const QJsonObject vinculo = v.toObject();
                if (texto(vinculo, QStringLiteral("propriedade")) == r.idPropriedade) {
                    r.pecuarista.idPecuarista = texto(vinculo, QStringLiteral("pecuarista"));
                    break;
                }
            }
            logVinculo.situacaoIntegracao = QStringLiteral("Executada");
        } else {
            logVinculo.situacaoIntegracao = QStringLiteral("Falha na Execução");
        }
        gravarLog(chave, identificador, logVinculo, FServicoIdRecurso);
    }
    return r;
}

TPecuarista tNicePlanetAPI::listarPecuaristaOffline(const QString &id_ordem_compra_gado,
                                                    const QString &id_propriedade_rural)
{
    TPecuarista p;
    QSqlQuery q = FDataBase->run(
        QStringList{
            QStringLiteral(" SELECT P.ID_INTEGRACAO "),
            QStringLiteral("   FROM KOVAL_PEC.ORDEM_COMPRA_GADO OC, "),
            QStringLiteral("        KOVAL_PEC.PECUARISTA P "),
            QStringLiteral("  WHERE P.ID_INTEGRACAO IS NOT NULL "),
            QStringLiteral("    AND P.ID_ENTIDADE = OC.ID_ENTIDADE_PROPRIETARIO "),
            QStringLiteral("    AND OC.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO "),
            QStringLiteral("  UNION ALL "),
            QStringLiteral(" SELECT P.ID_INTEGRACAO "),
            QStringLiteral("   FROM KOVAL_PEC.PROPRIEDADE_RURAL PR, "),
            QStringLiteral("        KOVAL_PEC.PECUARISTA P "),
            QStringLiteral("  WHERE P.ID_INTEGRACAO IS NOT NULL "),
            QStringLiteral("    AND P.ID_ENTIDADE = PR.ID_ENTIDADE "),
            QStringLiteral("    AND PR.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL  "),
        }
            .join(u'\n'),
        SqlParams()
            .number(QStringLiteral("ID_ORDEM_COMPRA_GADO"), id_ordem_compra_gado)
            .number(QStringLiteral("ID_PROPRIEDADE_RURAL"), id_propriedade_rural));
    if (q.next())
        p.idPecuarista = q.value(0).toString();
    else
        p.status = QStringLiteral("Pecuarista não encontrado para este domínio!");
    return p;
}

TPropriedade tNicePlanetAPI::listarPropriedadeOffline(const QString &id_ordem_compra_gado,
                                                      const QString &id_propriedade_rural)
{
    TPropriedade r;
    {
        QSqlQuery q = FDataBase->run(
            QStringList{
                QStringLiteral(" SELECT PR.CODIGO_FAZENDA_INTEGRACAO ID_INTEGRACAO, "),
                QStringLiteral("        PR.ID_INTEGRACAO_VINCULO "),
                QStringLiteral("   FROM KOVAL_PEC.ORDEM_COMPRA_GADO OC, "),
                QStringLiteral("        KOVAL_PEC.PROPRIEDADE_RURAL PR "),
                QStringLiteral("  WHERE PR.CODIGO_FAZENDA_INTEGRACAO IS NOT NULL "),
                QStringLiteral("    AND PR.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL "),
                QStringLiteral("    AND OC.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO "),
                QStringLiteral("  UNION ALL "),
                QStringLiteral(" SELECT PR.CODIGO_FAZENDA_INTEGRACAO ID_INTEGRACAO, "),
                QStringLiteral("        PR.ID_INTEGRACAO_VINCULO "),
                QStringLiteral("   FROM KOVAL_PEC.PROPRIEDADE_RURAL PR "),
                QStringLiteral("  WHERE PR.CODIGO_FAZENDA_INTEGRACAO IS NOT NULL "),
                QStringLiteral("    AND PR.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL    "),
            }
                .join(u'\n'),
            SqlParams()
                .number(QStringLiteral("ID_ORDEM_COMPRA_GADO"), id_ordem_compra_gado)
                .number(QStringLiteral("ID_PROPRIEDADE_RURAL"), id_propriedade_rural));
        if (q.next()) {
            r.idPropriedade = q.value(0).toString();
            r.idVinculo = q.value(1).toString();
        } else {
            r.status = QStringLiteral("Propriedade Rural não encontrado para este domínio!");
        }
    }
    r.pecuarista = listarPecuaristaOffline(id_ordem_compra_gado, id_propriedade_rural);
    return r;
}
