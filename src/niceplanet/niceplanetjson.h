#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <utility>

// Reading and writing the platform's JSON. Readers throw Error with a description of what
// was wrong with the answer.
namespace niceplanet {

using Membros = QList<std::pair<QString, QString>>;

// An object of string members, in the given order (the platform's examples keep it).
QString objetoJson(const Membros &membros);

// `texto` read as JSON, as an object or as a list. An empty text reports `falhaEnvio` (why the
// exchange gave nothing) when there is one.
QJsonDocument lerJson(const QString &texto, const QString &falhaEnvio = {});
QJsonObject lerObjeto(const QString &texto, const QString &falhaEnvio = {});
QJsonArray lerLista(const QString &texto, const QString &falhaEnvio = {});

// A string member: missing or null gives empty text; another type is an error.
QString texto(const QJsonObject &o, const QString &nome);
// A number member written as a decimal integer; missing or another type is an error.
QString inteiro(const QJsonObject &o, const QString &nome);
// True when the member is the boolean true; a member of another type is an error.
bool verdadeiro(const QJsonObject &o, const QString &nome);
// Any value as text: strings as they are, numbers in their shortest form, booleans as
// true/false, null and missing as empty, lists and objects as compact JSON.
QString comoTexto(const QJsonValue &v);

// Names of the top-level members of an object text, in the order written.
QStringList membrosEmOrdem(const QString &texto);

// The text up to and including its last "}"; empty when there is none.
QString cortarAposUltimaChave(const QString &texto);
QString semBarraInvertida(const QString &texto);

// A day/month/year text with optional time ("04/05/2023", "04/05/2023 10:20:30"); invalid
// when it is not one.
QDateTime dataDiaMesAno(const QString &texto);
// The platform's "yyyy-mm-dd hh:nn:ss", rearranged to day/month/year and read as above;
// an empty text gives no date.
QDateTime regraData(const QString &texto);

} // namespace niceplanet
