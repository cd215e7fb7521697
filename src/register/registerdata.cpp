#include "register/registerdata.h"

#include "platform/db/query.h"
#include "platform/error.h"
#include "session/datamodule.h"

#include <optional>

namespace RegisterData {

Database &database()
{
    if (!DataModule_Library)
        throw Error(QStringLiteral("Módulo de dados não criado"));
    return *DataModule_Library->Database1;
}

Query *newQuery(QObject *owner, const char *name, const QStringList &sql)
{
    auto *q = new Query(owner, DataModule_Library ? DataModule_Library->Database1 : nullptr);
    q->setObjectName(QString::fromLatin1(name));
    q->setSql(sql);
    return q;
}

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

bool hasRow(Query *q)
{
    return q && q->isActive() && !q->isEmpty();
}

void writeAtOnce(Query *q)
{
    try {
        // One transaction, so that a row checked and locked before it is written stays so.
        std::optional<TransactionScope> tx;
        if (q->database() && !q->database()->inTransaction())
            tx.emplace(*q->database());
        q->applyUpdates();
        if (tx)
            tx->commit();
    } catch (...) {
        if (!q->isEditing() && q->currentRow() >= 0)
            q->edit();
        throw;
    }
    q->commitUpdates();
}

} // namespace RegisterData
