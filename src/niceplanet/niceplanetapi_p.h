#pragma once

#include "niceplanet/niceplanetapi.h"

#include <QJsonObject>
#include <QString>

namespace niceplanet {

// An id appended to an address as one path segment, whatever characters it holds.
QString segmento(const QString &id);
// The platform's "message" of a refusal, or a text saying it gave none.
QString mensagemRecusa(const QJsonObject &resposta);
// Why an authentication gave no token.
QString mensagemSemToken(const TAutenticacao &a);

} // namespace niceplanet
