/*
 * Finds where the SMGEO platform is reached, sends it JSON or multipart requests, signs in and
 * writes to the integration log. buscarRecurso() comes first: it turns a resource name into
 * FServicoHost and FServicoIdRecurso and reloads the account fields through carregarApi().
 * enviarJSON() and enviarMultipart() then prepare a body and both end in sendRequest(). The
 * address, account and resource id are members shared by the whole client, so a lookup that finds
 * its resource replaces what the one before it left.
 */
#include "niceplanet/niceplanetapi.h"

#include "niceplanet/dmmorvantaapi.h"
#include "niceplanet/niceplanetapi_p.h"
#include "niceplanet/niceplanetjson.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/net/httpexchange.h"
#include "session/routines.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>

// The interface's configuration, the exchanges, the integration log and the authentication.

using namespace niceplanet;

namespace niceplanet {

QString answerText(const net::HttpResponse &resposta)
{
    return resposta.ok ? QString::fromUtf8(resposta.body) : QString();
}

QString pathSegment(const QString &id)
{
    // A slash in an id would otherwise start a new path segment: 12/7 becomes 12%2F7.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString refusalMessage(const QJsonObject &resposta)
{
    const QString m = stringMember(resposta, QStringLiteral("message"));
    return m.isEmpty() ? QStringLiteral("O SMGEO recusou a operação sem informar o motivo.") : m;
}

QString noTokenMessage(const TAutenticacao &a)
{
    return a.smessage.isEmpty() ? QStringLiteral("O SMGEO não enviou o token de acesso.")
                                : a.smessage;
}

// log is the caller's object and is filled before the throw, so the exchanged texts are still
// there once the exception has left this function, which never returns normally.
void failWithoutToken(const TAutenticacao &a, TResultado &log)
{
    log.jsonEnvio = a.jsonEnviado;
    log.jsonRetorno = a.jsonRetorno;
    throw Error(noTokenMessage(a));
}

QJsonObject firstObject(const QJsonArray &lista)
{
    // at(0) on an empty array yields an undefined value, so an empty list fails the same check as
    // a list whose first entry is no object.
    const QJsonValue v = lista.at(0);
    if (!v.isObject())
        throw Error(QStringLiteral("Resposta do SMGEO: a lista não traz um objeto."));
    return v.toObject();
}

QString logKey(const QString &prefixo, const QString &chave)
{
    return prefixo + u' ' + chave;
}

QString orderLogId(const QString &id_ordem_compra_gado)
{
    return QStringLiteral("Ordem Compra Gado - ") + id_ordem_compra_gado;
}

} // namespace niceplanet

namespace {

const QString kPasswordMask = QStringLiteral("******");

QByteArray methodName(tMetodo metodo)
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
QByteArray safeHeader(const QString &s)
{
    QString t = s;
    // A quote would end the quoted name and a line break the header line: a"b becomes a%22b, and
    // CR or LF turns into a space.
    t.replace(u'"', QStringLiteral("%22")).replace(u'\r', u' ').replace(u'\n', u' ');
    return t.toUtf8();
}

net::HttpResponse localFailure(const QString &motivo)
{
    net::HttpResponse r;
    r.error = motivo;
    return r;
}

} // namespace

tNicePlanetAPI::tNicePlanetAPI(Database *dataBase)
    : FDataBase(dataBase), FDMMorvantaAPI(std::make_unique<TDMMorvantaAPI>(dataBase))
{
    carregarApi(0);
    // MIN reduces the parameter table to one row, so the join cannot repeat a resource for each
    // parameter row. NVL lets an interface count under its main one: with NICEPLANET_ID_API 5, a
    // resource of interface 5 that has no main one matches, and so does one of interface 8 whose
    // main one is 5.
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
    // Another client created later may have published its own object; that one must stay.
    if (DMMorvantaAPI == FDMMorvantaAPI.get())
        DMMorvantaAPI = nullptr;
}

void tNicePlanetAPI::carregarApi(int idIntegracaoApi)
{
    const std::optional<TDMMorvantaAPI::InterfaceApi> api =
        FDMMorvantaAPI->interfaceApi(idIntegracaoApi);
    // An unknown key leaves the values loaded before as they are.
    if (!api)
        return;
    FHost = api->host;
    FPorta = api->porta;
    FUsuario = api->usuario;
    FSenha = api->senha;
    FDominio = api->dominio;
}

bool tNicePlanetAPI::buscarRecurso(const QString &nome)
{
    Query &q = *QBuscaRecurso;
    q.close();
    q.paramByName(QStringLiteral("NOME_RECURSO")).setAsString(nome);
    q.open();
    if (!q.isEmpty()) {
        const int api = int(q.fieldByName(QStringLiteral("ID_INTEGRACAO_API"))->asInteger());
        const int recurso =
            int(q.fieldByName(QStringLiteral("ID_INTEGRACAO_RECURSO"))->asInteger());
        const QString caminho = q.fieldByName(QStringLiteral("STORED_PROCEDURE"))->asString();
        q.close();
        // Must precede the FServicoHost line, which joins the reloaded FHost and the resource's
        // path without adding a slash.
        carregarApi(api);
        FServicoIdRecurso = recurso;
        FServicoHost = FHost + caminho;
        return true;
    }
    q.close();
    // A missing resource is an error only when an SMGEO interface is configured; without one the
    // method returns false.
    if (FDMMorvantaAPI->smgeoInterfaceExists())
        throw Error(QStringLiteral("Recurso ") + nome +
                    QStringLiteral(" não parametrizado na MorvantaAPI! Por farvor verifique"));
    return false;
}

net::HttpResponse tNicePlanetAPI::enviarJSON(const QString &endereco, const QString &corpo,
                                             tMetodo metodo, const QString &token)
{
    net::HttpRequest request;
    if (metodo != tMetodo::GET)
        request.body = corpo.toUtf8();
    return sendRequest(std::move(request), endereco, metodo, "application/json", token);
}

net::HttpResponse tNicePlanetAPI::sendRequest(net::HttpRequest request, const QString &endereco,
                                              tMetodo metodo, const QByteArray &tipo,
                                              const QString &token)
{
    request.method = methodName(metodo);
    request.url = QUrl(endereco);
    request.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", tipo));
    // autenticacao() has no token yet and passes an empty one, so its request goes without the
    // header.
    if (!token.isEmpty())
        request.headers.append(std::pair<QByteArray, QByteArray>("X-Token", token.toUtf8()));
    return net::exchange(std::move(request));
}

net::HttpResponse tNicePlanetAPI::getRecord(const QString &recurso, const QString &id,
                                            const QString &token)
{
    buscarRecurso(recurso);
    return enviarJSON(FServicoHost + u'/' + pathSegment(id), QString(), tMetodo::GET, token);
}

net::HttpResponse tNicePlanetAPI::enviarMultipart(const QString &endereco, const QString &corpo,
                                                  tMetodo metodo, const QString &token)
{
    const QJsonDocument doc = QJsonDocument::fromJson(corpo.toUtf8());
    // Text that does not parse gives a null document, for which isObject() is false, so bad JSON
    // stops here before the multipart object is allocated.
    if (corpo.trimmed().isEmpty() || !doc.isObject())
        return localFailure(
            QStringLiteral("O JSON de envio do arquivo não é um objeto; nada foi enviado."));
    const QJsonObject campos = doc.object();

    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // QJsonObject hands out its keys sorted, so the names are taken from the text itself.
    for (const QString &nome : memberNamesInOrder(corpo)) {
        // This member holds a local path; the file's contents go as a part of their own below.
        if (nome.toUpper() == QLatin1String("FILE"))
            continue;
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"") + safeHeader(nome) + '"');
        part.setBody(asText(campos.value(nome)).toUtf8());
        multipart->append(part);
    }
    // A file that cannot be read is left out; the platform then answers for the rest.
    const QString caminho = asText(campos.value(QStringLiteral("file")));
    const QFileInfo info(caminho);
    // setBodyDevice() does not take ownership and the file is read only while sending, so the
    // QFile is made a child of the multipart object and lives as long as it does.
    auto *arquivo = new QFile(caminho, multipart);
    if (!caminho.isEmpty() && info.isFile() && arquivo->open(QIODevice::ReadOnly)) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"file\"; filename=\"") +
                           safeHeader(info.fileName()) + '"');
        part.setHeader(QNetworkRequest::ContentTypeHeader,
                       QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).name());
        part.setBodyDevice(arquivo);
        multipart->append(part);
    } else {
        delete arquivo;
    }

    net::HttpRequest request;
    request.multipart = multipart;
    return sendRequest(std::move(request), endereco, metodo, "multipart/form-data", token);
}

