#include "niceplanet/dmmorvantaapi.h"

#include "platform/db/database.h"
#include "platform/db/query.h"

TDMMorvantaAPI *DMMorvantaAPI = nullptr;

TDMMorvantaAPI::TDMMorvantaAPI(Database *database, QObject *parent)
    : QObject(parent), Q_InsereLog(new Query(this, database))
{
    setObjectName(QStringLiteral("DMMorvantaAPI"));
    Q_InsereLog->setObjectName(QStringLiteral("Q_InsereLog"));
    Q_InsereLog->setSql(QStringList{
        QStringLiteral("begin"),
        QStringLiteral("  koval_mat.pkg_integracao_log.inserir_log(:p_id_integracao_recurso,"),
        QStringLiteral("                                           :p_identificador,"),
        QStringLiteral("                                           :p_chave,"),
        QStringLiteral("                                           :p_situacao,"),
        QStringLiteral("                                           :p_jsonenvio,"),
        QStringLiteral("                                           :p_jsonretorno,"),
        QStringLiteral("                                           :p_mensagemretorno,"),
        QStringLiteral("                                           :p_resolve_pendencia,"),
        QStringLiteral(
            "                                           :p_id_morvantaapi_contingencia);"),
        QStringLiteral("end;"),
    });
}

TDMMorvantaAPI::~TDMMorvantaAPI() = default;

void TDMMorvantaAPI::executaInsereLog()
{
    Query *q = Q_InsereLog;
    if (!q->database())
        throw DatabaseError(QStringLiteral("Q_InsereLog: sem banco de dados"));
    // A block that returns no rows: run as a statement, not opened as a dataset.
    const ParamBinder binder = [q](const QString &name) {
        const QueryParam &p = q->paramByName(name);
        return bindValue(p.value, p.type, name);
    };
    q->database()->run(q->statement(), binder);
}
