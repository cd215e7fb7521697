/*
 * Ties the register's queries to the data module's connection and writes their pending changes
 * inside a transaction.
 */
#include "register/registerdata.h"

#include "platform/db/changescope.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "session/datamodule.h"

namespace registerdata {

Database &database()
{
    if (!DataModule_Library)
        throw Error(QStringLiteral("Módulo de dados não criado"));
    return *DataModule_Library->Database1;
}

Query *newQuery(QObject *owner, const char *name, const QStringList &sql)
{
    // Without a data module the query is still created, with a null connection, where database()
    // throws instead.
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
    // The null and active tests come first, so isEmpty() is asked only of an open query.
    return q && q->isActive() && !q->isEmpty();
}

void writeAtOnce(Query *q)
{
    // One transaction, so that a row checked and locked before it is written stays so.
    ChangeScope change(*q, OnFailure::KeepEditing);
    change.commit();
}

} // namespace registerdata
