#pragma once

#include <QStringList>
#include <QVariant>

class Database;
class Query;
class QObject;

// Small data helpers the register's windows share.
namespace registerdata {

// The module's connection; throws when the data module is not there.
Database &database();
// A query on the module's connection, named and with its statement.
Query *newQuery(QObject *owner, const char *name, const QStringList &sql);
bool isNull(const QVariant &v);
// Open and with a current row.
bool hasRow(Query *q);
// Writes the query's pending change at once; on failure the row goes back to edit with what
// was typed, and the failure goes on.
void writeAtOnce(Query *q);

} // namespace registerdata