void tNicePlanetAPI::gravarLog(const QString &chave, const QString &identificador,
                               const TResultado &resultado, int idRecurso)
{
    Query *q = FDMMorvantaAPI->Q_InsereLog;
    // All nine parameters are set on each call, so no value from an earlier record remains on the
    // shared query.
    q->paramByName(QStringLiteral("p_id_integracao_recurso")).setAsNumber(double(idRecurso));
    q->paramByName(QStringLiteral("p_identificador")).setAsString(identificador);
    q->paramByName(QStringLiteral("p_chave")).setAsString(chave);
    q->paramByName(QStringLiteral("p_situacao")).setAsString(resultado.situacaoIntegracao);
    q->paramByName(QStringLiteral("p_jsonEnvio")).setAsString(resultado.jsonEnvio);
    q->paramByName(QStringLiteral("p_jsonRetorno")).setAsString(resultado.jsonRetorno);
    q->paramByName(QStringLiteral("p_mensagemRetorno")).setAsString(resultado.mensagemRetorno);
    q->paramByName(QStringLiteral("p_resolve_pendencia")).setAsNumber(0);
    q->paramByName(QStringLiteral("p_id_morvantaapi_contingencia")).setAsNumber(0);
    FDMMorvantaAPI->runInsertLog();
}

