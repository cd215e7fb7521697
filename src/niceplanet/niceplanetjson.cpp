#include "niceplanet/niceplanetjson.h"

#include "platform/error.h"
#include "session/routines.h"

#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace niceplanet {

namespace {

QString jsonString(const QString &s)
{
    const QByteArray list = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(list.mid(1, list.size() - 2));
}

} // namespace

QJsonDocument lerJson(const QString &texto, const QString &falhaEnvio)
{
    if (texto.trimmed().isEmpty()) {
        if (!falhaEnvio.isEmpty())
            throw Error(falhaEnvio);
        throw Error(QStringLiteral("O SMGEO não enviou resposta."));
    }
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError)
        throw Error(QStringLiteral("Resposta do SMGEO não é JSON válido (%1 na posição %2).")
                        .arg(erro.errorString())
                        .arg(erro.offset));
    return doc;
}

namespace {

QString tipo(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return QStringLiteral("booleano");
    case QJsonValue::Double:
        return QStringLiteral("número");
    case QJsonValue::String:
        return QStringLiteral("texto");
    case QJsonValue::Array:
        return QStringLiteral("lista");
    case QJsonValue::Object:
        return QStringLiteral("objeto");
    default:
        return QStringLiteral("nulo");
    }
}

[[noreturn]] void tipoErrado(const QString &nome, const QString &esperado, const QJsonValue &v)
{
    throw Error(QStringLiteral("Resposta do SMGEO: o membro \"%1\" deveria ser %2, mas é %3.")
                    .arg(nome, esperado, tipo(v)));
}

} // namespace

QString objetoJson(const Membros &membros)
{
    QStringList partes;
    for (const auto &[nome, valor] : membros)
        partes << jsonString(nome) + u':' + jsonString(valor);
    return u'{' + partes.join(u',') + u'}';
}

QJsonObject lerObjeto(const QString &texto, const QString &falhaEnvio)
{
    const QJsonDocument doc = lerJson(texto, falhaEnvio);
    if (!doc.isObject())
        throw Error(QStringLiteral("Resposta do SMGEO não é um objeto JSON."));
    return doc.object();
}

QJsonArray lerLista(const QString &texto, const QString &falhaEnvio)
{
    const QJsonDocument doc = lerJson(texto, falhaEnvio);
    if (!doc.isArray())
        throw Error(QStringLiteral("Resposta do SMGEO não é uma lista JSON."));
    return doc.array();
}

QString texto(const QJsonObject &o, const QString &nome)
{
    const QJsonValue v = o.value(nome);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        tipoErrado(nome, QStringLiteral("texto"), v);
    return v.toString();
}

QString inteiro(const QJsonObject &o, const QString &nome)
{
    const QJsonValue v = o.value(nome);
    if (v.isUndefined())
        throw Error(QStringLiteral("Resposta do SMGEO sem o membro \"%1\".").arg(nome));
    if (!v.isDouble())
        tipoErrado(nome, QStringLiteral("número"), v);
    const double d = v.toDouble();
    if (d != std::floor(d) || std::abs(d) > 9007199254740992.0)
        throw Error(QStringLiteral("Resposta do SMGEO: o membro \"%1\" não é um número inteiro.")
                        .arg(nome));
    return QString::number(qint64(d));
}

bool verdadeiro(const QJsonObject &o, const QString &nome)
{
    const QJsonValue v = o.value(nome);
    if (v.isUndefined() || v.isNull())
        return false;
    if (!v.isBool())
        tipoErrado(nome, QStringLiteral("booleano"), v);
    return v.toBool();
}

QString comoTexto(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

QStringList membrosEmOrdem(const QString &texto)
{
    // The object was already read by QJsonDocument, which keeps no order; a scan of the
    // outer level finds the names as written.
    QStringList nomes;
    int nivel = 0;
    bool esperaNome = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u'"') {
            qsizetype fim = i + 1;
            while (fim < texto.size() && texto.at(fim) != u'"')
                fim += texto.at(fim) == u'\\' ? 2 : 1;
            if (nivel == 1 && esperaNome) {
                const QJsonDocument nome =
                    QJsonDocument::fromJson((u'[' + texto.mid(i, fim - i + 1) + u']').toUtf8());
                const QString n = nome.array().at(0).toString();
                if (!nomes.contains(n))
                    nomes << n;
                esperaNome = false;
            }
            i = fim;
        } else if (c == u'{' || c == u'[') {
            ++nivel;
            esperaNome = nivel == 1;
        } else if (c == u'}' || c == u']') {
            --nivel;
        } else if (c == u',' && nivel == 1) {
            esperaNome = true;
        }
    }
    return nomes;
}

QString cortarAposUltimaChave(const QString &texto)
{
    const qsizetype fim = texto.lastIndexOf(u'}');
    return fim < 0 ? QString() : texto.left(fim + 1);
}

QString semBarraInvertida(const QString &texto)
{
    return SubstituiTexto(texto, QStringLiteral("\\"), QString());
}

QDateTime dataDiaMesAno(const QString &texto)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
    const QRegularExpressionMatch m = re.match(texto.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate data(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    const QTime hora = m.captured(4).isEmpty() ? QTime(0, 0)
                                               : QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                                                       m.captured(6).toInt());
    if (!data.isValid() || !hora.isValid())
        return {};
    return QDateTime(data, hora);
}

QDateTime regraData(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    return dataDiaMesAno(t.mid(8, 2) + u'/' + t.mid(5, 2) + u'/' + t.mid(0, 4) + t.mid(10, 9));
}

} // namespace niceplanet
