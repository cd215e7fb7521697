#pragma once

#include "niceplanet/niceplanetapi.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace net {
struct HttpResponse;
}

// What the units of tNicePlanetAPI share.
namespace niceplanet {

// The text of an answer: its body when an answer arrived, else empty (the response says why).
QString answerText(const net::HttpResponse &resposta);
// An id appended to an address as one path segment, whatever characters it holds.
QString pathSegment(const QString &id);
// The platform's "message" of a refusal, or a text saying it gave none.
QString refusalMessage(const QJsonObject &resposta);
// Why an authentication gave no token.
QString noTokenMessage(const TAutenticacao &a);
// The first record of a platform list (throws when it is not an object).
QJsonObject firstObject(const QJsonArray &lista);
// Keeps the refused authentication's exchange for the log and fails with its reason.
[[noreturn]] void failWithoutToken(const TAutenticacao &a, TResultado &log);

// Operations made for a cattle purchase order authenticate and log under this prefix.
inline const QString kOrderPrefix = QStringLiteral("OC");
// The log key of an operation: its prefix and the caller's key.
QString logKey(const QString &prefixo, const QString &chave);
// The log identifier of an operation made for a cattle purchase order.
QString orderLogId(const QString &id_ordem_compra_gado);

} // namespace niceplanet
