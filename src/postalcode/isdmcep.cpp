#include "postalcode/isdmcep.h"

#include "platform/app/settings.h"
#include "platform/db/database.h"
#include "platform/error.h"
#include "platform/net/soapclient.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

const QString kOperationNs = QStringLiteral("urn:U_VOZ-ISDMCep");
const QString kActionPrefix = QStringLiteral("urn:U_VOZ-ISDMCep#");

[[noreturn]] void notAList(const QString &what)
{
    throw Error(QStringLiteral("A resposta do serviço de CEP não é uma lista de CEPs: %1.").arg(what));
}

// The return must be an array of structures (empty or nil when nothing was found): anything
// else is a broken answer, never "not found".
CepStructArray readArray(const soap::Value &result)
{
    if (result.isNull && result.name.isEmpty())
        notAList(QStringLiteral("a resposta não tem valor de retorno"));
    if (!result.isNull && !result.isCompound() && !result.text.trimmed().isEmpty())
        notAList(QStringLiteral("o retorno é o texto \"%1\"").arg(result.text.trimmed().left(200)));
    for (const soap::Value &item : result.children) {
        if (!item.isNull && !item.isCompound())
            notAList(QStringLiteral("o retorno tem o valor simples \"%1\"").arg(item.name));
    }
    CepStructArray out;
    out.reserve(result.children.size());
    for (const soap::Value &item : result.children) {
        if (item.isNull)
            continue;
        out.append(
            {item.memberText(QStringLiteral("cod_munic")), item.memberText(QStringLiteral("cep")),
             item.memberText(QStringLiteral("endereco")), item.memberText(QStringLiteral("uf")),
             item.memberText(QStringLiteral("nome_munic")),
             item.memberText(QStringLiteral("bairro"))});
    }
    return out;
}

QString settingsFileText()
{
    const QString file = modulesettings::filePath();
    return file.isEmpty() ? QStringLiteral("no arquivo de configurações do módulo "
                                           "(nenhum arquivo encontrado)")
                          : QStringLiteral("em %1").arg(file);
}

[[noreturn]] void notConfigured(const QString &key, const QString &problem)
{
    throw Error(QStringLiteral("O serviço de consulta de CEP não está configurado: a "
                               "configuração \"%1\" %2 %3.")
                    .arg(key, problem, settingsFileText()));
}

// A fixed part of the access code: exactly `digits` decimal digits.
QString fixedPart(const QString &key, int digits)
{
    const QString value = modulesettings::value(key).toString().trimmed();
    if (value.isEmpty())
        notConfigured(key, QStringLiteral("não foi informada"));
    static const QRegularExpression onlyDigits(QStringLiteral("^[0-9]+$"));
    if (value.size() != digits || !onlyDigits.match(value).hasMatch())
        notConfigured(key, QStringLiteral("deve ter %1 dígito%2")
                               .arg(digits)
                               .arg(digits == 1 ? QString() : QStringLiteral("s")));
    return value;
}

} // namespace

ISDMCep::ISDMCep(QUrl url) : m_url(std::move(url)) {}

CepStructArray ISDMCep::readAnswer(const QByteArray &xml)
{
    return readArray(soap::RpcClient::readResponse(xml));
}

CepStructArray ISDMCep::ConsultaCep(const QString &pHashAut, const QString &cep,
                                    const QString &pInfo)
{
    const soap::RpcClient client(m_url, kOperationNs, kActionPrefix);
    return readArray(client.call(QStringLiteral("ConsultaCep"),
                                 {soap::Param::text(QStringLiteral("pHashAut"), pHashAut),
                                  soap::Param::text(QStringLiteral("cep"), cep),
                                  soap::Param::text(QStringLiteral("pInfo"), pInfo)}));
}

CepStructArray ISDMCep::ConsultaEndereco(const QString &pHashAut, const QString &endereco,
                                         const QString &bairro, const QString &nome_munic,
                                         const QString &uf, int limit, const QString &pInfo)
{
    const soap::RpcClient client(m_url, kOperationNs, kActionPrefix);
    return readArray(client.call(QStringLiteral("ConsultaEndereco"),
                                 {soap::Param::text(QStringLiteral("pHashAut"), pHashAut),
                                  soap::Param::text(QStringLiteral("endereco"), endereco),
                                  soap::Param::text(QStringLiteral("bairro"), bairro),
                                  soap::Param::text(QStringLiteral("nome_munic"), nome_munic),
                                  soap::Param::text(QStringLiteral("uf"), uf),
                                  soap::Param::integer(QStringLiteral("limit"), limit),
                                  soap::Param::text(QStringLiteral("pInfo"), pInfo)}));
}

namespace postalcode {

ISDMCep service()
{
    const QString key = QStringLiteral("postalcode/service_url");
    const QString text = modulesettings::value(key).toString().trimmed();
    if (text.isEmpty())
        notConfigured(key, QStringLiteral("não foi informada"));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        notConfigured(key, QStringLiteral("não é um endereço http ou https válido"));
    return ISDMCep(url);
}

QString accessDigest(const QString &prefix, const QString &identity, const QString &code,
                     const QString &suffix)
{
    const QByteArray text = (prefix + identity + code + suffix).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex())
        .toUpper();
}

QString accessCode(Database &db)
{
    // The settings first: a missing part must stop the call before anything is read or sent.
    const QString prefix = fixedPart(QStringLiteral("postalcode/access_prefix"), 2);
    const QString code = fixedPart(QStringLiteral("postalcode/access_code"), 1);
    const QString suffix = fixedPart(QStringLiteral("postalcode/access_suffix"), 7);

    QString identity;
    QSqlQuery q = db.run(QStringList{
        QStringLiteral("SELECT UPPER(SUBSTR(SYS_CONTEXT('USERENV', 'DB_NAME'),1,100)) DB_NAME, "
                       "SUBSTR(KOVAL.SO_NUMERO(CGC),1,100) CNPJ"),
        QStringLiteral("FROM KOVAL_FIS.EMPRESA WHERE CODIGO_EMPRESA = KOVAL.PKG_KOVAL.Get_Empresa"),
    }
                             .join(u'\n'));
    if (q.next())
        identity = q.value(0).toString() + q.value(1).toString();
    return accessDigest(prefix, identity, code, suffix);
}

QString clientDescription(Database &db)
{
    QSqlQuery q = db.run(QStringLiteral(
        "SELECT 'SR:'||SYS_CONTEXT('USERENV', 'SERVER_HOST')||' CL:'||SYS_CONTEXT('USERENV', "
        "'HOST')||' DB:'||SYS_CONTEXT('USERENV', 'DB_NAME')||' U:'||SYS_CONTEXT('USERENV', "
        "'OS_USER')||' UC:'||SYS_CONTEXT('USERENV', 'SESSION_USER') INFO FROM DUAL"));
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace postalcode
