#include "platform/db/updatesql.h"

#include "platform/db/query.h"

QStringList UpdateSql::sql(UpdateStatus kind) const
{
    switch (kind) {
    case UpdateStatus::Inserted: return m_insert;
    case UpdateStatus::Modified: return m_modify;
    case UpdateStatus::Deleted: return m_delete;
    default: return {};
    }
}

void UpdateSql::setSql(UpdateStatus kind, const QStringList &lines)
{
    switch (kind) {
    case UpdateStatus::Inserted: m_insert = lines; break;
    case UpdateStatus::Modified: m_modify = lines; break;
    case UpdateStatus::Deleted: m_delete = lines; break;
    default: break;
    }
}

void UpdateSql::apply(Database &database, UpdateStatus kind, const ParamBinder &binder) const
{
    const sql::Statement statement(sql(kind).join(u'\n'));
    if (statement.isOnlyComments())
        return;
    QSqlQuery q = database.run(statement, binder);
    if (statement.changesData() && q.numRowsAffected() == 0)
        throw DatabaseError(QStringLiteral("O registro não foi gravado: ele foi alterado ou "
                                           "excluído por outro usuário."),
                            {}, statement.text());
}