TAutenticacao tNicePlanetAPI::autenticacao(const QString &chave, const QString &prefixo)
{
    TAutenticacao a;
    try {
        // Has to run first: the lambda below reads the user, password and domain it loads, and the
        // log record uses its FServicoIdRecurso.
        buscarRecurso(QStringLiteral("autenticacao"));
        const auto credenciais = [this](const QString &senha) {
            return jsonObjectText({{QStringLiteral("email"), FUsuario},
                                   {QStringLiteral("senha"), senha},
                                   {QStringLiteral("dominio"), FDominio}});
        };
        const QString corpo = credenciais(FSenha);
        // Same text as the one sent, except for the password, so only this one reaches the result
        // and the log.
        const QString mascarado = credenciais(kPasswordMask);
        const net::HttpResponse envio = enviarJSON(FServicoHost, corpo, tMetodo::POST, QString());
        const QString resposta = answerText(envio);
        const QJsonObject o = readObject(resposta, envio.error);
        // The token arrives as a member of the JSON answer; later requests send it back as the
        // header of the same name.
        const QString token = stringMember(o, QStringLiteral("X-Token"));
        a.jsonEnviado = mascarado;
        a.jsonRetorno = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));

        TResultado log;
        log.jsonEnvio = mascarado;
        log.jsonRetorno = resposta;
        // The token alone decides success. Without one no exception is raised here: a.token stays
        // empty and a.smessage carries the platform's reason, which noTokenMessage() reads.
        if (!token.isEmpty()) {
            a.status = QStringLiteral("Autenticado");
            a.token = token;
            log.situacaoIntegracao = QStringLiteral("Executada");
            // The token opens the platform to whoever holds it: the log keeps it masked.
            log.jsonRetorno = SubstituiTexto(resposta, token, kPasswordMask);
        } else {
            a.smessage = stringMember(o, QStringLiteral("message"));
            log.situacaoIntegracao = QStringLiteral("Falha na Execução");
            log.mensagemRetorno = a.smessage;
        }
        // Written after success and refusal alike. With prefix Fazenda and key 45, the key is
        // logged as "Fazenda 45" and the identifier as "Fazenda - 45".
        gravarLog(logKey(prefixo, chave), prefixo + QStringLiteral(" - ") + chave, log,
                  FServicoIdRecurso);
    } catch (const std::exception &e) {
        // A failure of the lookup or of the log write leaves here as one Error that names the
        // sign-in as the step that failed.
        throw Error(QStringLiteral("Autenticação SMGEO - ") + errorMessage(e));
    }
    return a;
}
