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

using Members = QList<std::pair<QString, QString>>;

// An object of string members, in the given order (the platform's examples keep it).
QString jsonObjectText(const Members &members);

// `text` read as JSON, as an object or as a list. An empty text reports `sendFailure` (why the
// exchange gave nothing) when there is one.
QJsonDocument readJson(const QString &text, const QString &sendFailure = {});
QJsonObject readObject(const QString &text, const QString &sendFailure = {});
QJsonArray readList(const QString &text, const QString &sendFailure = {});

// A string member: missing or null gives empty text; another type is an error.
QString stringMember(const QJsonObject &o, const QString &name);
// A number member written as a decimal integer; missing or another type is an error.
QString integerMember(const QJsonObject &o, const QString &name);
// True when the member is the boolean true; a member of another type is an error.
bool isTrue(const QJsonObject &o, const QString &name);
// Any value as text: strings as they are, numbers in their shortest form, booleans as
// true/false, null and missing as empty, lists and objects as compact JSON.
QString asText(const QJsonValue &v);

// Names of the top-level members of an object text, in the order written.
QStringList memberNamesInOrder(const QString &text);

// The text up to and including its last "}"; empty when there is none.
QString cutAfterLastBrace(const QString &text);
QString withoutBackslashes(const QString &text);

// A day/month/year text with optional time ("04/05/2023", "04/05/2023 10:20:30"); invalid
// when it is not one.
QDateTime dayMonthYear(const QString &text);
// The platform's "yyyy-mm-dd hh:nn:ss", rearranged to day/month/year and read as above;
// an empty text gives no date.
QDateTime platformDate(const QString &text);

} // namespace niceplanet
