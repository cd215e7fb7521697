/*
 * Turns the platform's answer texts into checked values and builds small request bodies from
 * string pairs. An answer is read in two steps: readJson parses the text and readObject or
 * readList insists on the outer shape, then the member functions take one value at a time and
 * throw Error, naming the member, when its type is wrong. The other functions work on plain text,
 * where parsing has lost something, where a text needs trimming first, or for dates. No data is
 * carried from one call to the next.
 */
#include "niceplanet/niceplanetjson.h"

#include "platform/error.h"
#include "session/routines.h"

#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace niceplanet {

namespace {

// Lets Qt do the quoting and escaping: the string is written as a one-element array and the two
// brackets are cut off, so a"b becomes ["a\"b"] and then "a\"b".
QString jsonString(const QString &s)
{
    const QByteArray list = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(list.mid(1, list.size() - 2));
}

} // namespace

QJsonDocument readJson(const QString &text, const QString &sendFailure)
{
    // A blank text is handled before parsing, so that the reason the exchange failed is reported
    // and not a parse error at position 0.
    if (text.trimmed().isEmpty()) {
        if (!sendFailure.isEmpty())
            throw Error(sendFailure);
        throw Error(QStringLiteral("O SMGEO não enviou resposta."));
    }
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError)
        throw Error(QStringLiteral("Resposta do SMGEO não é JSON válido (%1 na posição %2).")
                        .arg(erro.errorString())
                        .arg(erro.offset));
    return doc;
}

namespace {

QString typeName(const QJsonValue &v)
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

// Being noreturn, it lets the callers go on after the type check as if the value had the expected
// type.
[[noreturn]] void wrongType(const QString &name, const QString &esperado, const QJsonValue &v)
{
    throw Error(QStringLiteral("Resposta do SMGEO: o membro \"%1\" deveria ser %2, mas é %3.")
                    .arg(name, esperado, typeName(v)));
}

} // namespace

// Written by hand because QJsonObject sorts its members by name. Every value becomes a JSON
// string, numbers included, and an empty list gives {}.
QString jsonObjectText(const Members &members)
{
    QStringList partes;
    for (const auto &[name, valor] : members)
        partes << jsonString(name) + u':' + jsonString(valor);
    return u'{' + partes.join(u',') + u'}';
}

QJsonObject readObject(const QString &text, const QString &sendFailure)
{
    const QJsonDocument doc = readJson(text, sendFailure);
    if (!doc.isObject())
        throw Error(QStringLiteral("Resposta do SMGEO não é um objeto JSON."));
    return doc.object();
}

QJsonArray readList(const QString &text, const QString &sendFailure)
{
    const QJsonDocument doc = readJson(text, sendFailure);
    if (!doc.isArray())
        throw Error(QStringLiteral("Resposta do SMGEO não é uma lista JSON."));
    return doc.array();
}

QString stringMember(const QJsonObject &o, const QString &name)
{
    const QJsonValue v = o.value(name);
    // Both tests are needed: a missing member is undefined, which isNull() does not report.
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        wrongType(name, QStringLiteral("texto"), v);
    return v.toString();
}

QString integerMember(const QJsonObject &o, const QString &name)
{
    const QJsonValue v = o.value(name);
    // Only a missing member is caught here; a null one falls through to the type check and is
    // reported as "nulo".
    if (v.isUndefined())
        throw Error(QStringLiteral("Resposta do SMGEO sem o membro \"%1\".").arg(name));
    if (!v.isDouble())
        wrongType(name, QStringLiteral("número"), v);
    const double d = v.toDouble();
    // JSON numbers arrive as doubles, which hold every integer exactly only up to 2^53. Within
    // that limit the cast to qint64 loses nothing: 42.0 gives "42", while 1.5 is refused.
    if (d != std::floor(d) || std::abs(d) > 9007199254740992.0)
        throw Error(QStringLiteral("Resposta do SMGEO: o membro \"%1\" não é um número inteiro.")
                        .arg(name));
    return QString::number(qint64(d));
}

bool isTrue(const QJsonObject &o, const QString &name)
{
    const QJsonValue v = o.value(name);
    if (v.isUndefined() || v.isNull())
        return false;
    // The text "true" or the number 1 throws here instead of quietly counting as false.
    if (!v.isBool())
        wrongType(name, QStringLiteral("booleano"), v);
    return v.toBool();
}

QString asText(const QJsonValue &v)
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

QStringList memberNamesInOrder(const QString &text)
{
    // The object was already read by QJsonDocument, which keeps no order; a scan of the
    // outer level finds the names as written.
    QStringList nomes;
    int nivel = 0;
    bool esperaNome = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"') {
            qsizetype fim = i + 1;
            // A backslash is skipped together with the character after it, so an escaped quote
            // does not end the string.
            while (fim < text.size() && text.at(fim) != u'"')
                fim += text.at(fim) == u'\\' ? 2 : 1;
            // At level 1 a string is a name only after the opening brace or a comma; otherwise it
            // is a value. For {"b":{"x":"y"},"a":"c"} the result is b, a.
            if (nivel == 1 && esperaNome) {
                // The quoted name goes through the JSON parser inside a one-element array, so its
                // escapes are decoded and it matches the name QJsonObject holds.
                const QJsonDocument name =
                    QJsonDocument::fromJson((u'[' + text.mid(i, fim - i + 1) + u']').toUtf8());
                const QString n = name.array().at(0).toString();
                if (!nomes.contains(n))
                    nomes << n;
                esperaNome = false;
            }
            // Jumping to the closing quote keeps braces and commas inside strings from changing
            // the level.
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

// Drops whatever follows the object, so {"error":false} xyz becomes {"error":false}; text before
// the object stays.
QString cutAfterLastBrace(const QString &text)
{
    const qsizetype fim = text.lastIndexOf(u'}');
    return fim < 0 ? QString() : text.left(fim + 1);
}

QString withoutBackslashes(const QString &text)
{
    return SubstituiTexto(text, QStringLiteral("\\"), QString());
}

QDateTime dayMonthYear(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate data(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // Without a time the result is midnight; missing seconds are an empty capture, which toInt()
    // turns into 0.
    const QTime hora = m.captured(4).isEmpty() ? QTime(0, 0)
                                               : QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                                                       m.captured(6).toInt());
    // The pattern checks only digits, so impossible values such as 31/02/2023 or 25:00 are turned
    // away here.
    if (!data.isValid() || !hora.isValid())
        return {};
    return QDateTime(data, hora);
}

QDateTime platformDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Picks the parts by position: "2023-05-04 10:20:30" gives "04", "05", "2023" and " 10:20:30",
    // hence "04/05/2023 10:20:30". A date alone leaves the last part empty and means midnight; a
    // "T" before the time fails the pattern and gives no date.
    return dayMonthYear(t.mid(8, 2) + u'/' + t.mid(5, 2) + u'/' + t.mid(0, 4) + t.mid(10, 9));
}

} // namespace niceplanet
