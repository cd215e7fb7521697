#include "platform/db/updatesql.h"

#include "platform/db/query.h"
#include "platform/db/sqllexer.h"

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

bool UpdateSql::isOnlyComments(const QString &statement)
{
    const QList<sql::Token> tokens = sql::tokenize(statement);
    for (const sql::Token &t : tokens) {
        if (!t.isTrivia() && !(t.kind == sql::Token::Punct && t.text.trimmed() == u";"))
            return false;
    }
    return true;
}

void UpdateSql::apply(Database &database, UpdateStatus kind, const ParamBinder &binder) const
{
    const QString text = sql(kind).join(u'\n');
    if (isOnlyComments(text))
        return;
    bool dataChange = false;
    for (const sql::Token &t : sql::tokenize(text)) {
        if (t.isTrivia())
            continue;
        dataChange = t.isWord("INSERT") || t.isWord("UPDATE") || t.isWord("DELETE");
        break;
    }
    QSqlQuery q = database.run(text, binder);
    if (dataChange && q.numRowsAffected() == 0)
        throw DatabaseError(QStringLiteral("O registro não foi gravado: ele foi alterado ou "
                                           "excluído por outro usuário."),
                            {}, text);
}
